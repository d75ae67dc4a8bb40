#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include "ui/config/ConfigValues.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class QPainter;

// The base of the system's own drawn widgets: margins in pixels or in percent of the widget's
// size, a replaceable background callback, a size hint of content plus margins within limits, and
// a debug frame around the widget and its margin box. Margins are ZvMargins with mode as the
// percent flag (left and right of the width, top and bottom of the height). UI thread only.
class ZvWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    // What the background callback draws with, built for each paint.
    struct DrawInfo {
        QPainter* painter = nullptr;
        QRectF rect;  // boundingRect()
    };
    using DrawCallback = DispatchArg1<void, DrawInfo&>;

    // The limits and the hint of an axis without a maximum.
    static constexpr qreal kMaximumHint = 16777215;

    explicit ZvWidget(QGraphicsItem* parent = nullptr);
    ~ZvWidget() override;

    bool event(QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    // Shares the callback; null removes the background. Setting the same one again is safe.
    virtual void SetDrawCallback(const RefPtr<DrawCallback>& callback);
    // The background: the callback with the painter and the bounding rectangle, if there is one.
    virtual void Draw(QPainter* painter);
    // After the margins changed, before the geometry is updated.
    virtual void OnMarginsChanged() {}
    // The measured content; (-1, -1) when there is none, and the size hint takes Qt's.
    virtual QSizeF ContentSize() const { return QSizeF(-1, -1); }

    // Stores the definition and resolves it against 0 x 0, so percentages are 0 until a subclass
    // resolves them against its real size. The stored definition again changes nothing.
    void SetMargins(const ZvMargins& margins);
    // Pixels from the definition: percentages of the size, truncated toward zero.
    void ResolveMargins(const QSize& size);
    // The resolved pixel margins (mode clear).
    const ZvMargins* GetMargins() const { return &resolved; }
    const ZvMargins& GetMarginDefinition() const { return definition; }
    // A maximum of 0 or below on an axis is no maximum. Values within Qt's fuzzy tolerance of the
    // stored ones change nothing.
    void SetSizeLimits(const QSizeF& minimum, const QSizeF& maximum);
    QSizeF GetMinimumLimit() const { return minimum; }
    QSizeF GetMaximumLimit() const { return maximum; }
    // Below the minimum the minimum, else above a positive maximum the maximum: a minimum larger
    // than the maximum wins.
    QSizeF ClampToLimits(const QSizeF& size) const;

    // Plain switches; they do not repaint.
    void SetDebugFrame(bool on) { debugFrame = on; }
    bool IsDebugFrame() const { return debugFrame; }
    void SetDebugFrameColor(const QColor& outer) { debugOuter = outer; }
    void SetDebugFrameInnerColor(const QColor& inner) { debugInner = inner; }

    // The stock background: a rounded rectangle, border #808080 2 px, fill #323232, radius 10 px.
    static void DrawDefaultBackground(DrawInfo& info);
    // A 1 px outline whose right and bottom lines lie on the rectangle's last pixels.
    static void DrawOutline(QPainter* painter, const QRectF& rect, const QColor& color);

protected:
    // Minimum 1 x 1; preferred the content (or Qt's hint) plus margins within the limits;
    // maximum 16777215 x 16777215; minimum descent the same unclamped.
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    // The outer frame and the margin box, when the debug frame is on.
    void PaintDebugFrame(QPainter* painter);

private:
    ZvMargins definition;
    ZvMargins resolved;
    RefPtr<DrawCallback> drawCallback;
    QSizeF minimum{0, 0};
    QSizeF maximum{0, 0};
    QColor debugOuter{Qt::yellow};
    QColor debugInner{Qt::blue};
    bool debugFrame = false;
};
