/*
 * Tests the choice manager on its own, with no engine: choices are appended, read back by index
 * and announced to listeners. An announcement makes two rounds, first "changed" to all listeners
 * and then "updated" to all, and a set without any text is not announced. The listeners write to
 * one shared log, so its order shows how the rounds follow each other.
 */
#include "statemachine/ChoiceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Utf8.h"

namespace {

// Writes each pass it hears into a log shared by all listeners.
class LoggingListener : public ChoiceListManagerListener {
public:
    LoggingListener(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    int OnChoicesChanged(ChoiceManager* /*manager*/) override {
        log.push_back(name + " changed");
        return 0;
    }
    void OnChoicesUpdated(ChoiceManager* /*manager*/) override { log.push_back(name + " updated"); }

private:
    // A reference, so that several listeners can share one log. The tests declare the log before
    // the listeners that write to it.
    std::vector<std::string>& log;
    std::string name;
};

TEST(ChoiceManagerTest, NotifyListenersTellsBothPassesOfACompleteSetInOrder) {
    const struct {
        const char* name;
        std::vector<const wchar_t*> choices;
        std::vector<std::string> heard;
    } rows[] = {
        {"no choice", {}, {}},
        {"one empty text", {L""}, {}},
        {"one word", {L"word"}, {"a changed", "b changed", "a updated", "b updated"}},
        {"an empty text among others",
         {L"", L"x"},
         {"a changed", "b changed", "a updated", "b updated"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> log;
        LoggingListener a(log, "a");
        LoggingListener b(log, "b");
        ChoiceManager manager;
        manager.AddListener(&a);
        manager.AddListener(&b);
        for (const wchar_t* text : row.choices) {
            manager.AddChoice(Str(text), ChoiceManager::kChoiceCandidate, false);
        }
        manager.NotifyListeners();
        EXPECT_EQ(log, row.heard);
        // A set whose only text is empty counts as empty although a choice was added; one
        // non-empty text among others is enough to change that.
        EXPECT_EQ(manager.IsEmpty(), row.heard.empty());
    }
}

TEST(ChoiceManagerTest, ChoicesAndTypesAreReadByIndexUpToTheCount) {
    ChoiceManager manager;
    manager.AddChoice(Str(L"one"), ChoiceManager::kChoiceCandidateKind, false);
    manager.AddChoice(Str(L"two"), ChoiceManager::kChoicePrediction, false);
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(Utf8Of(*manager.GetChoice(1)), "two");
    EXPECT_EQ(manager.GetChoiceType(0), ChoiceManager::kChoiceCandidateKind);
    // Index 2 is the first past the two choices: the text is then null and the type falls back to
    // kChoicePlain.
    EXPECT_EQ(manager.GetChoice(2), nullptr);
    EXPECT_EQ(manager.GetChoiceType(2), ChoiceManager::kChoicePlain);
    // The value -1 becomes as a 32-bit unsigned index; it must be refused like any other index
    // past the end.
    EXPECT_EQ(manager.GetChoice(0xFFFFFFFFu), nullptr);

    std::vector<std::string> log;
    LoggingListener listener(log, "l");
    manager.AddListener(&listener);
    manager.Clear();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.GetChoice(0), nullptr);
    // Clear left nothing to announce, so the registered listener hears neither round.
    manager.NotifyListeners();
    EXPECT_TRUE(log.empty());
    // The listener stayed registered through Clear.
    manager.AddChoice(Str(L"three"), ChoiceManager::kChoiceCandidate, false);
    manager.NotifyListeners();
    EXPECT_EQ(log, (std::vector<std::string>{"l changed", "l updated"}));
}

TEST(ChoiceManagerTest, AListenerIsRegisteredOnceAndRemovedOnce) {
    std::vector<std::string> log;
    LoggingListener a(log, "a");
    LoggingListener b(log, "b");
    LoggingListener c(log, "c");
    ChoiceManager manager;
    manager.AddListener(&a);
    manager.AddListener(&b);
    // Registering a again must not add a second entry, or it would be told twice in each round.
    manager.AddListener(&a);
    manager.AddListener(&c);
    manager.RemoveListener(&b);
    // Removing b a second time changes nothing: a and c stay, in the order they were registered.
    manager.RemoveListener(&b);
    manager.AddChoice(Str(L"w"), ChoiceManager::kChoiceCandidate, false);
    manager.NotifyListeners();
    EXPECT_EQ(log, (std::vector<std::string>{"a changed", "c changed", "a updated", "c updated"}));
}

TEST(ChoiceManagerTest, MakeVisibleStoresAConvertedCopy) {
    ChoiceManager manager;
    const Str text(L"a b");
    // With the last argument true the space is stored as an underscore. The caller's string is
    // left as it was, so the second choice still gets "a b".
    manager.AddChoice(text, ChoiceManager::kChoiceAlternative, true);
    manager.AddChoice(text, ChoiceManager::kChoiceAlternative, false);
    EXPECT_EQ(Utf8Of(*manager.GetChoice(0)), "a_b");
    EXPECT_EQ(Utf8Of(*manager.GetChoice(1)), "a b");
    EXPECT_EQ(Utf8Of(text), "a b");
}

}  // namespace
