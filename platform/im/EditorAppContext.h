#pragma once

#include "ui/engine/Engine.h"
#include "ui/engine/Ime.h"
#include "ui/runtime/RefCounted.h"

class ZvConfig;

// What the editor bridge asks of the application context, and no more: the engine it talks to,
// the configuration, the input mode, and the choice bar, warning and choice-list calls. The
// application context implements it. UI thread.
class IZvEditorAppContext : public IRefCounted {
public:
    // Null before the context started the engine.
    virtual ZvFaceRef<IZvEngine> GetEngine() = 0;
    virtual RefPtr<ZvConfig> GetConfig() = 0;
    // The input mode the engine last reported; 0 at start.
    virtual int GetInputMode() = 0;
    // An empty list with flag 1 clears the choice bar.
    virtual void SetCandidateList(const ZvCandidateItems& items, int flag) = 0;
    // Plays the keyboard's warning animation; 1.
    virtual int ShowWarnEffect() = 0;
    // Closes the engine-drawn choice list, when there is one.
    virtual void DestroyChoiceListControl() = 0;
};

using ZvEditorAppContextRef = RefPtr<IZvEditorAppContext, PointeeTraits<IRefCounted>>;

class ZvAppContext;

// The face over the framework's application context, as the input method hands it to the editor
// bridge. It holds the context: the input method drops the bridge's hold when it shuts down.
class ZvEditorAppContextOf : public IZvEditorAppContext, public RefCounted {
public:
    explicit ZvEditorAppContextOf(const RefPtr<ZvAppContext>& context);
    ~ZvEditorAppContextOf() override;

    ZvFaceRef<IZvEngine> GetEngine() override;
    RefPtr<ZvConfig> GetConfig() override;
    int GetInputMode() override;
    void SetCandidateList(const ZvCandidateItems& items, int flag) override;
    int ShowWarnEffect() override;
    void DestroyChoiceListControl() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

private:
    RefPtr<ZvAppContext> context;
};
