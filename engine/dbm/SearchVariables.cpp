/*
 * Constructs the search state with its suffix class bit buffer allocated up front.
 */
#include "dbm/SearchVariables.h"

namespace zorvo {
namespace {

constexpr uint32_t kSuffixClassBlockBytes = 4;

}  // namespace

DbmSearchRecords::SearchVariables::SearchVariables() {
    suffixClassBits.Allocate(kSuffixClassBlockBytes, kSuffixClasses);
}

}  // namespace zorvo
