#include "search/SearchDB.h"

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "trace/IPTable.h"

ZVCSearchDB::ZVCSearchDB(ZVBackEndLinks* links) : links(links) {}

ZVCSearchDB::~ZVCSearchDB() = default;

int ZVCSearchDB::SearchProfile() const {
    const ZVDbm* dbm = GetDbm();
    return dbm != nullptr && dbm->GetExtraSections() > 0 ? kProfileTwoSections : kProfileOneSection;
}

void ZVCSearchDB::SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) {
    if (links == nullptr || links->table == nullptr) {
        return;
    }
    ZVCIPTable& table = *links->table;
    SwapPointList(links);
    TakeRowsOver(table, SearchProfile());
    ReleaseRows(table);
}
