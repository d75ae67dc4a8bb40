#pragma once

#include <QGraphicsWidget>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/config/ConfigValues.h"
#include "ui/panel/PanelContext.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class ZvPeekABooEffect;

// The strip above the keys that holds the named bars: a column growing upward from its bottom
// edge, each bar sliding and fading through its own peek-a-boo effect, every bar as wide as the
// panel less its margins. The panel owns the bar widgets. UI thread only.
class ZvTopPanel : public QGraphicsWidget {
    Q_OBJECT

public:
    static constexpr int kExtraHeight = 20;

    struct DrawInfo {
        QPainter* painter;
        QRectF rect;
        QRectF barsRect;
    };
    using DrawCallback = DispatchArg1<void, DrawInfo&>;

    explicit ZvTopPanel(const ZvPanelContextRef& context, QGraphicsItem* parent = nullptr);
    ~ZvTopPanel() override;

    // A name in use keeps its bar; the new widget is ignored (and stays the caller's).
    void AddBar(const QString& name, QGraphicsWidget* widget);
    // Deletes the bar's widget and re-attaches the bars above it.
    void RemoveBar(const QString& name);
    void RemoveAllBars();
    // Null for a name without a bar.
    RefPtr<ZvPeekABooEffect> FindBar(const QString& name) const;
    // In the hash's order, not the stacking order.
    QStringList GetBarNames() const { return bars.keys(); }
    // The stacking order, lowest first.
    const QList<QString>& GetBarOrder() const { return barOrder; }
    // The extra height plus every bar's preferred height, shown or not.
    qreal GetPreferredHeight() const;
    // From the top of the highest visible bar to the panel's bottom; with none visible the
    // bottom edge as a line.
    QRectF GetVisibleBarsRect() const;
    // Only left and right are used; mode non-zero reads them as percentages of the width.
    void SetMargins(const ZvMargins& margins);
    const ZvMargins& GetMargins() const { return margins; }
    // Null flags the panel as having no contents.
    void SetDrawCallback(const RefPtr<DrawCallback>& callback);
    // Every bar's preferred width = the width less the margins, then placed again.
    void UpdateBarWidths();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

public slots:
    void HandleWidgetGeometryChanged();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    void AnchorBar(ZvPeekABooEffect* effect, QGraphicsWidget* widget, ZvPeekABooEffect* previous);
    void ReanchorBars();
    qreal BarWidth() const;

    ZvPanelContextRef context;
    QHash<QString, RefPtr<ZvPeekABooEffect>> bars;
    QList<QString> barOrder;
    RefPtr<DrawCallback> drawCallback;
    ZvMargins margins;
    int32_t extraHeight = kExtraHeight;
};
