#pragma once

#include <cstdint>
#include <vector>

#include "dbm/LanguageFormat.h"
#include "runtime/ByteView.h"
#include "runtime/Refusal.h"

namespace zorvo {

// A checked view of a language database image. Binding reads the header, every table offset
// and count, and walks every word entry once, so that nothing read later through the view can
// leave the image: a truncated or corrupt database is refused instead, with what is wrong and
// the offset of the fault.
//
// The view does not own the image. It is plain data: copying it is cheap.

// One decoded word stream entry.
struct QdbEntry {
    uint32_t id = 0;                  // word id, 1 .. wordCount
    uint32_t column = 0;              // letter-pair column
    uint32_t offset = 0;              // byte offset of the entry within the section's word stream
    uint32_t classOffset = 0;         // image offset of the byte that holds the frequency class
    uint16_t rootIndex = 0;           // one-section databases
    uint16_t suffixIndex = 0;         // one-section: below suffixCount a text, else suffixCount + c
    uint8_t freqClass = 0;            // 0..7, or zorvo::qdb::kNoClass
    uint8_t suffixClass = 0;          // 0..7
    uint16_t continuationLength = 0;  // two-section databases: bytes of the continuation list
    uint32_t continuationOffset = 0;  // its image offset
    uint8_t letterCount = 0;
    // The letters as stored, NUL-terminated, a final code 14 dropped: in reading order, except
    // in section 1 of a two-section database, which stores a word from its last letter back
    // (LanguageFormat.md, "Two-section databases").
    uint8_t letters[zorvo::qdb::kMaxWordLetters + 2] = {};
};

class QdbImage {
public:
    static constexpr int kReasonSize = 160;

    struct Section {
        uint16_t rootCount = 0;
        uint16_t suffixCount = 0;
        uint32_t wordCount = 0;
        uint16_t pairWordWrapCount = 0;
        uint16_t pairStreamWrapCount = 0;
        uint16_t rootDeltaLimit = 0;
        uint16_t suffixDeltaLimit = 0;
        uint32_t tables[zorvo::qdb::kSectionTableCount] = {};  // offsets, in record order
        uint32_t columnCount = 0;
        uint32_t streamSize = 0;  // bytes of the word stream (end of the last column)
        uint32_t wordFlagCount = 0;
        uint32_t rootBlockCount = 0;
        uint32_t suffixBlockCount = 0;
    };

    // Checks the image and binds the view to it. A refusal leaves the view empty.
    zorvo::Refusal Bind(zorvo::ByteView file);
    // The same as a yes or no; reason (when given, kReasonSize bytes) receives the refusal as
    // "<what> at offset <n>".
    bool Attach(const uint8_t* data, uint32_t size, char* reason = nullptr);
    void Detach() { *this = QdbImage(); }

    const uint8_t* Data() const { return image.Data(); }
    uint32_t Size() const { return uint32_t(image.Size()); }
    bool IsBound() const { return image.Data() != nullptr; }
    int GetSectionCount() const { return sectionCount; }
    const Section& GetSection(int s) const { return sections[s]; }

    uint16_t GetGroupCount() const { return groupCount; }
    uint16_t GetGroupCodeLimit() const { return groupCodeLimit; }
    const char* GetName() const { return image.StringAt(nameOffset); }
    uint8_t GetCodePage() const { return image.U8(zorvo::qdb::kCodePageOffset); }
    const uint8_t* GetIdentity() const { return Data() + zorvo::qdb::kIdentityOffset; }
    // Null when the database has no first-letter range table.
    const uint8_t* GetFirstLetterRanges() const {
        return firstLetterRanges ? Data() + firstLetterRanges : nullptr;
    }
    uint16_t GetLengthClassBound(int section, int i) const;

    const uint8_t* Table(int s, int which) const { return Data() + sections[s].tables[which]; }
    uint16_t FirstLetterIndex(int s, int c) const;

    // Column queries.
    uint8_t ColumnFirstLetter(int s, uint32_t col) const;
    uint8_t ColumnSecondLetter(int s, uint32_t col) const;
    uint32_t GetPairWordIndex(int s, uint32_t col) const;
    uint32_t GetPairStreamOffset(int s, uint32_t col) const;
    // The index of the last entry of a wrap table that is not above col (0 for an empty table).
    static uint32_t FindWrapIndex(const uint8_t* wrap, uint16_t count, uint32_t col);

    // Texts of one-section databases, appended to out at *length (at most limit letters).
    // A root text is its block letter followed by its entry; a suffix text is given in
    // reading order, a leading code 15 left as it is.
    bool AppendRootText(int s, uint16_t root, uint8_t* out, int* length, int limit) const;
    bool AppendSuffixText(int s, uint16_t suffix, uint8_t* out, int* length, int limit) const;

    // Walks every entry of section s in id order. The visitor returns false to stop early.
    template <typename Visitor>
    void ForEachEntry(int s, Visitor&& visit) const {
        QdbEntry entry;
        WalkState state;
        StartWalk(s, &state);
        while (NextEntry(s, &state, &entry, nullptr)) {
            if (!visit(static_cast<const QdbEntry&>(entry))) {
                return;
            }
        }
    }

private:
    struct WalkState {
        uint32_t column = 0;
        uint32_t pos = 0;
        uint32_t end = 0;
        uint32_t nextId = 1;
        uint16_t rootIdx = 0;
        uint16_t accumulator = 0;
        bool newRoot = true;
        bool started = false;
        // Root text cache: roots ascend within a column, so the next one is found by stepping on.
        uint16_t cachedRoot = 0;
        uint32_t cachedBlock = 0;
        uint32_t cachedEntry = 0;
        // When set (binding), entries are measured instead of assembled: per root and suffix the
        // letter count and the last letter.
        const uint8_t* rootLengths = nullptr;
        const uint8_t* rootLast = nullptr;
        const uint8_t* suffixLengths = nullptr;
        const uint8_t* suffixLast = nullptr;
    };

    zorvo::Refusal CheckHeader();
    zorvo::Refusal CheckCurrentHeader();
    zorvo::Refusal CheckSection(int s);
    zorvo::Refusal CheckColumns(int s);
    zorvo::Refusal CheckRootBlocks(int s);
    zorvo::Refusal CheckSuffixBlocks(int s);
    zorvo::Refusal CheckGroups();
    zorvo::Refusal CheckFirstLetterRanges();
    zorvo::Refusal CheckStream(int s);
    zorvo::Refusal CheckWrittenBytesApart() const;
    void MeasureTexts(int s, std::vector<uint8_t>* rootLengths, std::vector<uint8_t>* rootLast,
                      std::vector<uint8_t>* suffixLengths, std::vector<uint8_t>* suffixLast) const;

    void StartWalk(int s, WalkState* state) const;
    // Decodes the next entry; false at the end or on a corrupt entry, which, when refusal is
    // given, it receives.
    bool NextEntry(int s, WalkState* state, QdbEntry* entry, zorvo::Refusal* refusal) const;
    bool DecodeSingle(int s, WalkState* state, QdbEntry* entry, zorvo::Refusal* refusal) const;
    bool DecodeCompound(int s, WalkState* state, QdbEntry* entry, zorvo::Refusal* refusal) const;
    // Drops a final code 14 and terminates the letters; false when they are too many.
    static bool FinishLetters(QdbEntry* entry, int length);
    bool FindRootEntry(int s, uint16_t root, uint8_t* blockLetter, uint32_t* entry,
                       WalkState* cache = nullptr) const;
    bool AppendRoot(int s, uint16_t root, uint8_t* out, int* length, int limit,
                    WalkState* cache) const;
    bool FindSuffixEntry(int s, uint16_t suffix, uint32_t* entry) const;

    zorvo::ByteView image;
    int sectionCount = 0;
    uint16_t groupCount = 0;
    uint16_t groupCodeLimit = 0;
    uint32_t nameOffset = 0;
    uint32_t firstLetterRanges = 0;
    Section sections[zorvo::qdb::kMaxSections];
};

}  // namespace zorvo
