#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Str.h"

class ChoiceManager;

// Hears that the choice manager holds a complete new set of choices.
class ChoiceListManagerListener {
public:
    virtual int OnChoicesChanged(ChoiceManager* manager) = 0;
    virtual void OnChoicesUpdated(ChoiceManager* manager) = 0;

protected:
    virtual ~ChoiceListManagerListener() = default;
};

// The model of the word choice list: ordered texts, each with its type. The state machine fills
// it (Clear, the controller's Configure, AddChoice per entry, NotifyListeners); the choice-list
// controllers read it. It knows nothing about drawing. UI thread only.
class ChoiceManager {
public:
    // What a choice is; the controllers branch on these values.
    enum ChoiceType : int32_t {
        kChoicePlain = 0,  // never added; the type of an index out of range
        kChoiceCandidate = 1,
        kChoiceCandidateKind = 2,  // drawn apart in the prediction list
        kChoiceCandidateOther = 3,
        kChoiceSingleKey = 4,
        kChoiceAlternative = 5,
        kChoiceEmoticonImage = 6,  // the text names an image
        kChoiceOffer = 7,
        kChoiceHelpText = 8,
        kChoicePrediction = 9,
    };

    static constexpr int kInitialCapacity = 10;

    ChoiceManager();
    virtual ~ChoiceManager();
    ChoiceManager(const ChoiceManager&) = delete;
    ChoiceManager& operator=(const ChoiceManager&) = delete;

    // Appends a copy of the text, passed through MakeControlCharsVisible first with makeVisible;
    // the caller's text is unchanged. Tells nobody.
    void AddChoice(const Str& text, ChoiceType type, bool makeVisible);
    // Null for an index at or past the count; valid until Clear.
    Str* GetChoice(unsigned index) const;
    // 0 for an index at or past the count.
    ChoiceType GetChoiceType(unsigned index) const;
    int GetCount() const { return texts.GetCount(); }
    // No choice, or exactly one with an empty text.
    bool IsEmpty() const;
    // Every choice goes; the listeners stay. Tells nobody.
    void Clear();

    // Each listener once; removing an unregistered one does nothing.
    void AddListener(ChoiceListManagerListener* listener);
    void RemoveListener(ChoiceListManagerListener* listener);
    // Unless IsEmpty: OnChoicesChanged on every listener, then OnChoicesUpdated on every one, in
    // registration order.
    void NotifyListeners();

private:
    Array<ChoiceListManagerListener*> listeners{kInitialCapacity};
    Array<Str*> texts{kInitialCapacity};
    Array<ChoiceType> types{kInitialCapacity};
};
