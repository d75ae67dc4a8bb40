/*
 * Writes small JSON toolbar files into a temporary folder, loads them with MToolbarData::loadJson
 * and checks either the items, actions and layouts that come out or the error text, which gives
 * file, offset and message. A failed load gives a null result and fills in the error, so the
 * result is checked before it is used. The last test needs no file: it changes a single item and
 * watches its change signal.
 */
#include <gmock/gmock.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/sdk/im/MToolbarData.h"

namespace {

class ToolbarDataTest : public testing::Test {
protected:
    // Each call in a test rewrites the same file; opening it with WriteOnly empties it first, so a
    // short row keeps nothing of a longer one. The local QFile closes as the function returns,
    // which writes the text out before the caller loads it.
    QString Write(const QByteArray& text) {
        const QString name = dir_.filePath(QStringLiteral("toolbar.json"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return name;
    }

    QTemporaryDir dir_;
};

TEST_F(ToolbarDataTest, AFileGivesItsItemsActionsAndLayouts) {
    // In a raw string the backslashes reach the file as they stand, so the loader itself has to
    // decode the escapes.
    const QString name = Write(R"({
        "items": [
            {"name": "copy", "type": "button", "text": "Copy", "alignment": "left",
             "showOn": "selection", "hideOn": "never", "toggle": true, "pressed": true,
             "size": 80, "group": "edit",
             "actions": [{"type": "copy"}, {"type": "keys", "keys": "Ctrl+C"},
                         {"type": "string", "text": "\u00e9\n"}, {"type": "hideGroup", "group": "edit"},
                         {"type": "close"}]},
            {"name": "title", "type": "label", "textId": "qtn_title", "visible": false,
             "alignment": "right"}
        ],
        "landscape": ["copy", "title"],
        "portrait": ["title"]
    })");
    QString error;
    const auto data = MToolbarData::loadJson(name, &error);
    ASSERT_TRUE(data) << error.toStdString();
    ASSERT_EQ(data->items().size(), 2);

    const auto copy = data->item("copy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), MToolbarItem::ItemButton);
    EXPECT_EQ(copy->text(), "Copy");
    EXPECT_EQ(copy->alignment(), Qt::AlignLeft);
    EXPECT_EQ(copy->showOn(), MToolbarItem::VisibleWhenSelectingText);
    // "never" is accepted as a value and reads as VisibleUnknown, not as an error.
    EXPECT_EQ(copy->hideOn(), MToolbarItem::VisibleUnknown);
    EXPECT_TRUE(copy->toggle());
    EXPECT_TRUE(copy->pressed());
    EXPECT_EQ(copy->size(), 80);
    EXPECT_EQ(copy->group(), "edit");
    const auto actions = copy->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->type(), MToolbarItemAction::Copy);
    EXPECT_EQ(actions[1]->type(), MToolbarItemAction::SendKeySequence);
    EXPECT_EQ(actions[1]->keys(), "Ctrl+C");
    EXPECT_EQ(actions[2]->type(), MToolbarItemAction::SendString);
    // The JSON escape has become one character, which is the two bytes c3 a9 in UTF-8, followed by
    // a real newline.
    EXPECT_EQ(actions[2]->text(), QString::fromUtf8("\xc3\xa9\n"));
    EXPECT_EQ(actions[3]->type(), MToolbarItemAction::HideGroup);
    EXPECT_EQ(actions[3]->group(), "edit");
    EXPECT_EQ(actions[4]->type(), MToolbarItemAction::Close);

    const auto title = data->item("title");
    EXPECT_EQ(title->type(), MToolbarItem::ItemLabel);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(title->textId(), "qtn_title");

    const auto landscape = data->layout(M::Landscape);
    ASSERT_TRUE(landscape);
    ASSERT_EQ(landscape->items().size(), 2);
    // The layout refers to the very item the toolbar holds, so a change to it is seen through
    // both.
    EXPECT_EQ(landscape->items()[0], copy);
    const auto portrait = data->layout(M::Portrait);
    ASSERT_TRUE(portrait);
    ASSERT_EQ(portrait->items().size(), 1);
    EXPECT_EQ(portrait->items()[0], title);
}

TEST_F(ToolbarDataTest, AToolbarWithoutALayoutForAnOrientationHasNone) {
    QString error;
    const auto data = MToolbarData::loadJson(
        Write(R"({"items": [{"name": "a", "type": "label"}], "landscape": ["a"]})"), &error);
    // A missing orientation is no error: the load succeeds and layout() gives null for it.
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_TRUE(data->layout(M::Landscape));
    EXPECT_FALSE(data->layout(M::Portrait));
}

// Each bad file gives no toolbar and one error with the offset where reading stopped.
TEST_F(ToolbarDataTest, ABadFileGivesNoToolbarAndItsOffset) {
    // Offsets count from 0 and point at the part at fault. In the syntax row the brace { is at 0,
    // the key at 1 to 7, the colon at 8 and [ at 10, so the stray } is at 11. An unknown key is
    // reported at its opening quote, an item lacking a type at its opening brace, the truncated
    // text at its end, 23, and the lone surrogate just behind the six characters of its escape, at
    // 21 + 6 = 27.
    const struct {
        const char* name;
        QByteArray text;
        int offset;
        const char* what;
    } rows[] = {
        {"syntax", R"({"items": [}, )", 11, "expected a value"},
        {"truncated", R"({"items": [{"name": "a")", 23, "expected ',' or '}'"},
        {"text after the document", R"({} {})", 3, "text after the end"},
        {"unknown top key", R"({"colour": 1})", 1, "unknown key \"colour\""},
        {"text of the wrong kind", R"({"items": [{"name": "a", "type": "button", "text": 5}]})", 51,
         "expected a string"},
        {"unknown item type", R"({"items": [{"name": "a", "type": "slider"}]})", 33,
         "expected one of \"button\", \"label\""},
        {"an item without a type", R"({"items": [{"name": "a"}]})", 11, "needs a \"name\""},
        {"a taken name",
         R"({"items": [{"name": "a", "type": "label"}, {"name": "a", "type": "label"}]})", 52,
         "empty or taken"},
        {"unknown action",
         R"({"items": [{"name": "a", "type": "button", "actions": [{"type": "fly"}]}]})", 64,
         "expected one of"},
        {"an argument the action does not take",
         R"({"items": [{"name": "a", "type": "button", "actions": [{"type": "copy", "text": "x"}]}]})",
         72, "unknown key \"text\" for this action"},
        {"a layout naming no item", R"({"items": [], "landscape": ["ghost"]})", 28,
         "no item \"ghost\""},
        {"a size out of range", R"({"items": [{"name": "a", "type": "button", "size": -5}]})", 51,
         "whole percentage"},
        {"a lone surrogate", R"({"items": [{"name": "\ud800", "type": "label"}]})", 27,
         "lone surrogate"},
        {"deep nesting", QByteArray(100000, '['), 33, "nested too deeply"},
        {"not an object", R"([1, 2])", 0, "not an object"},
        {"empty", "", 0, "unexpected end"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = Write(row.text);
        QString error;
        EXPECT_FALSE(MToolbarData::loadJson(name, &error));
        // For the syntax row this gives the file name followed by ":11: ". Matching from the start
        // and through the second colon keeps an offset of 1 from passing for 11.
        const QString prefix = QStringLiteral("%1:%2: ").arg(name).arg(row.offset);
        EXPECT_TRUE(error.startsWith(prefix))
            << error.toStdString() << " (expected " << prefix.toStdString() << ")";
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.what))) << error.toStdString();
    }
}

TEST_F(ToolbarDataTest, AMissingFileNamesTheFile) {
    QString error;
    const QString name = dir_.filePath(QStringLiteral("absent.json"));
    EXPECT_FALSE(MToolbarData::loadJson(name, &error));
    EXPECT_TRUE(error.startsWith(name + ":0: ")) << error.toStdString();
}

// A button or label follows its item through the name of the changed property; a write of the
// same value tells nobody.
TEST(ToolbarItemTest, AChangeNamesItsPropertyOnce) {
    MToolbarItem item(MToolbarItem::ItemButton, "a");
    QSignalSpy changes(&item, &MToolbarItem::propertyChanged);
    item.setVisible(false, false);
    // The item starts visible, so the first call is a change and this one is not: four setter
    // calls give three signals.
    item.setVisible(false, false);
    item.setText("x");
    item.setPressed(true);
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0][0].toString(), "visible");
    EXPECT_EQ(changes[1][0].toString(), "text");
    EXPECT_EQ(changes[2][0].toString(), "pressed");
}

}  // namespace
