#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/UserDbFormat.h"
#include "engine/dbm/EnumerationFixture.h"
#include "engine/dbm/UdbInvariants.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "support/fakes/FakeDbmServices.h"

// A dictionary manager with a small language database and a user database of the test's
// words, the dictionary mutex held as the state machine holds it around its learning, and the
// statistics and the prediction recording what they are told.
class UserWordsFixture : public EnumerationFixture {
protected:
    TestFactory* MakeFactory() override {
        auto* factory = new TestFactory();
        factory->makeStatsReporter = FakeBridge::NewRecordingStatsReporter;
        factory->makeCpManager = FakeBridge::NewRecordingCpManager;
        return factory;
    }
    void SetUp() override {
        EnumerationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Configure({});
        Bind({{"the", 7, 0}, {"then", 6, 1}, {"a ", 7, 0}, {"an", 7, 0}, {"stop", 5, 1}}, {"s"});
    }
    void TearDown() override {
        lock.reset();
        EnumerationFixture::TearDown();
    }

    // "config.dat" with the usage statistics on and the given entries.
    void Configure(std::vector<std::pair<int, ZVCSettingsManager::Entry>> entries) {
        entries.emplace_back(kConfigUsageReports, Bool(true));
        WriteConfig(entries);
        ASSERT_TRUE(GetSettingsManager()->Load());
    }
    unsigned UsedEntries() {
        unsigned used = 0;
        for (unsigned i = 1; i < Udb().idxLimit; ++i) {
            used += Entry(i).charset != zorvo::udb::kFreeCharset ? 1 : 0;
        }
        return used;
    }

    void Open(const std::vector<UserWordSpec>& words = {}) {
        OpenUserWords(words);
        lock = std::make_unique<ZVMutexLocker>(dbm->GetMutex());
        dbm->SetUdbLanguageIndex(uint8_t(dbm->InternUdbLanguage(Str(L"EnglishUS"))));
    }

    UdbImage& Udb() { return *dbm->GetUdbImage(); }
    UdbWordEntry& Entry(unsigned i) { return *zorvo::udb::EntryAt(&Udb(), i); }
    std::string TextOf(unsigned i) { return udbcheck::Text(Udb(), Entry(i)); }
    // The used entry of a text; 0 when none.
    unsigned IndexOf(const std::string& text) {
        for (unsigned i = 1; i < Udb().idxLimit; ++i) {
            if (Entry(i).charset != zorvo::udb::kFreeCharset && TextOf(i) == text) {
                return i;
            }
        }
        return 0;
    }
    int Add(const wchar_t* text, uint8_t flags = 3, bool learned = false, bool contact = false,
            bool store = true) {
        Str word(text);
        return dbm->AddUserWord(word, learned, flags, contact, store);
    }
    std::string Invariants() { return udbcheck::Check(Udb()); }

    std::unique_ptr<ZVMutexLocker> lock;
};
