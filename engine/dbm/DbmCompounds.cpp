// Compound words and the candidates that fit the end of a trace: the suffixes and last keys of a
// one-section database, which become the word walk's suffix filter, and the continuations of a
// two-section database, which the word walk joins to the heads that allow their groups.

#include <cstring>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"

using namespace zorvo::qdb;

namespace {

constexpr uint8_t kApostrophe = '\'';
constexpr uint8_t kKeyCandidateClass = 7;

// The 1-based position of the last apostrophe of the letters, 0 for none.
uint8_t LastApostrophe(const ByteString& letters) {
    for (int i = letters.GetLength() - 1; i >= 0; --i) {
        if (letters.GetAt(i) == kApostrophe) {
            return uint8_t(i + 1);
        }
    }
    return 0;
}

}  // namespace

// --- collecting -----------------------------------------------------------------------------

int ZVDbm::StartSuffixEnumeration(int key, int secondKey, int keyboard) {
    if (qdbPtr == nullptr) {
        return 0;
    }
    svs[0].suffixKey = key >= 0 && key < kNoKey ? uint8_t(key) : kNoKey;
    suffixKeyLetters.Clear();
    suffixLetterCursor = 0;
    suffixWalkIndex = 0;
    suffixWalkEnd = 0;
    suffixWalkEntry = nullptr;
    if (qdb.GetSectionCount() == 1) {
        return 1;
    }
    const int started = BeginEnumeration(1, key, secondKey, keyboard, false, false, 0, 0);
    return secondKey == kNoKey || secondKey < 0 ? 1 : started;
}

int ZVDbm::EnumerateSuffixes(ZVWordBase& word, int keyboard) {
    int length = 0;
    return NextSuffixKeyPath(word, keyboard, &length) ? 1 : 0;
}

bool ZVDbm::NextSuffixKeyPath(ZVWordBase& word, int keyboard, int* pathLength) {
    *pathLength = 0;
    if (qdbPtr == nullptr) {
        return false;
    }
    SearchVariables& v = svs[0];
    if (v.suffixKey != kNoKey) {
        const uint8_t key = v.suffixKey;
        v.suffixKey = kNoKey;
        const bool offer = qdb.GetSectionCount() == 1 || !IsKeyInKeySet(key);
        AddKeyToKeySet(key);
        CollectKeyChars(keyboard, key, suffixKeyLetters);
        suffixLetterCursor = suffixKeyLetters.GetLength();  // taken from the last
        if (offer && KeyCandidate(word, keyboard, key)) {
            *pathLength = word.pathLength;
            return true;
        }
    }
    if (qdb.GetSectionCount() == 1) {
        return NextSingleSuffix(word, keyboard, pathLength);
    }
    if (RetrieveNextWord(1, word, keyboard, 0, false, true) == 0) {
        return false;
    }
    SearchVariables& continuations = svs[1];
    std::memcpy(continuations.lastKeyPath, word.keyPath, size_t(word.pathLength));
    std::memcpy(continuations.lastKeyCounts, word.keyRepeats, size_t(word.pathLength));
    continuations.lastPathLength = int16_t(word.pathLength);
    SetApostrophePosition(word, false);
    *pathLength = word.pathLength;
    return true;
}

bool ZVDbm::KeyCandidate(ZVWordBase& word, int keyboard, uint8_t key) {
    const Keyboard* k = KeyboardAt(keyboard);
    if (k == nullptr || suffixKeyLetters.GetLength() == 0) {
        return false;
    }
    ClearCandidate(word);
    word.letters.AppendChar(suffixKeyLetters.GetAt(0));
    word.letterCount = 1;
    word.currentClass = word.storedClass = kKeyCandidateClass;
    word.wordId = LastKeyBase() + key;
    word.lastKeyIndex = uint16_t(word.wordId);
    if (qdb.GetSectionCount() == 1) {
        if (!BuildSimplePath(word, *k)) {
            return false;
        }
        word.apostrophePosition = apostropheFlag ? LastApostrophe(word.letters) : 0;
    } else {
        // It stands for the key alone: a path, no letters.
        unlimitedPath.lastPathLength = 0;
        unlimitedPath.pathLimit = 0;
        int16_t sum = 0;
        word.pathLength =
            k->BuildKeyPath(word.letters, word.keyPath, word.keyRepeats, &sum, unlimitedPath, true);
        if (word.pathLength == 0) {
            return false;
        }
        word.keyDistance = uint16_t(sum);
        word.letters.Clear();
        word.letterCount = 0;
    }
    word.cursor = word.pathLength - 1;
    return true;
}

bool ZVDbm::NextSingleSuffix(ZVWordBase& word, int keyboard, int* pathLength) {
    const Keyboard* k = KeyboardAt(keyboard);
    if (k == nullptr) {
        return false;
    }
    const zorvo::QdbImage::Section& sec = qdb.GetSection(0);
    for (;;) {
        if (suffixWalkIndex < suffixWalkEnd) {
            const uint8_t* entry = suffixWalkEntry;
            suffixWalkEntry += 1u + entry[0];
            const uint16_t index = suffixWalkIndex++;
            ClearCandidate(word);
            // As stored: the last letter first.
            word.letters.Assign(entry + 1, entry[0]);
            for (uint8_t dropped : {kDoubledLetter, kDroppedLetter}) {
                const int n = word.letters.GetLength();
                if (n > 0 && word.letters.GetAt(n - 1) == dropped) {
                    word.letters.SetLength(n - 1);
                }
            }
            if (word.letters.GetLength() == 0 || !BuildSimplePath(word, *k)) {
                continue;
            }
            if (word.pathLength > 1 &&
                !KeyBitsAllow(word.keyPath[0], word.keyPath[1], kKeyCandidateClass)) {
                continue;
            }
            word.letterCount = word.letters.GetLength();
            word.wordId = index;
            word.lastKeyIndex = index;
            word.cursor = word.pathLength - 1;
            word.apostrophePosition = apostropheFlag ? LastApostrophe(word.letters) : 0;
            *pathLength = word.pathLength;
            return true;
        }
        if (suffixLetterCursor <= 0) {
            return false;
        }
        // The block of the next kept letter, from the last of the key's letters to the first.
        const uint8_t letter = suffixKeyLetters.GetAt(--suffixLetterCursor);
        const uint8_t* index = qdb.Table(0, kTableSuffixBlocks);
        for (uint32_t b = 0; b < sec.suffixBlockCount; ++b) {
            const uint8_t* record = index + kBlockRecordSize * b;
            if (uint8_t(ReadU16(record + 4)) != letter) {
                continue;
            }
            suffixWalkIndex = ReadU16(record + 2);
            suffixWalkEnd = b + 1 < sec.suffixBlockCount ? ReadU16(record + kBlockRecordSize + 2)
                                                         : sec.suffixCount;
            suffixWalkEntry = qdb.Table(0, kTableSuffixText) + ReadU16(record);
            break;
        }
    }
}

void ZVDbm::CollectCompoundParts(const ZVWordBase& word) {
    if (qdbPtr == nullptr) {
        return;
    }
    if (qdb.GetSectionCount() == 1) {
        if (word.wordId >= 0) {
            svs[0].suffixBits.Set(uint32_t(word.wordId));
        }
        return;
    }
    if (word.continuationLength == 0 ||
        uint64_t(word.continuationOffset) + word.continuationLength > qdb.Size()) {
        return;
    }
    const uint8_t* list = qdbPtr + word.continuationOffset;
    for (const uint8_t *p = list, *end = list + word.continuationLength; p < end;) {
        const uint32_t group = ReadPackedItem(&p, nullptr);
        if (group >= qdb.GetGroupCount()) {
            continue;
        }
        while (uint32_t(groupLists.GetCount()) <= group) {
            groupLists.Append(nullptr);
        }
        Array<const ZVWordBase*>*& members = groupLists[int(group)];
        if (members == nullptr) {
            members = new Array<const ZVWordBase*>();
        }
        members->Append(&word);
    }
}

void ZVDbm::ClearCompoundGroups() {
    for (int g = 0; g < groupLists.GetCount(); ++g) {
        delete groupLists[g];
    }
    groupLists.Clear();
    svs[0].suffixBits.Zero();
    svs[0].useGroupTables = 0;
    headActive = false;
    memberIndex = -1;
}

// --- compounds ------------------------------------------------------------------------------

int ZVDbm::NextCompound(ZVWordBase& word, int keyboard, bool fresh, bool includeHidden) {
    const Keyboard* k = KeyboardAt(keyboard);
    for (;;) {
        if (fresh || !headActive) {
            fresh = false;
            headActive = false;
            if (RetrieveNextWord(0, headWord, keyboard, 0, includeHidden, true) == 0) {
                return 0;
            }
            headActive = true;
            memberIndex = -1;
            const bool walk =
                compoundsEnabled != 0 && headWord.source == 0 && headWord.continuationLength > 0;
            continuationCursor = walk ? qdbPtr + headWord.continuationOffset : nullptr;
            continuationEnd = walk ? continuationCursor + headWord.continuationLength : nullptr;
            if (OfferHeadAlone(word)) {
                return 1;
            }
        }
        const ZVWordBase* member = NextGroupMember(keyboard);
        if (member == nullptr) {
            headActive = false;
            continue;
        }
        if (k != nullptr && JoinCompound(*member, *k, word)) {
            return 1;
        }
    }
}

bool ZVDbm::OfferHeadAlone(ZVWordBase& word) {
    const ZVWordBase& head = headWord;
    const SearchVariables& v = svs[0];
    if (head.storedClass == kNoClass || head.pathLength == 0) {
        return false;
    }
    const bool unbounded =
        v.distanceMax == 0 || (apostropheFlag && head.letters.Find(kApostrophe) >= 0);
    if (!unbounded && (head.keyDistance < v.distanceMin || head.keyDistance > v.distanceMax)) {
        return false;
    }
    // Its last key with itself when that repeats, else with the key before; a word on one key
    // has no pair to judge.
    const int n = head.pathLength;
    const uint8_t last = head.keyPath[n - 1];
    if (head.keyRepeats[n - 1] > 0 || n > 1) {
        const uint8_t before = head.keyRepeats[n - 1] > 0 ? last : head.keyPath[n - 2];
        if (!KeyBitsAllow(last, before, head.currentClass)) {
            return false;
        }
    }
    CopyWordFields(head, word);
    const int raise = head.currentClass <= 5 && head.letterCount > 5 ? 5 : 7;
    word.currentClass = uint8_t(head.currentClass + raise);
    word.step = 1;
    word.lastKeyIndex = uint16_t(LastKeyBase() + last);
    word.continuationLength = 0;
    SearchVariables& heads = svs[0];
    std::memcpy(heads.lastKeyPath, head.keyPath, size_t(n));
    std::memcpy(heads.lastKeyCounts, head.keyRepeats, size_t(n));
    heads.lastPathLength = int16_t(n);
    return true;
}

const ZVWordBase* ZVDbm::NextGroupMember(int keyboard) {
    for (;;) {
        if (headWord.letterCount > svs[0].compoundHeadMax) {
            return nullptr;
        }
        if (memberIndex < 0) {
            if (continuationCursor == nullptr || continuationCursor >= continuationEnd) {
                return nullptr;
            }
            currentGroup = ReadPackedItem(&continuationCursor, &groupClass);
            memberIndex = 0;
        }
        if (svs[0].useGroupTables) {
            if (currentGroup >= qdb.GetGroupCount()) {
                memberIndex = -1;
                continue;
            }
            const uint8_t* members = nullptr;
            uint16_t count = 0;
            GetOffsetTableSlice(int(currentGroup), &members, &count);
            if (memberIndex >= count) {
                memberIndex = -1;
                continue;
            }
            const uint16_t id = ReadU16(members + 2 * memberIndex++);
            const Keyboard* k = KeyboardAt(keyboard);
            if (k == nullptr || FetchSection1Word(id, continuationWord) == 0) {
                continue;
            }
            unlimitedPath.lastPathLength = 0;
            unlimitedPath.pathLimit = 0;
            int16_t sum = 0;
            continuationWord.pathLength =
                k->BuildKeyPath(continuationWord.letters, continuationWord.keyPath,
                                continuationWord.keyRepeats, &sum, unlimitedPath, true);
            continuationWord.keyDistance = uint16_t(sum);
            if (continuationWord.pathLength == 0) {
                continue;
            }
            return &continuationWord;
        }
        const Array<const ZVWordBase*>* list = currentGroup < uint32_t(groupLists.GetCount())
                                                   ? groupLists[int(currentGroup)]
                                                   : nullptr;
        if (list == nullptr || memberIndex >= list->GetCount()) {
            memberIndex = -1;
            continue;
        }
        return (*list)[memberIndex++];
    }
}

bool ZVDbm::JoinCompound(const ZVWordBase& member, const Keyboard& keyboard, ZVWordBase& word) {
    const ZVWordBase& head = headWord;
    const SearchVariables& v = svs[0];
    if (head.letters.GetLength() + member.letters.GetLength() > kMaxWordLetters ||
        head.pathLength == 0 || member.pathLength == 0) {
        return false;
    }
    // The member's path is stored from its last key back: its first key in reading order is
    // the last one.
    const uint8_t headLast = head.keyPath[head.pathLength - 1];
    const uint8_t memberFirst = member.keyPath[member.pathLength - 1];
    const int gap = headLast == memberFirst
                        ? keyboard.GetRepeatDistance()
                        : keyboard.GetKeyPairDistance(headLast, memberFirst, true);
    const uint32_t sum = uint32_t(head.keyDistance) + member.keyDistance + uint32_t(gap);
    const bool unbounded =
        v.distanceMax == 0 || (apostropheFlag && (head.letters.Find(kApostrophe) >= 0 ||
                                                  member.letters.Find(kApostrophe) >= 0));
    if (!unbounded && (sum < v.distanceMin || sum > v.distanceMax)) {
        return false;
    }
    if (member.pathLength == 1 && member.keyRepeats[0] == 0 &&
        !KeyBitsAllow(memberFirst, headLast, head.currentClass)) {
        return false;
    }
    CopyCandidateWord(head, member, word);
    word.keyDistance = uint16_t(sum);
    return true;
}

void ZVDbm::CopyCandidateWord(const ZVWordBase& head, const ZVWordBase& member, ZVWordBase& word) {
    CopyWordFields(head, word);
    // The member in reading order behind the head; its first key merges into the head's last
    // when they are the same key.
    for (int i = member.letters.GetLength() - 1; i >= 0; --i) {
        word.letters.AppendChar(member.letters.GetAt(i));
    }
    word.letterCount = word.letters.GetLength();
    int n = head.pathLength;
    word.joinedFlag = 0;
    for (int i = member.pathLength - 1; i >= 0; --i) {
        const uint8_t key = member.keyPath[i];
        if (i == member.pathLength - 1 && n > 0 && word.keyPath[n - 1] == key) {
            word.keyRepeats[n - 1] = uint8_t(word.keyRepeats[n - 1] + member.keyRepeats[i] + 1);
            word.joinedFlag = 1;
            continue;
        }
        word.keyPath[n] = key;
        word.keyRepeats[n] = member.keyRepeats[i];
        ++n;
    }
    word.pathLength = n;
    word.kind = ZVWordBase::kKindCompound;
    word.cursor = head.letters.GetLength();
    word.step = uint16_t(member.letters.GetLength());
    word.groupNumber = uint16_t(currentGroup);
    word.storedClass = groupClass;
    const int memberClass =
        member.continuationLength > 0 &&
                uint64_t(member.continuationOffset) + member.continuationLength <= qdb.Size()
            ? FindGroupClass(qdbPtr + member.continuationOffset, member.continuationLength,
                             currentGroup)
            : -1;
    word.currentClass = uint8_t(groupClass + (memberClass > 0 ? memberClass : 0));
    word.enumerationValues[kCompoundMemberValue] = member.wordId;
    word.lastKeyIndex = uint16_t(LastKeyBase() + word.keyPath[n - 1]);
    SetApostrophePosition(word, false);
}
