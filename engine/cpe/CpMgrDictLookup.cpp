/*
 * Turns a typed token into the prediction's word ids and turns such ids back into dictionary
 * words. LookupWord trims the token and tries it whole through MulticaseDatabaseLookup; if that
 * fails, it cuts pieces off the end with the dictionary's record search and looks up each piece
 * the same way. In the other direction, GetFrequencyClass and GetWordById share FetchWord, which
 * picks the dictionary by comparing the id with udbBase. Both directions must therefore work with
 * the same two bases, and an id stays meaningful only while they do not change.
 */
#include "cpe/CpMgrDictLookup.h"

#include <cstdlib>
#include "cpe/LM.h"

#include "cpe/Log.h"
#include "dbm/Dbm.h"
#include "runtime/CaseMap.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ScriptText.h"
#include "runtime/Word.h"

namespace {

// Judges only the ends of a token: a leading apostrophe stays, and characters in the middle are
// not tested.
bool IsKeptChar(wchar_t c) {
    return c == L'\'' || IsLetterOrDigitChar(c) || IsSentenceEndChar(c);
}

void LogUtf8(CPE::ILog* log, int level, const char* format, const Str& text) {
    if (log == nullptr) {
        return;
    }
    // ToUtf8 hands over a buffer to be freed here; when it is null, an empty text is logged and
    // free does nothing.
    char* utf8 = text.ToUtf8(nullptr, -1);
    log->Log(level, format, utf8 != nullptr ? utf8 : "");
    free(utf8);
}

// Shown with a capital first letter and no other: "I", "America".
bool HasInitialCapitalOnly(const Str& text) {
    if (text.GetLength() == 0 || !IsUpperChar(text.GetAt(0))) {
        return false;
    }
    for (int i = 1; i < text.GetLength(); ++i) {
        if (IsUpperChar(text.GetAt(i))) {
            return false;
        }
    }
    return true;
}

// The word of the text's letters, the entry whose case matches the token's first: "I" is not
// the letter "i", nor "Polish" "polish".
int FindOfCase(ZVDbm* dbm, const Str& text, bool initialCapital, int32_t* id) {
    ByteString letters;
    if (!WordToByteString(text, letters, false, CurrentCharset)) {
        *id = 0;
        return ZVDbm::kWordNotFound;
    }
    return dbm->FindWordOfCase(letters, initialCapital, id);
}

}  // namespace

bool CpMgrDictLookup::MulticaseDatabaseLookup(Str word, ZVDbm* dbm, uint32_t* ids, int index) {
    if (log != nullptr) {
        log->Log(2, "\tMulticaseDatabaseLookup(...)\n");
    }
    // Taken from the word as typed and used for all three tries, so "America" still asks for the
    // capitalised entry when its letters are looked up as "america".
    const bool initialCapital = HasInitialCapitalOnly(word);
    auto lookUp = [&](const Str& text, const char* qdbLine, const char* udbLine) {
        int32_t i = 0;
        int found = FindOfCase(dbm, text, initialCapital, &i);
        if (found == ZVDbm::kWordInLanguageDb) {
            ids[index] = qdbBase + uint32_t(i);
            if (log != nullptr) {
                log->Log(1, qdbLine, int(ids[index]));
            }
            return true;
        }
        if (found == ZVDbm::kWordInUserDb) {
            ids[index] = udbBase + uint32_t(i);
            if (log != nullptr) {
                log->Log(1, udbLine, int(ids[index]));
            }
            return true;
        }
        return false;
    };
    int32_t i = 0;
    int found = FindOfCase(dbm, word, initialCapital, &i);
    if (found == ZVDbm::kWordInLanguageDb) {
        ids[index] = qdbBase + uint32_t(i);
        if (log != nullptr) {
            log->Log(1, "\t\treturning qdb Id = %d\n", int(ids[index]));
        }
        return true;
    }
    if (found == ZVDbm::kWordInUserDb) {
        ids[index] = udbBase + uint32_t(i);
        if (log != nullptr) {
            log->Log(1, "\t\treturning udb Id = %d/%d\n", int(i), int(ids[index]));
        }
        return true;
    }
    // Only the first and last characters count, so "3.14" is a number and "1st" is not. The
    // dictionaries are asked first, so an entry that looks like a number keeps its own id.
    if (word.GetLength() > 0 && IsDigitChar(word.GetAt(0)) && IsDigitChar(word.GetLastChar())) {
        if (log != nullptr) {
            log->Log(1, "\t\treturning number ID\n");
        }
        ids[index] = CPE::kNumberId;
        return true;
    }
    if (log != nullptr) {
        log->Log(1, "\t\tnot in DB and not number, trying other casings.\n");
    }
    Str lower = word;
    lower.ChangeCase(false);
    if (lookUp(lower, "\t\tlowercased - returning qdb Id = %d\n",
               "\t\tlowercased - returning udb Id = %d\n")) {
        return true;
    }
    if (lower.GetLength() > 0) {
        Str initial = lower;
        initial.SetAt(0, ToUpperChar(word.GetAt(0), CurrentCharset));
        if (lookUp(initial, "\t\tcap init - returning qdb Id = %d\n",
                   "\t\tcap init - returning udb Id = %d\n")) {
            return true;
        }
    }
    ids[index] = CPE::kNoWordId;
    return false;
}

// The ids come out last piece first. In a 7-character token, a hit on characters 4 to 6 fills
// ids[0], and the search goes on from character 3. An unknown piece ends the list with kNoWordId,
// which is included in the count.
int CpMgrDictLookup::LookupWord(const wchar_t* text, uint32_t* ids, int maxCount) {
    if (text == nullptr || ids == nullptr || maxCount <= 0) {
        return 0;
    }
    Str token(text);
    int start = 0;
    int end = token.GetLength();
    while (start < end && !IsKeptChar(token.GetAt(start))) {
        ++start;
    }
    while (end > start && !IsKeptChar(token.GetAt(end - 1))) {
        --end;
    }
    // A run of sentence ends shrinks to one: "cat..." becomes "cat.", and "..." becomes ".".
    while (end - start >= 2 && IsSentenceEndChar(token.GetAt(end - 1)) &&
           IsSentenceEndChar(token.GetAt(end - 2))) {
        --end;
    }
    token = token.Mid(start, end - start);
    // A lone character other than a digit gets a blank after it; the sentence-end test below
    // relies on this two-character form.
    if (token.GetLength() == 1 && !IsDigitChar(token.GetAt(0))) {
        token.AppendChar(L' ');
    }
    if (token.GetLength() == 0) {
        return 0;
    }
    LogUtf8(log, 1, "CpMgrDictLookup(%s)\n", token);
    if (token.GetLength() == 2 && IsSentenceEndChar(token.GetAt(0)) && token.GetAt(1) == L' ') {
        ids[0] = CPE::kSentenceStartId;
        return 1;
    }
    ZVDbm* dbm = Dbm();
    if (dbm == nullptr) {
        ids[0] = CPE::kNoWordId;
        return 1;
    }
    // On failure this has already written kNoWordId to ids[0]; the loop below overwrites it.
    if (MulticaseDatabaseLookup(token, dbm, ids, 0)) {
        return 1;
    }
    int pieceEnd = token.GetLength() - 1;
    int index = 0;
    // The loop ends because each pass returns, shortens the token to pieceStart, or drops the
    // sentence end, which can happen only while index is 0. After each pass that continues,
    // pieceEnd is again the token's last position.
    for (;;) {
        int pieceStart = 0;
        int foundEnd = pieceEnd;
        uint16_t record = dbm->FindRecordWord(token, pieceEnd, &pieceStart, &foundEnd, false);
        if (record == 0xFFFF) {
            if (pieceEnd >= 0 && pieceEnd < token.GetLength() &&
                IsDigitChar(token.GetAt(pieceEnd))) {
                // A trailing digit with no record makes the rest of the token one number, and
                // whatever stands before it is not looked at.
                ids[index] = CPE::kNumberId;
                return index + 1;
            }
            // For "cat." without a record, ids[0] becomes the sentence start and the search
            // repeats on "cat" with index 1, so the word lands in ids[1].
            if (index == 0 && IsSentenceEndChar(token.GetLastChar())) {
                ids[0] = CPE::kSentenceStartId;
                token.DropRight(1);
                --pieceEnd;
                index = 1;
                if (token.GetLength() == 0 || maxCount == 1) {
                    return 1;
                }
                continue;
            }
            // What is left may be a dictionary word that the record does not hold ("cat." of
            // a pasted text): looked up whole rather than lost.
            if (index > 0 && pieceEnd >= 0 &&
                MulticaseDatabaseLookup(token.Left(pieceEnd + 1), dbm, ids, index)) {
                return index + 1;
            }
            ids[index] = CPE::kNoWordId;
            return index + 1;
        }
        if (pieceStart < 0 || foundEnd < pieceStart || foundEnd >= token.GetLength()) {
            ids[index] = CPE::kNoWordId;  // a record hit that does not lie in the token
            return index + 1;
        }
        Str piece = token.Mid(pieceStart, foundEnd - pieceStart + 1);
        // Cuts at the start of the piece, so characters between foundEnd and the old end go with
        // it.
        token.Truncate(pieceStart);
        if (!MulticaseDatabaseLookup(piece, dbm, ids, index)) {
            return index + 1;
        }
        pieceEnd = pieceStart - 1;
        ++index;
        // Stops before index reaches maxCount, as the next pass would write past the caller's
        // array.
        if (token.GetLength() == 0 || index >= maxCount) {
            return index;
        }
    }
}

ZVDbm* CpMgrDictLookup::Dbm() const {
    return fixedDbm != nullptr ? fixedDbm : GetDbm();
}

// With the initial bases, id 10 is language word 6 and id 1000010 is user word 6. The caller must
// rule out ids below qdbBase, since the unsigned subtraction would wrap.
bool CpMgrDictLookup::FetchWord(uint32_t id, ZVDbm* dbm, ZVWordBase& word) {
    if (id < udbBase) {
        return dbm->GetWordById(id - qdbBase, 0, false, word) == 1;
    }
    return dbm->GetWordById(id - udbBase, 0, true, word) == 1;
}

int CpMgrDictLookup::GetFrequencyClass(uint32_t id) {
    ZVDbm* dbm = Dbm();
    if (dbm == nullptr) {
        return 0;
    }
    if (id < qdbBase) {
        if (log != nullptr) {
            log->Log(0, "CpMgrDictLookup::GetFrequencyClass(%u) - passed in spe failed!\n", id);
        }
        return 0;
    }
    ZVWordBase word;
    if (!FetchWord(id, dbm, word)) {
        if (log != nullptr) {
            log->Log(0, "CpMgrDictLookup::GetFrequencyClass(%u) - getWordByIndex failed!\n", id);
        }
        return 0;
    }
    // The cast keeps a stored class above 127 from turning negative.
    return int(uint8_t(word.storedClass));
}

bool CpMgrDictLookup::GetWordById(uint32_t id, ZVWordBase& out) {
    ZVDbm* dbm = Dbm();
    if (id == CPE::kNoWordId || dbm == nullptr || id < qdbBase) {
        return false;
    }
    ZVWordBase word;
    if (!FetchWord(id, dbm, word)) {
        return false;
    }
    // The text as the dictionary shows it: "I" and "America" keep their capitals.
    const int32_t fetchedId = word.wordId;
    word.kind = id < udbBase ? ZVWordBase::kKindDictionary : ZVWordBase::kKindUser;
    word.source = id < udbBase ? 0 : 1;
    word.wordId = int32_t(id < udbBase ? id - qdbBase : id - udbBase);
    dbm->BuildCandidateText(word, false, false, false);
    out.letters = word.letters;
    out.text = word.text;
    out.wordId = fetchedId;
    return true;
}
