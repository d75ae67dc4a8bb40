/*
 * Tests the selectable model that turns a stored style name into an index among the offered
 * styles, applies it and stores a name back. Register puts a text into the configuration, builds
 * the property and the model over it, and registers the model, which selects and applies the
 * style. The tests then compare the calls that reached the styles object, the stored text and the
 * watcher's log. The last test builds its models without a styles object.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "support/ui/IdleRegistryTest.h"
#include "ui/props/ConfigProps.h"
#include "ui/props/TraceStyleModel.h"

namespace {

using Log = std::vector<std::string>;

// The five trace styles as the tracer manager offers them; records what it is told.
class RecordingStyles : public IZvTraceStyles, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QStringList GetTracerNames() const override { return names; }
    QString GetStyleName() const override { return current; }
    // The call is logged with the name as given, while the current name is kept in lower case. A
    // test can therefore tell which of the two the model stores.
    void SetStyle(const QString& name) override {
        current = name.toLower();
        calls.push_back("style " + name.toStdString());
    }
    void SetTraceVisible(bool visible) override { calls.push_back(visible ? "shown" : "hidden"); }
    // The position found in one list is used in the other, so both must keep the same order and
    // length. A name that isn't listed gives -1 from indexOf and so an empty text.
    QString GetStyleDisplayName(const QString& name) const override {
        const int at = names.indexOf(name);
        return at < 0 ? QString() : displayNames[at];
    }

    QStringList names{"line", "pline", "stars", "circles", "squares"};
    QStringList displayNames{"Line", "Psychedelic Line", "Stars", "Circles", "Squares"};
    QString current = "line";
    Log calls;
};

class TraceStyleModelTest : public zorvo::test::IdleRegistryTest {
protected:
    // The property over the stored text, its model registered (which commits it), a watcher of
    // "trace.style" told from then on.
    RefPtr<ZvPropModelTracePathStyle> Register(const char* stored, bool noneOffered) {
        // Register runs once per table row, so it starts with Renew instead of building on the row
        // before. The text goes into the configuration before the property exists, so that the
        // property begins with it and not with its default, "line".
        Renew();
        config->SetValue("trace.style", stored);
        styles = new RecordingStyles();
        RefPtr<ZvPropConfigString> prop =
            new ZvPropConfigString(props.Get(), "trace.style", config, "line");
        props->AddProp(prop.Get());
        // The watcher is in place before the model is registered, so a stored text corrected
        // during registration shows up in the log.
        watcher = Watch("w", "trace.style");
        RefPtr<ZvPropModelTracePathStyle> model =
            new ZvPropModelTracePathStyle(styles.Get(), prop.Get(), noneOffered);
        // Until the model is registered its selection is -1, which can't be mistaken for 0, the
        // index of None or of the first style.
        EXPECT_EQ(model->GetSelected(), -1);
        props->AddSelectableModel(model.Get());
        return model;
    }
    std::string Stored() const { return config->GetValue("trace.style").toStdString(); }

    // Both are replaced by each Register, so a test has to read those of its latest call.
    RefPtr<RecordingStyles> styles;
    RefPtr<zorvo::test::LoggingWatcher> watcher;
};

TEST_F(TraceStyleModelTest, RegisteringSelectsTheStoredStyleAndAppliesIt) {
    const Log announced{"w:trace.style"};
    // None takes index 0 when it is offered and moves the styles up by one: "stars" is at 2 in the
    // list of names and becomes 3, while "circles" without None stays at 3. A text that matches no
    // option falls back to index 0. Only then is the stored text rewritten and the watcher told.
    const struct {
        const char* name;
        bool noneOffered;
        const char* stored;
        int selected;
        Log calls;
        const char* storedAfter;
        Log heard;
    } rows[] = {
        {"a style", true, "stars", 3, {"shown", "style stars"}, "stars", {}},
        {"none hides the trace", true, "none", 0, {"hidden"}, "none", {}},
        {"another letter case is no style", true, "Stars", 0, {"hidden"}, "none", announced},
        {"an unknown name", true, "ribbons", 0, {"hidden"}, "none", announced},
        {"without None, none is no style",
         false,
         "none",
         0,
         {"shown", "style line"},
         "line",
         announced},
        {"without None, a style", false, "circles", 3, {"shown", "style circles"}, "circles", {}},
        {"without None, an empty text", false, "", 0, {"shown", "style line"}, "line", announced},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RefPtr<ZvPropModelTracePathStyle> model = Register(row.stored, row.noneOffered);
        EXPECT_EQ(model->GetSelected(), row.selected);
        // The order counts: the trace is shown before its style is set, and hiding it sets no
        // style at all.
        EXPECT_EQ(styles->calls, row.calls);
        EXPECT_EQ(Stored(), row.storedAfter);
        EXPECT_EQ(log, row.heard);
        EXPECT_EQ(props->FindSelectableModel("trace.style"), model.Get());
    }
}

TEST_F(TraceStyleModelTest, ASelectionIsClampedIntoTheOptions) {
    // With None there are six options, 0 to 5, so 99 becomes 5. Without it there are five, 0 to 4,
    // and 99 becomes 4. A negative index becomes 0 in both cases.
    const struct {
        const char* name;
        bool noneOffered;
        int index;
        int selected;
        Log calls;
        const char* stored;
    } rows[] = {
        {"beyond the last with None", true, 99, 5, {"shown", "style squares"}, "squares"},
        {"below the first with None", true, -5, 0, {"hidden"}, "none"},
        {"a style with None", true, 2, 2, {"shown", "style pline"}, "pline"},
        {"beyond the last without None", false, 99, 4, {"shown", "style squares"}, "squares"},
        {"below the first without None", false, -5, 0, {"shown", "style line"}, "line"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No row ends on "stars", so each selection changes the stored text and must give exactly
        // one notification.
        const RefPtr<ZvPropModelTracePathStyle> model = Register("stars", row.noneOffered);
        // Registering has already applied "stars"; clearing the calls leaves only those that
        // SetSelected makes.
        styles->calls.clear();
        model->SetSelected(row.index);
        EXPECT_EQ(model->GetSelected(), row.selected);
        EXPECT_EQ(styles->calls, row.calls);
        EXPECT_EQ(Stored(), row.stored);
        EXPECT_EQ(log, Log{"w:trace.style"});
    }
}

TEST_F(TraceStyleModelTest, TheStoredNameIsTheManagersStyleName) {
    // The manager keeps its names lower case: that is what is stored.
    const RefPtr<ZvPropModelTracePathStyle> model = Register("line", true);
    // With None offered, index 3 is names[2]. SetStyle receives "Stars" and GetStyleName then
    // answers "stars", so the two checks below see different spellings.
    styles->names[2] = "Stars";
    model->SetSelected(3);
    EXPECT_EQ(styles->calls.back(), "style Stars");
    EXPECT_EQ(Stored(), "stars");
}

TEST_F(TraceStyleModelTest, TheOptionsAreNoneAndTheStylesDisplayNames) {
    for (bool noneOffered : {true, false}) {
        SCOPED_TRACE(noneOffered ? "None offered" : "no None");
        const RefPtr<ZvPropModelTracePathStyle> model = Register("line", noneOffered);
        // Register doesn't call InitTexts, so the options and texts are read only after this
        // update.
        props->UpdateModels();
        QStringList expected = styles->displayNames;
        if (noneOffered) {
            expected.prepend("None");
        }
        EXPECT_EQ(model->GetOptions(), expected);
        EXPECT_EQ(model->GetLabel(), "Style");
        EXPECT_EQ(model->GetDescription(), "How to draw finger trace path");
        EXPECT_EQ(model->GetName(), "trace.style");
    }
}

TEST_F(TraceStyleModelTest, WithoutStylesOnlyNoneCanBeChosen) {
    // Register always creates a styles object, so the property and the models are built by hand
    // here and SetSelected is called on models that were never registered.
    RefPtr<ZvPropConfigString> prop =
        new ZvPropConfigString(props.Get(), "trace.style", config, "stars");
    props->AddProp(prop.Get());
    RefPtr<ZvPropModelTracePathStyle> offered =
        new ZvPropModelTracePathStyle(nullptr, prop.Get(), true);
    // None is the only option, so 4 is clamped to 0 and "none" replaces the default "stars".
    offered->SetSelected(4);
    EXPECT_EQ(offered->GetSelected(), 0);
    EXPECT_EQ(Stored(), "none");
    RefPtr<ZvPropModelTracePathStyle> plain =
        new ZvPropModelTracePathStyle(nullptr, prop.Get(), false);
    plain->SetSelected(0);
    EXPECT_EQ(plain->GetSelected(), -1) << "no option, nothing selected";
    plain->InitTexts();
    EXPECT_TRUE(plain->GetOptions().isEmpty());
}

}  // namespace
