#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "dbm/UserDb.h"
#include "runtime/FileManager.h"
#include "support/engine/TestEngine.h"

// An engine with a user folder and the user database "UserData" in it, read and built as raw
// bytes at their file offsets, so that the tests check the layout independently of the code.
class UserDbFixture : public EngineTest {
protected:
    static constexpr uint32_t kSize = 132340;

    void SetUp() override { StartEngine(); }

    zorvo::UdbOpenResult Open() { return udb.Open(Str(L"UserData")); }
    static std::string UdbPath() { return FakeBridge::UserDir() + "UserData.udb"; }
    static std::string ReadUdb() { return ReadFile(UdbPath()); }

    static unsigned U16At(const std::string& bytes, size_t offset) {
        uint16_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    static void PutU16(std::string& bytes, size_t offset, uint16_t value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    static bool LanesValid(const std::string& bytes) {
        uint8_t lanes[kChecksumLanes];
        ComputeLaneChecksum(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint32_t>(bytes.size()), lanes);
        return std::memcmp(lanes, bytes.data(), kChecksumLanes) == 0;
    }
    static std::string WithLanes(std::string bytes) {
        uint8_t lanes[kChecksumLanes];
        ComputeLaneChecksum(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint32_t>(bytes.size()), lanes);
        std::memcpy(bytes.data(), lanes, kChecksumLanes);
        return bytes;
    }
    // A current-format database as a new one looks, of the given size.
    static std::string CurrentImage(size_t size = kSize) {
        std::string bytes(size, '\0');
        PutU16(bytes, 4, 1);
        PutU16(bytes, 6, 65);
        PutU16(bytes, 8, 1);
        PutU16(bytes, 10, 0xFFFC);
        PutU16(bytes, 12, 0xFFFC);
        PutU16(bytes, 14, 1);
        PutU16(bytes, 66008, 0x0024);
        return WithLanes(bytes);
    }

    // Destroyed before the engine stops.
    ZVUserDb udb;
};
