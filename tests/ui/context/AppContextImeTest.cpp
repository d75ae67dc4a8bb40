/*
 * Checks how the context passes an engine's text calls to the field being edited: where a preedit
 * goes, when the choice widget is wanted, and what the input-mode and choice-bar size queries
 * answer. The tests that loop over settings shut the context down and clear it at the end of each
 * round, because the next round starts a new one through the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/StartedAppContextTest.h"
#include "support/ui/StringEditor.h"

namespace {

using zorvo::test::StringEditor;

// Keeps the attribute record the preedit came with.
class RangeEditor : public StringEditor {
public:
    // Records the range before passing the call on, so a test can compare both the record and the
    // text, which the base class keeps.
    bool SetPreEdit(const ZvPreEditItems& items, const ZvEditRange& range) override {
        ranges.push_back(range);
        return StringEditor::SetPreEdit(items, range);
    }
    std::vector<ZvEditRange> ranges;
};

using AppContextImeTest = zorvo::test::StartedAppContextTest;

TEST_F(AppContextImeTest, ThePreeditGoesToTheEditorWithoutARange) {
    Start();
    ZvPreEditItems items;
    items.append(new ZvPreEditItem(QStringLiteral("hel"), 0));
    // Without an editor nothing happens.
    context->GetIme()->SetPreEdit(items);
    const RefPtr<RangeEditor> editor = new RangeEditor();
    context->SetEditor(ZvAppEditorRef(editor.Get()));
    context->GetIme()->SetPreEdit(items);
    // A single entry also shows that the call made before the editor was set is not replayed
    // later.
    ASSERT_EQ(editor->ranges.size(), 1u);
    EXPECT_EQ(editor->ranges[0], (ZvEditRange{-1, 0, 0}));
    EXPECT_EQ(editor->preEdit, QStringLiteral("hel"));
}

TEST_F(AppContextImeTest, TheChoiceWidgetIsWantedOnlyForAFieldThatShowsItsText) {
    // A missing setting counts as on, but a value that is no boolean, such as sometimes, counts as
    // off.
    const struct {
        const char* settings;
        bool withEditor;
        bool hidden;
        bool wanted;
    } rows[] = {
        {"", true, false, true},
        {"", true, true, false},
        {"", false, false, false},
        {"choice.widget.enable=false\n", true, false, false},
        {"choice.widget.enable=sometimes\n", true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.settings) + (row.withEditor ? " editor" : "") +
                     (row.hidden ? " hidden" : ""));
        Start(row.settings);
        if (row.withEditor) {
            const RefPtr<StringEditor> editor = new StringEditor();
            editor->textHidden = row.hidden;
            context->SetEditor(ZvAppEditorRef(editor.Get()));
        }
        EXPECT_EQ(context->IsChoiceWidgetWanted(), row.wanted);
        context->Shutdown();
        context = nullptr;
    }
}

TEST_F(AppContextImeTest, TheInputModeIsKeptAndTheFlagsAreNone) {
    Start();
    const ZvImeRef ime = context->GetIme();
    EXPECT_EQ(ime->GetInputMode(), 0);
    ime->SetInputMode(3);
    EXPECT_EQ(ime->GetInputMode(), 3);
    EXPECT_EQ(ime->GetImeFlags(), 0);
    // Without a keyboard panel a list is dropped.
    ime->SetCandidateList({}, 0);
}

TEST_F(AppContextImeTest, TheChoiceBarSizeFollowsTheConfiguration) {
    for (const auto& [settings, most] : std::vector<std::pair<std::string, int>>{
             {"choice.max.items=5\n", 5}, {"choice.max.items=0\n", 0}, {"choice.max.items=x\n", 0}}) {
        SCOPED_TRACE(settings);
        // An explicit 0 and a value that is no number, such as x, both read as 0.
        Prepare(settings);
        ASSERT_EQ(context->Init(false), 0);
        EXPECT_EQ(context->GetIme()->GetMaxChoiceItems(), most);
        context->Shutdown();
        context = nullptr;
    }
}

}  // namespace
