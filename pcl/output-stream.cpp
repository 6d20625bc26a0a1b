// The output stream: the device's 4,096-byte buffer, its tagged records and the writes to the
// spooler.
#include "pcl/pcl-private.h"

// placeholder: the buffer's records, flushes and the device writer; until then the buffer is
// allocated and every write succeeds without output.
ULONG pdlInitOutputBuffer(PclPdev* device) {
  device->output.buffer = static_cast<BYTE*>(pdlAlloc(kOutputBufferSize));
  if (!device->output.buffer) return 0;
  device->output.bufferSize = kOutputBufferSize;
  return kOutputBufferSize;
}
void pdlFreeOutputBuffer(PclPdev* device) {
  pdlFree(device->output.buffer);
  device->output = {};
}
void pdlCopyOutputState(PclPdev* newDevice, PclPdev* oldDevice) {}
ULONG APIENTRY pdlWriteDev(CorePdev* device, ULONG mode, const void* data, ULONG length) {
  return 1;
}
