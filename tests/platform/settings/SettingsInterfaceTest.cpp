/*
 * Checks an interface that maps integer ids to named property models, and the plugin object that
 * forwards to it. The fixture starts a context on generated data, and its tests either swap the
 * registry's models for recording ones or leave the real ones in place. Recording models append to
 * one shared log, so a test can compare the exact calls an id causes; they have to be registered
 * before the page is made. With the real models, a test writes through the interface and reads the
 * result from the property registry. The last test works without the fixture, on a context that
 * cannot start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGraphicsWidget>
#include <QRegularExpression>

#include <memory>
#include <string>
#include <vector>

#include "platform/plugin/InputMethodSettings.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/settings/SettingsInterface.h"
#include "support/FakeResets.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/ui/TestAppContext.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using zorvo::test::TestAppContext;
using Log = std::vector<std::string>;

// Value models that keep their value and log every write, Commit and text rebuild as
// "NAME set VALUE", "NAME commit", "NAME texts".
template <class I>
class Recording : public I, public RefCounted {
public:
    // The log is borrowed and has to outlive the model. All models of a test share one vector,
    // which keeps the writes of different models in a single order.
    Recording(const QString& name, Log* log) : name(name), log(log) {}
    RefCounted* GetRefCounted() override { return this; }
    // The object deletes itself, so a model has to be created with new, as RecordModels() does.
    void DeleteThis() override { delete this; }
    // No property stands behind these models, so callers get a null reference.
    ZvPropRef<IZvProp> GetProp() override { return nullptr; }
    ZvPropRef<IZvProp> GetProp() const override { return nullptr; }
    void Commit() override { Write("commit"); }
    void InitTexts() override { Write("texts"); }
    QString GetName() const override { return name; }

protected:
    void Write(const std::string& what) { log->push_back(name.toStdString() + " " + what); }
    // Keeps the value as given, without clamping, so the getters return exactly what was written.
    // The real model of "trace.pixels.max" differs: it turns 5000 into 1000.
    void Set(int stored) {
        value = stored;
        Write("set " + std::to_string(stored));
    }
    QString name;
    Log* log;
    int value = 0;
};

class RecordingBinary : public Recording<IZvPropModelBinary> {
public:
    using Recording::Recording;
    QString GetStateText(bool) const override { return QString(); }
    // The conversion to bool happens before this call, so a 5 or a -3 sent to a switch is kept and
    // logged as 1.
    void SetChecked(bool on) override { Set(on ? 1 : 0); }
    bool IsChecked() const override { return value != 0; }
};

class RecordingInt : public Recording<IZvPropModelInt> {
public:
    using Recording::Recording;
    QString GetValueFormat() const override { return QString(); }
    QString GetMinText() const override { return QString(); }
    QString GetMaxText() const override { return QString(); }
    // Offers 0 and 1000 as fixed values around the current one; SetValue() does not enforce them.
    void GetRange(ZvPropIntValue& out) const override { out = {0, value, 1000}; }
    void SetValue(int stored) override { Set(stored); }
    int GetValue() const override { return value; }
};

class RecordingChoice : public Recording<IZvPropModelSelectable> {
public:
    // The inherited constructor is not enough here, as the option list has to be passed in as
    // well.
    RecordingChoice(const QString& name, Log* log, const QStringList& options)
        : Recording(name, log), options(options) {}
    QList<QString> GetOptions() const override { return options; }
    // The index is not checked against the options, so the log shows whatever index the interface
    // passes on.
    void SetSelected(int index) override { Set(index); }
    int GetSelected() const override { return value; }
    QStringList options;
};

// The keyboard's context started on the generated data, without keyboard UI.
class SettingsInterfaceTest : public testing::Test {
protected:
    // The order matters: the properties and the current tracer are asked for only once Init() has
    // returned 0. The style name is read a single time, so it keeps naming the starting style even
    // after a test switches to another one.
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        context = new TestAppContext(zorvo::test::GeneratedDataDir(), temp.File("user"));
        ASSERT_EQ(context->Init(false), 0);
        props = context->GetEngine()->GetProps();
        ASSERT_TRUE(props);
        const ZvPathTracerRef tracer = context->GetPathTracerManager()->GetCurrentTracer();
        ASSERT_TRUE(tracer);
        style = tracer->GetName();
    }
    // Lets go in the reverse order of SetUp(): the page and the property reference both come from
    // the context, so they go before it shuts down.
    void TearDown() override {
        page.reset();
        props.Release();
        // The context is still null when SetUp() ended before creating it.
        if (context) {
            context->Shutdown();
        }
    }

    // Replaces the registry's models of the table's names by recording ones.
    void RecordModels() {
        // Each model carries the name it is registered under, so a log entry tells which registry
        // entry was reached.
        for (const char* name : {"autospace", "autocaps", "prediction",
                                 "prediction.show.suggestion", "prediction.auto.correction"}) {
            props->AddBinaryModelNamed(name, new RecordingBinary(name, &log));
        }
        for (const char* name : {"operation", "wordtimeout", "trace.pixels.max"}) {
            props->AddIntModelNamed(name, new RecordingInt(name, &log));
        }
        props->AddSelectableModelNamed("trace.style",
                                       new RecordingChoice("trace.style", &log, {"None", "Line"}));
        props->AddSelectableModelNamed("lang", new RecordingChoice("lang", &log, {"English"}));
        // This model and the four after it are registered for the starting style only; the models
        // of other styles stay as they were.
        props->AddSelectableModelNamed(
            Styled("color"), new RecordingChoice(Styled("color"), &log, {"Red", "Blue", "Gold"}));
        props->AddIntModelNamed(Styled("alpha"), new RecordingInt(Styled("alpha"), &log));
        props->AddIntModelNamed(Styled("thickness"), new RecordingInt(Styled("thickness"), &log));
        props->AddBinaryModelNamed(Styled("fadeout"), new RecordingBinary(Styled("fadeout"), &log));
        props->AddBinaryModelNamed(Styled("expire"), new RecordingBinary(Styled("expire"), &log));
        // Drops anything logged while the models were being registered, so a test starts with an
        // empty log.
        log.clear();
    }
    // A fresh interface, initialised: no get has pointed its per-style models yet.
    ZorvoSettingsInterface& NewPage() {
        // The old page goes before the new one is built, so two never exist side by side. A
        // reference returned by an earlier call is dead from here on.
        page.reset();
        page = std::make_unique<ZorvoSettingsInterface>(context.Get());
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a reference.
        EXPECT_TRUE(page->Initialize());
        return *page;
    }
    // With the style "line", Styled("alpha") gives "trace.line.alpha". It depends on the style
    // read in SetUp().
    QString Styled(const char* setting) const {
        return QStringLiteral("trace.%1.%2").arg(style, QLatin1String(setting));
    }

    // Members are destroyed from the last to the first, so the page goes before the log and the
    // context, and the temporary folder outlives them all.
    FakeBridgeScope fakes;
    TempDir temp;
    RefPtr<TestAppContext> context;
    ZvPropRef<IZvProps> props;
    QString style;
    Log log;
    std::unique_ptr<ZorvoSettingsInterface> page;
};

// Compares the complete log of each write, so a surplus commit or a write to a neighbouring model
// fails as well as a missing one.
TEST_F(SettingsInterfaceTest, EachIdWritesItsModelAndReadsItBack) {
    RecordModels();
    const std::string s = style.toStdString();
    struct Case {
        int id;
        int value;
        // The whole expected log in order; empty when the write must not reach a model.
        std::vector<std::string> calls;
        // What reading the id gives after the write. It can differ from the value written: 5 sent
        // to a switch reads back as 1, and an id without a setting gives 0.
        int read;
    };
    const Case cases[] = {
        // Auto-spacing, auto-capitalisation and the operation are re-applied after the write.
        {0, 5, {"autospace set 1", "autospace commit"}, 1},
        {1, -3, {"autocaps set 1", "autocaps commit"}, 1},
        {3, 40, {"operation set 40", "operation commit"}, 40},
        {2, 1, {"prediction set 1"}, 1},
        {4, 300, {"wordtimeout set 300"}, 300},
        {6, 600, {"trace.pixels.max set 600"}, 600},
        {7, 1, {"trace.style set 1"}, 1},
        // The per-style ids reach the style in use on a page that never read.
        {8, 2, {"trace." + s + ".color set 2"}, 2},
        {9, 50, {"trace." + s + ".alpha set 50"}, 50},
        {10, 12, {"trace." + s + ".thickness set 12"}, 12},
        {11, 1, {"trace." + s + ".fadeout set 1"}, 1},
        {12, 1, {"trace." + s + ".expire set 1"}, 1},
        {13, 0, {"lang set 0"}, 0},
        {17, 1, {"prediction.show.suggestion set 1"}, 1},
        {18, 1, {"prediction.auto.correction set 1"}, 1},
        // Ids without a setting, the texts among them.
        {5, 1, {}, 0},
        {14, 1, {}, 0},
        {15, 1, {}, 0},
        {16, 1, {}, 0},
        {19, 1, {}, 0},
        {99, 1, {}, 0},
        {-1, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ZorvoSettingsInterface& settings = NewPage();
        // Cleared after NewPage(), so nothing logged while the page initialises counts towards the
        // case.
        log.clear();
        // The third argument may be left out, as other tests do; the expected logs show that 77
        // reaches no model.
        settings.SetControlValue(c.id, c.value, 77);
        EXPECT_THAT(log, ElementsAreArray(c.calls));
        EXPECT_EQ(settings.GetControlValue(c.id), c.read);
    }
}

TEST_F(SettingsInterfaceTest, ListsAndTextsAnswerTheirIdsOnly) {
    RecordModels();
    ZorvoSettingsInterface& settings = NewPage();
    log.clear();
    // The style and colour options as the models hold them; the languages' rebuilt first.
    EXPECT_THAT(settings.GetListItems(7), ElementsAre("None", "Line"));
    EXPECT_THAT(settings.GetListItems(8), ElementsAre("Red", "Blue", "Gold"));
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(settings.GetListItems(13), ElementsAre("English"));
    EXPECT_THAT(log, ElementsAre("lang texts"));
    // Ids of other kinds, such as the switch 0, the number 9 and the text 14, give an empty list
    // just like the unknown 99.
    for (int id : {0, 3, 5, 9, 14, 99}) {
        EXPECT_THAT(settings.GetListItems(id), IsEmpty()) << id;
    }

    // Only the shape is checked: four numbers joined by dots, such as 1.20.3.4.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(settings.GetTextValue(14))
                    .hasMatch())
        << settings.GetTextValue(14).toStdString();
    // Again only the shape: the day needs two digits, so one padded with a space would fail, and
    // the month is a capital followed by two small letters, such as Jan.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-[A-Z][a-z]{2}-\\d{4}_\\d\\d:\\d\\d:\\d\\d$"))
                    .match(settings.GetTextValue(15))
                    .hasMatch())
        << settings.GetTextValue(15).toStdString();
    EXPECT_EQ(settings.GetTextValue(16), "DO NOT DISTRIBUTE");
    for (int id : {0, 5, 7, 13, 17, 99}) {
        EXPECT_TRUE(settings.GetTextValue(id).isEmpty()) << id;
    }
}

// Per-style ids carry the style in their name, so those expectations are built with Styled(). An
// id without a setting has an empty name and the kind kNoControl.
TEST_F(SettingsInterfaceTest, TheNamesAndKindsOfTheIds) {
    ZorvoSettingsInterface& settings = NewPage();
    using Base = ZorvoInputMethodSettingsBase;
    const struct {
        int id;
        QString name;
        int kind;
    } cases[] = {
        {0, "autospace", Base::kOnOff},          {3, "operation", Base::kInteger},
        {7, "trace.style", Base::kChoice},       {8, Styled("color"), Base::kChoice},
        {9, Styled("alpha"), Base::kInteger},    {12, Styled("expire"), Base::kOnOff},
        {13, "lang", Base::kChoice},             {16, "distribution", Base::kText},
        {18, "prediction.auto.correction", Base::kOnOff},
        {5, "", Base::kNoControl},               {99, "", Base::kNoControl},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.GetControlName(c.id), c.name) << c.id;
        // The kind is asked of the class, not of the page, so it depends on the id alone.
        EXPECT_EQ(ZorvoSettingsInterface::GetControlKind(c.id), c.kind) << c.id;
    }
}

// The real models: the property of the style in use changes, and the registry clamps.
TEST_F(SettingsInterfaceTest, WritesReachTheRegistryOfTheStyleInUse) {
    ZorvoSettingsInterface& settings = NewPage();
    const int before = props->GetInt(Styled("thickness"));
    // Picks a value that differs from the present one, so the checks cannot pass without a write:
    // 11 as a rule, 12 if the thickness is 11 already.
    const int wanted = before == 11 ? 12 : 11;
    settings.SetControlValue(10, wanted);
    EXPECT_EQ(props->GetInt(Styled("thickness")), wanted);
    EXPECT_EQ(settings.GetControlValue(10), wanted);

    settings.SetControlValue(6, 5000);
    EXPECT_EQ(settings.GetControlValue(6), 1000);
    EXPECT_EQ(props->GetInt("trace.pixels.max"), 1000);

    settings.SetControlValue(0, 0);
    EXPECT_EQ(settings.GetControlValue(0), 0);
    EXPECT_FALSE(props->GetBool("autospace"));
    // A non-zero value such as 2 turns the switch on and is normalised to 1.
    settings.SetControlValue(0, 2);
    EXPECT_EQ(settings.GetControlValue(0), 1);

    // Another style: the per-style ids follow it at once.
    const QStringList styles = context->GetPathTracerManager()->GetTracerNames();
    ASSERT_GE(styles.size(), 2);
    const QStringList options = settings.GetListItems(7);
    // The position of a style other than the current one: 1 if the current style comes first,
    // otherwise 0. This is why at least two styles are required above.
    const int other = styles.indexOf(style) == 0 ? 1 : 0;
    // The first option is "None" when the registry offers it.
    settings.SetControlValue(7, other + (options.size() > styles.size() ? 1 : 0));
    // Asked for anew, because `style`, and Styled() with it, still names the style the test
    // started with.
    const QString otherStyle = context->GetPathTracerManager()->GetCurrentTracer()->GetName();
    ASSERT_EQ(otherStyle, styles[other]);
    EXPECT_EQ(settings.GetControlName(10), "trace." + otherStyle + ".thickness");
    const QString otherKey = "trace." + otherStyle + ".thickness";
    ZvPropIntValue range;
    props->GetIntRange(otherKey, range);
    // The minimum of the new style's own range is a value that clamping leaves as it is.
    settings.SetControlValue(10, range.minimum);
    EXPECT_EQ(props->GetInt(otherKey), range.minimum);
    // The first style keeps its earlier value, which shows that the last write went to the new
    // style alone.
    EXPECT_EQ(props->GetInt(Styled("thickness")), wanted);
}

// The settings object the platform's settings application gets from the plugin.
TEST_F(SettingsInterfaceTest, TheSettingsObjectForwardsToTheInterfaceWhileItExists) {
    // Remembered so that the end of the test deletes the component data only if it did not exist
    // before, and leaves an earlier instance alone.
    const bool hadComponentData = MComponentData::instance() != nullptr;
    ZorvoInputMethodSettings object{RefPtr<ZvAppContext>(context.Get())};
    EXPECT_TRUE(object.icon().isEmpty());
    // A new page every time.
    std::unique_ptr<QGraphicsWidget> first(object.createContentWidget(nullptr));
    std::unique_ptr<QGraphicsWidget> second(object.createContentWidget(nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->objectName(), "ZorvoSettingsWidget");
    first.reset();
    second.reset();

    // Inert before an interface exists.
    object.SetControlValue(6, 500);
    EXPECT_EQ(object.GetControlValue(6), 0);
    EXPECT_TRUE(object.GetListItems(7).isEmpty());
    EXPECT_TRUE(object.GetTextValue(16).isEmpty());
    EXPECT_EQ(object.GetControlKind(0), ZorvoInputMethodSettingsBase::kNoControl);
    // Looks in the registry itself, so a write that went through but could not be read back would
    // be noticed. This relies on the starting value not being 500.
    EXPECT_NE(props->GetInt("trace.pixels.max"), 500);

    auto parent = std::make_unique<QGraphicsWidget>();
    // A non-zero result means success. The interface becomes a child of the given item, which from
    // then on decides how long it lives.
    ASSERT_NE(object.CreateSettingsInterface(parent.get()), 0);
    EXPECT_NE(MComponentData::instance(), nullptr);
    ASSERT_TRUE(object.SettingsInterface());
    EXPECT_EQ(object.SettingsInterface()->parentItem(), parent.get());
    object.SetControlValue(6, 500);
    EXPECT_EQ(props->GetInt("trace.pixels.max"), 500);
    EXPECT_EQ(object.GetControlValue(6), 500);
    EXPECT_EQ(object.GetTextValue(16), "DO NOT DISTRIBUTE");
    // Compared with the interface's own answer, as the real options depend on the registry.
    EXPECT_EQ(object.GetListItems(7), object.SettingsInterface()->GetListItems(7));
    EXPECT_EQ(object.GetControlKind(6), ZorvoInputMethodSettingsBase::kInteger);

    // Its parent deletes it: the object forgets it.
    parent.reset();
    EXPECT_EQ(object.SettingsInterface(), nullptr);
    object.SetControlValue(6, 300);
    // Still the 500 written earlier: the 300 was dropped, not stored.
    EXPECT_EQ(props->GetInt("trace.pixels.max"), 500);
    EXPECT_EQ(object.GetControlValue(6), 0);
    EXPECT_TRUE(object.GetControlName(6).isEmpty());
    if (!hadComponentData) {
        delete MComponentData::instance();
    }
}

// A failed start must leave nothing usable behind: no interface, no content page and empty
// answers. The fixture cannot be used, as its SetUp() insists on a context that starts.
TEST(InputMethodSettingsTest, WithoutAnEngineNoInterfaceIsKept) {
    FakeBridgeScope fakes;
    TempDir temp;
    // No configuration in the data folder: the context cannot start.
    const RefPtr<TestAppContext> context = new TestAppContext(temp.File("data"), temp.File("user"));
    const bool hadComponentData = MComponentData::instance() != nullptr;
    {
        // The inner scope ends this object's life before the check for a remaining application
        // context.
        ZorvoInputMethodSettings object{RefPtr<ZvAppContext>(context.Get())};
        EXPECT_EQ(object.CreateSettingsInterface(nullptr), 0);
        EXPECT_EQ(object.createContentWidget(nullptr), nullptr);
        EXPECT_EQ(object.SettingsInterface(), nullptr);
        EXPECT_EQ(object.GetControlValue(0), 0);
        EXPECT_TRUE(object.title().isEmpty());
    }
    // The test still holds its own reference to the context here, yet none may be reported as the
    // application's.
    EXPECT_FALSE(ZvAppContext::HasAppContext());
    if (!hadComponentData) {
        delete MComponentData::instance();
    }
}

}  // namespace
