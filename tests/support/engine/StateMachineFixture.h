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
};

// A choice-list controller whose mode, lock and entry ids a test sets, recording its calls.
class FakeChoiceList : public ZVChoiceListController {
public:
    bool Bind() override { return binds; }
    bool IsActive() const override { return active; }
    int GetMode() const override { return mode; }
    void SetMode(int value) override { mode = value; }
    bool IsLocked() const override { return locked; }
    void EnterLockedState() override { calls.push_back("EnterLockedState"); }
    void LeaveLockedState() override { calls.push_back("LeaveLockedState"); }
    int GetChoiceId(int n) const override { return n + idOffset; }
    void Close() override { calls.push_back("Close"); }

    bool binds = true;
    bool active = false;
    int mode = 0;
    bool locked = false;
    int idOffset = 0;
    std::vector<std::string> calls;
};

// The factory of the machine tests: the fake host services, a dictionary manager, the recording
// integration and, unless switched off, the input-window stand-in and the fake choice list.
class MachineFactory : public TestFactory {
public:
    MachineFactory() {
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

    bool withWindow = true;
    bool withChoices = true;
    FakeChoiceList choices;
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
