#pragma once

#include <utility>

#include "ui/graphics/ControlPainter.h"
#include "ui/runtime/RefCounted.h"

// The one operation of a key object's owner that the engine's command keys run; an owner without
// it is found all the same and does nothing.
class IZvKeyAction {
public:
    virtual void Run() = 0;

protected:
    ~IZvKeyAction() = default;
};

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
