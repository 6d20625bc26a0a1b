// The journal channel: the buffered writer, memory mode and the module heap's resize.
#include "recorder/recorder-private.h"

// placeholder: the buffered journal writer
LONG jfWriteRecordType(CorePdev* device, BYTE type) { return 0; }

// placeholder: the buffered journal writer
LONG jfWriteBytes(CorePdev* device, const void* data, ULONG length) { return 0; }

// placeholder: the buffered journal writer
LONG jfFlushBuffer(CorePdev* device) { return 0; }

// placeholder: the spooler write
BOOL jfWriteSpool(CorePdev* device, const void* data, ULONG length) { return TRUE; }

// placeholder: the module heap's resize
void* jfHeapRealloc(void* block, ULONG size) { return nullptr; }
