// The trace pass's preparation: the rows taken over from the table, the path lengths, the
// window of length classes, the suffix levels and the classes of the accepted suffixes.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dbm/LanguageFormat.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "engine/search/TracePassFixture.h"

namespace zorvo::test {
namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and so
// must expand in the test body itself.
#define ZORVO_NEED_KEYBOARD()                                        \
    if (!MakeKeyboardSearch()) {                                     \
        GTEST_SKIP() << "this build generated no keyboard fixtures"; \
    }

// These tests use rows acquired from the table, unlike the base fixture's ownedRows, and pass them
// through the same steps as a real trace: the table's list, TakeOverTrace, then MeasureRows. What
// the search still holds at the end is released through ClearRowLists.
class TakeOverTest : public TracePassTest {
protected:
    ZVCIPTableRow* TableRow(int kind, ZVPoint point, int start, int end) {
        ZVCIPTableRow* row = table->AcquireRow(point, kind, 0, 0, start, end, 0);
        Array<ZVCIPTableRow*>& list = table->Lock();
        // The count before the append is the row's own position, so m_IPIndex can serve as a link
        // between rows, as exitRowIndex does for an entry row.
        row->m_IPIndex = int16_t(list.GetCount());
        list.Append(row);
        table->Unlock();
        return row;
    }
    void TearDown() override {
        // Must run while both the search and the table exist: the base TearDown merely clears the
        // search's lists and then destroys the table.
        if (search != nullptr && table != nullptr) {
            search->ClearRowLists(true, true);
        }
        TracePassTest::TearDown();
    }
};

// Five rows lie in the table and two more in its second container. The entry row leaves the pass
// list but joins its exit in exitRows; of the second container only the double-letter row is kept,
// though the whole container is emptied.
TEST_F(TakeOverTest, RowsGoToTheirListsAndTheBoxComesFromTheLastTraceEnd) {
    ZORVO_NEED_KEYBOARD();
    AddTable();
    ZVCSearchDB& s = *search;
    ZVCIPTableRow* down = TableRow(PenDown, Centre('q'), 0, 1);
    down->key = uint8_t(Key('q'));
    ZVCIPTableRow* exit = TableRow(Exit, ZVPoint(50, -20), 3, 3);
    ZVCIPTableRow* entry = TableRow(Entry, ZVPoint(60, -20), 5, 5);
    // Pairs the entry with its exit by table position, here 1.
    entry->exitRowIndex = exit->m_IPIndex;
    ZVCIPTableRow* up = TableRow(PenUp, Centre('s'), 7, 8);
    const int16_t firstBox[4] = {10, 40, 20, 60};
    std::copy(std::begin(firstBox), std::end(firstBox), up->box);
    ZVCIPTableRow* merged = TableRow(MergedPenUp, Centre('d'), 9, 10);
    // The two boxes differ so that the checks tell which one was used: the pen-up's would give a
    // width of 30 and a height of 40, this one gives 60 - 12 = 48 and 100 - 20 = 80, with the
    // middle at (20 + 100) / 2 = 60.
    const int16_t box[4] = {12, 60, 20, 100};
    std::copy(std::begin(box), std::end(box), merged->box);
    Array<ZVCIPTableRow*>& second = table->GetRowContainer();
    ZVCIPTableRow* doubled = table->AcquireRow(Centre('d'), DoubleLetter, 1, 0, 8, 9, 0);
    second.Append(doubled);
    second.Append(table->AcquireRow(Centre('d'), Turn, 2, 0, 8, 9, 0));

    s.TakeOverTrace(0, 1, true, true);
    const std::vector<ZVCIPTableRow*> pass(s.rows.GetData(), s.rows.GetData() + s.rows.GetCount());
    EXPECT_EQ(pass, (std::vector<ZVCIPTableRow*>{down, exit, up, merged}));
    ASSERT_EQ(s.exitRows.GetCount(), 2);
    EXPECT_EQ(s.exitRows[0], exit);
    EXPECT_EQ(s.exitRows[1], entry);
    ASSERT_EQ(s.doubleRows.GetCount(), 1);
    EXPECT_EQ(s.doubleRows[0], doubled);
    EXPECT_EQ(doubled->m_IPIndex, 1);
    EXPECT_EQ(table->GetRowContainer().GetCount(), 0);
    // Counts the table's rows including the entry that the pass list drops, which is why it is 5
    // while rows holds 4.
    EXPECT_EQ(s.tableRowCount, 5);
    EXPECT_EQ(s.firstPassRow, down);
    EXPECT_EQ(s.traceEndRow, merged);
    EXPECT_EQ(s.traceStartKey, Key('q'));
    EXPECT_EQ(s.traceBoxWidth, 48);
    EXPECT_EQ(s.traceBoxHeight, 80);
    EXPECT_EQ(s.traceBoxMidY, 60);
    EXPECT_FLOAT_EQ(s.traceBoxArea, 48.0f * 80.0f);
    EXPECT_EQ(s.forwardWalk, 1);
    EXPECT_FLOAT_EQ(s.traceSpeed, 1.0f);  // no analyzer: the nominal speed
    // The divisor is the row count, so these margins shrink as a trace gains rows: five rows give
    // 1.2 here and 1.05 for the high window factor.
    EXPECT_FLOAT_EQ(s.rowFactor, 1.0f / 5.0f + 1.0f);
    EXPECT_FLOAT_EQ(s.windowHighFactor, 0.25f / 5.0f + 1.0f);
    EXPECT_FLOAT_EQ(s.windowLowFactor, 1.0f);
    // The pen-down does not count here; the search for these two rows passes over it and the exit.
    EXPECT_EQ(s.firstNonExitRow, up);
    EXPECT_EQ(s.secondNonExitRow, merged);

    // The row step takes the rows from the table, which keeps none.
    s.MeasureRows(1, true);
    EXPECT_EQ(table->Lock().GetCount(), 0);
    table->Unlock();
    EXPECT_EQ(s.rows.GetCount(), 4);
    EXPECT_EQ(s.exitRows.GetCount(), 2);
}

// Follows one search through three traces: a single row, which has no path between rows and so
// measures zero throughout, then three rows on a straight line, then the same rows with a flag bit
// under another variant.
TEST_F(TakeOverTest, PathLengthsOfOneRowAndOfAStraightTrace) {
    ZORVO_NEED_KEYBOARD();
    AddTable();
    ZVCSearchDB& s = *search;
    TableRow(PenDown, ZVPoint(12, 20), 0, 1);
    s.TakeOverTrace(0, 1, true, true);
    s.MeasureRows(1, true);
    EXPECT_EQ(s.rows.GetCount(), 1);
    EXPECT_EQ(s.exitRows.GetCount(), 0);
    EXPECT_EQ(s.pathLengthA, 0);
    EXPECT_EQ(s.pathLengthB, 0);
    EXPECT_EQ(s.pathLengthC, 0);
    // Each trace's rows have to leave the search before the next is taken over, or the lists would
    // mix the two.
    s.ClearRowLists(true, true);

    // Points every 12 units from q to u; rows at points 0-1, 5-7 and 11-12.
    std::vector<ZVPoint> points;
    for (int i = 0; i <= 12; ++i) {
        points.emplace_back(12 + 12 * i, 20);
    }
    // Points carry cumulative lengths in 1/2048 units, while the results are in whole units: point
    // 5 less point 1 is 122880 - 24576 = 98304, which is 48 units.
    SetPoints(points);
    ZVCIPTableRow* down = TableRow(PenDown, ZVPoint(12, 20), 0, 1);
    ZVCIPTableRow* turn = TableRow(Turn, ZVPoint(84, 20), 5, 7);
    ZVCIPTableRow* up = TableRow(PenUp, ZVPoint(156, 20), 11, 12);
    for (ZVCIPTableRow* row : {down, turn, up}) {
        // The match bits feed the flag weights, so they are set by hand to keep the expected
        // numbers fixed.
        row->matchBits = 0;
    }
    // Drops the end row of the first trace, so that the second starts without one.
    s.traceEndRow = nullptr;
    s.TakeOverTrace(0, 1, true, true);
    s.MeasureRows(1, true);
    const int k = GetKeyboardBounds().keyHeight8;
    // A: the path between the rows (48 + 48); B: the straight distances (72 + 72), at most A,
    // less the flag weight k; C: the largest.
    EXPECT_EQ(s.pathLengthA, 96);
    // The straight distances add up to 144, more than the 96 walked between the rows, so the cap
    // applies before k is taken off.
    EXPECT_EQ(s.pathLengthB, 96 - k);
    EXPECT_EQ(s.pathLengthC, 96);
    EXPECT_LE(s.pathLengthB, s.pathLengthA);
    EXPECT_EQ(s.flagWeightA, k);
    // With the second-section variant the flag weight of bit-4 rows joins C.
    s.ClearRowLists(true, true);
    down = TableRow(PenDown, ZVPoint(12, 20), 0, 1);
    turn = TableRow(Turn, ZVPoint(84, 20), 5, 7);
    up = TableRow(PenUp, ZVPoint(156, 20), 11, 12);
    down->matchBits = 0;
    // 0x10 is bit 4; this one row accounts for the whole 2 * k expected in flagWeightB.
    turn->matchBits = 0x10;
    up->matchBits = 0;
    s.TakeOverTrace(0, 3, true, true);
    s.MeasureRows(3, true);
    EXPECT_EQ(s.flagWeightB, 2 * k);
    EXPECT_EQ(s.pathLengthC, std::max<int>({96 + 2 * k, s.pathLengthA}));
    EXPECT_LE(s.pathLengthB, s.pathLengthA);
}

class LengthWindowTest : public TracePassTest {};

// Both cases use the same three lengths, so only the pass level moves the window. A length belongs
// to the first class whose bound it does not exceed: 25 to class 2 (bound 30), 35 to class 3
// (bound 40) and 45 to class 4 (bound 50).
TEST_F(LengthWindowTest, TheWindowWidensWithTheLevel) {
    ZORVO_NEED_KEYBOARD();
    static const uint16_t bounds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    BindLanguage(TinyLanguage(bounds));
    ZVCSearchDB& s = *search;
    // This default is shared by the whole process, so the test ends by resetting it; otherwise
    // later tests would run with 333.
    ZVCSearchDB::SetSpeedAccuracyDefault(333);
    const struct {
        const char* name;
        int level;
        int first;
        int last;
        uint16_t low;
        uint16_t high;
    } rows[] = {
        // B 25, C 45, A 35: the path reaches class 3; below the default the window is [25, 45].
        {"a low level", 50, 2, 4, 25, 45},
        // 0.8 x 25 and 1.1 x 45, then one class more on each side.
        {"a level of 850 or more", 900, 0, 5, 20, 49},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s.parameters.currentPassLevel = row.level;
        // Factors of 1 keep the trace's own widening out, leaving the level as the only cause of a
        // wider window.
        s.windowLowFactor = 1.0f;
        s.windowHighFactor = 1.0f;
        s.pathLengthC = 0;
        s.SetLengthWindow(25, 45, 35);
        EXPECT_EQ(s.pathLengthClass, 3);
        EXPECT_EQ(s.windowFirstClass, row.first);
        EXPECT_EQ(s.windowLastClass, row.last);
        EXPECT_EQ(dbm->svs[0].distanceMin, row.low);
        EXPECT_EQ(dbm->svs[1].distanceMax, 35);
        EXPECT_EQ(s.lengthClassLimit, 255);  // no apostrophe language
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(dbm->svs[0].suffixClassBits.Test(uint32_t(c)),
                      c >= row.first && c <= row.last)
                << c;
        }
    }
    ZVCSearchDB::ResetProcessWideValues();
}

TEST_F(LengthWindowTest, SuffixLevelsStopAtClassSevenAndRefuseAnEmptyRange) {
    ZORVO_NEED_KEYBOARD();
    static const uint16_t bounds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    BindLanguage(TinyLanguage(bounds));
    ZVCSearchDB& s = *search;
    // The upper level 9 is past the last class, so the range is cut to 5 to 7 and still accepted.
    EXPECT_TRUE(s.SetSuffixLevels(true, 5, 9, 0));
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(dbm->svs[0].suffixClassBits.Test(uint32_t(c)), c >= 5) << c;
    }
    // An empty range is refused, but it also clears the bits the previous call had set.
    EXPECT_FALSE(s.SetSuffixLevels(true, 4, 3, 0));
    for (int c = 0; c < 8; ++c) {
        EXPECT_FALSE(dbm->svs[0].suffixClassBits.Test(uint32_t(c))) << c;
    }
}

// Class 2 is strong, 1 weak and 0 neither. The rows show the order of the tests: a score below the
// low limit or a single key is strong whatever its gaps and shape, while the others must first
// pass both of those limits.
TEST_F(LengthWindowTest, SuffixesAreClassedByScoreGapsAndShape) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    s.parameters.suffixScoreLimitLow[0] = 10.0f;
    s.parameters.suffixScoreLimitHigh[0] = 20.0f;
    s.parameters.suffixShapeLimit[0] = 5.0f;
    s.parameters.suffixLengthLimit[0] = 2;
    // Selects entry 0 of the limit arrays filled above.
    s.passIndex = 0;
    const struct {
        const char* name;
        float score;
        uint8_t singleKey;
        int16_t gaps;
        float shape;
        int expected;
    } rows[] = {
        {"below the low limit", 5.0f, 0, 9, 9.0f, 2},
        {"a single key", 30.0f, 1, 9, 9.0f, 2},
        {"between the limits", 15.0f, 0, 1, 1.0f, 2},
        {"above the high limit", 25.0f, 0, 2, 1.0f, 1},
        {"too many gaps", 15.0f, 0, 3, 1.0f, 0},
        {"a bad shape", 25.0f, 0, 0, 5.0f, 0},
    };
    // Owns the suffixes, since acceptedSuffixes holds bare pointers to them.
    std::vector<std::unique_ptr<ZVSuffix>> owned;
    for (const auto& row : rows) {
        auto suffix = std::make_unique<ZVSuffix>();
        suffix->score = row.score;
        suffix->singleKey = row.singleKey;
        suffix->gapKeyCount = row.gaps;
        suffix->shapeValue = row.shape;
        // Ids start at 1 and follow the order of the rows, so the loop below can expect i + 1 at
        // index i.
        suffix->wordId = int32_t(owned.size() + 1);
        s.acceptedSuffixes.Append(suffix.get());
        owned.push_back(std::move(suffix));
    }
    s.ClassifySuffixes(false);
    for (size_t i = 0; i < owned.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(owned[i]->suffixClass, rows[i].expected);
        EXPECT_EQ(owned[i]->listIndex, int16_t(i));
        EXPECT_EQ(s.acceptedSuffixIds[int(i)], i + 1);
    }
    // The counts are cumulative: three strong, one weak on top of them makes 4, and all six were
    // classified.
    EXPECT_EQ(s.strongSuffixCount, 3);
    EXPECT_EQ(s.strongOrWeakCount, 4);
    EXPECT_EQ(s.classifiedCount, 6);
    // The first seven group ends stand at the strong count, 3; the last one takes in the weak
    // suffix as well.
    const int16_t ends[8] = {3, 3, 3, 3, 3, 3, 3, 4};
    EXPECT_TRUE(std::equal(std::begin(ends), std::end(ends), s.suffixGroupEnd));
    // The list must let go of the suffixes before owned frees them at the end of the test, as the
    // search lives on until TearDown.
    s.acceptedSuffixes.Clear();
}

// A language named English: its apostrophe caps the length classes of the window.
class EnglishWindowTest : public DbmLanguageFixture {};

// Runs without the search fixture: it writes its own database file, starts the machine on it and
// builds a search on the stack.
TEST_F(EnglishWindowTest, AnApostropheLanguageLimitsTheLastClass) {
    QdbFixture f;
    f.sections[0].wordCount = 1;
    QdbFixture::Column column;
    column.first = 'a';
    column.second = 'b';
    column.stream = {0, 0x80, 0};
    f.sections[0].columns.push_back(column);
    f.sections[0].suffixes = {"s"};
    const uint16_t bounds[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::copy(std::begin(bounds), std::end(bounds), f.sections[0].lengthBounds);
    std::vector<uint8_t> image = f.Build();
    // Patched into the built image, so the lanes in the first four bytes are computed again
    // afterwards.
    image[zorvo::qdb::kCodePageOffset] = uint8_t(kCharsetLatin1);
    uint8_t lanes[4];
    ComputeLanes(image, lanes);
    std::copy(lanes, lanes + 4, image.begin());
    WriteDataFile("English.qdb.le", std::string(image.begin(), image.end()));
    ZVDbm& dbm = Start("English");
    ASSERT_EQ(dbm.SetLanguage(Str(L"English"), false), ZVDbm::kLanguageSwitched);
    dbm.UpdateLanguageFeatures();  // the test language has no keyboards to load
    ASSERT_TRUE(dbm.TracksApostrophes());
    ZVBackEndLinks links;
    ZVCSearchDB s(&links);
    s.secondSection = false;
    s.parameters.currentPassLevel = 50;
    ZVCSearchDB::SetSpeedAccuracyDefault(333);
    // The last class m = 2 (B 25 fits class 2): the limit is m + 1 and the window's last class
    // the limit + 1.
    s.SetLengthWindow(15, 25, 22);
    EXPECT_EQ(s.lengthClassLimit, 3);
    EXPECT_EQ(s.windowLastClass, 4);
    EXPECT_EQ(s.apostropheKey, dbm.GetKeyKind('\''));
    // A last class of 7 leaves the limit off.
    s.SetLengthWindow(75, 100, 90);
    // 100 lies beyond the last bound, 80, so the last class is 7 already; 255 in both fields then
    // means that no limit and no apostrophe key apply.
    EXPECT_EQ(s.lengthClassLimit, 255);
    EXPECT_EQ(s.apostropheKey, 255);
    EXPECT_EQ(s.windowLastClass, 7);
    ZVCSearchDB::ResetProcessWideValues();
}

}  // namespace
}  // namespace zorvo::test
