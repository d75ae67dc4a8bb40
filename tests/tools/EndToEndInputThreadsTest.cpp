// Input as a phone user gives it, through the flat engine interface with the real analyzer
// thread: each row a script and the exact field it leaves ("|" the cursor, the preedit in
// brackets), once with the shipped configuration and once with the host's own word list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "runtime/SettingsManager.h"
#include "runtime/qt/host/EditorModel.h"

namespace zorvo::test {
namespace {

struct FieldRow {
    const char* name;
    std::vector<std::string> lines;
    const char* field;  // the field after the lines, as the driver's "text:" shows it
};

void PrintTo(const FieldRow& row, std::ostream* out) {
    *out << row.name;
}

std::string RowName(const ::testing::TestParamInfo<FieldRow>& info) {
    return info.param.name;
}

class ShippedFieldTest : public EndToEndTest, public ::testing::WithParamInterface<FieldRow> {};

class HostListFieldTest : public EndToEndTest, public ::testing::WithParamInterface<FieldRow> {
protected:
    HostListFieldTest() { configBools[kConfigWordSuggestion] = true; }
};

TEST_P(ShippedFieldTest, TheFieldShowsWhatWasTyped) {
    Run(GetParam().lines);
    EXPECT_EQ(EditorModel::Instance().Describe(), GetParam().field);
}

TEST_P(HostListFieldTest, TheFieldShowsWhatWasTyped) {
    ASSERT_TRUE(DriveSession::UsesHostList());
    Run(GetParam().lines);
    EXPECT_EQ(EditorModel::Instance().Describe(), GetParam().field);
}

// Rows that hold in both configurations.
const FieldRow kCommonRows[] = {
    // The analyzer clears its key flags as it reports the key: the report carries them.
    {"HeldKeysAreTypedAtPenUp", {"hold t 700", "hold a 700", "hold space 1500"}, "Ta |"},
    {"AShowWithin2sTakesInput", {"hide", "wait 1000", "show", "trace hello"}, "Hello|"},
    {"AShowAfter3sTakesInput", {"hide", "wait 3000", "show", "trace hello"}, "Hello|"},
    {"AFocusAfterASpaceTakesUpNoWord",
     {"setting 15 1", "tap hello", "key space", "tap there", "key space", "focus", "key ."},
     "Hello there .|"},
    {"AKeyAfterAFocusGoesBehindTheWord",
     {"setting 15 1", "tap hello", "key space", "tap there", "focus", "key ."},
     "Hello there.|"},
    {"AnAllCapitalsFieldLeavesNoCapsLock",
     {"caps all", "focus", "trace good", "caps none", "focus", "trace hello"},
     "GOOD hello|"},
    // Learned as typed: the field's first capital was the sentence's.
    {"AnUnknownTypedWordIsOfferedAndLearned",
     {"tap blorft", "key space", "pick 0", "trace blorft"},
     "Blorft blorft|"},
    {"AnUnknownTappedWordBeforeAFullStopIsOffered",
     {"setting 15 1", "tap blorft", "key .", "pick 0", "trace blorft"},
     "Blorft. Blorft|"},
    {"TracesAfterAnUnpickedOfferAreWrittenOnceEach",
     {"setting 15 1", "tap blorft", "key .", "trace hello", "trace world"},
     "Blorft. Hello world|"},
    {"AShiftAfterATracedWordIsForTheNextWord",
     {"trace good", "key shift", "trace night"},
     "Good Night|"},
    {"AShiftBeforeATraceCapitalisesIt",
     {"trace hello", "key shift", "trace world"},
     "Hello World|"},
    {"ATypedLoneIIsI", {"trace hello", "key space", "tap i", "key space"}, "Hello I |"},
    {"ATappedLoneIIsI",
     {"setting 15 1", "trace hello", "key space", "tap i", "key space"},
     "Hello I |"},
    {"AOneLetterWordBeforeAFullStopStays",
     {"setting 15 1", "trace hello", "key space", "tap a", "key ."},
     "Hello a.|"},
    {"TheOtherCharactersOfTheFullStopKey", {"trace hello", "key ?", "key !"}, "Hello?!|"},
};

std::vector<FieldRow> WithRows(std::vector<FieldRow> rows) {
    rows.insert(rows.begin(), std::begin(kCommonRows), std::end(kCommonRows));
    return rows;
}

// The engine's own list: traces and taps write their words, and nothing offers a pick.
INSTANTIATE_TEST_SUITE_P(
    , ShippedFieldTest,
    ::testing::ValuesIn(WithRows({
        {"AHeldKeyAfterAHoldIsTyped", {"hold t 700", "hold a 700", "hold t 400"}, "Tat|"},
        {"ATracedWordStaysWithoutAList", {"trace good", "trace pit", "pick 1"}, "Good put|"},
        {"ATappedWordIsWritten", {"trace it", "trace was", "tap fun", "pick 3"}, "It was fun|"},
        {"ACursorInAWordSelectsNothing",
         {"field Hello world how", "cursor 9", "pick 2"},
         "Hello wor|ld how"},
        {"AWordWrittenBeforeTheHideStays",
         {"trace it", "trace was", "tap fun", "hide", "show"},
         "It was fun|"},
        // The offer goes with the move, and the word under the cursor is left as it is.
        {"ACursorMoveEndsAnOffer",
         {"setting 15 1", "trace hello", "tap blorft", "key space", "cursor 3", "pick 1"},
         "Hel|lo blorft "},
    })),
    RowName);

// The host's list: the picks replace the word they offer alternatives for.
INSTANTIATE_TEST_SUITE_P(
    , HostListFieldTest,
    ::testing::ValuesIn(WithRows({
        {"AHeldKeyAfterAHoldIsTyped", {"hold t 700", "hold a 700", "hold t 400"}, "(Tat)|"},
        {"APickReplacesTheTracedWord", {"trace good", "trace pit", "pick 1"}, "Good Pt|"},
        {"ATappedWordIsThePreeditWithItsSpace",
         {"trace it", "trace was", "tap fun"},
         "It was( fun)|"},
        {"APickReplacesThePreeditWord",
         {"trace it", "trace was", "tap fun", "pick 3"},
         "It was fin|"},
        {"APickReplacesAWordTheCursorIsOneIn",
         {"field Hello world how", "cursor 7", "pick 3"},
         "Hello worlds| how"},
        {"APickReplacesAWordTheCursorIsTwoIn",
         {"field Hello world how", "cursor 8", "pick 3"},
         "Hello worlds| how"},
        {"APickReplacesAWordTheCursorIsThreeIn",
         {"field Hello world how", "cursor 9", "pick 3"},
         "Hello worlds| how"},
        {"APickReplacesAWordTheCursorIsFourIn",
         {"field Hello world how", "cursor 10", "pick 3"},
         "Hello worlds| how"},
        {"APreeditWordSurvivesTheHide",
         {"trace it", "trace was", "tap fun", "hide", "show"},
         "It was fun|"},
        // The offer goes with the move, and the word under the cursor is taken up as without it.
        {"ACursorMoveEndsAnOffer",
         {"setting 15 1", "trace hello", "tap blorft", "key space", "cursor 3", "pick 1"},
         "Hello's| blorft "},
    })),
    RowName);

}  // namespace
}  // namespace zorvo::test
