// The 33 bridge entry points with C linkage, as the host binds them by name. Built a second time without
// FT_CyclePort for the library that proves a missing entry point is refused.
#include "sim/bridge_types.h"
#include "sim/emulated_kit.h"

#if defined(_WIN32)
// With C linkage the names are not mangled. Exporting them, or giving them default visibility
// outside Windows, lets the host look each entry point up by its plain name.
#define KITSIM_ENTRY extern "C" __declspec(dllexport)
#else
#define KITSIM_ENTRY extern "C" __attribute__((visibility("default")))
#endif

using ts8840::sim::FtDword;
using ts8840::sim::FtHandle;
using ts8840::sim::FtStatus;
using ts8840::sim::FtUchar;
using ts8840::sim::FtUlong;
using ts8840::sim::FtUshort;
using ts8840::sim::ProgramDataPrefix;
using ts8840::sim::TheKit;

// Each entry point forwards to the one kit object returned by TheKit(). The returned status comes
// from EmulatedKit unchanged.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_Write(FtHandle h, void* buffer, FtDword count, FtDword* written) {
    return TheKit().Write(h, buffer, count, written);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_Read(FtHandle h, void* buffer, FtDword count, FtDword* received) {
    return TheKit().Read(h, buffer, count, received);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_Open(int index, FtHandle* handle) {
    return TheKit().Open(index, handle);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_OpenEx(void* argument, FtDword flags, FtHandle* handle) {
    return TheKit().OpenEx(argument, flags, handle);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_Close(FtHandle h) {
    return TheKit().Close(h);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_ListDevices(void* first, void* second, FtDword flags) {
    return TheKit().ListDevices(first, second, flags);
}

// HandleOnly receives nothing but the handle. It serves FT_ResetDevice, FT_SetDtr, FT_ClrDtr,
// FT_ResetPort, FT_CyclePort and FT_SetUSBParameters alike.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_ResetDevice(FtHandle h) {
    return TheKit().HandleOnly(h);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_Purge(FtHandle h, FtUlong mask) {
    return TheKit().Purge(h, mask);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetTimeouts(FtHandle h, FtUlong readMs, FtUlong writeMs) {
    return TheKit().SetTimeouts(h, readMs, writeMs);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetQueueStatus(FtHandle h, FtDword* count) {
    return TheKit().GetQueueStatus(h, count);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetDtr(FtHandle h) {
    return TheKit().HandleOnly(h);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_ClrDtr(FtHandle h) {
    return TheKit().HandleOnly(h);
}

// Setting and clearing RTS share SetRts, told apart only by the flag.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetRts(FtHandle h) {
    return TheKit().SetRts(h, true);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_ClrRts(FtHandle h) {
    return TheKit().SetRts(h, false);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetModemStatus(FtHandle h, FtUlong* status) {
    return TheKit().GetModemStatus(h, status);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetDataCharacteristics(FtHandle h, FtUchar bits, FtUchar stop,
                                                            FtUchar parity) {
    return TheKit().SetDataCharacteristics(h, bits, stop, parity);
}

// The two trailing character arguments are unnamed and not passed on; the kit receives only the
// mode.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetFlowControl(FtHandle h, FtUshort mode, FtUchar, FtUchar) {
    return TheKit().SetFlowControl(h, mode);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_ResetPort(FtHandle h) {
    return TheKit().HandleOnly(h);
}

// The last pointer argument is dropped; only the type, id, serial and description buffers reach
// the kit.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetDeviceInfo(FtHandle h, FtUlong* type, FtDword* id, char* serial,
                                                   char* description, void*) {
    return TheKit().GetDeviceInfo(h, type, id, serial, description);
}

// The event pointer reaches the kit untyped. Outside Windows the caller's record has the
// PosixEventRecord layout.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetEventNotification(FtHandle h, FtDword mask, void* event) {
    return TheKit().SetEventNotification(h, mask, event);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetStatus(FtHandle h, FtDword* rx, FtDword* tx, FtDword* events) {
    return TheKit().GetStatus(h, rx, tx, events);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetBaudRate(FtHandle h, FtUlong baud) {
    return TheKit().SetBaudRate(h, baud);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetDriverVersion(FtHandle h, FtDword* version) {
    return TheKit().GetDriverVersion(h, version);
}

// Takes no handle, so it goes to a static member and works before any device is opened.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetLibraryVersion(FtDword* version) {
    return ts8840::sim::EmulatedKit::LibraryVersion(version);
}

#if !defined(KITSIM_WITHOUT_CYCLE_PORT)
// Exported only when KITSIM_WITHOUT_CYCLE_PORT is undefined. The build that defines it leaves this
// one name out of the library's exports.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_CyclePort(FtHandle h) {
    return TheKit().HandleOnly(h);
}
#endif

KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetLatencyTimer(FtHandle h, FtUchar ms) {
    return TheKit().SetLatencyTimer(h, ms);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_GetLatencyTimer(FtHandle h, FtUchar* ms) {
    return TheKit().GetLatencyTimer(h, ms);
}

// Both numeric arguments are unnamed and dropped.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_SetUSBParameters(FtHandle h, FtUlong, FtUlong) {
    return TheKit().HandleOnly(h);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_EE_UARead(FtHandle h, FtUchar* buffer, FtDword length,
                                               FtDword* received) {
    return TheKit().EeUaRead(h, buffer, length, received);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_EE_UASize(FtHandle h, FtDword* size) {
    return TheKit().EeUaSize(h, size);
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_EE_UAWrite(FtHandle h, FtUchar* data, FtDword length) {
    return TheKit().EeUaWrite(h, data, length);
}

// The record arrives untyped and is read as a ProgramDataPrefix, so the caller's record must begin
// with that layout. FT_EE_Read below fills the same prefix in the other direction.
KITSIM_ENTRY FtStatus KITSIM_CALL FT_EE_Program(FtHandle h, void* data) {
    return TheKit().EeProgram(h, static_cast<const ProgramDataPrefix*>(data));
}

KITSIM_ENTRY FtStatus KITSIM_CALL FT_EE_Read(FtHandle h, void* data) {
    return TheKit().EeRead(h, static_cast<ProgramDataPrefix*>(data));
}
