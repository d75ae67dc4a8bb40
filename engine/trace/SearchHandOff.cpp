#include "trace/SearchHandOff.h"

#include <algorithm>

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
    if (i < 0 || i >= GetPointCount()) {
        return ZVFixedData();
    }
    return *(*heldPoints)[i];
}

int32_t ZVSearchHandOff::GetPointCurvature(int i) const {
    return i >= 0 && i < GetPointCount() ? (*heldPoints)[i]->curvature : 0;
}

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
    return static_cast<uint16_t>((uint64_t{PathLength(i, j)} + 128) >> 8);
}

uint16_t ZVSearchHandOff::ScaledDistance(int i, int j) const {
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

void ZVSearchHandOff::TakeRowsOver(ZVCIPTable& table, int profile) {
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
    tableRows.Clear();
    doubleRows.AppendAll(table.GetRowContainer());
    table.SetDoubleCount(0);
    exitGaps = table.GetExitGaps();
    doubleSeen = table.GetDoubleSeen() ? 1 : 0;
    straightExit = table.GetStraightExit() ? 1 : 0;
    table.Unlock();
    table.PrepareSearch(profile);
}

void ZVSearchHandOff::ReleaseRows(ZVCIPTable& table) {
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
    multipleRunsCounted = 0;
    wholeTraceRun = 0;
}

void ZVSearchHandOff::SwapPointList(ZVBackEndLinks* links) {
    if (links != nullptr && links->analyzer != nullptr) {
        links->analyzer->SwapPointList();
    }
}
