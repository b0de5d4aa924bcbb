// The calls of the bridge vendor's driver library (FTD2XX.DLL) that the
// tool uses (ten for the link, two for the device list), declared from the
// library's public programmer's guide: every call returns a status (0: done),
// takes an opaque device handle, and uses the Windows calling convention. The
// tool loads the library at run time (link/d2xx_bridge.cpp); the stand-in
// library of the tests implements the same calls. Nothing here needs the
// vendor's header or import library.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define TAVLIN_D2XX_CALL __stdcall
#else
#define TAVLIN_D2XX_CALL
#endif

namespace tavlin::d2xx {

using Status = unsigned long;  // FT_STATUS
using Handle = void*;          // FT_HANDLE
using Dword = unsigned long;   // DWORD of the Windows ABI (32 bits)

// Status values the tool tells apart.
inline constexpr Status kOk = 0;
inline constexpr Status kInvalidHandle = 1;
inline constexpr Status kDeviceNotFound = 2;
inline constexpr Status kDeviceNotOpened = 3;
inline constexpr Status kIoError = 4;

// FT_OpenEx: open by the device's product description.
inline constexpr Dword kOpenByDescription = 2;
// FT_Purge: which queues to empty.
inline constexpr Dword kPurgeRx = 1;
inline constexpr Dword kPurgeTx = 2;

// FT_GetDeviceInfoDetail: the flag of a device open in some program, the
// sizes of the serial number and description buffers (with their zero),
// and how the id holds the vendor's and product's codes.
inline constexpr Dword kFlagOpened = 1;
inline constexpr unsigned kSerialSize = 16;
inline constexpr unsigned kDescriptionSize = 64;
inline constexpr unsigned kIdVendorShift = 16;

// The library file and the exported names, in the order of the calls below.
inline constexpr const char* kLibraryName = "FTD2XX.DLL";

using OpenExFn = Status(TAVLIN_D2XX_CALL*)(void* arg, Dword flags,
                                           Handle* handle);
using ResetDeviceFn = Status(TAVLIN_D2XX_CALL*)(Handle handle);
using PurgeFn = Status(TAVLIN_D2XX_CALL*)(Handle handle, Dword mask);
using SetLatencyTimerFn = Status(TAVLIN_D2XX_CALL*)(Handle handle,
                                                    unsigned char ms);
using GetLatencyTimerFn = Status(TAVLIN_D2XX_CALL*)(Handle handle,
                                                    unsigned char* ms);
using SetTimeoutsFn = Status(TAVLIN_D2XX_CALL*)(Handle handle, Dword read_ms,
                                                Dword write_ms);
using WriteFn = Status(TAVLIN_D2XX_CALL*)(Handle handle, void* buffer,
                                          Dword count, Dword* written);
using ReadFn = Status(TAVLIN_D2XX_CALL*)(Handle handle, void* buffer,
                                         Dword count, Dword* received);
using GetQueueStatusFn = Status(TAVLIN_D2XX_CALL*)(Handle handle,
                                                   Dword* rx_bytes);
using CloseFn = Status(TAVLIN_D2XX_CALL*)(Handle handle);
// The device list: FT_CreateDeviceInfoList builds it and gives its length,
// FT_GetDeviceInfoDetail reads one entry (`serial` and `description` take
// kSerialSize and kDescriptionSize bytes; `handle` is the entry's handle
// when this process has it open).
using CreateDeviceInfoListFn = Status(TAVLIN_D2XX_CALL*)(Dword* count);
using GetDeviceInfoDetailFn = Status(TAVLIN_D2XX_CALL*)(
    Dword index, Dword* flags, Dword* type, Dword* id, Dword* location,
    void* serial, void* description, Handle* handle);

}  // namespace tavlin::d2xx
