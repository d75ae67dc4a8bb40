// The legal notices of the installed languages and of the keyboard window's fonts.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/statemachine/LanguageFixture.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/InputWindowController.h"

namespace zorvo::test {
namespace {

constexpr char kFirstLine[] = "Zorvo keyboard: legal notices\n\n";
// Appears once, ahead of the first notice, and is left out when no notice is found.
constexpr char kHeading[] =
    "This software contains components licensed under the Apache License, Version 2.0:\n\n";

TEST_F(LanguageTest, NoticesComeFromTheLanguagesAndFontsWithPlainNamesOnly) {
    // German gets no notice file and simply adds nothing to the text.
    StartOn("EnglishUS,German", "EnglishUS");
    WriteDataFile("EnglishUS.txt", "english words");
    WriteDataFile("DejaVuSans.txt", "dejavu font");
    // A font name from a layout that climbs out of the data folder reaches no file.
    WriteDataFile("../secret.txt", "not a notice");
    ZVInputWindowController* window = GetObjectFactory()->GetInputWindowController();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->AddFontName(Str(L"DejaVuSans")));
    // The window accepts this name like any other, so it is the collecting that has to leave it
    // out.
    ASSERT_TRUE(window->AddFontName(Str(L"../secret")));

    // Languages come before fonts, and each notice is followed by an empty line.
    EXPECT_EQ(Utf8Of(CollectNoticeTexts()), std::string(kFirstLine) + kHeading +
                                                "english words\n\n"
                                                "dejavu font\n\n");
}

TEST_F(LanguageTest, WithoutNoticeFilesOnlyTheFirstLineIsLeft) {
    // Without an engine even the first line is missing, unlike the case below where an engine runs
    // but finds no notices.
    EXPECT_TRUE(CollectNoticeTexts().IsEmpty()) << "no engine";
    StartOn("EnglishUS", "EnglishUS");
    EXPECT_EQ(Utf8Of(CollectNoticeTexts()), kFirstLine);

    std::unique_ptr<ZVFileManager> manager(NewFileManager());
    // The same language is asked for three times: without a file, with the file but no file
    // manager, and with both. Only the last gives text, so each condition is shown to matter by
    // itself.
    EXPECT_TRUE(ReadLanguageNoticeText(Str(L"EnglishUS"), manager.get()).IsEmpty());
    WriteDataFile("EnglishUS.txt", "words");
    EXPECT_TRUE(ReadLanguageNoticeText(Str(L"EnglishUS"), nullptr).IsEmpty());
    EXPECT_EQ(Utf8Of(ReadLanguageNoticeText(Str(L"EnglishUS"), manager.get())), "words\n\n");
}

}  // namespace
}  // namespace zorvo::test
