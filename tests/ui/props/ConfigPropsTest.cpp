/*
 * Checks the integer, flag and text properties that keep their value as text under a key of the
 * configuration store. Most tests are tables: a row gives the text in the store beforehand, the
 * default, what creation leaves there, and a series of Set calls with the text and announcement
 * expected after each. Run registers the property, watches it and plays those steps. The remaining
 * tests cover a changed range, access through the registry, the split between changing and saving,
 * and a property without a store.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "support/ui/IdleRegistryTest.h"
#include "ui/config/Config.h"
#include "ui/props/ConfigProps.h"

namespace {

using Log = std::vector<std::string>;

// One Set and what the store holds after it; announced: whether the watcher of the property's
// name heard of it.
template <class T>
struct Step {
    T value;
    // The whole text in the store after the step, also when Set left it alone.
    const char* stored;
    bool announced;
};

// The overloads have to stand before Run. For int and bool a template finds just the functions
// declared ahead of it.
std::string Show(int value) {
    return std::to_string(value);
}
std::string Show(bool value) {
    return value ? "true" : "false";
}
// The quotes keep an empty text visible in a failure message.
std::string Show(const QString& value) {
    return '"' + value.toStdString() + '"';
}

class ConfigPropsTest : public zorvo::test::IdleRegistryTest {
protected:
    // Already in lower case, so the property's name and its key in the store are the same text and
    // one constant serves for both.
    static constexpr const char* kKey = "test.key";

    // The key's text before the property is made; nullptr: absent.
    void Store(const char* initial) {
        // An empty text is stored as a present key, which is a different case from an absent one:
        // the default applies to the latter alone.
        if (initial != nullptr) {
            config->SetValue(kKey, QString::fromUtf8(initial));
        }
    }
    std::string Stored() const { return config->GetValue(kKey).toStdString(); }

    // Registers the property with a watcher of its name, runs the steps and checks each.
    template <class T, class Setter>
    void Run(const ZvPropRef<IZvProp>& prop, Setter& access, const std::vector<Step<T>>& steps) {
        props->AddProp(prop);
        const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("w", kKey);
        for (const Step<T>& step : steps) {
            SCOPED_TRACE("Set " + Show(step.value));
            log.clear();
            access.Set(step.value);
            EXPECT_EQ(Stored(), step.stored);
            EXPECT_EQ(log, step.announced ? Log{"w:test.key"} : Log{});
        }
    }
};

// Set clamps first and then compares with the value Get would give. That is why Set(250) on a
// stored 250 with range 0 to 100 does write: the clamped 100 differs from 250. Comparing the raw
// number would have left 250 in place.
TEST_F(ConfigPropsTest, AnIntegerIsClampedAndOnlyAChangedValueIsWrittenAndAnnounced) {
    // created is the store's text right after construction and got is the number read from it.
    // They part ways for "abc", which stays in the store but reads 0, not the default 7.
    const struct {
        const char* name;
        const char* initial;
        std::optional<ZvPropRange> range;
        int defaultValue;
        const char* created;
        int got;
        std::vector<Step<int>> steps;
    } rows[] = {
        {"a default below the range is written unclamped",
         nullptr,
         ZvPropRange{100, 500},
         80,
         "80",
         80,
         {{20, "100", true}, {20, "100", false}, {900, "500", true}, {500, "500", false}}},
        {"a text that is no number reads 0, so setting 0 keeps it",
         "abc",
         ZvPropRange{0, 100},
         7,
         "abc",
         0,
         {{0, "abc", false}, {5, "5", true}}},
        {"a present value outside the range is kept until a Set",
         "250",
         ZvPropRange{0, 100},
         7,
         "250",
         250,
         {{250, "100", true}}},
        {"without a range: from 0 to the largest int",
         nullptr,
         std::nullopt,
         -5,
         "-5",
         -5,
         {{-1, "0", true}, {INT_MAX, "2147483647", true}, {INT_MAX, "2147483647", false}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts afresh, since the one before left its key and its property behind. A row
        // with an absent key depends on this to see its default written.
        Renew();
        Store(row.initial);
        RefPtr<ZvPropConfigInt> prop =
            row.range ? new ZvPropConfigInt(props.Get(), kKey, config, *row.range, row.defaultValue)
                      : new ZvPropConfigInt(props.Get(), kKey, config, row.defaultValue);
        EXPECT_EQ(Stored(), row.created);
        EXPECT_EQ(prop->Get(), row.got);
        // Holds also for the rows where construction has just written the default into the store.
        EXPECT_FALSE(props->IsSavePending()) << "making a property announces nothing";
        const ZvPropRange range = prop->GetRange();
        const ZvPropRange expected = row.range.value_or(ZvPropRange{0, INT_MAX});
        EXPECT_EQ(range.minimum, expected.minimum);
        EXPECT_EQ(range.maximum, expected.maximum);
        Run<int>(prop.Get(), *prop, row.steps);
    }
}

// The comparison goes by meaning, not by text: Set(true) on "TRUE" or "7" changes nothing, and the
// text turns into "1" or "0" when the flag really flips. A present but unreadable text such as
// "maybe" gives false even though the default is true.
TEST_F(ConfigPropsTest, AFlagReadsTrueFalseAndNumbersAndIsWrittenAsOneOrZero) {
    const struct {
        const char* name;
        const char* initial;
        bool defaultValue;
        const char* created;
        bool got;
        std::vector<Step<bool>> steps;
    } rows[] = {
        {"default true on a store without the key",
         nullptr,
         true,
         "1",
         true,
         {{true, "1", false}, {false, "0", true}}},
        {"TRUE in capitals reads true",
         "TRUE",
         false,
         "TRUE",
         true,
         {{true, "TRUE", false}, {false, "0", true}, {false, "0", false}}},
        {"a number other than 0 reads true", "7", false, "7", true, {{true, "7", false}}},
        {"a text that is no flag reads false",
         "maybe",
         true,
         "maybe",
         false,
         {{false, "maybe", false}, {true, "1", true}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Renew();
        Store(row.initial);
        RefPtr<ZvPropConfigBool> prop =
            new ZvPropConfigBool(props.Get(), kKey, config, row.defaultValue);
        EXPECT_EQ(Stored(), row.created);
        EXPECT_EQ(prop->Get(), row.got);
        Run<bool>(prop.Get(), *prop, row.steps);
    }
}

// There is no clamping or parsing here, so any difference in the text, letter case included,
// counts as a change.
TEST_F(ConfigPropsTest, TextComparesExactly) {
    const struct {
        const char* name;
        const char* initial;
        const char* defaultText;
        const char* created;
        std::vector<Step<QString>> steps;
    } rows[] = {
        {"another letter case is another value",
         "swipe",
         "line",
         "swipe",
         {{"Swipe", "Swipe", true}, {"Swipe", "Swipe", false}, {"swipe", "swipe", true}}},
        {"a present empty text is kept", "", "line", "", {{"", "", false}, {"x", "x", true}}},
        {"an empty default on a store without the key", nullptr, "", "", {{"", "", false}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Renew();
        Store(row.initial);
        RefPtr<ZvPropConfigString> prop =
            new ZvPropConfigString(props.Get(), kKey, config, row.defaultText);
        // The key has to be there even when the expected text is empty, which the text alone would
        // not show.
        EXPECT_TRUE(config->HasKey(kKey));
        EXPECT_EQ(Stored(), row.created);
        Run<QString>(prop.Get(), *prop, row.steps);
    }
}

TEST_F(ConfigPropsTest, ANarrowerRangeClampsOnlyTheNextSet) {
    config->SetValue(kKey, "50");
    RefPtr<ZvPropConfigInt> prop = new ZvPropConfigInt(props.Get(), kKey, config, {0, 100}, 1);
    props->AddProp(prop.Get());
    const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("w");
    // SetRange leaves the stored 50 alone and announces nothing. The later Set(50) is clamped to
    // 10, differs from 50 and so is written and announced.
    prop->SetRange({0, 10});
    EXPECT_EQ(prop->Get(), 50);
    EXPECT_EQ(Stored(), "50");
    EXPECT_EQ(log, Log{});
    EXPECT_FALSE(props->IsSavePending());
    prop->Set(50);
    EXPECT_EQ(Stored(), "10");
    EXPECT_EQ(log, Log{"w:test.key"});
}

// A property has two spellings: the lower-cased name, by which the registry finds it and watchers
// hear of it, and the key as given, under which the value is stored. Mixing them up would create a
// second entry, icon.icon, beside icon.ICON.
TEST_F(ConfigPropsTest, TheRegistryReachesThePropertiesByTheLowerCasedKey) {
    // The store is always asked under the key as given.
    RefPtr<ZvPropConfigString> text =
        new ZvPropConfigString(props.Get(), "icon.ICON", config, "logo");
    RefPtr<ZvPropConfigInt> number = new ZvPropConfigInt(props.Get(), "kb.count", config, 3);
    RefPtr<ZvPropConfigBool> flag = new ZvPropConfigBool(props.Get(), "kb.on", config, false);
    props->AddProp(text.Get());
    props->AddProp(number.Get());
    props->AddProp(flag.Get());
    EXPECT_EQ(text->GetName(), "icon.icon");
    EXPECT_EQ(text->GetKey(), "icon.ICON");
    EXPECT_FALSE(config->HasKey("icon.icon"));

    const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("all");
    EXPECT_EQ(props->GetPropType("icon.icon"), IZvProp::kText);
    EXPECT_EQ(props->GetPropType("kb.count"), IZvProp::kInt);
    EXPECT_EQ(props->GetPropType("kb.on"), IZvProp::kBool);
    // The new values all differ from the defaults, so each call announces once and the log keeps
    // the order of the calls.
    props->SetString("icon.icon", "other");
    props->SetInt("kb.count", 4);
    props->SetBool("kb.on", true);
    EXPECT_EQ(config->GetValue("icon.ICON"), "other");
    EXPECT_EQ(config->GetValue("kb.count"), "4");
    EXPECT_EQ(config->GetValue("kb.on"), "1");
    EXPECT_EQ(log, (Log{"all:icon.icon", "all:kb.count", "all:kb.on"}));
    // Each property answers only its own kind.
    EXPECT_FALSE(text->QueryInt());
    EXPECT_FALSE(number->QueryBool());
    EXPECT_FALSE(flag->QueryString());
}

// Set changes the store in memory and marks it dirty. No event loop runs in this test, so the save
// timer cannot fire and no file appears.
TEST_F(ConfigPropsTest, APropertyNeverSavesTheRegistryDoesLater) {
    RefPtr<ZvPropConfigBool> prop = new ZvPropConfigBool(props.Get(), kKey, config, false);
    props->AddProp(prop.Get());
    prop->Set(true);
    EXPECT_TRUE(props->IsSavePending()) << "a change restarts the registry's save timer";
    EXPECT_TRUE(config->IsDirty());
    EXPECT_FALSE(QFileInfo::exists(config->GetConfigFilePath()));
}

// A null store is accepted, but the default is no fallback then: the number made with 5 reads 0
// and the text made with "x" reads empty, before and after a Set.
TEST_F(ConfigPropsTest, WithoutAStoreNothingIsReadOrWritten) {
    RefPtr<ZvPropConfigInt> number = new ZvPropConfigInt(props.Get(), kKey, nullptr, 5);
    RefPtr<ZvPropConfigString> text = new ZvPropConfigString(props.Get(), kKey, nullptr, "x");
    const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("all");
    number->Set(9);
    text->Set("y");
    EXPECT_EQ(number->Get(), 0);
    EXPECT_EQ(text->Get(), "");
    EXPECT_EQ(log, Log{});
}

}  // namespace
