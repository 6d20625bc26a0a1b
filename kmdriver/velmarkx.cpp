// VelmarKX, the kernel-mode graphics DLL: it exports nothing; the engine calls its driver entry,
// which writes the list of the graphics functions it publishes.
#include <platform/module.h>

#include "kmdriver/kmdriver-private.h"

VELMAR_DESCRIBE_MODULE_WITHOUT_EXPORTS(platform::ModuleEntryKind::DriverEntry,
                                       platform::ExportAddress(&DrvEnableDriver));
