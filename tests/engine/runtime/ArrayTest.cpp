/*
 * Checks the growable array template, its reallocation policy and the fixed-limit byte string by
 * comparing contents, counts, capacities and block addresses after each operation. The array tests
 * pin exact capacities, so they depend on which number the growth rule is applied to: the old
 * capacity for an append, the new count for an insert, the sum for a bulk append. A typed test
 * repeats a mix of edits on four element widths against a std::vector that serves as the model.
 * The byte string tests centre on a limit of 35 letters plus a terminator, and on refused writes
 * leaving the old text intact.
 */
#include "runtime/Array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Capacity after each growth of an array created with the usual 10, appended to one by one.
TEST(ArrayGrowth, DoublesBelow200ThenGrowsByAQuarter) {
    Array<int> array;
    // The starting capacity goes in first, so the list also proves the default of 10; after that a
    // value is added only when an append changed the capacity.
    std::vector<int> capacities{array.GetCapacity()};
    for (int i = 0; i < 700; ++i) {
        array.Append(i);
        if (array.GetCapacity() != capacities.back()) {
            capacities.push_back(array.GetCapacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 20, 40, 80, 160, 320, 400, 500, 625, 781}));
    for (int i = 0; i < 700; ++i) {
        ASSERT_EQ(*array.At(i), i) << i;
    }
}

// The switch from doubling to a quarter lies exactly at 200: 199 still doubles to 398, while 200
// gives 250.
TEST(ArrayGrowth, GrowCapacityRule) {
    struct Case {
        int count;
        int next;
    };
    // Fractions are dropped: 201 plus a quarter is 251.25 and gives 251, 250 gives 312. INT32_MAX
    // must come back unchanged, because any growth would overflow the int.
    const Case cases[] = {{1, 2},     {10, 20},   {199, 398}, {200, 250},
                          {201, 251}, {250, 312}, {500, 625}, {INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(Array<int>::GrowCapacity(c.count), c.next) << c.count;
    }
}

// An array created with 200 holds exactly 200 elements without growing. The next append applies
// the rule to that capacity, and 200 is already on the quarter side, so the result is 250 and not
// 400.
TEST(ArrayGrowth, The201stElementOfA200ArrayGrowsItTo250) {
    Array<short> array(200);
    for (int i = 0; i < 200; ++i) {
        array.Append(static_cast<short>(i));
    }
    EXPECT_EQ(array.GetCapacity(), 200);
    array.Append(200);
    EXPECT_EQ(array.GetCapacity(), 250);
    EXPECT_EQ(array.GetCount(), 201);
}

// Doubling an empty capacity would give 0 and store past the block.
TEST(ArrayGrowth, AnArrayCreatedEmptyStillGrows) {
    Array<int> array(0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    array.Append(7);
    // The first append has to reach 1 by a special case; from there doubling works again and the
    // second append gives 2.
    EXPECT_EQ(array.GetCapacity(), 1);
    array.Append(8);
    EXPECT_EQ(array.GetCapacity(), 2);
    EXPECT_EQ(*array.At(0), 7);
    EXPECT_EQ(*array.At(1), 8);
}

// Reserve takes the requested number as it is, 50 and not a grown value, and ignores a request
// below the present capacity.
TEST(ArrayGrowth, ReserveNeverShrinks) {
    Array<int> array;
    array.Reserve(50);
    EXPECT_EQ(array.GetCapacity(), 50);
    array.Reserve(5);
    EXPECT_EQ(array.GetCapacity(), 50);
}

// The template is written once for every element size in use.
template <typename T>
class ArrayElementSize : public ::testing::Test {};
using ElementTypes = ::testing::Types<uint8_t, uint16_t, uint32_t, uint64_t>;
TYPED_TEST_SUITE(ArrayElementSize, ElementTypes);

// Every edit is applied to the array and to the vector alike, so a wrong element size in a move or
// a copy shows up as a difference at the end. The 300 steps add 300 elements and remove 43, which
// takes the array through several growths.
TYPED_TEST(ArrayElementSize, KeepsContentsThroughGrowthInsertAndRemove) {
    Array<TypeParam> array;
    std::vector<TypeParam> model;
    for (int i = 0; i < 300; ++i) {
        // For uint8_t the value wraps, for instance i = 7 gives 260 and is stored as 4. Both
        // containers receive the same narrowed value, so the comparison still holds.
        TypeParam v = static_cast<TypeParam>(i * 37 + 1);
        if (i % 3 == 0) {
            array.InsertAt(i / 2, v);
            model.insert(model.begin() + i / 2, v);
        } else {
            array.Append(v);
            model.push_back(v);
        }
        // The removal comes after the insert or append of the same step. At i = 0 this matters:
        // the element just inserted is the only one there is to remove.
        if (i % 7 == 0) {
            array.RemoveAt(i / 3);
            model.erase(model.begin() + i / 3);
        }
    }
    ASSERT_EQ(array.GetCount(), static_cast<int>(model.size()));
    for (int i = 0; i < array.GetCount(); ++i) {
        ASSERT_EQ(*array.At(i), model[i]) << i;
    }
}

// InsertAt returns the index really used. With two elements, a request for index 9 is pulled back
// to 2, so no gap of unset cells can arise.
TEST(ArrayInsert, AtTheCountAppends) {
    Array<int> array;
    array.Append(1);
    EXPECT_EQ(array.InsertAt(1, 2), 1);
    EXPECT_EQ(array.InsertAt(9, 3), 2);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(*array.At(2), 3);
}

// Growth is the rule applied to the new count (11), not to the old capacity.
TEST(ArrayInsert, AtZeroOfAFullArrayOf10GrowsTo22) {
    Array<int> array;
    for (int i = 0; i < 10; ++i) {
        array.Append(i);
    }
    EXPECT_EQ(array.InsertAt(0, -1), 0);
    EXPECT_EQ(array.GetCapacity(), 22);
    ASSERT_EQ(array.GetCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(*array.At(i), i - 1);
    }
}

// The argument names a cell in the array's own block, so its value must be secured before that
// block is replaced or shifted.
TEST(ArrayInsert, AnElementOfTheArrayItselfSurvivesTheMove) {
    Array<int> array;
    for (int i = 0; i < 10; ++i) {
        array.Append(i + 100);
    }
    // The array is full at 10, so this append has to grow while its argument still refers to the
    // old block.
    array.Append(*array.At(3));
    // There is room now, so nothing is reallocated, but the shift by one puts 108 into cell 9.
    // Reading the argument after the shift would insert 108 instead of 109. The 103 appended
    // before moves from index 10 to 11.
    array.InsertAt(0, *array.At(9));
    EXPECT_EQ(*array.At(0), 109);
    EXPECT_EQ(*array.At(11), 103);
}

// Removing 5, 6 and 7 of eight elements leaves nothing behind the range to move, so block and
// capacity stay as they were.
TEST(ArrayRemove, RangeAtTheTailOnlyLowersTheCount) {
    Array<int> array;
    for (int i = 0; i < 8; ++i) {
        array.Append(i);
    }
    const int* block = array.GetData();
    array.RemoveRange(5, 3);
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.GetCapacity(), 10);
    // Nothing moved: the dropped cells still hold their old values.
    EXPECT_EQ(block[5], 5);
    EXPECT_EQ(block[7], 7);
    array.RemoveAt(4);
    EXPECT_EQ(array.GetCount(), 4);
    EXPECT_EQ(*array.At(3), 3);
}

TEST(ArrayRemove, InTheMiddleClosesTheGap) {
    Array<int> array;
    for (int i = 0; i < 8; ++i) {
        array.Append(i);
    }
    array.RemoveRange(2, 3);
    EXPECT_EQ(array.GetCount(), 5);
    const int expected[] = {0, 1, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(*array.At(i), expected[i]);
    }
    EXPECT_EQ(array.RemoveAt(0), 0);
    EXPECT_EQ(*array.At(0), 1);
    // After the two removals the array holds 1, 5, 6, 7. TakeAt hands back the element itself,
    // here 5, and closes the gap, so 6 follows at index 1.
    EXPECT_EQ(array.TakeAt(1), 5);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(*array.At(1), 6);
}

// A range with a bad start or a count below one is ignored as a whole; index -1 with count 2 does
// not remove element 0. A valid start with too large a count is clipped: 6 with 5 drops only the
// last two of eight.
TEST(ArrayRemove, ABadRangeRemovesNothingOrOnlyTheTail) {
    const struct {
        const char* name;
        int index;
        int n;
        int count;  // after the removal; the first count elements keep their values
    } rows[] = {
        {"a zero count", 3, 0, 8},
        {"a negative count", 3, -2, 8},
        {"a negative count at the end", 8, -1, 8},
        {"a negative index", -1, 2, 8},
        {"an index at the count", 8, 2, 8},
        {"a range past the end", 6, 5, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Array<int> array;
        for (int i = 0; i < 8; ++i) {
            array.Append(i);
        }
        array.RemoveRange(row.index, row.n);
        ASSERT_EQ(array.GetCount(), row.count);
        for (int i = 0; i < row.count; ++i) {
            EXPECT_EQ(*array.At(i), i);
        }
    }
}

// Two int16_t fields leave no padding, so equal fields mean equal bytes and a bitwise comparison
// is reliable. The type has no operator== of its own.
struct Pair {
    int16_t a;
    int16_t b;
};

// {3, 5} shares its first field with the second element and must still not match. A start index at
// or past the count finds nothing and returns -1.
TEST(ArrayFind, ComparesBitwiseFromTheStartIndex) {
    Array<Pair> array;
    array.Append({1, 2});
    array.Append({3, 4});
    array.Append({1, 2});
    EXPECT_EQ(array.Find({1, 2}, 0), 0);
    EXPECT_EQ(array.Find({1, 2}, 1), 2);
    EXPECT_EQ(array.Find({3, 5}, 0), -1);
    EXPECT_EQ(array.Find({1, 2}, 3), -1);
    EXPECT_EQ(array.Find({1, 2}, 50), -1);
}

// The destructor counts through a pointer because the object is gone when the test looks; the int
// must outlive every Counted that points to it.
struct Counted {
    explicit Counted(int* deletions) : deletions(deletions) {}
    ~Counted() { ++*deletions; }
    int* deletions;
};

// The array holds bare pointers, and DeleteAll is the call that destroys what they point to. Null
// entries take up a place but add no deletion, hence 2 out of 4.
TEST(ArrayDeleteAll, SkipsNullsAndKeepsTheCapacity) {
    int deletions = 0;
    Array<Counted*> array;
    array.Append(new Counted(&deletions));
    array.Append(nullptr);
    array.Append(new Counted(&deletions));
    array.Append(nullptr);
    array.DeleteAll();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 10);
}

TEST(ArrayClear, KeepsTheBlock) {
    Array<int> array(4);
    for (int i = 0; i < 4; ++i) {
        array.Append(i);
    }
    const int* block = array.GetData();
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.GetCapacity(), 4);
}

// The sum of 15 exceeds the capacity of 10, and the rule applied to 15 gives 30; appending one by
// one would have stopped at 20. The source ends up empty but keeps its own block.
TEST(ArrayAppendAll, MovesEveryElementAndGrowsOnceToTheSum) {
    Array<int> target;
    for (int i = 0; i < 10; ++i) {
        target.Append(i);
    }
    Array<int> source;
    for (int i = 10; i < 15; ++i) {
        source.Append(i);
    }
    target.AppendAll(source);
    EXPECT_EQ(target.GetCapacity(), 30);
    ASSERT_EQ(target.GetCount(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(*target.At(i), i);
    }
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(source.GetCapacity(), 10);
}

TEST(ArrayAppendAll, WithinCapacityDoesNotGrow) {
    Array<int> target(20);
    target.Append(1);
    Array<int> source;
    source.Append(2);
    target.AppendAll(source);
    EXPECT_EQ(target.GetCapacity(), 20);
    EXPECT_EQ(target.GetCount(), 2);
}

// Realloc takes the old block, its old size and the new size; a null block with size 0 is a first
// allocation. The caller owns the result and releases it with MemFree.
TEST(VectorDefaultReallocPolicy, AllocatesThenGrowsKeepingTheBytes) {
    char* block = static_cast<char*>(VectorDefaultReallocPolicy::Realloc(nullptr, 0, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    block = static_cast<char*>(VectorDefaultReallocPolicy::Realloc(block, 4, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    MemFree(block);
}

TEST(ByteString, GetAtIsZeroOutsideTheLetters) {
    ByteString s("abc");
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(s.GetAt(0), 'a');
    EXPECT_EQ(s.GetAt(2), 'c');
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(35), 0);
    EXPECT_EQ(ByteString().GetAt(0), 0);
}

// Even a new string has a readable terminator at index 0. Bytes are unsigned, so 0xE4 compares as
// 228 and not as a negative char.
TEST(ByteString, AppendCharOnEmptyTerminatesBehindTheNewByte) {
    ByteString s;
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetData()[0], 0);
    s.AppendChar(0xE4);
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(s.GetData()[0], 0xE4);
    EXPECT_EQ(s.GetData()[1], 0);
}

TEST(ByteString, LengthAndAssignKeepTheTerminator) {
    ByteString s("hello");
    s.SetLength(2);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetData()), "he");
    // The count decides, not the terminator of the source: only "xy" is taken from "xyz", and a
    // new terminator is written behind it.
    s.Assign(reinterpret_cast<const unsigned char*>("xyz"), 2);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetData()), "xy");
    s.Clear();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetData()), "");
    // The longest word fits with its terminator.
    const char* longest = "abcdefghijklmnopqrstuvwxyzabcdefghi";
    s.Assign(longest);
    EXPECT_EQ(s.GetLength(), 35);
    EXPECT_EQ(s.GetAt(34), 'i');
    EXPECT_EQ(s.GetData()[35], 0);
}

TEST(ByteString, WritesBeyondTheLimitAreRefusedAndChangeNothing) {
    const std::string longest(ByteString::kMaxLength, 'w');
    const std::string tooLong(ByteString::kMaxLength + 1, 'x');
    ByteString full(longest.c_str());
    ASSERT_EQ(full.GetLength(), 35);
    const struct {
        const char* name;
        bool (*write)(ByteString&);
    } rows[] = {
        {"append a 36th byte", [](ByteString& s) { return s.AppendChar('x'); }},
        {"length 36", [](ByteString& s) { return s.SetLength(36); }},
        {"negative length", [](ByteString& s) { return s.SetLength(-1); }},
        {"byte at the terminator", [](ByteString& s) { return s.SetAt(35, 'x'); }},
        {"byte on the length field", [](ByteString& s) { return s.SetAt(37, 'x'); }},
        {"negative position", [](ByteString& s) { return s.SetAt(-1, 'x'); }},
        {"assign 36 bytes",
         [](ByteString& s) {
             // Only the first byte is 'x', the rest are zero. The refusal must therefore come from
             // the count of 36, not from the length of the text in the buffer.
             const unsigned char bytes[40] = {'x'};
             return s.Assign(bytes, 36);
         }},
        {"assign a C string of 36",
         [](ByteString& s) { return s.Assign(std::string(36, 'x').c_str()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy of the full string, so one row cannot influence the
        // next.
        ByteString s(full);
        EXPECT_FALSE(row.write(s));
        EXPECT_EQ(s.GetLength(), 35);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetData())), longest);
    }
    // A constructor has no result to return, so text that is too long leaves the string empty
    // instead of cut off.
    EXPECT_EQ(ByteString(tooLong.c_str()).GetLength(), 0);
    ByteString s;
    // SetAt is bounded by the limit of 35, not by the current length, so a byte may be stored
    // ahead of the end. SetLength then brings it into the string without wiping it.
    EXPECT_TRUE(s.SetAt(34, 'z'));
    EXPECT_TRUE(s.SetLength(35));
    EXPECT_EQ(s.GetAt(34), 'z');
}

TEST(ByteString, CopiesAreIndependent) {
    ByteString a("word");
    ByteString b(a);
    b.SetAt(0, 'c');
    EXPECT_EQ(a.GetAt(0), 'w');
    EXPECT_EQ(b.GetAt(0), 'c');
    a = b;
    EXPECT_EQ(a.GetAt(0), 'c');
    EXPECT_EQ(a.GetLength(), 4);
}

// The start position is included in the search and the result counts from the beginning of the
// string: 'b' from 2 is found at 4. Starting at the length finds nothing.
TEST(ByteString, FindFromAPosition) {
    ByteString s("abcab");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find('a', 5), -1);
}

}  // namespace
