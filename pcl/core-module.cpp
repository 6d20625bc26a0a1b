// The core module: its function table, its first-call initialisation and its shutdown, and the
// plain-job query the host asks of it.
#include "pcl/pcl-private.h"

namespace {

// Erases a function's signature so that functions of different types fit in one array. The
// compiler checks nothing after this cast, so a call through a slot must first cast back to the
// function's exact type.
template <class Function>
PFN Slot(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// Position is the contract: each number on the right is an array index. An entry without a
// function stays nullptr, because removing slot 19 would move pdlRealizeBrush from 20 to 19 and
// shift all that follow.
CoreFunctionTable table = {
    {
        Slot(&pdlEnablePDEV),          // 0
        Slot(&pdlResetPDEV),           // 1
        Slot(&pdlCompletePDEV),        // 2
        Slot(&pdlDisablePDEV),         // 3
        Slot(&pdlEnableSurface),       // 4
        Slot(&pdlDisableSurface),      // 5
        Slot(&pdlTextOut),             // 6
        Slot(&pdlQueryFont),           // 7
        Slot(&pdlQueryFontTree),       // 8
        Slot(&pdlQueryFontData),       // 9
        Slot(&pdlGetGlyphMode),        // 10
        Slot(&pdlQueryAdvanceWidths),  // 11
        Slot(&pdlStartDoc),            // 12
        Slot(&pdlStartPage),           // 13
        Slot(&pdlSendPage),            // 14
        Slot(&pdlEndDoc),              // 15
        Slot(&pdlStartBanding),        // 16
        Slot(&pdlNextBand),            // 17
        Slot(&pdlEscape),              // 18
        nullptr,                       // 19: DrvDrawEscape
        Slot(&pdlRealizeBrush),        // 20
        Slot(&pdlDitherColor),         // 21
        Slot(&pdlBitBlt),              // 22
        Slot(&pdlStretchBlt),          // 23
        Slot(&pdlCopyBits),            // 24
        Slot(&pdlPaint),               // 25
        Slot(&pdlStrokePath),          // 26
        Slot(&pdlFillPath),            // 27
        Slot(&pdlStrokeAndFillPath),   // 28
        Slot(&pdlEvaluateExpression),  // 29
        Slot(&pdlFontManagement),      // 30
        nullptr,                       // 31: DrvQuerySpoolType
        // 32 to 48: reserved
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        Slot(&pdlIsPlainPrintJob),  // 49
        Slot(&pdlDisableDriver),    // 50
    },
    0,  // data word
    1,  // first call
};

HSEMAPHORE glyphSetListSemaphore;
HANDLE moduleHandle;

}  // namespace

CoreFunctionTable* pdlGetFuncTable(HANDLE module) {
  // The flag keeps a repeated call from initialising the heap again under live blocks or replacing
  // the semaphore.
  if (table.firstCall) {
    pdlInitHeap();
    glyphSetListSemaphore = EngCreateSemaphore();
    table.firstCall = 0;
  }
  // Outside the guard, so the latest caller's handle replaces the earlier one.
  moduleHandle = module;
  return &table;
}

// Undoes pdlGetFuncTable. Blocks from the core heap must not be used after this.
VOID pdlDisableDriver() {
  pdlDestroyHeap();
  if (glyphSetListSemaphore) {
    EngDeleteSemaphore(glyphSetListSemaphore);
    glyphSetListSemaphore = nullptr;
  }
  moduleHandle = nullptr;
  // Arms the initialisation again, so a later pdlGetFuncTable builds a new heap and semaphore.
  table.firstCall = 1;
}

HSEMAPHORE pdlGlyphSetListSemaphore() { return glyphSetListSemaphore; }

HANDLE pdlModuleHandle() { return moduleHandle; }

// The answer goes to *plain, and the return value is its inverse: 0 when the job is plain, 1 when
// not. Either a font download or a macro mode from 2 to 4 makes it plain.
LONG pdlIsPlainPrintJob(DriverInstance* instance, CompleteDevmode* settings, void* unused,
                        int* plain) {
  *plain = 0;
  if (pdlIsDownloadingFont(instance, settings)) *plain = 1;
  LONG macroMode = *pdlGetMacroMode(instance, settings);
  if (macroMode >= 2 && macroMode <= 4) {
    *plain = 1;
    return 0;
  }
  return *plain ? 0 : 1;
}
