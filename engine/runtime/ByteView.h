#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorvo {

// Little-endian values at a byte pointer, for the readers of a checked view and the writers of
// our own images.
inline uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline int16_t ReadI16(const uint8_t* p) {
    return int16_t(ReadU16(p));
}
inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteI16(uint8_t* p, int16_t v) {
    WriteU16(p, uint16_t(v));
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A bounds-checked window on the bytes of an outside file. A reader checks with Fits (or takes a
// Slice) before it reads; the reads themselves do not check, so that a walk over a checked view
// costs no more than one over plain bytes.
class ByteView {
public:
    ByteView() = default;
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

    // Whether count bytes from offset lie inside the view; never overflows.
    bool Fits(size_t offset, size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    // The bytes [offset, offset + count), or an empty view when they do not fit.
    ByteView Slice(size_t offset, size_t count) const {
        return Fits(offset, count) && data_ != nullptr ? ByteView(data_ + offset, count)
                                                       : ByteView();
    }

    uint8_t U8(size_t at) const { return data_[at]; }
    uint16_t U16(size_t at) const { return ReadU16(data_ + at); }
    int16_t I16(size_t at) const { return ReadI16(data_ + at); }
    uint32_t U32(size_t at) const { return ReadU32(data_ + at); }

    // The NUL-terminated text at offset, or null when it does not end inside the view.
    const char* StringAt(size_t offset) const {
        if (offset >= size_) {
            return nullptr;
        }
        const void* end = std::memchr(data_ + offset, 0, size_ - offset);
        return end != nullptr ? reinterpret_cast<const char*>(data_ + offset) : nullptr;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace zorvo
