#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogContext.h"
#include "support/Utf8.h"

namespace zorvo::test {

// A receiver of a message box's answers that keeps them in order.
class AnswerLog : public DispatchArg1<void, int> {
public:
    explicit AnswerLog(std::vector<int>* answers) : answers(answers) {}
    void Invoke(int answer) override { answers->push_back(answer); }
    RefPtr<DispatchArg1<void, int>> Clone() const override { return new AnswerLog(answers); }

private:
    std::vector<int>* answers;
};

// A dialog model that writes what is asked of it into a shared log as "name verb"; the test
// plays the toolkit's side with Appear (the shown notification) and UserClose (the closed one).
class FakeDialog : public ZvHtmlDialog {
public:
    FakeDialog(std::string name, std::vector<std::string>* log, bool* deleted = nullptr)
        : ZvHtmlDialog(nullptr), name(std::move(name)), log(log), deleted(deleted) {}
    ~FakeDialog() override {
        if (deleted) {
            *deleted = true;
        }
    }

    void Show() override {
        Write("show");
        visible = true;
    }
    void Close() override {
        Write("close");
        visible = false;
    }
    bool IsVisible() const override { return visible; }
    void SetHtml(const Str& html) override { Write("html " + Utf8Of(html)); }
    void SetUrl(const Str& url) override { Write("url " + Utf8Of(url)); }

    void Appear() { NotifyShown(); }
    void UserClose() {
        visible = false;
        NotifyClosed();
    }

    const std::string name;

private:
    void Write(const std::string& what) {
        if (log) {
            log->push_back(name + " " + what);
        }
    }

    std::vector<std::string>* log;
    bool* deleted;
    bool visible = false;
};

// The platform context's dialog face: each factory answers what its function makes (null when
// unset) and writes "create KIND" into the log; deferred calls run on a later pass of the event
// loop; the trace overlay's changes are logged as "trace VISIBLE CLEAR".
class FakeDialogContext : public RefCounted, public IZvDialogContext {
public:
    explicit FakeDialogContext(std::vector<std::string>* log) : log(log) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<ZvAppContext> GetAppContext() override { return nullptr; }
    ZvDialogRef CreateLangListDialog() override { return Make("language list", langList); }
    ZvDialogRef CreateSettingsDialog() override { return Make("settings", settings); }
    ZvDialogRef CreateTutorialDialog(int mode) override {
        return Make("tutorial " + std::to_string(mode), tutorial);
    }
    RefPtr<ZvHtmlDialog> CreateTipsDialog() override { return Make("tips", tips); }
    RefPtr<ZvHtmlDialog> CreateHelpDialog(int page) override {
        return Make("help " + std::to_string(page), help);
    }
    ZvDialogRef CreateOkBox(const Str& title, const Str& text) override {
        return Make("ok " + Utf8Of(title) + ": " + Utf8Of(text), okBox);
    }
    ZvDialogRef CreateYesNoBox(const Str& title, const Str& text,
                               const RefPtr<DispatchArg1<void, int>>& receiver) override {
        lastReceiver = receiver;
        return Make("yes/no " + Utf8Of(title) + ": " + Utf8Of(text), yesNoBox);
    }
    ZvDialogRef CreateAboutDialog() override { return Make("about", about); }

    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override {
        ++deferredPending;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, call] {
                --deferredPending;
                call->Invoke();
            },
            Qt::QueuedConnection);
    }
    void SetTraceOverlayVisible(bool visible, bool clear) override {
        log->push_back(std::string("trace ") + (visible ? "1" : "0") + " " + (clear ? "1" : "0"));
    }
    int IsTraceVisible() override { return traceEnabled; }

    using Factory = std::function<RefPtr<FakeDialog>()>;
    Factory langList, settings, tutorial, tips, help, okBox, yesNoBox, about;
    RefPtr<DispatchArg1<void, int>> lastReceiver;
    int traceEnabled = 1;
    int deferredPending = 0;

private:
    RefPtr<FakeDialog> Make(const std::string& kind, const Factory& factory) {
        log->push_back("create " + kind);
        return factory ? factory() : nullptr;
    }

    std::vector<std::string>* log;
};

}  // namespace zorvo::test
