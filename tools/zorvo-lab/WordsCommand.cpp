// zorvo-lab words: starts the dictionaries on a data folder and a user folder, then adds or
// deletes user words, or lists them, and commits the user database.

#include <cstdio>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/Limits.h"
#include "runtime/ScriptText.h"
#include "runtime/qt/host/HostEngine.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
// A word the user adds: a plain word of a middle frequency class.
constexpr uint8_t kAddedFlags = 4;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab words: %s\n", message.c_str());
    return 1;
}

const char* AddMeaning(int answer) {
    switch (answer) {
        case ZVDbm::kUserWordAdded:
            return "added";
        case ZVDbm::kUserWordNoRoom:
            return "no room";
        case ZVDbm::kUserWordNoDatabase:
            return "no database";
        case ZVDbm::kUserWordKnown:
            return "a word of the language database";
        case ZVDbm::kUserWordPresent:
            return "already a user word";
        case ZVDbm::kUserWordUnsupported:
            return "a character without a key";
        default:
            return "unknown";
    }
}

// Whether the user database now holds the word as a visible user word (a one-letter word is
// filed with a blank behind it).
bool IsUserWord(ZVDbm& dbm, const std::string& text) {
    for (const std::string& filed : {text, text + " "}) {
        int32_t id = 0;
        if (dbm.FindWordTextExact(Str(filed.c_str()), &id, nullptr, false) ==
            ZVDbm::kWordInUserDb) {
            return true;
        }
    }
    return false;
}

// Prints the answer; false when the word was refused. A word of the language database or one
// the user has already is no refusal: the dictionary holds it either way.
bool Add(ZVDbm& dbm, const std::string& text) {
    Str word(text.c_str());
    const int answer = dbm.AddUserWord(word, false, kAddedFlags, false, true);
    // The dictionary answers "added" also for a text of a length it does not keep.
    if (answer == ZVDbm::kUserWordAdded && !IsUserWord(dbm, text)) {
        std::printf("add %s: refused (not a length of a user word: 1 to %d letters)\n",
                    text.c_str(), DEFAULT_WORD_SIZE);
        return false;
    }
    std::printf("add %s: %d (%s)\n", text.c_str(), answer, AddMeaning(answer));
    return answer == ZVDbm::kUserWordAdded || answer == ZVDbm::kUserWordKnown ||
           answer == ZVDbm::kUserWordPresent;
}

int Delete(ZVDbm& dbm, const std::string& text) {
    ByteString letters;
    int32_t id = 0;
    if (WordToByteString(Str(text.c_str()), letters, false, CurrentCharset)) {
        const int found = dbm.FindWord(letters, &id, nullptr, false);
        // Only a user word, visible or hidden, has an entry to delete.
        if (found == ZVDbm::kWordInLanguageDb) {
            id = 0;
        }
    }
    const int answer = id > 0 ? dbm.DeleteUserWord(unsigned(id), false) : 0;
    const UdbImage* udb = dbm.GetUdbImage();
    const bool hidden = answer == 1 && udb != nullptr &&
                        zorvo::udb::EntryAt(udb, unsigned(id))->charset != udb::kFreeCharset;
    std::printf("delete %s: %d (%s)\n", text.c_str(), answer,
                answer == 0 ? "not a user word"
                : hidden    ? "hidden"
                            : "deleted");
    return answer;
}

void List(ZVDbm& dbm, const std::string& prefix) {
    Array<Str*> words;
    dbm.ListUserWords(Str(prefix.c_str()), words);
    for (int i = 0; i < words.GetCount(); ++i) {
        std::printf("%s\n", Utf8(*words[i]).c_str());
        delete words[i];
    }
    std::printf("%d user words\n", words.GetCount());
}

int RunWordsCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    std::string action;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i].c_str();
        } else if (!args[i].empty() && args[i][0] != '-') {
            if (action.empty()) {
                action = args[i];
            } else {
                words.push_back(args[i]);
            }
        } else {
            std::fprintf(stderr, "zorvo-lab words: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    const bool changes = action == "add" || action == "delete";
    if (!(changes && !words.empty()) && !(action == "list" && words.size() <= 1)) {
        std::fprintf(stderr,
                     "zorvo-lab words: give add WORD..., delete WORD... or list [PREFIX]\n");
        return 2;
    }
    const std::string problem = SetLabFolders(data, user);
    if (!problem.empty()) {
        return Fail(problem);
    }
    LabFactory* factory = new LabFactory(kLandscape);
    HostEngine engine(factory);
    ZVDbm* dbm = GetDbm();  // the engine opened the user database
    if (dbm->GetLanguageName().IsEmpty()) {
        return Fail("no language could be opened");
    }
    if (dbm->GetUdbImage() == nullptr) {
        return Fail("no user database");
    }
    if (!dbm->LoadKeyboards()) {
        return Fail("the keyboards of " + Utf8(dbm->GetLanguageName()) + " did not load");
    }
    // As the state machine does around its learning.
    ZVMutexLocker lock(dbm->GetMutex());
    if (action == "list") {
        List(*dbm, words.empty() ? std::string() : words[0]);
        return 0;
    }
    int refused = 0;
    for (const std::string& word : words) {
        if (action == "add") {
            refused += Add(*dbm, word) ? 0 : 1;
        } else {
            Delete(*dbm, word);
        }
    }
    if (!dbm->CommitUserDatabase()) {
        return Fail("the user database could not be written");
    }
    if (refused != 0) {
        return Fail(std::to_string(refused) + " of " + std::to_string(words.size()) +
                    " words refused");
    }
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("words", "--data DIR --user DIR (add WORD... | delete WORD... | list [PREFIX])",
                   "add or delete user words (committed), or list the user words of a prefix",
                   RunWordsCommand);

}  // namespace zorvo
