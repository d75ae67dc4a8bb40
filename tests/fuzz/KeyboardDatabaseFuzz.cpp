// Keyboard layout databases (".qkb.le"): the input is bound on a block of its exact size as each
// of the three kinds of keyboard and read through every query, then written as the edit, number
// and main keyboard of the data folder and loaded by the dictionary manager as a language switch
// loads them, and read through the manager's queries. The checksum lanes are set so that
// mutations reach past them.
//
// Besides the sanitizers: the manager loads exactly the keyboards whose images bind, and no
// keyboard bound holds more letter keys or rows than the data model has room for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/Geometry.h"

using namespace zorvo::fuzz;
using Keyboard = ZVDbm::Keyboard;

namespace {

constexpr int kKinds[ZVDbm::kKeyboardCount] = {Keyboard::kScaleLetters, Keyboard::kScaleNumber,
                                               Keyboard::kScaleEdit};
// The keyboards the screen description below names, and the main one, landscape.
const char* const kFileStems[ZVDbm::kKeyboardCount] = {"Fuzz-LS", "FuzzNumber-LS", "FuzzEdit-LS"};
constexpr char kScreenDescription[] =
    "NumberKeyboardNameLS = FuzzNumber-LS\nEditKeyboardNameLS = FuzzEdit-LS\n"
    "NumberKeyboardNamePT = FuzzNumber-PT\nEditKeyboardNamePT = FuzzEdit-PT\n"
    "ScreenWidthLS = 854\nScreenHeightLS = 240\nScreenWidthPT = 480\nScreenHeightPT = 320\n";

// Words whose key paths are built: short, repeated letters, the longest a path takes and one
// letter more.
const char* const kWords[] = {"the", "hello", "aaaa", "abcdefghijklmnopqrstuvwxyzabcdef",
                              "abcdefghijklmnopqrstuvwxyzabcdefg"};

void ReadKeyboard(const Keyboard& keyboard) {
    const int keys = keyboard.GetKeyCount();
    FUZZ_CHECK(keyboard.GetLetterKeyCount() <= zorvo::qkb::N_KEYS_MAX, "too many letter keys");
    FUZZ_CHECK(keyboard.GetRowCount() <= zorvo::qkb::KEY_ROWS_MAX, "too many rows");
    keyboard.GetKeyboardName();
    for (int row = 0; row <= keyboard.GetRowCount() + 1; ++row) {
        keyboard.GetRowPosition(row);
    }
    for (int key = -1; key <= keys; ++key) {
        ZVPoint topLeft;
        ZVPoint bottomRight;
        for (int mode = 0; mode < 4; ++mode) {
            keyboard.GetKeyRect(key, topLeft, bottomRight, (mode & 1) != 0, (mode & 2) != 0);
        }
        ZVPoint centre;
        keyboard.GetKeyCenter(key, centre, false);
        keyboard.GetKeyCenter(key, centre, true);
        uint8_t list[1 + zorvo::qkb::kNeighbourSlots];
        int count = int(sizeof list);
        uint8_t near = 0;
        keyboard.GetKeyNeighbours(key, list, &count, &near);
        keyboard.GetKeyLabelIndex(key);
        for (int kind = 0; kind < 8; ++kind) {
            keyboard.GetKeyChar(key, kind, false);
            keyboard.GetKeyChar(key, kind, true);
        }
        ByteString chars;
        for (int flags = 0; flags < 8; ++flags) {
            keyboard.GetKeyChars(key, &chars, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0);
        }
        keyboard.GetKeyLabel(key, &chars, true, true);
        keyboard.CountKeyLetters(key);
        keyboard.KeyHasChar(key, 'a', false, false, false);
        keyboard.GetKeyCharClass(key, 'a');
        keyboard.GetKeyCharMatch(key, 'e');
    }
    ZVPoint topLeft;
    ZVPoint bottomRight;
    keyboard.GetBounds(topLeft, bottomRight);
    for (const ZVPoint& point : {topLeft, bottomRight, ZVPoint(0, 0), ZVPoint(120, 80)}) {
        keyboard.FindNearestKey(point, true, false);
        keyboard.FindNearestKey(point, true, true);
        keyboard.FindKeyAt(point);
    }
    const int letters = keyboard.GetLetterKeyCount();
    for (int a = 0; a < letters; ++a) {
        for (int b = 0; b < letters; ++b) {
            ZVVector vector;
            keyboard.GetKeyPairDistance(a, b, true);
            keyboard.GetKeyPairDistance(a, b, false);
            keyboard.GetKeyPairVector(a, b, vector, true);
        }
    }
    for (int r = 0; r < keyboard.GetDisplayRecordCount(); ++r) {
        const uint8_t* record = keyboard.GetDisplayRecord(r);
        FUZZ_CHECK(record != nullptr, "display record " + std::to_string(r));
        keyboard.GetLabelString(
            uint16_t(record[zorvo::qkb::kShowName] | record[zorvo::qkb::kShowName + 1] << 8));
        keyboard.GetLabelString(uint16_t(record[zorvo::qkb::kShowProperties] |
                                         record[zorvo::qkb::kShowProperties + 1] << 8));
    }
    const uint8_t* listed = keyboard.GetListedKeys();
    int listedSum = 0;
    for (int i = 0; i < keyboard.GetListedKeyCount(); ++i) {
        listedSum += listed[i];
    }
    (void)listedSum;
    for (int c = 0; c < 256; ++c) {
        keyboard.GetKeyForChar(uint8_t(c));
        keyboard.FindKeyForChar(c, false);
    }
    ZVDbm::KeyPairList pairs;
    keyboard.FillKeyPairList(pairs, "thequickbrownfoxjumpsoverthelazydog'");
    for (const char* word : kWords) {
        uint8_t path[Keyboard::kMaxPathLetters];
        uint8_t counts[Keyboard::kMaxPathLetters];
        keyboard.ConvertToKeyPath(ByteString(word), path, counts);
        int length = 0;
        zorvo::MeasureKeyPath(keyboard, ByteString(word), &length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteText(DataPath("ZorvoScreen.ini"), kScreenDescription);
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    const Bytes file = WithLanes(data, size);

    const ExactCopy exact(file.data(), file.size());
    bool loads[ZVDbm::kKeyboardCount] = {};
    for (int k = 0; k < ZVDbm::kKeyboardCount; ++k) {
        Keyboard keyboard;
        keyboard.SetScalingKind(kKinds[k]);
        loads[k] = keyboard.LoadImage(exact.Data(), exact.Size());
        FUZZ_CHECK(loads[k] == keyboard.HasImage(), "");
        FUZZ_CHECK(loads[k] == (keyboard.GetLoadError() == nullptr), "a refusal without a reason");
        if (loads[k]) {
            ReadKeyboard(keyboard);
        }
    }

    const std::string charset = GetCharsetName(CurrentCharset);
    for (const char* stem : kFileStems) {
        WriteFile(DataPath(std::string(stem) + "-" + charset + ".qkb.le"), file);
    }
    ZVDbm& dbm = FreshDbm();
    dbm.SetMainKeyboardNames(Str(L"Fuzz-PT"), Str(L"Fuzz-LS"));
    const bool loaded = dbm.LoadKeyboards();
    // The edit keyboard loads first, then the number keyboard, then the main one.
    const int order[] = {ZVDbm::kEditKeyboard, ZVDbm::kNumberKeyboard, ZVDbm::kMainKeyboard};
    bool expected = true;
    for (int k : order) {
        const bool tried = expected;
        expected = expected && loads[k];
        if (tried) {
            FUZZ_CHECK(dbm.GetKeyboard(k).HasImage() == loads[k],
                       "keyboard " + std::to_string(k) + " loads unlike its image");
        }
    }
    FUZZ_CHECK(loaded == expected, "LoadKeyboards disagrees with its keyboards");
    // The keyboards read from the file manager's images, through the dictionary manager.
    for (int k = 0; k < ZVDbm::kKeyboardCount; ++k) {
        if (!dbm.GetKeyboard(k).HasImage()) {
            continue;
        }
        dbm.SetCurrentKeyboard(k);
        for (int key = 0; key <= dbm.GetCurrentKeyCount(); ++key) {
            dbm.GetKeyLabelText(k, key, true);
            dbm.GetKeyLabelText(k, key, false);
            ByteString chars;
            dbm.CollectKeyChars(k, key, chars);
        }
        for (int c = 0; c < 256; ++c) {
            dbm.GetKeyKind(uint8_t(c));
        }
        dbm.GetKeyboardWidth();
        dbm.GetKeyboardHeight();
        dbm.ScaleKeyboardX(400);
        dbm.ScaleKeyboardY(100);
    }
    ReleaseDbm();
    return 0;
}
