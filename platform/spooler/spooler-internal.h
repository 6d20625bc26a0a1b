// What the spooler offers the platform's other components: a caller's DEVMODE taken as the bytes
// the spooler stores, so that a device context keeps a printer's DEVMODE as the spooler does.
#ifndef VELMAR_PLATFORM_SPOOLER_INTERNAL_H
#define VELMAR_PLATFORM_SPOOLER_INTERNAL_H

#include <windows.h>

#include <string>

namespace platform::spooler {

// A DEVMODE given by a caller, as bytes to store: its dmSize + dmDriverExtra bytes. False for a
// record whose sizes no DEVMODE has.
bool DevModeBytes(const DEVMODEW* devMode, std::string* bytes);

}  // namespace platform::spooler

#endif
