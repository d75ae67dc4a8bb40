#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <cstring>

#include "ui/engine/PreEditState.h"
#include "ui/runtime/RefCounted.h"

// One entry of the choice bar: the text and the engine's four attribute bytes (a 16-bit value,
// then a 16-bit flag word), kept as the engine gave them.
class ZvCandidateItem : public RefCounted {
public:
    ZvCandidateItem(const QString& text, const uint8_t (&bytes)[4]) : text(text) {
        std::memcpy(attributes, bytes, sizeof attributes);
    }

    const QString& GetText() const { return text; }
    const uint8_t* GetAttributes() const { return attributes; }
    // The first 16-bit value: the kind that selects the item style (1 the engine's default).
    uint16_t GetKind() const { return Half(0); }
    // The second: 4 the entry cannot be picked, 8 it shows the add icon.
    uint16_t GetFlags() const { return Half(2); }

private:
    uint16_t Half(int at) const {
        uint16_t value;
        std::memcpy(&value, attributes + at, sizeof value);
        return value;
    }

    QString text;
    uint8_t attributes[4];
};

using ZvCandidateItems = QList<RefPtr<ZvCandidateItem>>;

// The input method's face of the application context: where the engine's preedit and candidate
// list go. UI thread.
class IZvIme : public IRefCounted {
public:
    virtual void SetInputMode(int mode) = 0;
    // The mode last set; 0 before any.
    virtual int GetInputMode() = 0;
    virtual int GetImeFlags() = 0;
    virtual void SetPreEdit(const ZvPreEditItems& items) = 0;
    // selected: the index of the highlighted entry.
    virtual void SetCandidateList(const ZvCandidateItems& items, int selected) = 0;
    // How many entries the choice bar shows; 0 or less: no limit.
    virtual int GetMaxChoiceItems() = 0;
};

using ZvImeRef = RefPtr<IZvIme, PointeeTraits<IRefCounted>>;
