/*
 * Builds an HTML page in memory and mirrors it to a file that a web view loads. WriteHead starts
 * the page over, Fix rewrites a text and appends it, and both pass the whole page to WritePage, so
 * the file follows the member "page". WriteHead has to come before the first Fix, or the page has
 * no head in front of its texts. Folders come from the configuration in the context.
 */
#include "platform/dialogs/HtmlFixer.h"

#include <QDir>

#include "runtime/qt/FileReplacement.h"
#include "statemachine/EngineInterface.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/files/PathResolver.h"
#include "ui/util/Paths.h"

namespace {

const char* const kHelpFileName = "TmpHelp.htm";
const char* const kMarkupFileName = "TmpMarkup.htm";

// Every match replaced by the text as it is: QString::replace would read "\1" in a folder's
// name as a capture.
QString ReplaceLiterally(const QString& text, const QRegExp& pattern, const QString& with) {
    QString result;
    int from = 0;
    // An empty match ends the loop, since "from" would not advance past it and the loop would not
    // end.
    for (int at = pattern.indexIn(text, 0); at >= 0 && pattern.matchedLength() > 0;
         at = pattern.indexIn(text, from)) {
        result += text.midRef(from, at - from);
        result += with;
        from = at + pattern.matchedLength();
    }
    // The tail after the last match, or the whole text when nothing matched.
    result += text.midRef(from);
    return result;
}

QString UrlText(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FormattingOptions(QUrl::None));
}

}  // namespace

ZvHtmlFixer::ZvHtmlFixer(const RefPtr<ZvAppContext>& context, int kind)
    : context(context), kind(kind), languageSource([] { return GetUdbLanguageName(); }) {
    // The path is fixed here for the object's life, so the address given to the view stays the
    // same across writes.
    pagePath = UserFilePath(QLatin1String(kind != kHelpPage ? kMarkupFileName : kHelpFileName));
    pageUrl = QUrl::fromLocalFile(pagePath);
}

ZvHtmlFixer::~ZvHtmlFixer() = default;

QString ZvHtmlFixer::PageHead() {
    static const QString head = QStringLiteral(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"
        "<meta content='True' name='HandheldFriendly' />"
        "<meta content='width=device-width; initial-scale=1.0; maximum-scale=1.0; "
        "user-scalable=0;' name='viewport' />"
        "<meta name='viewport' content='width=device-width' />");
    return head;
}

void ZvHtmlFixer::WriteHead(const QString& text) {
    page = text;
    WritePage();
}

void ZvHtmlFixer::Fix(const QString& html) {
    if (kind == kHelpPage) {
        // The first text is always taken, so that a user database that names no language yet
        // still shows its help.
        const Str language = languageSource ? languageSource() : Str();
        // This return leaves both the page and its file untouched.
        if (wroteText && language == lastLanguage) {
            return;
        }
        lastLanguage = language;
    }
    wroteText = true;
    // Also set for a tips page, because links rewritten there lead into the help page's file, not
    // into its own.
    helpFilePath = UserFilePath(QLatin1String(kHelpFileName));
    page += FixLinks(FixImages(html, ImageFolder()), helpFilePath);
    WritePage();
}

bool ZvHtmlFixer::WritePage() {
    // The bytes have to be UTF-8, as PageHead declares that charset.
    return zorvo::ReplaceFileWhole(pagePath, page.toUtf8());
}

QString ZvHtmlFixer::UserFilePath(const QString& name) const {
    const QString folder = context ? context->GetConfig()->GetValue("dir.user") : QString();
    return QDir(folder).absoluteFilePath(name);
}

QString ZvHtmlFixer::ImageFolder() const {
    if (!context) {
        return QString();
    }
    const RefPtr<ZvConfig> config = context->GetConfig();
    const QString joined = JoinPath(config->GetValue("dir.data"),
                                    config->GetString("help.testimg", "ZorvoKey.png"), false);
    const RefPtr<ZvPathResolver> resolver = context->GetPathResolver();
    QString path = resolver ? resolver->Resolve(joined) : joined;
    if (path.isEmpty()) {
        // A resolver that finds no image answers nothing; the data folder's own place stays,
        // never the process's working folder.
        path = joined;
    }
    return QDir(SplitPath(path).value(0)).absolutePath();
}

QString ZvHtmlFixer::FixImages(const QString& html, const QString& folder) {
    QString replacement = QStringLiteral("<img src=\"") + UrlText(folder);
    if (!replacement.endsWith(QLatin1Char('/'))) {
        replacement += QLatin1Char('/');
    }
    // Matches only where src is the first attribute and the tag is in lower case.
    return ReplaceLiterally(html, QRegExp(QStringLiteral("<img\\s+src\\s*=\\s*\\\"")),
                            replacement);
}

QString ZvHtmlFixer::FixLinks(const QString& html, const QString& helpFilePath) {
    const QString base = UrlText(helpFilePath) + QLatin1Char('#');
    const QString actions =
        ReplaceLiterally(html, QRegExp(QStringLiteral("action\\s*=\\s*\"\\*")),
                         QStringLiteral("action=\"") + base);
    return ReplaceLiterally(actions, QRegExp(QStringLiteral("href\\s*=\\s*\"\\*")),
                            QStringLiteral("href=\"") + base);
}
