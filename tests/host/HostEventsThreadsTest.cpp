#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostBridge.h"
#include "runtime/qt/host/HostEngine.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StateMachine.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

namespace {

// The tools' engine without an event loop: an event of another thread waits in the queue and
// goes, payload and all, with the engine (the leak check sees the payload freed).
TEST(HostEventsThreadsTest, AnEventOfAnotherThreadWithoutAnEventLoopIsFreedWithTheEngine) {
    TempDir folders;
    std::filesystem::create_directory(folders.File("data"));
    std::filesystem::create_directory(folders.File("user"));
    zorvo::EngineFileHost::Instance().SetFolders(QString::fromStdString(folders.File("data")),
                                                 QString::fromStdString(folders.File("user")));
    auto engine = std::make_unique<zorvo::HostEngine>();
    std::thread analyzer([] {
        DeliverSMUIEvent(kEventSearchResult, 0, new EngineSearchResult{{1, 2, 3}});
    });
    analyzer.join();
    EXPECT_EQ(zorvo::EngineEventQueue::Instance().GetWaitingCount(), 1);
    engine.reset();
    EXPECT_EQ(zorvo::EngineEventQueue::Instance().GetWaitingCount(), 0);
    zorvo::EngineFileHost::Instance().Reset();
}

// What the observer saw of one event: its id and, for candidates, the words' texts.
struct Seen {
    int id;
    std::vector<std::string> words;
};

// Words of the state machine's pool, as the search hands them over.
WordArray* Candidates(std::initializer_list<const wchar_t*> texts) {
    auto* words = new WordArray();
    for (const wchar_t* text : texts) {
        ZVWord* word = ZVStateMachine::GetInstance()->GetWordPool()->GetWord();
        word->text = Str(text);
        words->Append(word);
    }
    return words;
}

// The tools' engine in a Qt application: a tool's observer sees each event that reaches the
// state machine, payload whole, whether delivered on the event loop's thread or from another.
TEST(HostEventsThreadsTest, TheObserverSeesEachEventWithItsPayloadBeforeTheMachine) {
    TempDir folders;
    std::filesystem::create_directory(folders.File("data"));
    std::filesystem::create_directory(folders.File("user"));
    zorvo::EngineFileHost::Instance().SetFolders(QString::fromStdString(folders.File("data")),
                                                 QString::fromStdString(folders.File("user")));
    int argc = 1;
    char name[8] = "events";
    char* argv[2] = {name, nullptr};
    QCoreApplication application(argc, argv);
    {
        zorvo::HostEngine engine;
        std::vector<Seen> seen;
        zorvo::SetHostEventObserver([&seen](int id, int, void* pointer) {
            Seen event{id, {}};
            if (id == kEventCandidates) {
                const auto& words = *static_cast<WordArray*>(pointer);
                for (int i = 0; i < words.GetCount(); ++i) {
                    event.words.push_back(Utf8Of(words[i]->text));
                }
            }
            seen.push_back(event);
        });
        DeliverSMUIEvent(kEventCandidates, 0, Candidates({L"sad", L"sat"}));
        std::thread analyzer([] {
            DeliverSMUIEvent(kEventCandidates, 0, Candidates({L"as"}));
            DeliverSMUIEvent(kEventKeyCode, 0, nullptr);
        });
        analyzer.join();
        QCoreApplication::processEvents();
        zorvo::SetHostEventObserver(nullptr);
        DeliverSMUIEvent(kEventKeyCode, 0, nullptr);

        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].words, (std::vector<std::string>{"sad", "sat"}));
        EXPECT_EQ(seen[1].words, (std::vector<std::string>{"as"}));
        EXPECT_EQ(seen[2].id, kEventKeyCode);
    }
    zorvo::EngineFileHost::Instance().Reset();
}

}  // namespace
