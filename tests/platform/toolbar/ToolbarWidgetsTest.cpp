/*
 * Checks that toolbar buttons and labels mirror the item they are built on, in what they show and
 * in what they report. A typical test makes an item with MakeItem, hands it to a widget, then
 * changes the item through its setters and reads the result off the widget. Clicks go the other
 * way, from the button to its signal and, for a toggle, back into the item. The icon tests use a
 * real file in the fixture's temporary directory, and painting is judged pixel by pixel on an
 * off-screen image. Styles belong to the shared theme, so a test that edits one relies on the
 * teardown to undo it.
 */
#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>

#include "platform/sdk/touch/MTheme.h"
#include "platform/toolbar/ToolbarWidgets.h"
#include "support/platform/ToolbarItems.h"

namespace {

using zorvo::MakeItem;

class ToolbarWidgetsTest : public ::testing::Test {
protected:
    // The theme outlives the test. Without the reset, the paddings and size limits set by the
    // drawing test would still hold in later tests, which expect sizes such as 96 x 48 from the
    // unedited style.
    void TearDown() override { MTheme::instance()->resetStyles(); }

    // A 100 x 50 red icon file.
    QString IconFile() {
        const QString path = dir_.filePath("icon.png");
        QImage icon(100, 50, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        EXPECT_TRUE(icon.save(path));
        return path;
    }
    // Paints the button directly, with no scene or view. The button needs its final size
    // beforehand, as the image takes its dimensions from it. The black fill is required: a new
    // QImage holds uninitialised pixels, which could pass for the red of the icon.
    static QImage Render(MToolbarZorvoButton& button) {
        QImage image(button.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        button.paint(&painter, &option);
        return image;
    }

    QTemporaryDir dir_;
};

// A button shows its item's plain text over the text id's translation; a label the other way
// round.
TEST_F(ToolbarWidgetsTest, TextsComeFromTheItem) {
    auto item = MakeItem("both").TextId("qtn_both").Text("Plain").item;
    MToolbarZorvoButton button(item, nullptr);
    EXPECT_EQ(button.text(), "Plain");
    EXPECT_EQ(button.objectName(), "both");
    MToolbarZorvoLabel label(item, nullptr);
    EXPECT_EQ(label.text(), "qtn_both") << "the id's translation (none loaded: the id)";

    MToolbarZorvoButton idOnly(MakeItem("id").TextId("qtn_id"), nullptr);
    EXPECT_EQ(idOnly.text(), "qtn_id");

    // Which text wins at construction no longer matters after a change: the setter called last
    // decides for both widgets. "Changed" replaces the label's id although the item had one, and
    // "qtn_other" then replaces the button's plain text.
    item->setText("Changed");
    EXPECT_EQ(button.text(), "Changed");
    EXPECT_EQ(label.text(), "Changed");
    item->setTextId("qtn_other");
    EXPECT_EQ(button.text(), "qtn_other");
    EXPECT_EQ(label.text(), "qtn_other");
}

// A text or a text id selects the text style, neither selects the icon style, and highlighting
// adds a suffix. Without the custom flag the name stays empty, even for a highlighted item with a
// text.
TEST_F(ToolbarWidgetsTest, TheStyleNameFollowsCustomTextAndHighlight) {
    struct Row {
        bool custom;
        QString text;
        QString textId;
        bool highlighted;
        QString styleName;
    };
    const Row rows[] = {
        {true, "", "", false, "MToolbarZorvoIconButton"},
        {true, "", "", true, "MToolbarZorvoIconButtonHighlighted"},
        {true, "Copy", "", false, "MToolbarZorvoTextButton"},
        {true, "", "qtn_copy", true, "MToolbarZorvoTextButtonHighlighted"},
        {false, "Copy", "", true, ""},
        {false, "", "", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.styleName.toStdString());
        auto item = MakeItem("b").Custom(row.custom).Text(row.text).TextId(row.textId);
        item.Highlighted(row.highlighted);
        MToolbarZorvoButton button(item, nullptr);
        EXPECT_EQ(button.styleName(), row.styleName);
    }
    // MakeItem's items are custom unless told otherwise, which is why a name appears here without
    // a call to Custom.
    auto item = MakeItem("b").item;
    MToolbarZorvoButton button(item, nullptr);
    EXPECT_EQ(button.styleName(), "MToolbarZorvoIconButton");
    item->setHighlighted(true);
    EXPECT_EQ(button.styleName(), "MToolbarZorvoIconButtonHighlighted") << "every change renames";
}

TEST_F(ToolbarWidgetsTest, OnlyAnExistingFileByAnAbsolutePathIsAnIcon) {
    const QString icon = IconFile();
    struct Row {
        QString path;
        bool loaded;
    };
    // "icon.png" is refused although a file of that name lies in the temporary directory, because
    // the path is relative. The directory's own path is absolute and exists, but is no file.
    const Row rows[] = {{icon, true},
                        {"icon.png", false},
                        {dir_.filePath("missing.png"), false},
                        {dir_.path(), false},
                        {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        MToolbarZorvoButton button(MakeItem("b").Icon(row.path), nullptr);
        EXPECT_EQ(button.iconPixmap() != nullptr, row.loaded);
        EXPECT_EQ(button.iconFile(), row.loaded ? row.path : QString());
    }
    auto item = MakeItem("b").Icon(icon).item;
    MToolbarZorvoButton button(item, nullptr);
    item->setIcon("relative.png");
    EXPECT_EQ(button.iconPixmap(), nullptr) << "a new path drops the old icon";
    item->setIcon(icon);
    // Fatal on failure, since the next line dereferences the pixmap.
    ASSERT_NE(button.iconPixmap(), nullptr);
    EXPECT_EQ(button.iconPixmap()->size(), QSize(100, 50));
}

// At 50 % of a 40 x 40 padded area a 100 x 50 icon is drawn 20 x 10, centred; an icon id keeps
// the file icon away.
TEST_F(ToolbarWidgetsTest, TheFileIconIsDrawnAtItsShareCentredInThePaddedArea) {
    auto* style = static_cast<MToolbarZorvoButtonStyle*>(
        MTheme::instance()->editableStyle("MToolbarZorvoButtonStyle"));
    style->setPaddings(QMarginsF(10, 10, 10, 10));
    // The limits are widened so that the resize to 60 x 60 below is not clamped. The style is
    // edited before the button is built on it.
    style->setMinimumSize(QSize(10, 10));
    style->setMaximumSize(QSize(200, 200));
    const QString icon = IconFile();
    MToolbarZorvoButton button(MakeItem("b").Icon(icon).Size(50), nullptr);
    EXPECT_EQ(button.iconSizePercent(), 50);
    button.resize(60, 60);
    ASSERT_EQ(button.size(), QSizeF(60, 60));
    const QImage image = Render(button);
    // Paddings of 10 leave 40 x 40 of the 60 x 60 button, and 50 % of that is a 20 x 20 box. The
    // icon is twice as wide as high, so it fills 20 x 10 of it. Centring gives x = 10 + (40 - 20)
    // / 2 = 20 and y = 10 + (40 - 10) / 2 = 25.
    const QRect drawn(20, 25, 20, 10);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool red = image.pixel(x, y) == QColor(Qt::red).rgb();
            ASSERT_EQ(red, drawn.contains(x, y)) << x << "," << y;
        }
    }

    MToolbarZorvoButton withId(MakeItem("b").Icon(icon).IconId("icon-m-copy"), nullptr);
    withId.resize(60, 60);
    EXPECT_EQ(withId.iconID(), "icon-m-copy");
    EXPECT_EQ(withId.iconPixmap(), nullptr);
    // The point (30, 30) lies inside the rectangle where the file icon was drawn above, so red
    // here would mean that it was painted despite the id.
    EXPECT_NE(Render(withId).pixel(30, 30), QColor(Qt::red).rgb());
}

// A text sizes the button: its preferred width is the text's within the margins, its height
// the maximum; a short text makes the preferred size the minimum too.
TEST_F(ToolbarWidgetsTest, ATextSetsThePreferredAndMinimumSize) {
    // The short text needs less than the style's minimum width of 96, so the minimum gives way to
    // the preferred size, and its height becomes 56 instead of 48. The longer text needs more than
    // 96 and leaves the minimum at 96 x 48.
    MToolbarZorvoButton shortText(MakeItem("s").Text("Hi"), nullptr);
    const QSizeF preferred = shortText.preferredSize();
    EXPECT_LT(preferred.width(), 96);
    EXPECT_EQ(preferred.height(), 56);
    EXPECT_EQ(shortText.minimumSize(), preferred);

    MToolbarZorvoButton longText(MakeItem("l").Text("Select every word"), nullptr);
    EXPECT_GT(longText.preferredSize().width(), 96);
    EXPECT_EQ(longText.minimumSize(), QSizeF(96, 48)) << "the minimum right after the view was set";

    MToolbarZorvoButton huge(MakeItem("h").Text(QString(200, 'W')), nullptr);
    EXPECT_EQ(huge.preferredSize().width(), 284) << "held by the maximum width";
}

TEST_F(ToolbarWidgetsTest, AvailabilityIsToldAfterTheVisibilityChanged) {
    auto item = MakeItem("b").item;
    MToolbarZorvoButton button(item, nullptr);
    MToolbarZorvoLabel label(item, nullptr);
    // The handlers record the visibility at the moment of the signal. A signal sent too early
    // would put true into the first pair and false into the second.
    QList<bool> seen;
    QObject::connect(&button, &MToolbarZorvoButton::availabilityChanged,
                     [&] { seen.append(button.isVisible()); });
    QObject::connect(&label, &MToolbarZorvoLabel::availabilityChanged,
                     [&] { seen.append(label.isVisible()); });
    item->setVisible(false);
    item->setVisible(true);
    EXPECT_EQ(seen, (QList<bool>{false, false, true, true}));
    item->setText("other");
    EXPECT_EQ(seen.size(), 4) << "other changes are no availability";
}

TEST_F(ToolbarWidgetsTest, ItemStateReachesTheButton) {
    auto item = MakeItem("b").item;
    MToolbarZorvoButton button(item, nullptr);
    item->setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    item->setSize(30);
    EXPECT_EQ(button.iconSizePercent(), 30);
    item->setIconId("icon-m-paste");
    EXPECT_EQ(button.iconID(), "icon-m-paste");
    // The item accepts the pressed state, but a button whose item is no toggle does not show it as
    // checked.
    item->setPressed(true);
    EXPECT_FALSE(button.isChecked()) << "not a toggle";

    QSignalSpy clicked(&button, &MToolbarZorvoButton::clicked);
    // The button is still disabled from the start of the test, and click() is nevertheless
    // expected to emit once. The signal carries the raw pointer of the item, not the button.
    button.click();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<MToolbarItem*>(), item.data());
}

// A toggle's press flips the item, and the item's pressed state checks the button.
TEST_F(ToolbarWidgetsTest, AToggleRoundTripsThroughTheItem) {
    auto item = MakeItem("t").Toggle(true).item;
    // Pressed before the button exists, so the first checks cover the state taken over at
    // construction, and the later ones the updates that follow.
    item->setPressed(true);
    MToolbarZorvoButton button(item, nullptr);
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.isChecked());
    button.click();
    EXPECT_FALSE(item->pressed());
    EXPECT_FALSE(button.isChecked());
    button.click();
    EXPECT_TRUE(item->pressed());
    item->setPressed(false);
    EXPECT_FALSE(button.isChecked());
}

}  // namespace
