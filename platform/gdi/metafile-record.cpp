// Recording DCs: every GDI call made on one appends its record to the metafile being made;
// closing the DC gives the metafile, written to its file when it was given one.
#include <windows.h>

#include "gdi/metafile-private.h"

namespace platform::gdi {

// placeholder: recording DCs come with the recording work; no DC records yet.
bool IsRecording(const DeviceContext& dc) { return dc.recorder != nullptr; }

bool AppendRecord(DeviceContext& dc, const void* record, size_t size, const RECTL* bounds) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

DWORD RecordObject(DeviceContext& dc, const std::shared_ptr<GdiObject>& object) { return 0; }

void ForgetRecordedObject(const GdiObject& object) {}

}  // namespace platform::gdi
