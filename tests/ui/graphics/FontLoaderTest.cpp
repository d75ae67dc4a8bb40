/*
 * Turns font names into Qt application fonts, and combines a kind, its configured value and the
 * caller's wishes into a font, checking the result at each stage. The fixture gives each test a
 * fresh context and loader; tests first write configuration or set the dpi on the context and then
 * ask the loader, which reads both at the time of the call. LoadFont and UnloadFont return true on
 * failure, so EXPECT_FALSE marks success. The mapping of families is tested alone at the end,
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <memory>

#include "support/ui/TestFonts.h"
#include "ui/config/Config.h"
#include "ui/graphics/FontLoader.h"

namespace {

using zorvo::test::TestFontContext;
using zorvo::test::TestFontFamily;

// SetUp asserts that the support code reports the same family, so the tests can compare with this
// constant directly.
constexpr const char* kFamily = "DejaVu Sans";

class FontLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        ASSERT_EQ(TestFontFamily(), kFamily);
        context = std::make_unique<TestFontContext>();
        loader = new ZvFontLoader(context.get());
    }

    // The loader works through a raw pointer to the context, so it goes while the context still
    // exists. One test has already released it by then, so a second Release must be harmless.
    void TearDown() override { loader.Release(); }

    // The configured value of every kind, in points so that no screen enters.
    void ConfigureEveryKind() {
        // The keys follow the order of kinds 0 to 6, each with a size of its own from 10 to 16, so
        // a lookup under the wrong key shows as a wrong number. The star leaves the family to the
        // UI font; the optional third part holds b for bold and i for italic.
        ZvConfig& config = context->Config();
        config.SetValue("font.text", "*;10pt");
        config.SetValue("font.choicelist", "*;11pt");
        config.SetValue("font.choicelist.default", "*;12pt;b");
        config.SetValue("font.choicelist.bubble", "*;13pt;i");
        config.SetValue("font.keytext.small", "*;14pt");
        config.SetValue("font.keytext.med", "*;15pt");
        config.SetValue("font.keytext.large", "*;16pt;bi");
    }

    // Declared before the loader so that it is destroyed after it.
    std::unique_ptr<TestFontContext> context;
    RefPtr<ZvFontLoader> loader;
};

TEST_F(FontLoaderTest, ANameIsLoadedOnceInAnyLetterCase) {
    EXPECT_EQ(loader->GetFontId("DejaVuSans"), -1);
    EXPECT_FALSE(loader->LoadFont("DejaVuSans"));
    const int id = loader->GetFontId("dejavusans");
    EXPECT_NE(id, -1);
    EXPECT_EQ(loader->GetFontFamily("DejaVuSans"), kFamily);
    EXPECT_EQ(loader->GetFontFamilies("DEJAVUSANS"), QStringList{kFamily});

    // A second load in another letter case succeeds without registering again: the id stays, and
    // the list holds one name, in lower case.
    EXPECT_FALSE(loader->LoadFont("DEJAVUSANS"));
    EXPECT_EQ(loader->GetFontId("DejaVuSans"), id);
    EXPECT_EQ(loader->GetLoadedFonts(), QStringList{"dejavusans"});
    // A name that already ends with the extension gets no second one.
    EXPECT_FALSE(loader->LoadFont("DejaVuSans-Bold.ttf"));
    EXPECT_EQ(loader->GetFontFamily("DEJAVUSANS-BOLD.TTF"), kFamily);
}

TEST_F(FontLoaderTest, FontsThatCannotBeLoadedFail) {
    // This file can be found but holds no font data, so its failure comes from Qt and not from the
    // search for the file.
    QFile broken(context->DataDir() + "Broken.ttf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    QDir(context->DataDir()).mkdir("sub");
    // A real font in a subfolder: the row for it fails because of the separator in the name, not
    // because the file is absent or bad.
    QFile::copy(context->DataDir() + "DejaVuSans.ttf", context->DataDir() + "sub/Inner.ttf");
    const struct {
        const char* name;
        QString font;
    } rows[] = {
        {"missing file", "Missing"},
        {"refused by Qt", "Broken"},
        {"empty name", ""},
        {"a path, not a name", "sub/Inner"},
        {"out of the data folder", "../DejaVuSans"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(loader->LoadFont(row.font));
        // A failed load must leave nothing behind, neither an id nor a family nor, after the loop,
        // an entry in the list.
        EXPECT_EQ(loader->GetFontId(row.font), -1);
        EXPECT_TRUE(loader->GetFontFamily(row.font).isEmpty());
    }
    EXPECT_TRUE(loader->GetLoadedFonts().isEmpty());
}

TEST_F(FontLoaderTest, UnloadingRemovesTheFontAndFailsForNamesNotLoaded) {
    ASSERT_FALSE(loader->LoadFont("DejaVuSans-Bold"));
    // Taken before unloading, since the loader answers -1 afterwards and Qt could no longer be
    // asked about this font.
    const int id = loader->GetFontId("DejaVuSans-Bold");
    EXPECT_FALSE(loader->UnloadFont("dejavusans-BOLD"));
    EXPECT_EQ(loader->GetFontId("DejaVuSans-Bold"), -1);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
    EXPECT_TRUE(loader->UnloadFont("DejaVuSans-Bold"));
    EXPECT_TRUE(loader->UnloadFont("Never"));
}

TEST_F(FontLoaderTest, TheLoaderRemovesOnlyItsOwnFontsWhenItGoes) {
    // Registered with Qt directly, past the loader, which therefore must not remove it.
    const int others =
        QFontDatabase::addApplicationFont(context->DataDir() + "DejaVuSans-Bold.ttf");
    ASSERT_NE(others, -1);
    ASSERT_FALSE(loader->LoadFont("DejaVuSans"));
    const int own = loader->GetFontId("DejaVuSans");
    loader.Release();
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(own).isEmpty());
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(others), QStringList{kFamily});
    // Qt's font database belongs to the whole process, so a font left registered would carry over
    // into later tests.
    QFontDatabase::removeApplicationFont(others);
}

TEST_F(FontLoaderTest, TheUsersDataCopyOfAFontComesFirst) {
    const QString userData = context->Config().GetValue("dir.user") + "data/";
    ASSERT_TRUE(QDir().mkpath(userData));
    // Own.ttf is put in the user's data folder alone, while DejaVuSans.ttf is expected from the
    // context's folder, so the search has to cover both. A name found in neither gives an empty
    // path.
    ASSERT_TRUE(QFile::copy(context->DataDir() + "DejaVuSans.ttf", userData + "Own.ttf"));
    EXPECT_EQ(loader->GetFontFilePath("Own"), userData + "Own.ttf");
    EXPECT_EQ(loader->GetFontFilePath("DejaVuSans"), context->DataDir() + "DejaVuSans.ttf");
    EXPECT_TRUE(loader->GetFontFilePath("Missing").isEmpty());
    EXPECT_FALSE(loader->LoadFont("Own"));
}

TEST_F(FontLoaderTest, EachKindIsItsConfiguredFontCompletedFromTheUiFont) {
    ConfigureEveryKind();
    // Kinds 9 and -1 have no value of their own and fall back to font.text, hence 10 points.
    const struct {
        int kind;
        int points;
        bool bold;
        bool italic;
    } rows[] = {
        {0, 10, false, false}, {1, 11, false, false}, {2, 12, true, false},
        {3, 13, false, true},  {4, 14, false, false}, {5, 15, false, false},
        {6, 16, true, true},   {9, 10, false, false}, {-1, 10, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // An empty family and a size of -1 leave both to the configuration; unit 2 is points.
        const RefPtr<ZvFont> font = loader->CreateFont(row.kind, QString(), -1, 2);
        const QFont& made = font->GetQFont();
        EXPECT_EQ(made.family(), kFamily);
        EXPECT_EQ(made.pointSize(), row.points);
        EXPECT_EQ(made.bold(), row.bold);
        EXPECT_EQ(made.italic(), row.italic);
        // The strategy is a set of flags, so the bit is masked out instead of comparing the whole
        // value.
        EXPECT_TRUE(made.styleStrategy() & QFont::PreferAntialias);
    }
    // Without a kind the font is that of kind 0.
    EXPECT_EQ(loader->CreateFont(QString(), -1, 2)->GetQFont().pointSize(), 10);
}

TEST_F(FontLoaderTest, AStyleFontIsItsKindInPoints) {
    ConfigureEveryKind();
    // At 96 dpi pixels and points differ: 20 pixels would be 20 * 72 / 96 = 15 points, so the
    // expected 20 proves the unit.
    context->SetDpi(96);
    const struct {
        const char* name;
        int style;
        int size;
        int points;
        bool bold;
    } rows[] = {
        {"style 1, the choice list's", 1, -1, 11, false},
        {"style 2, its default word's", 2, -1, 12, true},
        {"style 3, its bubble's", 3, -1, 13, false},
        {"a size is points, not pixels", 1, 20, 20, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QFont made = loader->GetStyleFont(row.style, QString(), row.size, 0x7f)->GetQFont();
        EXPECT_EQ(made.pointSize(), row.points);
        EXPECT_EQ(made.bold(), row.bold);
        EXPECT_EQ(made.family(), kFamily);
    }
}

TEST_F(FontLoaderTest, TheCallersSizeReplacesTheConfiguredOneInItsUnit) {
    ConfigureEveryKind();
    // A twip is a twentieth of a point, so 240 give 12. At 96 dpi, 32 pixels give 32 * 72 / 96 =
    // 24 points; with a dpi of 0 that division is impossible and the UI font's size is used. A
    // size of 0 keeps the 16 points configured for kind 6.
    const struct {
        const char* name;
        int size;
        int unit;
        int dpi;
        int points;
    } rows[] = {
        {"240 twips", 240, 1, 96, 12},
        {"32 pixels at 96 dpi", 32, 0, 96, 24},
        {"pixels without a resolution: the UI font's size", 32, 0, 0, 12},
        {"points", 9, 2, 96, 9},
        {"another unit is points", 9, 7, 96, 9},
        {"no size: the configured one", 0, 1, 96, 16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context->SetDpi(row.dpi);
        const RefPtr<ZvFont> font = loader->CreateFont(6, QString(), row.size, row.unit);
        EXPECT_EQ(font->GetQFont().pointSize(), row.points);
        // The caller's size replaces the size alone; bold still comes from the configured value.
        EXPECT_TRUE(font->GetQFont().bold());
    }
}

TEST_F(FontLoaderTest, DefaultFamiliesEndAsTheUiFontsFamily) {
    ZvConfig& config = context->Config();
    config.SetValue("font.text", "*;10pt");
    context->SetFont(QFont(kFamily, 12));
    // A caller's family wins over the configured one, unless it is a DroidSans name, which counts
    // as no family. The configured family is next, and a star there ends at the UI font. The faces
    // need not be installed, because QFont::family() returns the requested name.
    const struct {
        const char* name;
        QString configured;
        QString caller;
        QString family;
    } rows[] = {
        {"configured *", "*;10pt", "", kFamily},
        {"configured family", "Other Face;10pt", "", "Other Face"},
        {"caller DroidSans Bold", "*;10pt", "DroidSans Bold", kFamily},
        {"caller DroidSans over a configured family", "Other Face;10pt", "droidsans", "Other Face"},
        {"caller family", "*;10pt", "Caller Face", "Caller Face"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        config.SetValue("font.text", row.configured);
        EXPECT_EQ(loader->CreateFont(0, row.caller, -1, 2)->GetQFont().family(), row.family);
    }
}

TEST_F(FontLoaderTest, AMissingOrUnparsableValueGivesThePlainUiFont) {
    // The bare 16 cannot be parsed as a font value, so its number is not taken as a size either.
    for (const char* value : {"", "16"}) {
        SCOPED_TRACE(value);
        context->Config().SetValue("font.choicelist.default", value);
        const QFont made = loader->CreateFont(2, QString(), -1, 2)->GetQFont();
        EXPECT_EQ(made.family(), kFamily);
        EXPECT_EQ(made.pointSize(), TestFontContext::kUiFontPoints);
        EXPECT_FALSE(made.bold());
    }
    // Both flags start set to show what the call touches: with the value still at 16 from the
    // loop, bold is cleared while antialias survives.
    ZvFontRequest request;
    request.antialias = true;
    request.bold = true;
    loader->GetConfiguredFont(2, request);
    EXPECT_TRUE(request.family.isEmpty());
    EXPECT_EQ(request.pointSize, 0);
    EXPECT_FALSE(request.bold);
    EXPECT_TRUE(request.antialias);
}

TEST(FontFamilyTest, ThePlatformsDefaultFamilyMapsToNone) {
    // The match is on the start of the name and ignores case: droidsans-mono maps to none, but a
    // space inside the word or text before it keeps the family.
    const struct {
        QString family;
        QString mapped;
    } rows[] = {
        {"DroidSans", ""},
        {"DroidSans Bold", ""},
        {"droidsans-mono", ""},
        {"Droid Sans", "Droid Sans"},
        {"MyDroidSans", "MyDroidSans"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.family.toStdString());
        EXPECT_EQ(MapFontFamily(row.family), row.mapped);
        // An empty family counts as the default too, so both functions agree on each row.
        EXPECT_EQ(IsDefaultFontFamily(row.family), row.mapped.isEmpty());
    }
}

}  // namespace
