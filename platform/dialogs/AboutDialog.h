#pragma once

#include <QRegExp>
#include <QString>

#include "platform/dialogs/BaseDialog.h"
#include "runtime/Str.h"

class MCommonLabelHighlighter;
class QGraphicsLinearLayout;

// Which keyboard this is: a headline, a link to the maker's home page and the version, with an
// OK button. A tap on the link opens it on a later pass of the event loop; the dialog stays.
// In an Arabic default locale the version line stands on the right, without a colon.
class AboutDialogOrila : public BaseDialogOrila {
    Q_OBJECT
public:
    // The engine's resource texts of the title, the headline and the version line's title.
    static constexpr int kTitleText = 0;
    static constexpr int kHeadlineText = 61;
    static constexpr int kVersionText = 65;

    explicit AboutDialogOrila(const RefPtr<ZvAppContext>& context);
    ~AboutDialogOrila() override;

    // A one-line title of the content; the widest so far sets the dialog's least width.
    void AddTitleLabel(const QString& text, MCommonLabelHighlighter* highlighter);
    void AddSpacer();
    // A title over a subtitle, for reading only (it takes no touches).
    void AddInfoItem(QGraphicsLinearLayout* layout, const QString& title, const QString& subtitle);
    void AddInfoItem(QGraphicsLinearLayout* layout, const QString& title, const Str& subtitle);
    void AddBodyLabel(const QString& text, MCommonLabelHighlighter* highlighter);

    QGraphicsLinearLayout* ContentLayout() const { return layout; }
    float WidestTitle() const { return widestTitle; }
    MCommonLabelHighlighter* LinkHighlighter() const { return linkHighlighter; }

    // The address the link goes to: a constant of the build.
    static QString MakerHomePage();
    // What the link highlighter marks: addresses of a scheme of three to six letters.
    static const QRegExp& LinkPattern();
    // Whether the default locale's language is Arabic.
    static bool IsArabicLocale();

public slots:
    void OnLinkClicked(const QString& url);
    // Runs after the base's handler.
    void HandleResult(int result);

private:
    QGraphicsLinearLayout* layout = nullptr;
    float widestTitle = 0;
    MCommonLabelHighlighter* linkHighlighter = nullptr;
};
