/*
 * Confines a web page to local files below a list of folders. Frame navigation and the network
 * access manager's GET requests both pass through Admit, which asks IsAllowed and records what it
 * refuses, so images and style sheets are judged like the page itself. The list starts empty, so
 * SetAllowedFolders has to come before the first load.
 */
#include "platform/dialogs/WebPageHook.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QWebSettings>

WebPageHook::WebPageHook(QObject* parent) : QWebPage(parent) {
    QWebSettings* page = settings();
    page->setAttribute(QWebSettings::JavascriptEnabled, false);
    page->setAttribute(QWebSettings::PluginsEnabled, false);
    page->setAttribute(QWebSettings::JavaEnabled, false);
    page->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    page->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    page->setAttribute(QWebSettings::LocalStorageEnabled, false);
    page->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    page->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    page->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    // Installed before anything loads, as QtWebKit does not support a change of manager once the
    // page has used one. The page is its parent, so the two go together.
    setNetworkAccessManager(new ZvPageNetworkAccess(this));
}

WebPageHook::~WebPageHook() = default;

void WebPageHook::SetAllowedFolders(const QStringList& folders) {
    allowedFolders.clear();
    for (const QString& folder : folders) {
        // Canonical, so that a link through a symbolic link is judged by where it leads.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // The canonical path of a missing folder is empty, so that folder is dropped; one created
        // later needs a new call.
        if (!canonical.isEmpty() && QFileInfo(canonical).isDir()) {
            allowedFolders << canonical;
        }
    }
}

bool WebPageHook::IsAllowed(const QUrl& url) const {
    // A file address that names a host is refused, since toLocalFile would turn it into a network
    // path.
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) {
        return false;
    }
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // A file that does not exist has no canonical path and counts as refused.
    if (path.isEmpty()) {
        return false;
    }
    for (const QString& folder : allowedFolders) {
        // The added slash keeps siblings out: with /data/help allowed, /data/help/a.htm passes and
        // /data/helper/a.htm does not. The root has its own case because "/" plus a slash would
        // match no path.
        if (path == folder || path.startsWith(folder + QLatin1Char('/')) ||
            (folder == QLatin1String("/"))) {
            return true;
        }
    }
    return false;
}

bool WebPageHook::Admit(const QUrl& url) {
    if (IsAllowed(url)) {
        return true;
    }
    const QString address = url.toString();
    if (!warned.contains(address)) {
        warned.insert(address);
        refused << address;
        qWarning().noquote() << "refused:" << address;
    }
    return false;
}

bool WebPageHook::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                          NavigationType type) {
    // Tested before Admit, so a form is reported whatever its address is.
    if (type == NavigationTypeFormSubmitted) {
        // A form asks for the next tip; it never navigates.
        emit OnFormSubmit(request.url());
        return false;
    }
    if (!Admit(request.url())) {
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

ZvPageNetworkAccess::ZvPageNetworkAccess(WebPageHook* page) : QNetworkAccessManager(page), page(page) {}

QNetworkReply* ZvPageNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                  QIODevice* outgoingData) {
    if (op == GetOperation && page->Admit(request.url())) {
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
    // An address no access manager knows: the reply fails at once.
    QNetworkRequest refusedRequest(request);
    refusedRequest.setUrl(QUrl(QStringLiteral("zorvo-refused:")));
    // The caller needs a reply object, so a refusal is a request bound to fail, sent without the
    // original body.
    return QNetworkAccessManager::createRequest(GetOperation, refusedRequest, nullptr);
}
