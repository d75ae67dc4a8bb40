/*
 * Checks how a key bubble takes its times, curves and glow from the configuration, how the glow is
 * cached, and how it is painted. The fixture writes a glow.png into the fake context's image
 * folder; SetGlowImage loads, tints and scales it, and the tests read the outcome from the image
 * cache, the context's list of loads and rendered pixels. Cache keys and tint strength are also
 * checked alone, without a context. Values are set before a bubble is made, or announced with
 * NotifyObservers afterwards, and animations are stepped with the fixture's clock. The last test
 * examines the generated glow image itself.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <string>

#include "TestBubbles.h"
#include "support/GeneratedData.h"
#include "support/ui/AnimationClock.h"
#include "support/ui/FakePanelContext.h"
#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/config/Config.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::DeliverCompletions;
using zorvo::test::FakePanelContext;

// The alpha lies below opaque on purpose: it shows up in the cache key as a decimal 192, yet the
// tint made from it is opaque.
const QColor kTrace(0x55, 0xE0, 0xFF, 192);

// Key bubbles over the fake context, whose image folder holds a 64 x 64 glow of one colour.
struct KeyBubbleFixture : ::testing::Test {
    KeyBubbleFixture() : context(new FakePanelContext()) { WriteGlow(Qt::white); }
    // Overwrites the glow in the fixture's own context, so call it before the first SetGlowImage;
    // a glow already cached would be served instead of the new file. A failed save is reported but
    // ends only this helper, not the test that called it.
    void WriteGlow(const QColor& color) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(context->ImageFolder() + "/glow.png")));
    }
    RefPtr<ZvKeyTapBubbleWidget> Make() { return new ZvKeyTapBubbleWidget(context.Get()); }
    ZvConfig& Config() { return context->Config(); }

    // Members are destroyed in reverse order: the scene goes first, then the context, and the
    // clock last.
    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
};

// The configured times are clamped to 0 to 20000 ms: 30000 becomes 20000 and -5 becomes 0. Text
// that is no number counts as 0 and does not bring back the built-in 150.
TEST_F(KeyBubbleFixture, TimesAndCurvesComeFromTheConfigurationWithinTwentySeconds) {
    const struct {
        const char* name;
        const char* show;
        const char* hide;
        int toShown;
        int toHidden;
    } rows[] = {
        {"built-in", nullptr, nullptr, 0, 150},
        {"a hide of 30000 ms", "40", "30000", 40, 20000},
        {"negative times", "-5", "-1", 0, 0},
        {"not numbers", "soon", "later", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The built-in row has to stay first, because values set by one row remain in the shared
        // configuration for all later rows.
        if (row.show != nullptr) {
            Config().SetValue("bubble.key.ms.show", row.show);
            Config().SetValue("bubble.key.ms.hide", row.hide);
        }
        const RefPtr<ZvKeyTapBubbleWidget> bubble = Make();
        const ZvToggleEffect& effect = *bubble->GetToggleEffect();
        // The second state is the shown one, with value 1, and the first is the hidden one, with
        // value 0, so the show time is the duration of the second state.
        EXPECT_EQ(effect.GetSecondState()->GetDuration(), row.toShown);
        EXPECT_EQ(effect.GetFirstState()->GetDuration(), row.toHidden);
        EXPECT_EQ(effect.GetSecondState()->GetEasing(), QEasingCurve::Linear);
        EXPECT_EQ(effect.GetFirstState()->GetEasing(), QEasingCurve::OutQuad);
        EXPECT_EQ(effect.GetSecondState()->GetValue(), QVariant(1.0f));
        EXPECT_EQ(effect.GetFirstState()->GetValue(), QVariant(0.0f));
        // The automatic hide is a timer on the shown state, with a fixed interval that the
        // configured times do not change.
        EXPECT_EQ(effect.GetSecondState()->GetAutoToggleTimer().interval(),
                  ZvKeyTapBubbleWidget::kAutoHideMs);
        EXPECT_TRUE(effect.IsFirst());
        EXPECT_EQ(bubble->GetLevel(), 0.0);
        EXPECT_FALSE(bubble->IsRotationEffect());
    }
    Config().SetValue("bubble.key.effect.rotation.enable", "true");
    EXPECT_TRUE(Make()->IsRotationEffect());
}

// An invalid colour leaves the bare name. A valid one adds its #rrggbb, and an alpha below 255
// follows in decimal with no separator, so alpha 0 on black gives "#000000" and then "0".
// Transparent black is therefore kept apart from no colour at all.
TEST(GlowImageKeyTest, TheKeyNamesTheColourAndAnAlphaBelowOpaque) {
    const struct {
        QColor color;
        const char* key;
    } rows[] = {
        {QColor(), "glow"},
        {kTrace, "glow-#55e0ff192"},
        {QColor(0x55, 0xE0, 0xFF), "glow-#55e0ff"},
        {QColor(0, 0, 0, 0), "glow-#0000000"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ZvKeyTapBubbleWidget::GlowImageKey("glow", row.color), row.key) << row.key;
    }
}

// Alpha 100 gains 60 and becomes 160, 150 gains 90 and becomes 240, while 200 would reach 320 and
// stops at 255. Zero stays zero, so a fully transparent colour gives no tint.
TEST(GlowImageKeyTest, TheTintIsSixtyPercentStrongerUpToOpaque) {
    const struct {
        int alpha;
        int tint;
    } rows[] = {{200, 255}, {192, 255}, {100, 160}, {150, 240}, {0, 0}};
    for (const auto& row : rows) {
        const QColor tint = ZvKeyTapBubbleWidget::TintColor(QColor(10, 20, 30, row.alpha));
        EXPECT_EQ(tint.alpha(), row.tint) << row.alpha;
        // QColor::rgb() reports an opaque value whatever the alpha, so this compares red, green
        // and blue only.
        EXPECT_EQ(tint.rgb(), QColor(10, 20, 30).rgb());
    }
}

TEST_F(KeyBubbleFixture, ColorizingOffKeysThePlainNameAndKeepsTheFileUntinted) {
    Config().SetValue("image.glow.colorize.enable", "false");
    const RefPtr<ZvKeyTapBubbleWidget> bubble = Make();
    ASSERT_TRUE(bubble->SetGlowImage("glow", QSize(40, 60), kTrace));
    const RefPtr<ZvImageCache> cache = context->GetImageCache();
    ASSERT_TRUE(cache->Find("glow"));
    EXPECT_TRUE(cache->Find("glow:40,60"));
    // The trace colour was passed in, yet no entry carries it: with colorizing off the colour
    // takes no part in the key.
    EXPECT_FALSE(cache->Find("glow-#55e0ff192"));
    EXPECT_EQ(cache->Find("glow")->GetImage().pixel(32, 32), QColor(Qt::white).rgba());
}

TEST_F(KeyBubbleFixture, TheTintedGlowIsCachedByItsColourAndPerSize) {
    const RefPtr<ZvKeyTapBubbleWidget> bubble = Make();
    ASSERT_TRUE(bubble->SetGlowImage("glow", QSize(40, 60), kTrace));
    const RefPtr<ZvImageCache> cache = context->GetImageCache();
    const RefPtr<ZvBitmap> tinted = cache->Find("glow-#55e0ff192");
    ASSERT_TRUE(tinted);
    // Alpha 192 + 115 is clamped to opaque; the file's alpha is the shape.
    EXPECT_EQ(tinted->GetImage().pixel(10, 10), QColor(0x55, 0xE0, 0xFF).rgba());
    // The tinted entry keeps the file's full size, since it is the source from which every
    // requested size is scaled.
    EXPECT_EQ(tinted->GetSize(), QSize(64, 64));
    const RefPtr<ZvBitmap> sized = cache->Find("glow-#55e0ff192:40,60");
    ASSERT_TRUE(sized);
    // The bubble holds the very bitmap of the cache entry, not a copy of it.
    EXPECT_EQ(sized, bubble->GetGlowImage());
    EXPECT_TRUE(sized->HasPixmap());
    EXPECT_TRUE(sized->GetImage().isNull()) << "only the pixmap stays";
    EXPECT_EQ(sized->GetSize(), QSize(40, 60));
}

TEST_F(KeyBubbleFixture, ASecondRequestHitsBothCacheLevels) {
    const RefPtr<ZvKeyTapBubbleWidget> first = Make();
    ASSERT_TRUE(first->SetGlowImage("glow", QSize(40, 60), kTrace));
    EXPECT_EQ(context->imageLoads.size(), 1u);

    // The same size: the pixmap itself.
    const RefPtr<ZvKeyTapBubbleWidget> second = Make();
    ASSERT_TRUE(second->SetGlowImage("glow", QSize(40, 60), kTrace));
    EXPECT_EQ(second->GetGlowImage(), first->GetGlowImage());
    // Another size: scaled from the cached tinted image, not loaded again.
    ASSERT_TRUE(second->SetGlowImage("glow", QSize(20, 30), kTrace));
    EXPECT_EQ(second->GetGlowImage()->GetSize(), QSize(20, 30));
    EXPECT_EQ(context->imageLoads.size(), 1u);
    // Another colour is another image.
    ASSERT_TRUE(second->SetGlowImage("glow", QSize(20, 30), QColor(Qt::red)));
    // The size 20 x 30 is cached by now, but only under the trace colour's key. Opaque red makes
    // the key "glow-#ff0000", which neither cache level knows, so the file is read again.
    EXPECT_EQ(context->imageLoads.size(), 2u);
}

// Unless both width and height are positive, the glow keeps the file's 64 x 64, as (0, 0) and (-1,
// 30) show. Such requests alternate with a real size because they use the full-size entry
// directly: it must still have an image to scale from afterwards. One load has to serve all four
// rows.
TEST_F(KeyBubbleFixture, ARequestWithoutASizeLeavesLaterSizesLoadable) {
    const RefPtr<ZvKeyTapBubbleWidget> bubble = Make();
    const struct {
        QSize size;
        QSize made;
    } rows[] = {
        {QSize(0, 0), QSize(64, 64)},
        {QSize(40, 60), QSize(40, 60)},
        {QSize(-1, 30), QSize(64, 64)},
        {QSize(40, 60), QSize(40, 60)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size.width());
        ASSERT_TRUE(bubble->SetGlowImage("glow", row.size, kTrace));
        EXPECT_EQ(bubble->GetGlowImage()->GetSize(), row.made);
    }
    EXPECT_EQ(context->imageLoads.size(), 1u);
}

TEST_F(KeyBubbleFixture, AGlowThatCannotLoadFails) {
    // With the cache the failed request leaves no glow.
    const RefPtr<ZvKeyTapBubbleWidget> cached = Make();
    ASSERT_TRUE(cached->SetGlowImage("glow", QSize(40, 60), kTrace));
    EXPECT_FALSE(cached->SetGlowImage("missing", QSize(40, 60), kTrace));
    // After a failure the earlier glow is gone as well, so a caller cannot rely on the old picture
    // when the cache is on.
    EXPECT_FALSE(cached->GetGlowImage());

    // Without one the previous glow stays, and every bubble loads its own.
    RefPtr<FakePanelContext> uncachedContext(new FakePanelContext());
    // Set before the bubble below is made, and in a separate context, so that the fixture's cache
    // plays no part.
    uncachedContext->Config().SetValue("cache.loaded.images.enabled", "false");
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // WriteGlow reaches only the fixture's context, so the second context gets its file here.
    ASSERT_TRUE(image.save(QString::fromStdString(uncachedContext->ImageFolder() + "/glow.png")));
    const RefPtr<ZvKeyTapBubbleWidget> plain(new ZvKeyTapBubbleWidget(uncachedContext.Get()));
    ASSERT_TRUE(plain->SetGlowImage("glow", QSize(40, 60), kTrace));
    const RefPtr<ZvBitmap> kept = plain->GetGlowImage();
    EXPECT_FALSE(plain->SetGlowImage("missing", QSize(40, 60), kTrace));
    EXPECT_EQ(plain->GetGlowImage(), kept);
    ASSERT_TRUE(plain->SetGlowImage("glow", QSize(40, 60), kTrace));
    // The loads are glow, missing and glow again: a failed attempt is recorded too, and the
    // repeated request finds nothing cached.
    EXPECT_EQ(uncachedContext->imageLoads.size(), 3u);
    EXPECT_FALSE(uncachedContext->GetImageCache());
}

// A change of configuration puts a shown bubble straight back to level 0 with the new times,
// without running the hide animation and without reporting a completion.
TEST_F(KeyBubbleFixture, AConfigurationChangeWhileShownJumpsToHidden) {
    Config().SetValue("bubble.key.ms.show", "100");
    const RefPtr<ZvKeyTapBubbleWidget> bubble = Make();
    int completions = 0;
    QObject::connect(bubble.Get(), &ZvBubbleWidget::OnComplete, [&completions] { ++completions; });
    bubble->Show();
    clock.Advance(100);
    DeliverCompletions();
    ASSERT_TRUE(bubble->IsShown());
    Config().SetValue("bubble.key.ms.hide", "300");
    Config().NotifyObservers(false);
    EXPECT_EQ(bubble->GetLevel(), 0.0);
    EXPECT_TRUE(bubble->GetToggleEffect()->IsFirst());
    EXPECT_EQ(bubble->GetToggleEffect()->GetFirstState()->GetDuration(), 300);
    // Longer than the new hide time of 300 ms, so a hide that had been started after all would
    // have ended and been counted. The count also covers the show, whose arrival does not emit
    // OnComplete.
    clock.Advance(500);
    DeliverCompletions();
    EXPECT_EQ(completions, 0);
}

TEST_F(KeyBubbleFixture, TheGlowIsPaintedCentredAboveLevelZero) {
    // A red file separates replacing the colour from multiplying it: the tinted row expects
    // #55e0ff at the centre, where a product with red would leave only #550000.
    WriteGlow(QColor(0xFF, 0, 0));
    const struct {
        const char* name;
        bool colorize;
        QRgb centre;
    } rows[] = {
        {"untinted", false, qRgb(0xFF, 0, 0)},
        {"tinted", true, qRgb(0x55, 0xE0, 0xFF)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Config().SetValue("image.glow.colorize.enable", row.colorize ? "true" : "false");
        const RefPtr<ZvKeyTapBubbleWidget> bubble = Make();
        scene.addItem(bubble.Get());
        bubble->setGeometry(0, 0, 100, 100);
        // The two rows share one cache but use different keys, "glow" and "glow-#55e0ff192", so
        // the untinted picture of the first row cannot serve the second.
        ASSERT_TRUE(bubble->SetGlowImage("glow", QSize(40, 60), kTrace));
        auto render = [this] {
            QImage image(100, 100, QImage::Format_ARGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
            return image;
        };
        bubble->SetLevel(0.0);
        const QImage hidden = render();
        EXPECT_EQ(hidden.pixel(50, 50), qRgb(0, 0, 0));
        bubble->SetLevel(1.0);
        const QImage shown = render();
        // The glow spans (30, 20) to (70, 80).
        EXPECT_EQ(shown.pixel(50, 50), row.centre);
        EXPECT_EQ(shown.pixel(31, 21), row.centre);
        EXPECT_EQ(shown.pixel(68, 78), row.centre);
        // These four points lie two pixels outside each edge, the two before them just inside
        // opposite corners. Together they pin both size and centring, with (100 - 40) / 2 = 30 and
        // (100 - 60) / 2 = 20 as the top left corner.
        EXPECT_EQ(shown.pixel(28, 50), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(72, 50), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(50, 18), qRgb(0, 0, 0));
        EXPECT_EQ(shown.pixel(50, 82), qRgb(0, 0, 0));
        // Takes the bubble out of the scene before its last reference goes, and leaves the scene
        // empty for the next row.
        scene.removeItem(bubble.Get());
    }
}

// The alpha falls from 255 at (32, 32) to about nothing 32 pixels away. Half way, at x = 48, half
// of 255 is 127.5, which the band of 124 to 132 encloses with room for rounding.
TEST(GeneratedGlowTest, TheDataFoldersGlowIsWhiteFadingFromTheCentreToTheRim) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    const QImage glow(QString::fromStdString(zorvo::test::GeneratedDataDir() + "/images/glow.png"));
    ASSERT_FALSE(glow.isNull());
    EXPECT_EQ(glow.size(), QSize(64, 64));
    const struct {
        const char* name;
        int x, y;
        int low, high;
    } rows[] = {
        {"the centre", 32, 32, 255, 255},   {"beside it", 31, 31, 255, 255},
        {"half way out", 48, 32, 124, 132}, {"the rim", 0, 32, 0, 8},
        {"a corner", 0, 0, 0, 0},           {"another corner", 63, 63, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QColor pixel = glow.pixelColor(row.x, row.y);
        EXPECT_GE(pixel.alpha(), row.low);
        EXPECT_LE(pixel.alpha(), row.high);
        // A fully transparent pixel has no visible colour, so its red, green and blue are not
        // checked.
        if (pixel.alpha() > 0) {
            EXPECT_EQ(pixel.rgb(), qRgb(255, 255, 255));
        }
    }
    // Falling all the way: each step outwards is no brighter.
    for (int x = 33; x < 64; ++x) {
        EXPECT_LE(qAlpha(glow.pixel(x, 32)), qAlpha(glow.pixel(x - 1, 32))) << x;
    }
}

}  // namespace
