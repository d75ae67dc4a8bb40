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

private:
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
