#pragma once

#include "ui/engine/AppFeedback.h"
#include "ui/runtime/RefCounted.h"

class MFeedback;
class ZvAppContext;

// The key feedback of the handset's theme: one player for presses, one for releases, one for
// slides, each named from the configuration. Plays are queued, so the effect starts after the
// touch handling that asked for it. UI thread.
class ZvAppFeedbackOrila : public IZvAppFeedback, public RefCounted {
public:
    explicit ZvAppFeedbackOrila(const RefPtr<ZvAppContext>& context);
    ~ZvAppFeedbackOrila() override;
    ZvAppFeedbackOrila(const ZvAppFeedbackOrila&) = delete;
    ZvAppFeedbackOrila& operator=(const ZvAppFeedbackOrila&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // skip: nothing plays.
    void PlaySlide(bool skip) override;
    // 0 and 2 press, 1 release, 3 slide; any other type plays nothing.
    void PlayFeedback(int type) override;

    const MFeedback* GetPressPlayer() const { return press; }
    const MFeedback* GetReleasePlayer() const { return release; }
    const MFeedback* GetSlidePlayer() const { return slide; }

private:
    static void Play(MFeedback* player);

    RefPtr<ZvAppContext> context;
    MFeedback* press;
    MFeedback* release;
    MFeedback* slide;
};
