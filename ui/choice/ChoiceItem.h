#pragma once

#include <QColor>
#include <QFont>
#include <QGradient>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>

#include "ui/config/ConfigValues.h"
#include "ui/effects/ToggleEffect.h"
#include "ui/engine/Engine.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/FontLoader.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/Widget.h"
#include "ui/runtime/RefCounted.h"

class QGraphicsLinearLayout;
class QPainter;
class ZvButtWidget;
class ZvChoiceItem;
class ZvConfig;
class ZvPanGesture;
class ZvTapGesture;
class ZvTextWidget;

// The look shared by every item of one candidate kind: colours, frame lines, font, margins and
// the add-word icon. UI thread only.
class ZvChoiceItemStyle : public RefCounted {
public:
    enum BackgroundKind { kPlain = 0, kRadial = 1, kLinear = 2 };
    // Kinds below this one have a style of their own.
    static constexpr unsigned kStyleKinds = 6;
    static constexpr int kDefaultCandidateKind = 1;
    static constexpr int kGradientKind = 2;
    // Engine text styles of the fonts.
    static constexpr int kTextStyle = 1;
    static constexpr int kDefaultTextStyle = 2;

    // The defaults, then the add icon name and the margins from the configuration (none: the
    // defaults stay).
    explicit ZvChoiceItemStyle(const RefPtr<ZvConfig>& config);

    // The style of a candidate kind: 1 the engine's default candidate (blue text in the default
    // candidate's font), 2 a lighter gradient, 0 and 3 to 5 the defaults; null for 6 and above.
    // Without a font loader the fonts are Qt's default.
    static RefPtr<ZvChoiceItemStyle> Create(const RefPtr<ZvConfig>& config,
                                            const ZvFaceRef<IZvFontLoader>& fontLoader,
                                            unsigned kind);

    // Cuts the frame lines off rect (top 1, top 2, bottom, then left 1 and left 2 when asked),
    // fills each, fills what is left with the background and leaves rect as that inner part.
    void PaintBackground(QPainter* painter, QRectF& rect, bool leftLines) const;
    // Radial for background kind 1, else top to bottom; both stops at opacity x 255 alpha.
    QGradient MakeBackgroundGradient(const QRectF& rect, qreal opacity) const;

    QColor backgroundColor{"#000000"};
    QColor gradientTopColor{"#393939"};
    QColor gradientBottomColor{"#1b1b1b"};
    int backgroundKind = kLinear;
    QColor highlightCentreColor{Qt::lightGray};
    QColor highlightEdgeColor{Qt::darkGray};
    QColor pressColor{"#00a8ff"};
    QColor textColor{"#ffffff"};
    QColor pressedTextColor{"#ffffff"};
    QColor leftLineColor1{"#4c4c4c"};
    QColor leftLineColor2{"#000000"};
    QColor topLineColor1{"#4c4c4c"};
    QColor topLineColor2{"#000000"};
    QColor bottomLineColor{"#2c2c2c"};
    QFont font;
    int topLineWidth = 1;
    int bottomLineWidth = 1;
    int leftLineWidth = 1;
    QString addIconName;
    ZvMargins textMargins;
    ZvMargins iconMargins;
};

using ZvChoiceItemStyleRef = RefPtr<ZvChoiceItemStyle>;

// The one table of item styles of the process, by candidate kind, each made on first use and
// kept. UI thread only.
class ZvChoiceItemStyles {
public:
    static ZvChoiceItemStyles& Instance();

    // The kind's style; a kind that has no style of its own (6 and above) shows kind 0's.
    ZvChoiceItemStyleRef Get(int kind, const RefPtr<ZvConfig>& config,
                             const ZvFaceRef<IZvFontLoader>& fontLoader);
    // The styles made so far, by kind.
    const QMap<int, ZvChoiceItemStyleRef>& All() const { return styles; }
    // Forgets every style (tests); the items keep theirs.
    void Reset() { styles.clear(); }

private:
    ZvChoiceItemStyles() = default;
    QMap<int, ZvChoiceItemStyleRef> styles;
};

// What an item calls on the bar that owns it. Not counted: the bar outlives its items.
class IZvChoiceItemOwner {
public:
    // The application context of the bar.
    virtual ZvPanelContextRef GetItemContext() = 0;
    virtual void HandleItemTap(ZvChoiceItem* item, ZvTapGesture* gesture) = 0;
    // direction: 2 the finger went up, 3 down, 4 no vertical travel.
    virtual void HandleItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* gesture) = 0;
    virtual void FinishItemPan(ZvChoiceItem* item, int direction, ZvPanGesture* gesture,
                               bool vertical) = 0;
    virtual bool IsVerticalPickActive() const = 0;

protected:
    ~IZvChoiceItemOwner() = default;
};

// One word of the choice bar: the candidate's text, split at icon markers ("%NAME%") into text
// and icon parts, an add icon first for a candidate flagged 8, its framed background, a radial
// highlight and a press overlay that animate, and the tap and pan gestures that land on it handed
// to its owner. Built lazily: the parts are made when the layout first asks for the size after
// the text or the icon changed. UI thread only.
class ZvChoiceItem : public ZvWidget {
    Q_OBJECT
    Q_PROPERTY(qreal highlightLevel READ GetHighlightLevel WRITE SetHighlightLevel)
    Q_PROPERTY(qreal pressLevel READ GetPressLevel WRITE SetPressLevel)

public:
    enum Flags { kInert = 4, kAddIcon = 8 };
    static constexpr int kHighlightInMs = 80;
    static constexpr int kHighlightOutMs = 300;
    static constexpr int kPressInMs = 80;
    static constexpr int kPressOutMs = 300;
    static constexpr int kPressHoldMs = 1;
    // Scale mode of the icon images: fitted.
    static constexpr int kIconScaleMode = 1;

    ZvChoiceItem(IZvChoiceItemOwner* owner, int index, const QString& text,
                 const ZvChoiceItemStyleRef& style, QGraphicsItem* parent = nullptr);
    ~ZvChoiceItem() override;

    void SetText(const QString& value);
    void SetIconName(const QString& value);
    void SetStyle(const ZvChoiceItemStyleRef& value);
    void SetFlags(int value);
    void SetMaxTextWidth(int pixels);
    void SetHighlighted(bool on);
    void AnimatePress();
    void SetGesturesEnabled(bool on);

    int GetIndex() const { return index; }
    int GetFlags() const { return flags; }
    QString GetText() const { return text; }
    QString GetIconName() const { return iconName; }
    const ZvChoiceItemStyleRef& GetStyle() const { return style; }
    int GetMaxTextWidth() const { return maxTextWidth; }
    bool AreGesturesEnabled() const { return gesturesOn; }
    bool IsBuilt() const { return built; }
    qreal GetHighlightLevel() const { return highlightLevel; }
    void SetHighlightLevel(qreal value);
    qreal GetPressLevel() const { return pressLevel; }
    void SetPressLevel(qreal value);
    ZvToggleEffect* GetHighlightEffect() const { return highlightEffect.Get(); }
    ZvToggleEffect* GetPressEffect() const { return pressEffect.Get(); }
    // The parts of the content, built first when needed.
    const QList<ZvTextWidget*>& GetTextParts();
    const QList<ZvButtWidget*>& GetIconParts();
    // The parts in layout order as "text:..." and "icon:IMAGE".
    QStringList DescribeParts();

    // Builds the content when needed: the layout's preferred size, or -1 x -1 without parts.
    QSizeF ContentSize() const override;
    void Draw(QPainter* painter) override;

    // The gesture handlers, with what they read of the gesture passed in: the item's reading of
    // a pan (its state, lock direction and vertical travel); true when the item took it.
    bool HandlePan(Qt::GestureState state, int lockDirection, qreal verticalTravel,
                   ZvPanGesture* gesture);
    void HandleTapGesture(ZvTapGesture* gesture);
    bool HandlePanGesture(ZvPanGesture* gesture);

signals:
    // Declared for the item's users; never emitted.
    void OnPress(ZvPoint pt);
    void OnDblClick(ZvPoint pt);
    void OnMove(ZvPoint ptLast, ZvPoint pt);
    void OnRelease(ZvPoint pt);
    // True once a press starts animating, false a loop turn after it has faded out.
    void OnPressAnim(bool isInProgress);

public slots:
    void OnPressToggleTransComplete(bool isFirstToSecond);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    bool sceneEvent(QEvent* event) override;

private:
    void BuildContent();
    void ClearContent();
    void AddTextPart(const QString& part);
    void AddIconPart(const QString& name);
    void EnsureLayout();
    void ApplyStyle();
    void ApplyTextStyle();
    void ApplyIconMargins();
    void SetTextColor(const QColor& color);

    IZvChoiceItemOwner* owner;
    QGraphicsLinearLayout* partLayout = nullptr;
    QList<ZvButtWidget*> iconParts;
    QList<ZvTextWidget*> textParts;
    int index;
    int flags = 0;
    RefPtr<ZvToggleEffect> highlightEffect;
    qreal highlightLevel = 0.0;
    RefPtr<ZvToggleEffect> pressEffect;
    qreal pressLevel = 0.0;
    bool gesturesOn = false;
    int maxTextWidth = 0;
    ZvChoiceItemStyleRef style;
    bool built = false;
    QString iconName;
    QString text;
};
