#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The framework's shared types: handler states, plugin switches, preedit faces, hints.
namespace MInputMethod {

// Where input comes from; a keyboard plugin draws on screen in OnScreen.
enum HandlerState { OnScreen = 0, Hardware = 1, Accessory = 2 };

enum SwitchDirection {
    SwitchUndefined = 0,
    SwitchForward = 1,
    SwitchBackward = 2,
    SwitchPreparationForward = 3,
    SwitchPreparationBackward = 4,
    SwitchCanceled = 5,
};

// How a stretch of preedit text is shown in the field.
enum PreeditFace {
    PreeditDefault = 0,
    PreeditNoCandidates = 1,
    PreeditKeyPress = 2,
    PreeditUnconvertible = 3,
    PreeditActive = 4,
};

enum InputModeIndicator { NoIndicator = 0, LatinLower = 1, LatinUpper = 2, LatinLocked = 3 };

// Whether a key event goes to the field as an event, as a signal, or both.
enum EventRequestType {
    EventRequestBoth = 0,
    EventRequestSignalOnly = 1,
    EventRequestEventOnly = 2
};

enum TextContentType {
    FreeTextContentType = 0,
    NumberContentType = 1,
    PhoneNumberContentType = 2,
    EmailContentType = 3,
    UrlContentType = 4,
    CustomContentType = 5,
};

struct PreeditTextFormat {
    PreeditTextFormat() = default;
    PreeditTextFormat(int start, int length, PreeditFace face)
        : start(start), length(length), preeditFace(face) {}
    int start = 0;
    int length = 0;
    PreeditFace preeditFace = PreeditDefault;
};

}  // namespace MInputMethod

Q_DECLARE_METATYPE(MInputMethod::HandlerState)
Q_DECLARE_METATYPE(MInputMethod::SwitchDirection)

// One installed plugin as the host lists it.
class MImPluginDescription {
public:
    MImPluginDescription(const QString& name, bool enabled) : name_(name), enabled_(enabled) {}
    QString name() const { return name_; }
    bool enabled() const { return enabled_; }

private:
    QString name_;
    bool enabled_;
};

// A view of a plugin the user can switch to (a layout, a language).
struct MInputMethodSubView {
    QString subViewId;
    QString subViewTitle;
};

// An application's replacement for one key's label or icon.
class MKeyOverride {
public:
    explicit MKeyOverride(const QString& keyId) : keyId_(keyId) {}
    QString keyId() const { return keyId_; }

private:
    QString keyId_;
};
