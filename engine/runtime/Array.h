#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The engine's growable arrays and its fixed-capacity byte string.
//
// Arrays keep their elements in one C-heap block and move them bitwise (realloc, memmove):
// they never run an element's constructor, copy constructor or destructor. Element types must
// therefore be trivially copyable: pointers, integers, bool and small plain records. An array
// of pointers does not own the objects pointed to unless its owner calls DeleteAll.
//
// No locking inside: an array shared between threads is guarded by its owner.

// The C heap, wrapped so that every engine block goes through one place.
void* MemAlloc(size_t bytes);
void* MemRealloc(void* block, size_t bytes);
void MemFree(void* block);

// Ends the process when the heap cannot hold a grown array: continuing would write past the
// end of a block that could not grow.
[[noreturn]] void ArrayOutOfMemory(size_t bytes);

struct VectorDefaultReallocPolicy {
    // Grows block (oldBytes in use) to newBytes. A failed realloc falls back to a fresh block
    // that receives min(oldBytes, newBytes) bytes of the old one, which is then freed. Null only
    // when both allocations fail.
    static void* Realloc(void* block, size_t oldBytes, size_t newBytes);
};

template <typename T, typename ReallocPolicy = VectorDefaultReallocPolicy>
class ZVVectorContainer {
    static_assert(std::is_trivially_copyable<T>::value,
                  "array elements are moved bitwise and never constructed or destroyed");

public:
    // What every owner passes as the initial capacity.
    static constexpr int kDefaultCapacity = 10;
    // Below this count a full array doubles; from it on it grows by a quarter.
    static constexpr int kDoublingLimit = 200;

    explicit ZVVectorContainer(int initialCapacity = kDefaultCapacity) {
        if (initialCapacity > 0) {
            Reserve(static_cast<unsigned>(initialCapacity));
        }
    }
    virtual ~ZVVectorContainer() {
        if (!borrowed) {
            MemFree(data);
        }
    }
    ZVVectorContainer(const ZVVectorContainer&) = delete;
    ZVVectorContainer& operator=(const ZVVectorContainer&) = delete;

    // The capacity that follows a full array of count elements. Never below 1, so that an
    // array created empty can still grow.
    static int GrowCapacity(int count) {
        int64_t next = count < kDoublingLimit ? int64_t{count} * 2 : count + int64_t{count} / 4;
        if (next < 1) {
            next = 1;
        }
        return next > INT32_MAX ? INT32_MAX : static_cast<int>(next);
    }

    // Grows the block to hold n elements; never shrinks.
    void Reserve(unsigned n) {
        if (static_cast<unsigned>(capacity) >= n) {
            return;
        }
        if (n > static_cast<unsigned>(INT32_MAX)) {
            ArrayOutOfMemory(SIZE_MAX);
        }
        size_t newBytes = size_t{n} * sizeof(T);
        void* block = ReallocPolicy::Realloc(data, size_t(capacity) * sizeof(T), newBytes);
        if (block == nullptr) {
            ArrayOutOfMemory(newBytes);
        }
        data = static_cast<T*>(block);
        capacity = static_cast<int32_t>(n);
    }

    void Append(const T& value) {
        if (count == capacity) {
            T copy = value;  // value may live in the block that is about to move
            Reserve(static_cast<unsigned>(GrowCapacity(count)));
            data[count++] = copy;
            return;
        }
        data[count++] = value;
    }

    // An index at or past the count appends. Returns the index the value went to.
    int InsertAt(int index, const T& value) {
        if (index >= count) {
            Append(value);
            return count - 1;
        }
        T copy = value;
        MakeRoom(index, 1);
        data[index] = copy;
        return index;
    }

    // Removes n elements from index on. A count of zero or less, or an index outside the array,
    // removes nothing; a range past the end removes the tail from index on.
    void RemoveRange(int index, int n) {
        if (n <= 0 || index < 0 || index >= count) {
            return;
        }
        if (n > count - index) {
            n = count - index;
        }
        const int tail = count - index - n;
        if (tail > 0) {
            std::memmove(static_cast<void*>(data + index), data + index + n,
                         size_t(tail) * sizeof(T));
        }
        count -= n;
    }
    int RemoveAt(int index) {
        RemoveRange(index, 1);
        return index;
    }
    T TakeAt(int index) {
        T value = data[index];
        RemoveAt(index);
        return value;
    }

    // The first index at or after start whose element equals value bit for bit; -1 if none.
    int Find(const T& value, int start = 0) const {
        for (int i = start < 0 ? 0 : start; i < count; ++i) {
            if (std::memcmp(static_cast<const void*>(data + i), &value, sizeof(T)) == 0) {
                return i;
            }
        }
        return -1;
    }

    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    // No bounds check.
    T* At(int index) { return data + index; }
    const T* At(int index) const { return data + index; }
    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }
    T* GetData() { return data; }
    const T* GetData() const { return data; }

    // Count 0; the block and the capacity stay.
    void Clear() { count = 0; }

    // For arrays of owned pointers: deletes every non-null element in index order, then clears.
    void DeleteAll() {
        static_assert(std::is_pointer<T>::value, "DeleteAll is for arrays of owned pointers");
        for (int i = 0; i < count; ++i) {
            if (data[i] != nullptr) {
                delete data[i];
            }
        }
        Clear();
    }

protected:
    // Opens a gap of n elements at index, growing by the rule applied to the new count.
    void MakeRoom(int index, int n) {
        if (capacity < count + n) {
            Reserve(static_cast<unsigned>(GrowCapacity(count + n)));
        }
        std::memmove(static_cast<void*>(data + index + n), data + index,
                     size_t(count - index) * sizeof(T));
        count += n;
    }

    int32_t count = 0;
    int32_t capacity = 0;
    T* data = nullptr;
    // Set when the block belongs to someone else: the destructor then leaves it alone.
    bool borrowed = false;
};

template <typename T>
class Array : public ZVVectorContainer<T, VectorDefaultReallocPolicy> {
    using Base = ZVVectorContainer<T, VectorDefaultReallocPolicy>;

public:
    explicit Array(int initialCapacity = Base::kDefaultCapacity) : Base(initialCapacity) {}
    ~Array() override = default;

    // Appends every element of other and leaves other empty (its block stays).
    void AppendAll(Array& other) {
        if (&other == this || other.count == 0) {
            return;
        }
        int total = this->count + other.count;
        if (this->capacity < total) {
            this->Reserve(static_cast<unsigned>(Base::GrowCapacity(total)));
        }
        std::memcpy(static_cast<void*>(this->data + this->count), other.data,
                    size_t(other.count) * sizeof(T));
        this->count = total;
        other.count = 0;
    }
};

// Letters of a word in the active single-byte character set, NUL-terminated at the length.
// A plain value: copies are byte copies and it needs no heap. At most kMaxLength bytes (words
// never exceed 32 letters); GetAt answers 0 outside the letters and the writers refuse to go
// beyond kMaxLength.
class ByteString {
public:
    static constexpr int kCapacity = 36;
    // The most bytes in use: the cell behind them holds the terminator.
    static constexpr int kMaxLength = kCapacity - 1;

    ByteString() = default;
    ByteString(const char* cString) { Assign(cString); }  // NOLINT: implicit like the engine's
    ByteString(const ByteString& other) = default;
    ByteString& operator=(const ByteString& other) = default;

    int GetLength() const { return length; }
    const unsigned char* GetData() const { return text; }
    unsigned char* GetData() { return text; }

    // 0 outside 0 .. length - 1.
    unsigned char GetAt(int index) const { return index < 0 || index >= length ? 0 : text[index]; }

    // The writers refuse anything beyond kMaxLength bytes (false, nothing changed): behind the
    // text lies the length.
    bool SetAt(int index, unsigned char c) {
        if (index < 0 || index >= kMaxLength) {
            return false;
        }
        text[index] = c;
        return true;
    }
    bool SetLength(int n) {
        if (n < 0 || n > kMaxLength) {
            return false;
        }
        length = n;
        text[n] = 0;
        return true;
    }
    void Clear() { SetLength(0); }
    bool AppendChar(unsigned char c) {
        if (!SetLength(length + 1)) {
            return false;
        }
        text[length - 1] = c;
        return true;
    }
    bool Assign(const unsigned char* bytes, int n) {
        if (!SetLength(n)) {
            return false;
        }
        std::memcpy(text, bytes, size_t(n));
        return true;
    }
    bool Assign(const char* cString) {
        const size_t n = std::strlen(cString);
        if (n > size_t{kMaxLength}) {
            return false;
        }
        return Assign(reinterpret_cast<const unsigned char*>(cString), static_cast<int>(n));
    }
    // Index of the first c at or after from; -1 when there is none.
    int Find(unsigned char c, int from = 0) const {
        for (int i = from < 0 ? 0 : from; i < length; ++i) {
            if (text[i] == c) {
                return i;
            }
        }
        return -1;
    }

private:
    unsigned char text[kCapacity] = {};
    int32_t length = 0;
};
