// The core's access to settings and model data: every setting by its item id through the
// instance's item-id service, every model table through its model-field service.
#include "pcl/pcl-private.h"

void* pdlSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  ULONG byteOffset = 0;
  BOOL stored = FALSE;
  DecodeSettingOffset(instance, instance->itemIdToSettingOffset(itemId), &byteOffset, &stored);
  return reinterpret_cast<BYTE*>(settings) + byteOffset;
}

// placeholder: the part-relative address and the value accessors of the model's tables.
LONGLONG pdlGetAvailableMemory(DriverInstance* instance, CompleteDevmode* settings) { return 0; }
