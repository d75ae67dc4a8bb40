// zorvo-imserver: the stand-in input-method server. Loads a keyboard plugin, shows it over a
// small application on a device-sized window, and plays a script when given one.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sdk/im/MInputMethodPlugin.h"
#include "platform/sdk/im/MToolbarData.h"
#include "platform/sdk/server/ImServer.h"
#include "platform/sdk/server/ServerScript.h"
#include "platform/sdk/server/ServerTrace.h"
#include "platform/sdk/server/StandInHost.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/sdk/touch/MLocale.h"

namespace {

// Exit statuses besides the script's own (0 passed, 1 failed, 2 bad line).
constexpr int kExitBadOption = 2;
// Returned both when the plugin cannot be loaded and when its input method cannot be created.
constexpr int kExitNoInputMethod = 3;
// The bound is inclusive and holds for each side: 8192 passes, 8193 is refused.
constexpr int kMaxScreenSide = 8192;

// Writes by length and flushes each line, so a program reading a pipe gets it at once instead of
// when the buffer fills.
void Print(const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fflush(stdout);
}

void Error(const QString& text) {
    const QByteArray line = "zorvo-imserver: " + text.toUtf8() + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

// QJsonDocument holds an array or an object, not a bare string, so the text goes in as a one-item
// array and the brackets are cut off: ["a\nb"] becomes "a\nb". Quotes and line breaks come out
// escaped, which keeps the result on one line.
QString Quoted(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The server's options and whether each takes a value. They are taken out of the arguments
// before Qt sees them: Qt reads "-plugin" (also written "--plugin") as one of its own.
const struct {
    // Without the dashes, which SplitArguments adds. An option added to the parser in main needs
    // an entry here too; otherwise a value written as a separate argument goes to Qt and the
    // parser finds it missing.
    const char* name;
    bool value;
} kOptions[] = {{"screen", true}, {"plugin", true}, {"describe", false}, {"trace", true},
                {"script", true}, {"out", true},    {"toolbar", true},   {"help", false},
                {"gconf", true},  {"locale", true}, {"home", true}};

// --home, before Qt reads HOME. False when the folder cannot be made.
bool SetHome(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        QString home;
        // A "--home" that is the last argument matches neither form and is passed over here; the
        // parser in main reports its missing value.
        if (arguments[i] == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = arguments[i + 1];
        } else if (arguments[i].startsWith(QLatin1String("--home="))) {
            // "--home=" is 7 characters long, so "--home=/tmp/u" gives "/tmp/u".
            home = arguments[i].mid(7);
        } else {
            continue;
        }
        // mkpath also succeeds for a folder that already exists.
        if (home.isEmpty() || !QDir().mkpath(home)) {
            return false;
        }
        // Made absolute so that HOME does not depend on the working folder. The loop goes on, so
        // the last of several --home options wins, though each folder is made.
        qputenv("HOME", QFile::encodeName(QDir(home).absolutePath()));
    }
    return true;
}

// Sorts each argument into the parser's list, Qt's list or both; the program name opens both. For
// "--plugin a.so -platform offscreen --bogus", ours gets "--plugin a.so --bogus" and qts gets
// "-platform offscreen --bogus".
void SplitArguments(int argc, char** argv, QStringList& ours, std::vector<char*>& qts) {
    ours << QString::fromLocal8Bit(argv[0]);
    qts.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool taken = false;
        for (const auto& option : kOptions) {
            const QString name = QStringLiteral("--") + QLatin1String(option.name);
            // The "--name=value" form counts only for options that take a value, so "--describe=1"
            // is not taken here and reaches the parser, which refuses it.
            if (arg == name || (option.value && arg.startsWith(name + '='))) {
                ours << arg;
                if (option.value && arg == name && i + 1 < argc) {
                    // The next argument is consumed as the value whatever it looks like, so it is
                    // not examined as an option itself.
                    ours << QString::fromLocal8Bit(argv[++i]);
                }
                taken = true;
                break;
            }
        }
        if (!taken) {
            // Anything else is Qt's ("-platform offscreen") or a mistake the parser names.
            qts.push_back(argv[i]);
            if (arg.startsWith(QLatin1String("--"))) {
                ours << arg;
            }
        }
    }
    // The argument array ends in a null pointer, as argv does; main leaves it out of the count.
    qts.push_back(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    std::vector<char*> qtArguments;
    SplitArguments(argc, argv, arguments, qtArguments);
    // Must come before the QApplication is constructed, hence the plain fprintf and the scan by
    // hand instead of the parser.
    if (!SetHome(arguments)) {
        fprintf(stderr, "zorvo-imserver: --home names no folder that can be made\n");
        return kExitBadOption;
    }
    // QApplication keeps references to the count and the array, so both are locals of main that
    // outlive it.
    int qtArgc = int(qtArguments.size()) - 1;
    QApplication application(qtArgc, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("zorvo-imserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The stand-in input-method server."));
    parser.addHelpOption();
    const QCommandLineOption screenOption("screen", "The device screen, WIDTHxHEIGHT.", "size",
                                          "854x480");
    const QCommandLineOption pluginOption("plugin", "The keyboard plugin to load.", "path",
                                          QStringLiteral(ZORVO_DEFAULT_PLUGIN));
    const QCommandLineOption describeOption("describe",
                                            "Print the plugin's name, languages and "
                                            "states, then exit.");
    const QCommandLineOption traceOption("trace",
                                         "Write JSON lines of every call to FILE (- for "
                                         "the standard output).",
                                         "file");
    const QCommandLineOption scriptOption("script", "Play a script, then exit.", "file");
    const QCommandLineOption outOption("out", "The folder of the script's screenshots.", "dir");
    const QCommandLineOption toolbarOption("toolbar", "An application toolbar (JSON).", "file");
    const QCommandLineOption gconfOption(
        "gconf", "A platform configuration value, KEY=VALUE (repeatable).", "setting");
    const QCommandLineOption localeOption("locale", "The toolkit's locale (\"ar_EG\").", "name");
    const QCommandLineOption homeOption("home",
                                        "The home folder (made when missing), a "
                                        "temporary user folder.",
                                        "dir");
    parser.addOptions({screenOption, pluginOption, describeOption, traceOption, scriptOption,
                       outOption, toolbarOption, gconfOption, localeOption, homeOption});
    // parse() only reports, unlike process(), which would exit by itself. That lets a bad option
    // end with this program's message and status, and is why help is handled by hand below;
    // showHelp does not return.
    if (!parser.parse(arguments)) {
        Error(parser.errorText());
        return kExitBadOption;
    }
    if (parser.isSet("help")) {
        parser.showHelp(0);
    }

    // At most five digits keeps toInt within range. Text that does not match yields an invalid
    // QSize, which isEmpty() catches together with a zero side such as "0x480"; "99999x480"
    // matches and fails on the maximum.
    const auto screenMatch =
        QRegularExpression("^(\\d{1,5})x(\\d{1,5})$").match(parser.value(screenOption));
    const QSize screen = screenMatch.hasMatch() ? QSize(screenMatch.captured(1).toInt(),
                                                        screenMatch.captured(2).toInt())
                                                : QSize();
    if (screen.isEmpty() || screen.width() > kMaxScreenSide || screen.height() > kMaxScreenSide) {
        Error(QStringLiteral("--screen takes WIDTHxHEIGHT, each 1 to %1").arg(kMaxScreenSide));
        return kExitBadOption;
    }

    // Declared before the server, which is given a pointer to it, so that it is destroyed after
    // the server.
    zorvo::ServerTrace trace;
    QString why;
    if (parser.isSet(traceOption) && !trace.Open(parser.value(traceOption), &why)) {
        Error(why);
        return kExitBadOption;
    }
    // The toolkit's application data is the server's; a plugin finds it made.
    std::unique_ptr<MComponentData> componentData(
        MComponentData::createInstance(argc, argv, QApplication::applicationName()));
    if (trace.Active()) {
        MComponentData::setEventObserver([&trace](const QString& event, const QString& name) {
            trace.Write({{"event", event}, {"name", name}});
        });
    }
    MGConfItem::reloadStore();
    for (const QString& setting : parser.values(gconfOption)) {
        const int equals = setting.indexOf('=');
        // Refuses both a missing "=" (-1) and an empty key (0). The split is at the first "=", so
        // "K=a=b" sets K from "a=b".
        if (equals <= 0) {
            Error(QStringLiteral("--gconf takes KEY=VALUE, not \"%1\"").arg(setting));
            return kExitBadOption;
        }
        MGConfItem(setting.left(equals)).set(MGConfItem::parseValue(setting.mid(equals + 1)));
    }
    if (parser.isSet(localeOption)) {
        MLocale::setDefault(MLocale(parser.value(localeOption)));
    }
    zorvo::ServerScript script;
    const bool scripted = parser.isSet(scriptOption);
    if (scripted) {
        // Loaded before the server exists, so a script that cannot be read or parsed ends the run
        // before any plugin is loaded. The load result serves directly as the exit status.
        const auto loaded = script.Load(parser.value(scriptOption), parser.value(outOption), &why);
        if (loaded != zorvo::ServerScript::Passed) {
            Error(why);
            return loaded;
        }
    }

    zorvo::ImServer server(screen, trace.Active() ? &trace : nullptr);
    if (!server.LoadPlugin(parser.value(pluginOption), &why)) {
        Error(why);
        return kExitNoInputMethod;
    }
    // Needs only the loaded plugin, so it returns before a window is shown or an input method
    // created.
    if (parser.isSet(describeOption)) {
        MInputMethodPlugin* plugin = server.Plugin();
        QStringList states;
        QList<int> values;
        for (MInputMethod::HandlerState state : plugin->supportedStates()) {
            values << int(state);
        }
        // Sorted by number so that the printed order does not depend on the order of the plugin's
        // own collection.
        std::sort(values.begin(), values.end());
        for (int value : values) {
            states << QString::number(value);
        }
        Print(QStringLiteral("name: ") + plugin->name());
        Print(QStringLiteral("languages: ") + plugin->languages().join(QStringLiteral(", ")));
        Print(QStringLiteral("states: ") + states.join(QStringLiteral(", ")));
        return 0;
    }
    if (parser.isSet(toolbarOption)) {
        auto toolbar = MToolbarData::loadJson(parser.value(toolbarOption), &why);
        if (toolbar) {
            server.SetToolbar(toolbar);
        } else {
            // A toolbar that fails to load is reported, but the run goes on without it.
            Error(why);
        }
    }

    server.Show();
    if (!server.CreateInputMethod(&why)) {
        Error(why);
        return kExitNoInputMethod;
    }
    if (!scripted) {
        return QApplication::exec();
    }
    // A failed script does not return here: the committed text below is printed in either case,
    // and the status follows at the end.
    const auto result = script.Run(server, trace.Active() ? &trace : nullptr, &why);
    if (result != zorvo::ServerScript::Passed) {
        Error(why);
    }
    // Taking the focus away and then running the event loop lets the pending focus and
    // input-method work finish before the text is read.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QCoreApplication::processEvents();
    // Nothing has the focus by now, so the text comes from the field the server remembers as its
    // last.
    Print(QStringLiteral("committed: ") + Quoted(zorvo::StandInHost::TextOf(server.LastField())));
    return result;
}
