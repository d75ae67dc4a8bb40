/*
 * Turns the display records of a keyboard layout into drawable elements and gives these their
 * common layout, visibility and repaint behaviour. Create fetches a record's name and property
 * strings from the current keyboard, and CreateFor picks the class by the record's kind.
 * Properties go in before the first Refresh, because the layout is worked out from margins and
 * alignments. Each element keeps its own dirty rectangle and reports it to the controller as well;
 * drawing clears only the element's copy.
 */
#include "statemachine/InputWindowDisplayable.h"

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "runtime/UiHandlers.h"
#include "runtime/Utility.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/InputWindowImages.h"
#include "statemachine/InputWindowTexts.h"
#include "statemachine/StateMachine.h"

namespace {

constexpr int kRegionHighlight = 3;

enum Property {
    kVAlignProperty = 3,
    kHAlignProperty = 4,
    kTopMarginProperty = 8,
    kBottomMarginProperty = 9,
    kLeftMarginProperty = 10,
    kRightMarginProperty = 11,
};

// The low byte comes first, and the cast brings the sign back: FE FF makes 0xFFFE, which is -2.
int16_t Int16At(const uint8_t* bytes) {
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

uint16_t UInt16At(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The alignment a layout word names; -1 for any other text.
int AlignmentOf(const Str& value, const wchar_t* start, const wchar_t* end) {
    // The outer words differ by axis (Top and Bottom, or Left and Right), while Center serves
    // both.
    if (value == Str(start)) {
        return ZVInputWindowDisplayable::kAlignStart;
    }
    if (value == Str(L"Center")) {
        return ZVInputWindowDisplayable::kAlignCentre;
    }
    if (value == Str(end)) {
        return ZVInputWindowDisplayable::kAlignEnd;
    }
    return -1;
}

constexpr wchar_t kEscape = 0x1B;
constexpr int kImagePrefixLength = 4;
constexpr uint8_t kAutoSpaceConditionBit = 0x08;

enum RecordKind {
    kPermanentHighlightKind = 0,
    kBlinkKind = 5,
    kKeyLabelKind = 6,
    kPlainKeyLabelKind = 7,
};

// A displayable for a named element of a kind other than the highlights, blinks and labels.
ZVInputWindowDisplayable* CreateNamed(ZVInputWindowController* controller,
                                      const ZVDisplayRecord& record, const Str& name) {
    // An escape character marks a special element: alone it gives the language indicator, with RET
    // or LANGSWITCH the matching key. With other text it becomes a text element, which gets the
    // record and not the shortened name.
    if (name.GetFirstChar() == kEscape) {
        const Str rest = name.Mid(1);
        if (rest.IsEmpty()) {
            return new ZVInputWindowLangIndicator(controller, &record);
        }
        if (rest == L"RET") {
            return new ZVInputWindowReturnKey(controller, &record);
        }
        if (rest == L"LANGSWITCH") {
            return new ZVInputWindowLangSwitch(controller, &record);
        }
        return new ZVInputWindowText(controller, &record);
    }
    if (name.StartsWith(Str(L"Img:"))) {
        const Str image = name.Mid(kImagePrefixLength);
        // Tests a bit of the raw condition byte, which IsShownUnder reads as a signed bit number:
        // 9 (0x09) passes, 16 (0x10) does not. It comes first, so it wins over the microphone and
        // nine-patch choices.
        if ((static_cast<uint8_t>(record.condition) & kAutoSpaceConditionBit) != 0) {
            return new ZVInputWindowAutoSpace(controller, &record, image);
        }
        if (image.StartsWith(Str(L"icon_Microphone"))) {
            return new ZVInputWindowMicrophone(controller, &record, image);
        }
        // Looked for under the name the image loads it by, display prefix included.
        if (DataFileExists(
                ZVInputWindowNinePatchImage::DescriptionPath(zorvo::AddDisplayPrefix(image)))) {
            return new ZVInputWindowNinePatchImage(controller, &record, image);
        }
        return new ZVInputWindowImage(controller, &record, image);
    }
    if (name.IsEmpty()) {
        return nullptr;
    }
    return new ZVInputWindowText(controller, &record);
}

}  // namespace

Str zorvo::AddDisplayPrefix(const Str& name) {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return name;
    }
    Str out;
    utility->AddDisplayPrefix(name, out);
    return out;
}

ZVInputWindowDisplayable* ZVInputWindowDisplayable::Create(ZVDisplayFactoryContext& context,
                                                           ZVInputWindowController* controller,
                                                           const ZVDisplayRecord& record) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return nullptr;
    }
    const int keyboard = dbm->GetCurrentKeyboardIndex();
    // The context holds the name only until the next record: each call overwrites it.
    context.scratchName = dbm->GetLabelString(keyboard, record.nameOffset);
    return CreateFor(context, controller, record, context.scratchName,
                     dbm->GetLabelString(keyboard, record.propertyOffset));
}

// The caller owns the result. A null means that nothing was made for the record, and its
// properties are then not read.
ZVInputWindowDisplayable* ZVInputWindowDisplayable::CreateFor(ZVDisplayFactoryContext& context,
                                                              ZVInputWindowController* controller,
                                                              const ZVDisplayRecord& record,
                                                              const Str& name,
                                                              const Str& properties) {
    ZVInputWindowDisplayable* made = nullptr;
    switch (record.kind) {
        case kPermanentHighlightKind:
            if (context.noPermanentHighlights == 0) {
                made = new ZVInputWindowPermHighlight(controller, &record);
            }
            break;
        case kBlinkKind:
            // The name is taken to start with a four-character prefix, as image names do. The
            // display prefix is added here because the blink hands its image base an empty name
            // and builds the real one when it draws.
            made = new ZVInputWindowBlink(controller, &record,
                                          zorvo::AddDisplayPrefix(name.Mid(kImagePrefixLength)));
            break;
        case kKeyLabelKind:
        case kPlainKeyLabelKind:
            made = new ZVInputWindowKeyLabel(controller, &record);
            break;
        default:
            made = CreateNamed(controller, record, name);
            break;
    }
    if (made == nullptr) {
        return nullptr;
    }
    // Both calls must wait until construction is over, so that the overrides of the finished kind
    // run. Refresh comes second because it lays the element out with the margins and alignments
    // just set.
    made->ApplyProperties(properties);
    made->Refresh();
    return made;
}

// The controller's image-keyboard flag is read once, here, for the vertical default. It must be
// set before the elements are made; a later change does not move their alignment.
ZVInputWindowDisplayable::ZVInputWindowDisplayable(ZVInputWindowController* controller)
    : controller(controller),
      vAlign(controller != nullptr && controller->IsImageKeyboard() ? kAlignCentre : kAlignStart) {}

// Layout comes first because SetDirty copies the rectangle as it stands. A hidden element ends up
// with an empty dirty area.
void ZVInputWindowDisplayable::Refresh() {
    UpdateLayout();
    SetDirty(IsVisible());
}

void ZVInputWindowDisplayable::Draw(ZVInputWindowHandler& handler, const ZVRect& /*clip*/) {
    if (IsVisible()) {
        DrawContent(handler);
        ZVOS* os = GetOS();
        if (os != nullptr && os->GetChoiceMode() != 0) {
            handler.DrawKeyGlow(rect, kRegionHighlight);
        }
    }
    // A hidden element is marked clean too, or it would stay dirty without ever being drawn.
    SetDirty(false);
}

void ZVInputWindowDisplayable::SetVisible(bool flag) {
    // A change either way marks the whole rectangle, since hiding must repaint the area as much as
    // showing. SetDirty does not look at the flag, so it can run before the flag changes.
    if (flag != (visible != 0)) {
        SetDirty(true);
    }
    visible = flag ? 1 : 0;
}

// Setting replaces whatever dirty area was there with the full rectangle, while AddDirty widens
// it. Clearing leaves the controller's gathered area alone.
void ZVInputWindowDisplayable::SetDirty(bool flag) {
    if (!flag) {
        dirty = ZVRect();
        return;
    }
    dirty = rect;
    if (controller != nullptr) {
        controller->AddDirtyRect(dirty);
    }
}

void ZVInputWindowDisplayable::AddDirty(const ZVRect& r) {
    dirty = dirty.Union(r);
    if (controller != nullptr) {
        controller->AddDirtyRect(r);
    }
}

// ParseInt returns 0 on success. A value that cannot be read, like an unknown alignment word,
// leaves the present setting in place.
void ZVInputWindowDisplayable::SetProperty(int id, const Str& value) {
    int number = 0;
    switch (id) {
        case kVAlignProperty: {
            const int align = AlignmentOf(value, L"Top", L"Bottom");
            if (align >= 0) {
                SetVAlign(align);
            }
            break;
        }
        case kHAlignProperty: {
            const int align = AlignmentOf(value, L"Left", L"Right");
            if (align >= 0) {
                SetHAlign(align);
            }
            break;
        }
        case kTopMarginProperty:
            if (value.ParseInt(number) == 0) {
                topMargin = number;
            }
            break;
        case kBottomMarginProperty:
            if (value.ParseInt(number) == 0) {
                bottomMargin = number;
            }
            break;
        case kLeftMarginProperty:
            if (value.ParseInt(number) == 0) {
                leftMargin = number;
            }
            break;
        case kRightMarginProperty:
            if (value.ParseInt(number) == 0) {
                rightMargin = number;
            }
            break;
        default:
            break;
    }
}

// Only the first colon of a pair separates: "3:Top;8:5;" sets the vertical alignment and a top
// margin of 5, while "3:a:b;" hands over "a:b". A semicolon always ends the pair, so a value
// cannot contain one. For a repeated id the later usable value wins.
void ZVInputWindowDisplayable::ApplyProperties(const Str& properties) {
    Str id;
    Str value;
    bool inValue = false;
    for (int i = 0; i < properties.GetLength(); ++i) {
        const wchar_t c = properties[i];
        if (c == L';') {
            int number = 0;
            if (id.ParseInt(number) == 0) {
                SetProperty(number, value);
            }
            id = Str();
            value = Str();
            inValue = false;
        } else if (c == L':' && !inValue) {
            inValue = true;
        } else if (inValue) {
            value.AppendChar(c);
        } else {
            id.AppendChar(c);
        }
    }
}

// The caller must supply kSize readable bytes. Byte 3 is skipped, and byte 2 is signed: 0xFB
// becomes a condition of -5.
ZVDisplayRecord ZVDisplayRecord::Decode(const uint8_t* bytes) {
    ZVDisplayRecord record;
    record.shiftMask = bytes[0];
    record.kind = bytes[1];
    record.condition = static_cast<int8_t>(bytes[2]);
    record.nameOffset = UInt16At(bytes + 4);
    record.x = Int16At(bytes + 6);
    record.y = Int16At(bytes + 8);
    record.width = Int16At(bytes + 10);
    record.height = Int16At(bytes + 12);
    record.propertyOffset = UInt16At(bytes + 14);
    return record;
}

ZVInputWindowAreaDisplayable::ZVInputWindowAreaDisplayable(ZVInputWindowController* controller,
                                                           const ZVDisplayRecord* record)
    : ZVInputWindowDisplayable(controller), hasRecord(record != nullptr) {
    if (record == nullptr) {
        hAlign = kAlignStart;
        return;
    }
    this->record = *record;
    // These are starting alignments, which the property string may still replace. Kind 5, the
    // blink, is centred down as well, whatever the keyboard type chose in the base.
    switch (record->kind) {
        case 3:
            hAlign = kAlignEnd;
            break;
        case 4:
            hAlign = kAlignCentre;
            break;
        case 5:
            hAlign = kAlignCentre;
            vAlign = kAlignCentre;
            break;
        default:
            hAlign = kAlignStart;
            break;
    }
}

void ZVInputWindowAreaDisplayable::UpdateLayout() {
    ZVOS* os = GetOS();
    if (os == nullptr || !hasRecord) {
        return;
    }
    // The far edges are added up in layout units and then scaled, rather than scaling the width.
    // An element with x 101 and width 50 thus ends at the scaled 151, exactly where a neighbour
    // starting at 151 begins. Margins are scaled separately and move each edge inwards.
    const int16_t right = static_cast<int16_t>(record.x + record.width);
    const int16_t bottom = static_cast<int16_t>(record.y + record.height);
    rect.left = static_cast<int16_t>(os->ScaleX(record.x, true) + os->ScaleLength(leftMargin));
    rect.top = static_cast<int16_t>(os->ScaleY(record.y, true) + os->ScaleLength(topMargin));
    rect.right = static_cast<int16_t>(os->ScaleX(right, true) - os->ScaleLength(rightMargin));
    rect.bottom = static_cast<int16_t>(os->ScaleY(bottom, true) - os->ScaleLength(bottomMargin));
}

bool ZVInputWindowAreaDisplayable::IsShownUnder(const ZVDisplayRecord& record, int modifierMask,
                                                int shiftState) {
    // The mask has 32 bits: a condition on a bit beyond them sees it clear.
    const int c = record.condition;
    // Condition 0 asks for nothing, a positive one needs its bit set and a negative one needs it
    // clear. With mask 0x20, condition 5 shows and -5 hides. Bit 0 therefore cannot be asked for.
    const int bit = c < 0 ? -c : c;
    const bool set = bit < 32 && (static_cast<unsigned>(modifierMask) >> bit & 1U) != 0;
    if ((c > 0 && !set) || (c < 0 && set)) {
        return false;
    }
    // Each of the eight mask bits stands for one shift state: 0x05 shows in states 0 and 2. A
    // state outside 0 to 7 hides the element.
    return shiftState >= 0 && shiftState < 8 && (record.shiftMask & (1 << shiftState)) != 0;
}

bool ZVInputWindowAreaDisplayable::IsVisible() const {
    // With a record the answer is worked out afresh on each call and the visible flag is not
    // consulted, so SetVisible alone cannot hide such an element.
    if (!hasRecord) {
        return visible != 0;
    }
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr) {
        return false;
    }
    return IsShownUnder(record, machine->GetModifierMask(), machine->GetShiftDisplayState());
}
