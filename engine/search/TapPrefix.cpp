// Stand-in for the prefix form of the tap search (two-section databases with "config.dat"
// boolean 43 false) until it lands: it leaves every key to the caller.

#include "search/SearchDB.h"

int ZVCSearchDB::SearchTapPrefix(WordArray& /*list*/, int /*key*/, int /*character*/,
                                 uint8_t /*keyCode*/, int /*passThrough*/, uint8_t /*replay*/) {
    return 0;
}
