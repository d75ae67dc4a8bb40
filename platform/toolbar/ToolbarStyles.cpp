/*
 * Implements and registers five style families for the toolbar, its buttons, labels and bars, and
 * a handle. In each family a creator registers the style class by name, and a container's
 * operator-> gives typed access to the style currently in force. When the current style is not of
 * the expected class, a default-built one stands in, so callers can dereference the result without
 * a check. Styles and containers each own one heap-allocated helper object, handed to the
 * constructor and deleted in the destructor. Only the button style sets a value in code.
 */
#include "platform/toolbar/ToolbarStyles.h"

#include "platform/sdk/touch/MTheme.h"

namespace {

constexpr char kLibrary[] = "libzorvo-keyboard";

// Returns a borrowed pointer that is never null; callers must not delete it. A null or differently
// typed style gives the static default, built on first use and shared by all containers of that
// style class. For buttons this default still carries the maximum size set in their constructor.
template <typename Style>
const Style* Typed(const MStyle* style) {
    if (const auto* typed = qobject_cast<const Style*>(style)) {
        return typed;
    }
    static const Style defaults;
    return &defaults;
}

// These constants are constructed when the library is loaded and so register without an explicit
// call. Each name equals the string that the matching container returns from styleType(); rename
// both together.
const MStyleCreator<MImToolbarZorvoStyle> mImToolbarZorvoStyleCreator("MImToolbarZorvoStyle",
                                                                      kLibrary);
const MStyleCreator<MToolbarZorvoButtonStyle> mToolbarZorvoButtonStyleCreator(
    "MToolbarZorvoButtonStyle", kLibrary);
const MStyleCreator<MToolbarZorvoLabelStyle> mToolbarZorvoLabelStyleCreator(
    "MToolbarZorvoLabelStyle", kLibrary);
const MStyleCreator<WidgetBarZorvoStyle> widgetBarZorvoStyleCreator("WidgetBarZorvoStyle",
                                                                    kLibrary);
const MStyleCreator<HandleStyle> handleStyleCreator("HandleStyle", kLibrary);

}  // namespace

// The virtual destructors are defined here and not in the header, which gives common compilers one
// place to emit each class's virtual table.
MImToolbarZorvoStyleData::~MImToolbarZorvoStyleData() = default;

MImToolbarZorvoStyle::MImToolbarZorvoStyle() : MImToolbarZorvoStyle(new MImToolbarZorvoStyleData) {}

// Takes ownership of data, so it must come from new and must not be shared between two styles.
MImToolbarZorvoStyle::MImToolbarZorvoStyle(MImToolbarZorvoStyleData* data) : data_(data) {}

MImToolbarZorvoStyle::~MImToolbarZorvoStyle() {
    // The record's destructor is virtual, so a derived record passed to the constructor is
    // destroyed completely.
    delete data_;
}

MImToolbarZorvoStyleContainer::MImToolbarZorvoStyleContainer()
    : MImToolbarZorvoStyleContainer(new MImToolbarZorvoStyleContainerPrivate) {}

// Takes ownership of d, on the same terms as the style constructors do for their data.
MImToolbarZorvoStyleContainer::MImToolbarZorvoStyleContainer(
    MImToolbarZorvoStyleContainerPrivate* d)
    : d_(d) {}

MImToolbarZorvoStyleContainer::~MImToolbarZorvoStyleContainer() {
    delete d_;
}

// Looks the style up on every call and stores nothing, so a change of the current style shows at
// the next access. Don't keep the returned pointer across such a change.
const MImToolbarZorvoStyle* MImToolbarZorvoStyleContainer::operator->() const {
    return Typed<MImToolbarZorvoStyle>(currentStyle());
}

MImToolbarZorvoStyleContainerPrivate::~MImToolbarZorvoStyleContainerPrivate() = default;

MToolbarZorvoButtonStyleData::~MToolbarZorvoButtonStyleData() = default;

MToolbarZorvoButtonStyle::MToolbarZorvoButtonStyle()
    : MToolbarZorvoButtonStyle(new MToolbarZorvoButtonStyleData) {}

// The theme's code defaults for the toolbar's row: its buttons are as high as the row and at
// most a third of a landscape screen wide.
MToolbarZorvoButtonStyle::MToolbarZorvoButtonStyle(MToolbarZorvoButtonStyleData* data)
    : data_(data) {
    // Three buttons at full width take 852 pixels. MToolbarZorvoButtonView::applyStyle() copies
    // this size to the button, and preferredButtonSize() then uses 284 as the width limit and 56
    // as the height itself, not merely as a limit.
    setMaximumSize(QSize(284, 56));
}

MToolbarZorvoButtonStyle::~MToolbarZorvoButtonStyle() {
    delete data_;
}

MToolbarZorvoButtonStyleContainer::MToolbarZorvoButtonStyleContainer()
    : MToolbarZorvoButtonStyleContainer(new MToolbarZorvoButtonStyleContainerPrivate) {}

MToolbarZorvoButtonStyleContainer::MToolbarZorvoButtonStyleContainer(
    MToolbarZorvoButtonStyleContainerPrivate* d)
    : d_(d) {}

MToolbarZorvoButtonStyleContainer::~MToolbarZorvoButtonStyleContainer() {
    delete d_;
}

// MToolbarZorvoButtonView reads margins, paddings and size limits through this operator.
const MToolbarZorvoButtonStyle* MToolbarZorvoButtonStyleContainer::operator->() const {
    return Typed<MToolbarZorvoButtonStyle>(currentStyle());
}

MToolbarZorvoButtonStyleContainerPrivate::~MToolbarZorvoButtonStyleContainerPrivate() = default;

MToolbarZorvoLabelStyleData::~MToolbarZorvoLabelStyleData() = default;

MToolbarZorvoLabelStyle::MToolbarZorvoLabelStyle()
    : MToolbarZorvoLabelStyle(new MToolbarZorvoLabelStyleData) {}

// Sets no size limits, unlike the button style, so labels keep what the base style gives.
MToolbarZorvoLabelStyle::MToolbarZorvoLabelStyle(MToolbarZorvoLabelStyleData* data) : data_(data) {}

MToolbarZorvoLabelStyle::~MToolbarZorvoLabelStyle() {
    delete data_;
}

MToolbarZorvoLabelStyleContainer::MToolbarZorvoLabelStyleContainer()
    : MToolbarZorvoLabelStyleContainer(new MToolbarZorvoLabelStyleContainerPrivate) {}

MToolbarZorvoLabelStyleContainer::MToolbarZorvoLabelStyleContainer(
    MToolbarZorvoLabelStyleContainerPrivate* d)
    : d_(d) {}

MToolbarZorvoLabelStyleContainer::~MToolbarZorvoLabelStyleContainer() {
    delete d_;
}

const MToolbarZorvoLabelStyle* MToolbarZorvoLabelStyleContainer::operator->() const {
    return Typed<MToolbarZorvoLabelStyle>(currentStyle());
}

MToolbarZorvoLabelStyleContainerPrivate::~MToolbarZorvoLabelStyleContainerPrivate() = default;

WidgetBarZorvoStyleData::~WidgetBarZorvoStyleData() = default;

WidgetBarZorvoStyle::WidgetBarZorvoStyle() : WidgetBarZorvoStyle(new WidgetBarZorvoStyleData) {}

WidgetBarZorvoStyle::WidgetBarZorvoStyle(WidgetBarZorvoStyleData* data) : data_(data) {}

WidgetBarZorvoStyle::~WidgetBarZorvoStyle() {
    delete data_;
}

WidgetBarZorvoStyleContainer::WidgetBarZorvoStyleContainer()
    : WidgetBarZorvoStyleContainer(new WidgetBarZorvoStyleContainerPrivate) {}

WidgetBarZorvoStyleContainer::WidgetBarZorvoStyleContainer(WidgetBarZorvoStyleContainerPrivate* d)
    : d_(d) {}

WidgetBarZorvoStyleContainer::~WidgetBarZorvoStyleContainer() {
    delete d_;
}

const WidgetBarZorvoStyle* WidgetBarZorvoStyleContainer::operator->() const {
    return Typed<WidgetBarZorvoStyle>(currentStyle());
}

WidgetBarZorvoStyleContainerPrivate::~WidgetBarZorvoStyleContainerPrivate() = default;

HandleStyleData::~HandleStyleData() = default;

HandleStyle::HandleStyle() : HandleStyle(new HandleStyleData) {}

HandleStyle::HandleStyle(HandleStyleData* data) : data_(data) {}

HandleStyle::~HandleStyle() {
    delete data_;
}

HandleStyleContainer::HandleStyleContainer()
    : HandleStyleContainer(new HandleStyleContainerPrivate) {}

HandleStyleContainer::HandleStyleContainer(HandleStyleContainerPrivate* d) : d_(d) {}

// Deleting the private part also hands the styles it holds back to the theme.
HandleStyleContainer::~HandleStyleContainer() {
    delete d_;
}

const HandleStyle* HandleStyleContainer::operator->() const {
    return Typed<HandleStyle>(currentStyle());
}

HandleStyleContainerPrivate::HandleStyleContainerPrivate() = default;

HandleStyleContainerPrivate::~HandleStyleContainerPrivate() {
    // Styles are released through the theme and not deleted, because the theme manages their
    // lifetime. Slots that were never filled stay null and are skipped.
    for (const MStyle* style : styles) {
        if (style) {
            MTheme::instance()->releaseStyle(style);
        }
    }
}

// Portrait and landscape are two modes of one container, so selecting one replaces the other.
void HandleStyleContainer::setModePortrait() {
    setCurrentMode(QStringLiteral("portrait"));
}

void HandleStyleContainer::setModeLandscape() {
    setCurrentMode(QStringLiteral("landscape"));
}
