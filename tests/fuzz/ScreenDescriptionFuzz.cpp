// The screen description ("ZorvoScreen.ini"): read from a block of its exact size, then from the
// data folder by the dictionary manager as it is built, and used for the screen ratios.
//
// Besides the sanitizers: both readings give the same values, every keyboard name is a plain
// name (never a path: it becomes a file name) and every size lies in the range the scale
// arithmetic takes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "dbm/Dbm.h"
#include "dbm/ScreenDescription.h"

using namespace zorvo::fuzz;

namespace {

void CheckValues(const ZVScreenValues& values) {
    for (const Str* name : {&values.numberKeyboardNameLS, &values.editKeyboardNameLS,
                            &values.numberKeyboardNamePT, &values.editKeyboardNamePT}) {
        FUZZ_CHECK(name->IsEmpty() || zorvo::IsPlainKeyboardName(*name),
                   "a keyboard name that is not a plain name");
    }
    for (int size : {values.screenWidthLS, values.screenHeightLS, values.screenWidthPT,
                     values.screenHeightPT, values.borderXLS, values.borderXPT}) {
        FUZZ_CHECK(zorvo::IsScreenSizeInRange(size),
                   "a size out of range: " + std::to_string(size));
    }
}

bool SameValues(const ZVScreenValues& a, const ZVScreenValues& b) {
    return a.numberKeyboardNameLS == b.numberKeyboardNameLS &&
           a.editKeyboardNameLS == b.editKeyboardNameLS && a.screenHeightLS == b.screenHeightLS &&
           a.screenWidthLS == b.screenWidthLS && a.screenDimensionLS == b.screenDimensionLS &&
           a.numberKeyboardNamePT == b.numberKeyboardNamePT &&
           a.editKeyboardNamePT == b.editKeyboardNamePT && a.screenHeightPT == b.screenHeightPT &&
           a.screenWidthPT == b.screenWidthPT && a.screenDimensionPT == b.screenDimensionPT &&
           a.borderXLS == b.borderXLS && a.borderXPT == b.borderXPT;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    const ExactCopy exact(data, size);
    ZVScreenValues direct;
    zorvo::ReadScreenDescription(
        exact.Data(), exact.Size(), direct,
        [](zorvo::ScreenIniIssue issue, const std::string&) { zorvo::ScreenIniIssueText(issue); });
    CheckValues(direct);

    WriteFile(DataPath("ZorvoScreen.ini"), data, size);
    ZVDbm& dbm = FreshDbm();
    const ZVScreenValues& read = dbm.GetScreenValues();
    CheckValues(read);
    FUZZ_CHECK(SameValues(read, direct), "the dictionary manager read other values");
    for (int orientation = 0; orientation < 2; ++orientation) {
        dbm.GetScreenWidthFor(orientation);
        dbm.GetScreenHeightFor(orientation);
    }
    dbm.GetScreenDimension();
    dbm.SetScreenRatios(dbm.GetScreenWidth(), dbm.GetScreenHeight());
    dbm.ScaleX(120);
    dbm.ScaleY(80);
    dbm.ScaleZ(60);
    dbm.ReadScreenIni(-1);
    FUZZ_CHECK(SameValues(dbm.GetScreenValues(), direct), "a second reading differs");
    ReleaseDbm();
    return 0;
}
