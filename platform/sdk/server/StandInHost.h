#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRegion>
#include <QVariant>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/im/MAbstractInputMethodHost.h"

namespace zorvo {

class ServerTrace;

// The server's host on the focused field, through Qt's input-method protocol of the field:
// preedit and commits as QInputMethodEvents, keys as key events, queries by inputMethodQuery.
// Positions are those of the field's surrounding text (a QTextEdit answers for the cursor's
// block). Each change the host applies to the field is followed by one update() of the input
// method on the next turn of the event loop. With SetAnswer, a query gives a set answer instead
// of the field's: the recording host of the plugin tests.
class StandInHost : public MAbstractInputMethodHost {
    Q_OBJECT
public:
    explicit StandInHost(ServerTrace* trace = nullptr, QObject* parent = nullptr);
    ~StandInHost() override;

    // The focused field, or null.
    void SetField(QWidget* field);
    QWidget* Field() const { return field_; }
    // The input method that hears of changes; null stops the updates.
    void SetInputMethod(MAbstractInputMethod* inputMethod);
    // The keyboard's view, masked by the screen region (given in the view's scene coordinates).
    void SetKeyboardView(QGraphicsView* view);
    QGraphicsView* KeyboardView() const { return view_; }
    void SetPluginDescriptions(const QList<MImPluginDescription>& descriptions);

    // name: a query's operation name ("contentType", "surroundingText", ...; "cursorPosition"
    // goes with "surroundingText").
    void SetAnswer(const QString& name, const QVariant& value, bool valid);
    void ClearAnswers() { answers_.clear(); }

    // The preedit the field shows, as the host last sent it.
    QString Preedit() const { return preedit_; }
    QRegion ScreenRegion() const { return screenRegion_; }
    QRegion InputMethodArea() const { return inputMethodArea_; }
    // The field's text.
    QString FieldText() const { return TextOf(field_); }
    static QString TextOf(const QWidget* field);

    int contentType(bool& valid) override;
    bool correctionEnabled(bool& valid) override;
    bool predictionEnabled(bool& valid) override;
    bool autoCapitalizationEnabled(bool& valid) override;
    bool surroundingText(QString& text, int& cursorPosition) override;
    bool hasSelection(bool& valid) override;
    int anchorPosition(bool& valid) override;
    bool hiddenText(bool& valid) override;
    int inputMethodMode(bool& valid) override;
    int preeditClickPos(bool& valid) const override;
    void sendPreeditString(const QString& string,
                           const QList<MInputMethod::PreeditTextFormat>& preeditFormats,
                           int replaceStart = 0, int replaceLength = 0,
                           int cursorPos = -1) override;
    void sendCommitString(const QString& string, int replaceStart = 0, int replaceLength = 0,
                          int cursorPos = -1) override;
    void sendKeyEvent(const QKeyEvent& keyEvent, MInputMethod::EventRequestType requestType =
                                                     MInputMethod::EventRequestBoth) override;
    void setSelection(int start, int length) override;
    void copy() override;
    void paste() override;
    void setGlobalCorrectionEnabled(bool enabled) override;
    void setInputModeIndicator(MInputMethod::InputModeIndicator mode) override;
    void notifyImInitiatedHiding() override;
    void setScreenRegion(const QRegion& region) override;
    void setInputMethodArea(const QRegion& region) override;
    void switchPlugin(MInputMethod::SwitchDirection direction) override;
    QList<MImPluginDescription> pluginDescriptions(MInputMethod::HandlerState state) const override;
    QPixmap background() const override;
    void setLanguage(const QString& language) override;

    // The field as the trace shows it: {"field": name, "text", "cursor", "anchor", "preedit"}.
    void TraceField();

signals:
    // The keyboard asked to be hidden.
    void ImInitiatedHiding();

private:
    bool Answer(const char* name, QVariant& value, bool& valid) const;
    Qt::InputMethodHints Hints() const;
    bool EchoHidden() const;
    int Query(Qt::InputMethodQuery query) const;
    void Send(QEvent& event);
    // After a change: the trace, then one update on the next turn.
    void Changed();
    void ApplyMask();
    void Call(const QString& name, const QList<QPair<QString, QJsonValue>>& args = {});

    ServerTrace* trace_;
    QPointer<QWidget> field_;
    QPointer<MAbstractInputMethod> inputMethod_;
    QPointer<QGraphicsView> view_;
    QList<MImPluginDescription> plugins_;
    QHash<QString, QPair<QVariant, bool>> answers_;
    QString preedit_;
    QRegion screenRegion_;
    QRegion inputMethodArea_;
    bool updatePending_ = false;
};

}  // namespace zorvo
