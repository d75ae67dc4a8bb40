#include "ui/context/Resource.h"

#include "statemachine/EngineInterface.h"

namespace {

// Ids 21 and 42 share a code, and so do 24 and 43. The help texts answer only codes of one or two
// characters, so the two long tags always show as they are.
// clang-format off
const wchar_t* const kCodes[ZvResource::kResourceCount] = {
    L"AF", L"o",  L"EY", L"Zw", L"Yw", L"Ys", L"Xq", L"q",  L"w",  L"Xw",  // 0
    L"X9", L"v",  L"Xt", L"Xu", L"u",  L"t",  L"2",  L"|",  L"X|", L"EU",  // 10
    L"{",  L"AJ", L"AD", L"p",  L"JU", L"JS", L"IG", L"IH", L"KQ", L"BZ",  // 20
    L"EH", L"AC", L"DC", L"AI", L"AH", L"9",  L"EC", L"[",  L"y",  L"x",   // 30
    L"AG", L"XJ", L"AJ", L"JU", L"z",  L"X~", L"X0", L"0",  L"~",  L"ES",  // 40
    L"ER", L"EP", L"AB", L"AE", L"X^", L"X1", L"1",  L"^",  L"AA", L"EQ",  // 50
    L"EJ", L"r",  L"EI", L"}",  L"]",  L"Xo", L"EW", L"EB", L"GD", L"GE",  // 60
    L"GJ", L"GK", L"GF", L"GG", L"GH", L"GI", L"JL", L"JM",                // 70
    L"ENABLE_NEXT_WORD_PREDICTION_TAG", L"ENABLE_NEXT_WORD_PREDICTION_DESC_TAG",
};
// clang-format on

}  // namespace

const wchar_t* ZvResource::GetCode(int id) {
    return id >= 0 && id < kResourceCount ? kCodes[id] : L"";
}

Str ZvResource::GetString(int id) {
    const Str code(GetCode(id));
    const Str text = GetHelpText(code);
    return text.IsEmpty() ? code : text;
}
