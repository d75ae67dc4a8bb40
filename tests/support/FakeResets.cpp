#include "support/FakeResets.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zorvo::test {
namespace {

// Built on first use: the fakes register from their own static initializers.
std::vector<std::pair<ResetOrder, void (*)()>>& Resets() {
    static std::vector<std::pair<ResetOrder, void (*)()>> resets;
    return resets;
}

}  // namespace

void AddFakeReset(ResetOrder order, void (*reset)()) {
    Resets().emplace_back(order, reset);
}

void ResetFakes() {
    std::vector<std::pair<ResetOrder, void (*)()>> resets = Resets();
    std::stable_sort(resets.begin(), resets.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& reset : resets) {
        reset.second();
    }
}

}  // namespace zorvo::test
