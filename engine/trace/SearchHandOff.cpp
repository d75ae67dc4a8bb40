/*
 * Carries a finished trace from the analysis to the word search and back. The point list is
 * swapped in first, then TakeRowsOver empties the table into the row lists and measures the trace,
 * which needs both rows and points. During the search the path methods answer from the running
 * path length stored in each point, so a distance is one subtraction. ReleaseRows ends the loan;
 * rows not returned by then are deleted with the object.
 */
#include "trace/SearchHandOff.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "trace/IPAnalyzer.h"

ZVSearchHandOff::ZVSearchHandOff() = default;

ZVSearchHandOff::~ZVSearchHandOff() {
    // Rows still held are the search's own once taken over; an Exit is in both lists.
    for (int i = 0; i < exitRows.GetCount(); ++i) {
        if (exitRows[i]->m_IPType == Entry) {
            delete exitRows[i];
        }
    }
    rows.DeleteAll();
    doubleRows.DeleteAll();
    for (auto& bank : matchLists) {
        for (auto& list : bank) {
            list.DeleteAll();
        }
    }
    if (heldPoints != nullptr) {
        heldPoints->DeleteAll();
        delete heldPoints;
    }
}

// --- the held point list ---

int16_t ZVSearchHandOff::GetPointCount() const {
    return heldPoints != nullptr ? static_cast<int16_t>(heldPoints->GetCount()) : 0;
}

ZVFixedData ZVSearchHandOff::CopyPoint(int i) const {
    // The count is 0 without a list, so this range check also keeps a null list from being read.
    if (i < 0 || i >= GetPointCount()) {
        return ZVFixedData();
    }
    return *(*heldPoints)[i];
}

int32_t ZVSearchHandOff::GetPointCurvature(int i) const {
    return i >= 0 && i < GetPointCount() ? (*heldPoints)[i]->curvature : 0;
}

// Equal indices give 0 before any clamping. With 10 points, (12, 3) is swapped to (3, 12) and
// clamped to (3, 9), so the result runs from point 3 to the last one.
uint32_t ZVSearchHandOff::PathLength(int i, int j) const {
    const int n = GetPointCount();
    if (n == 0 || i == j) {
        return 0;
    }
    if (i > j) {
        std::swap(i, j);
    }
    i = std::clamp(i, 0, n - 1);
    j = std::clamp(j, 0, n - 1);
    return uint32_t((*heldPoints)[j]->pathLength) - uint32_t((*heldPoints)[i]->pathLength);
}

uint16_t ZVSearchHandOff::PathLength8(int i, int j) const {
    // 256 of the 1/2048 units make 1/8, and adding half of that rounds: 383 gives 1, 384 gives 2.
    // The sum is 64 bits wide so that a length near the 32-bit limit can't wrap.
    return static_cast<uint16_t>((uint64_t{PathLength(i, j)} + 128) >> 8);
}

uint16_t ZVSearchHandOff::ScaledDistance(int i, int j) const {
    // Rounds like PathLength8, with 2048 to the unit: 3071 gives 1, 3072 gives 2.
    return static_cast<uint16_t>((uint64_t{PathLength(i, j)} + 1024) >> 11);
}

// --- the rows ---

ZVCIPTableRow* ZVSearchHandOff::FindIPEntry(int16_t id, int kind) const {
    for (int i = 0; i < exitRows.GetCount(); ++i) {
        ZVCIPTableRow* row = exitRows[i];
        if (kind == Exit && row->m_IPType == Exit && row->m_IPIndex == id) {
            return row;
        }
        if (kind == Entry && row->m_IPType == Entry && row->exitRowIndex == id) {
            return row;
        }
    }
    return nullptr;
}

// Appends to the row lists without emptying them, so the rows of an earlier search have to be
// released first or the two would mix.
void ZVSearchHandOff::TakeRowsOver(ZVCIPTable& table, int profile) {
    // A new search: its runs are counted anew.
    multipleRunsCounted = 0;
    wholeTraceRun = 0;
    Array<ZVCIPTableRow*>& tableRows = table.Lock();
    for (int i = 0; i < tableRows.GetCount(); ++i) {
        ZVCIPTableRow* row = tableRows[i];
        if (row->m_IPType != Entry) {
            rows.Append(row);
        }
        if (row->m_IPType == Exit || row->m_IPType == Entry) {
            exitRows.Append(row);
        }
    }
    // Only the pointers are dropped. The rows now belong to the row lists, and leaving them here
    // would give them two owners.
    tableRows.Clear();
    doubleRows.AppendAll(table.GetRowContainer());
    table.SetDoubleCount(0);
    exitGaps = table.GetExitGaps();
    doubleSeen = table.GetDoubleSeen() ? 1 : 0;
    straightExit = table.GetStraightExit() ? 1 : 0;
    MeasureTrace(table);
    table.Unlock();
    table.PrepareSearch(profile);
}

void ZVSearchHandOff::MeasureTrace(const ZVCIPTable& table) {
    // The box of the trace end; a trace end without one is measured over the points.
    int16_t box[4] = {0, 0, 0, 0};
    // Searched from the back, so the last pen-up row supplies the box.
    for (int i = rows.GetCount() - 1; i >= 0; --i) {
        const ZVCIPTableRow* row = rows[i];
        if (row->m_IPType == PenUp || row->m_IPType == MergedPenUp) {
            std::copy(std::begin(row->box), std::end(row->box), box);
            break;
        }
    }
    const int n = GetPointCount();
    // The box is ordered least x, greatest x, least y, greatest y; four zeros count as no box.
    if (box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0 && n > 0) {
        box[0] = box[1] = (*heldPoints)[0]->x;
        box[2] = box[3] = (*heldPoints)[0]->y;
        for (int i = 1; i < n; ++i) {
            const ZVFixedData* p = (*heldPoints)[i];
            box[0] = std::min(box[0], p->x);
            box[1] = std::max(box[1], p->x);
            box[2] = std::min(box[2], p->y);
            box[3] = std::max(box[3], p->y);
        }
    }
    traceWidth = static_cast<int16_t>(box[1] - box[0]);
    traceHeight = static_cast<int16_t>(box[3] - box[2]);
    // A box of {10, 110, 20, 60} gives width 100, height 40 and centre 40; with boundaries at 0
    // and 50 the distance is 10. Without boundaries it stays INT16_MAX.
    const int centre = (box[2] + box[3]) / 2;
    int nearest = INT16_MAX;
    for (int r = 0; r < table.GetRowBoundaryCount(); ++r) {
        nearest = std::min(nearest, std::abs(centre - table.GetRowBoundary(r)));
    }
    rowCentreDistance = static_cast<int16_t>(nearest);
}

void ZVSearchHandOff::ReleaseRows(ZVCIPTable& table) {
    // Exit rows stand in both lists, so only Entry rows are released from this one; the rest go
    // back through rows, each once.
    for (int i = 0; i < exitRows.GetCount(); ++i) {
        if (exitRows[i]->m_IPType == Entry) {
            table.ReleaseRow(exitRows[i]);
        }
    }
    for (int i = 0; i < rows.GetCount(); ++i) {
        table.ReleaseRow(rows[i]);
    }
    for (int i = 0; i < doubleRows.GetCount(); ++i) {
        table.ReleaseRow(doubleRows[i]);
    }
    rows.Clear();
    exitRows.Clear();
    doubleRows.Clear();
}

void ZVSearchHandOff::SwapPointList(ZVBackEndLinks* links) {
    if (links != nullptr && links->analyzer != nullptr) {
        links->analyzer->SwapPointList();
    }
}
