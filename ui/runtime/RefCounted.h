#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// Counted objects of the UI framework: the object carries its count, every holder keeps a RefPtr,
// and the object is deleted inside the call that drops the last reference.
//
// The count is atomic in every counted class: the sink, the timer manager and tasks in flight are
// counted by two threads at once, and a class must not turn unsafe when it starts to travel.
// Adding is relaxed (a holder already has the object); dropping is acquire-release, so that the
// thread that deletes sees every write of the threads that let go before it.

template <class T, class Traits>
class RefPtr;

class RefCounted {
public:
    virtual ~RefCounted() = default;

protected:
    RefCounted() noexcept : refs(0) {}
    // A copy is a new object: it starts uncounted.
    RefCounted(const RefCounted&) noexcept : refs(0) {}
    RefCounted& operator=(const RefCounted&) noexcept { return *this; }

private:
    template <class T, class Traits>
    friend class RefPtr;

    void AddRef() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    // True when this dropped the last reference.
    bool DropRef() noexcept { return refs.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    std::atomic<int32_t> refs;
};

// The root of every counted interface: it answers for the object that holds the count.
class IRefCounted {
public:
    virtual ~IRefCounted() = 0;
    // The counted part of the implementing object.
    virtual RefCounted* GetRefCounted() = 0;
    // Deletes the whole implementing object.
    virtual void DeleteThis() = 0;
};

inline IRefCounted::~IRefCounted() = default;

// How RefPtr counts and deletes a class derived from RefCounted.
template <class T>
struct PointeeTraits {
    static RefCounted* Counted(T* pointee) { return pointee; }
    static void Delete(T* pointee) { delete pointee; }
};

// How RefPtr counts and deletes through a counted interface.
template <>
struct PointeeTraits<IRefCounted> {
    static RefCounted* Counted(IRefCounted* pointee) { return pointee->GetRefCounted(); }
    static void Delete(IRefCounted* pointee) { pointee->DeleteThis(); }
};

// A counted pointer, as wide as a plain pointer. Interfaces name the interface traits:
// RefPtr<IZvBubble, PointeeTraits<IRefCounted>>.
template <class T, class Traits = PointeeTraits<T>>
class RefPtr {
public:
    using Element = T;

    RefPtr() noexcept = default;
    // Takes a reference to a new object or to one that is held already (the count is shared).
    RefPtr(T* pointee) noexcept : pointer(pointee) { Add(pointer); }  // NOLINT: like a pointer
    RefPtr(const RefPtr& other) noexcept : pointer(other.pointer) { Add(pointer); }
    RefPtr(RefPtr&& other) noexcept : pointer(other.pointer) { other.pointer = nullptr; }
    // From a counted pointer to a derived class.
    template <class U, class UTraits>
    RefPtr(const RefPtr<U, UTraits>& other) noexcept  // NOLINT: like a pointer
        : pointer(other.Get()) {
        Add(pointer);
    }
    ~RefPtr() { Release(); }

    RefPtr& operator=(const RefPtr& other) noexcept { return Assign(other.pointer); }
    RefPtr& operator=(T* pointee) noexcept { return Assign(pointee); }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = pointer;
            pointer = other.pointer;
            other.pointer = nullptr;
            Drop(old);
        }
        return *this;
    }

    // Drops the reference, deleting the object when it was the last, and leaves the pointer null.
    void Release() noexcept {
        T* old = pointer;
        pointer = nullptr;
        Drop(old);
    }

    T* Get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.pointer == b.pointer; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a.pointer != b.pointer; }

private:
    // The new pointee is counted before the old one is dropped, and the pointer is stored before
    // the drop, so that a deletion it causes never sees this holder point at a dying object.
    RefPtr& Assign(T* pointee) noexcept {
        Add(pointee);
        T* old = pointer;
        pointer = pointee;
        Drop(old);
        return *this;
    }

    static void Add(T* pointee) noexcept {
        if (pointee != nullptr) {
            Traits::Counted(pointee)->AddRef();
        }
    }
    static void Drop(T* pointee) noexcept {
        if (pointee != nullptr && Traits::Counted(pointee)->DropRef()) {
            Traits::Delete(pointee);
        }
    }

    T* pointer = nullptr;
};

static_assert(sizeof(RefPtr<RefCounted>) == sizeof(void*), "a counted pointer is a plain pointer");
