// Stands in for the suffix scorer until it lands: it accepts no entry, so a pass has no suffix
// candidates. The scorer replaces this file.

#include "search/SearchDB.h"

int ZVCSearchDB::ScoreSuffix(ZVSuffix* /*suffix*/, int /*mode*/) {
    return 0;
}
