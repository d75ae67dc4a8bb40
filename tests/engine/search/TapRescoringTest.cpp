// The tap search's candidates reordered by the real prediction manager: the words before the
// cursor decide between completions that the taps alone cannot tell apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpe/CpManager.h"
#include "cpe/FileLoader.h"
#include "cpe/LM.h"
#include "engine/cpe/CpeFakes.h"
#include "engine/search/TapSearchFixture.h"
#include "support/engine/StateMachineAccess.h"

namespace zorvo::test {
namespace {

// Checks that context outranks taps by giving two equally frequent completions to a saved n-gram
// model and reading which comes first. Each row starts a new engine, binds the word list, writes a
// model file for that database, enables the real manager and types "ca" behind a different editor
// text. The order is fixed: the model needs the bound database's identity and the word ids in
// `built`, and the manager is enabled once the file exists.
class TapRescoringTest : public TapSearchTest {
protected:
    // A static model of the bound words: "car" after "the", "cat" after "a".
    void WriteModel() {
        ByteString identity;
        dbm->GetQdbIdentity(identity);
        CpeServicesFixture memory;
        CPE::LM model(&memory.lookup, CPE::kDefaultSlots);
        const uint32_t none = CPE::kMissingWordId;
        auto id = [this](const char* letters) { return 4 + built.IdOf(letters); };
        model.AddNgram(none, id("the"), id("car"), false, 20);
        model.AddNgram(none, id("the"), id("cat"), false, 1);
        model.AddNgram(none, id("a "), id("cat"), false, 20);
        model.AddNgram(none, id("a "), id("car"), false, 1);
        CPE::FileLoader loader(memory.Services());
        ASSERT_TRUE(loader.SaveImage(model, L"model", identity.GetData(), 32));
        // This refers into the local in-memory file store, so the bytes are copied to the data
        // file before `memory` goes out of scope.
        const std::vector<uint8_t>& bytes = memory.files.files[L"model"];
        WriteDataFile("EnglishUS.cpe.bin", std::string(bytes.begin(), bytes.end()));
    }

    // Built from the same words as the bound database so that its ids match; assign it before
    // WriteModel, which looks up every id here.
    WordListDatabase built;
};

TEST_F(TapRescoringTest, TheWordsBeforeTheCursorDecideBetweenCompletions) {
    const struct {
        const wchar_t* before;
        const char* first;
    } rows[] = {{L"the ", "car"}, {L"a ", "cat"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        Begin({});
        auto* factory = dynamic_cast<TestFactory*>(GetObjectFactory());
        ASSERT_NE(factory, nullptr);
        // Begin's own factory returns no manager while `rescoring` is false, and each Begin makes
        // a new factory, so every row replaces the hook before asking for the manager.
        factory->makeCpManager = [] { return new CpManager(true); };
        const std::vector<ListWord> words = {{"the", 7}, {"a ", 7}, {"cat", 5}, {"car", 5}};
        built = WordListDatabase::Build(words, {"s"});
        UseWords(words);
        ASSERT_FALSE(HasFatalFailure());
        WriteModel();
        ASSERT_FALSE(HasFatalFailure());
        ICpManager* manager = GetCpManager();
        ASSERT_NE(manager, nullptr);
        manager->Enable(Str(L"EnglishUS"));
        ASSERT_TRUE(manager->IsAvailable(1));

        StateMachineAccess::SetStarted(true);
        FakeBridge::Editor().SetText(Str(row.before));
        GetApplicationIntegration()->InvalidateTextCache();
        Type("ca");
        // Cleared before the assertions, since a failing ASSERT returns at once and would leave
        // the machine marked as started.
        StateMachineAccess::SetStarted(false);
        const std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts.front(), row.first);
    }
}

}  // namespace
}  // namespace zorvo::test
