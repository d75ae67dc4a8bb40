#include "support/ui/FakePanelContext.h"

#include <QString>
#include <QTimer>

#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/panel/Control.h"
#include "ui/props/PropInterfaces.h"

namespace zorvo::test {

void RecordingTouchEngine::Touch(int window, int type, const ZvTouchInfo& sample) {
    touches.push_back({window, type, sample});
}

ZvEngineContextRef RecordingTouchEngine::GetContext() {
    return {};
}
ZvFaceRef<IZvKeyboard> RecordingTouchEngine::GetKeyboard() {
    return {};
}
ZvFaceRef<IZvKeyboard> RecordingTouchEngine::GetKeyboard2() {
    return {};
}
ZvFaceRef<IZvUserDatabase> RecordingTouchEngine::GetUserDatabase() {
    return {};
}
ZvFaceRef<IZvLang> RecordingTouchEngine::GetLanguages() {
    return {};
}
ZvFaceRef<IZvResource> RecordingTouchEngine::GetResource() {
    return {};
}
ZvFaceRef<IZvProps> RecordingTouchEngine::GetProps() {
    return {};
}
ZvFaceRef<IZvChoiceContext> RecordingTouchEngine::GetChoiceContext() {
    return {};
}
ZvFaceRef<IZvEditorContext> RecordingTouchEngine::GetEditorContext() {
    return {};
}
Str RecordingTouchEngine::GetHelpLanguage() {
    return Str();
}
Str RecordingTouchEngine::GetLanguageName() {
    return Str();
}

FakePanelContext::FakePanelContext()
    : temp(new TempDir()),
      config(new ZvConfig(QString::fromStdString(temp->File("config.txt")))),
      engine(new RecordingTouchEngine()) {
    config->ApplyDefaults();
    SetScreen({0, 0, kScreenWidth, kScreenHeight});
}

FakePanelContext::~FakePanelContext() = default;

RefPtr<ZvControl> FakePanelContext::GetKeyboardControl(bool /*create*/) {
    return RefPtr<ZvControl>(keyboardControl);
}

RefPtr<ZvConfig> FakePanelContext::GetConfig() {
    return config;
}

void FakePanelContext::PostDeferred(const RefPtr<DispatchArg0<void>>& call) {
    ++pendingDeferred;
    QTimer::singleShot(0, &deferredReceiver, [this, call] {
        --pendingDeferred;
        call->Invoke();
    });
}

ZVRect FakePanelContext::GetKeyboardScreenRect(int area) {
    lastKeyboardArea = area;
    return keyboardScreenRect;
}

void FakePanelContext::SetScreen(const ZVRect& rect, int dpi) {
    ZvScreenSpec screen;
    screen.rect = rect;
    screen.dpiX = dpi;
    screen.dpiY = dpi;
    layout = new ZvLayoutContextDesktop(screen);
}

}  // namespace zorvo::test
