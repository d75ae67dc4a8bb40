/*
 * Orders word records by their letters, recycles them through a pool and reads word lists within
 * bounds. GetWord hands out the last pooled record or makes one; returned records pass through
 * ReturnWordLocked, which keeps or deletes them. The free list, counters and keep limit are shared
 * between threads and touched only with the mutex held.
 */
#include "runtime/Word.h"

#include <algorithm>
#include <cstring>

#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"

namespace {

// The flag of a word's choice flags that every handed-out word starts without.
constexpr int kResetChoiceFlag = 4;

}  // namespace

uint8_t ZVWord::GetLetterAtKeyIndex(int k) const {
    // Takes the further letters of each position off k, turning a letter position into a path
    // position. For hello, with path h e l o and repeats 0 0 1 0, k = 4 drops to 3 at i = 2 and
    // reads o.
    for (int i = 0; k > i && i < DEFAULT_WORD_SIZE; ++i) {
        k -= keyRepeats[i];
    }
    return k >= 0 && k < DEFAULT_WORD_SIZE ? keyPath[k] : 0;
}

int ZVWord::Compare(const unsigned char* bytes, int length) const {
    // A negative length on either side counts as empty: nothing is read.
    const int own = std::max(letters.GetLength(), 0);
    const int other = std::max(length, 0);
    const int common = std::min(own, other);
    // An empty side skips memcmp, so its data pointer may be null. For ab against abc, 2 bytes tie
    // and the shorter length gives -1.
    const int order = common <= 0 ? 0 : std::memcmp(letters.GetData(), bytes, size_t(common));
    if (order != 0) {
        return order < 0 ? -1 : 1;
    }
    return own == other ? 0 : (own < other ? -1 : 1);
}

int ZVWord::Compare(const char* text) const {
    return Compare(reinterpret_cast<const unsigned char*>(text),
                   static_cast<int>(std::strlen(text)));
}

WordPool::WordPool() {
    SetLimit(kDefaultKeepLimit);
}

WordPool::~WordPool() {
    ZVMutexLocker lock(mutex);
    for (int i = 0; i < freeList.GetCount(); ++i) {
        ++deletedCount;
        --liveCount;
        delete freeList[i];
    }
    freeList.Clear();
}

ZVWord* WordPool::GetWord(int /*reason*/) {
    ZVWord* word;
    {
        ZVMutexLocker lock(mutex);
        if (freeList.GetCount() > 0) {
            word = freeList.TakeAt(freeList.GetCount() - 1);
        } else {
            word = new ZVWord;
            // Numbered under the lock, so no two new records share an id.
            word->poolId = nextId++;
            ++liveCount;
        }
    }
    // No other thread holds the word now.
    word->letters.Clear();
    word->literalLength = 0;
    word->choiceFlags[kResetChoiceFlag] = 0;
    word->reserved = 0;
    word->wordId = ZVWordBase::kWordIdUnchecked;
    word->editKind = 0;
    word->editByte = 0;
    word->displayFlags = 0;
    return word;
}

void WordPool::ReturnWord(ZVWord* word, bool deleteNow, int /*releaseCode*/) {
    ZVMutexLocker lock(mutex);
    ReturnWordLocked(word, deleteNow);
}

void WordPool::ReturnWordLocked(ZVWord* word, bool deleteNow) {
    if (word == nullptr) {
        return;
    }
    // A word already in the pool stays there once; deleting it would leave the pool holding
    // a freed record.
    for (int i = 0; i < freeList.GetCount(); ++i) {
        // Records match by pool id, not address: a caller that copied a whole ZVWord must restore
        // its own id before returning it.
        if (freeList[i]->poolId == word->poolId) {
            return;
        }
    }
    // At a limit of 55, the 56th idle record is deleted; 0 keeps none.
    if (deleteNow || static_cast<uint32_t>(freeList.GetCount()) >= keepLimit) {
        ++deletedCount;
        delete word;
        --liveCount;
        return;
    }
    freeList.Append(word);
}

void WordPool::ReturnWords(WordArray& words) {
    ZVMutexLocker lock(mutex);
    for (int i = 0; i < words.GetCount(); ++i) {
        ReturnWordLocked(words[i], false);
    }
    words.Clear();
}

void WordPool::SetLimit(unsigned limit) {
    ZVMutexLocker lock(mutex);
    // Lowering the limit deletes nothing here; surplus records stay until GetWord takes them.
    keepLimit = limit;
}

int WordPool::GetLiveCount() const {
    ZVMutexLocker lock(mutex);
    return liveCount;
}

int WordPool::GetDeletedCount() const {
    ZVMutexLocker lock(mutex);
    return deletedCount;
}

int WordPool::GetPooledCount() const {
    ZVMutexLocker lock(mutex);
    return freeList.GetCount();
}

int16_t GetWordListCount(const WordArray* words) {
    return words == nullptr ? 0 : static_cast<int16_t>(words->GetCount());
}

ZVWord* GetWordAtClamped(const WordArray* words, int index) {
    ZVEngineHost* stateMachine = GetEngineHost();
    if (stateMachine == nullptr || GetDbm() == nullptr || !stateMachine->IsAnalyzerRunning()) {
        return nullptr;
    }
    int count = GetWordListCount(words);
    if (count <= 0) {
        return nullptr;
    }
    // With 5 words, index -3 reads entry 0 and index 9 entry 4.
    if (index < 0) {
        index = 0;
    } else if (index >= count) {
        index = count - 1;
    }
    return (*words)[index];
}
