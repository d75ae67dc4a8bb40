#pragma once

#include <QPointer>

#include "platform/sdk/im/MAbstractInputMethodHost.h"
#include "platform/sdk/touch/MWindow.h"

// The keyboard's one top-level window, a child of the server's main window. It draws the
// application's screen (the host's background) behind the keyboard's transparent parts. The
// process has one: dialogs, the layout context and the panel find it through Instance. UI thread
// only.
class ZorvoPlainWindow : public MWindow {
    Q_OBJECT

public:
    static constexpr const char* kMultitouchKey = "/orilatouch/inputmethods/multitouch/enabled";

    // A second instance ends the process: use Instance first (see ZorvoInputMethod).
    ZorvoPlainWindow(MAbstractInputMethodHost* host, QWidget* parent);
    ~ZorvoPlainWindow() override;

    // Null when there is none.
    static ZorvoPlainWindow* Instance();

    MAbstractInputMethodHost* GetHost() const { return host; }
    // A new input method of the server takes over the window that outlived the old one.
    void SetHost(MAbstractInputMethodHost* value) { host = value; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPointer<MAbstractInputMethodHost> host;
};
