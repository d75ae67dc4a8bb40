#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/Geometry.h"
#include "runtime/MouseData.h"
#include "runtime/Word.h"
#include "statemachine/EngineEvents.h"
#include "support/GeneratedData.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

namespace zorvo::test {

// An analyzer whose point list a test writes directly; it never runs its thread.
class ScriptAnalyzer : public ZVCIPAnalyzer {
public:
    using ZVCIPAnalyzer::ZVCIPAnalyzer;

    // Appends one resampled point; returns its index.
    int AddPoint(int x, int y) {
        time += 10;
        AppendPoint(ZVCMouseData(ZVPoint(x, y), int32_t(time), MouseDataPool::kUiPool));
        return GetPointCount() - 1;
    }
    // Points every step units from the last point (or from the first corner) through every
    // corner; returns the index of each corner.
    std::vector<int> AddPath(const std::vector<ZVPoint>& corners, int step = 5) {
        std::vector<int> at;
        for (const ZVPoint& corner : corners) {
            if (GetPointCount() == 0) {
                at.push_back(AddPoint(corner.x, corner.y));
                continue;
            }
            const ZVPoint from = CopyPoint(GetPointCount() - 1);
            const double length = from.DistanceFloat(corner);
            const int steps = std::max(1, int(length / step + 0.5));
            for (int s = 1; s <= steps; ++s) {
                AddPoint(from.x + (corner.x - from.x) * s / steps,
                         from.y + (corner.y - from.y) * s / steps);
            }
            at.push_back(GetPointCount() - 1);
        }
        return at;
    }
    uint32_t TimeOf(int i) { return GetPoint(i)->time; }

private:
    uint32_t time = 1000;
};

// A word search that takes the rows over as the real one does, keeps copies and a dump of
// what it was handed, and hands the rows back.
class RecordingSearch : public ZVSearchHandOff {
public:
    explicit RecordingSearch(ZVBackEndLinks* links) : links(links) {}

    int16_t SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override {
        ++searches;
        // The rows as the analysis left them, before the search-time pass.
        beforePrepare.clear();
        Array<ZVCIPTableRow*>& tableRows = links->table->Lock();
        for (int i = 0; i < tableRows.GetCount(); ++i) {
            beforePrepare.push_back(*tableRows[i]);
        }
        links->table->Unlock();
        SwapPointList(links);
        points.clear();
        pointAddresses.clear();
        for (int i = 0; i < GetPointCount(); ++i) {
            points.push_back(CopyPoint(i));
            pointAddresses.push_back((*HeldPointList())[i]);
        }
        TakeRowsOver(*links->table, profile);
        handed.clear();
        handedDoubles.clear();
        dump.clear();
        const int keys = GetDbm() != nullptr ? GetDbm()->GetLetterKeyCount() : 0;
        for (int i = 0; i < rows.GetCount(); ++i) {
            handed.push_back(*rows[i]);
            dump += ZVCIPTable::DumpRow(*rows[i], keys) + "\n";
        }
        for (int i = 0; i < doubleRows.GetCount(); ++i) {
            handedDoubles.push_back(*doubleRows[i]);
        }
        handedExits = exitRows.GetCount();
        ReleaseRows(*links->table);
        return 0;
    }

    int profile = 1;
    int searches = 0;
    int handedExits = 0;
    std::vector<ZVCIPTableRow> beforePrepare;
    std::vector<ZVCIPTableRow> handed;
    std::vector<ZVCIPTableRow> handedDoubles;
    // The resampled points of the trace the search took over.
    std::vector<ZVFixedData> points;
    std::vector<const ZVFixedData*> pointAddresses;
    std::string dump;

private:
    ZVBackEndLinks* links;
};

// Letter keys of the generated English keyboard (QWERTY, letters first).
enum EnglishKey {
    kQ = 0,
    kW = 1,
    kE = 2,
    kR = 3,
    kT = 4,
    kA = 10,
    kS = 11,
    kD = 12,
    kF = 13,
    kZ = 19,
    kX = 20,
    kC = 21,
    kV = 22
};

// The generated English keyboards loaded into the engine's dictionary manager, and a table
// with a scripted analyzer and a recording search over it.
class IPTableTest : public EngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        StartEngine();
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
        // The table works only while the engine's back end runs.
        FakeBridge::SetAnalyzerRunning(true);
        search = std::make_unique<RecordingSearch>(&links);
        analyzer = std::make_unique<ScriptAnalyzer>(&links);
        table = std::make_unique<ZVCIPTable>(&links);
        links.searchDB = search.get();
        links.analyzer = analyzer.get();
        links.table = table.get();
    }

    void TearDown() override {
        table.reset();
        analyzer.reset();
        search.reset();
        FreeResultEvents();
        ResetKeyboardBounds();
    }

    static std::string GeneratedFile(const std::string& name) {
        std::ifstream in(GeneratedDataDir() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Search results travel as events whose pointers the receiver frees.
    static void FreeResultEvents() {
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            if (event.id == 102 || event.id == 103) {
                FreeEngineEventPayload(event.id, event.pointer);
            }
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

    ZVPoint Centre(int key) const {
        ZVPoint centre;
        dbm->GetKeyCenter(key, centre);
        return centre;
    }

    // A row of the type at trace point i (start and end there), inserted; InsertRow's result.
    // Split: implied bends may be inserted before it.
    int Insert(int type, int i, bool split = true) { return Insert(type, i, i, split); }
    int Insert(int type, int start, int end, bool split) {
        ZVCIPTableRow* row =
            table->CreateRow(analyzer->CopyPoint(start), type, table->GetIPTableSize(),
                             analyzer->TimeOf(start), start, end, 1, split);
        return table->InsertRow(row);
    }

    std::vector<int> Types() {
        std::vector<int> types;
        Array<ZVCIPTableRow*>& rows = table->Lock();
        for (int i = 0; i < rows.GetCount(); ++i) {
            types.push_back(rows[i]->m_IPType);
        }
        table->Unlock();
        return types;
    }

    ZVCIPTableRow* Row(int i) {
        Array<ZVCIPTableRow*>& rows = table->Lock();
        ZVCIPTableRow* row = i < rows.GetCount() ? rows[i] : nullptr;
        table->Unlock();
        return row;
    }

    ZVDbm* dbm = nullptr;
    ZVBackEndLinks links;
    std::unique_ptr<RecordingSearch> search;
    std::unique_ptr<ScriptAnalyzer> analyzer;
    std::unique_ptr<ZVCIPTable> table;
};

}  // namespace zorvo::test
