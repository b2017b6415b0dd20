// The emulated kit's own declarations of the bridge library's types, status codes and records, written from
// the library's public documentation and kept apart from the host's on purpose.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define KITSIM_CALL __stdcall
#else
#define KITSIM_CALL
#endif

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace ts8840::sim {

using FtHandle = void*;
using FtStatus = std::uint32_t;
using FtDword = std::uint32_t;
using FtUlong = std::uint32_t;
using FtUchar = std::uint8_t;
using FtUshort = std::uint16_t;

enum : FtStatus {
    kFtOk = 0,
    kFtInvalidHandle = 1,
    kFtDeviceNotFound = 2,
    kFtDeviceNotOpened = 3,
    kFtIoError = 4,
    kFtInvalidParameter = 6,
    kFtInvalidBaudRate = 7,
    kFtEepromReadFailed = 11,
    kFtEepromWriteFailed = 12,
    kFtInvalidArgs = 16,
};

inline constexpr FtDword kOpenBySerialNumber = 1;
inline constexpr FtDword kOpenByDescription = 2;
inline constexpr FtDword kListNumberOnly = 0x80000000u;
inline constexpr FtDword kListByIndex = 0x40000000u;
inline constexpr FtDword kListAll = 0x20000000u;
inline constexpr FtUlong kPurgeRx = 1;
inline constexpr FtDword kEventRxChar = 1;
inline constexpr FtUchar kParityNone = 0;
inline constexpr FtUchar kParityEven = 2;
inline constexpr FtUchar kStopBits2 = 2;

// Prefix of the library's EEPROM program-data record; the caller's record is larger, we touch only this part.
struct ProgramDataPrefix {
    FtDword signature1;
    FtDword signature2;
    FtDword version;
    std::uint16_t vendorId;
    std::uint16_t productId;
    char* manufacturer;
    char* manufacturerId;
    char* description;
    char* serialNumber;
    std::uint16_t maxPower;
};

#if !defined(_WIN32)
// The caller's receive event on Linux and macOS: condition variable, mutex, then an int.
struct PosixEventRecord {
    pthread_cond_t condVar;
    pthread_mutex_t mutex;
    int iVar;
};
#endif

}  // namespace ts8840::sim
