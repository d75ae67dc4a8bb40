#pragma once

// What the tests of the page dialogs share: waits on loads, clicks into a page, and a dialog
// test context whose help, tips and tutorial factories make the real dialogs.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <string>

#include "platform/dialogs/DialogOrila.h"
#include "platform/dialogs/HtmlViewDialog.h"
#include "platform/dialogs/TutorialViewDialog.h"
#include "support/platform/DialogFixture.h"

namespace zorvo::test {

// Loads finish on later turns: a bounded wait on loadFinished.
inline bool WaitForLoad(QSignalSpy& finished) {
    return !finished.isEmpty() || finished.wait(10000);
}

// A press and a release on the page's element.
inline void ClickElement(QWebPage* page, const QString& selector) {
    const QWebElement element = page->mainFrame()->findFirstElement(selector);
    ASSERT_FALSE(element.isNull()) << selector.toStdString();
    const QPoint at = element.geometry().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    page->event(&press);
    page->event(&release);
}

// The help (page 0), tips and tutorial factories of the context make the real dialogs, placed
// by the toolkit as the platform's factory leaves them; the tutorial's mode is the one asked.
inline void UsePageDialogs(DialogTestContext& context) {
    DialogTestContext* made = &context;
    const auto html = [made](int kind) {
        const RefPtr<ZvAppContext> app(made);
        RefPtr<ZvHtmlDialog> dialog(
            new ZvHtmlDialogOrila(app, new HtmlViewDialogOrila(app, kind, 0)));
        dialog->SetLayoutStrategy(nullptr);
        return dialog;
    };
    context.help = [html] { return html(HtmlViewDialogOrila::kHelp); };
    context.tips = [html] { return html(HtmlViewDialogOrila::kTips); };
    context.tutorial = [made]() -> ZvDialogRef {
        const std::string& asked = made->asked.back();
        const int mode = std::stoi(asked.substr(asked.find(' ') + 1));
        const RefPtr<ZvAppContext> app(made);
        ZvDialogRef dialog(new ZvTutorialDialogOrila(app, new TutorialViewDialogOrila(app, mode)));
        dialog->SetLayoutStrategy(nullptr);
        return dialog;
    };
}

}  // namespace zorvo::test
