/*
 * Checks file copying, deletion, the fixed program names and folder listing against real files.
 * The copy and deletion tests work in a temporary folder owned by the fixture, and compare file
 * contents as well as the returned flag. The listing test uses the fake bridge's data folder and
 * runs UtilityImpl and UtilityImplQt one after the other on the same array.
 */
#include "runtime/qt/UtilityImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/engine/TestEngine.h"

namespace {

class UtilityImplTest : public EngineTest {
protected:
    static Str Name(const std::string& path) { return Str(path.c_str()); }
    static std::string Bytes(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The pattern starts 3, 10, 17 and wraps at 256 (index 37 gives 262, stored as 6). It
            // repeats only every 256 bytes, so most shifted or lost blocks change the content.
            bytes[i] = static_cast<char>(i * 7 + 3);
        }
        return bytes;
    }

    TempDir folder;
    UtilityImpl utility;
};

TEST_F(UtilityImplTest, CopiesTheWholeFileOverAnyTarget) {
    const std::string source = folder.Write("source.bin", Bytes(5000));
    const struct {
        const char* name;
        const char* target;
        size_t before;  // bytes of an existing target; 0 none
    } rows[] = {
        {"new target", "copy.bin", 0},
        {"longer target", "long.bin", 9000},
        {"shorter target", "short.bin", 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before > 0) {
            // With 9000 old bytes, a copy that did not cut the target would leave 4000 of them
            // behind the 5000 new ones.
            folder.Write(row.target, std::string(row.before, 'x'));
        }
        EXPECT_TRUE(utility.CopyFile(Name(source), Name(folder.File(row.target)), false));
        EXPECT_EQ(folder.Read(row.target), Bytes(5000));
        if (row.before == 0) {
            EXPECT_EQ(FileMode(folder.File(row.target)), 0600u);
        }
    }
    // An empty source gives an empty target.
    const std::string empty = folder.Write("empty.bin", "");
    folder.Write("was-full.bin", "full");
    EXPECT_TRUE(utility.CopyFile(Name(empty), Name(folder.File("was-full.bin")), false));
    EXPECT_EQ(std::filesystem::file_size(folder.File("was-full.bin")), 0u);
}

TEST_F(UtilityImplTest, ACopyThatCannotOrMustNotHappenLeavesTheTarget) {
    const std::string source = folder.Write("source.bin", "source");
    const std::string target = folder.Write("target.bin", "target");
    for (bool failIfExists : {false, true}) {
        // Copying a file onto itself answers with the flag's own value, and the content must
        // survive in both cases.
        EXPECT_EQ(utility.CopyFile(Name(source), Name(source), failIfExists), failIfExists);
        EXPECT_EQ(folder.Read("source.bin"), "source");
    }
    EXPECT_FALSE(utility.CopyFile(Name(source), Name(target), true));
    EXPECT_EQ(folder.Read("target.bin"), "target");
    // The missing source has to be noticed before the target is emptied, or its old content would
    // be lost.
    EXPECT_FALSE(utility.CopyFile(Name(folder.File("missing.bin")), Name(target), false));
    EXPECT_EQ(folder.Read("target.bin"), "target");
    EXPECT_FALSE(utility.CopyFile(Name(source), Name(folder.File("no/such/folder.bin")), false));
}

TEST_F(UtilityImplTest, DeletionNamesAndListing) {
    const std::string file = folder.Write("gone.txt", "x");
    EXPECT_TRUE(utility.DeleteFile(Name(file)));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(utility.DeleteFile(Name(file)));
    EXPECT_EQ(utility.GetHelpProgramName(), Str(L"ZorvoHelp.exe"));
    EXPECT_EQ(utility.GetTutorialProgramName(), Str(L"ZorvoTutorial.exe"));
    EXPECT_FALSE(utility.GetPlatformFlag());

    WriteDataFile("a.lst", "1");
    WriteDataFile("b.txt", "2");
    Array<Str*> listed;
    utility.ListFiles(Str(FakeBridge::DataDir().c_str()), Str(L"*.lst"), listed);
    // UtilityImpl adds nothing to the array, so the single name found below comes from
    // UtilityImplQt.
    EXPECT_EQ(listed.GetCount(), 0);
    UtilityImplQt qt;
    qt.ListFiles(Str(FakeBridge::DataDir().c_str()), Str(L"*.lst"), listed);
    ASSERT_EQ(listed.GetCount(), 1);
    EXPECT_EQ(*listed[0], Str(L"a.lst"));
    listed.DeleteAll();
}

}  // namespace
