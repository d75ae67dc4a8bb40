#pragma once

#include <vector>

#include "ui/runtime/RefCounted.h"

// A bounded ring of counted pointers, oldest first. A ring made for n entries holds n: one slot
// always stays free so that full and empty differ. By default a push into a full ring drops the
// oldest entry; a ring told not to overwrite refuses the push instead.
template <class T>
class RingBuffer : public RefCounted {
public:
    explicit RingBuffer(int size, const T& defaultValue = T())
        : entries(static_cast<size_t>(size < 0 ? 1 : size + 1), defaultValue),
          capacity(size < 0 ? 1 : size + 1),
          defaultValue(defaultValue) {}

    // False when the ring is full and does not overwrite.
    bool Push(const T& value) {
        if (overwrite && IsFull()) {
            entries[static_cast<size_t>(head)] = defaultValue;
            head = (head + 1) % capacity;
        }
        if (IsFull()) {
            return false;
        }
        entries[static_cast<size_t>(tail)] = value;
        tail = (tail + 1) % capacity;
        return true;
    }

    // The default value when empty.
    T TakeOldest() {
        if (IsEmpty()) {
            return defaultValue;
        }
        T value = entries[static_cast<size_t>(head)];
        entries[static_cast<size_t>(head)] = defaultValue;
        head = (head + 1) % capacity;
        return value;
    }

    // Entry i counted from the oldest; the default value outside the ring.
    T At(int i) const {
        if (i < 0 || i >= GetSize()) {
            return defaultValue;
        }
        return entries[static_cast<size_t>((head + i) % capacity)];
    }

    int GetSize() const {
        const int size = tail - head;
        return size < 0 ? size + capacity : size;
    }
    int GetCapacity() const { return capacity - 1; }
    bool IsEmpty() const { return head == tail; }
    bool IsFull() const { return (tail + 1) % capacity == head; }

    void Clear() {
        for (T& slot : entries) {
            slot = defaultValue;
        }
        head = 0;
        tail = 0;
    }

    // Empties the ring and makes room for n entries.
    void Resize(int n) {
        capacity = n < 0 ? 1 : n + 1;
        entries.assign(static_cast<size_t>(capacity), defaultValue);
        head = 0;
        tail = 0;
    }

    void SetOverwrite(bool value) { overwrite = value; }
    bool GetOverwrite() const { return overwrite; }

private:
    std::vector<T> entries;
    int capacity;
    T defaultValue;
    int head = 0;
    int tail = 0;
    bool overwrite = true;
};
