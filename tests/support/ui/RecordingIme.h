/*
 * Captures what is sent to an input method face and to touch feedback, so that tests can compare
 * it as plain values. The face copies each preedit and candidate item into its own structs, so
 * later checks don't depend on the items. A new list replaces the one before, while the call
 * counters keep growing.
 */
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ui/engine/AppFeedback.h"
#include "ui/engine/Ime.h"
#include "ui/runtime/RefCounted.h"

namespace zorvo::test {

// An input method face that keeps the last preedit and candidate list it was given and counts
// the calls; the choice bar's size is what the test sets (0: no limit).
class RecordingIme : public IZvIme, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void SetInputMode(int mode) override { inputMode = mode; }
    int GetInputMode() override { return inputMode; }
    int GetImeFlags() override { return 0; }
    // An empty list still counts as a call and leaves preEdit empty, which tells a cleared preedit
    // from one that was never set.
    void SetPreEdit(const ZvPreEditItems& items) override {
        ++preEditCalls;
        preEdit.clear();
        for (const auto& item : items) {
            preEdit.push_back({item->GetText().toStdString(), item->GetKind()});
        }
    }
    void SetCandidateList(const ZvCandidateItems& items, int selected) override {
        ++candidateCalls;
        candidates.clear();
        for (const auto& item : items) {
            // Four bytes are read without a length check, so each item's attributes must point to
            // at least that many.
            const uint8_t* a = item->GetAttributes();
            candidates.push_back({item->GetText().toStdString(), {a[0], a[1], a[2], a[3]}});
        }
        lastSelected = selected;
    }
    int GetMaxChoiceItems() override { return maxChoiceItems; }

    // The candidate texts joined by ", ".
    std::string CandidateTexts() const {
        std::string joined;
        for (const auto& c : candidates) {
            // The separator depends on the text joined so far: "a" and "b" give "a, b", but an
            // empty first text adds none, so "" and "b" give "b".
            joined += (joined.empty() ? "" : ", ") + c.text;
        }
        return joined;
    }
    // Joins without a separator, so "ab" + "c" and "a" + "bc" both give "abc"; compare preEdit
    // itself where the split or the kinds matter.
    std::string PreEditText() const {
        std::string joined;
        for (const auto& p : preEdit) {
            joined += p.text;
        }
        return joined;
    }

    struct PreEdit {
        std::string text;
        int kind;
        bool operator==(const PreEdit& o) const { return text == o.text && kind == o.kind; }
    };
    struct Candidate {
        std::string text;
        std::vector<int> attributes;
    };
    std::vector<PreEdit> preEdit;
    std::vector<Candidate> candidates;
    int preEditCalls = 0;
    int candidateCalls = 0;
    // Stays -1 until the first candidate list arrives.
    int lastSelected = -1;
    int maxChoiceItems = 0;
    int inputMode = 0;
};

// Touch feedback that writes its calls into a list ("feedback 0", "slide false").
class RecordingFeedback : public IZvAppFeedback, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void PlayFeedback(int kind) override { calls.push_back("feedback " + std::to_string(kind)); }
    void PlaySlide(bool other) override {
        calls.push_back(std::string("slide ") + (other ? "true" : "false"));
    }

    std::vector<std::string> calls;
};

}  // namespace zorvo::test
