#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/search/SearchFixture.h"

namespace zorvo::test {

// A word search whose tap alignment reads a hand-made relation table: every letter and digit
// relates to itself only (cost 1), unless a test makes two of them neighbours.
class TapTest : public SearchTest {
protected:
    using TapCandidate = ZVCSearchDB::TapCandidate;

    void SetUp() override {
        Start();
        MakeSearch();
        UseRelations();
    }

    ZVCSearchDB& S() { return *search; }

    // The hand-made table in place of the dictionary's, and the effort switches of class 3.
    void UseRelations() {
        relations.assign(256 * 256, 0);
        for (int c = 'a'; c <= 'z'; ++c) {
            relations[size_t(c)] = ZVCSearchDB::kClassLetter | kKeyboardLetter;
            relations[size_t(c) * 256 + size_t(c)] = ZVCSearchDB::kRelationSameKey | 1;
        }
        for (int c = '0'; c <= '9'; ++c) {
            relations[size_t(c)] = ZVCSearchDB::kClassDigit;
            relations[size_t(c) * 256 + size_t(c)] = ZVCSearchDB::kRelationSameKey | 1;
        }
        relations['\''] = ZVCSearchDB::kClassWordMark;
        relations[size_t('\'') * 256 + '\''] = ZVCSearchDB::kRelationSameKey | 1;
        S().searchState = relations.data();
        S().SetTapEffortSwitches(3);
        Allow(2);
    }
    void Near(char a, char b) {
        relations[uint8_t(a) * 256 + uint8_t(b)] = ZVCSearchDB::kRelationNearKey | 2;
        relations[uint8_t(b) * 256 + uint8_t(a)] = ZVCSearchDB::kRelationNearKey | 2;
    }
    void SetClass(char c, uint8_t flags) { relations[uint8_t(c)] = flags; }
    // The correction allowance of every length.
    void Allow(int corrections) {
        for (auto& table : S().parameters.lengthEditAllowance) {
            for (uint8_t& entry : table) {
                entry = uint8_t(corrections);
            }
        }
    }

    // A record as the enumeration fills the spare one; the next spare follows it.
    uint16_t Candidate(const std::string& text, int freqClass = 0, uint8_t flags = 0) {
        const uint16_t index = S().tapSpareIndex;
        TapCandidate* record = S().tapCandidates.At(index);
        std::memcpy(record->text, text.c_str(), text.size() + 1);
        record->length = uint8_t(text.size());
        record->wordRef = index | TapCandidate::kWholeWordBit;
        record->freqInfo = uint8_t(freqClass);
        record->flags = flags;
        EXPECT_TRUE(S().RenewSpareTapCandidate(uint32_t(text.size())));
        return index;
    }
    TapCandidate* At(uint16_t index) { return S().tapCandidates.At(index); }

    // The typed characters after a key was added (or taken away).
    void Type(const std::string& typed, bool added = true) {
        ByteString letters;
        letters.Assign(reinterpret_cast<const unsigned char*>(typed.data()), int(typed.size()));
        S().SetTypedKeys(letters, int(typed.size()));
        S().tapKeyAdded = added;
    }

    static std::string Text(const TapCandidate* record) {
        return reinterpret_cast<const char*>(record->text);
    }
    static int Kind(uint8_t entry) { return TapCandidate::HistoryKind(entry); }
    static int Position(uint8_t entry) { return TapCandidate::HistoryPosition(entry); }

    static constexpr uint8_t kKeyboardLetter = 0x40;
    static constexpr uint8_t kAlternate = 0x20;
    std::vector<uint8_t> relations;
};

}  // namespace zorvo::test
