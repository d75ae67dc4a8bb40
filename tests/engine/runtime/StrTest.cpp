/*
 * Exercises Str, a wide string whose copies share one reference-counted block until one of them
 * changes. The tests reach the block through GetHeader, so they can tell a shared block from an
 * equal copy and can read its refs and capacity. Results expected to own no block are compared
 * with the address of EmptyStrData, a static block. Much of the work is table-driven: rows of
 * inputs go through one method, and edits run beside a second handle that must keep the old text.
 * Misuse that ends the process comes last, as death tests.
 */
#include "runtime/Str.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Compares addresses, not lengths: a string can have length 0 and still hold a block of its own,
// as a shared string does after Empty in BufferControl.
bool PointsAtEmptyData(const Str& s) {
    return s.GetHeader() == &EmptyStrData.header;
}

// Builds the copy from the stored length instead of looking for the terminator, so a wrong length
// shows up as a failed text comparison.
std::wstring W(const Str& s) {
    return std::wstring(s.GetBufferPointer(), s.GetLength());
}

TEST(StrSharing, CopiesShareOneBlockUntilOneChanges) {
    Str a(L"shared text");
    Str b(a);
    Str c;
    c = a;
    EXPECT_EQ(a.GetHeader(), b.GetHeader());
    EXPECT_EQ(a.GetHeader(), c.GetHeader());
    EXPECT_EQ(a.GetHeader()->refs, 3);

    // The write must move b to a block of its own first. That drops the old block from 3
    // references to 2 and leaves the new one with 1, while a and c still share the old text.
    b.SetAt(0, L'S');
    EXPECT_NE(b.GetHeader(), a.GetHeader());
    EXPECT_EQ(W(a), L"shared text");
    EXPECT_EQ(W(b), L"Shared text");
    EXPECT_EQ(a.GetHeader()->refs, 2);
    EXPECT_EQ(b.GetHeader()->refs, 1);
}

TEST(StrSharing, SelfAssignmentKeepsTheText) {
    Str a(L"keep");
    const Str& alias = a;
    a = alias;
    EXPECT_EQ(W(a), L"keep");
    EXPECT_EQ(a.GetHeader()->refs, 1);
    // The source pointer lies in the block that the assignment overwrites or gives up, so the
    // characters must be moved out before they are lost: from "keep", offset 1 gives "eep".
    a = a.GetBufferPointer() + 1;  // a text inside the string's own block
    EXPECT_EQ(W(a), L"eep");
}

TEST(StrSharing, MoveLeavesTheSourceEmpty) {
    Str a(L"moved");
    // The raw header is remembered so that the test can follow this one block through both moves.
    StrHeader* block = a.GetHeader();
    Str b(std::move(a));
    EXPECT_EQ(b.GetHeader(), block);
    EXPECT_TRUE(PointsAtEmptyData(a));  // NOLINT(bugprone-use-after-move)
    Str c(L"other");
    c = std::move(b);
    EXPECT_EQ(c.GetHeader(), block);
    // Neither move adds a reference: the block passes from a to b to c and still counts one owner.
    EXPECT_EQ(block->refs, 1);
}

TEST(StrSharing, EmptyResultsShareTheStaticBlock) {
    const Str text(L"abc");
    // Each row reaches an empty result by a different route, and each must end at the static block
    // instead of an allocated one with length 0. The rows marked [&] read the outer text, which
    // stays alive for the whole loop.
    const struct {
        const char* name;
        std::function<Str()> make;
    } cases[] = {
        {"default", [] { return Str(); }},
        {"count 0 capacity 0", [] { return Str(L"xyz", 0, 0); }},
        {"null text", [] { return Str(static_cast<const wchar_t*>(nullptr)); }},
        {"empty C string", [] { return Str(""); }},
        {"assign empty text",
         [] {
             Str s(L"abc");
             s = L"";
             return s;
         }},
        {"mid past end", [&] { return text.Mid(3); }},
        {"mid start+count 0", [&] { return text.Mid(0, 0); }},
        {"left 0", [&] { return text.Left(0); }},
        {"right 0", [&] { return text.Right(0); }},
        {"span excluding absent", [&] { return text.SpanExcluding(L"x"); }},
        {"span including none", [&] { return text.SpanIncluding(L"x"); }},
        {"tokenize past end",
         [&] {
             // Position 3 is the length of "abc", so no characters are left to form a token.
             int p = 3;
             return text.Tokenize(L",", p);
         }},
        {"free extra of empty text",
         [] {
             Str s(L"abc");
             // Empty by itself is not what this row checks; FreeExtra must then exchange a block
             // without text for the static one.
             s.Empty();
             s.FreeExtra();
             return s;
         }},
        {"release",
         [] {
             Str s(L"abc");
             s.Release();
             return s;
         }},
        {"empty of empty",
         [] {
             Str s;
             s.Empty();
             return s;
         }},
    };
    for (const auto& c : cases) {
        const Str s = c.make();
        EXPECT_TRUE(PointsAtEmptyData(s)) << c.name;
        EXPECT_EQ(s.GetLength(), 0) << c.name;
    }
    // The static block must come out with the same count and capacity after all these strings came
    // and went. A handle that dropped a reference it never added, or the reverse, would shift refs
    // away from 2.
    EXPECT_EQ(EmptyStrData.header.refs, 2);
    EXPECT_EQ(EmptyStrData.header.capacity, 63);
}

// Capacity excludes the terminator, so a block of 32 cells holds 31 characters. The static empty
// block reports a capacity of 63, yet the first append yields 31: the string moves to a new block
// and does not write into the static one.
TEST(StrBlocks, AppendingGrowsIn32CharacterSteps) {
    Str s;
    s.AppendChar(L'a');
    StrHeader* first = s.GetHeader();
    EXPECT_EQ(s.GetCapacity(), 31);
    for (int i = 1; i < 31; ++i) {
        s.AppendChar(L'a');
    }
    EXPECT_EQ(s.GetHeader(), first) << "31 characters fit the first block";
    EXPECT_EQ(s.GetLength(), 31);
    // The 32nd character needs 33 cells with its terminator, which rounds up to 64 cells, a
    // capacity of 63.
    s.AppendChar(L'b');
    EXPECT_EQ(s.GetCapacity(), 63);
    // Ends at 64 characters. With the terminator that is 65 cells, rounded up to 96, so the
    // capacity is 95.
    for (int i = 32; i < 64; ++i) {
        s.AppendChar(L'c');
    }
    EXPECT_EQ(s.GetCapacity(), 95);
    EXPECT_EQ(s.GetLength(), 64);
    EXPECT_EQ(s.GetBufferPointer()[64], 0);
}

TEST(StrBlocks, CapacitiesAreRoundedAndMarkerCarried) {
    // The larger of count and minimum, plus one for the terminator, is rounded up to a multiple of
    // 32, and the capacity is one less. For {3, 40}: 41 cells become 64, capacity 63. For {31, 0}:
    // 32 cells fit exactly, capacity 31.
    const struct {
        int count;
        int minimum;
        int capacity;
    } cases[] = {{1, 0, 31}, {31, 0, 31}, {32, 0, 63}, {3, 40, 63}, {0, 5, 31}, {64, 64, 95}};
    for (const auto& c : cases) {
        Str s(L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", c.count,
              c.minimum);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.count << "/" << c.minimum;
        EXPECT_EQ(s.GetLength(), c.count);
    }
    // The fourth argument sets bit 0 of the flags. The bit belongs to the block, so it has to be
    // copied whenever a string moves to a new block; here 3 + 40 characters exceed the capacity of
    // 31.
    Str marked(L"abc", 3, 0, true);
    EXPECT_EQ(marked.GetFlags() & 1, 1);
    Str copy(marked);
    copy.Append(L"0123456789012345678901234567890123456789");  // reallocates
    EXPECT_EQ(copy.GetFlags() & 1, 1);
    EXPECT_EQ(Str(L"abc").GetFlags(), 0);
}

TEST(StrBlocks, BufferControl) {
    Str s(L"abc");
    // GetBufferSetLength stores the length and the terminator before the caller has filled the
    // cells, so cells 3 and 4 are the caller's to write.
    wchar_t* buffer = s.GetBufferSetLength(5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(buffer[5], 0);
    buffer[3] = L'd';
    buffer[4] = 0;
    // Without an argument the length is measured up to the first 0. The 0 written to cell 4
    // therefore makes it 4; with an argument, the given length is used and the text is cut there.
    s.ReleaseBuffer();
    EXPECT_EQ(W(s), L"abcd");
    s.ReleaseBuffer(2);
    EXPECT_EQ(W(s), L"ab");

    Str big;
    big.Reserve(100);
    EXPECT_EQ(big.GetCapacity(), 127);
    big = L"tiny";
    EXPECT_EQ(big.GetCapacity(), 127) << "an unshared block that fits is reused";
    // The waste is 127 - 4 = 123 characters, below the allowed 200, so the block stays. With 0
    // allowed, the text moves to the smallest block for 4 characters, capacity 31.
    big.FreeExtra(200);
    EXPECT_EQ(big.GetCapacity(), 127) << "slack larger than the waste";
    big.FreeExtra(0);
    EXPECT_EQ(big.GetCapacity(), 31);

    Str shared(L"abc");
    Str other(shared);
    shared.FreeExtra(0);
    EXPECT_EQ(shared.GetHeader(), other.GetHeader()) << "shared blocks are left alone";

    Str kept(L"hello");
    Str sharer(kept);
    // While the block is shared, Empty gives this handle length 0 without going to the static
    // block, and the other handle keeps its text.
    kept.Empty();
    EXPECT_EQ(kept.GetLength(), 0);
    EXPECT_FALSE(PointsAtEmptyData(kept));
    EXPECT_EQ(W(sharer), L"hello");

    // The temporary Str is gone after this statement, so the duplicate must be independent of its
    // block. The caller owns it and releases it with std::free.
    wchar_t* dup = Str(L"dup").DupBuffer();
    EXPECT_EQ(std::wstring(dup), L"dup");
    std::free(dup);
}

TEST(StrAppend, AppendsAndConcatenation) {
    Str s(L"ab");
    s += s;
    EXPECT_EQ(W(s), L"abab") << "appending a string to itself doubles it";
    // These 31 characters fill the block completely. Appending the string to itself reads from the
    // very block being replaced, so the old characters must stay readable until they are copied.
    Str longText(L"0123456789012345678901234567890");  // 31: self-append reallocates
    longText += longText;
    EXPECT_EQ(longText.GetLength(), 62);
    EXPECT_EQ(W(longText), L"01234567890123456789012345678900123456789012345678901234567890");

    Str t;
    t.Append(L"hello", 3);
    // A count of -1 takes the text up to its terminator, while a count of 0 appends nothing.
    t.Append(L"!!", -1);
    t.AppendChars(L"zz", 0);
    t += "c-string";
    t += 'x';
    t += L'y';
    EXPECT_EQ(W(t), L"hel!!c-stringxy");

    EXPECT_EQ(W(Str(L"a") + Str(L"b")), L"ab");
    EXPECT_EQ(W(Str(L"a") + L"bc"), L"abc");
    EXPECT_EQ(W(L"ab" + Str(L"c")), L"abc");
    EXPECT_EQ(W(Str(L"a") + L'z'), L"az");
    EXPECT_EQ(W(L'z' + Str(L"a")), L"za");

    // A slash is added only where the text is not empty and does not already end in one.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } slashes[] = {{L"", L""}, {L"dir", L"dir/"}, {L"dir/", L"dir/"}};
    for (const auto& c : slashes) {
        Str d(c.in);
        d.AddTrailingSlash();
        EXPECT_EQ(W(d), c.out) << c.in;
    }
}

TEST(StrEdit, InsertDeleteReplace) {
    using Edit = std::function<void(Str&)>;
    // Rows with s.GetBufferPointer() pass the string's own text as the source: inserting "abc" at
    // 1 gives a + abc + bc. Delete clamps its count, and for INT_MAX the sum index + count would
    // overflow an int, so the bound has to come from length - index. A Delete that starts at or
    // past the length empties the string instead of leaving it alone.
    const struct {
        const char* name;
        const wchar_t* in;
        Edit edit;
        const wchar_t* out;
    } cases[] = {
        {"insert middle", L"ace", [](Str& s) { s.Insert(1, L"b"); }, L"abce"},
        {"insert at end appends", L"ab", [](Str& s) { s.Insert(2, L"cd"); }, L"abcd"},
        {"insert count", L"ab", [](Str& s) { s.Insert(1, L"xyz", 2); }, L"axyb"},
        {"insert count beyond text", L"ab", [](Str& s) { s.Insert(0, L"x", 9); }, L"xab"},
        {"insert count 0", L"ab", [](Str& s) { s.Insert(0, L"x", 0); }, L"ab"},
        {"insert own text", L"abc", [](Str& s) { s.Insert(1, s.GetBufferPointer()); }, L"aabcbc"},
        {"prepend", L"bc", [](Str& s) { s.Prepend(L"a"); }, L"abc"},
        {"insert char", L"ac", [](Str& s) { s.Insert(1, L'b'); }, L"abc"},
        {"delete middle", L"abcd", [](Str& s) { s.Delete(1, 2); }, L"ad"},
        {"delete past end cuts", L"abcd", [](Str& s) { s.Delete(2, 10); }, L"ab"},
        {"delete at length empties", L"abcd", [](Str& s) { s.Delete(4, 1); }, L""},
        {"delete past length empties", L"abcd", [](Str& s) { s.Delete(9, 1); }, L""},
        {"delete the largest count cuts", L"abcd", [](Str& s) { s.Delete(1, INT_MAX); }, L"a"},
        {"replace same length", L"abcd", [](Str& s) { s.Replace(1, 2, L"XY"); }, L"aXYd"},
        {"replace longer", L"abcd", [](Str& s) { s.Replace(1, 1, L"XYZ"); }, L"aXYZcd"},
        {"replace shorter", L"abcd", [](Str& s) { s.Replace(0, 3, L"Z"); }, L"Zd"},
        {"replace by empty", L"abcd", [](Str& s) { s.Replace(0, 2, L""); }, L"cd"},
        {"replace by own text", L"abcd", [](Str& s) { s.Replace(0, 1, s.GetBufferPointer() + 1); },
         L"bcdbcd"},
        {"truncate", L"abcd", [](Str& s) { s.Truncate(2); }, L"ab"},
        {"truncate longer", L"ab", [](Str& s) { s.Truncate(5); }, L"ab"},
        {"drop right", L"abcd", [](Str& s) { s.DropRight(1); }, L"abc"},
        {"drop right all", L"abcd", [](Str& s) { s.DropRight(4); }, L""},
        {"drop left", L"abcd", [](Str& s) { s.DropLeft(1); }, L"bcd"},
        {"drop left 0", L"abcd", [](Str& s) { s.DropLeft(0); }, L"abcd"},
        {"drop left all", L"abcd", [](Str& s) { s.DropLeft(9); }, L""},
    };
    for (const auto& c : cases) {
        Str s(c.in);
        // The second handle makes the block shared, so each edit starts from text it may not write
        // in place.
        Str original(s);
        c.edit(s);
        EXPECT_EQ(W(s), c.out) << c.name;
        EXPECT_EQ(W(original), c.in) << c.name << ": a sharer must not see the change";
        EXPECT_EQ(s.GetBufferPointer()[s.GetLength()], 0) << c.name;
    }
}

TEST(StrEdit, ReplaceAllAndRemove) {
    // Matches are taken from left to right without overlap, and inserted text is not searched
    // again. So "aaaa" with aa to a counts 2 and gives "aa", and ab to abab ends after 2
    // replacements although each result contains the search text.
    const struct {
        const wchar_t* in;
        const wchar_t* search;
        const wchar_t* replacement;
        bool ignoreCase;
        int count;
        const wchar_t* out;
    } cases[] = {
        {L"a-b-c", L"-", L"+", false, 2, L"a+b+c"},
        {L"aaaa", L"aa", L"a", false, 2, L"aa"},
        {L"abab", L"ab", L"abab", false, 2, L"abababab"},
        {L"Hello hello", L"HELLO", L"bye", true, 2, L"bye bye"},
        {L"Hello", L"hello", L"bye", false, 0, L"Hello"},
        {L"xyz", L"y", L"", false, 1, L"xz"},
    };
    for (const auto& c : cases) {
        Str s(c.in);
        EXPECT_EQ(s.ReplaceAll(c.search, c.replacement, c.ignoreCase), c.count) << c.in;
        EXPECT_EQ(W(s), c.out) << c.in;
    }

    Str r(L"banana");
    EXPECT_EQ(r.Remove(L'a'), 3);
    EXPECT_EQ(W(r), L"bnn");
    Str untouched(L"abc");
    Str sharer(untouched);
    EXPECT_EQ(untouched.Remove(L'z'), 0);
    EXPECT_EQ(untouched.GetHeader(), sharer.GetHeader()) << "nothing removed, nothing unshared";
}

TEST(StrEdit, TrimUsesTheFourDefaultCharacters) {
    // A null set selects the defaults: space, tab, carriage return and line feed. Vertical tab and
    // U+00A0 are not among them and stay. A given set replaces the defaults.
    const struct {
        const wchar_t* in;
        const wchar_t* set;
        const wchar_t* left;
        const wchar_t* right;
        const wchar_t* both;
    } cases[] = {
        {L" \t\r\nab \t\r\n", nullptr, L"ab \t\r\n", L" \t\r\nab", L"ab"},
        {L"\vab\v", nullptr, L"\vab\v", L"\vab\v", L"\vab\v"},
        {L"\u00a0ab\u00a0", nullptr, L"\u00a0ab\u00a0", L"\u00a0ab\u00a0", L"\u00a0ab\u00a0"},
        {L"xxabxx", L"x", L"abxx", L"xxab", L"ab"},
        {L"   ", nullptr, L"", L"", L""},
    };
    for (const auto& c : cases) {
        Str left(c.in);
        Str right(c.in);
        Str both(c.in);
        EXPECT_EQ(W(left.TrimLeft(c.set)), c.left);
        EXPECT_EQ(W(right.TrimRight(c.set)), c.right);
        EXPECT_EQ(W(both.Trim(c.set)), c.both);
    }
}

TEST(StrEdit, ChangeCaseReportsAndOnlyStoresChanges) {
    Str s(L"Hello, World 42");
    Str sharer(s);
    // The return value tells whether any character changed. Unsharing waits for a change, so text
    // already in the wanted case keeps its block.
    EXPECT_TRUE(s.MakeUpper());
    EXPECT_EQ(W(s), L"HELLO, WORLD 42");
    EXPECT_EQ(W(sharer), L"Hello, World 42");

    Str upper(L"ABC 1");
    Str upperSharer(upper);
    EXPECT_FALSE(upper.MakeUpper());
    EXPECT_EQ(upper.GetHeader(), upperSharer.GetHeader()) << "an unchanged text is not unshared";

    Str accented(L"\u00c9t\u00c9");
    EXPECT_TRUE(accented.MakeLower());
    EXPECT_EQ(W(accented), L"\u00e9t\u00e9");

    Str longText(L"the quick brown fox jumps over the lazy dog, twice over");
    EXPECT_TRUE(longText.MakeUpper());
    EXPECT_EQ(W(longText), L"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG, TWICE OVER");
}

TEST(StrSearch, FindFamily) {
    // Searching forward for a character accepts a start equal to the length and finds nothing; the
    // death tests below show that one step further is fatal. ReverseFind scans from its start down
    // to 0, so from 2 it meets the a at 0 and not the one at 3.
    const Str s(L"abcabc");
    EXPECT_EQ(s.Find(L"bc"), 1);
    EXPECT_EQ(s.Find(L"bc", 2), 4);
    EXPECT_EQ(s.Find(L"bc", 5), -1) << "start past length - text length";
    EXPECT_EQ(s.Find(L""), -1);
    EXPECT_EQ(s.Find(L"abcabcd"), -1);
    EXPECT_EQ(s.Find(L'c'), 2);
    EXPECT_EQ(s.Find(L'c', 3), 5);
    EXPECT_EQ(s.Find(L'c', 6), -1) << "start equal to the length";
    EXPECT_EQ(s.Find(static_cast<wchar_t>(0)), -1);
    EXPECT_EQ(s.ReverseFind(L'a'), 3);
    EXPECT_EQ(s.ReverseFind(L'a', 2), 0);
    EXPECT_EQ(s.ReverseFind(L'z'), -1);
    EXPECT_EQ(Str().ReverseFind(L'a'), -1);
    EXPECT_EQ(s.FindOneOf(L"xc"), 2);
    EXPECT_EQ(s.FindOneOf(L"xc", 3), 5);
    EXPECT_EQ(s.FindOneOf(L"xyz"), -1);
    EXPECT_EQ(Str().FindOneOf(L"a"), -1);

    const Str mixed(L"Hello World");
    EXPECT_EQ(mixed.FindNoCase(L"WORLD"), 6);
    EXPECT_EQ(mixed.FindNoCase(L'w'), 6);
    EXPECT_EQ(mixed.ReverseFindNoCase(L'L'), 9);
    EXPECT_EQ(mixed.Find(L"WORLD"), -1);
}

TEST(StrSearch, CompareIsUnsignedAndPrefixFirst) {
    // The first differing character decides, and a proper prefix sorts first: "b" is greater than
    // "abc" though it is shorter. Results are exactly -1, 0 or 1. The last row needs whole code
    // points, since U+10000 split into surrogates would sort below U+FFFF.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        int compare;
        int noCase;
    } cases[] = {
        {L"ab", L"abc", -1, -1}, {L"b", L"abc", 1, 1}, {L"abc", L"abc", 0, 0},
        {L"ABC", L"abc", -1, 0}, {L"", L"a", -1, -1},  {L"\U00010000", L"\uffff", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(c.a).Compare(c.b), c.compare) << static_cast<int>(c.a[0]);
        EXPECT_EQ(Str(c.a).CompareNoCase(c.b), c.noCase) << static_cast<int>(c.a[0]);
    }
    // As a signed wchar_t this value is negative and would sort before L'a'.
    const wchar_t high[] = {static_cast<wchar_t>(0x80000000u), 0};
    EXPECT_EQ(Str(high).Compare(L"a"), 1) << "characters compare as unsigned values";

    EXPECT_TRUE(Str(L"abc") == Str(L"abc"));
    EXPECT_TRUE(Str(L"abc") == L"abc");
    EXPECT_TRUE(Str(L"abc") != Str(L"abd"));
    EXPECT_TRUE(Str(L"abc") != Str(L"ab"));
    EXPECT_TRUE(Str(L"abc").StartsWith(Str(L"ab")));
    EXPECT_TRUE(Str(L"abc").StartsWith(Str()));
    EXPECT_FALSE(Str(L"ab").StartsWith(Str(L"abc")));
    EXPECT_EQ(Str().GetLastChar(), 0);
    EXPECT_EQ(Str(L"xyz").GetLastChar(), L'z');
    EXPECT_EQ(Str(L"xyz").GetFirstChar(), L'x');
}

TEST(StrSubstrings, MidLeftRight) {
    const Str s(L"abcdef");
    EXPECT_EQ(W(s.Mid(2, 2)), L"cd");
    EXPECT_EQ(W(s.Mid(4, 10)), L"ef") << "count clamped";
    // 2 + INT_MAX would overflow, so the count has to be limited to the 4 characters left.
    EXPECT_EQ(W(s.Mid(2, INT_MAX)), L"cdef") << "the largest count clamped";
    EXPECT_EQ(W(s.Mid(3)), L"def");
    EXPECT_EQ(W(s.Left(2)), L"ab");
    EXPECT_EQ(W(s.Right(2)), L"ef");
    EXPECT_EQ(W(s.Right(9)), L"abcdef");
    EXPECT_EQ(s.Right(9).GetHeader(), s.GetHeader()) << "the whole string is shared, not copied";
}

TEST(StrSubstrings, TokenizeWalksTokens) {
    // The position after a token is the index of the delimiter that ended it, and the next call
    // skips delimiters from there. In "a, b;;c" a ends at 1 and b at 4. A token that reaches the
    // end of the text sets -1, and later calls then return empty text.
    const struct {
        const wchar_t* text;
        const wchar_t* delimiters;
        std::vector<std::pair<std::wstring, int>> steps;  // token, position after
    } cases[] = {
        {L"a,b", L",", {{L"a", 1}, {L"b", -1}, {L"", -1}}},
        {L",,a", L",", {{L"a", -1}}},
        {L"a, b;;c", L",; ", {{L"a", 1}, {L"b", 4}, {L"c", -1}}},
        {L",,,", L",", {{L"", -1}}},
        {L"", L",", {{L"", -1}}},
    };
    for (const auto& c : cases) {
        const Str s(c.text);
        int position = 0;
        for (const auto& step : c.steps) {
            EXPECT_EQ(W(s.Tokenize(c.delimiters, position)), step.first) << c.text;
            EXPECT_EQ(position, step.second) << c.text;
        }
    }
    // A negative position yields the empty result and is left as it was.
    int negative = -5;
    EXPECT_TRUE(PointsAtEmptyData(Str(L"a").Tokenize(L",", negative)));
    EXPECT_EQ(negative, -5);
}

TEST(StrSubstrings, Spans) {
    const Str s(L"abc");
    // SpanExcluding gives the text before the first character of the set, but empty text when none
    // occurs, so the result here is not the whole "abc".
    EXPECT_EQ(W(s.SpanExcluding(L"x")), L"");
    EXPECT_EQ(W(s.SpanExcluding(L"c")), L"ab");
    EXPECT_EQ(W(s.SpanExcluding(L"a")), L"");
    EXPECT_EQ(W(s.SpanIncluding(L"ba")), L"ab");
    EXPECT_EQ(W(s.SpanIncluding(L"bc")), L"");
    EXPECT_EQ(W(s.SpanIncluding(L"abc")), L"abc");
}

TEST(StrArrays, InitAndReleaseArrays) {
    // Raw storage runs no constructors or destructors. InitArray has to make the elements valid
    // before the assignment below, and ReleaseArray has to give up the block that "held" took.
    alignas(Str) unsigned char raw[3 * sizeof(Str)];
    Str* strings = reinterpret_cast<Str*>(raw);
    Str::InitArray(strings, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(PointsAtEmptyData(strings[i]));
    }
    strings[1] = L"held";
    Str::ReleaseArray(strings, 3);
    EXPECT_TRUE(PointsAtEmptyData(strings[1]));
}

using StrFatalDeathTest = ::testing::Test;

TEST(StrFatalDeathTest, MisuseEndsTheProcessWithItsCode) {
    // Unlike Mid or Delete, these calls do not clamp. The rows expect code 2 for a position or
    // count out of range, 3 for an empty search text or set, and 7 for removing the character 0.
    // Replace with INT_MAX must fail its range check without the sum wrapping around.
    const struct {
        const char* name;
        std::function<void()> misuse;
        const char* message;
    } cases[] = {
        {"find char past length", [] { Str(L"ab").Find(L'a', 3); }, "Str fatal 2"},
        {"reverse find at length", [] { Str(L"ab").ReverseFind(L'a', 2); }, "Str fatal 2"},
        {"find one of past end", [] { Str(L"ab").FindOneOf(L"a", 2); }, "Str fatal 2"},
        {"insert past length", [] { Str(L"ab").Insert(3, L"x"); }, "Str fatal 2"},
        {"replace count 0", [] { Str(L"ab").Replace(0, 0, L"x"); }, "Str fatal 2"},
        {"replace past end", [] { Str(L"ab").Replace(1, 2, L"x"); }, "Str fatal 2"},
        {"replace the largest count", [] { Str(L"ab").Replace(1, INT_MAX, L"x"); }, "Str fatal 2"},
        {"set at past length", [] { Str(L"ab").SetAt(2, L'x'); }, "Str fatal 2"},
        {"find one of empty set", [] { Str(L"ab").FindOneOf(L""); }, "Str fatal 3"},
        {"replace all empty", [] { Str(L"ab").ReplaceAll(L"", L"x"); }, "Str fatal 3"},
        {"remove 0", [] { Str(L"ab").Remove(0); }, "Str fatal 7"},
    };
    for (const auto& c : cases) {
        // EXPECT_DEATH runs the call in a child process and matches the message against its error
        // output, so the loop goes on after each fatal call.
        EXPECT_DEATH(c.misuse(), c.message) << c.name;
    }
}

}  // namespace
