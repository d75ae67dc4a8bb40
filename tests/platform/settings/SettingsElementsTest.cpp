/*
 * Tests the settings page's elements, each of which ties one value model to one widget, together
 * with the combo box, slider and switch they use. Fake models write each call that changes them to
 * a log, so a test can check both the value that results and the exact writes that led to it. The
 * fixture puts an element into a laid out page, and a derived fixture adds a shown window for the
 * dialog. Tests clear the log after the set-up, so that it holds only the writes of the step under
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsWidget>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MButtonSwitchView.h"
#include "platform/sdk/touch/MComboBox.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MList.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MSlider.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/settings/SettingsElements.h"
#include "platform/settings/SettingsList.h"
#include "ui/context/AppContext.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Log = std::vector<std::string>;

// Value models that keep their value and log what they are told, "set 2", "commit", "texts".
template <class I>
class FakeModel : public I, public RefCounted {
public:
    // The log is borrowed from the fixture and must outlive the model. The explicit this is needed
    // because label comes from a base that depends on the template parameter.
    explicit FakeModel(Log* log) : log(log) { this->label = QStringLiteral("Label"); }
    RefCounted* GetRefCounted() override { return this; }
    // Models are made with new and deleted through their reference count, so no test deletes one.
    void DeleteThis() override { delete this; }
    ZvPropRef<IZvProp> GetProp() override { return nullptr; }
    ZvPropRef<IZvProp> GetProp() const override { return nullptr; }
    void Commit() override { log->push_back("commit"); }
    void InitTexts() override { log->push_back("texts"); }
    QString GetName() const override { return QStringLiteral("fake"); }
    void SetLabel(const QString& text) { this->label = text; }
    void SetDescription(const QString& text) { this->description = text; }

protected:
    Log* log;
};

class FakeChoice : public FakeModel<IZvPropModelSelectable> {
public:
    using FakeModel::FakeModel;
    QList<QString> GetOptions() const override { return options; }
    // Logs even an index that is already selected, so that repeated writes show up too.
    void SetSelected(int index) override {
        log->push_back("set " + std::to_string(index));
        selected = index;
    }
    int GetSelected() const override { return selected; }
    QStringList options{"Small", "Medium", "Large"};
    // Not the first row, so a box that merely fell back to its first entry would be noticed.
    int selected = 2;
};

class FakeSwitch : public FakeModel<IZvPropModelBinary> {
public:
    using FakeModel::FakeModel;
    QString GetStateText(bool) const override { return QString(); }
    void SetChecked(bool on) override {
        log->push_back(on ? "set 1" : "set 0");
        checked = on;
    }
    bool IsChecked() const override { return checked; }
    bool checked = false;
};

class FakeNumber : public FakeModel<IZvPropModelInt> {
public:
    using FakeModel::FakeModel;
    QString GetValueFormat() const override { return format; }
    QString GetMinText() const override { return QString(); }
    QString GetMaxText() const override { return QString(); }
    // The order is minimum, current value, maximum.
    void GetRange(ZvPropIntValue& out) const override { out = {minimum, value, maximum}; }
    void SetValue(int stored) override {
        log->push_back("set " + std::to_string(stored));
        value = stored;
    }
    int GetValue() const override { return value; }
    QString format = QStringLiteral("%1 percent");
    // Four digits and more, so that a locale's group separator becomes visible in the label.
    int minimum = 1000;
    int value = 1500;
    int maximum = 20000;
};

class FakeSet : public FakeModel<IZvPropModelMultiSelectable> {
public:
    using FakeModel::FakeModel;
    QList<QString> GetOptions() const override { return {"English", "Deutsch", "Français"}; }
    // Rows are logged in the order given, as in "select 0 2"; an empty selection gives a bare
    // "select".
    void SetSelection(const QList<int>& rows) override {
        std::string line = "select";
        for (int row : rows) {
            line += " " + std::to_string(row);
        }
        log->push_back(line);
        selection = rows;
    }
    QList<int> GetSelection() const override { return selection; }
    QList<int> selection{0, 2};
};

// A page that owns what the element lays out.
class SettingsElementsTest : public testing::Test {
protected:
    // The scene takes the page and the page takes the layout, so deleting the page frees both it
    // and the layout.
    void SetUp() override {
        page = new QGraphicsWidget();
        scene.addItem(page);
        layout = new QGraphicsLinearLayout(Qt::Vertical, page);
    }
    void TearDown() override {
        // The element lets go while the items it refers to still exist; the page then deletes what
        // was laid out in it.
        element.Release();
        delete page;
    }
    // Takes a reference to the element, which keeps it alive until TearDown. Activating the layout
    // sets the geometry right away instead of in a later event, so that positions such as the
    // slider's groove are valid at once.
    void Place(SettingsElement* made) {
        element = made;
        layout->addItem(made->RootItem());
        page->resize(480, 400);
        layout->activate();
    }
    // Sends the event straight to the item, without the scene's search for what lies under the
    // cursor. Only x varies; y stays at 30. A release names the left button as its cause but no
    // longer lists it as held.
    static void Mouse(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, qreal x) {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                                   : Qt::LeftButton);
        event.setPos(QPointF(x, 30));
        event.setScenePos(item->mapToScene(event.pos()));
        scene.sendEvent(item, &event);
    }

    QGraphicsScene scene;
    QGraphicsWidget* page = nullptr;
    QGraphicsLinearLayout* layout = nullptr;
    Log log;
    SettingsElementRef element;
};

TEST_F(SettingsElementsTest, TheComboBoxTellsItsIndexOnlyWhenItChanges) {
    MComboBox box;
    QSignalSpy spy(&box, &MComboBox::currentIndexChanged);
    // Filling the box selects nothing and tells nothing. Then 1 is told once; the repeated 1 and
    // the index 5, which is out of range, stay silent; the pick tells 0; the first clear tells -1
    // and the second finds nothing to change.
    box.addItems({"a", "b"});
    EXPECT_EQ(box.currentIndex(), -1);
    box.setCurrentIndex(1);
    box.setCurrentIndex(1);
    box.setCurrentIndex(5);
    box.pick(0);
    box.clear();
    box.clear();
    std::vector<int> told;
    for (const QList<QVariant>& call : spy) {
        told.push_back(call.at(0).toInt());
    }
    EXPECT_THAT(told, ElementsAre(1, 0, -1));
    EXPECT_EQ(box.property("currentIndex").toInt(), -1);
}

TEST_F(SettingsElementsTest, AComboBoxRefreshKeepsTheModelsSelection) {
    auto* model = new FakeChoice(&log);
    Place(new ComboBoxElement(model));
    auto* combo = static_cast<ComboBoxElement*>(element.Get());
    MComboBox* box = combo->ComboBox();
    EXPECT_EQ(box->items(), model->options);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(box->title(), "Label");
    EXPECT_EQ(box->styleName(), "CommonComboBoxInverted");

    // Chosen elsewhere: a refresh empties and refills the box, and the model keeps its choice.
    model->selected = 1;
    model->options = QStringList{"S", "M", "L", "XL"};
    log.clear();
    combo->Refresh();
    // Neither the -1 of the emptied box nor the 0 of a refilled one may reach the model: both
    // writes carry the 1 it already had.
    EXPECT_THAT(log, ElementsAre("commit", "texts", "set 1", "set 1"));
    EXPECT_EQ(model->selected, 1);
    EXPECT_EQ(box->items(), model->options);
    EXPECT_EQ(box->currentIndex(), 1);

    log.clear();
    box->pick(3);
    EXPECT_THAT(log, ElementsAre("set 3"));
}

TEST_F(SettingsElementsTest, ASliderShowsTheLocalesNumberAndWritesEveryDraggedValue) {
    const QString before = MLocale().name();
    // German groups thousands with a dot, so 1500 reads "1.500" in the handle label and can be
    // told from the plain numbers at the ends.
    MLocale::setDefault(MLocale(QStringLiteral("de_DE")));
    auto* model = new FakeNumber(&log);
    Place(new SliderElement(model));
    MSlider* slider = static_cast<SliderElement*>(element.Get())->Slider();
    EXPECT_EQ(slider->value(), 1500);
    EXPECT_EQ(slider->handleLabel(), "1.500 percent");
    EXPECT_TRUE(slider->isHandleLabelVisible());
    // The ends are plain numbers.
    EXPECT_EQ(slider->minLabel(), "1000");
    EXPECT_EQ(slider->maxLabel(), "20000");
    EXPECT_EQ(slider->property("maxLabel").toString(), "20000");

    log.clear();
    // Pressing at the left end writes the minimum, 1000, and releasing at the right end the
    // maximum, 20000. The value in the middle is asked from the slider, so the test does not
    // repeat its rounding.
    const QRectF groove = slider->grooveRect();
    Mouse(scene, slider, QEvent::GraphicsSceneMousePress, groove.left());
    Mouse(scene, slider, QEvent::GraphicsSceneMouseMove, groove.center().x());
    Mouse(scene, slider, QEvent::GraphicsSceneMouseRelease, groove.right());
    const int middle = slider->valueAt(groove.center().x());
    EXPECT_THAT(log, ElementsAre("set 1000", "set " + std::to_string(middle), "set 20000"));
    EXPECT_EQ(slider->handleLabel(), "20.000 percent");
    MLocale::setDefault(MLocale(before));

    // A new range clamps the old value silently: a refresh writes only the model's own value
    // back, never the clamped one.
    log.clear();
    // The slider still stands at 20000, so the new range of 4 to 24 would clamp it to 24. Only the
    // 10 may show up in the log.
    model->minimum = 4;
    model->maximum = 24;
    model->value = 10;
    element->Refresh();
    EXPECT_EQ(slider->value(), 10);
    EXPECT_THAT(log, ElementsAre("set 10"));
}

TEST_F(SettingsElementsTest, ASwitchFollowsItsModelBothWays) {
    auto* model = new FakeSwitch(&log);
    Place(new CheckBoxElement(model));
    auto* check = static_cast<CheckBoxElement*>(element.Get());
    EXPECT_EQ(check->TitleItem()->title(), "Label");
    // An item that accepts no buttons is passed over by mouse presses, so the title does not take
    // them for itself.
    EXPECT_EQ(check->TitleItem()->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_FALSE(check->Switch()->isChecked());

    log.clear();
    check->Switch()->click();
    EXPECT_THAT(log, ElementsAre("set 1"));
    EXPECT_TRUE(model->checked);

    // Changed elsewhere: the element hears of it.
    model->checked = false;
    // The fake does not announce changes, so the test does it by hand. The null argument shows
    // that the element reads the new state from its model.
    check->OnPropChanged(nullptr);
    EXPECT_FALSE(check->Switch()->isChecked());
}

TEST_F(SettingsElementsTest, TheSwitchPaintsOnOffAndDisabled) {
    MButton button;
    button.setViewType(QLatin1String(MButton::switchType));
    button.setCheckable(true);
    // No layout sizes this button, so it gets its preferred size by hand; the probe points below
    // hold only for that size.
    button.resize(button.effectiveSizeHint(Qt::PreferredSize));
    ASSERT_EQ(button.size(), QSizeF(MButtonSwitchView::kWidth, MButtonSwitchView::kHeight));
    // Paints the button directly into an image, without a scene or a window. The white fill makes
    // sure that a probe never reads uninitialised pixels.
    const auto shot = [&button] {
        QImage image(button.size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        button.paint(&painter, nullptr);
        return image;
    };
    // Probes on the track beside the thumb, and on the thumb.
    const QPoint left(12, 20);
    const QPoint right(68, 20);
    const QPoint trackEnd(74, 20);
    const QPoint trackStart(6, 20);

    button.setChecked(true);
    QImage image = shot();
    EXPECT_EQ(image.pixelColor(right), MButtonSwitchView::kThumbColor);
    EXPECT_EQ(image.pixelColor(trackStart), MButtonSwitchView::kOnColor);

    button.setChecked(false);
    image = shot();
    EXPECT_EQ(image.pixelColor(left), MButtonSwitchView::kThumbColor);
    EXPECT_EQ(image.pixelColor(trackEnd), MButtonSwitchView::kOffColor);

    button.setEnabled(false);
    image = shot();
    EXPECT_EQ(image.pixelColor(trackEnd), MButtonSwitchView::kDisabledColor);
    // A disabled switch differs in both parts: its thumb takes the colour that the track has when
    // merely off.
    EXPECT_EQ(image.pixelColor(left), MButtonSwitchView::kOffColor);
}

// The selection dialog needs a shown window.
class SelectionDialogTest : public SettingsElementsTest {
protected:
    // The window comes first so that it is already shown when a test opens the dialog.
    void SetUp() override {
        window = std::make_unique<MWindow>();
        window->resize(854, 480);
        window->show();
        SettingsElementsTest::SetUp();
    }
    // The reverse of the set-up: the element goes first, then pending deletions are run while the
    // window still exists, and the window goes last.
    void TearDown() override {
        SettingsElementsTest::TearDown();
        Turn();
        window.reset();
    }
    // Objects passed to deleteLater are not freed by processEvents alone when no event loop is
    // running, so those events are sent explicitly. Several rounds are made because handling one
    // event may post another.
    static void Turn() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The selection model gives no order by row, so rows are sorted before they are compared.
    QList<int> ShownRows(MList& list) const {
        QList<int> rows;
        for (const QModelIndex& index : list.selectionModel()->selectedIndexes()) {
            rows << index.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::unique_ptr<MWindow> window;
};

TEST_F(SelectionDialogTest, TheDialogShowsTheModelsRowsAgainAfterARejection) {
    auto* model = new FakeSet(&log);
    model->SetDescription(QStringLiteral("English, Français"));
    Place(new MultiSelectionDialogElement(model, nullptr));
    auto* multi = static_cast<MultiSelectionDialogElement*>(element.Get());
    EXPECT_EQ(multi->ListItem()->title(), "Label");
    EXPECT_EQ(multi->ListItem()->subtitle(), "English, Français");
    ASSERT_TRUE(multi->Dialog());
    MList& list = *multi->List();
    EXPECT_EQ(list.selectionMode(), MList::MultiSelection);

    // Emitting the signal stands in for a tap on the list item.
    emit multi->ListItem()->clicked();
    Turn();
    EXPECT_TRUE(multi->Dialog()->isVisible());
    EXPECT_EQ(list.itemModel()->rowCount(), 3);
    EXPECT_EQ(ShownRows(list), QList<int>({0, 2}));

    // A row toggled, then the dialog closed without Done: the model keeps its rows.
    list.selectionModel()->select(list.itemModel()->index(1, 0), QItemSelectionModel::Select);
    // The list now shows rows 0, 1 and 2 as selected, but rejecting writes nothing, and the next
    // opening fills the selection from the model again: 0 and 2.
    multi->Dialog()->reject();
    Turn();
    EXPECT_THAT(log, IsEmpty());
    multi->showSelectedKeyboardsDialog();
    Turn();
    EXPECT_EQ(ShownRows(list), QList<int>({0, 2}));

    // Done with every row cleared hands over an empty selection.
    list.selectionModel()->clear();
    // The log has stayed empty since the start, so this one "select" without rows is the only
    // write of the whole test.
    multi->Dialog()->accept();
    Turn();
    EXPECT_THAT(log, ElementsAre("select"));
    EXPECT_TRUE(model->selection.isEmpty());
}

}  // namespace
