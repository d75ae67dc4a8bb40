#pragma once

#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QSharedPointer>
#include <QString>

#include "platform/sdk/im/MToolbarData.h"
#include "platform/sdk/touch/MStylableWidget.h"
#include "platform/toolbar/ToolbarStyles.h"
#include "platform/windows/ReactionMapPainter.h"

class MWindow;
class QGraphicsLinearLayout;
class WidgetBarZorvo;

// What a copy or paste request asks of the editor.
enum CopyPasteState { InputMethodNoCopyPaste = 0, InputMethodCopy = 1, InputMethodPaste = 2 };

// The window whose orientation the toolbar is built for: the keyboard's plain window, else the
// toolkit window that shows the item's scene, else the toolkit's active window; null when there
// is none.
MWindow* ToolbarWindow(const QGraphicsItem* item);

// The strip of an application's buttons and labels along the keyboard's top edge. It reads the
// framework's toolbar description, builds a widget per item of the current orientation's layout
// in a left, center or right bar by the item's alignment, keeps the items' visibility in step
// with the editor's selection, and turns a pressed button's actions into requests to its owner.
class MImToolbarZorvo : public MStylableWidget, public ReactionMapPaintable {
    Q_OBJECT
public:
    explicit MImToolbarZorvo(QGraphicsItem* parent = nullptr);
    ~MImToolbarZorvo() override;

    // Rebuilds everything from a description other than the one held, then shows the toolbar.
    void setToolbarData(const QSharedPointer<const MToolbarData>& data);
    QSharedPointer<const MToolbarData> toolbarData() const { return data_; }
    // Hides the toolbar and drops its description and widgets.
    void hideToolbar();
    void reloadCustomWidgets();
    // The widget's scene rectangle in whole pixels; empty while it is hidden.
    static QRegion widgetRegion(QGraphicsWidget* widget);

    void loadCustomWidgets();
    void unloadCustomWidgets();
    // Nests: arrangement waits until the outermost suspension ends, and then runs once when it
    // was asked for meanwhile.
    void suspendArrangement(bool suspend);

    // The rectangle grown by the style's margins.
    QRectF boundingRect() const override;
    void paintMap(QGraphicsView*) override {}
    bool isShown() const override { return isVisible(); }
    const char* styleType() const override { return "MImToolbarZorvoStyle"; }

    WidgetBarZorvo* leftBar() const { return leftBar_; }
    WidgetBarZorvo* centerBar() const { return centerBar_; }
    WidgetBarZorvo* rightBar() const { return rightBar_; }
    QList<QPointer<MWidget>> customWidgets() const { return customWidgets_; }

signals:
    void regionUpdated();
    void copyPasteRequest(CopyPasteState state);
    void sendKeyEventRequest(const QKeyEvent& event);
    void sendStringRequest(const QString& text);
    void closeKeyboardRequest();
    // Never emitted by the toolbar; its owner treats it as a copy-paste request.
    void copyPasteClicked(CopyPasteState state);

public slots:
    void setSelectionStatus(bool hasSelection);
    void handleButtonClick(MToolbarItem* item);
    void showGroup(const QString& group);
    void hideGroup(const QString& group);
    // A press and a release per key of the sequence.
    void sendKeySequence(const QString& keys);
    void updateVisibility();
    void updateFromStyle();
    void arrangeWidgets();

protected:
    MWidgetStyleContainer* createStyleContainer() const override;

private:
    void setupLayout();
    void createCustomWidget(const QSharedPointer<MToolbarItem>& item);
    void updateItemVisibility(MToolbarItem& item) const;
    void setGroupVisible(const QString& group, bool visible);
    QSizeF PreferredLayoutSize() const;

    bool hasSelection_ = false;
    WidgetBarZorvo* leftBar_;
    WidgetBarZorvo* rightBar_;
    WidgetBarZorvo* centerBar_;
    QSharedPointer<const MToolbarData> data_;
    QList<QPointer<MWidget>> customWidgets_;
    bool arrangementPending_ = false;
    int suspensionCount_ = 0;
    QGraphicsLinearLayout* layout_ = nullptr;
};
