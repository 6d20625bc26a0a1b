// Platform-only interface of GDI: what tools and tests may ask of a device context beyond the
// platform's own functions.
#ifndef VELMAR_PLATFORM_GDI_H
#define VELMAR_PLATFORM_GDI_H

#include <windows.h>
#include <winddi.h>

#include <string>

namespace platform::gdi {

// The driver's device behind a printer DC or IC, as the graphics DLL returned it from
// DrvEnablePDEV; null with ERROR_INVALID_HANDLE for a handle that is not a DC.
DHPDEV DriverDeviceOf(HDC dc);

// Why the enhanced metafile in a host file would be refused by SetEnhMetaFileBits or
// GetEnhMetaFileW, as a message for the user ("the file ends inside a record", ...); an empty
// string for a metafile that opens.
std::string EnhMetaFileFaultOfFile(const std::string& hostPath);

}  // namespace platform::gdi

#endif
