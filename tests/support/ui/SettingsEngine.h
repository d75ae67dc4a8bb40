#pragma once

// An engine for the settings over a test context: it never starts, and writes what the settings
// apply to it into a log ("grid 1", "scale 500", "locale de-DE"); its languages are a fake list
// with locale codes. A keyboard panel that records its frame and owns a real keyboard adapter.

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "support/ui/TestAppContext.h"
#include "ui/context/KeyboardPanelFace.h"
#include "ui/engine/LangInfo.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/util/Strings.h"

namespace zorvo::test {

// Two installed languages, both enabled, the first current.
class LocaleLanguages : public IZvLang, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Load() override { ++loads; }
    void Commit() override { ++commits; }
    int GetCount() override { return names.size(); }
    bool IsEnabled(int index) override { return index >= 0 && index < names.size(); }
    QString GetTitleAt(int index) override { return names.value(index); }
    QString GetNameAt(int index) override { return names.value(index); }
    QString GetCodeAt(int index) override { return locales.value(index); }
    QString GetEnglishNameAt(int index) override { return names.value(index); }
    int GetDefaultIndex() override { return 0; }
    int IndexOfCode(const QString& code) override { return locales.indexOf(code); }
    int IndexOfNativeName(const QString& name) override { return names.indexOf(name); }
    int IndexOfEnglishName(const QString& name) override { return names.indexOf(name); }
    QStringList GetNames() override { return names; }
    QStringList GetLocales() override { return locales; }
    QStringList GetCountries(const QString&) override { return {}; }
    QSet<int> GetEnabledSet() override { return {0, 1}; }
    QList<int> GetEnabledOrder() override { return {0, 1}; }
    void SetEnabledSet(const QSet<int>&) override {}
    void SetEnabled(int, bool) override {}
    QStringList GetEnabledNames() override { return names; }
    int GetCurrentIndex() override { return current; }
    void SetCurrentIndex(int index) override { current = index; }
    int PositionInOrder(int index) override { return IsEnabled(index) ? index : -1; }
    int EnabledAt(int position) override { return IsEnabled(position) ? position : -1; }

    QStringList names{"English", "Deutsch"};
    QStringList locales{"en-US", "de-DE"};
    int current = 0;
    int loads = 0;
    int commits = 0;
};

class SettingsEngine : public ScriptedEngine {
public:
    SettingsEngine(int startResult, std::vector<std::string>* log)
        : ScriptedEngine(startResult, log), log(log), languages(new LocaleLanguages()) {}

    // Keeps the context until the stop, so that the registry finds the configuration to save.
    int Start(const ZvEngineContextRef& context) override {
        startedWith = context;
        return ScriptedEngine::Start(context);
    }
    void Stop() override {
        startedWith = ZvEngineContextRef();
        ScriptedEngine::Stop();
    }
    ZvEngineContextRef GetContext() override { return startedWith; }
    void SetGridLines(int8_t on) override { Write("grid " + std::to_string(on)); }
    int ScaleX(short length) override {
        Write("scale " + std::to_string(length));
        return 2 * length;
    }
    Str GetHelpLanguage() override { return zorvo::ToStr(helpLanguage); }
    ZvFaceRef<IZvLang> GetLanguages() override { return languages; }
    void SetLocaleName(const QString& locale) override { Write("locale " + locale.toStdString()); }
    int GetLanguageCapabilities() override { return capabilities; }

    // The English name the help language has.
    QString helpLanguage = QStringLiteral("EnglishUS");
    int capabilities = 0;
    std::vector<std::string>* log;
    RefPtr<LocaleLanguages> languages;

private:
    ZvEngineContextRef startedWith;

    void Write(const std::string& line) {
        if (log != nullptr) {
            log->push_back(line);
        }
    }
};

// The keyboard panel: "frame 1 0" per frame change; its adapter is real.
class RecordingPanel : public IZvKeyboardPanel {
public:
    explicit RecordingPanel(std::vector<std::string>* log)
        : log(log), adapter(std::make_unique<ZvQGraphicsWidgetAdapter>()) {}
    virtual ~RecordingPanel() = default;

    void SetFrameVisible(bool show, bool applyNow) override {
        log->push_back("frame " + std::to_string(show) + " " + std::to_string(applyNow));
    }
    ZvQGraphicsWidgetAdapter* GetKeyboardAdapter() override { return adapter.get(); }

    std::vector<std::string>* log;
    std::unique_ptr<ZvQGraphicsWidgetAdapter> adapter;
};

}  // namespace zorvo::test
