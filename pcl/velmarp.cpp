// VelmarP, the PCL 5e core: a kernel-mode image with two exports, the function table and the
// device writer.
#include <platform/module.h>

#include "pcl/pcl-private.h"

namespace {

CoreFunctionTable* APIENTRY GetFuncTable(HANDLE module) { return pdlGetFuncTable(module); }

}  // namespace

const platform::ModuleExport kExports[] = {
    {"GetFuncTable", 0, platform::ExportAddress(&GetFuncTable)},
    {"_pdlWriteDev@16", 0, platform::ExportAddress(&pdlWriteDev)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::None, nullptr, kExports);
