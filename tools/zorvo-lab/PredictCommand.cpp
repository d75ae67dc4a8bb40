// zorvo-lab predict: starts the engine with its prediction on a data folder, puts a text before
// the cursor of the editor and prints the next words predicted after it; with --rescore, the
// given words ordered by the context as the trace rescoring orders candidates.

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EditorModel.h"
#include "runtime/qt/host/HostEngine.h"
#include "statemachine/ApplicationIntegration.h"

namespace zorvo {

namespace {

// Starts the engine, places the text in the editor model and prints the words the prediction
// manager returns for it. With a rescore list it also builds candidate words with equal path
// scores and prints them as the manager leaves them. Both steps borrow words from the engine
// host's pool and hand them back after printing. The folders, the keyboards and the engine start
// have to come in that order before the manager is asked for anything.
constexpr int kLandscape = 0;
constexpr int kTraceRescoring = 0;
constexpr int kNextWordPrediction = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab predict: %s\n", message.c_str());
    return 1;
}

// Empty items are dropped: "a,,b" gives "a" and "b", since the second comma is found right at
// start. A trailing comma puts start at the text's size, where one last pass adds nothing and ends
// the loop.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) {
            out.push_back(text.substr(start, end - start));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

int RunPredict(const char* data, const char* user, const std::string& text,
               const std::vector<std::string>& rescore) {
    const std::string problem = SetLabFolders(data, user);
    if (!problem.empty()) {
        return Fail(problem);
    }
    // QCoreApplication keeps references to argc and argv, so both are locals declared ahead of it
    // and outlive it.
    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // Built after the application object and therefore destroyed before it.
    HostEngine engine(new LabFactory(kLandscape));
    ZVDbm* dbm = GetDbm();
    dbm->InitUserDatabase();
    // Words are looked up on the language's main keyboard.
    if (dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
        return Fail("no language with its keyboards could be opened");
    }
    dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    engine.Start();
    ICpManager* manager = GetCpManager();
    // Asked after Start; a missing manager and an unavailable feature end the same way.
    if (manager == nullptr || !manager->IsAvailable(kNextWordPrediction)) {
        return Fail("no prediction for " + Utf8(dbm->GetLanguageName()) +
                    " (config.dat boolean 6 and 17, the setting NextWordPrediction, a model)");
    }
    // Without its model the prediction answers nothing at all: say why rather than print an
    // empty list.
    const std::string model = Utf8(dbm->GetLanguageName()) + ".cpe.bin";
    if (!EngineFileExists(GetDataDirPrefix() + Str(model.c_str()))) {
        return Fail("the data folder '" + Utf8(GetDataDirPrefix()) + "' has no \"" + model +
                    "\": no prediction model for " + Utf8(dbm->GetLanguageName()));
    }
    // The text has to be in the editor before the cache is invalidated and the prediction runs, so
    // that the prediction works from this text.
    EditorModel::Instance().SetText(Str(text.c_str()));
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->InvalidateTextCache();
    }
    WordPool* pool = GetEngineHost()->GetWordPool();
    WordArray predicted;
    manager->PredictNextWords(predicted, false, false);
    std::printf("language %s, after \"%s\":", Utf8(dbm->GetLanguageName()).c_str(), text.c_str());
    for (int i = 0; i < predicted.GetCount(); ++i) {
        std::printf(" %s", Utf8(predicted[i]->text).c_str());
    }
    std::printf("\n");
    // The words go back only after their texts have been printed.
    pool->ReturnWords(predicted);

    if (!rescore.empty()) {
        WordArray candidates;
        for (const std::string& word : rescore) {
            ZVWord* candidate = pool->GetWord();
            candidate->text = Str(word.c_str());
            int32_t index = 0;
            const int found = dbm->FindWordTextExact(candidate->text, &index, nullptr, false);
            // The index counts only when one of the two dictionaries has the word; otherwise the
            // id is 0, whatever the lookup left in index.
            candidate->wordId =
                found == ZVDbm::kWordInLanguageDb || found == ZVDbm::kWordInUserDb ? index : 0;
            // 1 marks a user dictionary word; a word found nowhere gets 0, as a language
            // dictionary word does.
            candidate->source = found == ZVDbm::kWordInUserDb ? 1 : 0;
            // A neutral path match: the order is the context's alone.
            candidate->plainScore = 1.0f;
            candidates.Append(candidate);
            // A word found in neither is reported but stays among the candidates and is rescored
            // with id 0.
            if (found != ZVDbm::kWordInLanguageDb && found != ZVDbm::kWordInUserDb) {
                std::printf("'%s' is in neither dictionary\n", word.c_str());
            }
        }
        if (!manager->IsAvailable(kTraceRescoring)) {
            // The candidates are returned to the pool on this path too, before the failure is
            // reported.
            pool->ReturnWords(candidates);
            return Fail("no rescoring for this language");
        }
        manager->RescoreCandidates(candidates, kTraceRescoring, nullptr);
        std::printf("rescored:");
        // Nothing is sorted here: the order shown is that of the array after the rescoring call.
        for (int i = 0; i < candidates.GetCount(); ++i) {
            std::printf(" %s (%.2f)", Utf8(candidates[i]->text).c_str(),
                        double(candidates[i]->pathScore));
        }
        std::printf("\n");
        pool->ReturnWords(candidates);
    }
    dbm->CommitDatabases();
    return 0;
}

int RunPredictCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    std::vector<std::string> rescore;
    std::vector<std::string> texts;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--data" && more) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && more) {
            user = args[++i].c_str();
        } else if (args[i] == "--rescore" && more) {
            // A repeated --rescore replaces the earlier list instead of adding to it.
            rescore = SplitCommas(args[++i]);
            if (rescore.empty()) {
                // Fail returns 1, so adding 1 gives the usage status 2; a value such as ",," ends
                // here because every item is empty.
                return Fail("--rescore takes words separated by commas") + 1;
            }
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Fail("unknown argument '" + args[i] + "'") + 1;
        } else {
            texts.push_back(args[i]);
        }
    }
    // A text of several words must arrive as one quoted argument, since each loose word would
    // count as a text of its own.
    if (texts.size() != 1) {
        return Fail("give one TEXT to predict after") + 1;
    }
    return RunPredict(data, user, texts[0], rescore);
}

}  // namespace

ZORVO_TOOL_COMMAND("predict", "--data DIR --user DIR [--rescore W1,W2,...] TEXT",
                   "enable the prediction on the data folder and print the next words predicted "
                   "after TEXT; with --rescore, the given words ordered by the context",
                   RunPredictCommand);

}  // namespace zorvo
