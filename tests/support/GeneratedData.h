#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The generated data folder and the generated keyboard fixtures of the build. The build passes
// their folders to the test binaries that read them; where it made none (a build without the
// tools), the tests that need them skip with a message.
namespace zorvo::test {

inline std::string GeneratedDataDir() {
#if defined(ZORVO_TEST_DATA_DIR)
    return ZORVO_TEST_DATA_DIR;
#else
    return {};
#endif
}

// The data folder of the swipe keyboard, beside the data folder.
inline std::string GeneratedSwipeDataDir() {
#if defined(ZORVO_TEST_SWIPE_DATA_DIR)
    return ZORVO_TEST_SWIPE_DATA_DIR;
#else
    return {};
#endif
}

inline std::string GeneratedKeyboardsDir() {
#if defined(ZORVO_TEST_KEYBOARDS)
    return ZORVO_TEST_KEYBOARDS;
#else
    return {};
#endif
}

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
