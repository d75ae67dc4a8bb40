#pragma once

// The base of the tests of properties and models over a registry whose facade never started:
// no engine to read, no configuration of its own, a save timer that only runs on the event loop.
// Watchers write "name:property" into the fixture's log; a configuration store in a temporary
// folder is at hand (never saved by the properties).

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "support/FakeResets.h"
#include "support/TempDir.h"
#include "support/ui/LoggingPropWatcher.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/props/Props.h"

namespace zorvo::test {

class IdleRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        engine = new ZvEngine();
        Renew();
    }
    // A fresh registry (no watchers, no pending save) and an empty store.
    void Renew() {
        if (props) {
            props->ClearModels();
        }
        props = new ZvProps(engine);
        props->Load();
        config = new ZvConfig(QString::fromStdString(temp.File("ZorvoConfig.ini")));
        log.clear();
    }
    void TearDown() override {
        props->ClearModels();
        engine->Stop();
    }

    // A watcher of one property's name, or of every property with an empty name.
    RefPtr<LoggingWatcher> Watch(const char* name, const QString& property = QString()) {
        RefPtr<LoggingWatcher> watcher = new LoggingWatcher(name, &log);
        props->AddWatcher(watcher.Get(), property);
        return watcher;
    }

    FakeBridgeScope fakes;
    TempDir temp;
    RefPtr<ZvEngine> engine;
    RefPtr<ZvProps> props;
    RefPtr<ZvConfig> config;
    std::vector<std::string> log;
};

}  // namespace zorvo::test
