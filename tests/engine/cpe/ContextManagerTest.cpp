// The typing context: the word ids before a position, and which edits count as significant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpe/ContextManager.h"
#include "cpe/LM.h"
#include "engine/cpe/CpeFakes.h"

namespace {

constexpr uint32_t kStart = CPE::kSentenceStartId;

class ContextManagerTest : public ::testing::Test, public zorvo::test::CpeServicesFixture {
protected:
    ContextManagerTest() {
        lookup.words = {{L"the", 10}, {L"cat", 11}, {L"sat", 12}, {L"the\ncat", 13}};
    }
    // Nearest first, as the item keeps them.
    static std::vector<uint32_t> NearestFirst(const CPE::IContextManager::IContext& context) {
        std::vector<uint32_t> ids;
        for (int k = context.GetCount() - 1; k >= 0; --k) {
            ids.push_back(context.GetWordId(k));
        }
        return ids;
    }
    std::vector<uint32_t> Context(const std::wstring& text, int position, int maxWords) {
        return NearestFirst(*manager.GetContext(text, position, position, maxWords));
    }

    CPE::ContextManager manager{&lookup, &log};
};

TEST_F(ContextManagerTest, TokensBeforeThePositionNearestFirst) {
    const struct {
        const char* name;
        std::wstring text;
        int position;
        int maxWords;
        std::vector<uint32_t> ids;
    } rows[] = {
        {"two words: the start is not reached", L"the cat sat", 11, 2, {12, 11}},
        {"five words: the start follows", L"the cat sat", 11, 5, {12, 11, 10, kStart}},
        {"position 0", L"the cat sat", 0, 2, {kStart}},
        {"inside a word: the part before, no word here", L"the cat sat", 6, 5, {10, kStart}},
        {"leading blanks are skipped", L"  cat", 5, 2, {11, kStart}},
        {"trailing blanks are skipped", L"cat  ", 5, 2, {11, kStart}},
        {"a tab splits", L"the\tcat", 7, 5, {11, 10, kStart}},
        {"a line break does not", L"the\ncat", 7, 5, {13, kStart}},
        {"a one-letter first token", L"a cat", 5, 5, {11, kStart}},
        {"empty text", L"", 0, 2, {kStart}},
        {"no words asked", L"the cat", 7, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Context(row.text, row.position, row.maxWords), row.ids);
    }
}

TEST_F(ContextManagerTest, APositionBeyondTheTextGivesAnEmptyContextAndALogLine) {
    auto context = manager.GetContext(L"the cat", 9, 8, 2);
    EXPECT_EQ(context->GetCount(), 0);
    EXPECT_TRUE(log.Has("AppParagraph error: highlightTextBegPos = 9, len = 7 [8]\n", 0));
}

TEST_F(ContextManagerTest, TextContextHoldsEveryWordFromTheStart) {
    auto context = manager.GetTextContext(L"the cat sat");
    EXPECT_EQ(NearestFirst(*context), (std::vector<uint32_t>{12, 11, 10, kStart}));
    EXPECT_EQ(context->GetWordId(0), kStart);  // k = 0 is the far end
}

TEST_F(ContextManagerTest, SignificantChanges) {
    const struct {
        const wchar_t* before;
        const wchar_t* after;
        bool significant;
    } rows[] = {
        {L"the cat", L"the cats", false},    // typing within a word
        {L"the cats", L"the cat", false},    // deleting within a word
        {L"the cat", L"the dog sat", true},  // two words changed
        {L"the cat", L"", true},             // cleared
        {L"the cat", L"  ", true},           // no word left
        {L"", L"hello", false},
        {L"", L"hello world", true},
        {L"the cat sat", L"the bat sat", false},  // one word replaced in the middle
        {L"the cat", L"the cat sat on", true},    // two words added at the end
        {L"the cat", L"the cat sat", false},      // one word added
        {L"the cat.", L"the cat. ", false},       // only a separator
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.before, row.before + wcslen(row.before)) + " -> " +
                     std::string(row.after, row.after + wcslen(row.after)));
        EXPECT_EQ(manager.IsSignificantChange(row.before, row.after), row.significant);
    }
}

TEST_F(ContextManagerTest, UpdateHandsTheOldTextOverOnlyWhenTheChangeIsSignificant) {
    bool changed = false;
    std::wstring old;
    manager.UpdateContext(L"the cat sat", 11, 11, &changed, &old);
    EXPECT_FALSE(changed);  // nothing kept before the first update

    manager.UpdateContext(L"the cat sats", 12, 12, &changed, &old);
    EXPECT_FALSE(changed);
    EXPECT_EQ(old, L"");
    // "sats" is no word here: its token gives no id, and still counts as one of the two.
    EXPECT_EQ(NearestFirst(*manager.GetCurrentContext(2)), (std::vector<uint32_t>{11}));

    manager.UpdateContext(L"", 0, 0, &changed, &old);
    EXPECT_TRUE(changed);
    EXPECT_EQ(old, L"the cat sats");
    EXPECT_EQ(NearestFirst(*manager.GetCurrentContext(2)), (std::vector<uint32_t>{kStart}));
}

TEST_F(ContextManagerTest, WordCharacters) {
    for (wchar_t c : std::wstring(L"aZ09&'+-./:\u00AA\u00DF\u00FF\u0152\u0178")) {
        EXPECT_TRUE(CPE::ContextManager::IsWordChar(c)) << int(c);
    }
    for (wchar_t c : std::wstring(L" \t\n,;!?\"()\u00D7\u00F7\u0100")) {
        EXPECT_FALSE(CPE::ContextManager::IsWordChar(c)) << int(c);
    }
    EXPECT_FALSE(CPE::ContextManager::IsWordChar(0));
}

}  // namespace
