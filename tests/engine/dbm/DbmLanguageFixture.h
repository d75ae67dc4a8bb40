#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/Charset.h"
#include "runtime/Str.h"
#include "support/QdbFixture.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"

// An engine whose data folder holds the small language databases a test writes.
class DbmLanguageFixture : public EngineTest {
protected:
    void SetUp() override {
        ZVDbm::ResetLanguageReport();
        charsetBefore = CurrentCharset;
    }
    void TearDown() override {
        StopEngine();
        CurrentCharset = charsetBefore;
    }

    static std::wstring W(const Str& s) {
        return std::wstring(s.GetBufferPointer(), s.GetLength());
    }

    // "<language>.qdb.le": one word, its name qdbName (the keyboard prefix is the part before
    // the last dash), in the character set. Returns the image offset of its mark bits.
    uint32_t WriteLanguage(const std::string& language, const std::string& qdbName = "Test-XX",
                           int charset = kCharsetLatin1) const {
        QdbFixture f;
        f.name = qdbName;
        f.sections[0].wordCount = 1;
        QdbFixture::Column column;
        column.first = 'a';
        column.second = 'b';
        column.stream = {0, 0x80, 0};
        f.sections[0].columns.push_back(column);
        f.sections[0].suffixes = {"s"};
        std::vector<uint8_t> image = f.Build();
        image[zorvo::qdb::kCodePageOffset] = uint8_t(charset);
        uint8_t lanes[4];
        ComputeLanes(image, lanes);
        std::copy(lanes, lanes + 4, image.begin());
        WriteDataFile(language + ".qdb.le", std::string(image.begin(), image.end()));
        return f.markBitsOffset;
    }

    // A data file as the engine sees it now: its writable copy in the user folder when there is
    // one.
    static std::string ReadDataFile(const std::string& name) {
        const std::string copy = ReadFile(FakeBridge::UserDataDir() + name);
        return !copy.empty() ? copy : ReadFile(FakeBridge::DataDir() + name);
    }

    // Starts the engine with "languages.lst", "config.dat" (usage reports on, and the given
    // entries) and a TestFactory that prepare may change first.
    ZVDbm& Start(const std::string& languages,
                 std::vector<std::pair<int, ZVCSettingsManager::Entry>> config = {},
                 const std::function<void(TestFactory&)>& prepare = {}) {
        WriteDataFile("languages.lst", languages);
        config.push_back({19, Bool(true)});
        WriteConfig(config);
        TestFactory* factory = new TestFactory();
        if (prepare) {
            prepare(*factory);
        }
        StartEngine(factory);
        return *GetDbm();
    }
    int charsetBefore = kInitialCharset;
};
