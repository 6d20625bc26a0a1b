// VelmarJ, the job-finishing recorder: a kernel-mode image with two exports, the recorder's
// function table and the discarding device writer.
#include <platform/module.h>

#include "recorder/recorder-private.h"

namespace {

// The table as the kernel instance looks the export up: the address of a table whose slots 0 to 28
// are the core table's.
void* APIENTRY GetFuncTable() { return jfGetFuncTable(); }

}  // namespace

const platform::ModuleExport kExports[] = {
    {"GetFuncTable", 0, platform::ExportAddress(&GetFuncTable)},
    {"_jfWriteDev@16", 0, platform::ExportAddress(&jfWriteDev)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::None, nullptr, kExports);
