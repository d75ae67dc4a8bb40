#include <gtest/gtest.h>

#include <QMap>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/ui/EventLoop.h"
#include "ui/files/FileWatcher.h"

namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Counts the reports per path of the listeners it makes.
class Reports {
public:
    RefPtr<ZvFileWatcher::Listener> Listener() {
        return new MemDispatchArg1<Reports, void, const QString&>(this, &Reports::Report);
    }
    void Report(const QString& path) { ++counts[path]; }
    int Of(const std::string& path) const { return counts.value(Q(path)); }

private:
    QMap<QString, int> counts;
};

// Two files in one folder under one watcher: the target of a test, and a marker that is touched
// after each change of the target. inotify reports in order, so once the marker's report is in,
// any report of the target that the change caused is in too: waiting for the marker is how a
// test sees that something was not reported.
class FileWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        target = temp.Write("target", "1");
        marker = temp.Write("marker", "1");
        watcher->AddListener(Q(target), reports.Listener());
        watcher->AddListener(Q(marker), reports.Listener());
    }

    // Rewrites the marker and waits for its report.
    void Settle() {
        const int before = reports.Of(marker);
        TempDir::WriteAt(marker, "m" + std::to_string(before));
        ASSERT_TRUE(zorvo::SpinUntil([&] { return reports.Of(marker) > before; }));
    }
    // A change of the target, then Settle: the target's reports that it caused.
    int ReportsOf(const std::function<void()>& change) {
        const int before = reports.Of(target);
        change();
        Settle();
        return reports.Of(target) - before;
    }
    void RewriteInPlace(const std::string& text) { TempDir::WriteAt(target, text); }
    void ReplaceByRename(const std::string& text) {
        const std::string fresh = temp.Write("fresh", text);
        fs::rename(fresh, target);
    }

    TempDir temp;
    std::string target;
    std::string marker;
    Reports reports;
    RefPtr<ZvFileWatcher> watcher{new ZvFileWatcher()};
};

TEST_F(FileWatcherTest, ARewriteInPlaceIsReportedEachTime) {
    EXPECT_GE(ReportsOf([&] { RewriteInPlace("2"); }), 1);
    EXPECT_GE(ReportsOf([&] { RewriteInPlace("3"); }), 1);
    EXPECT_EQ(ReportsOf([] {}), 0);
}

TEST_F(FileWatcherTest, AFileReplacedByRenameIsReportedAndStaysWatched) {
    EXPECT_GE(ReportsOf([&] { ReplaceByRename("2"); }), 1);
    EXPECT_GE(ReportsOf([&] { RewriteInPlace("3"); }), 1) << "the new file is watched";
    EXPECT_GE(ReportsOf([&] { ReplaceByRename("4"); }), 1);
    EXPECT_TRUE(watcher->IsWatching(Q(target)));
}

TEST_F(FileWatcherTest, ADeletedFileIsReportedOnceAndNeverAgain) {
    EXPECT_EQ(ReportsOf([&] { fs::remove(target); }), 1);
    EXPECT_EQ(ReportsOf([&] { RewriteInPlace("back"); }), 0) << "recreated, still not watched";
    EXPECT_EQ(ReportsOf([&] { RewriteInPlace("again"); }), 0);
    // The listener stays, so adding it again does not watch the path again either.
    EXPECT_TRUE(watcher->IsWatching(Q(target)));
    watcher->AddListener(Q(target), reports.Listener());
    EXPECT_EQ(ReportsOf([&] { RewriteInPlace("more"); }), 0);
    // Removing the path first does.
    watcher->RemovePath(Q(target));
    EXPECT_FALSE(watcher->IsWatching(Q(target)));
    watcher->AddListener(Q(target), reports.Listener());
    EXPECT_GE(ReportsOf([&] { RewriteInPlace("watched"); }), 1);
}

TEST_F(FileWatcherTest, ASecondListenerReplacesTheFirst) {
    Reports second;
    EXPECT_EQ(watcher->AddListener(Q(target), second.Listener()), 1);
    EXPECT_EQ(ReportsOf([&] { RewriteInPlace("2"); }), 0) << "the first listener is gone";
    EXPECT_GE(second.Of(target), 1);
    // The path was registered once: one removal stops the reports.
    watcher->RemovePath(Q(target));
    const int seen = second.Of(target);
    EXPECT_EQ(ReportsOf([&] { RewriteInPlace("3"); }), 0);
    EXPECT_EQ(second.Of(target), seen);
}

TEST_F(FileWatcherTest, ClearStopsEveryPath) {
    watcher->Clear();
    EXPECT_FALSE(watcher->IsWatching(Q(target)));
    EXPECT_FALSE(watcher->IsWatching(Q(marker)));
    // A fresh listener on a third file shows the watcher still works and the others are quiet.
    const std::string other = temp.Write("other", "1");
    watcher->AddListener(Q(other), reports.Listener());
    RewriteInPlace("2");
    TempDir::WriteAt(marker, "2");
    TempDir::WriteAt(other, "2");
    ASSERT_TRUE(zorvo::SpinUntil([&] { return reports.Of(other) > 0; }));
    EXPECT_EQ(reports.Of(target), 0);
    EXPECT_EQ(reports.Of(marker), 0);
}

TEST_F(FileWatcherTest, AListenerMayRemoveItsOwnPath) {
    struct Remover {
        void Report(const QString& path) {
            ++calls;
            watcher->RemovePath(path);
        }
        ZvFileWatcher* watcher;
        int calls = 0;
    } remover{watcher.Get()};
    watcher->AddListener(
        Q(target), new MemDispatchArg1<Remover, void, const QString&>(&remover, &Remover::Report));
    RewriteInPlace("2");
    Settle();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_FALSE(watcher->IsWatching(Q(target)));
}

TEST(FileWatcherLifetimeTest, AListenerMayDropTheLastReferenceToTheWatcher) {
    TempDir temp;
    const std::string target = temp.Write("target", "1");
    struct Owner {
        void Report(const QString&) {
            ++calls;
            watcher = nullptr;
        }
        RefPtr<ZvFileWatcher> watcher{new ZvFileWatcher()};
        int calls = 0;
    } owner;
    owner.watcher->AddListener(
        Q(target), new MemDispatchArg1<Owner, void, const QString&>(&owner, &Owner::Report));
    TempDir::WriteAt(target, "2");
    ASSERT_TRUE(zorvo::SpinUntil([&] { return owner.calls > 0; }));
    EXPECT_FALSE(owner.watcher);
    // What the report left to delete goes with the events after it.
    zorvo::SpinUntil([] { return false; }, 100);
    EXPECT_EQ(owner.calls, 1);
}

}  // namespace
