// zorvo-lab facade: starts the UI's engine facade (ZvEngine) over the tools' host with a lab
// engine context, and prints what its start, locale step, keyboard face, language list, user
// database face and stop did.

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPoint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "runtime/Rect.h"
#include "statemachine/EngineInterface.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/engine/EngineContext.h"

namespace zorvo {

namespace {

constexpr const char* kConfigFileName = "ZorvoConfig.ini";
constexpr const char* kDefaultLocale = "en_US";
constexpr int kNoKey = IZvKeyboard::kNoKey;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab facade: %s\n", message.c_str());
    return 1;
}

// The returned string is a temporary, so its c_str() may be used inside the same printf call but
// not kept beyond it.
std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The engine context of the lab: the configuration of the user folder's copy when there is one,
// else the data folder's, loaded as zorvo-lab config loads it, and always saved to the copy; the
// input locale from the command line.
class LabEngineContext : public IZvEngineContext, public RefCounted {
public:
    LabEngineContext(RefPtr<ZvConfig> config, QStringList locale)
        : config(std::move(config)), locale(std::move(locale)) {}

    // The reference count sits in the second base class; through this call a holder that knows
    // only the context interface can reach it.
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<ZvConfig> GetConfig() override { return config; }
    QStringList GetLocaleNames() override { return locale; }
    // Split into the same form as the command line's locale: "en_US" gives the two parts "en" and
    // "US".
    QStringList GetSystemLocaleNames() override { return QLocale().name().split('_'); }
    int GetOrientation() override { return 0; }
    // Only counts the request, which lets RunFacade report that the locale step asked for the
    // layouts.
    void GetEnabledLayouts() override { ++layoutsAsked; }
    // An empty reference: the facade runs here without an editor.
    ZvAppEditorRef GetEditor() override { return {}; }

    int layoutsAsked = 0;

private:
    RefPtr<ZvConfig> config;
    QStringList locale;
};

// Counts what the facade tells its observers.
class CountingObserver : public IZvKeyboardObserver {
public:
    void OnKeyboardChanged() override {}
    // The one notification with a counter, because the orientation change is the one whose effect
    // the run prints.
    void OnOrientationChanged() override { ++orientationChanges; }
    void OnVisibilityChanged(bool) override {}
    void OnKeyboardEvent(intptr_t) override {}
    int orientationChanges = 0;
};

// The copy in the user folder, else the data folder's configuration with the copy as its file.
int LoadLabConfig(const QString& data, const QString& user, RefPtr<ZvConfig>& config) {
    const QString copy = QDir(user).absoluteFilePath(kConfigFileName);
    const QString factory = QDir(data).absoluteFilePath(kConfigFileName);
    // Decided once and used for the load, the error message and the file path, so all three speak
    // of the same file.
    const bool haveCopy = QFileInfo(copy).isFile();
    const int result = ZvConfig::LoadFromFile(haveCopy ? copy : factory, config, data, user);
    if (result != ZvConfig::kOk) {
        return Fail("the configuration '" + Utf8(haveCopy ? copy : factory) + "' cannot be read");
    }
    if (!haveCopy) {
        // After a load from the data folder the path is turned to the user folder, or a later save
        // would overwrite the configuration there. Once a copy has been saved, the next run finds
        // and loads it instead.
        config->SetFilePath(copy);
    }
    return 0;
}

// One form for screen, key unit and hint, such as "480x272".
std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Returns 1 when the folders, the configuration or the engine's start fail. Everything after the
// start is only printed: odd figures do not change the exit status, so a caller has to compare the
// output.
int RunFacade(const std::string& dataArg, const std::string& userArg,
              const std::string& localeArg) {
    const std::string folders = SetLabFolders(dataArg.c_str(), userArg.c_str());
    if (!folders.empty()) {
        return Fail(folders);
    }
    // Made absolute here, so the configuration's paths do not depend on the current directory
    // afterwards.
    const QString data = QFileInfo(QString::fromStdString(dataArg)).absoluteFilePath();
    const QString user = QFileInfo(QString::fromStdString(userArg)).absoluteFilePath();
    RefPtr<ZvConfig> config;
    if (LoadLabConfig(data, user, config) != 0) {
        return 1;
    }
    config->SetFileWaitInterval(0);
    // "en_US" gives two parts and "zh_Hant_TW" three; the number of parts decides below whether
    // the locale step is reported as skipped.
    const QStringList locale = QString::fromStdString(localeArg).split('_');
    RefPtr<LabEngineContext> context = new LabEngineContext(config, locale);
    // Read before the start, because the start may store a new locale in this same configuration
    // object and the old values would then be gone.
    const QString languageBefore = config->GetValue("zorvo.locale.lang");
    const QString countryBefore = config->GetValue("zorvo.locale.country");

    RefPtr<ZvEngine> engine = new ZvEngine();
    const int started = engine->Start(context.Get());
    std::printf("start: %d\n", started);
    if (started != IZvEngine::kStarted) {
        return 1;
    }
    const QString language = config->GetValue("zorvo.locale.lang");
    const QString country = config->GetValue("zorvo.locale.country");
    // What the step did is worked out from its traces: more than two parts means skipped, equal
    // values before and after mean unchanged. Asking for a locale that the configuration already
    // holds therefore also prints as unchanged.
    if (locale.size() > 2) {
        std::printf("locale: skipped (%d parts)\n", static_cast<int>(locale.size()));
    } else if (language == languageBefore && country == countryBefore) {
        std::printf("locale: %s %s (unchanged)\n", Utf8(language).c_str(), Utf8(country).c_str());
    } else {
        std::printf("locale: %s %s (stored%s)\n", Utf8(language).c_str(), Utf8(country).c_str(),
                    context->layoutsAsked > 0 ? ", layouts asked" : "");
    }

    const ZvFaceRef<IZvKeyboard> keyboard = engine->GetKeyboard();
    int screenWidth = 0;
    int screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    const QSize unit = keyboard->GetKeyUnitSize();
    const QSize hint = keyboard->GetKeySizeHint();
    std::printf("keyboard: type %d, orientation %d, screen %s, key unit %s, size hint %s\n",
                keyboard->GetKeyboardType(), keyboard->GetOrientation(),
                SizeText(screenWidth, screenHeight).c_str(),
                SizeText(unit.width(), unit.height()).c_str(),
                SizeText(hint.width(), hint.height()).c_str());

    int letters = 0;
    int found = 0;
    for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
        // Letters without a key on this keyboard are left out of both counts, so the total can be
        // below 26.
        const int key = FindKeyForCharacter(letter);
        if (key == kNoKey) {
            continue;
        }
        ++letters;
        const ZVRect rect = keyboard->GetKeyRect(key);
        // A round trip from key to rectangle to point and back to the key. The halves are whole
        // pixels: left 10 and right 21 give 15. If 26 letters have keys and one rectangle is
        // empty, the line reads "25 of 26".
        const QPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        if (!rect.IsEmpty() && keyboard->KeyAt(centre) == key) {
            ++found;
        }
    }
    std::printf("keys: %d of %d letter keys at their centres\n", found, letters);

    // Registered by address and not removed here, so it has to live until the engine has stopped.
    // The observer count printed after the stop tells whether the facade still lists it.
    CountingObserver observer;
    keyboard->AddKeyboardObserver(&observer);
    // Comes after the observer is added, or the change would not be counted. The screen size is
    // then read anew, since the earlier numbers belong to the old orientation.
    keyboard->SetOrientation(1);
    GetScreenSize(screenWidth, screenHeight);
    std::printf("orientation 1: screen %s, observers told %d\n",
                SizeText(screenWidth, screenHeight).c_str(), observer.orientationChanges);

    const ZvFaceRef<IZvLang> languages = engine->GetLanguages();
    std::printf("languages: %d installed, %d enabled, current %d\n", languages->GetCount(),
                static_cast<int>(languages->GetEnabledOrder().size()),
                languages->GetCurrentIndex());
    // The index is the language's place among the installed ones, the same numbering in which the
    // current language is given, so the marks "enabled" and "current" can fall on the same line.
    for (int i = 0; i < languages->GetCount(); ++i) {
        std::printf("  %d %s %s%s%s\n", i, Utf8(languages->GetNameAt(i)).c_str(),
                    Utf8(languages->GetCodeAt(i)).c_str(),
                    languages->IsEnabled(i) ? " enabled" : "",
                    i == languages->GetCurrentIndex() ? " current" : "");
    }
    std::printf("help locales: %s\n", Utf8(languages->GetLocales().join(' ')).c_str());
    std::printf("capabilities: %d\n", engine->GetLanguageCapabilities());
    const ZvFaceRef<IZvUserDatabase> database = engine->GetUserDatabase();
    std::printf("user database: %s\n", Utf8(database->GetUserDatabasePath()).c_str());
    // This hands the user database a new word, where the steps on the languages above only read.
    // The call's answer is printed as it is and a refusal does not end the run.
    std::printf("add word \"zorvoish\": %d\n", database->AddWord(Str(L"zorvoish")));

    // Added just before the stop, so that the key object count printed afterwards says something
    // about the stop and is not 0 merely because nothing was ever added.
    engine->AddKeyObject(new ZvKey(1, nullptr, nullptr));
    engine->Stop();
    // The engine is still held by its reference after Stop, so its counts can be read.
    std::printf("stop: observers %d, key objects %d\n", engine->GetKeyboardObserverCount(),
                engine->GetKeyObjectCount());
    return 0;
}

int RunFacadeCommand(const std::vector<std::string>& args) {
    std::string data;
    std::string user;
    // Stands when --locale is missing. The two folders have no such default and stay empty
    // strings, which are passed on to SetLabFolders.
    std::string locale = kDefaultLocale;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option without a following value falls through to the unknown argument case and
        // returns 2. When an option is repeated, the last value counts.
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i];
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else if (args[i] == "--locale" && i + 1 < args.size()) {
            locale = args[++i];
        } else {
            std::fprintf(stderr, "zorvo-lab facade: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunFacade(data, user, locale);
}

}  // namespace

ZORVO_TOOL_COMMAND("facade", "--data DIR --user DIR [--locale NAME]",
                   "start the UI's engine facade over the tools' host (locale NAME, default "
                   "en_US): its locale step, keyboard face, an orientation change, its languages, "
                   "user database and its stop",
                   RunFacadeCommand);

}  // namespace zorvo
