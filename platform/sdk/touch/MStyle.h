#pragma once

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QSize>
#include <QString>

// A style: a set of looks the theme hands to widgets and views, one attribute per property.
// Styles are made by the creators registered for their class and owned by the theme.
class MStyle : public QObject {
    Q_OBJECT
public:
    MStyle();
    ~MStyle() override;
};

// Margins lie outside a widget's frame, paddings between the frame and the contents; the three
// sizes are the widget's constraints ((-1, -1) when the style sets none).
class MWidgetStyle : public MStyle {
    Q_OBJECT
    Q_PROPERTY(int marginLeft READ marginLeft WRITE setMarginLeft)
    Q_PROPERTY(int marginTop READ marginTop WRITE setMarginTop)
    Q_PROPERTY(int marginRight READ marginRight WRITE setMarginRight)
    Q_PROPERTY(int marginBottom READ marginBottom WRITE setMarginBottom)
    Q_PROPERTY(int paddingLeft READ paddingLeft WRITE setPaddingLeft)
    Q_PROPERTY(int paddingTop READ paddingTop WRITE setPaddingTop)
    Q_PROPERTY(int paddingRight READ paddingRight WRITE setPaddingRight)
    Q_PROPERTY(int paddingBottom READ paddingBottom WRITE setPaddingBottom)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize)
    Q_PROPERTY(QSize preferredSize READ preferredSize WRITE setPreferredSize)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    MWidgetStyle();
    ~MWidgetStyle() override;

    int marginLeft() const { return marginLeft_; }
    void setMarginLeft(int value) { marginLeft_ = value; }
    int marginTop() const { return marginTop_; }
    void setMarginTop(int value) { marginTop_ = value; }
    int marginRight() const { return marginRight_; }
    void setMarginRight(int value) { marginRight_ = value; }
    int marginBottom() const { return marginBottom_; }
    void setMarginBottom(int value) { marginBottom_ = value; }
    int paddingLeft() const { return paddingLeft_; }
    void setPaddingLeft(int value) { paddingLeft_ = value; }
    int paddingTop() const { return paddingTop_; }
    void setPaddingTop(int value) { paddingTop_ = value; }
    int paddingRight() const { return paddingRight_; }
    void setPaddingRight(int value) { paddingRight_ = value; }
    int paddingBottom() const { return paddingBottom_; }
    void setPaddingBottom(int value) { paddingBottom_ = value; }
    QSize minimumSize() const { return minimumSize_; }
    void setMinimumSize(const QSize& value) { minimumSize_ = value; }
    QSize preferredSize() const { return preferredSize_; }
    void setPreferredSize(const QSize& value) { preferredSize_ = value; }
    QSize maximumSize() const { return maximumSize_; }
    void setMaximumSize(const QSize& value) { maximumSize_ = value; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& value) { backgroundColor_ = value; }

    QMarginsF margins() const;
    void setMargins(const QMarginsF& margins);
    QMarginsF paddings() const;
    void setPaddings(const QMarginsF& paddings);

private:
    int marginLeft_ = 0;
    int marginTop_ = 0;
    int marginRight_ = 0;
    int marginBottom_ = 0;
    int paddingLeft_ = 0;
    int paddingTop_ = 0;
    int paddingRight_ = 0;
    int paddingBottom_ = 0;
    QSize minimumSize_{-1, -1};
    QSize preferredSize_{-1, -1};
    QSize maximumSize_{-1, -1};
    QColor backgroundColor_;
};

// A push button's looks; the code defaults are the toolkit's button defaults.
class MButtonStyle : public MWidgetStyle {
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
public:
    MButtonStyle();
    ~MButtonStyle() override;

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& value) { textColor_ = value; }

private:
    QColor textColor_;
};

// A button that shows an icon beside or instead of its text.
class MButtonIconStyle : public MButtonStyle {
    Q_OBJECT
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
public:
    MButtonIconStyle();
    ~MButtonIconStyle() override;

    QSize iconSize() const { return iconSize_; }
    void setIconSize(const QSize& value) { iconSize_ = value; }

private:
    QSize iconSize_{32, 32};
};

class MLabelStyle : public MWidgetStyle {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor)
public:
    MLabelStyle();
    ~MLabelStyle() override;

    QColor color() const { return color_; }
    void setColor(const QColor& value) { color_ = value; }
    QColor highlightColor() const { return highlightColor_; }
    void setHighlightColor(const QColor& value) { highlightColor_ = value; }

private:
    QColor color_;
    QColor highlightColor_;
};

// Picks a widget's current style out of the theme by style type and mode ("" is the default
// mode; a mode the theme has no style for answers the default mode's).
class MStyleContainer {
public:
    MStyleContainer();
    virtual ~MStyleContainer();
    MStyleContainer(const MStyleContainer&) = delete;
    MStyleContainer& operator=(const MStyleContainer&) = delete;

    void setCurrentMode(const QString& mode) { mode_ = mode; }
    QString currentMode() const { return mode_; }
    // The theme's style for the type and mode; null when no creator of the type is registered.
    const MStyle* currentStyle() const;
    virtual const char* styleType() const { return "MStyle"; }

private:
    QString mode_;
};

// Each typed container answers its current style, or its own class's code defaults while the
// theme has no style for the type (its creator is not registered).
class MWidgetStyleContainer : public MStyleContainer {
public:
    const char* styleType() const override { return "MWidgetStyle"; }
    const MWidgetStyle* operator->() const;
};

class MButtonStyleContainer : public MWidgetStyleContainer {
public:
    const char* styleType() const override { return "MButtonStyle"; }
    const MButtonStyle* operator->() const;
};

class MButtonIconStyleContainer : public MButtonStyleContainer {
public:
    const char* styleType() const override { return "MButtonIconStyle"; }
    const MButtonIconStyle* operator->() const;
};

class MLabelStyleContainer : public MWidgetStyleContainer {
public:
    const char* styleType() const override { return "MLabelStyle"; }
    const MLabelStyle* operator->() const;
};
