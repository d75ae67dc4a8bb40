/*
 * Turns key events into one of three theme effects. The constructor names the players from the
 * configuration once, so later changes there do not reach an existing object. PlaySlide and
 * PlayFeedback both end in Play, which posts the call to the event loop instead of playing at
 * once.
 */
#include "platform/plugin/AppFeedbackOrila.h"

#include <QMetaObject>

#include "platform/sdk/touch/MFeedback.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"

namespace {

QString PlayerName(const RefPtr<ZvConfig>& config, const char* key, const char* fallback) {
    // The fallback serves both a missing configuration and a missing key.
    const QString defaultName = QString::fromLatin1(fallback);
    return config ? config->GetString(QString::fromLatin1(key), defaultName) : defaultName;
}

}  // namespace

ZvAppFeedbackOrila::ZvAppFeedbackOrila(const RefPtr<ZvAppContext>& context)
    : context(context), press(new MFeedback), release(new MFeedback), slide(new MFeedback) {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    press->setName(PlayerName(config, "orila.feedback.press.down", "priority2_static_press"));
    release->setName(PlayerName(config, "orila.feedback.press.up", "priority2_static_release"));
    slide->setName(PlayerName(config, "orila.feedback.press.slide", "priority2_vkb_sliding_press"));
}

ZvAppFeedbackOrila::~ZvAppFeedbackOrila() {
    // Qt discards calls still queued for a deleted object, so a pending play cannot reach a player
    // that is gone.
    delete slide;
    delete release;
    delete press;
}

void ZvAppFeedbackOrila::Play(MFeedback* player) {
    // The method is looked up by name at run time, so renaming it would not fail to compile.
    QMetaObject::invokeMethod(player, "play", Qt::QueuedConnection);
}

void ZvAppFeedbackOrila::PlaySlide(bool skip) {
    if (!skip) {
        Play(slide);
    }
}

void ZvAppFeedbackOrila::PlayFeedback(int type) {
    switch (type) {
        case 0:
        case 2:
            Play(press);
            break;
        case 1:
            Play(release);
            break;
        case 3:
            Play(slide);
            break;
        default:
            break;
    }
}
