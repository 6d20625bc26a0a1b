// The recorder module: its function table, its first-call initialisation, its driver cleanup and
// the device writer that throws the PCL core's output away.
#include "recorder/recorder-private.h"

namespace {

template <class Function>
PFN Slot(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

RecorderFuncTable table = {
    {
        nullptr,            // 0: placeholder: jfEnablePDEV
        nullptr,            // 1: placeholder: jfResetPDEV
        nullptr,            // 2: placeholder: jfCompletePDEV
        nullptr,            // 3: placeholder: jfDisablePDEV
        nullptr,            // 4: placeholder: jfEnableSurface
        nullptr,            // 5: placeholder: jfDisableSurface
        nullptr,            // 6: placeholder: jfTextOut
        nullptr,            // 7: placeholder: jfQueryFont
        nullptr,            // 8: placeholder: jfQueryFontTree
        nullptr,            // 9: placeholder: jfQueryFontData
        nullptr,            // 10: placeholder: jfGetGlyphMode
        nullptr,            // 11: placeholder: jfQueryAdvanceWidths
        Slot(&jfStartDoc),  // 12
        Slot(&jfStartPage), // 13
        Slot(&jfSendPage),  // 14
        Slot(&jfEndDoc),    // 15
        nullptr,            // 16: placeholder: jfStartBanding
        nullptr,            // 17: placeholder: next band
        nullptr,            // 18: placeholder: jfEscape
        nullptr,            // 19: placeholder: jfDrawEscape
        nullptr,            // 20: placeholder: jfRealizeBrush
        nullptr,            // 21: placeholder: jfDitherColor
        nullptr,            // 22: placeholder: jfBitBlt
        nullptr,            // 23: placeholder: jfStretchBlt
        nullptr,            // 24: placeholder: jfCopyBits
        nullptr,            // 25: placeholder: jfPaint
        nullptr,            // 26: placeholder: jfStrokePath
        nullptr,            // 27: placeholder: jfFillPath
        nullptr,            // 28: placeholder: jfStrokeAndFillPath
        nullptr,            // 29: placeholder: jfFontManagement
        Slot(&jfDisableDriver),  // 30
    },
    1,  // first call
};

}  // namespace

RecorderFuncTable* jfGetFuncTable() {
  if (table.firstCall) {
    pdlInitHeap();
    table.firstCall = 0;
  }
  return &table;
}

VOID jfDisableDriver() {
  pdlDestroyHeap();
  table.firstCall = 1;
}

ULONG APIENTRY jfWriteDev(CorePdev*, ULONG, const void*, ULONG length) { return length; }
