// VelmarWK, the kernel-mode side of the watermark add-on: the add-on record that a kernel driver
// instance reads. It declares the same document part as VelmarWU (the watermark's seven integers
// with their defaults), so that a DEVMODE laid out in user mode, add-on part included, has the
// size and layout the kernel side expects and keeps its private settings there. The kernel side
// takes no part in the watermark's dialogs, and draws nothing of its own.
#include <platform/module.h>

#include "watermark/add-on-record-private.h"

namespace {

const AddOnFuncTable* APIENTRY KernelGetFuncTable() { return &kWatermarkPartRecord; }

}  // namespace

const platform::ModuleExport kExports[] = {
    {"GetFuncTable", 0, platform::ExportAddress(&KernelGetFuncTable)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::None, nullptr, kExports);
