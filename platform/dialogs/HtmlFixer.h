#pragma once

#include <QRegExp>
#include <QString>
#include <QUrl>
#include <functional>

#include "runtime/Str.h"
#include "ui/runtime/RefCounted.h"

class ZvAppContext;

// Turns a help or tips text of the engine into a page the web view shows from a file of the user
// folder: image sources point into the help images' folder, links and form actions that begin
// with "*" at anchors of the help page file. The page (the head, then every text kept) is held
// in memory and written whole at every change, so a view never reads half a page and a failed
// write keeps the file as it was. One per help or tips dialog. UI thread.
class ZvHtmlFixer : public RefCounted {
public:
    enum Kind { kHelpPage = 0, kTipsPage = 1 };

    ZvHtmlFixer(const RefPtr<ZvAppContext>& context, int kind);
    ~ZvHtmlFixer() override;

    // The head of every help and tips page: UTF-8 and a view as wide as the device.
    static QString PageHead();
    // Where a help page learns the user database's language (the engine's, unless a test sets
    // another).
    void SetLanguageSource(std::function<Str()> source) { languageSource = std::move(source); }

    QUrl GetUrl() const { return pageUrl; }
    QString GetPagePath() const { return pagePath; }
    int GetKind() const { return kind; }

    // Starts the page afresh with the text (nothing else) and writes it.
    void WriteHead(const QString& text);
    // Rewrites the text and appends it to the page. A help page keeps its first text and takes a
    // later one only after the user database's language changed.
    void Fix(const QString& html);

    // The file of the name in the user folder ("dir.user").
    QString UserFilePath(const QString& name) const;
    // The absolute folder of the help images: that of "help.testimg" in the data folder.
    QString ImageFolder() const;
    static QString FixImages(const QString& html, const QString& folder);
    static QString FixLinks(const QString& html, const QString& helpFilePath);

private:
    // The whole page into its file; false, with the old file kept, when that fails.
    bool WritePage();

    RefPtr<ZvAppContext> context;
    int kind;
    std::function<Str()> languageSource;
    Str lastLanguage;
    bool wroteText = false;
    QUrl pageUrl;
    QString pagePath;
    QString helpFilePath;
    QString page;
};
