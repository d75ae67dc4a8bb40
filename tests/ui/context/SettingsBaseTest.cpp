/*
 * Tests the common base of the settings pages: how a page gets a running context, finds its
 * models, builds itself and cleans up. Initialize starts the context when none is running, and the
 * page then owns it and shuts it down when destroyed; a context that already runs is left running.
 * One page type counts its builds, and another lists the models it finds, with and without the
 * debug switch. A page uses its context while being destroyed, so it has to go before the context
 * is shut down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/FakeResets.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/ui/SettingsEngine.h"
#include "support/ui/TestAppContext.h"
#include "ui/config/Config.h"
#include "ui/context/SettingsBase.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using zorvo::test::SettingsEngine;
using zorvo::test::TestAppContext;

// A page that builds nothing but counts its builds; its fields are open to the tests.
class CountingPage : public ZvSettingsBase {
public:
    using ZvSettingsBase::ZvSettingsBase;
    // Called from Initialize, which passes the answer on to its caller the first time.
    bool BuildPage() override {
        ++builds;
        return buildResult;
    }
    int builds = 0;
    bool buildResult = true;

    using ZvSettingsBase::autoCapsModel;
    using ZvSettingsBase::colorSwitch;
    using ZvSettingsBase::expirySwitch;
    using ZvSettingsBase::fadeOutSwitch;
    using ZvSettingsBase::glowRotationModel;
    using ZvSettingsBase::gridLinesModel;
    using ZvSettingsBase::idleFadeModel;
    using ZvSettingsBase::langModel;
    using ZvSettingsBase::moveGlowModel;
    using ZvSettingsBase::opacitySwitch;
    using ZvSettingsBase::operationModel;
    using ZvSettingsBase::smoothingModels;
    using ZvSettingsBase::thicknessModels;
    using ZvSettingsBase::thicknessSwitch;
    using ZvSettingsBase::traceStyleModel;
};

// A choice under "lang" that writes what it is asked into a log.
class RecordingChoice : public ZvPropModelSelectable {
public:
    RecordingChoice(const ZvPropRef<IZvProp>& prop, std::vector<std::string>* log)
        : ZvPropModelSelectable(prop), log(log) {}
    // Writes to the log in place of selecting, so neither the store nor the engine sees the index.
    void SetSelected(int index) override { log->push_back("select " + std::to_string(index)); }
    int GetSelected() const override { return 0; }
    void Commit() override {}
    void InitTexts() override {}
    std::vector<std::string>* log;
};

class SettingsBaseTest : public testing::Test {
protected:
    // A context on a factory copy of the text (none: no configuration at all), not initialised.
    void Make(const char* factory = "choice.max.items=50\n", int startResult = 0) {
        context = new TestAppContext();
        if (factory != nullptr) {
            context->WriteFactoryCopy(factory);
        }
        // The start result is captured by value because the factory runs later, when the context
        // is initialised and Make has long returned.
        context->engineFactory = [this, startResult] {
            engine = new SettingsEngine(startResult, &log);
            return ZvFaceRef<IZvEngine>(engine.Get());
        };
    }
    void TearDown() override {
        // The page goes first, since its destructor still saves through the context and may shut
        // it down itself.
        page.reset();
        if (context) {
            context->Shutdown();
        }
    }
    // Searches the context's log for the tear-down entry. An entry stays there until the log is
    // cleared, so a test clears it first when only later tear-downs should count.
    bool TornDown() const {
        for (const std::string& line : context->log) {
            if (line == "1 tear-down hook") {
                return true;
            }
        }
        return false;
    }

    FakeBridgeScope fakes;
    std::vector<std::string> log;
    RefPtr<TestAppContext> context;
    RefPtr<SettingsEngine> engine;
    std::unique_ptr<CountingPage> page;
};

TEST_F(SettingsBaseTest, InitializeStartsItsOwnContextAndBuildsThePageOnce) {
    Make();
    page = std::make_unique<CountingPage>(context.Get());
    EXPECT_FALSE(page->IsInitialized());
    EXPECT_TRUE(page->Initialize());
    EXPECT_TRUE(page->OwnsContext());
    EXPECT_TRUE(ZvAppContext::HasAppContext());
    // The second call answers true without building again, as the single build shows.
    EXPECT_TRUE(page->Initialize());
    EXPECT_EQ(page->builds, 1);
    EXPECT_TRUE(page->autoCapsModel);
    EXPECT_TRUE(page->operationModel);
    EXPECT_TRUE(page->traceStyleModel);
    EXPECT_TRUE(page->langModel);
    page.reset();
    // The fixture still holds the context, so its log can be read after the page that owned the
    // run has gone.
    EXPECT_TRUE(TornDown());
    EXPECT_FALSE(ZvAppContext::HasAppContext());
}

TEST_F(SettingsBaseTest, APageBuildsWhatBuildPageAnswers) {
    Make();
    page = std::make_unique<CountingPage>(context.Get());
    page->buildResult = false;
    EXPECT_FALSE(page->Initialize());
    // Initialised all the same: the page is not built again.
    EXPECT_TRUE(page->Initialize());
    EXPECT_EQ(page->builds, 1);
}

TEST_F(SettingsBaseTest, WithoutAnEngineItFailsAndStillShutsItsContextDown) {
    struct Case {
        const char* name;
        const char* factory;
        int startResult;
    };
    // Two ways to end up without an engine: a null factory text leaves no configuration to load,
    // and a failing start result stops a context that does have one.
    for (const Case& c : std::vector<Case>{{"no configuration", nullptr, 0},
                                           {"the engine fails", "a=1\n", IZvEngine::kNoEngine}}) {
        SCOPED_TRACE(c.name);
        Make(c.factory, c.startResult);
        page = std::make_unique<CountingPage>(context.Get());
        EXPECT_FALSE(page->Initialize());
        EXPECT_FALSE(page->IsInitialized());
        EXPECT_EQ(page->builds, 0);
        // The page owns the context even though the start failed, and this is why its destructor
        // still shuts it down.
        EXPECT_TRUE(page->OwnsContext());
        // Cleared so that only the destructor's own tear-down can satisfy the check below.
        context->log.clear();
        page.reset();
        EXPECT_TRUE(TornDown());
        EXPECT_FALSE(ZvAppContext::HasAppContext());
    }
}

TEST_F(SettingsBaseTest, APageInsideARunningContextLeavesItRunning) {
    Make();
    // The test starts the context itself, so the page finds it running and does not become its
    // owner.
    ASSERT_EQ(context->Init(false), 0);
    page = std::make_unique<CountingPage>(context.Get());
    EXPECT_TRUE(page->Initialize());
    EXPECT_FALSE(page->OwnsContext());
    context->log.clear();
    page.reset();
    EXPECT_FALSE(TornDown());
    EXPECT_TRUE(ZvAppContext::HasAppContext());
    EXPECT_TRUE(context->GetEngine());
}

TEST_F(SettingsBaseTest, APageOnAContextThatNeverStartedBesideARunningOneFails) {
    Make();
    ASSERT_EQ(context->Init(false), 0);
    // The global context exists through the other object, while this one has no configuration and
    // no engine from which a page could take its models.
    RefPtr<TestAppContext> idle = new TestAppContext();
    page = std::make_unique<CountingPage>(idle.Get());
    EXPECT_FALSE(page->Initialize());
    EXPECT_EQ(page->builds, 0);
    page.reset();
    // The running context must survive both the failed Initialize and the end of the page.
    EXPECT_TRUE(context->GetEngine());
}

TEST_F(SettingsBaseTest, TheDebugItemsAreLookedUpOnlyWithTheDebugSwitch) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        Make(debug ? "settings.show.debug=1\n" : "settings.show.debug=0\n");
        ASSERT_EQ(context->Init(false), 0);
        page = std::make_unique<CountingPage>(context.Get());
        ASSERT_TRUE(page->Initialize());
        const ZvPropRef<IZvProps> props = context->GetEngine()->GetProps();
        // The model is registered in both passes. The switch only decides whether the page looks
        // it up, so an empty field does not mean that the setting is absent.
        EXPECT_TRUE(props->FindBinaryModel("kb.debug.gridlines"));
        EXPECT_EQ(static_cast<bool>(page->gridLinesModel), debug);
        EXPECT_EQ(static_cast<bool>(page->moveGlowModel), debug);
        EXPECT_EQ(static_cast<bool>(page->idleFadeModel), debug);
        EXPECT_EQ(static_cast<bool>(page->glowRotationModel), debug);
        page.reset();
        // Ends the global context, so that the next pass can start a new one with the other value
        // of the switch.
        context->Shutdown();
    }
}

TEST_F(SettingsBaseTest, TheSwitchableModelsFollowTheCurrentStyle) {
    Make("trace.stars.thickness=8\ntrace.line.thickness=6\n");
    page = std::make_unique<CountingPage>(context.Get());
    ASSERT_TRUE(page->Initialize());
    RefPtr<ZvPathTracerManager> manager = context->GetPathTracerManager();
    const RefPtr<ZvConfig> config = context->GetConfig();
    manager->SetStyle("stars");
    // Points the five switches at the models of the manager's current style. The test calls it
    // after each SetStyle, before it reads the switches.
    page->SelectTraceStyleModels();
    EXPECT_EQ(page->thicknessSwitch->GetCurrentKey(), "stars");
    EXPECT_EQ(page->colorSwitch->GetCurrentKey(), "stars");
    EXPECT_EQ(page->opacitySwitch->GetCurrentKey(), "stars");
    EXPECT_EQ(page->expirySwitch->GetCurrentKey(), "stars");
    EXPECT_EQ(page->fadeOutSwitch->GetCurrentKey(), "stars");
    EXPECT_EQ(page->thicknessSwitch->GetValue(), 8);
    EXPECT_EQ(page->thicknessSwitch->GetName(), "");
    // Goes through to the stars model alone: its key changes from 8 to 14, while the line style
    // keeps its 6.
    page->thicknessSwitch->SetValue(14);
    EXPECT_EQ(config->GetValue("trace.stars.thickness"), "14");
    EXPECT_EQ(config->GetValue("trace.line.thickness"), "6");
    // The style has an entry whose model is null, so a caller has to check the value and not just
    // whether the key is there.
    ASSERT_TRUE(page->smoothingModels.contains("stars"));
    EXPECT_FALSE(page->smoothingModels.value("stars"));
    EXPECT_TRUE(page->smoothingModels.value("line"));
    EXPECT_EQ(page->thicknessModels.size(), 5);

    // A style without a tracer: an empty key, under which no model is found.
    manager->SetStyle("ribbons");
    page->SelectTraceStyleModels();
    EXPECT_EQ(page->thicknessSwitch->GetCurrentKey(), "");
    // With no model under the empty key the value is dropped: reading gives 0, and the stars keep
    // the 14 set before.
    page->thicknessSwitch->SetValue(5);
    EXPECT_EQ(page->thicknessSwitch->GetValue(), 0);
    EXPECT_EQ(config->GetValue("trace.stars.thickness"), "14");
}

TEST_F(SettingsBaseTest, ANegativeLanguageIndexSelectsNothing) {
    Make();
    ASSERT_EQ(context->Init(false), 0);
    const ZvPropRef<IZvProps> props = context->GetEngine()->GetProps();
    // Takes the place of the registered language model. This has to happen before Initialize,
    // where the page looks its models up.
    props->AddSelectableModelNamed("lang", new RecordingChoice(props->FindProp("lang"), &log));
    page = std::make_unique<CountingPage>(context.Get());
    ASSERT_TRUE(page->Initialize());
    // The start has already written to this log, so it is emptied before the calls that count.
    log.clear();
    // The page itself stops the negative index, as the choice would have logged it; 1 and 0 pass
    // through in order.
    page->SelectLanguage(-1);
    page->SelectLanguage(1);
    page->SelectLanguage(0);
    EXPECT_THAT(log, ElementsAre("select 1", "select 0"));
}

TEST_F(SettingsBaseTest, TheLanguageTagFollowsCapabilityBitOne) {
    Make();
    page = std::make_unique<CountingPage>(context.Get());
    ASSERT_TRUE(page->Initialize());
    struct Case {
        int capabilities;
        const char* tag;
    };
    // Only the lowest bit counts: 1 and 3 have it set and give "mgd", while 0, 2 and 12 do not and
    // give "nmgd".
    for (const Case& c :
         std::vector<Case>{{0, "nmgd"}, {1, "mgd"}, {3, "mgd"}, {2, "nmgd"}, {12, "nmgd"}}) {
        SCOPED_TRACE(c.capabilities);
        // Changed after the page was initialised, so the tag has to be worked out from the
        // engine's present value at each call.
        engine->capabilities = c.capabilities;
        EXPECT_EQ(page->GetLanguageTag(), c.tag);
    }
    // 6 is 4 + 2, so asking for 4 finds its bit, while 9 is 8 + 1 and shares no bit with it.
    engine->capabilities = 6;
    EXPECT_TRUE(page->HasLanguageCapability(4));
    EXPECT_FALSE(page->HasLanguageCapability(9));
}

TEST_F(SettingsBaseTest, DestroyingAPageSavesUnchangedSettings) {
    Make();
    ASSERT_EQ(context->Init(false), 0);
    page = std::make_unique<CountingPage>(context.Get());
    ASSERT_TRUE(page->Initialize());
    const std::string file = context->UserFolder() + "ZorvoConfig.ini";
    // With the file gone and no setting changed, only a save made by the destructor can bring it
    // back.
    ASSERT_TRUE(fs::remove(file));
    page.reset();
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(SettingsBaseTest, SaveAnswersWhetherTheFileWasWritten) {
    Make();
    page = std::make_unique<CountingPage>(context.Get());
    // A page that has not been initialised answers true as well.
    EXPECT_TRUE(page->Save());
    ASSERT_TRUE(page->Initialize());
    EXPECT_TRUE(page->Save());
    // A folder where the file goes: no save can replace it.
    const std::string file = context->UserFolder() + "ZorvoConfig.ini";
    ASSERT_TRUE(fs::remove(file));
    fs::create_directories(file);
    EXPECT_FALSE(page->Save());
    // Reload does not depend on the save that has just failed.
    EXPECT_TRUE(page->Reload());
    // Clears the place again before the tear-down destroys the page, whose destructor saves once
    // more.
    fs::remove(file);
}

// --- the demonstration ---

// A page without widgets: one line per item found, then the switchable keys per style.
class ListingPage : public ZvSettingsBase {
public:
    using ZvSettingsBase::ZvSettingsBase;

    bool BuildPage() override {
        // Adds one line with key, kind, value and label. A null model adds none, and so the debug
        // items are missing from the list when the switch is off.
        const auto item = [this](const char* key, const IZvPropModel* model) {
            if (model == nullptr) {
                return;
            }
            std::string kind;
            std::string value;
            if (const auto* on = dynamic_cast<const IZvPropModelBinary*>(model)) {
                kind = "bool";
                value = on->IsChecked() ? "true" : "false";
            } else if (const auto* number = dynamic_cast<const IZvPropModelInt*>(model)) {
                kind = "int";
                value = std::to_string(number->GetValue());
            } else if (const auto* choice = dynamic_cast<const IZvPropModelSelectable*>(model)) {
                kind = "choice";
                // QList::value gives an empty text for an index outside the options, so a choice
                // without a valid selection still gets a line.
                value = choice->GetOptions().value(choice->GetSelected()).toStdString();
            } else if (const auto* set = dynamic_cast<const IZvPropModelMultiSelectable*>(model)) {
                kind = "set";
                // Joins the chosen options with commas; the first gets none because the value is
                // still empty.
                for (int index : set->GetSelection()) {
                    value +=
                        (value.empty() ? "" : ",") + set->GetOptions().value(index).toStdString();
                }
            }
            lines.push_back(std::string(key) + " " + kind + " " + value + " " +
                            model->GetLabel().toStdString());
        };
        item("lang", langModel.Get());
        item("lang.enabled", enabledLangsModel.Get());
        item("autocaps", autoCapsModel.Get());
        item("autospace", autoSpaceModel.Get());
        item("haptics", hapticsModel.Get());
        item("tipindic", tipIndicatorModel.Get());
        item("operation", operationModel.Get());
        item("wordtimeout", wordTimeoutModel.Get());
        item("prediction", predictionModel.Get());
        item("prediction.show.suggestion", showSuggestionModel.Get());
        item("prediction.auto.correction", autoCorrectionModel.Get());
        item("trace.pixels.max", traceLengthModel.Get());
        item("trace.style", traceStyleModel.Get());
        item("kb.debug.gridlines", gridLinesModel.Get());
        item("bubble.key.moveglow.enable", moveGlowModel.Get());
        item("kb.idle.enable", idleFadeModel.Get());
        item("bubble.key.effect.rotation.enable", glowRotationModel.Get());
        // The page has no field for the locale, so its model is fetched from the props directly.
        const ZvPropRef<IZvPropModelSelectable> locale = props->FindSelectableModel("test.locale");
        item("test.locale", locale.Get());
        // Remembered because the loop below moves the manager through every style; it is set back
        // afterwards.
        const QString current = tracerManager->GetStyleName();
        for (const QString& style : tracerManager->GetTracerNames()) {
            tracerManager->SetStyle(style);
            SelectTraceStyleModels();
            std::string line = style.toStdString() + ":";
            const auto entry = [&line](const IZvPropModel& model, const std::string& value) {
                // A switch without a model for its current key has no prop, and a dash then stands
                // where the key would be.
                const ZvPropRef<IZvProp> prop = model.GetProp();
                line +=
                    " " + (prop ? prop->GetName().toStdString() : std::string("-")) + " " + value;
            };
            entry(*colorSwitch, std::to_string(colorSwitch->GetSelected()));
            entry(*fadeOutSwitch, fadeOutSwitch->IsChecked() ? "true" : "false");
            entry(*expirySwitch, expirySwitch->IsChecked() ? "true" : "false");
            entry(*thicknessSwitch, std::to_string(thicknessSwitch->GetValue()));
            entry(*opacitySwitch, std::to_string(opacitySwitch->GetValue()));
            lines.push_back(line);
        }
        tracerManager->SetStyle(current);
        return true;
    }

    std::vector<std::string> lines;
};

TEST(SettingsBaseDemo, GeneratedData) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    FakeBridgeScope fakes;
    for (bool debug : {true, false}) {
        // Declared before the context so that the folder outlives it. Each pass gets a new one,
        // and with it a first start without a user's copy.
        TempDir temp;
        // The user's copy the first start makes from the factory copy, with the debug switch.
        RefPtr<TestAppContext> context =
            new TestAppContext(zorvo::test::GeneratedDataDir(), temp.File("user"));
        {
            // This first run is there to create the user's copy. The braces end the page, which
            // shuts its context down before the file is changed.
            ListingPage probe(context.Get());
            ASSERT_TRUE(probe.Initialize());
        }
        ASSERT_FALSE(ZvAppContext::HasAppContext());
        const std::string user = temp.File("user/ZorvoConfig.ini");
        {
            // Leaving the block closes the file, so the appended line is on disk before the next
            // context loads it.
            QFile file(QString::fromStdString(user));
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(debug ? "settings.show.debug=1\n" : "settings.show.debug=0\n");
        }
        context = new TestAppContext(zorvo::test::GeneratedDataDir(), temp.File("user"));
        // Loads the configuration without starting the context, so the page still does the start
        // and becomes the owner.
        ASSERT_EQ(context->LoadConfig(), 0);
        auto page = std::make_unique<ListingPage>(context.Get());
        ASSERT_TRUE(page->Initialize());
        EXPECT_TRUE(page->OwnsContext());
        std::cout << "--- settings.show.debug " << (debug ? "on" : "off") << "\n";
        for (const std::string& line : page->lines) {
            std::cout << line << "\n";
        }
        // True if some line begins with the given text, so a check can leave out the values at the
        // end that may vary.
        const auto has = [&page](const std::string& start) {
            for (const std::string& line : page->lines) {
                if (line.rfind(start, 0) == 0) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(has("operation int "));
        EXPECT_TRUE(has("lang choice "));
        EXPECT_TRUE(has("trace.style choice "));
        EXPECT_TRUE(has("trace.pixels.max int "));
        EXPECT_TRUE(has("test.locale choice en-US "));
        // Follows the order in which the page adds its entries. The text stops after the alpha
        // key, so whatever opacity the data holds is accepted.
        EXPECT_TRUE(
            has("stars: trace.stars.color 0 trace.stars.fadeout true trace.stars.expire "
                "false trace.stars.thickness 8 trace.stars.alpha "));
        // Compared with the switch itself: the lines must be there in the first pass and absent in
        // the second.
        EXPECT_EQ(has("kb.debug.gridlines bool"), debug);
        EXPECT_EQ(has("kb.idle.enable bool"), debug);
        EXPECT_EQ(has("bubble.key.moveglow.enable bool"), debug);
        EXPECT_EQ(has("bubble.key.effect.rotation.enable bool"), debug);
        // Holds the configuration by a reference of its own, apart from the page that is destroyed
        // next.
        const RefPtr<ZvConfig> config = context->GetConfig();
        EXPECT_EQ(config->GetValue("test.locale"), "en-US");
        page.reset();
        EXPECT_FALSE(ZvAppContext::HasAppContext());
    }
}

}  // namespace
