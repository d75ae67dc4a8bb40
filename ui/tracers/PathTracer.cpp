/*
 * Carries a finger trace from its first point until it disappears. AddPoint feeds the path and
 * starts the animation timer, EndTrace starts the hold, and the end of the hold either starts the
 * fade or clears the trace; a finished fade clears it too. SetManager has to come first because it
 * creates the path, and until then the path calls do nothing or return 0. Changes reach the screen
 * through the manager's Repaint.
 */
#include "ui/tracers/PathTracer.h"

#include "ui/config/Config.h"
#include "ui/props/ConfigProps.h"
#include "ui/tracers/PathTracerManager.h"
#include "ui/tracers/TracerModels.h"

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
    // Frame 0 is full opacity and frame 15 is none, reached after 300 ms; GetDrawColor and
    // FadeFactor work out the opacity from the current frame.
    fade.setFrameRange(0, fadeFrames);
    fade.setDuration(fadeTime);
}

ZvPathTracer::~ZvPathTracer() = default;

QString ZvPathTracer::SettingKey(const char* pattern) const {
    return QString::fromLatin1(pattern).arg(name);
}

void ZvPathTracer::RegisterSettings(const ZvPropRef<IZvProps>& props,
                                    const RefPtr<ZvConfig>& config) {
    if (!props) {
        return;
    }
    const QString psychedelics = SettingKey("trace.%1.psychedelics");
    const QString expire = SettingKey("trace.%1.expire");
    const QString fadeOut = SettingKey("trace.%1.fadeout");
    const QString alphaKey = SettingKey("trace.%1.alpha");
    const QString colorKey = SettingKey("trace.%1.color");
    // The properties are added before the lookups below, because each model is built on the
    // property that FindProp returns. A key that is not found gets no model.
    props->AddProp(new ZvPropConfigBool(props, psychedelics, config, false));
    props->AddProp(new ZvPropConfigBool(props, expire, config, false));
    props->AddProp(new ZvPropConfigBool(props, fadeOut, config, true));
    props->AddProp(new ZvPropConfigInt(props, alphaKey, config, {40, 100}, 80));
    props->AddProp(new ZvPropConfigInt(props, colorKey, config, 0));

    const ZvPathTracerRef self(this);
    if (const ZvPropRef<IZvProp> prop = props->FindProp(colorKey.toLower())) {
        props->AddSelectableModel(new ZvPropModelTracerColors(self, prop));
    }
    const struct {
        const QString& key;
        int kind;
    } switches[] = {
        {psychedelics, ZvPropModelTracerBinary::kColorCycling},
        {expire, ZvPropModelTracerBinary::kExpire},
        {fadeOut, ZvPropModelTracerBinary::kFadeOut},
    };
    for (const auto& row : switches) {
        if (const ZvPropRef<IZvProp> prop = props->FindProp(row.key.toLower())) {
            props->AddBinaryModel(new ZvPropModelTracerBinary(self, prop, row.kind));
        }
    }
    if (const ZvPropRef<IZvProp> prop = props->FindProp(alphaKey.toLower())) {
        props->AddIntModel(new ZvPropModelTracerInt(self, prop, ZvPropModelTracerInt::kAlpha));
    }
}

void ZvPathTracer::SetManager(const RefPtr<ZvPathTracerManager>& value) {
    // Not done in the constructor, where the derived class's CreatePath cannot be called yet. A
    // later call keeps the path with its points and changes only the manager.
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
    // Asked after the point is added, since the new point can make the path drawable. A running
    // timer is left alone: start() would begin its interval again, and touches less than 50 ms
    // apart would keep putting the tick off.
    if (NeedsAnimation() && !animationTimer.isActive()) {
        animationTimer.start(kAnimationIntervalMs);
    }
    path->TrimToMaxLength();
    Repaint();
}

void ZvPathTracer::EndTrace() {
    // Both ways the trace is gone after 400 ms: a 100 ms hold and a 300 ms fade, or a 400 ms hold
    // and an immediate clear.
    holdTimer.setInterval(fadeOut ? holdTime : fadeTime + holdTime);
    holdTimer.start();
}

void ZvPathTracer::Clear() {
    animationTimer.stop();
    // A stopped fade counts as full opacity, so the next trace does not begin half faded.
    fade.stop();
    // A pending hold belongs to the trace being cleared: left running, it would fade or wipe
    // the next word begun within the hold time.
    holdTimer.stop();
    if (path) {
        path->Clear();
    }
    // Starts the hue sequence over; cycledColor keeps its last hue until the next tick.
    tickCount = 0;
    Repaint();
}

ZvPropRef<IZvPathTracerLine> ZvPathTracer::QueryLineTracer() {
    return ZvPropRef<IZvPathTracerLine>();
}

// Null tells the caller that the style has no image settings; ZvPathTracerImage overrides this to
// return itself.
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

// Without a path the value is lost, not kept for later, so lengths and expiry have to be set after
// SetManager.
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
        // Scales the colour's own alpha by the tracer's: 255 with 192 gives 192, 128 with 192
        // gives 96.
        result.setAlpha(result.alpha() * alpha / 255);
    }
    return result;
}

QColor ZvPathTracer::GetDrawColor() const {
    // Before the first tick there is no hue yet: the colour, not black.
    QColor c = colorCycling && cycledColor.isValid() ? cycledColor : color;
    c.setAlpha(c.alpha() * alpha / 255);
    if (fadeOut && fade.state() != QTimeLine::NotRunning) {
        // Multiplies before dividing, as the integer fraction alone would be 0 from frame 1 on.
        // Alpha 192 at frame 5 becomes 192 * 10 / 15 = 128.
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
        // The hue holds for three ticks and then drops by 16: ticks 0 to 2 give 240, tick 3 gives
        // 224, ticks 45 to 47 give 0, and tick 48 is back at 240, a round of 2.4 seconds.
        cycledColor.setHsv((15 - ((n / 3) % 16)) * 16, 255, 255, color.alpha());
    }
    // Expiry may have left too little to draw; the next AddPoint starts the timer again when
    // needed.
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
        // Running forward, start() begins at frame 0, whatever frame an earlier fade stopped at.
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
