/*
 * Checks how registered prefixes turn into folder lists, how a path is split at a prefix and which
 * existing file a name resolves to. The plain tests fill a resolver by hand, with ";" between
 * folders. The fixture tests write a configuration file, load it with a data folder and a user
 * folder, build the resolver from it and ask the engine's folder rules the same questions.
 * UseFolders has to run before ExpectSameAnswers, because it sets the host and the resolver that
 * the comparison reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/qt/EngineFolders.h"
#include "support/GetFoldersCases.h"
#include "support/TempDir.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"

namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(PathResolverTest, AddFoldersKeepsOrderAndLowerCasePrefixes) {
    ZvPathResolver resolver(";");
    // The colon and the case of a prefix do not matter when it is registered. The empty part
    // between the two separators is dropped, so "/a;;/b" gives two folders, each ended with a
    // slash.
    resolver.AddFolders("Data:", "/a;;/b");
    EXPECT_EQ(resolver.GetFolders("data:"), "/a/;/b/");
    // A second call for the same prefix appends. The order matters because Resolve takes the first
    // folder that holds the file.
    resolver.AddFolders("data", "/c");
    EXPECT_EQ(resolver.GetFolders("DATA:x"), "/a/x/;/b/x/;/c/x/") << "each folder keeps the rest";
    resolver.AddFolders("empty", "");
    // The prefix part of the answer shows that the prefix is known: an unregistered one comes back
    // empty, as "c:/x" does in the Split test.
    EXPECT_EQ(resolver.Split("empty:x"), qMakePair(QString("empty"), QString("x")))
        << "registered without folders";
    EXPECT_EQ(resolver.GetFolders("empty:x"), "");
    EXPECT_EQ(resolver.GetFolders("other:x"), "other:x/") << "an unknown prefix: the path itself";
    EXPECT_EQ(resolver.GetFolders(""), "");
}

TEST(PathResolverTest, Split) {
    ZvPathResolver resolver(";");
    // Only the prefixes count here; the folders given for them appear in no expected pair. A match
    // ignores case and returns the prefix as registered. "/opt/ab/x" matches "/opt/a", which
    // leaves "b/x".
    resolver.AddFolders("data", "d");
    resolver.AddFolders("/usr/share/kb/data/", "u");
    resolver.AddFolders("/opt/a", "a");
    resolver.AddFolders("/opt/ab", "ab");
    const struct {
        const char* path;
        const char* prefix;
        const char* rest;
    } rows[] = {
        {"data:images/x.png", "data", "images/x.png"},
        {"DaTa:images/x.png", "data", "images/x.png"},
        {"/usr/share/kb/data/images/a.png", "/usr/share/kb/data/", "images/a.png"},
        {"/USR/Share/KB/data/images/a.png", "/usr/share/kb/data/", "images/a.png"},
        // A prefix wins over every longer one it begins, and one "/" after it is skipped.
        {"/opt/ab/x", "/opt/a", "b/x"},
        {"/opt/a/x", "/opt/a", "x"},
        {"/opt/a//x", "/opt/a", "/x"},
        // No prefix "c": the starts-with test, which finds nothing either.
        {"c:/x", "", "c:/x"},
        {"/tmp/x", "", "/tmp/x"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(resolver.Split(row.path), qMakePair(QString(row.prefix), QString(row.rest)));
    }
}

TEST(PathResolverTest, ResolveTakesTheFirstFolderThatHoldsTheFile) {
    TempDir temp;
    const std::string user = temp.File("home/u/.kb/data/");
    const std::string data = temp.File("usr/share/kb/data/");
    fs::create_directories(user);
    // A directory with the name of a picture: an entry that exists in the data folder but must not
    // be taken for a file.
    fs::create_directories(data + "images/folder.png");
    ZvPathResolver resolver(";");
    // The data folder's own path is the prefix, and the user's folder comes first in its list, so
    // a user's copy hides the factory file.
    resolver.AddFolders(Q(data), Q(user + ";" + data));

    const QString asked = Q(data + "images/a.png");
    EXPECT_EQ(resolver.Resolve(asked), "") << "in neither folder";
    TempDir::WriteAt(data + "images/a.png", "factory");
    EXPECT_EQ(resolver.Resolve(asked), asked);
    TempDir::WriteAt(user + "images/a.png", "user");
    EXPECT_EQ(resolver.Resolve(asked), Q(user + "images/a.png")) << "found without a cache";
    // Only the folder part is put in upper case. The rest is looked up on disk as it was given.
    EXPECT_EQ(resolver.Resolve(Q(data).toUpper() + "images/a.png"), Q(user + "images/a.png"))
        << "the prefix part in other case";

    EXPECT_EQ(resolver.Resolve(Q(data + "images/folder.png")), "") << "a folder is no file";
    // A path without a registered prefix comes back unchanged, while a prefixed one that is found
    // nowhere gives an empty string.
    EXPECT_EQ(resolver.Resolve("/tmp/x-not-there"), "/tmp/x-not-there") << "no prefix";
}

// The UI's resolver, registered from a loaded configuration as the application context does it,
// and the engine's folder rules answer the same for the same data folder and user folder.
class DataPathResolverTest : public testing::Test {
protected:
    // Loads a configuration with the two folders and gives the folder rules the same ones.
    void UseFolders(const std::string& data, const std::string& user) {
        host = zorvo::EngineFolders(Q(data), Q(user));
        // The file sets no prefix, so the data folder's path serves as one.
        const std::string file = TempDir::WriteAt(data + "/ZorvoConfig.ini", "own.key=1\n");
        // ASSERT_EQ leaves the function with a plain return, which is why this helper returns
        // void.
        ASSERT_EQ(ZvConfig::LoadFromFile(Q(file), config, Q(data), Q(user)), ZvConfig::kOk);
        resolver = zorvo::CreateDataPathResolver(*config);
    }

    // The names of a test: under the data folder (in one of the two places, both, neither, a
    // folder, a nested file, in other case) and outside it.
    void ExpectSameAnswers(const std::string& data, const std::string& userData) {
        // userData is the user's copy of the data folder, not the user folder itself. Where both
        // arguments name one folder, the second write of both.qdb.le replaces the first, which
        // does no harm since paths are compared and not contents.
        TempDir::WriteAt(data + "/factory.qdb.le", "f");
        TempDir::WriteAt(data + "/both.qdb.le", "f");
        TempDir::WriteAt(userData + "/both.qdb.le", "u");
        TempDir::WriteAt(userData + "/learned.dat", "u");
        TempDir::WriteAt(userData + "/images/key.png", "u");
        fs::create_directories(data + "/Tutorial");
        // The names below are joined straight onto this path, so it has to end with a slash.
        const QString dataFolder = host.DataFolder();
        for (const QString& name :
             {dataFolder + "factory.qdb.le", dataFolder + "both.qdb.le", dataFolder + "learned.dat",
              dataFolder + "images/key.png", dataFolder + "missing.dat", dataFolder + "Tutorial",
              dataFolder.toUpper() + "both.qdb.le", QString("/tmp/x"), QString("relative.dat")}) {
            SCOPED_TRACE(name.toStdString());
            // No expected path is spelled out: the two sides only have to agree, whether on a
            // file, an empty answer or the unchanged name.
            EXPECT_EQ(resolver->Resolve(name), host.Resolve(name));
        }
        // The folders listed for a folder path: the shared cases, on both hosts.
        for (const zorvo::test::GetFoldersCase& row :
             zorvo::test::GetFoldersCases(dataFolder.toStdString(), AsFolder(userData))) {
            SCOPED_TRACE(row.name);
            // The resolver gives one joined string and the host a list, so both become vectors
            // that compare in order with the case's places. Skipping empty parts turns an empty
            // answer into an empty vector instead of one empty string.
            std::vector<std::string> fromResolver;
            for (const QString& place :
                 resolver->GetFolders(Q(row.path)).split(";", Qt::SkipEmptyParts)) {
                fromResolver.push_back(place.toStdString());
            }
            std::vector<std::string> fromHost;
            for (const QString& place : host.FoldersOf(Q(row.path))) {
                fromHost.push_back(place.toStdString());
            }
            EXPECT_EQ(fromResolver, row.places);
            EXPECT_EQ(fromHost, row.places);
        }
    }
    static std::string AsFolder(const std::string& path) {
        // Normalising works on the text alone, so the folder need not exist. The path must not be
        // empty, as back() needs a character.
        const std::string clean = fs::path(path).lexically_normal().string();
        return clean.back() == '/' ? clean : clean + "/";
    }

    zorvo::EngineFolders host;
    TempDir temp;
    RefPtr<ZvConfig> config;
    RefPtr<ZvPathResolver> resolver;
};

TEST_F(DataPathResolverTest, SeparateUserDataCopy) {
    const std::string data = temp.File("share/data");
    const std::string user = temp.File("home/.zorvo");
    UseFolders(data, user);
    EXPECT_EQ(zorvo::GetDataSearchPath(*config), Q(user + "/data/;" + data + "/"));
    EXPECT_EQ(resolver->GetFolders(Q(data + "/x")), Q(user + "/data/x/;" + data + "/x/"));
    ExpectSameAnswers(data, user + "/data");
    // Needs the files that ExpectSameAnswers has just written in both places.
    EXPECT_EQ(resolver->Resolve(Q(data + "/both.qdb.le")), Q(user + "/data/both.qdb.le"));
}

TEST_F(DataPathResolverTest, UserDataCopyIsTheDataFolder) {
    // The user folder is the parent of the data folder, so its "data" is the data folder itself
    // and the search path lists that place once.
    const std::string root = temp.File("kb");
    UseFolders(root + "/data", root);
    EXPECT_EQ(zorvo::GetDataSearchPath(*config), Q(root + "/data/"));
    EXPECT_EQ(resolver->GetFolders(Q(root + "/data/x")), Q(root + "/data/x/"))
        << "nothing registered: the path itself";
    ExpectSameAnswers(root + "/data", root + "/data");
}

TEST_F(DataPathResolverTest, TheConfiguredPrefix) {
    const std::string data = temp.File("share/data");
    const std::string user = temp.File("home/.zorvo");
    // Written before loading, because the prefix has to come from the file. Registered as "Res:",
    // it answers to "res:" too.
    TempDir::WriteAt(data + "/ZorvoConfig.ini", "datadir.prefix=Res:\n");
    ASSERT_EQ(ZvConfig::LoadFromFile(Q(data + "/ZorvoConfig.ini"), config, Q(data), Q(user)),
              ZvConfig::kOk);
    resolver = zorvo::CreateDataPathResolver(*config);
    TempDir::WriteAt(data + "/a.png", "f");
    EXPECT_EQ(resolver->Resolve("res:a.png"), Q(data + "/a.png"));
    EXPECT_EQ(resolver->Resolve(Q(data + "/a.png")), Q(data + "/a.png")) << "not a prefix now";

    // An empty prefix is the data folder, as the engine's prefix is.
    config->SetValue("datadir.prefix", "");
    EXPECT_EQ(config->GetDataPrefix(), Q(data + "/"));
    // Built anew from the changed setting: the data folder's path is the prefix again, so the
    // user's copy written next wins.
    resolver = zorvo::CreateDataPathResolver(*config);
    TempDir::WriteAt(user + "/data/a.png", "u");
    EXPECT_EQ(resolver->Resolve(Q(data + "/a.png")), Q(user + "/data/a.png"));
}

}  // namespace
