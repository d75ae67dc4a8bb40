// zorvo-data images: the keyboard images of a data folder, drawn by us. The engine starts on the
// folder as the keyboard starts it; for each orientation and keyboard layer it answers its
// screen size, its keys' rectangles and the names it asks for (every shift display state); each
// name gets a picture of its own: a dark background and a rounded face at every key, the shift
// key lit while shifted and marked as well in caps lock. The names written go into
// images/images.lst, one a line.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Utility.h"
#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/InputWindowTexts.h"
#include "statemachine/StateMachine.h"

namespace zorvo {

namespace {

constexpr int kLayers = 3;
constexpr int kOrientations = 2;
// Shift display states: none, shift, caps lock, the further modifier alone and with shift.
constexpr int kShiftStates = 5;
constexpr int kShifted = 1;
constexpr int kCapsLock = 2;
constexpr int kShiftedWithModifier = 4;
// "config.dat": whether the edit keyboard's images carry the jump and select parts.
constexpr int kConfigEditLayerSuffixes = 42;
// The character by which Measure finds the shift key among the engine's keys.
constexpr wchar_t kShiftMarker = 0x12;
constexpr int kNoKey = 255;

const QColor kBackground(0x1E, 0x1F, 0x22);
const QColor kFace(0x3A, 0x3D, 0x43);
const QColor kFaceEdge(0x55, 0x59, 0x61);
const QColor kLit(0x3F, 0x7F, 0xC8);
const QColor kMark(0xF2, 0xF2, 0xF2);

// Returns the exit code 1, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-data images: %s\n", message.c_str());
    return 1;
}

// The bytes are copied into the result before the buffer is freed; a null answer becomes an empty
// string.
std::string Utf8(const Str& text) {
    char* bytes = text.ToUtf8(nullptr, -1);
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

// Pumps until a round handles nothing, so events queued by other events are dealt with too. It
// runs after each change to the engine, before the engine is asked about the new state.
void Settle() {
    while (EngineEventQueue::Instance().Pump() > 0) {
    }
}

// What the engine answers for its current keyboard.
struct KeyboardPicture {
    int width = 0;
    int height = 0;
    // The position is the engine's key index, which is what shiftKey is compared with, so empty
    // rectangles must stay in the list.
    std::vector<ZVRect> keys;
    int shiftKey = kNoKey;
    std::set<std::string> names;  // with the shift state each is drawn in
    // Holds an entry for each name in names; Draw gets its shift state from here.
    std::map<std::string, int> shiftOf;
};

// Reads the keyboard the engine shows now, so orientation and layer must be set and settled before
// the call. The layer argument only goes into the names and the message. On false, why is set and
// picture may be partly filled.
bool Measure(int layer, KeyboardPicture& picture, std::string& why) {
    ZVDbm* dbm = GetDbm();
    ZVUtility* utility = GetUtility();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (keyboard == nullptr || utility == nullptr) {
        why = "the engine has no keyboard for layer " + std::to_string(layer);
        return false;
    }
    GetScreenSize(picture.width, picture.height);
    if (picture.width <= 0 || picture.height <= 0) {
        why = "the engine answers no screen size";
        return false;
    }
    for (int key = 0; key < keyboard->GetKeyCount(); ++key) {
        int16_t left = 0;
        int16_t top = 0;
        int16_t width = 0;
        int16_t height = 0;
        GetKeyRect(key, left, top, width, height);
        // The engine answers a size while ZVRect holds edges: left 10 and width 40 give right 50.
        picture.keys.push_back({left, top, left + width, top + height});
    }
    picture.shiftKey = FindKeyForCharacter(kShiftMarker);

    ZVCSettingsManager* settings = GetSettingsManager();
    const bool editSuffix =
        settings != nullptr && settings->GetBool(kConfigEditLayerSuffixes, false);
    ZVInputWindowKeyboard::NameParts parts;
    parts.prefix = utility->GetDisplayPrefix();
    parts.keyboard = keyboard->GetKeyboardName();
    parts.layer = layer;
    parts.editSuffix = editSuffix;
    parts.blueKey = GetOS() != nullptr && GetOS()->GetBlueKeyFlag();
    parts.dimension = dbm->GetScreenDimension();
    // Bit 0 is jump and bit 1 is select, so 0 to 3 run through none, jump, select and both.
    // Without the edit suffix one round is enough, with both parts off.
    for (int jumpSelect = 0; jumpSelect < (editSuffix ? 4 : 1); ++jumpSelect) {
        parts.jump = (jumpSelect & 1) != 0;
        parts.select = (jumpSelect & 2) != 0;
        for (int s = 0; s < kShiftStates; ++s) {
            parts.shiftState = s;
            const std::string name = Utf8(ZVInputWindowKeyboard::MakeImageName(parts));
            // Several states can lead to the same name. The first one to produce it decides how
            // the picture is drawn, so a name shared by states 0 and 1 is drawn unshifted.
            if (picture.names.insert(name).second) {
                picture.shiftOf[name] = s;
            }
        }
    }
    return true;
}

// Draws one picture from the measured keys alone, without asking the engine again.
QImage Draw(const KeyboardPicture& picture, int shiftState) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The further modifier alone, state 3, leaves the shift key unlit.
    const bool lit =
        shiftState == kShifted || shiftState == kCapsLock || shiftState == kShiftedWithModifier;
    for (size_t key = 0; key < picture.keys.size(); ++key) {
        const ZVRect& r = picture.keys[key];
        if (r.IsEmpty()) {
            continue;
        }
        // A gap of a twentieth of the key's smaller side around each face.
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        // Integer division gives 0 for keys under 20 pixels, hence the lower bound of 1. A key of
        // 60 x 80 gets a gap of 3, a face of 54 x 74 and a corner radius of 54 / 8 = 6.75.
        const qreal gap = std::max(1, std::min(w, h) / 20);
        const QRectF face(r.left + gap, r.top + gap, w - 2 * gap, h - 2 * gap);
        const qreal radius = std::min(face.width(), face.height()) / 8;
        const bool shift = static_cast<int>(key) == picture.shiftKey;
        painter.setPen(QPen(kFaceEdge, 1));
        painter.setBrush(shift && lit ? kLit : kFace);
        painter.drawRoundedRect(face, radius, radius);
        if (shift && shiftState == kCapsLock) {
            // A centred bar half as wide as the face, near its lower edge. The added pixel keeps
            // it visible on small keys.
            const QRectF bar(face.left() + face.width() / 4, face.bottom() - face.height() / 6,
                             face.width() / 2, face.height() / 14 + 1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kMark);
            painter.drawRect(bar);
        }
    }
    // Painting has to be finished before the image is handed on.
    painter.end();
    return image;
}

int RunImages(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zorvo-data images <data folder>\n");
        return 2;
    }
    const QString data = QString::fromStdString(args[0]);
    // Checked before the images folder is made, so a mistyped path does not gain one.
    if (!QFile::exists(QDir(data).filePath("languages.lst"))) {
        return Fail("'" + args[0] + "' has no languages.lst");
    }
    // The engine gets a user folder of its own that is deleted when this function returns, so the
    // run neither reads nor changes a real user's files. It is declared before the engine starts
    // and so outlives it.
    QTemporaryDir user;
    if (!user.isValid()) {
        return Fail("no temporary user folder");
    }
    EngineFileHost::Instance().SetFolders(data, user.path());
    const QString folder = QDir(data).filePath("images");
    if (!QDir().mkpath(folder)) {
        return Fail("cannot make " + folder.toStdString());
    }

    std::vector<std::string> written;
    std::string why;
    if (CreateEngineInstance(0, Str()) == 0) {
        return Fail("the engine could not be created");
    }
    Settle();
    // Two orientations with three layers give six keyboards, each with at most 5 names, or 20 with
    // the edit suffix. A break only leaves the innermost loop; the test of why ends the outer
    // ones.
    for (int orientation = 0; orientation < kOrientations && why.empty(); ++orientation) {
        // The orientation is settled before the layers are chosen, so each measurement sees both
        // changes.
        SetOrientation(orientation, 0);
        Settle();
        for (int layer = 0; layer < kLayers && why.empty(); ++layer) {
            SetKeyboardLayer(layer);
            Settle();
            KeyboardPicture picture;
            if (!Measure(layer, picture, why)) {
                break;
            }
            for (const std::string& name : picture.names) {
                const QString path = QDir(folder).filePath(QString::fromStdString(name) + ".png");
                if (!Draw(picture, picture.shiftOf.at(name)).save(path, "PNG")) {
                    why = "cannot write " + path.toStdString();
                    break;
                }
                written.push_back(name);
            }
        }
    }
    // Reached after a failed measurement or write as well, so the engine is shut down before the
    // error is reported.
    DestroyEngineInstance();
    Settle();
    if (!why.empty()) {
        return Fail(why);
    }
    // Written only once every picture has been saved. After a failure an earlier list stays as it
    // was, though some pictures may already be replaced.
    QFile list(QDir(folder).filePath("images.lst"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Fail("cannot write images.lst");
    }
    for (const std::string& name : written) {
        list.write((name + "\n").c_str());
    }
    list.close();
    std::printf("%zu keyboard images in %s\n", written.size(), folder.toStdString().c_str());
    return 0;
}

}  // namespace

ZORVO_TOOL_COMMAND("images", "<data folder>",
                   "draws the keyboard images the engine asks for into <data folder>/images: a "
                   "rounded face at every key the engine answers, the shift key lit or marked",
                   RunImages);

}  // namespace zorvo
