#pragma once

// A prediction manager made by the object factory, on a running engine with a language database
// of our words bound and an editor field; the tests write the static model they need.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cpe/CpManager.h"
#include "cpe/FileLoader.h"
#include "cpe/LM.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "engine/cpe/CpeFakes.h"
#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/WordListDatabase.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/TestEngine.h"

namespace zorvo::test {

class CpManagerFixture : public EngineTest {
protected:
    static constexpr int kTrace = 0;
    static constexpr int kTap = 1;
    static constexpr int kNextWord = 2;
    static constexpr int kFieldNoLearning = 11;
    static constexpr double kFloorLog = -708.3964185322641;

    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        Begin(true, true);
    }
    void TearDown() override {
        if (ZVStateMachine::GetInstance() != nullptr) {
            Pool().ReturnWords(list);
            StateMachineAccess::SetStarted(false);
        }
        StopEngine();
    }

    // An engine whose "config.dat" enables the prediction (boolean 6) and next-word
    // prediction (boolean 17) as asked, with our words bound as the language database.
    void Begin(bool prediction, bool nextWord) {
        if (ZVStateMachine::GetInstance() != nullptr) {
            Pool().ReturnWords(list);
            StateMachineAccess::SetStarted(false);
        }
        StopEngine();
        WriteConfig({{6, Bool(prediction)}, {17, Bool(nextWord)}});
        auto* factory = new TestFactory();
        factory->makeIntegration = [] { return new ApplicationIntegrationImpl(); };
        StartEngine(factory);
        StateMachineAccess::SetStarted(true);
        dbm = GetDbm();
        // Words are looked up on the generated main keyboard.
        std::ifstream in(GeneratedDataDir() + "/EnglishUS-LS-Latin1.qkb.le", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        keyboardImage.assign(bytes.begin(), bytes.end());
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ASSERT_TRUE(main.LoadImage(keyboardImage.data(), keyboardImage.size()))
            << main.GetLoadError();
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        words = WordListDatabase::Build({{"the", 7},
                                         {"united", 4},
                                         {"states", 5},
                                         {"kingdom", 4},
                                         {"cat", 4},
                                         {"sat", 4},
                                         {"mat", 3},
                                         {"hat", 3},
                                         {"a ", 7}},
                                        {"s"});
        image = words.fixture.Build();
        dbm->AttachLanguageImage(image.data(), uint32_t(image.size()));
        ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
        dbm->GetQdbIdentity(identity);
    }
    CpManager& Manager() {
        auto* manager = dynamic_cast<CpManager*>(GetCpManager());
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    WordPool& Pool() { return *ZVStateMachine::GetInstance()->GetWordPool(); }
    uint32_t Id(const char* letters) const { return 4 + words.IdOf(letters); }

    // A static model of the language: "the united states", "the united kingdom" (less often),
    // after "cat" the word "sat", after it "a"; when asked, an id of no word after "united".
    void WriteStaticModel(const std::string& language, uint32_t unknownAfterUnited = 0) {
        zorvo::test::CpeServicesFixture memory;
        CPE::LM model(&memory.lookup, CPE::kDefaultSlots);
        const uint32_t none = CPE::kMissingWordId;
        model.AddNgram(none, CPE::kSentenceStartId, Id("the"), false, 20);
        model.AddNgram(none, Id("the"), Id("united"), false, 10);
        model.AddNgram(none, Id("the"), Id("cat"), false, 4);
        model.AddNgram(none, Id("united"), Id("states"), false, 12);
        model.AddNgram(none, Id("united"), Id("kingdom"), false, 3);
        model.AddNgram(Id("the"), Id("united"), Id("states"), false, 12);
        model.AddNgram(Id("the"), Id("united"), Id("kingdom"), false, 3);
        model.AddNgram(none, Id("cat"), Id("sat"), false, 6);
        model.AddNgram(none, Id("sat"), Id("a "), false, 5);
        if (unknownAfterUnited != 0) {
            model.AddNgram(none, Id("united"), unknownAfterUnited, false, 30);
        }
        CPE::FileLoader loader(memory.Services());
        ASSERT_TRUE(loader.SaveImage(model, L"model", identity.GetData(), 32));
        const std::vector<uint8_t>& bytes = memory.files.files[L"model"];
        WriteDataFile(language + ".cpe.bin", std::string(bytes.begin(), bytes.end()));
    }
    bool DynamicFileExists(const char* language) {
        return EngineFileExists(CpManager::GetDynamicModelName(Str(language)));
    }
    // The editor's paragraph with the cursor at its end, read afresh.
    void Type(const wchar_t* text) {
        FakeBridge::Editor().SetText(Str(text));
        GetApplicationIntegration()->InvalidateTextCache();
    }
    // Candidates in this order, each with its dictionary id and a trace path match.
    void Candidates(const std::vector<std::pair<const char*, float>>& rows) {
        Pool().ReturnWords(list);
        for (const auto& [letters, match] : rows) {
            ZVWord* word = Pool().GetWord();
            word->text = Str(letters);
            word->wordId = int32_t(words.IdOf(letters));
            word->source = 0;
            word->plainScore = match;
            word->storedClass = 4;
            list.Append(word);
        }
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            char* utf8 = list[i]->text.ToUtf8(nullptr, -1);
            out.emplace_back(utf8);
            free(utf8);
        }
        return out;
    }
    std::vector<std::string> Predict(bool first = false, bool all = false) {
        Pool().ReturnWords(list);
        list.listKind = 0;
        if (!Manager().PredictNextWords(list, first, all)) {
            return {};
        }
        EXPECT_EQ(list.listKind, 2);
        return Texts();
    }

    ZVDbm* dbm = nullptr;
    WordListDatabase words;
    std::vector<uint8_t> image;
    std::vector<uint8_t> keyboardImage;
    ByteString identity;
    WordArray list;
};

}  // namespace zorvo::test
