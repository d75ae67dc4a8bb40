// zorvo-lab predict: starts the engine with its prediction on a data folder, puts a text before
// the cursor of the editor and prints the next words predicted after it; with --rescore, the
// given words ordered by the context as the trace rescoring orders candidates.

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LabServices.h"
#include "ToolCommand.h"
#include "cpe/CpManager.h"
#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EditorModel.h"
#include "runtime/qt/host/HostEngine.h"
#include "statemachine/ApplicationIntegration.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
constexpr int kTraceRescoring = 0;
constexpr int kNextWordPrediction = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab predict: %s\n", message.c_str());
    return 1;
}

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

constexpr int kAccuracyTop = 3;

// The sentences of a file: the strings of a JSON array when it starts with '[', else its
// non-empty lines.
std::vector<std::string> ReadSentences(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && bytes[start] == '[') {
        for (size_t i = start; i < bytes.size(); ++i) {
            if (bytes[i] != '"') {
                continue;
            }
            std::string text;
            for (++i; i < bytes.size() && bytes[i] != '"'; ++i) {
                if (bytes[i] == '\\' && i + 1 < bytes.size()) {
                    const char e = bytes[++i];
                    text += e == 'n' || e == 't' || e == 'r' || e == 'u' ? ' ' : e;
                    i += e == 'u' ? 4 : 0;
                } else {
                    text += bytes[i];
                }
            }
            out.push_back(text);
        }
        return out;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(at, end - at);
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            out.push_back(line);
        }
        at = end + 1;
    }
    return out;
}

std::vector<std::string> Words(const std::string& sentence) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < sentence.size()) {
        while (i < sentence.size() && std::isspace(static_cast<unsigned char>(sentence[i]))) {
            ++i;
        }
        const size_t start = i;
        while (i < sentence.size() && !std::isspace(static_cast<unsigned char>(sentence[i]))) {
            ++i;
        }
        if (i > start) {
            words.push_back(sentence.substr(start, i - start));
        }
    }
    return words;
}

// The word as the prediction would offer it: without the punctuation around it, in lower case;
// empty when it is not letters (and inner apostrophes) alone.
std::string Bare(const std::string& token) {
    size_t a = 0;
    size_t b = token.size();
    while (a < b && !std::isalpha(static_cast<unsigned char>(token[a]))) {
        ++a;
    }
    while (b > a && !std::isalpha(static_cast<unsigned char>(token[b - 1]))) {
        --b;
    }
    std::string out;
    for (size_t i = a; i < b; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (!std::isalpha(c) && c != '\'') {
            return std::string();
        }
        out += char(std::tolower(c));
    }
    return out;
}

// Every word of every sentence after the words before it: how often it is among the first three
// predictions. Each sentence starts a fresh text.
int RunAccuracy(ICpManager& manager, const std::string& path, long first) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail("cannot read " + path);
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> sentences = ReadSentences(bytes);
    if (first > 0 && long(sentences.size()) > first) {
        sentences.resize(size_t(first));
    }
    if (sentences.empty()) {
        return Fail(path + ": no sentence");
    }
    WordPool* pool = GetEngineHost()->GetWordPool();
    long asked = 0;
    long hits = 0;
    long firsts = 0;
    for (const std::string& sentence : sentences) {
        // The shipped model alone: what the texts before taught is forgotten.
        manager.ClearDynamicModels();
        const std::vector<std::string> words = Words(sentence);
        std::string before;
        for (size_t k = 0; k < words.size(); ++k) {
            const std::string wanted = Bare(words[k]);
            if (k > 0 && !wanted.empty()) {
                EditorModel::Instance().SetText(Str(before.c_str()));
                if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
                    integration->InvalidateTextCache();
                }
                WordArray predicted;
                manager.PredictNextWords(predicted, false, false);
                ++asked;
                for (int i = 0; i < predicted.GetCount() && i < kAccuracyTop; ++i) {
                    Str text = predicted[i]->text;
                    text.ChangeCase(false);
                    if (Utf8(text) == wanted) {
                        ++hits;
                        firsts += i == 0 ? 1 : 0;
                        break;
                    }
                }
                pool->ReturnWords(predicted);
            }
            before += words[k] + " ";
        }
    }
    const double n = std::max<double>(1.0, double(asked));
    std::printf("summary: sentences %zu words %ld first %.1f%% top%d %.1f%%\n", sentences.size(),
                asked, 100.0 * double(firsts) / n, kAccuracyTop, 100.0 * double(hits) / n);
    return 0;
}

int RunPredict(const char* data, const char* user, const std::string& text,
               const std::vector<std::string>& rescore, const std::string& accuracy, long first) {
    const std::string problem = SetLabFolders(data, user);
    if (!problem.empty()) {
        return Fail(problem);
    }
    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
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
    if (!accuracy.empty()) {
        const int result = RunAccuracy(*manager, accuracy, first);
        dbm->CommitDatabases();
        return result;
    }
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
    pool->ReturnWords(predicted);

    if (!rescore.empty()) {
        WordArray candidates;
        for (const std::string& word : rescore) {
            ZVWord* candidate = pool->GetWord();
            candidate->text = Str(word.c_str());
            // Looked up as the prediction looks up a token: "States" is the entry in capitals.
            int32_t index = 0;
            const bool initialCapital =
                !word.empty() && std::isupper(static_cast<unsigned char>(word[0])) &&
                std::none_of(word.begin() + 1, word.end(), [](char c) {
                    return std::isupper(static_cast<unsigned char>(c)) != 0;
                });
            Str stored = candidate->text;
            stored.ChangeCase(false);
            ByteString letters;
            int found = ZVDbm::kWordNotFound;
            if (WordToByteString(stored, letters, false, CurrentCharset)) {
                found = dbm->FindWordOfCase(letters, initialCapital, &index);
            }
            candidate->wordId =
                found == ZVDbm::kWordInLanguageDb || found == ZVDbm::kWordInUserDb ? index : 0;
            candidate->source = found == ZVDbm::kWordInUserDb ? 1 : 0;
            // A neutral path match: the order is the context's alone.
            candidate->plainScore = 1.0f;
            candidates.Append(candidate);
            if (found != ZVDbm::kWordInLanguageDb && found != ZVDbm::kWordInUserDb) {
                std::printf("'%s' is in neither dictionary\n", word.c_str());
            }
        }
        if (!manager->IsAvailable(kTraceRescoring)) {
            pool->ReturnWords(candidates);
            return Fail("no rescoring for this language");
        }
        manager->RescoreCandidates(candidates, kTraceRescoring, nullptr);
        std::printf("rescored:");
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
    std::string accuracy;
    long first = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--accuracy" && more) {
            accuracy = args[++i];
        } else if (args[i] == "--first" && more) {
            char* end = nullptr;
            first = std::strtol(args[++i].c_str(), &end, 10);
            if (end == args[i].c_str() || *end != '\0' || first < 1) {
                return Fail("--first takes a count of sentences, not '" + args[i] + "'") + 1;
            }
        } else if (args[i] == "--data" && more) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && more) {
            user = args[++i].c_str();
        } else if (args[i] == "--rescore" && more) {
            rescore = SplitCommas(args[++i]);
            if (rescore.empty()) {
                return Fail("--rescore takes words separated by commas") + 1;
            }
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Fail("unknown argument '" + args[i] + "'") + 1;
        } else {
            texts.push_back(args[i]);
        }
    }
    if (!accuracy.empty()) {
        if (!texts.empty() || !rescore.empty()) {
            return Fail("give either TEXT or --accuracy FILE") + 1;
        }
        return RunPredict(data, user, std::string(), rescore, accuracy, first);
    }
    if (texts.size() != 1) {
        return Fail("give one TEXT to predict after") + 1;
    }
    return RunPredict(data, user, texts[0], rescore, accuracy, first);
}

}  // namespace

ZORVO_TOOL_COMMAND("predict",
                   "--data DIR --user DIR ([--rescore W1,W2,...] TEXT | --accuracy FILE "
                   "[--first N])",
                   "enable the prediction on the data folder and print the next words predicted "
                   "after TEXT; with --rescore, the given words ordered by the context; with "
                   "--accuracy, how often each word of the sentences of FILE (lines, or a JSON "
                   "array of strings; the first N) is among the first three predicted after the "
                   "words before it",
                   RunPredictCommand);

}  // namespace zorvo
