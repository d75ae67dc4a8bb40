/*
 * Runs the bridge's editor functions against the fake bridge's text model and compares the field
 * after each step. The first test is one chain of edits: each row starts from the text, cursor,
 * preedit and clipboard the row before it left. The second checks the answers given off the UI
 * thread and without focus, where the functions fall back to fixed values and leave the field
 * alone.
 */
#include "runtime/qt/host/EditorModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "runtime/Bridge.h"
#include "support/fakes/FakeBridge.h"

namespace {

using zorvo::EditorModel;

// The editor functions of the bridge on the text model, one edit after another from a field
// "one two|".
TEST(EditorModelTest, TheEditorFunctionsEditTheFieldAsAFieldDoes) {
    FakeBridgeScope bridge;
    EditorModel& model = FakeBridge::Editor();
    const struct {
        const char* name;
        std::function<void()> edit;
        // The cursor is shown as |, the preedit in round brackets and the selection in square
        // ones.
        const char* field;
    } rows[] = {
        {"insert at the cursor", [] { InsertEditorText(Str(L" three")); }, "one two three|"},
        {"a range as preedit", [] { EditEditorRangeAsPreEdit(4, 7); }, "one (two)| three"},
        {"backspace in the preedit", [] { SendVirtualKey(8, 0, 0, 0, 0, 3); }, "one (tw)| three"},
        {"the commit replaces the preedit", [] { InsertEditorText(Str(L"six")); },
         "one six| three"},
        {"a preedit is committed by a selection change",
         [] {
             const Str items[] = {Str(L"x"), Str(L"y")};
             const int kinds[] = {0, 1};
             // The items are joined into one preedit "xy" behind "six". The selection change then
             // keeps its text and ends only its preedit state, giving "sixxy".
             SetPreEditItems(items, kinds, 2);
             SetEditorSelection(0, 3);
         },
         "[one] sixxy three"},
        {"a commit replaces the selection", [] { CommitEditorCharacter('1', 0); },
         "1| sixxy three"},
        {"count characters from the cursor", [] { CommitEditorText(6, Str(L" seven")); },
         "1 seven| three"},
        {"a negative count reaches back", [] { CommitEditorText(-5, Str(L"ten")); },
         "1 ten| three"},
        {"word backspace", [] { SendVirtualKey(244, 0, 0, 0, 0, 3); }, "1 | three"},
        {"word delete", [] { SendVirtualKey(253, 0, 0, 0, 0, 1); }, "1 |"},
        {"a release edits nothing", [] { SendVirtualKey(8, 0, 0, 0, 0, 2); }, "1 |"},
        {"return and space",
         [] {
             SendVirtualKey(13, 0, 0, 0, 0, 3);
             SendVirtualKey(32, 0, 0, 0, 0, 3);
         },
         "1 \n |"},
        {"home", [] { SendVirtualKey(36, 0, 0, 0, 0, 3); }, "|1 \n "},
        {"select all and cut",
         [] {
             EditorClipboardCommand('A');
             EditorClipboardCommand('X');
         },
         "|"},
        {"paste twice",
         [] {
             EditorClipboardCommand('V');
             EditorClipboardCommand('V');
         },
         "1 \n 1 \n |"},
        {"the preedit cleared without committing",
         [] {
             const Str items[] = {Str(L"gone")};
             SetPreEditItems(items, nullptr, 1);
             SetPreEditItems(nullptr, nullptr, 0);
         },
         "1 \n 1 \n |"},
    };
    // CommitEditorText counts from the cursor: in "1| sixxy three" the 6 takes " sixxy", and in "1
    // seven| three" the -5 takes "seven".
    model.SetText(Str(L"one two"));
    for (const auto& row : rows) {
        row.edit();
        EXPECT_EQ(model.Describe(), row.field) << row.name;
    }
    // Every SendVirtualKey call of the table counts, including the release that edited nothing;
    // the commit and clipboard calls do not.
    EXPECT_EQ(model.KeyEvents().size(), 7u);
}

TEST(EditorModelTest, EditorFunctionsAnswerWithoutAFieldAndOffTheUiThread) {
    FakeBridgeScope bridge;
    EditorModel& model = FakeBridge::Editor();
    // The 2 puts the cursor behind "te", which the description at the end confirms.
    model.SetText(Str(L"text"), 2);
    model.SetEditorId(7);
    model.SetFieldAttribute(0, 1);
    EXPECT_EQ(GetEditorId(), 7);
    EXPECT_EQ(GetEditorFieldInfo(0), 1);
    EXPECT_EQ(GetEditorCapitalization(0), EditorModel::kCapitalsSentences);
    EXPECT_EQ(GetEditorCapitalization(1), 0);
    int id = 0;
    int info = -1;
    // The starting values 0 and -1 differ from the expected 1 and 0, so the thread must really
    // have got those answers. The join comes before the checks because the lambda writes through
    // references.
    std::thread other([&id, &info] {
        id = GetEditorId();
        info = GetEditorFieldInfo(0);
    });
    other.join();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(info, 0);

    model.SetFocused(false);
    int start = 0;
    int end = 0;
    GetEditorSelection(start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    Str text(L"kept");
    int cursor = 0;
    GetEditorText(text, cursor);
    EXPECT_EQ(text, Str(L"kept"));
    EXPECT_EQ(cursor, -1);
    // This text is dropped and not kept for later: once focus returns, the field still reads
    // "te|xt".
    InsertEditorText(Str(L"lost"));
    EXPECT_EQ(EditEditorRangeAsPreEdit(0, 1), 0);
    EXPECT_EQ(GetEditorId(), 1);
    EXPECT_EQ(GetEditorFieldInfo(0), 0);
    model.SetFocused(true);
    EXPECT_EQ(model.Describe(), "te|xt");
    // A range the text does not hold is not taken.
    EXPECT_EQ(EditEditorRangeAsPreEdit(3, 9), 0);
    // The range 3 to 9 runs past the four characters and 3 to 2 is reversed; both answer 0.
    EXPECT_EQ(EditEditorRangeAsPreEdit(3, 2), 0);
}

}  // namespace
