// zorvo-settings: stands in for the platform's settings application. It loads a keyboard plugin,
// asks it for its settings object and lists, reads and writes the keyboard's settings by their
// setting type ids, as the application's own screens do.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QImage>
#include <QPainter>
#include <QPluginLoader>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/plugin/InputMethodSettingsBase.h"
#include "platform/sdk/im/MInputMethodPlugin.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MContainer.h"
#include "platform/sdk/touch/MGConfItem.h"

namespace {

// 0 done; 2 a refused command (nothing changed); 3 no settings to reach.
constexpr int kExitRefused = 2;
// Covers a plugin that does not load, one without keyboard settings, and settings whose interface
// cannot be made.
constexpr int kExitNoSettings = 3;
// Inclusive, and used by "list" alone; "get" and "set" ask the settings object whether an id
// exists.
constexpr int kLastId = 18;
// Not a setting of the application's screens.
constexpr int kUnusedId = 5;
// Both width limits are inclusive.
constexpr int kMinWidth = 200;
constexpr int kMaxWidth = 4096;

using Base = ZorvoInputMethodSettingsBase;

void Print(const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fflush(stdout);
}

// Messages go to the error stream, so the standard output carries only setting lines or panel
// names.
void Error(const QString& text) {
    const QByteArray line = "zorvo-settings: " + text.toUtf8() + '\n';
    fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

const char kUsage[] =
    "usage: zorvo-settings [--plugin FILE] [--data DIR] [--home DIR] COMMAND\n"
    "  list            every setting: ID NAME KIND VALUE [: ITEM | ITEM ...]\n"
    "  get ID          one setting's line\n"
    "  set ID VALUE    writes the setting (saved on exit) and prints its line\n"
    "  page --out FILE.png [--width 480]\n"
    "                  renders the settings page and prints its panels\n";

// The values stay text as typed. The width is turned into a number only by RenderPage, so a bad
// --width does not disturb the other commands. The command holds the remaining arguments in order,
// the verb first.
struct Options {
    QString plugin = QStringLiteral(ZORVO_DEFAULT_PLUGIN);
    QString data;
    QString home;
    QString out;
    QString width = QStringLiteral("480");
    QStringList command;
};

// Our options in "--name VALUE" or "--name=VALUE" form; false with a message when one lacks its
// value or is unknown.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString* target = nullptr;
        QString name;
        for (const auto& [option, field] :
             {std::pair<const char*, QString*>{"--plugin", &options.plugin},
              {"--data", &options.data},
              {"--home", &options.home},
              {"--out", &options.out},
              {"--width", &options.width}}) {
            // Both forms are matched in full, so "--outer" is not mistaken for "--out".
            if (arg == QLatin1String(option) || arg.startsWith(QLatin1String(option) + '=')) {
                target = field;
                name = QLatin1String(option);
            }
        }
        if (target == nullptr) {
            // Only a double dash marks an option. A single one passes into the command, which is
            // what lets "set 7 -5" carry a negative value.
            if (arg.startsWith(QLatin1String("--"))) {
                Error(QStringLiteral("unknown option %1").arg(arg));
                return false;
            }
            options.command << arg;
            continue;
        }
        // In the separate form the next argument is the value, whatever it looks like. In the
        // joined form everything after the first "=" is: "--out=a=b.png" gives "a=b.png". A
        // repeated option overwrites the earlier value.
        if (arg == name) {
            if (i + 1 >= argc) {
                Error(QStringLiteral("%1 takes a value").arg(name));
                return false;
            }
            *target = QString::fromLocal8Bit(argv[++i]);
        } else {
            *target = arg.mid(name.size() + 1);
        }
        // Refusing empty values here lets ApplyFolders and RenderPage read an empty field as "not
        // given".
        if (target->isEmpty()) {
            Error(QStringLiteral("%1 takes a value").arg(name));
            return false;
        }
    }
    return true;
}

// The folders reach the keyboard through the environment, before anything reads it.
bool ApplyFolders(const Options& options) {
    // The home folder is made when missing, while the data folder must already exist. Both are
    // exported as absolute paths, so a later change of working folder does not move them.
    if (!options.home.isEmpty()) {
        if (!QDir().mkpath(options.home)) {
            Error(QStringLiteral("--home %1 cannot be made").arg(options.home));
            return false;
        }
        qputenv("HOME", QFile::encodeName(QDir(options.home).absolutePath()));
    }
    if (!options.data.isEmpty()) {
        if (!QDir(options.data).exists()) {
            Error(QStringLiteral("--data %1 is no folder").arg(options.data));
            return false;
        }
        qputenv("ZORVO_APP_DATA", QFile::encodeName(QDir(options.data).absolutePath()));
    }
    return true;
}

QString KindWord(int kind) {
    switch (kind) {
        case Base::kOnOff: return QStringLiteral("switch");
        case Base::kInteger: return QStringLiteral("integer");
        case Base::kChoice: return QStringLiteral("choice");
        case Base::kText: return QStringLiteral("text");
        default: return QString();
    }
}

// A choice prints its current index and then its items, for example "4 Name choice 1 : A | B",
// where 1 stands for B. The name and the kind are filled in by one arg() call, so a percent sign
// in the name is not taken for a place marker.
QString Line(Base& settings, int id) {
    const int kind = settings.GetControlKind(id);
    QString line = QStringLiteral("%1 %2 %3 ").arg(id).arg(settings.GetControlName(id),
                                                           KindWord(kind));
    // A text has no number to show, so it is read through its own getter and ends the line.
    if (kind == Base::kText) {
        return line + settings.GetTextValue(id);
    }
    line += QString::number(settings.GetControlValue(id));
    if (kind == Base::kChoice) {
        line += QStringLiteral(" : ") + settings.GetListItems(id).join(QStringLiteral(" | "));
    }
    return line;
}

// The id of a setting, or -1 with a message.
int SettingId(Base& settings, const QString& text) {
    bool ok = false;
    const int id = text.toInt(&ok);
    // The settings object is asked only when the text is a number; otherwise the kind is set to
    // "no control" without a call.
    const int kind = ok ? settings.GetControlKind(id) : int(Base::kNoControl);
    if (!ok || kind == Base::kNoControl || id == kUnusedId) {
        Error(QStringLiteral("no setting has the id \"%1\"").arg(text));
        return -1;
    }
    return id;
}

// Each verb is matched together with its exact number of words, so "get" without an id falls
// through to the unknown-command message and the usage. Everything that can refuse a "set" is
// checked before the one call that writes.
int Run(Base& settings, const QStringList& command) {
    const QString verb = command.value(0);
    if (verb == QLatin1String("list") && command.size() == 1) {
        // Ids 0 to 18 without 5 make 18 lines.
        for (int id = 0; id <= kLastId; ++id) {
            if (id != kUnusedId) {
                Print(Line(settings, id));
            }
        }
        return 0;
    }
    if (verb == QLatin1String("get") && command.size() == 2) {
        const int id = SettingId(settings, command[1]);
        if (id < 0) {
            return kExitRefused;
        }
        Print(Line(settings, id));
        return 0;
    }
    if (verb == QLatin1String("set") && command.size() == 3) {
        const int id = SettingId(settings, command[1]);
        if (id < 0) {
            return kExitRefused;
        }
        const int kind = settings.GetControlKind(id);
        if (kind == Base::kText) {
            Error(QStringLiteral("setting %1 (%2) is a text and cannot be set")
                      .arg(id)
                      .arg(settings.GetControlName(id)));
            return kExitRefused;
        }
        bool ok = false;
        const int value = command[2].toInt(&ok);
        if (!ok) {
            Error(QStringLiteral("setting %1 (%2) takes an integer, not \"%3\"")
                      .arg(id)
                      .arg(settings.GetControlName(id), command[2]));
            return kExitRefused;
        }
        // A choice is stored as an index into its items: with three items, 0 to 2 pass and 3 is
        // refused. With no items every value is refused. The range check applies to choices alone.
        const int items = settings.GetListItems(id).size();
        if (kind == Base::kChoice && (value < 0 || value >= items)) {
            Error(QStringLiteral("setting %1 (%2) has no item %3 (0 to %4)")
                      .arg(id)
                      .arg(settings.GetControlName(id))
                      .arg(value)
                      .arg(items - 1));
            return kExitRefused;
        }
        settings.SetControlValue(id, value, 0);
        // Reads the setting back, so the line shows the value the settings object now holds, not
        // the one typed.
        Print(Line(settings, id));
        return 0;
    }
    Error(QStringLiteral("unknown command \"%1\"").arg(command.join(QLatin1Char(' '))));
    fputs(kUsage, stderr);
    return kExitRefused;
}

// Renders the keyboard's settings page offscreen into the file, and names its panels.
int RenderPage(MAbstractInputMethodSettings& settings, const Options& options) {
    bool ok = false;
    const int width = options.width.toInt(&ok);
    // The command must be the single word "page". When the width is not a number, ok is false and
    // refuses it, whatever toInt returned.
    if (options.command.size() != 1 || options.out.isEmpty() || !ok || width < kMinWidth ||
        width > kMaxWidth) {
        Error(QStringLiteral("page takes --out FILE.png and a --width of %1 to %2")
                  .arg(kMinWidth)
                  .arg(kMaxWidth));
        return kExitRefused;
    }
    // Made without a parent, so the pointer here is its owner.
    std::unique_ptr<QGraphicsWidget> page(settings.createContentWidget(nullptr));
    if (!page) {
        Error(QStringLiteral("the keyboard's settings page cannot be made (no engine)"));
        return kExitNoSettings;
    }
    QGraphicsScene scene;
    // The scene now counts the page as its own and would delete it when destroyed, which happens
    // before the page pointer is released. Every return from here on must first call removeItem,
    // or the page is deleted twice.
    scene.addItem(page.get());
    // Asks for the preferred height at the given width; -1 leaves the height open, so wrapped
    // content can grow downwards.
    const qreal height = page->effectiveSizeHint(Qt::PreferredSize, QSizeF(width, -1)).height();
    page->resize(width, height);
    if (QGraphicsLayout* layout = page->layout()) {
        // A layout normally waits for an event to arrange its items. No event loop runs here, so
        // it is arranged at once, before the drawing and the position sort.
        layout->activate();
    }
    // The height is rounded up, so 612.3 gives 613 rows and the last partial row is kept.
    QImage image(QSize(width, int(std::ceil(page->size().height()))), QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x20, 0x24));
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        // Equal source and target rectangles draw one scene unit to one pixel, from the page's top
        // left corner.
        scene.render(&painter, QRectF(QPointF(0, 0), image.size()),
                     QRectF(QPointF(0, 0), image.size()));
    }
    if (!image.save(options.out, "PNG")) {
        Error(QStringLiteral("%1 cannot be written").arg(options.out));
        scene.removeItem(page.get());
        return kExitRefused;
    }
    QList<QGraphicsItem*> children = page->childItems();
    // Children come in the scene's own order, so they are sorted by height on the page to print
    // from top to bottom.
    std::sort(children.begin(), children.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->scenePos().y() < b->scenePos().y();
    });
    for (QGraphicsItem* child : children) {
        // Only direct children are named. An item that is no QGraphicsObject gives null, which
        // both casts pass on, so it is skipped.
        if (auto* group = qobject_cast<MContainer*>(child->toGraphicsObject())) {
            Print(QStringLiteral("group: %1").arg(group->title()));
        } else if (auto* button = qobject_cast<MButton*>(child->toGraphicsObject())) {
            Print(QStringLiteral("button: %1").arg(button->text()));
        }
    }
    scene.removeItem(page.get());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // A failed parse stops before any folder is made or exported. Both functions print their own
    // message; the usage follows it.
    if (!ParseOptions(argc, argv, options) || !ApplyFolders(options)) {
        fputs(kUsage, stderr);
        return kExitRefused;
    }
    if (options.command.isEmpty()) {
        fputs(kUsage, stderr);
        return kExitRefused;
    }
    // A settings front end without a screen of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set only when the variable is unset or empty, so a caller can still choose another
        // platform. It must precede the QApplication, which reads it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt sees no argument of ours ("-plugin" is one of its own).
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("zorvo-settings"));
    MGConfItem::reloadStore();

    QPluginLoader loader(options.plugin);
    // instance() is null when the file does not load, and the cast keeps it null, so one test
    // covers both a failed load and a plugin of another kind.
    auto* plugin = qobject_cast<MInputMethodPlugin*>(loader.instance());
    if (plugin == nullptr) {
        Error(QStringLiteral("%1 is not an input-method plugin: %2")
                  .arg(options.plugin, loader.errorString()));
        return kExitNoSettings;
    }
    std::unique_ptr<MAbstractInputMethodSettings> framework(plugin->createInputMethodSettings());
    if (options.command.value(0) == QLatin1String("page")) {
        // The page command needs only the framework's interface, so it leaves before the cast to
        // the keyboard's own settings class.
        return RenderPage(*framework, options);
    }
    auto* settings = dynamic_cast<Base*>(framework.get());
    if (settings == nullptr) {
        Error(QStringLiteral("%1 offers no keyboard settings").arg(options.plugin));
        return kExitNoSettings;
    }
    // The interface belongs to the page; its destruction saves what was set.
    auto page = std::make_unique<QGraphicsWidget>();
    // The page stays owned here; a result of 0 means there is nothing behind the interface to read
    // or write.
    if (settings->CreateSettingsInterface(page.get()) == 0) {
        Error(QStringLiteral("the keyboard's settings cannot be reached (no engine)"));
        return kExitNoSettings;
    }
    const int status = Run(*settings, options.command);
    // Destroyed explicitly, while the settings object, the plugin and the application are still
    // alive. The status was taken before this, so it tells of the command and not of the saving.
    page.reset();
    return status;
}
