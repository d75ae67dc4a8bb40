/*
 * Builds the about dialog from top to bottom in its constructor and reacts to its link and
 * buttons. The highlighter and the layout come first because the Add methods use them, and the
 * layout's least width is set after the titles, when the widest is known. Taps on the link arrive
 * at OnLinkClicked through the highlighter's signal, the closing result at HandleResult.
 */
#include "platform/dialogs/AboutDialog.h"

#include <QFontMetricsF>
#include <QGraphicsLinearLayout>

#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MSeparator.h"
#include "ui/context/AppContext.h"
#include "ui/util/Strings.h"

// A release build names its maker's address with -DZORVO_MAKER_HOME_PAGE="...".
#ifndef ZORVO_MAKER_HOME_PAGE
#define ZORVO_MAKER_HOME_PAGE "https://zorvo.example/"
#endif

// The macro has to expand to a plain string literal, because QStringLiteral builds the string at
// compile time.
QString AboutDialogOrila::MakerHomePage() {
    return QStringLiteral(ZORVO_MAKER_HOME_PAGE);
}

// A full stop right before white space or the end of the text can't be matched, so the one that
// closes a sentence stays outside the link.
const QRegExp& AboutDialogOrila::LinkPattern() {
    // Built once, before the first dialog needs it.
    static const QRegExp pattern(QStringLiteral("([A-Za-z]{3,6})://((\\S(?!($|(\\s)))|([^\\.])))+"),
                                 Qt::CaseSensitive, QRegExp::RegExp);
    return pattern;
}

bool AboutDialogOrila::IsArabicLocale() {
    return MLocale().language() == QLatin1String("ar");
}

AboutDialogOrila::AboutDialogOrila(const RefPtr<ZvAppContext>& context) : BaseDialogOrila(context) {
    setObjectName(QStringLiteral("ZorvoAboutDialog"));
    // Created before the title that carries it; the dialog keeps it and deletes it in its
    // destructor.
    linkHighlighter = new MCommonLabelHighlighter(LinkPattern());
    connect(linkHighlighter, &MCommonLabelHighlighter::clicked, this,
            &AboutDialogOrila::OnLinkClicked);
    setTitle(LoadResourceString(kTitleText));
    layout = new QGraphicsLinearLayout(Qt::Vertical);
    AddTitleLabel(LoadResourceString(kHeadlineText), nullptr);
    AddTitleLabel(MakerHomePage(), linkHighlighter);
    AddSpacer();
    QString versionTitle = LoadResourceString(kVersionText);
    if (!IsArabicLocale()) {
        versionTitle += QLatin1Char(':');
    }
    // Without a context the version line is still shown, with an empty subtitle.
    AddInfoItem(layout, versionTitle, context ? context->GetVersionText() : QString());
    // The base constructor has already connected its own handler to this signal, and Qt calls
    // slots in the order of connection, so that one runs first.
    connect(this, &MDialog::finished, this, &AboutDialogOrila::HandleResult);
    AddOkButton();
    layout->setMinimumWidth(widestTitle);
    SetContentLayout(layout);
}

AboutDialogOrila::~AboutDialogOrila() {
    delete linkHighlighter;
}

void AboutDialogOrila::AddTitleLabel(const QString& text, MCommonLabelHighlighter* highlighter) {
    auto* label = new MLabel(text);
    label->setStyleName(QStringLiteral("CommonSingleTitleInverted"));
    layout->addItem(label);
    // Measured after the style name is set, since a style can bring its own font. Titles 300 and
    // 420 wide leave 420 here. The constructor applies the value once; a title added later raises
    // only the stored number.
    widestTitle = qMax(widestTitle, float(QFontMetricsF(label->font()).horizontalAdvance(text)));
    if (highlighter) {
        label->addHighlighter(highlighter);
    }
}

void AboutDialogOrila::AddSpacer() {
    auto* spacer = new MSeparator(nullptr, Qt::Horizontal);
    spacer->setStyleName(QStringLiteral("CommonLargeSpacer"));
    layout->addItem(spacer);
}

void AboutDialogOrila::AddInfoItem(QGraphicsLinearLayout* target, const QString& title,
                                   const QString& subtitle) {
    auto* item = new MBasicListItem(MBasicListItem::TitleWithSubtitle);
    item->setStyleName(QStringLiteral("CommonBasicListItemInverted"));
    item->setAcceptTouchEvents(false);
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setTitle(title);
    item->setSubtitle(subtitle);
    // The item keeps its own width, so that its alignment places it.
    item->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    target->addItem(item);
    // The layout can align only an item it already holds, so this has to follow addItem.
    target->setAlignment(item, IsArabicLocale() ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
}

void AboutDialogOrila::AddInfoItem(QGraphicsLinearLayout* target, const QString& title,
                                   const Str& subtitle) {
    AddInfoItem(target, title, zorvo::FromStr(subtitle));
}

// Body text wraps, so unlike a title it has no part in the widest width. The highlighter may be
// null for text without links.
void AboutDialogOrila::AddBodyLabel(const QString& text, MCommonLabelHighlighter* highlighter) {
    auto* label = new MLabel(text);
    label->setWordWrap(true);
    label->setStyleName(QStringLiteral("CommonBodyTextInverted"));
    label->setAlignment(Qt::AlignTop);
    layout->addItem(label);
    if (highlighter) {
        label->addHighlighter(highlighter);
    }
}

void AboutDialogOrila::OnLinkClicked(const QString& url) {
    // The local reference keeps the context alive during the call; without a context the tap does
    // nothing.
    if (const RefPtr<ZvAppContext> context = GetAppContext()) {
        context->OpenUrl(url);
    }
}

void AboutDialogOrila::HandleResult(int result) {
    if (result == M::CancelButton) {
        OnRejected();
    } else {
        OnAccepted();
    }
}
