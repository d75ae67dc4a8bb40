#include "search/ShapeMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dbm/Keyboard.h"
#include "engine/search/SearchFixture.h"
#include "runtime/Array.h"

namespace zorvo::test {
namespace {

using search::ShapePoint;

float Gap(const ShapePoint& a, const ShapePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::vector<ShapePoint> Resampled(const std::vector<ShapePoint>& path, int n) {
    std::vector<ShapePoint> out(size_t(std::max(n, 1)));
    const int written = search::ResamplePath(path.data(), int(path.size()), out.data(), n);
    out.resize(size_t(written));
    return out;
}

// Equal steps along the path, whatever the corners: the first and last points are the path's,
// and every step between neighbours is the path's length over n - 1.
TEST(ShapeMatchTest, ResamplingSpacesThePointsEquallyAlongThePath) {
    const struct {
        const char* name;
        std::vector<ShapePoint> path;
        int n;
        float length;
    } rows[] = {
        {"one stroke", {{0, 0}, {90, 0}}, 10, 90},
        {"a corner on no step", {{0, 0}, {30, 0}, {30, 40}}, 8, 70},
        {"uneven strokes", {{10, 10}, {11, 10}, {11, 60}, {-39, 60}}, 33, 101},
        {"a repeated point", {{0, 0}, {0, 0}, {0, 64}}, 5, 64},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ShapePoint> out = Resampled(row.path, row.n);
        ASSERT_EQ(int(out.size()), row.n);
        EXPECT_EQ(Gap(out.front(), row.path.front()), 0.0f);
        EXPECT_EQ(Gap(out.back(), row.path.back()), 0.0f);
        float walked = 0;
        for (size_t i = 1; i < out.size(); ++i) {
            walked += Gap(out[i - 1], out[i]);
        }
        // Steps across a corner cut it, so the resampled length is at most the path's.
        EXPECT_LE(walked, row.length + 1e-3f);
        // Every resampled point lies on the path at its share of the length: along a straight
        // path the steps are exactly equal.
        if (row.path.size() == 2) {
            for (size_t i = 1; i < out.size(); ++i) {
                EXPECT_NEAR(Gap(out[i - 1], out[i]), row.length / float(row.n - 1), 1e-3f) << i;
            }
        }
    }
    // The corner of the L is met exactly when it falls on a step: 70 / 7 = 10 a step.
    const std::vector<ShapePoint> l = Resampled({{0, 0}, {30, 0}, {30, 40}}, 8);
    EXPECT_NEAR(l[3].x, 30, 1e-3f);
    EXPECT_NEAR(l[3].y, 0, 1e-3f);
    EXPECT_NEAR(l[4].x, 30, 1e-3f);
    EXPECT_NEAR(l[4].y, 10, 1e-3f);
}

TEST(ShapeMatchTest, ResamplingRefusesWhatItCannotHoldAndRepeatsAPointPath) {
    const std::vector<ShapePoint> path = {{1, 2}, {5, 2}};
    ShapePoint out[search::kShapeMaxPoints + 1];
    EXPECT_EQ(search::ResamplePath(path.data(), 0, out, 8), 0);
    EXPECT_EQ(search::ResamplePath(path.data(), 2, out, 0), 0);
    EXPECT_EQ(search::ResamplePath(path.data(), 2, out, search::kShapeMaxPoints + 1), 0);
    EXPECT_EQ(search::ResamplePath(nullptr, 2, out, 8), 0);
    EXPECT_EQ(search::ResamplePath(path.data(), 2, out, search::kShapeMaxPoints),
              search::kShapeMaxPoints);
    // A tap: one point, or many at the same place.
    for (const std::vector<ShapePoint>& still :
         {std::vector<ShapePoint>{{7, 9}}, std::vector<ShapePoint>{{7, 9}, {7, 9}, {7, 9}}}) {
        const std::vector<ShapePoint> copies = Resampled(still, 6);
        ASSERT_EQ(copies.size(), 6u);
        for (const ShapePoint& p : copies) {
            EXPECT_EQ(p.x, 7.0f);
            EXPECT_EQ(p.y, 9.0f);
        }
    }
    // One point asked for: the start.
    const std::vector<ShapePoint> one = Resampled(path, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 1.0f);
}

// The two channels part where they should: the same shape drawn elsewhere and larger is no shape
// distance but a location distance of the offset; another shape at the same place is both.
TEST(ShapeMatchTest, ShapeIgnoresPlaceAndSizeWhileLocationMeasuresThem) {
    constexpr int n = 32;
    constexpr float side = 100;
    const std::vector<ShapePoint> zig = Resampled({{0, 0}, {40, 30}, {80, 0}}, n);
    std::vector<ShapePoint> moved = zig;
    for (ShapePoint& p : moved) {
        p.x = 1.5f * p.x + 20;
        p.y = 1.5f * p.y - 15;
    }
    const std::vector<ShapePoint> shifted = [&] {
        std::vector<ShapePoint> out = zig;
        for (ShapePoint& p : out) {
            p.x += 18;
        }
        return out;
    }();
    const std::vector<ShapePoint> line = Resampled({{0, 15}, {80, 15}}, n);

    EXPECT_NEAR(search::ShapeDistance(zig.data(), moved.data(), n, side), 0.0f, 1e-3f);
    EXPECT_NEAR(search::ShapeDistance(zig.data(), shifted.data(), n, side), 0.0f, 1e-3f);
    EXPECT_NEAR(search::LocationDistance(zig.data(), shifted.data(), n, 1), 18.0f, 1e-3f);
    EXPECT_NEAR(search::LocationDistance(zig.data(), shifted.data(), n, 3), 18.0f, 1e-3f);
    EXPECT_GT(search::LocationDistance(zig.data(), moved.data(), n, 1), 10.0f);
    EXPECT_GT(search::ShapeDistance(zig.data(), line.data(), n, side), 5.0f);
    // Symmetric, and the inputs stay as they were.
    EXPECT_FLOAT_EQ(search::ShapeDistance(zig.data(), line.data(), n, side),
                    search::ShapeDistance(line.data(), zig.data(), n, side));
    EXPECT_EQ(zig[n - 1].x, 80.0f);
    EXPECT_EQ(line[0].y, 15.0f);
    // The size it normalises to is the unit of the distance.
    EXPECT_NEAR(search::ShapeDistance(zig.data(), line.data(), n, 2 * side),
                2 * search::ShapeDistance(zig.data(), line.data(), n, side), 1e-2f);
}

TEST(ShapeMatchTest, NormalisingCentresAndScalesByTheLargerSide) {
    std::vector<ShapePoint> box = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
    search::NormaliseShape(box.data(), int(box.size()), 2);
    EXPECT_FLOAT_EQ(box[0].x, -1.0f);
    EXPECT_FLOAT_EQ(box[0].y, -0.5f);
    EXPECT_FLOAT_EQ(box[2].x, 1.0f);
    EXPECT_FLOAT_EQ(box[2].y, 0.5f);
    // All at one place: moved to the origin, not divided by nothing.
    std::vector<ShapePoint> dot = {{4, 5}, {4, 5}};
    search::NormaliseShape(dot.data(), int(dot.size()), 2);
    EXPECT_EQ(dot[1].x, 0.0f);
    EXPECT_EQ(dot[1].y, 0.0f);
}

// The ends of a trace are its surest part: an offset at the ends counts more than the same
// offset in the middle once the ends weigh more.
TEST(ShapeMatchTest, TheLocationDistanceWeighsTheEndsByTheEndWeight) {
    constexpr int n = 9;
    const std::vector<ShapePoint> base = Resampled({{0, 0}, {80, 0}}, n);
    std::vector<ShapePoint> endsOff = base;
    endsOff[0].y = endsOff[n - 1].y = 10;
    std::vector<ShapePoint> middleOff = base;
    middleOff[3].y = middleOff[5].y = 10;
    const float plainEnds = search::LocationDistance(base.data(), endsOff.data(), n, 1);
    const float plainMiddle = search::LocationDistance(base.data(), middleOff.data(), n, 1);
    EXPECT_NEAR(plainEnds, 20.0f / n, 1e-4f);
    EXPECT_NEAR(plainEnds, plainMiddle, 1e-4f);
    EXPECT_GT(search::LocationDistance(base.data(), endsOff.data(), n, 3),
              search::LocationDistance(base.data(), middleOff.data(), n, 3));
    // No weight below nothing: a negative end weight counts as 0, and the middle still counts.
    EXPECT_NEAR(search::LocationDistance(base.data(), endsOff.data(), n, -5), 0.0f, 1e-4f);
    EXPECT_GT(search::LocationDistance(base.data(), middleOff.data(), n, -5), 0.0f);
}

// Templates on the generated English keyboard.
class ShapeTemplateTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        WriteEnglishFiles();
        Start();
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
        ASSERT_TRUE(dbm->LoadKeyboards()) << FakeBridge::LogText();
    }
    const ZVDbm::Keyboard& Main() const { return dbm->GetKeyboard(ZVDbm::kMainKeyboard); }
    ShapePoint Centre(char c) const {
        const int key = Main().GetKeyForChar(uint8_t(c));
        ZVPoint p;
        Main().GetKeyCenter(key, p, true);
        return ShapePoint{float(p.x), float(p.y)};
    }
};

TEST_F(ShapeTemplateTest, AWordsCentresAreItsKeysOnceAPairAndWithoutKeylessLetters) {
    const struct {
        const char* letters;
        const char* keys;
    } rows[] = {
        {"hello", "helo"}, {"coffee", "cofe"}, {"a ", "a"}, {"it's", "it's"}, {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.letters);
        ShapePoint centres[search::kShapeMaxKeys];
        const int n =
            search::WordCentres(Main(), ByteString(row.letters), centres, search::kShapeMaxKeys);
        const std::string keys = row.keys;
        ASSERT_EQ(n, int(keys.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(Gap(centres[i], Centre(keys[size_t(i)])), 0.0f) << i;
        }
    }
    // The centres lie on the keys in design units, the trace's: two neighbours a key width
    // apart (the search's key width in those units).
    const float width = float(GetKeyboardBounds().keyWidth8);
    ASSERT_GT(width, 0);
    EXPECT_NEAR(Gap(Centre('f'), Centre('g')), width, 0.25f * width);
    // Room for fewer centres than keys: only as many are written.
    ShapePoint two[2];
    EXPECT_EQ(search::WordCentres(Main(), ByteString("world"), two, 2), 2);
}

TEST_F(ShapeTemplateTest, AWordsTemplateRunsFromItsFirstKeyToItsLastThroughTheOthers) {
    constexpr int n = 24;
    ShapePoint path[n];
    ASSERT_EQ(search::WordTemplate(Main(), ByteString("top"), path, n), n);
    EXPECT_LT(Gap(path[0], Centre('t')), 1e-3f);
    EXPECT_LT(Gap(path[n - 1], Centre('p')), 1e-3f);
    // o lies between t and p on the top row: the whole template does.
    for (const ShapePoint& p : path) {
        EXPECT_NEAR(p.y, Centre('t').y, 1e-3f);
    }
    // A one-key word is a point; a word without keys has no template.
    ASSERT_EQ(search::WordTemplate(Main(), ByteString("ooo"), path, n), n);
    EXPECT_LT(Gap(path[n - 1], Centre('o')), 1e-3f);
    EXPECT_EQ(search::WordTemplate(Main(), ByteString(" "), path, n), 0);
    EXPECT_EQ(search::WordTemplate(Main(), ByteString(""), path, n), 0);
    // Its own template is no distance from a word; another word's is.
    ShapePoint same[n];
    ASSERT_EQ(search::WordTemplate(Main(), ByteString("top"), same, n), n);
    ASSERT_EQ(search::WordTemplate(Main(), ByteString("top"), path, n), n);
    EXPECT_EQ(search::LocationDistance(path, same, n, 2), 0.0f);
    EXPECT_EQ(search::ShapeDistance(path, same, n, 100), 0.0f);
    ShapePoint zag[n];
    ASSERT_EQ(search::WordTemplate(Main(), ByteString("tv"), zag, n), n);
    EXPECT_GT(search::ShapeDistance(path, zag, n, 100), 10.0f);
}

}  // namespace
}  // namespace zorvo::test
