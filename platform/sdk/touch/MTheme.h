#pragma once

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>

class MStyle;
class MWidgetController;

// Makes the styles of one style class for the theme. A creator registers under the class name
// and its library's name while it lives: a library keeps one static creator per style class, so
// that its styles are found while it is loaded and none is left once it is unloaded.
class MStyleCreatorBase {
public:
    MStyleCreatorBase(const char* styleClassName, const char* library);
    virtual ~MStyleCreatorBase();
    MStyleCreatorBase(const MStyleCreatorBase&) = delete;
    MStyleCreatorBase& operator=(const MStyleCreatorBase&) = delete;

    // A new style with the class's code defaults.
    virtual MStyle* create() const = 0;
    // The type name of the style's attribute (inherited ones too); null when there is none.
    virtual const char* attributeType(const char* attributeName) const = 0;
    virtual const QMetaObject* styleMetaObject() const = 0;

    QString styleClassName() const { return className_; }
    QString library() const { return library_; }

    // Null when no creator of that style class is registered.
    static const MStyleCreatorBase* creator(const QString& styleClassName);
    // The style classes registered by the library, in registration order.
    static QStringList registeredStyles(const QString& library);

private:
    QString className_;
    QString library_;
};

template <typename Style>
class MStyleCreator : public MStyleCreatorBase {
public:
    using MStyleCreatorBase::MStyleCreatorBase;
    MStyle* create() const override { return new Style; }
    const char* attributeType(const char* attributeName) const override {
        const QMetaObject& meta = Style::staticMetaObject;
        const int index = meta.indexOfProperty(attributeName);
        return index < 0 ? nullptr : meta.property(index).typeName();
    }
    const QMetaObject* styleMetaObject() const override { return &Style::staticMetaObject; }
};

// Makes widgets of one class by name, registered like the style creators.
class MWidgetCreatorBase {
public:
    MWidgetCreatorBase(const char* widgetClassName, const char* library);
    virtual ~MWidgetCreatorBase();
    MWidgetCreatorBase(const MWidgetCreatorBase&) = delete;
    MWidgetCreatorBase& operator=(const MWidgetCreatorBase&) = delete;

    virtual MWidgetController* create() const = 0;
    virtual const QMetaObject* widgetMetaObject() const = 0;

    QString widgetClassName() const { return className_; }
    QString library() const { return library_; }

    static const MWidgetCreatorBase* creator(const QString& widgetClassName);
    // Null when no creator of that class is registered or the creator makes none.
    static MWidgetController* createWidget(const QString& widgetClassName);

private:
    QString className_;
    QString library_;
};

// Names a widget class that is never made by name.
template <typename Widget>
class MWidgetNullCreator : public MWidgetCreatorBase {
public:
    using MWidgetCreatorBase::MWidgetCreatorBase;
    MWidgetController* create() const override { return nullptr; }
    const QMetaObject* widgetMetaObject() const override { return &Widget::staticMetaObject; }
};

// The theme: one style per style type and mode, made by the type's creator on first use with its
// code defaults and kept until the creator goes. Tests and the host may change the kept styles
// and announce the change with completeThemeChange.
class MTheme : public QObject {
    Q_OBJECT
public:
    static MTheme* instance();

    // The style of the type in the mode, or the default mode's ("") when the mode has none of its
    // own; null when no creator of the type is registered.
    const MStyle* style(const char* styleType, const QString& mode = QString());
    // The theme keeps its styles until their creators go.
    void releaseStyle(const MStyle* style);

    // The style of exactly that mode, made when missing; null without a creator.
    MStyle* editableStyle(const char* styleType, const QString& mode = QString());
    // Every kept style goes: the next request gets the code defaults again.
    void resetStyles();
    void completeThemeChange() { emit themeChangeCompleted(); }

signals:
    void themeChangeCompleted();

private:
    MTheme();
    ~MTheme() override;
};
