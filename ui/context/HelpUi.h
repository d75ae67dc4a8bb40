#pragma once

#include <QString>

#include "ui/engine/Engine.h"
#include "ui/runtime/RefCounted.h"

class IZvResource;

// The engine help operations the help, tips and tutorial dialogs need: the next pending tip, a
// tip marked as seen, and the engine's resource texts. Every call goes through the flat engine
// interface, so it is inert while the engine is not started. UI thread.
class ZvHelpUi : public RefCounted {
public:
    // Resource texts of the more-tips button: with a tip pending, and without.
    static constexpr int kMoreTipsTitle = 34;
    static constexpr int kMoreHelpTitle = 33;

    // Keeps the engine's resource texts; a null engine gives empty texts.
    explicit ZvHelpUi(const ZvFaceRef<IZvEngine>& engine);
    ~ZvHelpUi() override;

    // The engine shows the lowest pending tip through its usual way to the UI (a tips page).
    void ShowNextTip();
    void ShowPendingTip();
    // The pending tip when there is one, else the next tip.
    void ShowMore();
    // The tip the engine's help dialog shows is recorded as done.
    void MarkTipShown();
    // The resource text of the id; empty without the engine's texts.
    QString GetText(int id);
    QString GetMoreTitle();

private:
    ZvFaceRef<IZvResource> resource;
};
