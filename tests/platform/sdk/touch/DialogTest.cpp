#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MPopupList.h"
#include "platform/sdk/touch/MStyleDefaults.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

void Turn() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown 854x480 window, the current one for dialogs.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MWindow>();
        window->resize(854, 480);
        window->show();
        Turn();
    }

    // A press and a release at a point of the scene, through the window.
    void TapScene(const QPointF& point) {
        const QPoint at = window->mapFromScene(point);
        QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void Tap(QGraphicsWidget* widget) {
        ASSERT_TRUE(widget);
        TapScene(widget->mapToScene(widget->rect().center()));
    }
    // The on-screen button of a dialog's button model.
    static MButton* ButtonOf(MDialog& dialog, MButtonModel* model) {
        for (QGraphicsItem* item : dialog.scene()->items()) {
            if (auto* button = dynamic_cast<MButton*>(item); button && button->model() == model) {
                return button;
            }
        }
        return nullptr;
    }
    static MButton* CloseButtonOf(MDialog& dialog) {
        for (QGraphicsItem* item : dialog.scene()->items()) {
            auto* button = dynamic_cast<MButton*>(item);
            if (button && button->objectName() == "MDialogCloseButton" &&
                dialog.isAncestorOf(button)) {
                return button;
            }
        }
        return nullptr;
    }

    std::unique_ptr<MWindow> window;
};

// Each row: how the dialog is finished, its result, which signal follows and whether the pressed
// button is the clicked one.
TEST_F(DialogTest, EachWayToFinishGivesItsResult) {
    enum Press { kOk, kCancel, kYes, kNo, kDone, kAcceptRole, kRejectRole, kClose, kDoneOne };
    const struct {
        const char* name;
        Press press;
        int result;
        bool accepted;
    } rows[] = {
        {"OK", kOk, 0x400, true},
        {"Cancel", kCancel, 0x400000, false},
        {"Yes", kYes, 0x4000, true},
        {"No", kNo, 0x10000, false},
        {"Done", kDone, 0x10000000, true},
        {"an accepting button", kAcceptRole, 1, true},
        {"a rejecting button", kRejectRole, 0, false},
        {"the close button", kClose, 0, false},
        {"done(1)", kDoneOne, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QPointer<MDialog> dialog = new MDialog(
            "Title", M::OkButton | M::CancelButton | M::YesButton | M::NoButton | M::DoneButton);
        MButtonModel* accept = dialog->addButton("Settings", M::AcceptRole);
        MButtonModel* reject = dialog->addButton("Later", M::RejectRole);
        QSignalSpy finished(dialog.data(), &MDialog::finished);
        QSignalSpy accepted(dialog.data(), &MDialog::accepted);
        QSignalSpy rejected(dialog.data(), &MDialog::rejected);
        dialog->appear(MSceneWindow::DestroyWhenDone);
        Turn();
        MButtonModel* pressed = nullptr;
        switch (row.press) {
            case kOk:
            case kCancel:
            case kYes:
            case kNo:
            case kDone: {
                const M::StandardButton standard[] = {M::OkButton, M::CancelButton, M::YesButton,
                                                      M::NoButton, M::DoneButton};
                pressed = dialog->button(standard[row.press]);
                break;
            }
            case kAcceptRole:
                pressed = accept;
                break;
            case kRejectRole:
                pressed = reject;
                break;
            case kClose:
                Tap(CloseButtonOf(*dialog));
                break;
            case kDoneOne:
                dialog->done(1);
                break;
        }
        if (pressed) {
            Tap(ButtonOf(*dialog, pressed));
        }
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), row.result);
        EXPECT_EQ(accepted.size(), row.accepted ? 1 : 0);
        EXPECT_EQ(rejected.size(), row.accepted ? 0 : 1);
        EXPECT_EQ(dialog->clickedButton(), pressed);
        Turn();
        EXPECT_FALSE(dialog) << "destroyed once it has disappeared";
    }
}

TEST_F(DialogTest, HiddenUntilItAppearsThenCentredAtItsClampedSize) {
    MDialog small("Small", M::OkButton);
    EXPECT_FALSE(small.isVisible());
    small.appear();
    Turn();
    EXPECT_TRUE(small.isVisible());
    const QRectF rect = small.geometry();
    EXPECT_NEAR(rect.center().x(), 427, 1);
    EXPECT_NEAR(rect.center().y(), 240, 1);
    EXPECT_LT(rect.width(), 854);

    // A wrapped text far wider than the scene: the dialog takes the scene's width, no more.
    MDialog wide("Wide", M::OkButton);
    auto* label = new MLabel(QString("wide ").repeated(200));
    label->setWordWrap(true);
    wide.setCentralWidget(label);
    wide.appear();
    Turn();
    EXPECT_EQ(wide.geometry().width(), 854);
    EXPECT_LE(wide.geometry().height(), 480);

    // Placed before it appears: it stays where it was put.
    MDialog placed("Placed", M::OkButton);
    placed.setGeometry(QRectF(10, 20, 300, 200));
    placed.appear();
    Turn();
    EXPECT_EQ(placed.geometry(), QRectF(10, 20, 300, 200));
}

TEST_F(DialogTest, CloseDisappearsWithoutAResult) {
    QPointer<MDialog> dialog = new MDialog("Title", M::OkButton);
    QSignalSpy finished(dialog.data(), &MDialog::finished);
    dialog->appear(MSceneWindow::DestroyWhenDone);
    Turn();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    Turn();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(finished.size(), 0);
}

TEST_F(DialogTest, WithoutAWindowItFinishesWithZeroOnTheNextTurn) {
    window.reset();
    QPointer<MDialog> dialog = new MDialog("Question", M::YesButton | M::NoButton);
    QSignalSpy finished(dialog.data(), &MDialog::finished);
    dialog->appear(MSceneWindow::DestroyWhenDone);
    EXPECT_EQ(finished.size(), 0) << "not inside appear";
    Turn();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0);
    Turn();
    EXPECT_FALSE(dialog) << "a dialog that never appeared is still deleted";
}

TEST_F(DialogTest, AStandardButtonIsAddedOnce) {
    MDialog dialog("Title", M::OkButton);
    MButtonModel* ok = dialog.button(M::OkButton);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(dialog.addButton(M::OkButton), ok);
    EXPECT_EQ(dialog.buttons().size(), 1);
    EXPECT_EQ(dialog.button(M::CancelButton), nullptr);
}

// A tap beside a modal dialog is the modal panel's; beside a plain one it reaches the scene.
TEST_F(DialogTest, TheModalPanelTakesTapsOutsideTheDialog) {
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "not modal");
        MDialog dialog("Title", M::OkButton);
        dialog.setModal(modal);
        dialog.appear();
        Turn();
        const QPointF outside(5, 5);
        ASSERT_FALSE(dialog.geometry().contains(outside));
        QGraphicsItem* top = nullptr;
        for (QGraphicsItem* item : window->scene()->items(outside)) {
            if (item->isVisible()) {
                top = item;
                break;
            }
        }
        EXPECT_EQ(top != nullptr && top->parentItem() == &dialog, modal);
    }
}

TEST_F(DialogTest, ATappedRowBecomesCurrentAndFinishesTheList) {
    QStringListModel rows({"English", "Deutsch", "Français"});
    QPointer<MPopupList> list = new MPopupList;
    list->setItemModel(&rows);
    QSignalSpy finished(list.data(), &MDialog::finished);
    QSignalSpy clicked(list.data(), &MPopupList::clicked);
    list->appear(MSceneWindow::DestroyWhenDone);
    Turn();
    ASSERT_TRUE(list->rowButton(1));
    EXPECT_EQ(list->rowButton(1)->text(), "Deutsch");
    Tap(list->rowButton(1));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0x400);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(list->currentIndex().row(), 1);
    // A model that changes rebuilds the rows.
    rows.setStringList({"Suomi"});
    EXPECT_EQ(list->rowButton(0)->text(), "Suomi");
    EXPECT_EQ(list->rowButton(1), nullptr);
    Turn();
    EXPECT_FALSE(list);
}

TEST(LabelHighlighterTest, MatchesSkipEmptyOnes) {
    const struct {
        const char* pattern;
        const char* text;
        QList<QPair<int, int>> matches;
    } rows[] = {
        {"\\d+", "call 112 or 911", {{5, 3}, {12, 3}}},
        {"x*", "abc", {}},
        {"", "abc", {}},
        {"[", "abc", {}},
        {"abc", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        const MCommonLabelHighlighter highlighter{QRegExp(row.pattern)};
        EXPECT_EQ(highlighter.matches(row.text), row.matches);
    }
}

TEST_F(DialogTest, ATapOnAMatchEmitsItsText) {
    MDialog dialog("Links", M::OkButton);
    auto* label = new MLabel("see zorvo.html or help.html");
    MCommonLabelHighlighter highlighter(QRegExp("\\w+\\.html"));
    label->addHighlighter(&highlighter);
    dialog.setCentralWidget(label);
    QSignalSpy clicked(&highlighter, &MCommonLabelHighlighter::clicked);
    dialog.appear();
    Turn();
    // Find the scene points of a character of each word by the label's own layout.
    const auto pointOf = [&](int position) -> QPointF {
        for (qreal x = 0; x < label->size().width(); x += 1) {
            const QPointF local(x, label->size().height() / 2);
            if (label->textPositionAt(local) == position) {
                return label->mapToScene(local);
            }
        }
        ADD_FAILURE() << "no point for position " << position;
        return {};
    };
    TapScene(pointOf(6));   // in "zorvo.html"
    TapScene(pointOf(1));   // in "see"
    TapScene(pointOf(20));  // in "help.html"
    EXPECT_THAT(clicked,
                ::testing::ElementsAre(QVariantList{"zorvo.html"}, QVariantList{"help.html"}));
}

}  // namespace

namespace {

// A question as the keyboard shows one: a modal dialog with a wrapped text and Yes and No, drawn
// by the toolkit's views. With ZORVO_SCREENSHOT_DIR set the window is saved as
// dialog-question.png.
TEST_F(DialogTest, AModalQuestionIsDrawnOverADimmedScene) {
    window->setBackgroundBrush(Qt::white);
    MDialog dialog("Zorvo", M::YesButton | M::NoButton);
    dialog.setModal(true);
    auto* text = new MLabel("Delete the word \"zorvoish\" from your dictionary?");
    text->setWordWrap(true);
    dialog.setCentralWidget(text);
    dialog.appear();
    Turn();
    Turn();
    const QImage shot = window->grab().toImage();
    if (const QByteArray dir = qgetenv("ZORVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        shot.save(QString::fromLocal8Bit(dir) + "/dialog-question.png");
    }
    const MStyleDefaults& style = DefaultStyle();
    // Beside the dialog: white under half-transparent black.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(0x7f, 0x7f, 0x7f));
    // Inside the dialog, between its title and its frame.
    const QRectF rect = dialog.geometry();
    EXPECT_EQ(shot.pixelColor(QPointF(rect.left() + 4, rect.center().y()).toPoint()),
              style.dialog.background);
    // A button's face, off its text, at its top left inside the rounding.
    MButton* yes = ButtonOf(dialog, dialog.button(M::YesButton));
    ASSERT_TRUE(yes);
    const QPointF face = yes->mapToScene(
        QPointF(style.button.margins.left() + style.button.cornerRadius + 2,
                style.button.margins.top() + style.button.cornerRadius + 2));
    EXPECT_EQ(shot.pixelColor(face.toPoint()), style.button.background);
    // The buttons stand in the standard order, Yes left of No, below the text.
    MButton* no = ButtonOf(dialog, dialog.button(M::NoButton));
    ASSERT_TRUE(no);
    EXPECT_LT(yes->scenePos().x(), no->scenePos().x());
    EXPECT_GT(yes->scenePos().y(), text->scenePos().y() + text->size().height() - 1);
}

}  // namespace

TEST(ButtonTest, AButtonDeletedByItsClickedSlotStillClicksItsModel) {
    for (const bool checkable : {false, true}) {
        SCOPED_TRACE(checkable ? "checkable" : "push");
        MButtonModel model;
        QSignalSpy modelClicks(&model, &MButtonModel::clicked);
        QPointer<MButton> button = new MButton(&model);
        button->setCheckable(checkable);
        QObject::connect(button.data(), &MButton::clicked, button.data(),
                         [&button] { delete button.data(); });
        button->click();
        EXPECT_TRUE(button.isNull());
        EXPECT_EQ(modelClicks.count(), 1);
    }
}
