// The core module: its function table, its first-call initialisation and its shutdown.
#include "pcl/pcl-private.h"

namespace {

template <class Function>
PFN Slot(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// placeholder: the slots of the graphics calls after the device's (6 to 30), the plain-job query
// and the module's heap and semaphore.
CoreFunctionTable table = {
    {Slot(&pdlEnablePDEV), Slot(&pdlResetPDEV), Slot(&pdlCompletePDEV), Slot(&pdlDisablePDEV),
     Slot(&pdlEnableSurface), Slot(&pdlDisableSurface)},
    0,
    1,
};

}  // namespace

CoreFunctionTable* pdlGetFuncTable(HANDLE module) {
  table.firstCall = 0;
  return &table;
}
