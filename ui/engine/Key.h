#pragma once

#include <utility>

#include "ui/graphics/ControlPainter.h"
#include "ui/runtime/RefCounted.h"

// A key object of the engine keyboard's key-object table (IZvKeyboard::AddKeyObject): the index
// it is filed under, the object that owns it, and the painter that draws it.
class ZvKey : public RefCounted {
public:
    ZvKey(int index, RefPtr<RefCounted> owner, ZvControlPainterRef painter)
        : index(index), owner(std::move(owner)), painter(std::move(painter)) {}
    // The painter goes first, then the owner.
    ~ZvKey() override {
        painter.Release();
        owner.Release();
    }

    int GetIndex() const { return index; }
    const RefPtr<RefCounted>& GetOwner() const { return owner; }
    const ZvControlPainterRef& GetPainter() const { return painter; }

private:
    int index;
    RefPtr<RefCounted> owner;
    ZvControlPainterRef painter;
};
