#pragma once

#include <QNetworkAccessManager>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWebPage>

// The web page of the help, tips and tutorial views. A submitted form is not followed: it is
// reported through OnFormSubmit. The pages come from the data and user folders and stay there:
// JavaScript and plugins are off, and every navigation and every sub-resource request is refused
// unless it is a file: address whose canonical path lies in one of the allowed folders (a ".."
// or a link that leads out is refused). Each refused address is warned about once. UI thread.
class WebPageHook : public QWebPage {
    Q_OBJECT
public:
    explicit WebPageHook(QObject* parent);
    ~WebPageHook() override;

    // The folders whose files the page may show; none: every address is refused.
    void SetAllowedFolders(const QStringList& folders);
    QStringList GetAllowedFolders() const { return allowedFolders; }
    // Whether the address is a file: address inside an allowed folder.
    bool IsAllowed(const QUrl& url) const;
    // IsAllowed; a refused address is warned about on its first refusal.
    bool Admit(const QUrl& url);
    // The refused addresses, in the order of their first refusal.
    QStringList GetRefused() const { return refused; }

signals:
    void OnFormSubmit(const QUrl& url);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;

private:
    QStringList allowedFolders;
    QStringList refused;
    QSet<QString> warned;
};

// The page's network access: requests the page refuses never reach a file or the network.
class ZvPageNetworkAccess : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit ZvPageNetworkAccess(WebPageHook* page);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    WebPageHook* page;
};
