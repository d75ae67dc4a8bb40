/*
 * Bounds checks for a configuration image, in the order header, entry table, text records, since
 * each step reads at places the one before has checked. The first failure returns its reason with
 * the image size or the offending field's offset.
 */
#include "runtime/ConfigDatFormat.h"

namespace zorvo::cfg {

bool PoolStringFits(ByteView pool, uint32_t unit) {
    const uint64_t units = pool.Size() / 2;
    if (unit >= units) {
        return false;
    }
    const uint32_t recordLength = pool.U16(size_t{unit} * 2);
    // Length 7 gives 3 characters; at unit 10 they fill units 13 to 15, so the pool needs 16.
    // Length 0 would wrap in the subtraction.
    const uint32_t characters = recordLength <= 2 ? 0 : (recordLength - 1) / 2;
    const uint64_t first = uint64_t{unit} + kStringTextUnit;
    return characters == 0 || first + characters <= units;
}

Refusal CheckImage(ByteView image) {
    if (!image.Fits(0, kHeaderBytes)) {
        return {"shorter than its header", uint32_t(image.Size())};
    }
    const uint32_t poolOffset = image.U32(kPoolOffsetAt);
    const uint32_t count = image.U32(kCountAt);
    const uint32_t tableOffset = image.U32(kTableOffsetAt);
    if (tableOffset > image.Size()) {
        return {"the entry table lies outside the file", kTableOffsetAt};
    }
#if !defined(ZORVO_PLANTED_FAULT)  // the fuzz build's test that its target finds a missing check
    // In 32 bits a large count times 12 could wrap to a small size and pass.
    if (!image.Fits(tableOffset, uint64_t{count} * kEntryBytes)) {
        return {"the entry table lies outside the file", kCountAt};
    }
#endif
    const ByteView pool = image.Slice(poolOffset, image.Size() - poolOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = tableOffset + i * kEntryBytes;
        if (image.U32(record + kEntryIndexAt) >= count ||
            image.U32(record + kEntryTypeAt) != kTypeText) {
            continue;  // skipped by the reader, or no text
        }
        // The pool offset is tested only here, so it is refused only when a text entry needs it.
        if (poolOffset > image.Size() ||
            !PoolStringFits(pool, image.U32(record + kEntryValueAt) / 2)) {
            return {"a text lies outside the string pool", record + kEntryValueAt};
        }
    }
    return {};
}

}  // namespace zorvo::cfg
