// zorvo-lab align: one dictionary word aligned with typed characters on the main keyboard of a
// data folder, key by key as the tap search files it, with the corrections it needed.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "runtime/Charset.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
using TapCandidate = ZVCSearchDB::TapCandidate;

// Returns the exit status 1 so that a caller can report and leave in one statement. Wrong
// arguments give 2 instead, from RunAlignCommand.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab align: %s\n", message.c_str());
    return 1;
}

// Masks off the other bits of state first; the table needs a name for each value the mask lets
// through.
const char* FilingName(int state) {
    static const char* const kNames[] = {"live", "rejected", "waiting", "set aside"};
    return kNames[state & TapCandidate::kFilingMask];
}

// A kind without a name here is still identifiable in the output, since RunAlign prints its number
// as well.
const char* KindName(int kind) {
    switch (kind) {
        case 1:
            return "omitted letter";
        case 2:
            return "extra key";
        case 3:
            return "transposition";
        case 5:
            return "substitution";
        default:
            return "unknown";
    }
}

std::string Letters(const ByteString& bytes) {
    return Utf8(ByteStringToWord(bytes, false, CurrentCharset));
}

// The list families hold the record once: emptied before each filing.
void EmptyLists(ZVCSearchDB& search) {
    for (uint16_t* family : {search.tapWaitingLists, search.tapRejectedLists,
                             search.tapCompleteLists, search.tapPrefixLists}) {
        std::fill(family, family + ZVCSearchDB::kTapPositions, 0);
    }
    ZVCSearchDB::ClearTapList(search.tapBestList);
}

// Replays the filing of a single word: looks the word up, builds its candidate record by hand,
// then files that record once for each typed character and prints how it changes. A problem with
// the folders, the language, the keyboards or either word ends the run through Fail before a
// search object is made.
int RunAlign(const char* dataFolder, const char* userFolder, int32_t value,
             const std::string& wordText, const std::string& typedText) {
    const std::string problem = SetLabFolders(dataFolder, userFolder);
    if (!problem.empty()) {
        return Fail(problem);
    }
    HostEngine engine(new LabFactory(kLandscape));
    ZVDbm* dbm = GetDbm();
    dbm->InitUserDatabase();
    if (dbm->GetLanguageName().IsEmpty()) {
        return Fail("no language could be opened");
    }
    if (!dbm->LoadKeyboards()) {
        return Fail("the keyboards of " + Utf8(dbm->GetLanguageName()) + " did not load");
    }
    dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);

    ZVWord found;
    int32_t id = 0;
    // The word must be known to the language or user database, because the record below is filled
    // from the id, class, source and mark that this lookup returns.
    const int where = dbm->FindWordTextExact(Str(wordText.c_str()), &id, &found, false);
    if (where != ZVDbm::kWordInLanguageDb && where != ZVDbm::kWordInUserDb) {
        return Fail("'" + wordText + "' is not a word of the dictionaries");
    }
    ByteString typed;
    // An empty or overlong text is refused here, so the key loop below runs at least once and at
    // most DEFAULT_WORD_SIZE times.
    if (!WordToByteString(Str(typedText.c_str()), typed, false, CurrentCharset) ||
        typed.GetLength() == 0 || typed.GetLength() > DEFAULT_WORD_SIZE) {
        return Fail("the typed characters '" + typedText +
                    "' are not 1 to 32 characters of the keyboard's character set");
    }

    // The links and the search refer to each other, so the links are made first and get their
    // pointer once the search exists. Being declared first, they also outlive the search.
    ZVBackEndLinks links;
    auto search = std::make_unique<ZVCSearchDB>(&links);
    links.searchDB = search.get();
    search->RefreshParameters();
    // A negative value means that --value was not given, and the setting is then left alone.
    if (value >= 0) {
        search->SetSpeedAccuracy(value);
    }
    const int speedClass = ZVCSearchDB::SpeedAccuracyClass();
    search->SetTapEffortSwitches(speedClass);

    // The word as the dictionary enumeration would have filed it into the spare record.
    const uint16_t index = search->tapSpareIndex;
    // Points into the search's own candidates, so the changes FileTapCandidate makes through index
    // show up in the prints below.
    TapCandidate* record = search->tapCandidates.At(index);
    const ByteString& letters = found.letters;
    // The cap keeps the terminating zero at index DEFAULT_WORD_SIZE or below, so text needs room
    // for one element more than that.
    const int length = std::min(letters.GetLength(), DEFAULT_WORD_SIZE);
    std::copy(letters.GetData(), letters.GetData() + length, record->text);
    record->text[length] = 0;
    record->length = uint8_t(length);
    // One field holds both the word's id and the whole-word bit; the mask keeps the id from
    // spilling into the bits outside its own range.
    record->wordRef = (uint32_t(id) & TapCandidate::kWordIdMask) | TapCandidate::kWholeWordBit;
    record->freqInfo = uint8_t(found.storedClass & TapCandidate::kClassMask);
    // The three flags are independent and may all be set: a marked user word with an apostrophe
    // carries each of them.
    record->flags = uint8_t((found.source != 0 ? TapCandidate::kFlagUserWord : 0) |
                            (found.markBit != 0 ? TapCandidate::kFlagMarked : 0) |
                            (letters.Find('\'') >= 0 ? TapCandidate::kFlagApostrophe : 0));

    std::printf(
        "word: %s (%s, id %d, class %d), typed: %s, speed/accuracy class %d, "
        "corrections allowed %d\n",
        Letters(letters).c_str(),
        where == ZVDbm::kWordInUserDb ? "user database" : "language database", id,
        record->FreqClass(), Letters(typed).c_str(), speedClass,
        int(search->parameters.lengthEditAllowance[0][length]));
    int live = 0;
    // Files the word against growing prefixes: for "teh" these are "t", "te" and "teh". The record
    // is not reset between rounds, so each filing carries on from the positions, distance and
    // corrections the last one left. Filing only the full text would skip these steps.
    for (int count = 1; count <= typed.GetLength(); ++count) {
        ByteString prefix;
        prefix.Assign(typed.GetData(), count);
        search->SetTypedKeys(prefix, count);
        // Set again in every round, so that each filing is presented as following a new key.
        search->tapKeyAdded = true;
        EmptyLists(*search);
        // Only the result of the last key is kept, which decides the "(not live)" note after the
        // final score.
        live = search->FileTapCandidate(index);
        std::printf("key %d '%c': keys %d, letters %d, distance %d, corrections %d, %s, score %u\n",
                    count, typed.GetAt(count - 1), record->keyPos, record->textPos,
                    record->distance, record->Corrections(), FilingName(record->Filing()),
                    unsigned(record->score));
    }
    std::printf("corrections: %d\n", record->Corrections());
    // Goes through the three history slots from the highest index down; a zero slot holds no
    // correction and is skipped.
    for (int i = 2; i >= 0; --i) {
        const uint8_t entry = record->history[i];
        if (entry != 0) {
            // One byte packs both the kind of the correction and the key position where it was
            // made.
            const int kind = TapCandidate::HistoryKind(entry);
            std::printf("  kind %d (%s) at key position %d\n", kind, KindName(kind),
                        TapCandidate::HistoryPosition(entry));
        }
    }
    std::printf("filing state: %d (%s)\n", record->Filing(), FilingName(record->Filing()));
    std::printf("distance: %d\n", record->distance);
    std::printf("score: %u%s\n", unsigned(record->score), live != 0 ? "" : " (not live)");
    dbm->CommitDatabases();
    return 0;
}

// Sorts the arguments into options and exactly two plain words. An option that comes last without
// its value fails the i + 1 test and is reported as an unknown argument.
int RunAlignCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    std::vector<std::string> words;
    // -1 stands for no --value, which cannot clash with a given one because those are limited to 0
    // to 1000.
    int32_t value = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            // The pointer stays valid through RunAlign because args owns the string and is not
            // changed here.
            data = args[++i].c_str();
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i].c_str();
        } else if (args[i] == "--value" && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            // end tells whether the whole argument was a number: "12x" stops at the x, and a text
            // without digits leaves end at its start. A number too large for long comes back as
            // the largest long and fails the upper limit.
            if (end == args[i].c_str() || *end != '\0' || v < 0 || v > 1000) {
                std::fprintf(stderr, "zorvo-lab align: --value takes 0 to 1000, not '%s'\n",
                             args[i].c_str());
                return 2;
            }
            value = int32_t(v);
        } else if (!args[i].empty() && args[i][0] == '-') {
            std::fprintf(stderr, "zorvo-lab align: unknown argument '%s'\n", args[i].c_str());
            return 2;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) {
        std::fprintf(stderr, "zorvo-lab align: give WORD and TYPED\n");
        return 2;
    }
    return RunAlign(data, user, value, words[0], words[1]);
}

}  // namespace

ZORVO_TOOL_COMMAND("align", "--data DIR --user DIR [--value V] WORD TYPED",
                   "align the dictionary word WORD with the typed characters TYPED on the main "
                   "keyboard, key by key (at the speed/accuracy value V when given), and print its "
                   "corrections, filing state, distance and score",
                   RunAlignCommand);

}  // namespace zorvo
