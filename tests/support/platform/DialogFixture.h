#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/DialogState.h"
#include "platform/plugin/AppContextOrila.h"
#include "support/FakeResets.h"
#include "support/TempDir.h"

class MButton;
class MButtonModel;
class MDialog;
class MWindow;
class QGraphicsWidget;

namespace zorvo::test {

// The platform's application context for the dialog tests: its message boxes and dialog state
// as the keyboard has them; the other dialog factories answer what the test sets (null when
// unset) and note what was asked. onAnswer, when set, hears every answer a Yes/No box hands to
// its receiver, before the receiver does.
class DialogTestContext : public ZvAppContextOrila {
public:
    // Names the data and user folders to the keyboard first, as the platform names them
    // ("/zorvo/appdata" and the settings' "userdata"); the fixture forgets both when it ends.
    DialogTestContext(const std::string& dataFolder, const std::string& userFolder);
    static void NameFolders(const std::string& dataFolder, const std::string& userFolder);

    // Null before start-up and after shut-down.
    ZvDialogStateOrila* DialogState() { return GetDialogStateOrila().Get(); }

    ZvDialogRef CreateLangListDialog() override { return Make("language list", langList); }
    ZvDialogRef CreateSettingsDialog() override { return Make("settings", settings); }
    ZvDialogRef CreateTutorialDialog(int mode) override;
    RefPtr<ZvHtmlDialog> CreateTipsDialog() override;
    RefPtr<ZvHtmlDialog> CreateHelpDialog(int page) override;
    ZvDialogRef CreateYesNoBox(const Str& title, const Str& text,
                               const RefPtr<DispatchArg1<void, int>>& receiver) override;
    ZvDialogRef CreateAboutDialog() override { return Make("about", about); }

    using Factory = std::function<ZvDialogRef()>;
    Factory langList, settings, tutorial, about;
    std::function<RefPtr<ZvHtmlDialog>()> tips, help;
    std::function<void(int answer)> onAnswer;
    // What was asked of the factories that the test sets, "kind" or "kind argument" each.
    std::vector<std::string> asked;

private:
    ZvDialogRef Make(const std::string& kind, const Factory& factory) {
        asked.push_back(kind);
        return factory ? factory() : nullptr;
    }
};

// A shown 854x480 toolkit window, the current one for dialogs, whose scene uses the test font
// (the generated data's DejaVu Sans), and the platform's context started without keyboard UI on
// the generated data and a temporary user folder, named to it as the platform names them. Skips
// without the generated data.
class DialogFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 854;
    static constexpr int kHeight = 480;

    void SetUp() override;
    void TearDown() override;

    // The events posted so far are delivered, deferred deletions too.
    static void Turn();
    // Enough turns for a dialog to appear, or to disappear and be destroyed.
    static void Settle();
    // Turns until the condition holds; false when the guard ended the wait.
    static bool TurnUntil(const std::function<bool()>& done);
    ZvDialogStateOrila& State() { return *context->DialogState(); }
    // The topmost visible toolkit dialog of the window's scene; null when none.
    MDialog* ShownDialog() const;
    // The on-screen button of a dialog's button model; with text, the visible button of the
    // scene that shows it.
    static MButton* ButtonOf(MDialog& dialog, MButtonModel* model);
    MButton* ButtonWithText(const QString& text) const;
    // A press and a release at the middle of the widget, through the window.
    void Tap(QGraphicsWidget* widget);
    // The window as the user sees it; saved as DIR/name when ZORVO_SCREENSHOT_DIR is set.
    QImage Screenshot(const QString& name) const;

    FakeBridgeScope fakes;
    TempDir temp;
    std::unique_ptr<MWindow> window;
    RefPtr<DialogTestContext> context;
};

}  // namespace zorvo::test
