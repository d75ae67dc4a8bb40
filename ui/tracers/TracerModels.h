#pragma once

#include "ui/props/PropModels.h"
#include "ui/tracers/PathTracer.h"

// The value models of a trace style's own settings: each stores through its property first, then
// hands the value to its tracer at once, so that the next trace is drawn with it. A value whose
// tracer lacks the face it needs (the line or image settings) is stored and not applied. UI
// thread only.

class ZvPropModelTracerInt : public ZvPropModelInt {
public:
    // Kinds: what the value sets on the tracer.
    enum Kind { kAlpha = 0, kLineThickness = 1, kMaxLength = 2, kImageSize = 3 };

    ZvPropModelTracerInt(const ZvPathTracerRef& tracer, const ZvPropRef<IZvProp>& prop, int kind);
    ~ZvPropModelTracerInt() override;

    void InitTexts() override;
    void SetValue(int value) override;

    int GetKind() const { return kind; }

private:
    ZvPathTracerRef tracer;
    int kind;
};

class ZvPropModelTracerBinary : public ZvPropModelBinary {
public:
    enum Kind { kFadeOut = 0, kExpire = 1, kColorCycling = 2, kSmoothing = 3 };
    // The tail's life while "Fade tail" is on.
    static constexpr int kExpireMs = 1000;

    ZvPropModelTracerBinary(const ZvPathTracerRef& tracer, const ZvPropRef<IZvProp>& prop,
                            int kind);
    ~ZvPropModelTracerBinary() override;

    void InitTexts() override;
    void SetChecked(bool on) override;

    int GetKind() const { return kind; }

private:
    ZvPathTracerRef tracer;
    int kind;
};

class ZvPropModelTracerColors : public ZvPropModelColors {
public:
    ZvPropModelTracerColors(const ZvPathTracerRef& tracer, const ZvPropRef<IZvProp>& prop);
    ~ZvPropModelTracerColors() override;

    void InitTexts() override;
    // An index outside the colours is clamped by the property; the tracer gets the stored one.
    void SetSelected(int index) override;

private:
    ZvPathTracerRef tracer;
};
