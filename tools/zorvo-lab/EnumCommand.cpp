// zorvo-lab enum: starts the dictionaries on a data folder and a user folder, then lists the
// candidates of one key pair as the trace enumeration delivers them with every filter open, or
// looks one word up.

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Charset.h"
#include "runtime/ScriptText.h"
#include "runtime/Word.h"
#include "runtime/qt/host/HostEngine.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
// Key lookup, enumeration and the printed key paths all use this one keyboard, so a key number
// means the same key in each of them.
constexpr int kMain = ZVDbm::kMainKeyboard;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab enum: %s\n", message.c_str());
    return 1;
}

// Names the source a candidate came from; a kind without a case of its own prints as "other".
const char* KindName(int kind) {
    switch (kind) {
        case ZVWordBase::kKindDictionary:
            return "language";
        case ZVWordBase::kKindUser:
            return "user";
        case ZVWordBase::kKindSpaceColumn:
            return "language (space column)";
        case ZVWordBase::kKindCompound:
            return "compound";
        case ZVWordBase::kKindUserTrailing:
            return "user (gesture)";
        default:
            return "other";
    }
}

// A key by the first of its characters; repeats as "x2", "x3".
std::string KeyPathText(const ZVDbm& dbm, const ZVWordBase& word) {
    // keyRepeats counts the presses beyond the first. A path over the keys l, e, t with repeats 0,
    // 0, 1 therefore reads "l e tx2".
    std::string text;
    for (int i = 0; i < word.pathLength; ++i) {
        ByteString chars;
        dbm.CollectKeyChars(kMain, word.keyPath[i], chars);
        Str key;
        if (chars.GetLength() > 0) {
            // The space key is spelled out, since a bare blank would vanish among the separators.
            // Any other character is stored as a code page byte and has to be converted before it
            // can be printed.
            key = chars.GetAt(0) == ' ' ? Str(L"space") : Str();
            if (key.IsEmpty()) {
                key += CodePageByteToUnicode(chars.GetAt(0), CurrentCharset);
            }
        } else {
            // A key without characters is shown by its number, so the path keeps one entry for
            // each key.
            key.AppendInt(word.keyPath[i]);
        }
        text += (i > 0 ? " " : "") + Utf8(key);
        if (word.keyRepeats[i] > 0) {
            text += "x" + std::to_string(word.keyRepeats[i] + 1);
        }
    }
    return text;
}

// The key a letter given on the command line lies on; 255 when none.
int KeyOfArgument(const ZVDbm& dbm, const std::string& argument) {
    const Str text(argument.c_str());
    // An empty argument or one of several characters is refused here, so "ab" does not quietly
    // stand for "a".
    if (text.GetLength() != 1) {
        return kNoKey;
    }
    // Keys are looked up by code page byte. A 0 means that the current charset lacks the
    // character, and the keyboard is then not asked.
    const unsigned char byte = UnicodeToCodePageByte(text.GetAt(0), CurrentCharset);
    return byte != 0 ? dbm.GetKeyboard(kMain).GetKeyForChar(byte) : kNoKey;
}

// Every filter open: all keys and classes, no distance bounds, no visited words, and every
// suffix or continuation collected that ends on a key (one-letter words end on the space key).
void OpenEveryFilter(ZVDbm& dbm, std::deque<ZVWord>& collected) {
    // Each word is filled in place inside the deque, whose growth at the end leaves earlier
    // elements where they are, so references to them stay valid. The caller has to keep the deque
    // while the compound groups are in use.
    dbm.SetTrackVisitedWords(0);
    dbm.ClearKeyBitTables();
    dbm.DisableKeyBitFilter();
    dbm.SetWordMode(0, 0);
    for (int s = 0; s < ZVDbm::kSections; ++s) {
        dbm.ClearSvsRange(s);
        dbm.ClearSvsSuffixBits(s);
        // Setting the bit of every suffix class right after clearing them leaves the same state in
        // each section, whatever was set before.
        for (int c = 0; c < ZVDbm::kSuffixClasses; ++c) {
            dbm.SetSvsSuffixBit(c, s);
        }
    }
    // Drops groups of an earlier enumeration before the loops below collect new ones.
    dbm.ClearCompoundGroups();
    const int keys = dbm.GetKeyboard(kMain).GetKeyCount();
    const int letterKeys = dbm.GetKeyboard(kMain).GetLetterKeyCount();
    const bool twoSections = dbm.GetExtraSections() != 0;
    for (int key = 0; key < keys; ++key) {
        // kNoKey comes first, so each key is run once without a second key, and with extra
        // sections once more for each letter key. With 30 keys of which 26 are letter keys that
        // makes 30 x 27 = 810 starts, against 30 without extra sections.
        std::vector<int> seconds{kNoKey};
        for (int second = 0; twoSections && second < letterKeys; ++second) {
            seconds.push_back(second);
        }
        for (int second : seconds) {
            dbm.StartSuffixEnumeration(key, second, kMain);
            for (;;) {
                // The slot is added before it is known whether a word follows. The last one, for
                // which the enumeration returns 0, is taken out again, so the deque holds
                // delivered words only.
                ZVWord& word = collected.emplace_back();
                if (dbm.EnumerateSuffixes(word, kMain) == 0) {
                    collected.pop_back();
                    break;
                }
                dbm.CollectCompoundParts(word);
            }
        }
    }
}

int ListPair(ZVDbm& dbm, int first, int second) {
    std::deque<ZVWord> collected;
    OpenEveryFilter(dbm, collected);
    // Started after the filters are open, so the time leaves that preparation out but includes
    // building and printing each line.
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    // When the enumeration does not start, the run still prints "0 candidates" and returns 0.
    if (dbm.StartWordEnumeration(first, second, kMain, false, false, 0, 0) != 0) {
        ZVWord word;
        while (dbm.EnumerateWords(word, kMain, false, false) != 0) {
            ++count;
            // Kind and key path are taken as the enumeration left them, before BuildCandidateText
            // works on the same word object. The text can only be read after that call.
            const int kind = word.kind;
            const std::string keys = KeyPathText(dbm, word);
            dbm.BuildCandidateText(word, false, false, false);
            std::printf("%8d  %-24s %-8s class %d/%d  suffix class %d  keys %s\n", word.wordId,
                        Utf8(word.text).c_str(), KindName(kind), word.currentClass,
                        word.storedClass, word.suffixClass, keys.c_str());
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d candidates in %.2f ms\n", count, ms);
    // Cleared while the collected words still exist; they are destroyed when this function
    // returns.
    dbm.ClearCompoundGroups();
    return 0;
}

// The result goes to the output only: a word that is not found returns 0 like one that is.
int Find(ZVDbm& dbm, const std::string& word) {
    const Str text(word.c_str());
    ByteString letters;
    // These starting values stand when the word cannot be written in the current charset. The
    // databases are then not searched and the line says not found.
    int answer = ZVDbm::kWordNotFound;
    int32_t id = 0;
    if (WordToByteString(text, letters, false, CurrentCharset)) {
        answer = dbm.FindWordAnyCase(text, letters, &id);
    }
    switch (answer) {
        case ZVDbm::kWordInLanguageDb:
            std::printf("%s: %d language database, id %d\n", word.c_str(), answer, id);
            break;
        case ZVDbm::kWordInUserDb:
            std::printf("%s: %d user word, id %d\n", word.c_str(), answer, id);
            break;
        default:
            std::printf("%s: %d not found\n", word.c_str(), answer);
            break;
    }
    return 0;
}

int RunEnumCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    std::vector<std::string> keys;
    std::string find;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, without its value, matches none of the option cases, begins with
        // '-' and so ends as an unknown argument. The pointers kept for the folders point into
        // args, which outlives their use.
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i].c_str();
        } else if (args[i] == "--find" && i + 1 < args.size()) {
            find = args[++i];
        } else if (!args[i].empty() && args[i][0] != '-') {
            keys.push_back(args[i]);
        } else {
            std::fprintf(stderr, "zorvo-lab enum: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    // With --find any keys given are ignored. An empty word counts as no --find at all, so one or
    // two keys are then required.
    if (find.empty() && (keys.empty() || keys.size() > 2)) {
        std::fprintf(stderr,
                     "zorvo-lab enum: give a first key and maybe a second (a letter on "
                     "each), or --find WORD\n");
        return 2;
    }
    // The folders have to be set before the engine is built, because its start opens the databases
    // there. An empty answer means success.
    const std::string problem = SetLabFolders(data, user);
    if (!problem.empty()) {
        return Fail(problem);
    }
    LabFactory* factory = new LabFactory(kLandscape);
    HostEngine engine(factory);
    ZVDbm* dbm = GetDbm();  // the engine opened the user database
    // An empty language name is the sign that no language was opened; keyboards and words would
    // have nothing to come from.
    if (dbm->GetLanguageName().IsEmpty()) {
        return Fail("no language could be opened");
    }
    // Has to succeed before KeyOfArgument and the enumeration, which both work on the main
    // keyboard.
    if (!dbm->LoadKeyboards()) {
        return Fail("the keyboards of " + Utf8(dbm->GetLanguageName()) + " did not load");
    }
    // Held through the lookup or the whole listing. Being declared after the engine, it is
    // released before the engine is destroyed, on the early returns as well.
    ZVMutexLocker lock(dbm->GetMutex());
    if (!find.empty()) {
        return Find(*dbm, find);
    }
    const int first = KeyOfArgument(*dbm, keys[0]);
    const int second = keys.size() > 1 ? KeyOfArgument(*dbm, keys[1]) : kNoKey;
    // kNoKey stands both for a second key that was not given and for one that was not found; the
    // number of arguments tells the two apart.
    if (first == kNoKey || (keys.size() > 1 && second == kNoKey)) {
        return Fail("a key is given by one letter that lies on the main keyboard");
    }
    return ListPair(*dbm, first, second);
}

}  // namespace

ZORVO_TOOL_COMMAND("enum", "--data DIR --user DIR (FIRST [SECOND] | --find WORD)",
                   "list the words the trace enumeration delivers for a key pair (keys named by a "
                   "letter) with every filter open, or look a word up",
                   RunEnumCommand);

}  // namespace zorvo
