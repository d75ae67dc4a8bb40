#include <gmock/gmock.h>

#include <QFontMetricsF>
#include <QPluginLoader>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MStylableWidget.h"
#include "platform/sdk/touch/MStyle.h"
#include "platform/sdk/touch/MTheme.h"

namespace {

class StyleTest : public ::testing::Test {
protected:
    void TearDown() override { MTheme::instance()->resetStyles(); }
};

TEST_F(StyleTest, CreatorsAnswerAttributeTypesOfTheClassAndItsBases) {
    struct Row {
        const char* style;
        const char* attribute;
        const char* type;  // null: no such attribute
    };
    const Row rows[] = {
        {"MWidgetStyle", "marginLeft", "int"},       {"MWidgetStyle", "maximumSize", "QSize"},
        {"MWidgetStyle", "textColor", nullptr},      {"MButtonStyle", "paddingTop", "int"},
        {"MButtonStyle", "textColor", "QColor"},     {"MButtonIconStyle", "iconSize", "QSize"},
        {"MButtonIconStyle", "marginBottom", "int"}, {"MLabelStyle", "highlightColor", "QColor"},
        {"MLabelStyle", "iconSize", nullptr},        {"MLabelStyle", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.style) + "." + row.attribute);
        const MStyleCreatorBase* creator = MStyleCreatorBase::creator(row.style);
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(creator->library(), "libzorvo-sdk-touch");
        EXPECT_STREQ(creator->styleMetaObject()->className(), row.style);
        if (row.type) {
            EXPECT_STREQ(creator->attributeType(row.attribute), row.type);
        } else {
            EXPECT_EQ(creator->attributeType(row.attribute), nullptr);
        }
    }
    EXPECT_EQ(MStyleCreatorBase::creator("NoSuchStyle"), nullptr);
}

// One kept style per type and mode; a mode without its own style answers the default mode's; a
// change is seen by every container of the type, and a reset brings the code defaults back.
TEST_F(StyleTest, ContainersReadTheThemesStyleOfTheirTypeAndMode) {
    MTheme& theme = *MTheme::instance();
    MButtonStyleContainer first;
    MButtonStyleContainer second;
    second.setCurrentMode("pressed");
    EXPECT_EQ(first.currentStyle(), second.currentStyle()) << "no style of the pressed mode yet";
    EXPECT_EQ(first->marginLeft(), 4);
    EXPECT_EQ(first->paddingLeft(), 16);
    EXPECT_EQ(first->minimumSize(), QSize(96, 48));

    auto* pressed = static_cast<MButtonStyle*>(theme.editableStyle("MButtonStyle", "pressed"));
    ASSERT_NE(pressed, nullptr);
    pressed->setMarginLeft(9);
    EXPECT_EQ(second->marginLeft(), 9);
    EXPECT_EQ(first->marginLeft(), 4);

    static_cast<MButtonStyle*>(theme.editableStyle("MButtonStyle"))->setPaddingTop(1);
    EXPECT_EQ(first->paddingTop(), 1);
    theme.resetStyles();
    EXPECT_EQ(first->paddingTop(), 8);
    EXPECT_EQ(second->marginLeft(), 4);

    EXPECT_EQ(theme.style("NoSuchStyle"), nullptr);
    EXPECT_EQ(theme.editableStyle("NoSuchStyle", "pressed"), nullptr);
}

// A container whose type has no creator answers its class's code defaults.
TEST_F(StyleTest, AContainerOfAnUnknownTypeAnswersItsCodeDefaults) {
    class Unknown : public MLabelStyleContainer {
    public:
        const char* styleType() const override { return "NoSuchLabelStyle"; }
    };
    Unknown container;
    EXPECT_EQ(container.currentStyle(), nullptr);
    EXPECT_EQ(container->paddingLeft(), 8);
    EXPECT_EQ(container->color(), QColor(0xff, 0xff, 0xff));
}

// The button and label measure themselves by their views' styles: the defaults give the sizes
// they always had, and a theme change moves them.
TEST_F(StyleTest, ButtonsAndLabelsMeasureByTheirStyles) {
    MButton button("OK");
    const QSizeF before = button.effectiveSizeHint(Qt::PreferredSize);
    EXPECT_EQ(before, QSizeF(96, 48)) << "a short text takes the minimum size";
    MLabel label("Text");
    const QSizeF labelBefore = label.effectiveSizeHint(Qt::PreferredSize);

    auto* buttonStyle =
        static_cast<MButtonStyle*>(MTheme::instance()->editableStyle("MButtonStyle"));
    buttonStyle->setMinimumSize(QSize(10, 10));
    buttonStyle->setMargins(QMarginsF(0, 0, 0, 0));
    buttonStyle->setPaddings(QMarginsF(1, 1, 1, 1));
    MButton restyled("OK");
    const QSizeF after = restyled.effectiveSizeHint(Qt::PreferredSize);
    EXPECT_LT(after.width(), 60);
    EXPECT_EQ(after.height(), QFontMetricsF(restyled.font()).height() + 2);

    static_cast<MLabelStyle*>(MTheme::instance()->editableStyle("MLabelStyle"))
        ->setPaddings(QMarginsF(20, 4, 20, 4));
    MLabel restyledLabel("Text");
    EXPECT_EQ(restyledLabel.effectiveSizeHint(Qt::PreferredSize).width(), labelBefore.width() + 24);
}

TEST_F(StyleTest, AStylableWidgetMakesItsContainerOnce) {
    MStylableWidget widget;
    EXPECT_EQ(&widget.style(), &widget.style());
    EXPECT_STREQ(widget.style().styleType(), "MWidgetStyle");
    EXPECT_EQ(widget.style()->marginTop(), 0);
}

// A plugin's creators live exactly as long as the plugin is loaded: nothing of its code is left
// in the theme once it is unloaded.
TEST_F(StyleTest, APluginsCreatorsGoWhenItIsUnloaded) {
    if (MStyleCreatorBase::creator("ZorvoTestKeyStyle")) {
        GTEST_SKIP() << "an earlier test of this process loaded the plugin for good";
    }
    QPluginLoader loader(ZORVO_TEST_KEYBOARD);
    // Qt keeps a plugin loaded for good unless told otherwise.
    loader.setLoadHints(QLibrary::LoadHints());
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    const MStyleCreatorBase* creator = MStyleCreatorBase::creator("ZorvoTestKeyStyle");
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->library(), "libzorvo-test-keyboard");
    EXPECT_EQ(MStyleCreatorBase::registeredStyles("libzorvo-test-keyboard"),
              QStringList{"ZorvoTestKeyStyle"});
    const MStyle* style = MTheme::instance()->style("ZorvoTestKeyStyle");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->metaObject()->className(), "ZorvoTestKeyStyle");

    ASSERT_TRUE(loader.unload());
    EXPECT_EQ(MStyleCreatorBase::creator("ZorvoTestKeyStyle"), nullptr);
    EXPECT_TRUE(MStyleCreatorBase::registeredStyles("libzorvo-test-keyboard").isEmpty());
    EXPECT_EQ(MTheme::instance()->style("ZorvoTestKeyStyle"), nullptr);
}

}  // namespace
