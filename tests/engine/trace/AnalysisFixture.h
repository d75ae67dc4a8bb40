#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbm/Keyboard.h"
#include "engine/trace/IPTableFixture.h"
#include "support/SyntheticTrace.h"
#include "support/WordListDatabase.h"
#include "support/engine/RecordingHost.h"
#include "support/engine/StateMachineAccess.h"

namespace zorvo::test {

// What tests reach of the analyzer beyond its public operations.
class AnalyzerAccess {
public:
    static void CompleteDoubleGroups(ZVCIPAnalyzer& analyzer) { analyzer.CompleteDoubleGroups(); }
    // A resampled point appended as it is, without the analysis.
    static void AddPoint(ZVCIPAnalyzer& analyzer, int x, int y, int time) {
        analyzer.AppendPoint(ZVCMouseData(ZVPoint(x, y), time, MouseDataPool::kUiPool));
    }
};

// The generated English keyboards loaded, the machine's back end running (the table works only
// then), and a back end of the test's own: a real analyzer on its thread, a table and a
// recording search. The machine answers the analysis through a recording host.
class AnalysisTest : public EngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        auto* factory = new TestFactory();
        // The deferred commit of an overflowing trace goes through the integration.
        factory->makeIntegration = [] { return new ZVApplicationIntegration(); };
        StartEngine(factory);
        WriteDataFile("ZorvoScreen.ini", GeneratedFile("ZorvoScreen.ini"));
        for (const char* base : {"EnglishUS", "Number", "Edit"}) {
            for (const char* orientation : {"-LS", "-PT"}) {
                const std::string name = std::string(base) + orientation + "-Latin1.qkb.le";
                WriteDataFile(name, GeneratedFile(name));
            }
        }
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards());
        // The analysis needs a bound language database; a few words do.
        languageImage =
            WordListDatabase::Build({{"as"}, {"sad"}, {"dad"}, {"add"}}, {"s"}).fixture.Build();
        dbm->AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
        ASSERT_FALSE(dbm->IsKeyboardUnloaded());
        FakeBridge::SetAnalyzerRunning(true);
        host = std::make_unique<RecordingHost>(*ZVStateMachine::GetInstance());
        search = std::make_unique<RecordingSearch>(&links);
        table = std::make_unique<ZVCIPTable>(&links);
        analyzer = std::make_unique<ZVCIPAnalyzer>(&links);
        links.searchDB = search.get();
        links.table = table.get();
        links.analyzer = analyzer.get();
        analyzer->Start(0);
    }

    void TearDown() override {
        if (analyzer) {
            analyzer->Stop();
        }
        host.reset();
        table.reset();
        analyzer.reset();
        search.reset();
        FreeEvents();
        ResetKeyboardBounds();
    }

    static std::string GeneratedFile(const std::string& name) {
        std::ifstream in(GeneratedDataDir() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every recorded event's payload, freed; the records cleared.
    static void FreeEvents() {
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            FreeEngineEventPayload(event.id, event.pointer);
        }
        FakeBridge::ClearEvents();
    }

    static std::vector<FakeBridge::Event> EventsWithId(int id) {
        std::vector<FakeBridge::Event> found;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            if (event.id == id) {
                found.push_back(event);
            }
        }
        return found;
    }

    // Posts the trace and waits until the analyzer, and the search it started, are done.
    void Run(const std::vector<TraceSample>& samples) {
        PostTrace(*analyzer, samples);
        ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    }
    void Run(const SyntheticTrace& trace) { Run(trace.Samples()); }

    // The rows the analysis left for the last search, or in the table when no search took them
    // (a tap), with their types.
    std::vector<ZVCIPTableRow> Rows() {
        if (search->searches > searchesSeen) {
            searchesSeen = search->searches;
            return search->beforePrepare;
        }
        std::vector<ZVCIPTableRow> rows;
        Array<ZVCIPTableRow*>& live = table->Lock();
        for (int i = 0; i < live.GetCount(); ++i) {
            rows.push_back(*live[i]);
        }
        table->Unlock();
        return rows;
    }
    static std::vector<int> TypesOf(const std::vector<ZVCIPTableRow>& rows) {
        std::vector<int> types;
        for (const ZVCIPTableRow& row : rows) {
            types.push_back(row.m_IPType);
        }
        return types;
    }
    std::string Dump(const std::vector<ZVCIPTableRow>& rows) const {
        std::string text;
        for (const ZVCIPTableRow& row : rows) {
            text += ZVCIPTable::DumpRow(row, dbm->GetLetterKeyCount(), 2) + "\n";
        }
        return text;
    }

    ZVPoint Centre(int key) const {
        ZVPoint centre;
        dbm->GetKeyCenter(key, centre);
        return centre;
    }
    int KeyOf(char letter) const {
        return dbm->GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar(static_cast<uint8_t>(letter));
    }
    ZVPoint CentreOf(char letter) const { return Centre(KeyOf(letter)); }

    ZVDbm* dbm = nullptr;
    std::vector<uint8_t> languageImage;
    ZVBackEndLinks links;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<RecordingSearch> search;
    std::unique_ptr<ZVCIPTable> table;
    std::unique_ptr<ZVCIPAnalyzer> analyzer;
    int searchesSeen = 0;
};

}  // namespace zorvo::test
