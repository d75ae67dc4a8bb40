#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRegion>
#include <QString>

#include "platform/sdk/im/MInputMethod.h"

class QKeyEvent;

// The server's side of a loaded input method: the focused field's state and the calls that
// change it, the keyboard's screen region, plugin switching. Queries that the field may not
// answer report it through their validity flag; positions are those of the field's surrounding
// text.
class MAbstractInputMethodHost : public QObject {
    Q_OBJECT
public:
    explicit MAbstractInputMethodHost(QObject* parent = nullptr);
    ~MAbstractInputMethodHost() override;

    // The field.
    virtual int contentType(bool& valid) = 0;
    virtual bool correctionEnabled(bool& valid) = 0;
    virtual bool predictionEnabled(bool& valid) = 0;
    virtual bool autoCapitalizationEnabled(bool& valid) = 0;
    // True when the field has text to report.
    virtual bool surroundingText(QString& text, int& cursorPosition) = 0;
    virtual bool hasSelection(bool& valid) = 0;
    virtual int anchorPosition(bool& valid) = 0;
    // Whether the field hides what is typed (a password field).
    virtual bool hiddenText(bool& valid) = 0;
    virtual int inputMethodMode(bool& valid) = 0;
    virtual int preeditClickPos(bool& valid) const = 0;

    // Text to the field. Replacement positions are absolute, a length of 0 replaces nothing;
    // the cursor counts from the start of the sent text, -1 puts it after the text.
    virtual void sendPreeditString(const QString& string,
                                   const QList<MInputMethod::PreeditTextFormat>& preeditFormats,
                                   int replaceStart = 0, int replaceLength = 0,
                                   int cursorPos = -1) = 0;
    virtual void sendCommitString(const QString& string, int replaceStart = 0,
                                  int replaceLength = 0, int cursorPos = -1) = 0;
    virtual void sendKeyEvent(
        const QKeyEvent& keyEvent,
        MInputMethod::EventRequestType requestType = MInputMethod::EventRequestBoth) = 0;
    virtual void setSelection(int start, int length) = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void setGlobalCorrectionEnabled(bool enabled) = 0;
    virtual void setInputModeIndicator(MInputMethod::InputModeIndicator mode) = 0;

    // The keyboard.
    virtual void notifyImInitiatedHiding() = 0;
    // Touches inside the region go to the keyboard; an empty region takes it away.
    virtual void setScreenRegion(const QRegion& region) = 0;
    // Kept clear of the application.
    virtual void setInputMethodArea(const QRegion& region) = 0;
    virtual void switchPlugin(MInputMethod::SwitchDirection direction) = 0;
    virtual QList<MImPluginDescription> pluginDescriptions(
        MInputMethod::HandlerState state) const = 0;
    // The application's screen behind the keyboard; null when there is none.
    virtual QPixmap background() const = 0;
    // The keyboard's input language, a lower-case code with "_" ("en_us").
    virtual void setLanguage(const QString& language) = 0;

signals:
    void pluginsChanged();
};
