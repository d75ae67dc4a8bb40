/*
 * Checks the store's text format and its typed getters and setters in memory, without files or an
 * event loop. ReadConfig feeds a text into a store, Written takes the text back out, and Entries
 * turns the table into a map that can be compared whole. Typed values go through ConfigWith, which
 * puts them under the key k, so they pass the line rules before a getter sees them. An empty value
 * gives the caller's default or leaves the out parameter alone, but what an unreadable one gives
 * differs from type to type.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>

#include <clocale>
#include <map>
#include <string>

#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"

namespace {

using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

// A store that has read the text as a file's content.
RefPtr<ZvConfig> ReadConfig(const QByteArray& text) {
    // The path only has to be given; the text comes from the buffer. Reading leaves the store
    // clean and holding just the keys of the text, since ReadText adds no defaults.
    RefPtr<ZvConfig> config(new ZvConfig("/nowhere/ZorvoConfig.ini"));
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(config->ReadText(buffer));
    return config;
}

// A store holding one key with the value as the file gave it.
RefPtr<ZvConfig> ConfigWith(const char* value) {
    // Blanks at either end of the value are cut by the reading, so a getter cannot be tested with
    // them this way.
    return ReadConfig(QByteArray("k=") + value + "\n");
}

// Returns bytes and not a QString, so that a byte-order mark or a wrong encoding would show.
QByteArray Written(const ZvConfig& config) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(config.WriteText(buffer));
    return buffer.data();
}

// GetValue gives "" both for an absent key and for an empty value. Going by the table's own keys
// keeps the two apart: an empty value has an entry, an absent key has none.
std::map<std::string, std::string> Entries(const ZvConfig& config) {
    std::map<std::string, std::string> entries;
    for (const QString& key : config.GetSortedKeys()) {
        entries[key.toStdString()] = config.GetValue(key).toStdString();
    }
    return entries;
}

// Each row names the whole table expected, so a stray key fails as well. A line ends at a line
// feed, its first = divides key and value, and blanks are cut from both ends of each; lines
// without = or with # as their first character after blanks are skipped.
TEST(ConfigTest, LineRules) {
    using Table = std::map<std::string, std::string>;
    // A carriage return goes when it stands before the line feed, but stays inside a value:
    // "a=1\rb=2" is a single entry for a.
    const struct {
        const char* name;
        const char* text;
        Table entries;
    } rows[] = {
        {"blanks around key, = and value",
         "  kb.idle.timeout =\t5000  \n",
         {{"kb.idle.timeout", "5000"}}},
        {"cut at the first =", "a=b=c\n", {{"a", "b=c"}}},
        {"empty value", "key=\n", {{"key", ""}}},
        {"empty key", "=value\n", {{"", "value"}}},
        {"comments", "#kb.fps=5\n   # note\n", {}},
        {"no trailing comments", "kb.fps=5 # note\n", {{"kb.fps", "5 # note"}}},
        {"blank lines", "\n \t\n", {}},
        {"carriage return before the line feed", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"a lone carriage return ends no line", "a=1\rb=2\n", {{"a", "1\rb=2"}}},
        {"no = at all", "[section]\nplain words\n", {}},
        {"last line without a line feed", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"the later line wins", "a=1\na=2\n", {{"a", "2"}}},
        {"keys are exact", "KB.FPS=1\nkb.fps=2\n", {{"KB.FPS", "1"}, {"kb.fps", "2"}}},
        {"UTF-8", "name=Zo\xC3\xABl\n", {{"name", "Zo\xC3\xABl"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Entries(*ReadConfig(row.text)), row.entries);
    }
    // Empty lines count as comments too, and a no-break space (0x00A0) is a blank like others
    // before the #. A # further on does not make a comment.
    EXPECT_TRUE(ZvConfig::IsCommentLine(""));
    EXPECT_TRUE(ZvConfig::IsCommentLine(QString(QChar(0x00A0)) + "#x=1"));
    EXPECT_FALSE(ZvConfig::IsCommentLine(" x=1 #"));
}

// An empty text is refused instead of emptying the table, so a file cut to nothing does not wipe
// the settings held.
TEST(ConfigTest, AnEmptyTextIsNoConfigurationAndLeavesTheTable) {
    RefPtr<ZvConfig> config = ReadConfig("a=1\n");
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    EXPECT_FALSE(config->ReadText(empty));
    EXPECT_EQ(config->GetValue("a"), "1");
    // Only comments is a configuration: an empty one.
    QBuffer comments;
    comments.setData("# nothing\n");
    comments.open(QIODevice::ReadOnly);
    EXPECT_TRUE(config->ReadText(comments));
    // Reading replaces the table and does not merge into it: a from the first text is gone.
    EXPECT_TRUE(config->GetSortedKeys().isEmpty());
}

// The words true and false count in upper or lower case, and a whole number is true unless it is
// 0. Other texts, such as "on" or "1.0", give the default. Where the value decides, the row's
// default is the opposite of its result, so a default returned by mistake would show.
TEST(ConfigTest, GetBool) {
    const struct {
        const char* value;
        bool defaultValue;
        bool result;
    } rows[] = {
        {"TRUE", false, true},  {"True", false, true}, {"false", true, false},
        {"FaLsE", true, false}, {"1", false, true},    {"2", false, true},
        {"-1", false, true},    {"0", true, false},    {"yes", true, true},
        {"on", false, false},   {"1.0", false, false}, {"", true, true},
        {"", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + (row.defaultValue ? ", default true" : ""));
        EXPECT_EQ(ConfigWith(row.value)->GetBool("k", row.defaultValue), row.result);
    }
    EXPECT_TRUE(ConfigWith("")->GetBool("absent", true));
}

// 99 stands for the default. The value must be a decimal number from end to end: "15s" is not cut
// to 15, "010" is ten and not octal eight, and 2147483648, one more than a 32-bit int holds, does
// not wrap round.
TEST(ConfigTest, GetInt) {
    const struct {
        const char* value;
        int result;
    } rows[] = {
        {"15000", 15000}, {"-7", -7},  {"+3", 3}, {"15s", 99},        {"1.5", 99},
        {"0x10", 99},     {"010", 10}, {"", 99},  {"2147483648", 99}, {"5 # note", 99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(ConfigWith(row.value)->GetInt("k", 99), row.result);
    }
}

// 9 stands for the default. Values that are not finite are refused like words: nan, inf, and
// 1e400, which lies beyond the largest double of about 1.8e308. "1,5" is refused whole and not
// read as 1.
TEST(ConfigTest, GetDouble) {
    const struct {
        const char* value;
        double result;
    } rows[] = {
        {".30", 0.3}, {"1e3", 1000}, {"-2.5", -2.5}, {"1,5", 9}, {"abc", 9},
        {"", 9},      {"1e400", 9},  {"nan", 9},     {"inf", 9}, {"-inf", 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_DOUBLE_EQ(ConfigWith(row.value)->GetDouble("k", 9), row.result);
    }
}

// Under a host locale whose decimal point is ",", reading and writing still use ".".
TEST(ConfigTest, RealsIgnoreTheHostsLocale) {
    // Copied into a string, because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is missing (scripts/setup makes it)";
    }
    // A QLocale built without arguments is the current default, so it is taken before the change.
    // C functions follow setlocale and Qt's follow the QLocale default; both are switched, so that
    // a conversion by either way would be caught.
    const QLocale previousDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    RefPtr<ZvConfig> config = ReadConfig("a=.30\nb=1,5\n");
    EXPECT_DOUBLE_EQ(config->GetDouble("a", 9), 0.3);
    EXPECT_DOUBLE_EQ(config->GetDouble("b", 9), 9);
    config->SetDouble("c", 1.25);
    EXPECT_EQ(config->GetValue("c"), "1.25");

    // The checks above are EXPECTs, which do not leave the test, so both locales are put back even
    // when one fails.
    QLocale::setDefault(previousDefault);
    std::setlocale(LC_ALL, previous.c_str());
}

// A name that is no colour gives an invalid QColor and not the default, so a caller has to check
// isValid. In the short form each digit is doubled: #0f0 is #00ff00.
TEST(ConfigTest, GetColor) {
    const struct {
        const char* name;
        const char* value;
        QColor result;
    } rows[] = {
        {"hexadecimal", "#ff0000", QColor(Qt::red)},
        {"keyword", "white", QColor(Qt::white)},
        {"short hexadecimal", "#0f0", QColor(Qt::green)},
        {"no colour: invalid, not the default", "sunset", QColor()},
        {"empty: the default", "", QColor(Qt::blue)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConfigWith(row.value)->GetColor("k", Qt::blue), row.result);
    }
    // For an empty value ReadColor returns false and leaves the caller's colour as it was.
    QColor untouched(Qt::cyan);
    EXPECT_FALSE(ConfigWith("")->ReadColor("k", untouched));
    EXPECT_EQ(untouched, QColor(Qt::cyan));
}

// Names match without regard to case. An unknown one gives Linear, and so does BezierSpline, which
// would need control points that a name cannot carry. InBack appears in no other row, so it can
// only be the default.
TEST(ConfigTest, GetEasingCurve) {
    const struct {
        const char* name;
        const char* value;
        QEasingCurve::Type result;
    } rows[] = {
        {"lower case", "outcubic", QEasingCurve::OutCubic},
        {"as Qt writes it", "OutCubic", QEasingCurve::OutCubic},
        {"the last named curve", "CosineCurve", QEasingCurve::CosineCurve},
        {"unknown: Linear, not the default", "Wobble", QEasingCurve::Linear},
        {"a spline is not named", "BezierSpline", QEasingCurve::Linear},
        {"empty: the default", "", QEasingCurve::InBack},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConfigWith(row.value)->GetEasingCurve("k", QEasingCurve::InBack), row.result);
    }
}

// Entries are joined by ";": pt for portrait (1), ls for landscape (0) and * for both, which is
// the fallback when the orientation asked for has no entry. The x must be lower case, or the size
// becomes 0x0.
TEST(ConfigTest, GetOrientationDims) {
    const struct {
        const char* name;
        const char* value;
        int orientation;
        bool result;
        QSize resolved;  // against 480 by 800
        bool percent;
    } rows[] = {
        {"both orientations, portrait", "*=60%x60%", 1, true, QSize(288, 480), true},
        {"both orientations, landscape", "*=60%x60%", 0, true, QSize(288, 480), true},
        {"portrait entry", "pt=300x400;ls=320x200", 1, true, QSize(300, 400), false},
        {"landscape entry", "pt=300x400;ls=320x200", 0, true, QSize(320, 200), false},
        {"names ignore case", "PT=1x2", 1, true, QSize(1, 2), false},
        {"upper-case X gives 0x0", "pt=300X400", 1, true, QSize(0, 0), false},
        {"falls back to *", "ls=1x2;*=3x4", 1, true, QSize(3, 4), false},
        {"unset orientation reads landscape", "pt=1x2;ls=5x6", -1, true, QSize(5, 6), false},
        {"negative percentage and pixels", "*=-5%x-5", 1, true, QSize(0, -5), true},
        {"landscape only: untouched", "ls=1x2", 1, true, QSize(7, 8), false},
        {"empty: false, untouched", "", 1, false, QSize(7, 8), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 7 by 8 marks what was not written. A value with only the other orientation returns true
        // and still leaves dims alone, so true means that there was a value, not that dims were
        // filled.
        ZvDims dims;
        dims.width = 7;
        dims.height = 8;
        EXPECT_EQ(ConfigWith(row.value)->GetOrientationDims("k", row.orientation, dims),
                  row.result);
        // Percentages are taken of the size given here: 60% of 480 is 288, and 60% of 800 is 480.
        // A negative percentage resolves to 0, while negative pixels pass through as they are.
        EXPECT_EQ(dims.Resolve(480, 800), row.resolved);
        EXPECT_EQ(dims.widthIsPercent, row.percent);
    }
}

// Two points joined by ";" are needed; one or three are refused. The first point fills the first
// and third number of a row's margins, the second the second and fourth: (3,4) lands in {0, 3, 0,
// 4, 1}. A blank part counts as 0,0, but the nothing after a final ";" does not count.
TEST(ConfigTest, GetMargins) {
    const struct {
        const char* name;
        const char* value;
        bool result;
        ZvMargins margins;
    } rows[] = {
        {"the default of the choice items", "(150,20);(150,25)", true, {150, 150, 20, 25, 1}},
        {"an unclosed first point counts as 0,0", "(1,2;(3,4)", true, {0, 3, 0, 4, 1}},
        {"three points", "(1,2);(3,4);(5,6)", false, {9, 9, 9, 9, 9}},
        {"one point", "(1,2)", false, {9, 9, 9, 9, 9}},
        {"a blank part is a point", "(1,2); ;", true, {1, 0, 2, 0, 1}},
        {"empty", "", false, {9, 9, 9, 9, 9}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 9 marks fields that were not written. A refused value must leave the mode at 9 too,
        // although 1 is passed in for it.
        ZvMargins margins{9, 9, 9, 9, 9};
        EXPECT_EQ(ConfigWith(row.value)->GetMargins("k", margins, 1), row.result);
        EXPECT_EQ(margins.left, row.margins.left);
        EXPECT_EQ(margins.right, row.margins.right);
        EXPECT_EQ(margins.top, row.margins.top);
        EXPECT_EQ(margins.bottom, row.margins.bottom);
        EXPECT_EQ(margins.mode, row.margins.mode);
    }
}

// A size without a unit is in pixels, so 20 is written back as 20px. A style is read from a third
// part only when there is no fourth. A text without ";" returns true and changes nothing, so the
// result does not tell whether the spec was set.
TEST(ConfigTest, GetFont) {
    const struct {
        const char* name;
        const char* value;
        bool result;
        const char* text;  // the spec afterwards
    } rows[] = {
        {"millimetres", "Sans;3mm", true, "Sans;3mm"},
        {"bold", "*;20;B", true, "*;20px;b"},
        {"four parts: no styles", "Sans;10;b;i", true, "Sans;10px"},
        {"no ;: true, nothing changed", "Sans", true, "old;9pt"},
        {"empty: false, nothing changed", "", false, "old;9pt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts as "old;9pt", in a unit the rows do not use, so a part that was left alone can be
        // told from one that was set.
        ZvFontSpec spec;
        spec.family = "old";
        spec.size = 9;
        spec.unit = ZvFontSpec::kPoints;
        EXPECT_EQ(ConfigWith(row.value)->GetFont("k", spec), row.result);
        EXPECT_EQ(spec.ToText(), row.text);
    }
}

// The bits of the names are joined, 2 and 8 to 10, and case does not matter. Blanks around the |
// keep both names from matching: the result is still true, and the mask is replaced by 0.
TEST(ConfigTest, GetFlags) {
    ZvFlagSet set({{"ZV_INFO", 2}, {"ZV_TS", 8}});
    EXPECT_TRUE(ConfigWith("ZV_INFO|zv_ts")->GetFlags("k", set));
    EXPECT_EQ(set.mask, 10u);
    EXPECT_TRUE(ConfigWith("ZV_INFO | ZV_TS")->GetFlags("k", set));
    EXPECT_EQ(set.mask, 0u);
    // 3 cannot come from these names, which give 2, 8 or 10, so finding it again shows that an
    // empty value left the mask alone.
    set.mask = 3;
    EXPECT_FALSE(ConfigWith("")->GetFlags("k", set));
    EXPECT_EQ(set.mask, 3u);
}

// To the typed getters a present but empty key looks like an absent one; HasKey tells them apart.
TEST(ConfigTest, PresentEmptyValuesGiveTheCallersDefaults) {
    RefPtr<ZvConfig> config = ReadConfig("trace.style=\n");
    EXPECT_TRUE(config->HasKey("trace.style"));
    EXPECT_EQ(config->GetString("trace.style", "stars"), "stars");
    EXPECT_EQ(config->GetInt("trace.style", 4), 4);
    EXPECT_FALSE(config->HasKey("absent"));
    EXPECT_EQ(config->GetValue("absent"), "");
    EXPECT_EQ(config->GetString("absent", "x"), "x");
}

// SetValue returns nonzero and marks the table dirty when the new value differs from the old. A
// key not yet held counts as empty, so setting it to "" adds it but returns 0 and gives no reason
// to save.
TEST(ConfigTest, SettersChangeTheTableAndMarkItDirty) {
    RefPtr<ZvConfig> config = ReadConfig("a=1\n");
    EXPECT_FALSE(config->IsDirty());

    EXPECT_EQ(config->SetValue("new", ""), 0);  // added empty, nothing changed
    EXPECT_TRUE(config->HasKey("new"));
    EXPECT_FALSE(config->IsDirty());
    EXPECT_EQ(config->SetValue("a", "1"), 0);
    EXPECT_FALSE(config->IsDirty());

    EXPECT_NE(config->SetValue("a", "2"), 0);
    EXPECT_TRUE(config->IsDirty());
    EXPECT_EQ(config->GetValue("a"), "2");

    config->SetBool("b", true);
    EXPECT_EQ(config->GetValue("b"), "1");
    EXPECT_TRUE(config->GetBool("b", false));
    config->SetBool("b", false);
    EXPECT_EQ(config->GetValue("b"), "0");
    config->SetInt("i", -42);
    EXPECT_EQ(config->GetValue("i"), "-42");
    // Six significant digits are kept, with an exponent for small numbers, so 1/3 does not come
    // back exactly after being set.
    config->SetDouble("d", 1.0 / 3);
    EXPECT_EQ(config->GetValue("d"), "0.333333");
    config->SetDouble("d", 1e-7);
    EXPECT_EQ(config->GetValue("d"), "1e-07");

    // A store that has read nothing starts dirty although it is empty, so its first save is not
    // skipped as unneeded.
    RefPtr<ZvConfig> fresh(new ZvConfig("x"));
    EXPECT_TRUE(fresh->IsDirty());
    EXPECT_TRUE(fresh->GetSortedKeys().isEmpty());
}

// A key that is present but empty is not filled: trace.style stays "". Two of the three keys in
// the text are among the defaults and own.key is not, which makes the count one more than theirs.
TEST(ConfigTest, ApplyDefaultsFillsOnlyAbsentKeys) {
    RefPtr<ZvConfig> config = ReadConfig("kb.idle.timeout=5000\ntrace.style=\nown.key=x\n");
    ASSERT_FALSE(config->IsDirty());
    config->ApplyDefaults();
    EXPECT_TRUE(config->IsDirty());
    EXPECT_EQ(config->GetSortedKeys().size(), zorvo::kConfigDefaultCount + 1);
    EXPECT_EQ(config->GetValue("kb.idle.timeout"), "5000");
    EXPECT_EQ(config->GetValue("trace.style"), "");
    EXPECT_EQ(config->GetValue("own.key"), "x");
    EXPECT_EQ(config->GetValue("kb.idle.duration"), "10000");
    // This default is itself empty: the key is inserted, as HasKey shows, but GetString still
    // falls through to "none".
    EXPECT_EQ(config->GetString("dir.user", "none"), "none");
    EXPECT_TRUE(config->HasKey("dir.user"));

    // With every key present nothing is inserted and the table stays clean.
    RefPtr<ZvConfig> full = ReadConfig(Written(*config));
    full->ApplyDefaults();
    EXPECT_FALSE(full->IsDirty());
    EXPECT_EQ(Entries(*full), Entries(*config));
}

// The empty key comes first and upper case before lower, as Z is 0x5A and a is 0x61. Keys are
// compared, not lines: a goes before a.b because it is its beginning, whereas as whole lines
// "a.b=3" would go before "a=4", the point being lower than =.
TEST(ConfigTest, WrittenTextIsSortedByCodeUnits) {
    RefPtr<ZvConfig> config = ReadConfig(
        "zeta=1\nbubble.key.curve.hide=OutQuad\nbh=0\nZeta=2\n"
        "a.b=3\na=4\n=e\nempty=\n");
    EXPECT_EQ(Written(*config),
              "=e\nZeta=2\na=4\na.b=3\nbh=0\nbubble.key.curve.hide=OutQuad\nempty=\nzeta=1\n");
}

// Values are kept as text, so one that a getter cannot read is written back as it came and not
// replaced by a default.
TEST(ConfigTest, ValuesSurviveAWriteAndAReadAsTheyWereRead) {
    // The escape \xAB ends at the l because that is no hexadecimal digit; a letter from a to f in
    // its place would be taken into the escape.
    const QByteArray text =
        "kb.fps=5 # note\nchoice.item.text.margin=(1,2\nkey=\n=value\neffect.warn.color=sunset\n"
        "name=Zo\xC3\xABl\n";
    RefPtr<ZvConfig> config = ReadConfig(text);
    // Asked before the writing, so that a failed conversion which altered the stored text would
    // show below.
    EXPECT_EQ(config->GetInt("kb.fps", 0), 0);
    const QByteArray written = Written(*config);
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));  // no byte-order mark
    EXPECT_EQ(Entries(*ReadConfig(written)), Entries(*config));
    // The comparison above would also pass if both readings were wrong in the same way, so the
    // entries are spelled out once.
    EXPECT_THAT(
        Entries(*config),
        UnorderedElementsAre(Pair("kb.fps", "5 # note"), Pair("choice.item.text.margin", "(1,2"),
                             Pair("key", ""), Pair("", "value"),
                             Pair("effect.warn.color", "sunset"), Pair("name", "Zo\xC3\xABl")));
}

}  // namespace
