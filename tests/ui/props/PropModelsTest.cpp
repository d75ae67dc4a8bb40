/*
 * Exercises the value models directly over small properties defined here, with no registry. A
 * model reads and writes through the access its property offers; the property ignores equal
 * values, and its change count tells whether a write took effect. Commit differs by kind: the
 * integer and switch models write the stored value back through their own setter, while the string
 * model only looks up its index. Models start without texts, so tests that need them call
 * InitTexts first. Public fields let a test prepare a value without counting a change.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <string>
#include <utility>
#include <vector>

#include "ui/props/PropModels.h"

namespace {

// Properties without a registry: each stores its value, clamps integers into its range and
// counts the changes it stored (what it would announce).
class IntProp : public RefCounted, public IZvProp, public IZvPropSetterInt {
public:
    // The registry pointer is null, which works because Set only counts and announces nothing. The
    // base keeps the name in lower case: a model over this property answers "int".
    IntProp(int value, ZvPropRange range)
        : IZvProp(nullptr, kInt, "Int"), value(value), range(range) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    ZvPropRef<IZvPropSetterInt> QueryInt() override { return this; }
    ZvPropRef<IZvPropSetterInt> QueryInt() const override { return const_cast<IntProp*>(this); }

    int Get() const override { return value; }
    // Clamps first and compares after, so only a real change counts: with {0, 10}, 50 stores 10
    // and counts one, and a further 50 clamps to 10 again and counts nothing.
    void Set(int v) override {
        const int clamped =
            v < range.minimum ? range.minimum : (v < range.maximum ? v : range.maximum);
        if (clamped != value) {
            value = clamped;
            ++changes;
        }
    }
    ZvPropRange GetRange() const override { return range; }
    // The value isn't clamped here, so it can lie outside the range until the next Set.
    void SetRange(const ZvPropRange& bounds) override { range = bounds; }

    int value;
    ZvPropRange range;
    int changes = 0;
};

class StringProp : public RefCounted, public IZvProp, public IZvPropSetterString {
public:
    explicit StringProp(QString text) : IZvProp(nullptr, kText, "text"), text(std::move(text)) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    ZvPropRef<IZvPropSetterString> QueryString() override { return this; }
    ZvPropRef<IZvPropSetterString> QueryString() const override {
        return const_cast<StringProp*>(this);
    }

    QString Get() const override { return text; }
    void Set(const QString& value) override {
        if (value != text) {
            text = value;
            ++changes;
        }
    }

    QString text;
    int changes = 0;
};

class BoolProp : public RefCounted, public IZvProp, public IZvPropSetterBool {
public:
    explicit BoolProp(bool on) : IZvProp(nullptr, kBool, "flag"), on(on) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    ZvPropRef<IZvPropSetterBool> QueryBool() override { return this; }
    ZvPropRef<IZvPropSetterBool> QueryBool() const override { return const_cast<BoolProp*>(this); }

    bool Get() const override { return on; }
    void Set(bool value) override {
        if (value != on) {
            on = value;
            ++changes;
        }
    }

    bool on;
    int changes = 0;
};

// The string model with its option values, as the application settings fill them.
class StyleModel : public ZvPropModelSelectableString {
public:
    // The values are filled in the constructor so that Commit and SetSelected work before
    // InitTexts. Text i belongs to value i, so both lists must keep the same order.
    explicit StyleModel(const ZvPropRef<IZvProp>& prop) : ZvPropModelSelectableString(prop) {
        SetOptionValues({"swipe", "zorvo", "none"});
    }
    void InitTexts() override { SetOptions({"Swipe", "Zorvo", "None"}); }
};

// Commit looks the stored text up among the values, case-sensitively, and falls back to index 0
// when none fits. "Swipe" and "" thus select 0, and the property keeps its unmatched text instead
// of being overwritten with "swipe".
TEST(PropModelStringTest, CommitSelectsTheFirstExactMatchAndWritesNothing) {
    const struct {
        const char* name;
        const char* stored;
        int selected;
    } rows[] = {
        {"a value", "zorvo", 1},
        {"the last value", "none", 2},
        {"another case matches none", "Swipe", 0},
        {"no value", "other", 0},
        {"empty", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RefPtr<StringProp> prop = new StringProp(row.stored);
        RefPtr<StyleModel> model = new StyleModel(prop.Get());
        // Starting from index 2 makes a resulting 0 the work of Commit. The selection also writes
        // "none" into the property, so the next two lines put the row's text and the count back.
        model->SetSelected(2);
        prop->text = row.stored;
        prop->changes = 0;
        model->Commit();
        EXPECT_EQ(model->GetSelected(), row.selected);
        EXPECT_EQ(prop->text, row.stored);
        EXPECT_EQ(prop->changes, 0);
    }
}

// There are three values, so 3 is the first index past them. A refused index changes neither the
// text nor the selection; the single change counted is the one from "swipe" to "zorvo".
TEST(PropModelStringTest, OnlyAnIndexOfAValueIsSelected) {
    RefPtr<StringProp> prop = new StringProp("swipe");
    RefPtr<StyleModel> model = new StyleModel(prop.Get());
    model->SetSelected(1);
    EXPECT_EQ(prop->text, "zorvo");
    EXPECT_EQ(model->GetSelected(), 1);
    for (int index : {3, -1, 100}) {
        SCOPED_TRACE(index);
        model->SetSelected(index);
        EXPECT_EQ(prop->text, "zorvo");
        EXPECT_EQ(model->GetSelected(), 1);
    }
    EXPECT_EQ(prop->changes, 1);
    EXPECT_TRUE(model->GetOptions().isEmpty()) << "texts wait for InitTexts";
    model->InitTexts();
    EXPECT_EQ(model->GetOptions(), (QList<QString>{"Swipe", "Zorvo", "None"}));
}

// With no values, Commit finds no match and index 0 is itself out of range, so selecting it leaves
// the text alone.
TEST(PropModelStringTest, AStringModelWithoutValuesSelectsNothing) {
    RefPtr<StringProp> prop = new StringProp("swipe");
    class Bare : public ZvPropModelSelectableString {
    public:
        using ZvPropModelSelectableString::ZvPropModelSelectableString;
        void InitTexts() override {}
    };
    RefPtr<Bare> bare = new Bare(prop.Get());
    bare->Commit();
    EXPECT_EQ(bare->GetSelected(), 0);
    bare->SetSelected(0);
    EXPECT_EQ(prop->text, "swipe");
}

// Models whose setters are overridden, to see that Commit goes through them.
class OverridingIntModel : public ZvPropModelInt {
public:
    using ZvPropModelInt::ZvPropModelInt;
    void InitTexts() override {}
    // Records the argument before the property can clamp it, which is why written holds 50 while
    // the property ends at 10.
    void SetValue(int value) override {
        written.push_back(value);
        ZvPropModelInt::SetValue(value);
    }
    std::vector<int> written;
};

class OverridingBinaryModel : public ZvPropModelBinary {
public:
    using ZvPropModelBinary::ZvPropModelBinary;
    void InitTexts() override {
        onText = "yes";
        offText = "no";
    }
    void SetChecked(bool on) override {
        written.push_back(on);
        ZvPropModelBinary::SetChecked(on);
    }
    std::vector<bool> written;
};

// The first Commit sends 50 and the property stores 10, one change; the second sends 10 and
// changes nothing. For the switch, Commit calls SetChecked(true) on a property that is already
// true, so the call is recorded but no change is counted.
TEST(PropModelTest, CommitWritesTheStoredValueThroughTheModelsOwnSetter) {
    RefPtr<IntProp> number = new IntProp(50, {0, 10});
    RefPtr<OverridingIntModel> slider = new OverridingIntModel(number.Get());
    ZvPropIntValue range;
    slider->GetRange(range);
    EXPECT_EQ(range.minimum, 0);
    EXPECT_EQ(range.value, 50) << "a value outside the range reads as it is";
    EXPECT_EQ(range.maximum, 10);
    slider->Commit();
    EXPECT_EQ(slider->written, std::vector<int>{50});
    EXPECT_EQ(number->value, 10) << "the property clamps";
    EXPECT_EQ(number->changes, 1);
    slider->Commit();
    EXPECT_EQ(number->changes, 1) << "an unchanged value";

    RefPtr<BoolProp> flag = new BoolProp(true);
    RefPtr<OverridingBinaryModel> toggle = new OverridingBinaryModel(flag.Get());
    EXPECT_TRUE(toggle->GetStateText(true).isEmpty());
    toggle->InitTexts();
    EXPECT_EQ(toggle->GetStateText(true), "yes");
    EXPECT_EQ(toggle->GetStateText(false), "no");
    toggle->Commit();
    EXPECT_EQ(toggle->written, std::vector<bool>{true});
    EXPECT_EQ(flag->changes, 0);
    toggle->SetChecked(false);
    EXPECT_FALSE(toggle->IsChecked());
    EXPECT_EQ(flag->changes, 1);
}

// A text property offers no integer or boolean access. The models then read 0 and false and drop
// writes, so a mismatched model leaves the property as it was.
TEST(PropModelTest, AModelOverAPropertyWithoutItsAccessReadsNothing) {
    RefPtr<StringProp> text = new StringProp("x");
    RefPtr<OverridingIntModel> slider = new OverridingIntModel(text.Get());
    // Non-zero start values show that GetRange writes zeros and doesn't just leave the structure
    // untouched.
    ZvPropIntValue range{1, 2, 3};
    slider->GetRange(range);
    EXPECT_EQ(range.value, 0);
    EXPECT_EQ(range.maximum, 0);
    slider->SetValue(4);
    EXPECT_EQ(slider->GetValue(), 0);
    RefPtr<OverridingBinaryModel> toggle = new OverridingBinaryModel(text.Get());
    EXPECT_FALSE(toggle->IsChecked());
    EXPECT_EQ(text->changes, 0);
}

// Two models over one property share its name, but each keeps its own enabled flag.
TEST(PropModelTest, ModelsAnswerWithTheirPropertysNameAndStartEnabled) {
    RefPtr<IntProp> number = new IntProp(0, {0, 1});
    RefPtr<OverridingIntModel> first = new OverridingIntModel(number.Get());
    RefPtr<OverridingIntModel> second = new OverridingIntModel(number.Get());
    EXPECT_EQ(first->GetName(), "int");
    EXPECT_EQ(second->GetName(), first->GetName());
    EXPECT_EQ(first->GetProp().Get(), static_cast<IZvProp*>(number.Get()));
    EXPECT_TRUE(first->IsEnabled());
    first->SetEnabled(false);
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_TRUE(second->IsEnabled());
}

// The limit comes from the property's range alone: 12 is stored although there are two options,
// and 99 becomes 20. An index read back can therefore lie past the end of the options.
TEST(PropModelSelectableIntTest, TheIndexIsThePropertysNumberUnchecked) {
    RefPtr<IntProp> number = new IntProp(1, {0, 20});
    class Choice : public ZvPropModelSelectableInt {
    public:
        using ZvPropModelSelectableInt::ZvPropModelSelectableInt;
        void InitTexts() override { SetOptions({"a", "b"}); }
    };
    RefPtr<Choice> choice = new Choice(number.Get());
    EXPECT_EQ(choice->GetSelected(), 1);
    choice->SetSelected(12);
    EXPECT_EQ(number->value, 12) << "no check against the options";
    choice->SetSelected(99);
    EXPECT_EQ(number->value, 20) << "the property clamps";
    number->changes = 0;
    choice->Commit();
    EXPECT_EQ(number->changes, 0);
}

// Constructing the model replaces the range {0, 1000} with {0, 7}, one number for each of the
// eight colours. The stored value 3 stays and reads as green.
TEST(PropModelColorsTest, TheColourTableAndItsRange) {
    RefPtr<IntProp> number = new IntProp(3, {0, 1000});
    RefPtr<ZvPropModelColors> colors = new ZvPropModelColors(number.Get());
    EXPECT_EQ(number->range.minimum, 0);
    EXPECT_EQ(number->range.maximum, 7);
    EXPECT_EQ(number->changes, 0) << "construction writes only the range";
    colors->InitTexts();
    EXPECT_EQ(colors->GetLabel(), "Color");
    EXPECT_EQ(colors->GetDescription(), "Selects a color");
    // A row's place is the meaning of the stored number, so moving a colour would change what
    // existing values show.
    const struct {
        int index;
        const char* color;
        const char* text;
    } rows[] = {
        {0, "#FFA200", "Orange"}, {1, "#00ADEE", "Blue"},     {2, "red", "Red"},
        {3, "green", "Green"},    {4, "yellow", "Yellow"},    {5, "blue", "Dark Blue"},
        {6, "black", "Black"},    {7, "#C6C3B5", "Ash Grey"},
    };
    ASSERT_EQ(colors->GetColorCount(), 8);
    ASSERT_EQ(colors->GetOptions().size(), 8);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(colors->GetColorAt(row.index), QColor(row.color));
        EXPECT_EQ(colors->GetOptions()[row.index], row.text);
    }
    EXPECT_EQ(colors->GetSelectedColor(), QColor("green"));
    // An index outside the table gives an invalid QColor, which callers can test for with isValid.
    EXPECT_FALSE(colors->GetColorAt(8).isValid());
    EXPECT_FALSE(colors->GetColorAt(-1).isValid());
    colors->SetSelected(9);
    EXPECT_EQ(colors->GetSelected(), 7) << "the range clamps the index";
}

}  // namespace
