#include "ui/tracers/PathTracer.h"

#include "ui/tracers/PathTracerManager.h"

const QColor& ZvPathTracer::DefaultColor() {
    static const QColor kColor(0x55, 0xE0, 0xFF);
    return kColor;
}

ZvPathTracer::ZvPathTracer(const QString& name) : name(name), color(DefaultColor()) {
    connect(&animationTimer, &QTimer::timeout, this, &ZvPathTracer::OnAnimTick);
    connect(&fade, &QTimeLine::frameChanged, this, &ZvPathTracer::OnFadeNextFrame);
    connect(&fade, &QTimeLine::finished, this, &ZvPathTracer::OnFadeAnimComplete);
    connect(&holdTimer, &QTimer::timeout, this, &ZvPathTracer::OnHoldExpired);
    holdTimer.setSingleShot(true);
    holdTimer.setInterval(holdTime);
    fade.setFrameRange(0, fadeFrames);
    fade.setDuration(fadeTime);
}

ZvPathTracer::~ZvPathTracer() = default;

void ZvPathTracer::RegisterSettings(const ZvPropRef<IZvProps>& /*props*/,
                                    const RefPtr<ZvConfig>& /*config*/) {}

void ZvPathTracer::SetManager(const RefPtr<ZvPathTracerManager>& value) {
    if (!path) {
        path = CreatePath();
    }
    manager = value;
}

void ZvPathTracer::Reset() {
    Clear();
}

void ZvPathTracer::AddPoint(const ZvTouchInfo& touch) {
    if (!path) {
        return;
    }
    path->AddPoint(touch);
    if (NeedsAnimation() && !animationTimer.isActive()) {
        animationTimer.start(kAnimationIntervalMs);
    }
    path->TrimToMaxLength();
    Repaint();
}

void ZvPathTracer::EndTrace() {
    holdTimer.setInterval(fadeOut ? holdTime : fadeTime + holdTime);
    holdTimer.start();
}

void ZvPathTracer::Clear() {
    animationTimer.stop();
    fade.stop();
    // A pending hold belongs to the trace being cleared: left running, it would fade or wipe
    // the next word begun within the hold time.
    holdTimer.stop();
    if (path) {
        path->Clear();
    }
    tickCount = 0;
    Repaint();
}

ZvPropRef<IZvPathTracerLine> ZvPathTracer::QueryLineTracer() {
    return ZvPropRef<IZvPathTracerLine>();
}

ZvPropRef<IZvPathTracerImage> ZvPathTracer::QueryImageTracer() {
    return ZvPropRef<IZvPathTracerImage>();
}

void ZvPathTracer::ResetPath(int capacity) {
    if (path) {
        path->ResetPath(capacity);
    }
}

int ZvPathTracer::GetPointCount() {
    return path ? path->GetPointCount() : 0;
}

void ZvPathTracer::SetMaxLength(int px) {
    if (path) {
        path->SetMaxLength(px);
    }
}

int ZvPathTracer::GetMaxLength() {
    return path ? path->GetMaxLength() : 0;
}

void ZvPathTracer::SetMinDrawLength(int px) {
    if (path) {
        path->SetMinDrawLength(px);
    }
}

int ZvPathTracer::GetMinDrawLength() {
    return path ? path->GetMinDrawLength() : 0;
}

void ZvPathTracer::SetExpire(int ms) {
    if (path) {
        path->SetExpire(ms);
    }
}

int ZvPathTracer::GetExpire() {
    return path ? path->GetExpire() : 0;
}

QColor ZvPathTracer::GetColor(bool applyAlpha) {
    QColor result = color;
    if (applyAlpha) {
        result.setAlpha(result.alpha() * alpha / 255);
    }
    return result;
}

QColor ZvPathTracer::GetDrawColor() const {
    // Before the first tick there is no hue yet: the colour, not black.
    QColor c = colorCycling && cycledColor.isValid() ? cycledColor : color;
    c.setAlpha(c.alpha() * alpha / 255);
    if (fadeOut && fade.state() != QTimeLine::NotRunning) {
        c.setAlpha(c.alpha() * (fadeFrames - fade.currentFrame()) / fadeFrames);
    }
    return c;
}

double ZvPathTracer::FadeFactor() const {
    if (fadeOut && fade.state() != QTimeLine::NotRunning) {
        return static_cast<double>(fadeFrames - fade.currentFrame()) / fadeFrames;
    }
    return 1.0;
}

bool ZvPathTracer::NeedsAnimation() const {
    if (!path || !path->IsDrawable()) {
        return false;
    }
    return path->GetExpire() > 0 || colorCycling;
}

void ZvPathTracer::OnAnimTick() {
    if (!path) {
        return;
    }
    int removed = path->ExpireOld();
    if (colorCycling) {
        removed += path->Jitter();
        const int n = tickCount++;
        cycledColor.setHsv((15 - ((n / 3) % 16)) * 16, 255, 255, color.alpha());
    }
    if (!NeedsAnimation()) {
        animationTimer.stop();
    }
    if (removed > 0) {
        Repaint();
    }
}

void ZvPathTracer::OnFadeNextFrame(int /*frame*/) {
    Repaint();
}

void ZvPathTracer::OnFadeAnimComplete() {
    Clear();
}

void ZvPathTracer::OnHoldExpired() {
    if (fadeOut) {
        fade.setDirection(QTimeLine::Forward);
        fade.start();
    } else {
        Clear();
    }
}

void ZvPathTracer::Repaint() {
    if (manager) {
        manager->Repaint();
    }
}
