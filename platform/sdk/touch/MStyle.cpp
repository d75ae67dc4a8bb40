/*
 * Gives widgets typed access to their current style. A container's arrow operator asks the theme
 * for the style of its type and mode, and Typed checks the result and puts built-in defaults in
 * its place if it does not fit. Button and label styles fill themselves from DefaultStyle() when
 * made, so those fallbacks carry usable looks.
 */
#include "platform/sdk/touch/MStyle.h"

#include "platform/sdk/touch/MStyleDefaults.h"
#include "platform/sdk/touch/MTheme.h"

namespace {

template <typename Style>
const Style* Typed(const MStyle* style) {
    // qobject_cast gives null both for a null style and for one of another type, so both cases
    // fall through to the defaults.
    if (const auto* typed = qobject_cast<const Style*>(style)) {
        return typed;
    }
    // One shared object per style type, made on first need and kept until the program ends, so the
    // returned pointer is not null and must not be deleted.
    static const Style defaults;
    return &defaults;
}

}  // namespace

MStyle::MStyle() = default;
MStyle::~MStyle() = default;

MWidgetStyle::MWidgetStyle() = default;
MWidgetStyle::~MWidgetStyle() = default;

QMarginsF MWidgetStyle::margins() const {
    return QMarginsF(marginLeft_, marginTop_, marginRight_, marginBottom_);
}

void MWidgetStyle::setMargins(const QMarginsF& margins) {
    // Stored rounded to whole numbers, so margins() may differ from what was set: 4.6 comes back
    // as 5.
    marginLeft_ = qRound(margins.left());
    marginTop_ = qRound(margins.top());
    marginRight_ = qRound(margins.right());
    marginBottom_ = qRound(margins.bottom());
}

QMarginsF MWidgetStyle::paddings() const {
    return QMarginsF(paddingLeft_, paddingTop_, paddingRight_, paddingBottom_);
}

void MWidgetStyle::setPaddings(const QMarginsF& paddings) {
    paddingLeft_ = qRound(paddings.left());
    paddingTop_ = qRound(paddings.top());
    paddingRight_ = qRound(paddings.right());
    paddingBottom_ = qRound(paddings.bottom());
}

MButtonStyle::MButtonStyle() {
    const MButtonStyleDefaults& defaults = DefaultStyle().button;
    setMargins(defaults.margins);
    setPaddings(defaults.paddings);
    // The defaults hold fractional sizes while QSize takes integers, hence the rounding.
    setMinimumSize(QSize(qRound(defaults.minimumWidth), qRound(defaults.minimumHeight)));
    setBackgroundColor(defaults.background);
    textColor_ = defaults.text;
}

MButtonStyle::~MButtonStyle() = default;

MButtonIconStyle::MButtonIconStyle() = default;
MButtonIconStyle::~MButtonIconStyle() = default;

MLabelStyle::MLabelStyle() {
    const MLabelStyleDefaults& defaults = DefaultStyle().label;
    setMargins(defaults.margins);
    setPaddings(defaults.paddings);
    color_ = defaults.text;
    highlightColor_ = defaults.highlight;
}

MLabelStyle::~MLabelStyle() = default;

MStyleContainer::MStyleContainer() = default;
MStyleContainer::~MStyleContainer() = default;

const MStyle* MStyleContainer::currentStyle() const {
    // Looked up on each access and not cached here, so a change of mode shows at the next use of
    // the arrow.
    return MTheme::instance()->style(styleType(), mode_);
}

const MWidgetStyle* MWidgetStyleContainer::operator->() const {
    return Typed<MWidgetStyle>(currentStyle());
}

const MButtonStyle* MButtonStyleContainer::operator->() const {
    return Typed<MButtonStyle>(currentStyle());
}

const MButtonIconStyle* MButtonIconStyleContainer::operator->() const {
    return Typed<MButtonIconStyle>(currentStyle());
}

const MLabelStyle* MLabelStyleContainer::operator->() const {
    return Typed<MLabelStyle>(currentStyle());
}
