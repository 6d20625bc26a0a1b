// What fixture graphics DLLs tell the engine of the device they stand for.
#ifndef VELMAR_PLATFORM_TESTING_DEVICE_H
#define VELMAR_PLATFORM_TESTING_DEVICE_H

#include <windows.h>
#include <winddi.h>

namespace platform::testing {

// Fills the capabilities of a one-bit printer of `width` x `height` pixels at `dpi` and gives its
// palette (index 0 black, 1 white), which the caller deletes with its device.
HPALETTE DescribeOneBitDevice(ULONG* pdevcaps, DEVINFO* pdi, LONG width, LONG height, ULONG dpi);

}  // namespace platform::testing

#endif
