/*
 * Keeps the process-wide registry of style and widget creators together with the styles made so
 * far, keyed by type and mode. Creators add themselves on construction and take themselves out on
 * destruction; lookups go by class name. A style request tries the exact mode first, then the
 * default mode, and makes a missing default style through the type's creator. The styles belong to
 * the registry, so callers get plain pointers that last until the type's creator goes or the
 * styles are reset.
 */
#include "platform/sdk/touch/MTheme.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <memory>

#include "platform/sdk/touch/MStyle.h"

namespace {

// The creators and the styles they made, together: a creator that goes takes its styles with
// it, since their code lives in the creator's library. Made by the first creator that registers,
// so it outlives every creator registered later.
struct Registry {
    QList<MStyleCreatorBase*> styleCreators;
    QList<MWidgetCreatorBase*> widgetCreators;
    QMap<QPair<QString, QString>, std::shared_ptr<MStyle>> styles;

    MStyleCreatorBase* StyleCreator(const QString& name) const {
        // The list is in registration order, so of two creators with the same class name the
        // earlier one answers until it goes.
        for (MStyleCreatorBase* creator : styleCreators) {
            if (creator->styleClassName() == name) {
                return creator;
            }
        }
        return nullptr;
    }
    void DropStyles(const QString& type) {
        for (auto it = styles.begin(); it != styles.end();) {
            // erase already returns the following entry, so the iterator must not be advanced
            // again after it. Dropping an entry deletes the style, and pointers to it handed out
            // earlier end here.
            it = it.key().first == type ? styles.erase(it) : std::next(it);
        }
    }
};

Registry& TheRegistry() {
    // The first creator's constructor finishes this static before it finishes itself, so at exit
    // the registry is still there when that creator's destructor calls in.
    static Registry registry;
    return registry;
}

// The toolkit's own style classes.
const MStyleCreator<MWidgetStyle> widgetStyleCreator("MWidgetStyle", "libzorvo-sdk-touch");
const MStyleCreator<MButtonStyle> buttonStyleCreator("MButtonStyle", "libzorvo-sdk-touch");
const MStyleCreator<MButtonIconStyle> buttonIconStyleCreator("MButtonIconStyle",
                                                             "libzorvo-sdk-touch");
const MStyleCreator<MLabelStyle> labelStyleCreator("MLabelStyle", "libzorvo-sdk-touch");

}  // namespace

MStyleCreatorBase::MStyleCreatorBase(const char* styleClassName, const char* library)
    : className_(QString::fromLatin1(styleClassName)), library_(QString::fromLatin1(library)) {
    TheRegistry().styleCreators.append(this);
}

MStyleCreatorBase::~MStyleCreatorBase() {
    Registry& registry = TheRegistry();
    registry.styleCreators.removeOne(this);
    // A second creator of the class (another library) takes over with fresh styles.
    registry.DropStyles(className_);
}

const MStyleCreatorBase* MStyleCreatorBase::creator(const QString& styleClassName) {
    return TheRegistry().StyleCreator(styleClassName);
}

QStringList MStyleCreatorBase::registeredStyles(const QString& library) {
    QStringList names;
    for (const MStyleCreatorBase* creator : TheRegistry().styleCreators) {
        if (creator->library() == library) {
            names.append(creator->styleClassName());
        }
    }
    return names;
}

MWidgetCreatorBase::MWidgetCreatorBase(const char* widgetClassName, const char* library)
    : className_(QString::fromLatin1(widgetClassName)), library_(QString::fromLatin1(library)) {
    TheRegistry().widgetCreators.append(this);
}

MWidgetCreatorBase::~MWidgetCreatorBase() {
    TheRegistry().widgetCreators.removeOne(this);
}

const MWidgetCreatorBase* MWidgetCreatorBase::creator(const QString& widgetClassName) {
    for (const MWidgetCreatorBase* creator : TheRegistry().widgetCreators) {
        if (creator->widgetClassName() == widgetClassName) {
            return creator;
        }
    }
    return nullptr;
}

MWidgetController* MWidgetCreatorBase::createWidget(const QString& widgetClassName) {
    const MWidgetCreatorBase* found = creator(widgetClassName);
    return found ? found->create() : nullptr;
}

MTheme::MTheme() = default;
MTheme::~MTheme() = default;

MTheme* MTheme::instance() {
    static MTheme theme;
    return &theme;
}

const MStyle* MTheme::style(const char* styleType, const QString& mode) {
    Registry& registry = TheRegistry();
    const QString type = QString::fromLatin1(styleType);
    auto own = registry.styles.constFind({type, mode});
    if (own != registry.styles.constEnd()) {
        return own->get();
    }
    // Nothing is stored for the asked mode. If only "" exists and "pressed" is asked for, the ""
    // style is answered, and a "pressed" style made later through editableStyle is found by the
    // next call.
    return editableStyle(styleType, QString());
}

void MTheme::releaseStyle(const MStyle*) {}

MStyle* MTheme::editableStyle(const char* styleType, const QString& mode) {
    Registry& registry = TheRegistry();
    const QString type = QString::fromLatin1(styleType);
    // Indexing inserts an empty entry when the key is new, and the reference points into the map.
    std::shared_ptr<MStyle>& kept = registry.styles[{type, mode}];
    if (!kept) {
        const MStyleCreatorBase* creator = registry.StyleCreator(type);
        if (!creator) {
            // The empty entry has to go again, or style() would find it and answer null instead of
            // falling back. The reference is dead after this, hence the direct return.
            registry.styles.remove({type, mode});
            return nullptr;
        }
        kept.reset(creator->create());
    }
    return kept.get();
}

void MTheme::resetStyles() {
    // Deletes the styles but leaves the creators registered, so pointers from earlier calls must
    // be fetched anew.
    TheRegistry().styles.clear();
}
