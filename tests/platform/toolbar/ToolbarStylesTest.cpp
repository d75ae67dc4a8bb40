/*
 * Checks what the toolbar's style and widget classes register with the toolkit under the
 * keyboard's library name. The tests register nothing themselves: they look creators up by class
 * name, as the creators are static objects set up when the code is loaded. Style containers are
 * then checked against the same class names, so that a container and its creator cannot drift
 * apart.
 */
#include <gmock/gmock.h>

#include <dlfcn.h>

#include "platform/sdk/touch/MTheme.h"
#include "platform/toolbar/ToolbarStyles.h"
#include "platform/toolbar/WidgetBar.h"

namespace {

// Every style class of the toolbar registers for the keyboard's library, adds no attribute of its
// own and answers its base style's attributes.
TEST(ToolbarStylesTest, CreatorsNameTheClassesAndAnswerOnlyInheritedAttributes) {
    struct Row {
        const char* style;
        const char* base;
    };
    const Row rows[] = {{"MImToolbarZorvoStyle", "MWidgetStyle"},
                        {"MToolbarZorvoButtonStyle", "MButtonIconStyle"},
                        {"MToolbarZorvoLabelStyle", "MLabelStyle"},
                        {"WidgetBarZorvoStyle", "MWidgetStyle"},
                        {"HandleStyle", "MWidgetStyle"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        const MStyleCreatorBase* creator = MStyleCreatorBase::creator(row.style);
        // The lines below use the creator, so a missing one ends the test here.
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(creator->library(), "libzorvo-keyboard");
        const QMetaObject* meta = creator->styleMetaObject();
        EXPECT_STREQ(meta->className(), row.style);
        EXPECT_STREQ(meta->superClass()->className(), row.base);
        // The offset is the index of a class's first own property and the count includes inherited
        // ones; they are equal only when the class adds none.
        EXPECT_EQ(meta->propertyOffset(), meta->propertyCount()) << "no attribute of its own";
        // Inherited attributes are answered with the name of their type, an unknown one with null.
        EXPECT_STREQ(creator->attributeType("marginLeft"), "int");
        EXPECT_STREQ(creator->attributeType("backgroundColor"), "QColor");
        EXPECT_EQ(creator->attributeType("noSuchAttribute"), nullptr);
        std::unique_ptr<MStyle> style(creator->create());
        EXPECT_STREQ(style->metaObject()->className(), row.style);
    }
    // This binary holds the keyboard's code, and so does the built plugin, which a test of the
    // same process may have loaded for good: each copy registers each class once, in order.
    const QStringList names{"MImToolbarZorvoStyle", "MToolbarZorvoButtonStyle",
                            "MToolbarZorvoLabelStyle", "WidgetBarZorvoStyle", "HandleStyle"};
    QStringList expected = names;
    // RTLD_NOLOAD only asks whether the plugin is in the process already and never loads it. A
    // handle it returns still counts as a reference, so it is closed at once; the list must then
    // hold the names twice.
    if (void* plugin = dlopen(ZORVO_KEYBOARD_PLUGIN, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(plugin);
        expected += names;
    }
    EXPECT_EQ(MStyleCreatorBase::registeredStyles("libzorvo-keyboard"), expected);
}

TEST(ToolbarStylesTest, ContainersNameTheirClassAndGiveItsStyle) {
    MImToolbarZorvoStyleContainer toolbar;
    MToolbarZorvoButtonStyleContainer button;
    MToolbarZorvoLabelStyleContainer label;
    WidgetBarZorvoStyleContainer bar;
    HandleStyleContainer handle;
    // The base pointer reaches every container alike, and the class of the style it gives must be
    // the one it names.
    const MStyleContainer* containers[] = {&toolbar, &button, &label, &bar, &handle};
    for (const MStyleContainer* container : containers) {
        SCOPED_TRACE(container->styleType());
        ASSERT_NE(container->currentStyle(), nullptr);
        EXPECT_STREQ(container->currentStyle()->metaObject()->className(), container->styleType());
    }
    EXPECT_EQ(button->minimumSize(), QSize(96, 48)) << "the button style's defaults";
    EXPECT_EQ(label->paddingLeft(), 8) << "the label style's defaults";
}

TEST(ToolbarStylesTest, TheHandleSwitchesBetweenItsTwoModes) {
    HandleStyleContainer container;
    // Without a mode set the name is empty; setting one replaces the other, so the two never add
    // up.
    EXPECT_EQ(container.currentMode(), "");
    container.setModeLandscape();
    EXPECT_EQ(container.currentMode(), "landscape");
    container.setModePortrait();
    EXPECT_EQ(container.currentMode(), "portrait");
}

// The widget bar is known by name, but never made by name.
TEST(ToolbarStylesTest, TheBarsCreatorMakesNothing) {
    const MWidgetCreatorBase* creator = MWidgetCreatorBase::creator("WidgetBarZorvo");
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->library(), "libzorvo-keyboard");
    EXPECT_EQ(creator->widgetMetaObject(), &WidgetBarZorvo::staticMetaObject);
    // A null here differs from the unknown name below: this creator exists and can be asked for
    // its library and meta object, but yields no widget, while "NoSuchWidget" has no creator at
    // all.
    EXPECT_EQ(creator->create(), nullptr);
    EXPECT_EQ(MWidgetCreatorBase::createWidget("WidgetBarZorvo"), nullptr);
    EXPECT_EQ(MWidgetCreatorBase::creator("NoSuchWidget"), nullptr);
}

}  // namespace
