// Our own declarations of the USB bridge library's types, constants and the 33 entry points we bind,
// written from its public documentation.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define TS8840_D2XX_CALL __stdcall
#else
#define TS8840_D2XX_CALL
#endif

namespace ts8840::link::d2xx {

using Handle = void*;
using Status = std::uint32_t;  // 32-bit on every platform the library ships for
using Dword = std::uint32_t;
using Ulong = std::uint32_t;
using Uchar = std::uint8_t;
using Ushort = std::uint16_t;

inline constexpr Status kOk = 0;
inline constexpr Status kInvalidHandle = 1;

inline constexpr Dword kOpenByDescription = 2;
inline constexpr Ulong kPurgeRxTx = 3;
inline constexpr Ushort kFlowRtsCts = 0x0100;
inline constexpr Dword kEventRxChar = 1;
inline constexpr Uchar kBits8 = 8;
inline constexpr Uchar kStopBits1 = 0;
inline constexpr Uchar kParityNone = 0;
inline constexpr Uchar kParityEven = 2;

// The library's EEPROM program-data record. We declare the prefix we use and leave room for the rest:
// the library writes its chip-specific tail after the four string pointers.
struct ProgramData {
    Dword signature1;  // 0x00000000 before the call
    Dword signature2;  // 0xFFFFFFFF before the call
    Dword version;
    std::uint16_t vendorId;
    std::uint16_t productId;
    char* manufacturer;
    char* manufacturerId;
    char* description;
    char* serialNumber;
    std::uint16_t maxPower;
    std::uint8_t rest[512];
};

#if !defined(_WIN32)
// On Linux and macOS the receive notification takes the library's own pthread-based event record:
// condition variable, mutex, then an int. Declared by us with the platform's pthread types.
}  // namespace ts8840::link::d2xx
#include <pthread.h>
namespace ts8840::link::d2xx {
struct EventHandle {
    pthread_cond_t condVar;
    pthread_mutex_t mutex;
    int iVar;
};
#endif

using FnWrite = Status(TS8840_D2XX_CALL*)(Handle, void*, Dword, Dword*);
using FnRead = Status(TS8840_D2XX_CALL*)(Handle, void*, Dword, Dword*);
using FnOpen = Status(TS8840_D2XX_CALL*)(int, Handle*);
using FnOpenEx = Status(TS8840_D2XX_CALL*)(void*, Dword, Handle*);
using FnClose = Status(TS8840_D2XX_CALL*)(Handle);
using FnListDevices = Status(TS8840_D2XX_CALL*)(void*, void*, Dword);
using FnResetDevice = Status(TS8840_D2XX_CALL*)(Handle);
using FnPurge = Status(TS8840_D2XX_CALL*)(Handle, Ulong);
using FnSetTimeouts = Status(TS8840_D2XX_CALL*)(Handle, Ulong, Ulong);
using FnGetQueueStatus = Status(TS8840_D2XX_CALL*)(Handle, Dword*);
using FnSetDtr = Status(TS8840_D2XX_CALL*)(Handle);
using FnClrDtr = Status(TS8840_D2XX_CALL*)(Handle);
using FnSetRts = Status(TS8840_D2XX_CALL*)(Handle);
using FnClrRts = Status(TS8840_D2XX_CALL*)(Handle);
using FnGetModemStatus = Status(TS8840_D2XX_CALL*)(Handle, Ulong*);
using FnSetDataCharacteristics = Status(TS8840_D2XX_CALL*)(Handle, Uchar, Uchar, Uchar);
using FnSetFlowControl = Status(TS8840_D2XX_CALL*)(Handle, Ushort, Uchar, Uchar);
using FnResetPort = Status(TS8840_D2XX_CALL*)(Handle);
using FnGetDeviceInfo = Status(TS8840_D2XX_CALL*)(Handle, Ulong*, Dword*, char*, char*, void*);
using FnSetEventNotification = Status(TS8840_D2XX_CALL*)(Handle, Dword, void*);
using FnGetStatus = Status(TS8840_D2XX_CALL*)(Handle, Dword*, Dword*, Dword*);
using FnSetBaudRate = Status(TS8840_D2XX_CALL*)(Handle, Ulong);
using FnGetDriverVersion = Status(TS8840_D2XX_CALL*)(Handle, Dword*);
using FnGetLibraryVersion = Status(TS8840_D2XX_CALL*)(Dword*);
using FnCyclePort = Status(TS8840_D2XX_CALL*)(Handle);
using FnSetLatencyTimer = Status(TS8840_D2XX_CALL*)(Handle, Uchar);
using FnGetLatencyTimer = Status(TS8840_D2XX_CALL*)(Handle, Uchar*);
using FnSetUSBParameters = Status(TS8840_D2XX_CALL*)(Handle, Ulong, Ulong);
using FnEeUaRead = Status(TS8840_D2XX_CALL*)(Handle, Uchar*, Dword, Dword*);
using FnEeUaSize = Status(TS8840_D2XX_CALL*)(Handle, Dword*);
using FnEeUaWrite = Status(TS8840_D2XX_CALL*)(Handle, Uchar*, Dword);
using FnEeProgram = Status(TS8840_D2XX_CALL*)(Handle, ProgramData*);
using FnEeRead = Status(TS8840_D2XX_CALL*)(Handle, ProgramData*);

}  // namespace ts8840::link::d2xx
