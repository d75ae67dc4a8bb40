/*
 * Keeps the word choices as two parallel arrays, texts and types, which AddChoice grows together
 * and Clear empties together, so one index serves both. The texts are heap copies owned here, and
 * the destructor frees them through Clear. Once a new set is complete, NotifyListeners tells the
 * registered listeners in two passes.
 */
#include "statemachine/ChoiceManager.h"

#include "runtime/CharClass.h"

ChoiceManager::ChoiceManager() = default;

ChoiceManager::~ChoiceManager() {
    Clear();
}

void ChoiceManager::AddChoice(const Str& text, ChoiceType type, bool makeVisible) {
    Str* copy = new Str(text);
    if (makeVisible) {
        MakeControlCharsVisible(*copy);
    }
    texts.Append(copy);
    types.Append(type);
}

Str* ChoiceManager::GetChoice(unsigned index) const {
    // A negative int passed as index becomes a huge unsigned value and so gives null as well.
    return index < static_cast<unsigned>(texts.GetCount()) ? texts[static_cast<int>(index)]
                                                           : nullptr;
}

ChoiceManager::ChoiceType ChoiceManager::GetChoiceType(unsigned index) const {
    return index < static_cast<unsigned>(types.GetCount()) ? types[static_cast<int>(index)]
                                                           : kChoicePlain;
}

bool ChoiceManager::IsEmpty() const {
    const int count = texts.GetCount();
    // GetCount can therefore be 1 while this is true, and NotifyListeners then stays silent.
    return count == 0 || (count == 1 && texts[0]->IsEmpty());
}

void ChoiceManager::Clear() {
    texts.DeleteAll();
    types.Clear();
}

void ChoiceManager::AddListener(ChoiceListManagerListener* listener) {
    if (listeners.Find(listener) < 0) {
        listeners.Append(listener);
    }
}

void ChoiceManager::RemoveListener(ChoiceListManagerListener* listener) {
    const int at = listeners.Find(listener);
    if (at >= 0) {
        listeners.RemoveAt(at);
    }
}

void ChoiceManager::NotifyListeners() {
    if (IsEmpty()) {
        return;
    }
    // A listener may add or drop listeners while it is told; the count is read anew each step.
    for (int i = 0; i < listeners.GetCount(); ++i) {
        listeners[i]->OnChoicesChanged(this);
    }
    for (int i = 0; i < listeners.GetCount(); ++i) {
        listeners[i]->OnChoicesUpdated(this);
    }
}
