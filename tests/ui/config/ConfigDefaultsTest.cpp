/*
 * Checks the table of configuration defaults against the code that uses it. Each row must have a
 * unique key and a value that parses as its declared kind, and typed getters must read chosen
 * defaults as expected. The parser of kinds is also tried on values it has to refuse. Finally the
 * generated configuration file is compared with what a store filled from the table writes, then
 * read back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>

#include "support/GeneratedData.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"

namespace {

using zorvo::ConfigDefault;
using zorvo::ConfigKind;
using zorvo::IsValueOfKind;
using zorvo::kConfigDefaultCount;
using zorvo::kConfigDefaults;

// Gives each caller a fresh store filled from the table, so no test sees changes made by another.
RefPtr<ZvConfig> Defaults() {
    RefPtr<ZvConfig> config(new ZvConfig("ZorvoConfig.ini"));
    config->ApplyDefaults();
    return config;
}

TEST(ConfigDefaultsTest, EveryRowHasItsOwnKeyAndParsesAsItsKind) {
    QSet<QString> keys;
    for (const ConfigDefault& row : kConfigDefaults) {
        SCOPED_TRACE(row.key);
        ASSERT_NE(row.key, nullptr);
        ASSERT_NE(row.value, nullptr);
        EXPECT_FALSE(keys.contains(row.key));
        keys.insert(row.key);
        EXPECT_TRUE(IsValueOfKind(row.kind, row.value))
            << ConfigKindName(row.kind) << " " << row.value;
        // Compares addresses: the lookup must return the row in the table itself, not an equal
        // copy, which is why the loop takes its rows by reference.
        EXPECT_EQ(zorvo::FindConfigDefault(row.key), &row);
    }
    // All keys being different, the size of the set is the number of rows, so this holds the
    // declared count to the table.
    EXPECT_EQ(keys.size(), kConfigDefaultCount);
    EXPECT_EQ(zorvo::FindConfigDefault("KB.FPS"), nullptr);
    // Pins both ends of the table. A row added before the first or after the last has to be
    // entered here too.
    EXPECT_STREQ(kConfigDefaults[0].key, "bh");
    EXPECT_STREQ(kConfigDefaults[kConfigDefaultCount - 1].key, "settings.show.extra");
}

// The fallbacks passed to the getters differ from the expected results, such as 1 against 0.3 or
// black against white. A missing key or a value that does not parse therefore fails the test
// instead of passing by way of the fallback.
TEST(ConfigDefaultsTest, TheDefaultsReadAsTheirReadersExpect) {
    const RefPtr<ZvConfig> config = Defaults();
    ZvMargins margins;
    ASSERT_TRUE(config->GetMargins("choice.item.text.margin", margins, 1));
    EXPECT_EQ(margins.left, 150);
    EXPECT_EQ(margins.right, 150);
    EXPECT_EQ(margins.top, 20);
    EXPECT_EQ(margins.bottom, 25);
    EXPECT_EQ(margins.mode, 1);
    EXPECT_DOUBLE_EQ(config->GetDouble("kb.idle.transparency", 1), 0.3);
    EXPECT_EQ(config->GetColor("effect.warn.color", Qt::black), QColor(Qt::white));
    EXPECT_EQ(config->GetEasingCurve("choice.peekaboo.curve.show", QEasingCurve::Linear),
              QEasingCurve::OutQuint);
    EXPECT_TRUE(config->GetBool("effect.warn.enabled", false));
    EXPECT_FALSE(config->GetBool("panel.show.frame", true));
    ZvDims dims;
    ASSERT_TRUE(config->GetOrientationDims("choice.item.dims.min", 1, dims));
    EXPECT_EQ(dims.Resolve(480, 800), QSize(0, 120));
    ZvFontSpec font;
    ASSERT_TRUE(config->GetFont("font.choicelist.default", font));
    EXPECT_EQ(font.styles, ZvFontSpec::kBold);
    EXPECT_EQ(config->GetValue("dir.data"), "");
    EXPECT_EQ(config->GetValue("dir.user"), "");
}

// A value must match its kind as a whole: 15s is no integer although it begins with one, and one
// bad part spoils a size list. Margins take two pairs but not three, a font needs a size after its
// name, and flags allow neither spaces nor empty names around the bar.
TEST(ConfigDefaultsTest, ValuesThatDoNotReadAsTheirKind) {
    const struct {
        ConfigKind kind;
        const char* value;
        bool passes;
    } rows[] = {
        {ConfigKind::kBool, "TRUE", true},
        {ConfigKind::kBool, "-1", true},
        {ConfigKind::kBool, "yes", false},
        {ConfigKind::kInt, "15s", false},
        {ConfigKind::kInt, "0x10", false},
        {ConfigKind::kReal, ".30", true},
        {ConfigKind::kReal, "1,5", false},
        {ConfigKind::kReal, "inf", false},
        {ConfigKind::kText, "any # thing", true},
        {ConfigKind::kCurve, "outquint", true},
        {ConfigKind::kCurve, "Wobble", false},
        {ConfigKind::kColour, "#abc", true},
        {ConfigKind::kColour, "sunset", false},
        {ConfigKind::kSize, "pt=1x2;ls=3%x4%", true},
        {ConfigKind::kSize, "pt=1X2", false},
        {ConfigKind::kSize, "pt=1x2;junk", false},
        {ConfigKind::kSize, "*=-5%x5", false},
        {ConfigKind::kSize, ";;", false},
        {ConfigKind::kMargins, "(1,2);(3,4)", true},
        {ConfigKind::kMargins, "(1,2;(3,4)", false},
        {ConfigKind::kMargins, "(1,2);(3,4);(5,6)", false},
        {ConfigKind::kFont, "*;16", true},
        {ConfigKind::kFont, "Sans;3mm;bi", true},
        {ConfigKind::kFont, "Sans", false},
        {ConfigKind::kFont, "Sans;big", false},
        {ConfigKind::kFont, "Sans;10;b;i", false},
        {ConfigKind::kFont, "Sans;10;bold", false},
        {ConfigKind::kFlags, "ZV_INFO|ZV_TS", true},
        {ConfigKind::kFlags, "ZV_INFO | ZV_TS", false},
        {ConfigKind::kFlags, "ZV_INFO||ZV_TS", false},
        // An empty value asks the reader for its default.
        {ConfigKind::kCurve, "", true},
        {ConfigKind::kMargins, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(ConfigKindName(row.kind)) + " " + row.value);
        EXPECT_EQ(IsValueOfKind(row.kind, row.value), row.passes);
    }
}

// The factory copy that the build writes into the data folder.
TEST(ConfigDefaultsTest, TheGeneratedFileIsTheDefaultTableAsTheStoreWritesIt) {
    // The file exists only where the build has generated its data, so the test is skipped
    // elsewhere.
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    QFile file(
        QDir(QString::fromStdString(zorvo::test::GeneratedDataDir())).filePath("ZorvoConfig.ini"));
    // Opened without text mode, so line endings are compared byte for byte as well.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();

    QBuffer written;
    written.open(QIODevice::WriteOnly);
    // Writes a store made from the table into memory. Any difference in order, spacing or values
    // between it and the file shows up in the comparison below.
    ASSERT_TRUE(Defaults()->WriteText(written));
    EXPECT_EQ(bytes, written.data());

    RefPtr<ZvConfig> config(new ZvConfig(file.fileName()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(config->ReadText(buffer));
    // The equal count, together with the check of each key below, shows that the file holds no key
    // beyond those of the table.
    EXPECT_EQ(config->GetSortedKeys().size(), kConfigDefaultCount);
    for (const ConfigDefault& row : kConfigDefaults) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(config->HasKey(row.key));
        EXPECT_EQ(config->GetValue(row.key), row.value);
    }
    // Applying the defaults to a store that already has them all must change nothing, so the store
    // stays unmodified after it was read from the generated file.
    config->ApplyDefaults();
    EXPECT_FALSE(config->IsDirty());
}

}  // namespace
