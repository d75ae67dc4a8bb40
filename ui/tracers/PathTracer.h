#pragma once

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimeLine>
#include <QTimer>

#include "ui/engine/TouchInfo.h"
#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"
#include "ui/tracers/TracePath.h"

class QPainter;
class ZvConfig;
class ZvPathTracerManager;

// The settings of a line style.
class IZvPathTracerLine : public IRefCounted {
public:
    virtual void SetThickness(int px) = 0;
    virtual int GetThickness() = 0;
    virtual void SetSmoothing(bool smoothing) = 0;
    virtual bool GetSmoothing() = 0;
};

// The settings of an image style.
class IZvPathTracerImage : public IRefCounted {
public:
    virtual void SetImageSize(const QSize& size) = 0;
    virtual QSize GetImageSize() = 0;
};

// One finger-trace drawing style. UI thread only.
class IZvPathTracer : public IRefCounted {
public:
    virtual void SetManager(const RefPtr<ZvPathTracerManager>& manager) = 0;
    // At every touch down.
    virtual void Reset() = 0;
    // A touch in overlay coordinates.
    virtual void AddPoint(const ZvTouchInfo& touch) = 0;
    // At the touch up: holds the trace, then fades or clears it.
    virtual void EndTrace() = 0;
    virtual void Clear() = 0;
    virtual void Paint(QPainter* painter) = 0;
    virtual QString GetDisplayName() = 0;
    virtual QString GetName() = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void RegisterSettings(const ZvPropRef<IZvProps>& props,
                                  const RefPtr<ZvConfig>& config) = 0;
    virtual ZvPropRef<IZvPathTracerLine> QueryLineTracer() = 0;
    virtual ZvPropRef<IZvPathTracerImage> QueryImageTracer() = 0;
    virtual void ResetPath(int capacity) = 0;
    virtual int GetPointCount() = 0;
    virtual void SetMaxLength(int px) = 0;
    virtual int GetMaxLength() = 0;
    virtual void SetMinDrawLength(int px) = 0;
    virtual int GetMinDrawLength() = 0;
    virtual void SetFadeOut(bool fadeOut) = 0;
    virtual bool GetFadeOut() = 0;
    virtual void SetColorCycling(bool cycling) = 0;
    virtual bool GetColorCycling() = 0;
    virtual void SetExpire(int ms) = 0;
    virtual int GetExpire() = 0;
    virtual void SetColor(const QColor& color) = 0;
    virtual QColor GetColor(bool applyAlpha) = 0;
    virtual void SetAlpha(int alpha) = 0;
    virtual int GetAlpha() = 0;
};

using ZvPathTracerRef = RefPtr<IZvPathTracer, PointeeTraits<IRefCounted>>;

// What the styles share: the path, the animation that expires, shakes and recolours it, the hold
// after the touch up and the fade or clear after it, and the drawing colour.
class ZvPathTracer : public QObject, public IZvPathTracer, public RefCounted {
    Q_OBJECT

public:
    static constexpr int kAnimationIntervalMs = 50;
    static const QColor& DefaultColor();

    explicit ZvPathTracer(const QString& name);
    ~ZvPathTracer() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // Colour, psychedelics, fading tail, fade out and translucency under "trace.NAME.*", each a
    // configuration property with a model that applies it to this tracer.
    void RegisterSettings(const ZvPropRef<IZvProps>& props,
                          const RefPtr<ZvConfig>& config) override;
    void SetName(const QString& value) override { name = value; }
    QString GetName() override { return name; }
    void SetManager(const RefPtr<ZvPathTracerManager>& value) override;
    void Reset() override;
    void AddPoint(const ZvTouchInfo& touch) override;
    void EndTrace() override;
    void Clear() override;
    ZvPropRef<IZvPathTracerLine> QueryLineTracer() override;
    ZvPropRef<IZvPathTracerImage> QueryImageTracer() override;
    void ResetPath(int capacity) override;
    int GetPointCount() override;
    void SetMaxLength(int px) override;
    int GetMaxLength() override;
    void SetMinDrawLength(int px) override;
    int GetMinDrawLength() override;
    void SetFadeOut(bool value) override { fadeOut = value; }
    bool GetFadeOut() override { return fadeOut; }
    void SetColorCycling(bool value) override { colorCycling = value; }
    bool GetColorCycling() override { return colorCycling; }
    void SetExpire(int ms) override;
    int GetExpire() override;
    void SetColor(const QColor& value) override { color = value; }
    QColor GetColor(bool applyAlpha) override;
    void SetAlpha(int value) override { alpha = static_cast<unsigned char>(value); }
    int GetAlpha() override { return alpha; }

    // The colour the line styles stroke with: the cycled hue or the colour, the tracer's alpha
    // and the fade applied.
    QColor GetDrawColor() const;
    bool NeedsAnimation() const;

    // The path, null before the first SetManager.
    ZvTracePath* GetPath() const { return path.Get(); }
    QTimer& GetAnimationTimer() { return animationTimer; }
    QTimer& GetHoldTimer() { return holdTimer; }
    QTimeLine& GetFade() { return fade; }
    int GetTickCount() const { return tickCount; }
    QColor GetCycledColor() const { return cycledColor; }

public slots:
    virtual void OnAnimTick();
    void OnFadeNextFrame(int frame);
    void OnFadeAnimComplete();
    void OnHoldExpired();

protected:
    virtual RefPtr<ZvTracePath> CreatePath() = 0;
    // The pattern with the style's name for %1.
    QString SettingKey(const char* pattern) const;
    void Repaint();
    // Opacity of the fade: 1 unless the fade runs.
    double FadeFactor() const;

    RefPtr<ZvPathTracerManager> manager;
    RefPtr<ZvTracePath> path;
    QString name;
    QTimer animationTimer;
    QTimeLine fade;
    QTimer holdTimer;
    int fadeFrames = 15;
    int fadeTime = 300;
    int holdTime = 100;
    QColor color;
    unsigned char alpha = 192;
    bool fadeOut = true;
    bool colorCycling = false;
    QColor cycledColor;
    int tickCount = 0;
};
