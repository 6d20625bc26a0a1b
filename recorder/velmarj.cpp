// VelmarJ, the job-finishing recorder: a kernel-mode image with two exports, the recorder's
// function table and the discarding device writer.
#include <platform/module.h>

#include "recorder/recorder-private.h"

namespace {

RecorderFuncTable* APIENTRY GetFuncTable() { return jfGetFuncTable(); }

}  // namespace

const platform::ModuleExport kExports[] = {
    {"GetFuncTable", 0, platform::ExportAddress(&GetFuncTable)},
    {"_jfWriteDev@16", 0, platform::ExportAddress(&jfWriteDev)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::None, nullptr, kExports);
