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

// Plays an enhanced metafile onto a DC as PlayEnhMetaFile does, but for its strings: each is
// read and checked and the font it would be drawn in realised, and none is drawn (but one that
// adds to an open path). What would stop PlayEnhMetaFile stops this too, for a fraction of the
// time text takes: for checking a metafile before a job starts. False, with the last error set
// when one is known, when a record could not be played.
bool RehearseEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* area);

}  // namespace platform::gdi

#endif
