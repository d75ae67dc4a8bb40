#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The generated data folder and the generated keyboard fixtures of the build. Each test binary
// gets its build's folders in a source file of its own that the build generates
// (zorvo_test_paths in tests/CMakeLists.txt): absolute paths in the compile command of every
// test file would keep the compiler cache from serving a clone in another folder. Where the
// build made no folder (a build without the tools) the text is empty, and the tests that need it
// skip with a message.
namespace zorvo::test {

std::string GeneratedDataDir();
// The data folder of the swipe keyboard, beside the data folder.
std::string GeneratedSwipeDataDir();
std::string GeneratedKeyboardsDir();
// tests/fixtures of the sources.
std::string FixturesDir();

inline bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace zorvo::test

// In a test or its fixture's SetUp: skips the test when the build generated no data folder.
#define ZORVO_SKIP_WITHOUT_GENERATED_DATA()                            \
    do {                                                               \
        if (!zorvo::test::IsFolder(zorvo::test::GeneratedDataDir())) { \
            GTEST_SKIP() << "this build generated no data folder";     \
        }                                                              \
    } while (false)

// The same for the swipe keyboard's data folder.
#define ZORVO_SKIP_WITHOUT_GENERATED_SWIPE_DATA()                           \
    do {                                                                    \
        if (!zorvo::test::IsFolder(zorvo::test::GeneratedSwipeDataDir())) { \
            GTEST_SKIP() << "this build generated no swipe data folder";    \
        }                                                                   \
    } while (false)

// The same for the generated keyboard fixtures, which also need the data folder.
#define ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS()                            \
    do {                                                                    \
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();                                \
        if (!zorvo::test::IsFolder(zorvo::test::GeneratedKeyboardsDir())) { \
            GTEST_SKIP() << "this build generated no keyboard fixtures";    \
        }                                                                   \
    } while (false)
