#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"
#include "statemachine/EngineInterface.h"
#include "support/ui/AnimationClock.h"
#include "support/ui/BridgedEngineTest.h"
#include "support/ui/EnginePanelContext.h"
#include "support/ui/EventLoop.h"
#include "support/ui/RecordingWidgetHost.h"
#include "support/ui/TestFonts.h"
#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/engine/Engine.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/panel/WidgetAdapter.h"

namespace {

using zorvo::kTouchDown;
using zorvo::kTouchUp;
using zorvo::test::BridgedEngineTest;
using zorvo::test::EnginePanelContext;
using zorvo::test::RecordingWidgetHost;

constexpr int kLandscape = 0;
constexpr int kPortrait = 1;

// The real engine on the generated data behind a keyboard control; the test makes the control on
// the host it needs.
class KeyboardOnEngineTest : public BridgedEngineTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        InstallBridge();
        engine = new ZvEngine();
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
        engine->Show();
        panel = new EnginePanelContext(bridge, engine.Get(), zorvo::test::TestFontFamily());
    }
    void TearDown() override {
        if (panel) {
            panel->ClearKeyBubbles();
        }
        if (bridge) {
            bridge->keyboardControl.Release();
        }
        if (control) {
            control->Close(true);
            control.Release();
        }
        panel.Release();
        if (engine) {
            engine->Stop();
        }
        TearDownBridge();
    }

    void MakeControl(const ZvWidgetRef& host) {
        control = new ZvKeyboardControl(panel.Get(), host);
        control->Initialize();
        bridge->keyboardControl = control.Get();
    }
    void Turn(int orientation) {
        engine->SetOrientation(orientation);
        if (control) {
            const QSize size = GetKeyboardLayoutSize();
            control->Resize(size.width(), size.height());
        }
    }
    static int KeyCount() {
        const ZVDbm* dbm = GetDbm();
        return dbm != nullptr && dbm->GetCurrentKeyboard() != nullptr
                   ? dbm->GetCurrentKeyboard()->GetKeyCount()
                   : 0;
    }
    QPoint CentreOfKey(wchar_t character) {
        const ZVRect r = engine->GetKeyRect(FindKeyForCharacter(character));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    RefPtr<ZvEngine> engine;
    RefPtr<EnginePanelContext> panel;
    RefPtr<ZvKeyboardControl> control;
};

class KeyboardScreenshotTest : public KeyboardOnEngineTest {
protected:
    // The keyboard of the orientation painted through the graphics widget adapter into an image
    // of the screen's size; the control is closed again after the paint.
    QImage Render(int orientation, const QSize& size) {
        Turn(orientation);
        QGraphicsScene scene;
        RefPtr<ZvQGraphicsWidgetAdapter> adapter(new ZvQGraphicsWidgetAdapter());
        adapter->setCacheMode(QGraphicsItem::NoCache);
        scene.addItem(adapter.Get());
        MakeControl(adapter.Get());
        EXPECT_EQ(adapter->GetSize(), size);

        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFF000000);
        {
            QPainter painter(&image);
            scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
        }
        control->Close(true);
        control.Release();
        bridge->keyboardControl.Release();
        scene.removeItem(adapter.Get());
        return image;
    }
};
class KeyboardSettleTest : public KeyboardOnEngineTest {};
class KeyboardBubbleTest : public KeyboardOnEngineTest {};

// Label ink: the white of the engine's key texts (the images are dark).
bool IsInk(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

std::string ScreenshotDir(const std::string& fallback) {
    const char* dir = std::getenv("ZORVO_SCREENSHOT_DIR");
    return dir != nullptr && *dir != '\0' ? dir : fallback;
}

// The keyboard painted through the graphics widget adapter into an image, in both orientations:
// every key shows its face from our images and its label's ink inside it, none on its edges.
TEST_F(KeyboardScreenshotTest, BothScreensShowEveryKeysFaceWithItsLabelInsideIt) {
    const struct {
        const char* file;
        int orientation;
        QSize size;
    } screens[] = {{"keyboard-landscape.png", kLandscape, QSize(854, 240)},
                   {"keyboard-portrait.png", kPortrait, QSize(480, 320)}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.file);
        const QImage image = Render(screen.orientation, screen.size);
        const std::string path = ScreenshotDir(temp.Path()) + "/" + screen.file;
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        ASSERT_FALSE(panel->loaded.isEmpty()) << "the keyboard image was not loaded";
        EXPECT_TRUE(panel->loaded.front().startsWith("EnglishUS_"));

        std::vector<ZVRect> keys;
        for (int key = 0; key < KeyCount(); ++key) {
            keys.push_back(engine->GetKeyRect(key));
        }
        ASSERT_GE(keys.size(), 30u);
        std::vector<int> inkPerKey(keys.size(), 0);
        int strayInk = 0;
        int edgeInk = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!IsInk(image.pixel(x, y))) {
                    continue;
                }
                bool inside = false;
                for (size_t k = 0; k < keys.size() && !inside; ++k) {
                    const ZVRect& r = keys[k];
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                        inside = true;
                        ++inkPerKey[k];
                        edgeInk += x < r.left + 2 || x >= r.right - 2 || y < r.top + 2 ||
                                   y >= r.bottom - 2;
                    }
                }
                strayInk += inside ? 0 : 1;
            }
        }
        EXPECT_EQ(strayInk, 0) << "ink outside every key";
        EXPECT_EQ(edgeInk, 0) << "a label reaches its key's edge";
        for (size_t k = 0; k < keys.size(); ++k) {
            const ZVRect& r = keys[k];
            SCOPED_TRACE("key " + std::to_string(k) + " at " + std::to_string(r.left) + "," +
                         std::to_string(r.top));
            EXPECT_GT(inkPerKey[k], 0) << "a key without its label";
            // The face of our image, just inside the key's corner.
            const QRgb face = image.pixel(r.left + 6, r.top + 6);
            EXPECT_FALSE(IsInk(face));
            EXPECT_GT(qBlue(face), 0x30) << "the key's face, not the background";
        }
        panel->loaded.clear();
    }
}

// The ink box of the label on a key: the label's white pixels inside the key's rectangle.
QRect LabelInk(const QImage& image, const ZVRect& key) {
    QRect box;
    for (int y = std::max(key.top, 0); y < std::min(key.bottom, image.height()); ++y) {
        for (int x = std::max(key.left, 0); x < std::min(key.right, image.width()); ++x) {
            if (IsInk(image.pixel(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Every letter key's label is drawn at one size, whatever the width of its letter, and every
// function key's word at one smaller size of its own; each label keeps a margin of a tenth of
// its key on every side.
TEST_F(KeyboardScreenshotTest, LabelsOfOneKindShareOneSizeWithAMarginInsideTheirKeys) {
    const struct {
        const char* name;
        int orientation;
        QSize size;
    } screens[] = {{"landscape", kLandscape, QSize(854, 240)},
                   {"portrait", kPortrait, QSize(480, 320)}};
    // Labels whose ink is of one height at one size: letters of x-height, letters with a
    // descender only, and words of capitals and digits ("Enter" and the "123" of the bottom left
    // key).
    enum Group { kXHeight, kDescender, kCapitals };
    const struct {
        Group group;
        std::vector<wchar_t> characters;
    } kinds[] = {{kXHeight, {L'w', L'm', L'x', L'z', L'n', L'c', L'v', L'e', L'a', L'o'}},
                 {kDescender, {L'q', L'p', L'g', L'y'}},
                 {kCapitals, {L'\x0D', 0}}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const QImage image = Render(screen.orientation, screen.size);
        int heights[3] = {0, 0, 0};
        for (const auto& kind : kinds) {
            int least = screen.size.height();
            int most = 0;
            for (wchar_t character : kind.characters) {
                const int key = character != 0 ? FindKeyForCharacter(character)
                                               : engine->KeyAt(QPoint(2, screen.size.height() - 2));
                ASSERT_NE(key, IZvKeyboard::kNoKey) << int(character);
                const ZVRect r = engine->GetKeyRect(key);
                const QRect ink = LabelInk(image, r);
                ASSERT_FALSE(ink.isEmpty()) << "key " << key;
                least = std::min(least, ink.height());
                most = std::max(most, ink.height());
                const int dx = (r.right - r.left) / 10;
                const int dy = (r.bottom - r.top) / 10;
                const QRect inner(r.left + dx, r.top + dy, r.right - r.left - 2 * dx,
                                  r.bottom - r.top - 2 * dy);
                EXPECT_TRUE(inner.contains(ink))
                    << "key " << key << " ink " << Describe(ink) << " inner " << Describe(inner);
            }
            EXPECT_LE(most - least, 1)
                << "group " << kind.group << ": ink " << least << " to " << most << " pixels high";
            heights[kind.group] = most;
        }
        EXPECT_LT(heights[kCapitals], heights[kXHeight])
            << "a word's capitals stand as high as the letters' x-height";
    }
}

// A host that answers every repaint request with a paint on the next pass of the event loop, as
// a graphics view does, and counts its paints.
class RepaintingHost : public RecordingWidgetHost {
public:
    void Update() override { Request(); }
    void Invalidate() override { Request(); }
    void InvalidateRect(const ZVRect& /*rect*/) override { Request(); }
    void UpdateRect(const ZVRect& /*rect*/) override { Request(); }

    bool scheduled = false;
    int paints = 0;
    // Requests made while a paint ran: each would make the next paint.
    int requestsWhilePainting = 0;

private:
    void Request() {
        requestsWhilePainting += painting ? 1 : 0;
        if (scheduled) {
            return;
        }
        scheduled = true;
        QTimer::singleShot(0, &receiver, [this] {
            scheduled = false;
            QImage image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            painting = true;
            Paint(&painter);
            painting = false;
            ++paints;
        });
    }
    QObject receiver;
    bool painting = false;
};

// One paint per change at most: a paint of the whole window no longer asks for the next one. The
// shift key's up reaches the screen in two passes, the pen's area at the up and then the shift
// display, each painted once.
TEST_F(KeyboardSettleTest, AHostThatAnswersEveryRepaintPaintsAtMostOncePerChange) {
    RefPtr<RepaintingHost> host(new RepaintingHost());
    host->visible = true;
    MakeControl(host.Get());
    const QPoint g = CentreOfKey(L'g');
    const QPoint shift = CentreOfKey(L'\x12');
    const struct {
        const char* name;
        std::function<void()> change;
        int atLeast;
        int atMost;
    } changes[] = {
        {"show", [&] { control->Invalidate(); }, 1, 1},
        {"key down on g", [&] { host->Touch(kTouchDown, g.x(), g.y()); }, 0, 1},
        {"key up", [&] { host->Touch(kTouchUp, g.x(), g.y()); }, 0, 1},
        {"shift down", [&] { host->Touch(kTouchDown, shift.x(), shift.y()); }, 0, 1},
        {"shift up", [&] { host->Touch(kTouchUp, shift.x(), shift.y()); }, 1, 2},
        {"portrait", [&] { Turn(kPortrait); }, 1, 1},
        {"landscape", [&] { Turn(kLandscape); }, 1, 1},
    };
    constexpr int kTurns = 20;
    for (const auto& row : changes) {
        SCOPED_TRACE(row.name);
        const int before = host->paints;
        row.change();
        for (int i = 0; i < kTurns; ++i) {
            zorvo::SpinOnce();
        }
        EXPECT_LE(host->paints - before, row.atMost);
        EXPECT_GE(host->paints - before, row.atLeast);
        EXPECT_FALSE(host->scheduled) << "a paint still asked for";
        EXPECT_EQ(host->requestsWhilePainting, 0) << "a paint asked for the next one";
    }
}

// The key bubbles over the real engine: a finger's glow over its key from the data folder's glow,
// and a finger's up hides its own glow only, also when it ends off every key.
TEST_F(KeyboardBubbleTest, AFingersUpHidesItsOwnGlowOnlyAndEachGlowLiesOverItsKey) {
    zorvo::AnimationClock clock;
    const RefPtr<ZvConfig> config = panel->GetConfig();
    config->SetValue("bubble.key.ms.show", "10");
    config->SetValue("bubble.key.ms.hide", "10");
    QGraphicsScene scene;
    auto* root = new QGraphicsRectItem(0, 0, 854, 240);
    scene.addItem(root);
    panel->keyboardItem = root;
    // The bubbles go before the scene that holds them.
    struct ClearBubbles {
        EnginePanelContext& panel;
        ~ClearBubbles() {
            panel.ClearKeyBubbles();
            panel.keyboardItem = nullptr;
        }
    } clearBubbles{*panel};
    RefPtr<RecordingWidgetHost> host(new RecordingWidgetHost());
    host->visible = true;
    MakeControl(host.Get());

    const int g = FindKeyForCharacter(L'g');
    const int k = FindKeyForCharacter(L'k');
    const QPoint atG = CentreOfKey(L'g');
    const QPoint atK = CentreOfKey(L'k');
    const auto name = [](int key, int id) {
        return "Key:" + std::to_string(id) + ":" + std::to_string(key);
    };
    const struct {
        const char* name;
        int type;
        QPoint at;
        int id;
        std::set<std::string> shown;
    } steps[] = {
        {"finger 0 down on g", kTouchDown, atG, 0, {name(g, 0)}},
        {"finger 1 down on k", kTouchDown, atK, 1, {name(g, 0), name(k, 1)}},
        {"finger 0 up off every key", kTouchUp, QPoint(-50, -50), 0, {name(k, 1)}},
        {"finger 1 up on k", kTouchUp, atK, 1, {}},
        {"finger 0 down on g again", kTouchDown, atG, 0, {name(g, 0)}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        host->Touch(step.type, step.at.x(), step.at.y(), step.id, step.id == 0);
        for (int pass = 0; pass < 3; ++pass) {
            clock.Advance(10);
            zorvo::SpinOnce();
            zorvo::SpinOnce();
        }
        std::set<std::string> shown;
        for (const auto& [key, id] : {std::pair{g, 0}, std::pair{k, 1}}) {
            const ZvBubbleRef bubble = panel->FindKeyBubble(key, id);
            if (!bubble || !bubble->IsShown()) {
                continue;
            }
            shown.insert(name(key, id));
            // Over its key, in whole tens about the key's centre, with the data folder's glow.
            const auto* glow = qobject_cast<ZvKeyTapBubbleWidget*>(bubble->GetQObject());
            ASSERT_NE(glow, nullptr);
            EXPECT_EQ(glow->parentItem(), root);
            const QRectF placed = glow->geometry();
            const ZVRect r = engine->GetKeyRect(key);
            EXPECT_EQ(static_cast<int>(placed.width()) % 10, 0);
            EXPECT_EQ(static_cast<int>(placed.height()) % 10, 0);
            EXPECT_GE(placed.width(), 10);
            EXPECT_NEAR(placed.center().x(), (r.left + r.right) / 2.0, 5.0);
            EXPECT_NEAR(placed.center().y(), (r.top + r.bottom) / 2.0, 5.0);
            EXPECT_TRUE(glow->GetGlowImage());
        }
        EXPECT_EQ(shown, step.shown);
    }
    // The third glow is a finished one again, out of the pool.
    int glows = 0;
    for (QGraphicsItem* item : root->childItems()) {
        glows += dynamic_cast<ZvKeyTapBubbleWidget*>(item) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(glows, 2);
}

}  // namespace
