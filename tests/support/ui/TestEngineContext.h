#pragma once

#include <QStringList>
#include <utility>

#include "ui/config/Config.h"
#include "ui/engine/AppEditor.h"
#include "ui/engine/EngineContext.h"
#include "ui/runtime/RefCounted.h"

namespace zorvo::test {

// The engine facade's context for tests: a given configuration, the locale name lists and the
// orientation a test sets, the host editor it gives (none unless set) and a count of the layout
// requests.
class TestEngineContext : public IZvEngineContext, public RefCounted {
public:
    explicit TestEngineContext(RefPtr<ZvConfig> config) : config(std::move(config)) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<ZvConfig> GetConfig() override { return config; }
    QStringList GetLocaleNames() override { return localeNames; }
    QStringList GetSystemLocaleNames() override { return systemLocaleNames; }
    int GetOrientation() override { return orientation; }
    void GetEnabledLayouts() override { ++layoutRequests; }
    ZvAppEditorRef GetEditor() override { return editor; }

    QStringList localeNames{"en", "US"};
    QStringList systemLocaleNames{"en", "US"};
    int orientation = 0;
    int layoutRequests = 0;
    ZvAppEditorRef editor;

private:
    RefPtr<ZvConfig> config;
};

}  // namespace zorvo::test
