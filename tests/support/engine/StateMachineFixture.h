#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/qt/OSImpl.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "support/engine/RecordingInputWindowHandler.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/TestEngine.h"

namespace zorvo::test {

// An editor integration that records what the state machine asks of it, with settable answers.
class RecordingIntegration : public ZVApplicationIntegration {
public:
    void RefreshFromEditor(int /*flag*/) override { calls.push_back("RefreshFromEditor"); }
    void ResetFromEditor() override { calls.push_back("ResetFromEditor"); }
    void NotifyKeyboardHidden(int hidden) override {
        calls.push_back("NotifyKeyboardHidden " + std::to_string(hidden));
    }
    void SetReturnKeyLabel(const Str& label) override {
        calls.push_back("SetReturnKeyLabel");
        returnKeyLabel = label;
    }
    int QueryFieldAttribute(int attribute) override {
        const auto found = attributes.find(attribute);
        return found != attributes.end() ? found->second : 0;
    }
    int SendKeyEvent(int code, int shiftOff, int /*controlOff*/, int /*selectionMode*/,
                     int /*wordMode*/, int kind) override {
        calls.push_back("SendKeyEvent " + std::to_string(code) + " " + std::to_string(kind) +
                        (shiftOff == 0 ? " shift" : ""));
        return 1;
    }
    int HandleKeyHighlight(int kind, int /*label*/, int /*topLeft*/, int /*bottomRight*/) override {
        calls.push_back("HandleKeyHighlight " + std::to_string(kind));
        return drawsHighlights;
    }
    // An editor holding text with the cursor at a position (-1: no editor).
    int GetEditorId() override { return cursor >= 0 ? 1 : 0; }
    bool GetSelection(int /*editor*/, int& start, int& end) override {
        start = cursor;
        end = cursor;
        return cursor >= 0;
    }
    int RequestUiAction(int action, unsigned value) override {
        calls.push_back("RequestUiAction " + std::to_string(action) + " " + std::to_string(value));
        return 0;
    }
    int GetSurroundingText(int /*editor*/, Str& text, int& end) override {
        text = editorText;
        end = -1;
        return 1;
    }

    // The calls of one name.
    int CountOf(const std::string& name) const {
        int count = 0;
        for (const std::string& call : calls) {
            count += call == name ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> calls;
    std::map<int, int> attributes;
    int drawsHighlights = 0;
    Str returnKeyLabel;
    Str editorText;
    int cursor = -1;
};

// A choice-list controller whose activity, lock and entry ids a test sets, recording its calls.
// Its mode is the one Configure or SetListMode gives it.
class FakeChoiceList : public ZVChoiceListController {
public:
    FakeChoiceList() : ZVChoiceListController(nullptr) {}
    bool IsActive(int /*argument*/) const override { return active; }
    bool IsLocked() const override { return locked; }
    void EnterLockedState() override { calls.push_back("EnterLockedState"); }
    void LeaveLockedState() override { calls.push_back("LeaveLockedState"); }
    int GetChoiceId(int n) const override { return n + idOffset; }
    void Close() override { calls.push_back("Close"); }
    void Paint() override { calls.push_back("Paint"); }
    void OnPenDown(const ZVPoint& point, int time) override { LogPen("OnPenDown", point, time); }
    void OnPenMove(const ZVPoint& point, int time) override { LogPen("OnPenMove", point, time); }
    void OnPenUp(const ZVPoint& point, int time) override { LogPen("OnPenUp", point, time); }
    void SetListMode(int mode) { Configure(mode, 1, 0, 0, kNoHighlight, 0, 0); }

    bool active = false;
    bool locked = false;
    int idOffset = 0;
    std::vector<std::string> calls;

private:
    void LogPen(const char* name, const ZVPoint& point, int time) {
        calls.push_back(std::string(name) + " " + std::to_string(point.x) + "," +
                        std::to_string(point.y) + " @" + std::to_string(time));
    }
};

// The factory of the machine tests: the fake host services, a dictionary manager (there at
// construction, which opens the user database), the recording integration and, unless switched off,
// the input-window controller on a recording handler and the fake choice list.
class MachineFactory : public TestFactory {
public:
    MachineFactory() {
        dbmAtConstruction = true;
        makeIntegration = [this] {
            integration = new RecordingIntegration();
            return integration;
        };
    }
    ZVInputWindowController* GetInputWindowController() override {
        return withWindow ? TestFactory::GetInputWindowController() : nullptr;
    }
    ZVChoiceListController* GetChoiceListController() override {
        return withChoices ? &choices : nullptr;
    }
    ZVInputWindowHandler* CreateInputWindowHandler(int argument) override {
        windowLog.startArguments.push_back(argument);
        return new RecordingInputWindowHandler(windowLog);
    }
    // The choice list's handler; none refuses the binding.
    ZVChoiceListHandler* CreateChoiceListHandler() override {
        return withChoiceHandler ? TestFactory::CreateChoiceListHandler() : nullptr;
    }

    bool withWindow = true;
    bool withChoices = true;
    bool withChoiceHandler = true;
    FakeChoiceList choices;
    InputWindowLog windowLog;
    RecordingIntegration* integration = nullptr;  // owned by the factory once made
};

// A machine on a MachineFactory, built and not started; the events it handles are recorded.
class MachineTest : public EngineTest {
protected:
    MachineFactory& Build(void (*prepare)(MachineFactory&) = nullptr) {
        auto* made = new MachineFactory();
        if (prepare != nullptr) {
            prepare(*made);
        }
        factory = made;
        StartEngine(made);
        StateMachineAccess::SetInputEnabled(false);  // as the machine leaves it
        GetApplicationIntegration();  // made now, so that the integration pointer is set
        return *made;
    }
    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }
    RecordingIntegration& Integration() { return *factory->integration; }
    ZVInputWindowController& Window() { return *factory->TestFactory::GetInputWindowController(); }

    MachineFactory* factory = nullptr;
};

}  // namespace zorvo::test
