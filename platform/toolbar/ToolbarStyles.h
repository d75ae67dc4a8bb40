#pragma once

#include "platform/sdk/touch/MStyle.h"

// The toolbar's own style classes. None adds an attribute: each lets the theme address the
// toolbar's widgets by a class name of their own while every value is the base style's. Each has
// an empty data record, a typed container with a private part, and a creator registered under
// the class name for the library "libzorvo-keyboard" while the library is loaded.

class MImToolbarZorvoStyleData {
public:
    virtual ~MImToolbarZorvoStyleData();
};

class MImToolbarZorvoStyle : public MWidgetStyle {
    Q_OBJECT
public:
    MImToolbarZorvoStyle();
    explicit MImToolbarZorvoStyle(MImToolbarZorvoStyleData* data);
    ~MImToolbarZorvoStyle() override;

private:
    MImToolbarZorvoStyleData* data_;
};

class MImToolbarZorvoStyleContainerPrivate {
public:
    virtual ~MImToolbarZorvoStyleContainerPrivate();
};

class MImToolbarZorvoStyleContainer : public MWidgetStyleContainer {
public:
    MImToolbarZorvoStyleContainer();
    explicit MImToolbarZorvoStyleContainer(MImToolbarZorvoStyleContainerPrivate* d);
    ~MImToolbarZorvoStyleContainer() override;
    const char* styleType() const override { return "MImToolbarZorvoStyle"; }
    const MImToolbarZorvoStyle* operator->() const;
    // Generated placeholder; nothing calls it.
    void _dummyNeverToBeUsed() {}

private:
    MImToolbarZorvoStyleContainerPrivate* d_;
};

class MToolbarZorvoButtonStyleData {
public:
    virtual ~MToolbarZorvoButtonStyleData();
};

class MToolbarZorvoButtonStyle : public MButtonIconStyle {
    Q_OBJECT
public:
    MToolbarZorvoButtonStyle();
    explicit MToolbarZorvoButtonStyle(MToolbarZorvoButtonStyleData* data);
    ~MToolbarZorvoButtonStyle() override;

private:
    MToolbarZorvoButtonStyleData* data_;
};

class MToolbarZorvoButtonStyleContainerPrivate {
public:
    virtual ~MToolbarZorvoButtonStyleContainerPrivate();
};

class MToolbarZorvoButtonStyleContainer : public MButtonIconStyleContainer {
public:
    MToolbarZorvoButtonStyleContainer();
    explicit MToolbarZorvoButtonStyleContainer(MToolbarZorvoButtonStyleContainerPrivate* d);
    ~MToolbarZorvoButtonStyleContainer() override;
    const char* styleType() const override { return "MToolbarZorvoButtonStyle"; }
    const MToolbarZorvoButtonStyle* operator->() const;
    // Generated placeholder; nothing calls it.
    void _dummyNeverToBeUsed() {}

private:
    MToolbarZorvoButtonStyleContainerPrivate* d_;
};

class MToolbarZorvoLabelStyleData {
public:
    virtual ~MToolbarZorvoLabelStyleData();
};

class MToolbarZorvoLabelStyle : public MLabelStyle {
    Q_OBJECT
public:
    MToolbarZorvoLabelStyle();
    explicit MToolbarZorvoLabelStyle(MToolbarZorvoLabelStyleData* data);
    ~MToolbarZorvoLabelStyle() override;

private:
    MToolbarZorvoLabelStyleData* data_;
};

class MToolbarZorvoLabelStyleContainerPrivate {
public:
    virtual ~MToolbarZorvoLabelStyleContainerPrivate();
};

class MToolbarZorvoLabelStyleContainer : public MLabelStyleContainer {
public:
    MToolbarZorvoLabelStyleContainer();
    explicit MToolbarZorvoLabelStyleContainer(MToolbarZorvoLabelStyleContainerPrivate* d);
    ~MToolbarZorvoLabelStyleContainer() override;
    const char* styleType() const override { return "MToolbarZorvoLabelStyle"; }
    const MToolbarZorvoLabelStyle* operator->() const;
    // Generated placeholder; nothing calls it.
    void _dummyNeverToBeUsed() {}

private:
    MToolbarZorvoLabelStyleContainerPrivate* d_;
};

class WidgetBarZorvoStyleData {
public:
    virtual ~WidgetBarZorvoStyleData();
};

class WidgetBarZorvoStyle : public MWidgetStyle {
    Q_OBJECT
public:
    WidgetBarZorvoStyle();
    explicit WidgetBarZorvoStyle(WidgetBarZorvoStyleData* data);
    ~WidgetBarZorvoStyle() override;

private:
    WidgetBarZorvoStyleData* data_;
};

class WidgetBarZorvoStyleContainerPrivate {
public:
    virtual ~WidgetBarZorvoStyleContainerPrivate();
};

class WidgetBarZorvoStyleContainer : public MWidgetStyleContainer {
public:
    WidgetBarZorvoStyleContainer();
    explicit WidgetBarZorvoStyleContainer(WidgetBarZorvoStyleContainerPrivate* d);
    ~WidgetBarZorvoStyleContainer() override;
    const char* styleType() const override { return "WidgetBarZorvoStyle"; }
    const WidgetBarZorvoStyle* operator->() const;
    // Generated placeholder; nothing calls it.
    void _dummyNeverToBeUsed() {}

private:
    WidgetBarZorvoStyleContainerPrivate* d_;
};

class HandleStyleData {
public:
    virtual ~HandleStyleData();
};

class HandleStyle : public MWidgetStyle {
    Q_OBJECT
public:
    HandleStyle();
    explicit HandleStyle(HandleStyleData* data);
    ~HandleStyle() override;

private:
    HandleStyleData* data_;
};

class HandleStyleContainerPrivate {
public:
    HandleStyleContainerPrivate();
    ~HandleStyleContainerPrivate();
    HandleStyleContainerPrivate(const HandleStyleContainerPrivate&) = delete;
    HandleStyleContainerPrivate& operator=(const HandleStyleContainerPrivate&) = delete;

    // Styles the container was handed; each one set goes back to the theme.
    const MStyle* styles[4] = {nullptr, nullptr, nullptr, nullptr};
};

class HandleStyleContainer : public MWidgetStyleContainer {
public:
    HandleStyleContainer();
    explicit HandleStyleContainer(HandleStyleContainerPrivate* d);
    ~HandleStyleContainer() override;
    const char* styleType() const override { return "HandleStyle"; }
    const HandleStyle* operator->() const;
    void setModePortrait();
    void setModeLandscape();
    // Generated placeholder; nothing calls it.
    void _dummyNeverToBeUsed() {}

private:
    HandleStyleContainerPrivate* d_;
};
