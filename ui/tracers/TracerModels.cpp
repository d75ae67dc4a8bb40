/*
 * Connects the settings of a trace style to the tracer that draws it. Each model is built with a
 * property and a tracer, and the number and switch models also take a kind that selects both their
 * texts and the tracer setter they call. A change goes to the base class first, is read back, and
 * only then reaches the tracer, so the tracer follows what was stored and not what was asked for.
 * Without a tracer the value is just stored.
 */
#include "ui/tracers/TracerModels.h"

#include <QObject>
#include <QSize>

// --- numbers ---

ZvPropModelTracerInt::ZvPropModelTracerInt(const ZvPathTracerRef& tracer,
                                           const ZvPropRef<IZvProp>& prop, int kind)
    : ZvPropModelInt(prop), tracer(tracer), kind(kind) {}

ZvPropModelTracerInt::~ZvPropModelTracerInt() = default;

// The texts follow the kind; an unknown kind leaves them as they were. Only the length has
// captions for its two ends, and the other kinds clear them so that no earlier caption remains.
void ZvPropModelTracerInt::InitTexts() {
    switch (kind) {
        case kAlpha:
            label = QObject::tr("Translucency");
            description = QObject::tr("Visibility of finger path");
            valueFormat = QObject::tr("%1 percent");
            minText.clear();
            maxText.clear();
            break;
        case kLineThickness:
            label = QObject::tr("Thickness");
            description = QObject::tr("Width of line");
            valueFormat = QStringLiteral("%1");
            minText.clear();
            maxText.clear();
            break;
        case kMaxLength:
            label = QObject::tr("Length");
            description = QStringLiteral("Length of finger path");
            valueFormat = QStringLiteral("%1");
            minText = ZvPropModel::GetEngineText(*this, 14);
            maxText = ZvPropModel::GetEngineText(*this, 13);
            break;
        case kImageSize:
            label = QObject::tr("Thickness");
            description = QObject::tr("Size of images");
            valueFormat = QStringLiteral("%1");
            minText.clear();
            maxText.clear();
            break;
        default:
            break;
    }
}

void ZvPropModelTracerInt::SetValue(int value) {
    ZvPropModelInt::SetValue(value);
    if (!tracer) {
        return;
    }
    // What the property holds after the write: a value outside the range arrives clamped.
    const int stored = GetValue();
    switch (kind) {
        case kAlpha:
            // Percent becomes an alpha of 0 to 255: 50 gives 12750 / 100 = 127, and 100 gives 255.
            // The multiplication has to come first, because 50 / 100 in integers would be 0. The
            // mask changes nothing for values from 0 to 100.
            tracer->SetAlpha((stored * 255 / 100) & 0xFF);
            break;
        case kLineThickness:
            // Thickness belongs to the line interface, not to the general tracer, so it is asked
            // for on each change; a null answer means there is nothing to set.
            if (const ZvPropRef<IZvPathTracerLine> line = tracer->QueryLineTracer()) {
                line->SetThickness(stored);
            }
            break;
        case kMaxLength:
            tracer->SetMaxLength(stored);
            break;
        case kImageSize:
            if (const ZvPropRef<IZvPathTracerImage> image = tracer->QueryImageTracer()) {
                // The one stored number serves as both width and height, so images get a square
                // size.
                image->SetImageSize(QSize(stored, stored));
            }
            break;
        default:
            break;
    }
}

// --- switches ---

ZvPropModelTracerBinary::ZvPropModelTracerBinary(const ZvPathTracerRef& tracer,
                                                 const ZvPropRef<IZvProp>& prop, int kind)
    : ZvPropModelBinary(prop), tracer(tracer), kind(kind) {}

ZvPropModelTracerBinary::~ZvPropModelTracerBinary() = default;

void ZvPropModelTracerBinary::InitTexts() {
    // Set ahead of the switch because these two captions are the same for every kind.
    onText = QObject::tr("On");
    offText = QObject::tr("Off");
    switch (kind) {
        case kFadeOut:
            label = QObject::tr("Fadeout");
            description = QObject::tr("Fade path when hiding");
            break;
        case kExpire:
            label = QObject::tr("Fade tail");
            description = QObject::tr("Shrink tail effect");
            break;
        case kColorCycling:
            label = QObject::tr("Psychedelics");
            description = QObject::tr("Animate trace path");
            break;
        case kSmoothing:
            label = QObject::tr("Smooth line");
            description = QObject::tr("Smooth curves in trace path");
            break;
        default:
            break;
    }
}

void ZvPropModelTracerBinary::SetChecked(bool on) {
    ZvPropModelBinary::SetChecked(on);
    if (!tracer) {
        return;
    }
    // Read back after the base class has written it, so the tracer is given the property's state
    // rather than the argument.
    const bool stored = IsChecked();
    switch (kind) {
        case kFadeOut:
            tracer->SetFadeOut(stored);
            break;
        case kExpire:
            // The setting is a switch but the tracer wants a lifetime: on gives 1000 ms, off gives
            // 0, which ZvTracePath takes as no expiry.
            tracer->SetExpire(stored ? kExpireMs : 0);
            break;
        case kColorCycling:
            tracer->SetColorCycling(stored);
            break;
        case kSmoothing:
            if (const ZvPropRef<IZvPathTracerLine> line = tracer->QueryLineTracer()) {
                line->SetSmoothing(stored);
            }
            break;
        default:
            break;
    }
}

// --- the colour ---

ZvPropModelTracerColors::ZvPropModelTracerColors(const ZvPathTracerRef& tracer,
                                                 const ZvPropRef<IZvProp>& prop)
    : ZvPropModelColors(prop), tracer(tracer) {}

ZvPropModelTracerColors::~ZvPropModelTracerColors() = default;

void ZvPropModelTracerColors::InitTexts() {
    // The base class sets its texts first; calling it after the next line could overwrite the
    // description.
    ZvPropModelColors::InitTexts();
    description = QObject::tr("Selects color of finger path");
}

void ZvPropModelTracerColors::SetSelected(int index) {
    ZvPropModelColors::SetSelected(index);
    if (!tracer) {
        return;
    }
    const QColor color = GetSelectedColor();
    // If the selection yields no valid colour, the tracer keeps the one it had.
    if (color.isValid()) {
        tracer->SetColor(color);
    }
}
