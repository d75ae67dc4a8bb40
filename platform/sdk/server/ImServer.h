#pragma once

#include <QObject>
#include <QPluginLoader>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

#include "platform/sdk/im/MAbstractInputMethod.h"

class MInputMethodPlugin;
class MToolbarData;
class QGraphicsView;
class QImage;
class QLineEdit;
class QTextEdit;

namespace zorvo {

class ServerTrace;
class StandInHost;

// The stand-in input-method server: a frameless main window of the device's screen size with an
// application area (a line field, a password field and a text field) under the plugin's window,
// the plugin loaded through QPluginLoader, and the host on the focused field. Focus coming into
// a field tells the input method (handleFocusChange, update, show); focus leaving hides it.
class ImServer : public QObject {
    Q_OBJECT
public:
    // trace may be null.
    ImServer(const QSize& screen, ServerTrace* trace);
    ~ImServer() override;

    // False, with why (the loader's error string, or what the plugin lacks), when the file is no
    // input-method plugin with an on-screen state.
    bool LoadPlugin(const QString& path, QString* why);
    MInputMethodPlugin* Plugin() const { return plugin_; }
    // A new input method of the plugin in the on-screen state; false when the plugin gives none.
    bool CreateInputMethod(QString* why);
    void DestroyInputMethod();
    MAbstractInputMethod* InputMethod() const { return inputMethod_; }
    void SetToolbar(const QSharedPointer<const MToolbarData>& toolbar);

    // Shows the main window and makes it the active one.
    void Show();
    QWidget* MainWindow() const { return mainWindow_.get(); }
    // "line", "password" or "text"; null for another name.
    QWidget* Field(const QString& name) const;
    // The field that had the focus last (the line field before any).
    QWidget* LastField() const;
    StandInHost* Host() const { return host_; }
    // The plugin's view among the main window's children, or null.
    QGraphicsView* KeyboardView() const;

    // The application turned: both orientation calls with the angle.
    void Rotate(int angle);
    int Angle() const { return angle_; }
    // The main window as drawn; upright turns it back by the angle, so that the keyboard stands
    // as its user sees it.
    QImage Screenshot(bool upright) const;

private slots:
    void HandleFocusChange(QWidget* old, QWidget* now);

private:
    bool IsField(QWidget* widget) const;
    void FocusIn(QWidget* field);
    void FocusOut();
    // The plugin's widgets never take the focus, so that a press on the keyboard leaves it in
    // the field.
    void ClaimPluginWidgets();

    ServerTrace* trace_;
    std::unique_ptr<QWidget> mainWindow_;
    QWidget* app_ = nullptr;
    QLineEdit* line_ = nullptr;
    QLineEdit* password_ = nullptr;
    QTextEdit* text_ = nullptr;
    StandInHost* host_ = nullptr;
    QPluginLoader loader_;
    MInputMethodPlugin* plugin_ = nullptr;
    QPointer<MAbstractInputMethod> inputMethod_;
    QSharedPointer<const MToolbarData> toolbar_;
    QPointer<QWidget> focused_;
    QPointer<QWidget> lastField_;
    int angle_ = 0;
};

}  // namespace zorvo
