/*
 * Exercises the switchable property models, which keep a table from key to model and pass each
 * call on to the model under the current key. The fixture puts two sliders over two configuration
 * properties into one switchable. A test then changes the key and looks in three places: what the
 * switchable answers, what the configuration stores and what the watcher logged. The base class's
 * SetUp has to run first, because the sliders are built on its registry and configuration. The
 * later tests count deletions to check who holds the models, and repeat the forwarding with an
 * on/off model and a choice.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "support/ui/IdleRegistryTest.h"
#include "ui/props/ConfigProps.h"
#include "ui/props/PropModels.h"
#include "ui/props/Switchable.h"

namespace {

using Log = std::vector<std::string>;

// A slider with a label of its own that counts its deletion.
class LabelledInt : public ZvPropModelInt {
public:
    // The counter may be null, as it is for the fixture's sliders. One that is passed in has to
    // outlive the model, because the destructor writes to it.
    LabelledInt(const ZvPropRef<IZvProp>& prop, QString text, int* deaths = nullptr)
        : ZvPropModelInt(prop), text(std::move(text)), deaths(deaths) {}
    ~LabelledInt() override {
        if (deaths != nullptr) {
            ++*deaths;
        }
    }
    // The label is the constructor's text, so models over one and the same property can be told
    // apart by GetLabel.
    void InitTexts() override {
        label = text;
        valueFormat = "%1 px";
    }

private:
    QString text;
    int* deaths;
};

class LabelledBinary : public ZvPropModelBinary {
public:
    using ZvPropModelBinary::ZvPropModelBinary;
    void InitTexts() override {
        onText = "On";
        offText = "Off";
    }
};

// The thickness of two trace styles, each in its own configuration key, behind one switchable.
class SwitchableTest : public zorvo::test::IdleRegistryTest {
protected:
    void SetUp() override {
        IdleRegistryTest::SetUp();
        thickness = new ZvPropModelSwitchableInt();
        thickness->Insert("line", Slider("line", 6, "Line thickness"));
        thickness->Insert("stars", Slider("stars", 8, "Star size"));
    }

    // The style becomes part of the key: "line" gives "trace.line.thickness". Every slider has the
    // range 1 to 20, and its texts are set here, so a test can read a label through the switchable
    // without calling InitTexts on it.
    ZvPropRef<IZvPropModelInt> Slider(const char* style, int value, const char* text) {
        const QString key = QString("trace.%1.thickness").arg(style);
        RefPtr<ZvPropConfigInt> prop =
            new ZvPropConfigInt(props.Get(), key, config, {1, 20}, value);
        props->AddProp(prop.Get());
        RefPtr<LabelledInt> model = new LabelledInt(prop.Get(), text);
        model->InitTexts();
        // The returned reference is made from the raw pointer before the local RefPtr lets go, so
        // the model is never without a holder.
        return model.Get();
    }
    std::string Stored(const char* key) const { return config->GetValue(key).toStdString(); }

    RefPtr<ZvPropModelSwitchableInt> thickness;
};

TEST_F(SwitchableTest, CallsReachTheCurrentStylesModelAndTheSwitchTellsNobody) {
    const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("w");
    thickness->SetCurrentKey("stars");
    thickness->SetValue(10);
    EXPECT_EQ(Stored("trace.stars.thickness"), "10");
    // The style that isn't current keeps its default of 6, which shows that the write reached one
    // key only.
    EXPECT_EQ(Stored("trace.line.thickness"), "6");
    // Watching began before the key was changed, so a single entry proves that SetValue notified
    // and SetCurrentKey did not.
    EXPECT_EQ(log, Log{"w:trace.stars.thickness"});

    log.clear();
    thickness->SetCurrentKey("line");
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(thickness->GetValue(), 6);
    ZvPropIntValue range;
    thickness->GetRange(range);
    EXPECT_EQ(range.minimum, 1);
    EXPECT_EQ(range.value, 6);
    EXPECT_EQ(range.maximum, 20);
    EXPECT_EQ(thickness->GetProp()->GetName(), "trace.line.thickness");
    // Going through a const reference makes the const GetProp look up the current key as well.
    EXPECT_EQ(std::as_const(*thickness).GetProp()->GetName(), "trace.line.thickness");
    EXPECT_EQ(thickness->GetLabel(), "Line thickness");
    EXPECT_EQ(thickness->GetValueFormat(), "%1 px");
    thickness->SetCurrentKey("stars");
    EXPECT_EQ(thickness->GetLabel(), "Star size");
    // The 10 was set before the key went to "line" and back, so a switch neither resets nor copies
    // a value.
    EXPECT_EQ(thickness->GetValue(), 10);
    EXPECT_EQ(log, Log{});
}

TEST_F(SwitchableTest, AKeyFindsOnlyAnEntryOfExactlyThatNameThatHoldsAModel) {
    thickness->Insert("squares", nullptr);  // a style without this setting
    const struct {
        const char* name;
        const char* key;
        bool found;
    } rows[] = {
        {"the exact name", "line", true},
        {"another letter case", "Line", false},
        {"the empty key of a fresh switchable", "", false},
        {"a style not in the table", "circles", false},
        {"an entry without a model", "squares", false},
    };
    const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("w");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        thickness->SetCurrentKey(row.key);
        // A key that finds no model still gives usable answers: value 0, no property, not enabled,
        // an empty label and a range of zeros. Callers need no check of their own before they ask.
        EXPECT_EQ(thickness->GetValue(), row.found ? 6 : 0);
        EXPECT_EQ(bool(thickness->GetProp()), row.found);
        EXPECT_EQ(thickness->IsEnabled(), row.found);
        EXPECT_EQ(thickness->GetLabel().isEmpty(), !row.found);
        // The range starts as 5, 5, 5 so that a maximum of 0 proves GetRange overwrote it. If it
        // were left untouched, it would still read 5.
        ZvPropIntValue range{5, 5, 5};
        thickness->GetRange(range);
        EXPECT_EQ(range.maximum, row.found ? 20 : 0);
        // Calls that change something must be dropped when no model is found: the stored 6 stays
        // and the watcher hears nothing. The found row skips this block, because SetValue(3) would
        // change the 6 that the later rows compare with.
        if (!row.found) {
            thickness->SetValue(3);
            thickness->SetEnabled(false);
            thickness->Commit();
            thickness->InitTexts();
            EXPECT_EQ(Stored("trace.line.thickness"), "6");
            EXPECT_EQ(log, Log{});
        }
    }
    // An empty table finds nothing whatever the key.
    RefPtr<ZvPropModelSwitchableInt> empty = new ZvPropModelSwitchableInt();
    empty->SetCurrentKey("line");
    EXPECT_FALSE(empty->GetProp());
    EXPECT_EQ(empty->GetValueFormat(), "");
}

TEST_F(SwitchableTest, TheNameIsTheSwitchablesOwn) {
    // A key that finds a model is set first, so the empty name below can't be put down to a failed
    // lookup.
    thickness->SetCurrentKey("line");
    EXPECT_EQ(thickness->GetName(), "") << "empty as created, not the current property's name";
    thickness->SetName("trace.thickness");
    EXPECT_EQ(thickness->GetName(), "trace.thickness");
}

TEST_F(SwitchableTest, EnablingGoesToTheCurrentModelOnly) {
    thickness->SetCurrentKey("line");
    thickness->SetEnabled(false);
    EXPECT_FALSE(thickness->IsEnabled());
    // The enabled flag belongs to each model. Only "line" was disabled, so moving the key to
    // "stars" makes the answer true again.
    thickness->SetCurrentKey("stars");
    EXPECT_TRUE(thickness->IsEnabled());
}

TEST_F(SwitchableTest, TheTableHoldsOneReferenceToEveryModel) {
    int deaths = 0;
    RefPtr<ZvPropModelSwitchableInt> switchable = new ZvPropModelSwitchableInt();
    RefPtr<ZvPropConfigInt> prop = new ZvPropConfigInt(props.Get(), "a", config, 1);
    switchable->Insert("line", new LabelledInt(prop.Get(), "first", &deaths));
    switchable->Insert("stars", new LabelledInt(prop.Get(), "stars", &deaths));
    // Inserting under a key already in use replaces its model. The table is left with "second" and
    // "stars", and "first" loses its last reference.
    switchable->Insert("line", new LabelledInt(prop.Get(), "second", &deaths));
    EXPECT_EQ(deaths, 1) << "the replaced model is released";
    switchable->SetCurrentKey("line");
    // These models went into the table without their texts, so InitTexts has to reach the current
    // one before its label can be compared.
    switchable->InitTexts();
    EXPECT_EQ(switchable->GetLabel(), "second");
    // This is a second reference to the "line" model. When the switchable goes, only "stars" dies
    // with it and the count moves from 1 to 2; clearing this reference then makes it 3.
    ZvPropRef<IZvPropModelInt> held = switchable->GetCurrentModel();
    switchable = nullptr;
    EXPECT_EQ(deaths, 2) << "releasing the switchable releases the models nobody else holds";
    held = nullptr;
    EXPECT_EQ(deaths, 3);
}

TEST_F(SwitchableTest, AnOnOffModelWithoutAKeyChangesNothing) {
    RefPtr<ZvPropConfigBool> fade =
        new ZvPropConfigBool(props.Get(), "trace.line.fadeout", config, false);
    props->AddProp(fade.Get());
    RefPtr<LabelledBinary> model = new LabelledBinary(fade.Get());
    model->InitTexts();
    RefPtr<ZvPropModelSwitchableBinary> switchable = new ZvPropModelSwitchableBinary();
    switchable->Insert("line", model.Get());
    const RefPtr<zorvo::test::LoggingWatcher> watcher = Watch("w");

    // No key has been set, so the "line" model isn't found although it is in the table. The write
    // is lost, and the configuration keeps "0", the text for false.
    switchable->SetChecked(true);
    EXPECT_EQ(Stored("trace.line.fadeout"), "0");
    EXPECT_FALSE(switchable->IsChecked());
    EXPECT_EQ(switchable->GetStateText(true), "");
    EXPECT_EQ(log, Log{});

    switchable->SetCurrentKey("line");
    switchable->SetChecked(true);
    EXPECT_EQ(Stored("trace.line.fadeout"), "1");
    EXPECT_TRUE(switchable->IsChecked());
    EXPECT_EQ(switchable->GetStateText(false), "Off");
    EXPECT_EQ(log, Log{"w:trace.line.fadeout"});
}

TEST_F(SwitchableTest, AChoiceForwardsItsOptionsAndSelection) {
    RefPtr<ZvPropConfigInt> color =
        new ZvPropConfigInt(props.Get(), "trace.stars.color", config, 2);
    props->AddProp(color.Get());
    RefPtr<ZvPropModelColors> colors = new ZvPropModelColors(color.Get());
    colors->InitTexts();
    RefPtr<ZvPropModelSwitchableSelectable> switchable = new ZvPropModelSwitchableSelectable();
    switchable->Insert("stars", colors.Get());
    // Before a key is set there are no options and the selection reads 0, which differs from the
    // model's own 2. The stored "2" therefore shows that SetSelected(5) was dropped.
    EXPECT_TRUE(switchable->GetOptions().isEmpty());
    EXPECT_EQ(switchable->GetSelected(), 0);
    switchable->SetSelected(5);
    EXPECT_EQ(Stored("trace.stars.color"), "2");

    switchable->SetCurrentKey("stars");
    // Comparing with the model's own list keeps the test independent of which colors it holds.
    EXPECT_EQ(switchable->GetOptions(), colors->GetOptions());
    EXPECT_EQ(switchable->GetSelected(), 2);
    switchable->SetSelected(5);
    EXPECT_EQ(Stored("trace.stars.color"), "5");
}

}  // namespace
