#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/search/SearchFixture.h"
#include "runtime/Geometry.h"
#include "search/SearchDB.h"
#include "support/QdbFixture.h"
#include "support/engine/RecordingHost.h"
#include "trace/FixedData.h"
#include "trace/IPTable.h"

namespace zorvo::test {

// The engine host as the machine answers it, but with the analyzer running and a keyboard layer
// the test chooses: what a trace pass sees on the analyzer thread.
class PassHost final : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    bool IsAnalyzerRunning() const override { return running; }
    int GetKeyboardLayer() const override { return layer; }
    bool running = true;
    int layer = 0;
};

// A word search over the forty-key test keyboard (keys 24 x 40 design units: q at (12, 20), w at
// (36, 20), a at (12, 60)), with rows and trace points that a test lays out by hand.
class TracePassTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        Start();
        host = std::make_unique<PassHost>(*ZVStateMachine::GetInstance());
    }
    void TearDown() override {
        if (search != nullptr) {
            search->rows.Clear();
            search->exitRows.Clear();
            search->doubleRows.Clear();
        }
        ownedRows.clear();
        // The table's tear-down empties the search's match lists: it goes first.
        table.reset();
        links.table = nullptr;
        search.reset();
        links.searchDB = nullptr;
        host.reset();
        ResetKeyboardBounds();
        SearchTest::TearDown();
    }

    // The keyboard and the search; false (the test skips) without the generated keyboards.
    bool MakeKeyboardSearch() {
        if (GeneratedKeyboardsDir().empty()) {
            return false;
        }
        LoadFixtureKeyboard("Dense-LS-Latin1.qkb.le");
        // Key sizes in eighths, as keyboard headers hold them: 40 x 24 units.
        SetKeyboardBounds(/*keyHeight*/ 320, /*keyWidth*/ 192, 160, 240, 120, 40);
        MakeSearch();
        search->letterKeyCount = uint8_t(dbm->GetLetterKeyCount());
        return true;
    }

    int Key(char c) const { return dbm->GetKeyKind(uint8_t(c)); }
    ZVPoint Centre(char c) const {
        ZVPoint p;
        dbm->GetKeyCenter(Key(c), p);
        return p;
    }

    // The search's point list: each point with its cumulative path length, the distance from
    // the previous point unless a length is given (1/2048 units).
    void SetPoints(const std::vector<ZVPoint>& points, const std::vector<int32_t>& lengths = {}) {
        PointList*& list = search->HeldPointList();
        if (list == nullptr) {
            list = new PointList();
        }
        list->DeleteAll();
        int32_t total = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            auto* point =
                new ZVFixedData(points[i].x, points[i].y, uint32_t(10 * i), nullptr, int(i));
            if (!lengths.empty()) {
                total = lengths[i];
            } else if (i > 0) {
                total += int32_t(points[i - 1].Distance2048(points[i]));
            }
            point->pathLength = total;
            list->Append(point);
        }
    }

    // A row owned by the test, every per-key table at its value before computation.
    ZVCIPTableRow* Row(int kind, ZVPoint point = ZVPoint(0, 0), int start = 0, int end = 0) {
        auto row = std::make_unique<ZVCIPTableRow>();
        row->ResetComputed();
        row->m_IPType = kind;
        row->point = point;
        row->startIndex = int16_t(start);
        row->endIndex = int16_t(end);
        row->midIndex = int16_t((start + end) / 2);
        row->weight = 1.0f;
        for (int k = 0; k < kIPKeyCount; ++k) {
            row->keyDistance[k] = -1;
            row->segmentScore[k] = -1;
            row->segmentDistance[k] = -1;
            row->segmentPoint[k] = -2;
            row->segmentTurnPoint[k] = -2;
            row->segmentWeight[k] = 0.0f;
        }
        ownedRows.push_back(std::move(row));
        return ownedRows.back().get();
    }

    std::unique_ptr<PassHost> host;
    std::vector<std::unique_ptr<ZVCIPTableRow>> ownedRows;
};

// A one-section language database of one word, enough for the dictionary to answer that words
// exist; its length-class bounds are the given ones.
inline std::vector<uint8_t> TinyLanguage(const uint16_t (&bounds)[8]) {
    QdbFixture f;
    f.sections[0].wordCount = 1;
    QdbFixture::Column column;
    column.first = 'q';
    column.second = 'w';
    column.stream = {0, 0x80, 0};
    f.sections[0].columns.push_back(column);
    f.sections[0].suffixes = {"s"};
    std::copy(std::begin(bounds), std::end(bounds), f.sections[0].lengthBounds);
    return f.Build();
}

}  // namespace zorvo::test
