// The recorder module: its function table, its first-call initialisation and its driver cleanup,
// the device writer that throws the PCL core's output away, and the slots that only forward to
// the PCL core or answer alone.
#include "recorder/recorder-private.h"

namespace {

constexpr ULONG kGlyphBitmaps = 1;   // FO_GLYPHBITS
constexpr LONG kFontDataError = -1;  // FD_ERROR

// The slot's real signature is lost in the cast, so a caller must cast back to the exact type,
// calling convention included, before calling.
template <class Function>
PFN Slot(Function* function) {
  // The detour through void (*)() keeps compilers from warning about a cast between unlike
  // function types.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// jfPclSlot gives null when the device, its instance or the core table is missing; the null result
// then reports failure and leaves id unwritten.
PIFIMETRICS jfQueryFont(CorePdev* device, ULONG_PTR file, ULONG face, ULONG_PTR* id) {
  auto query = jfPclSlot<CoreQueryFontFunction>(device, kCoreQueryFont);
  return query ? query(device, file, face, id) : nullptr;
}

PVOID jfQueryFontTree(CorePdev* device, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) {
  auto query = jfPclSlot<CoreQueryFontTreeFunction>(device, kCoreQueryFontTree);
  return query ? query(device, file, face, mode, id) : nullptr;
}

// Failure has to be -1 here, because 0 could pass for a valid size.
LONG jfQueryFontData(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                     GLYPHDATA* glyphData, PVOID data, ULONG size) {
  auto query = jfPclSlot<CoreQueryFontDataFunction>(device, kCoreQueryFontData);
  return query ? query(device, font, mode, glyph, glyphData, data, size) : kFontDataError;
}

// The recorder takes glyphs as bitmaps.
ULONG jfGetGlyphMode(CorePdev*, FONTOBJ*) { return kGlyphBitmaps; }

BOOL jfQueryAdvanceWidths(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                          ULONG glyphCount) {
  auto query = jfPclSlot<CoreQueryAdvanceWidthsFunction>(device, kCoreQueryAdvanceWidths);
  return query ? query(device, font, mode, glyphs, widths, glyphCount) : FALSE;
}

// Without a core slot, DCR_SOLID tells the engine to use a solid colour, so the dither buffer may
// stay unwritten.
ULONG jfDitherColor(CorePdev* device, ULONG mode, ULONG rgb, ULONG* dither) {
  auto forward = jfPclSlot<CoreDitherColorFunction>(device, kCoreDitherColor);
  return forward ? forward(device, mode, rgb, dither) : DCR_SOLID;
}

// A recording surface is one band: the whole page.
BOOL jfStartBanding(SURFOBJ* surface, POINTL* origin) {
  // Both helpers accept null, so this one check covers a missing surface, device or state. A
  // sticky journal error also refuses the band.
  JobFinishingState* state = jfStateOf(jfDeviceOf(surface));
  if (!state || state->stickyError) return FALSE;
  if (origin) *origin = {0, 0};
  return TRUE;
}

// The result is 0xFFFFFFFF, which is -1 when read as signed: an error rather than the 0 of an
// unsupported escape.
ULONG jfDrawEscape(SURFOBJ*, ULONG, CLIPOBJ*, RECTL*, ULONG, PVOID) { return ULONG(-1); }

BOOL jfPaint(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return FALSE; }

// Position alone gives an entry its slot number, and Slot erases the types, so the compiler cannot
// notice two swapped entries. The table is not const because firstCall changes.
RecorderFuncTable table = {
    {
        Slot(&jfEnablePDEV),          // 0
        Slot(&jfResetPDEV),           // 1
        Slot(&jfCompletePDEV),        // 2
        Slot(&jfDisablePDEV),         // 3
        Slot(&jfEnableSurface),       // 4
        Slot(&jfDisableSurface),      // 5
        Slot(&jfTextOut),             // 6
        Slot(&jfQueryFont),           // 7
        Slot(&jfQueryFontTree),       // 8
        Slot(&jfQueryFontData),       // 9
        Slot(&jfGetGlyphMode),        // 10
        Slot(&jfQueryAdvanceWidths),  // 11
        Slot(&jfStartDoc),            // 12
        Slot(&jfStartPage),           // 13
        Slot(&jfSendPage),            // 14
        Slot(&jfEndDoc),              // 15
        Slot(&jfStartBanding),        // 16
        Slot(&jfStartBanding),        // 17: the next band
        Slot(&jfEscape),              // 18
        Slot(&jfDrawEscape),          // 19
        Slot(&jfRealizeBrush),        // 20
        Slot(&jfDitherColor),         // 21
        Slot(&jfBitBlt),              // 22
        Slot(&jfStretchBlt),          // 23
        Slot(&jfCopyBits),            // 24
        Slot(&jfPaint),               // 25
        Slot(&jfStrokePath),          // 26
        Slot(&jfFillPath),            // 27
        Slot(&jfStrokeAndFillPath),   // 28
        Slot(&jfFontManagement),      // 29
        Slot(&jfDisableDriver),       // 30
    },
    1,  // first call
};

}  // namespace

// The heap is set up before the caller receives any slot to call. Later calls return the same
// table untouched.
RecorderFuncTable* jfGetFuncTable() {
  if (table.firstCall) {
    pdlInitHeap();
    table.firstCall = 0;
  }
  return &table;
}

// Setting firstCall back to 1 makes the next jfGetFuncTable set the heap up again; otherwise the
// slots would run without one.
VOID jfDisableDriver() {
  pdlDestroyHeap();
  table.firstCall = 1;
}

// Returning the full length reports a complete write: 4096 bytes in gives 4096 back. The data is
// never read.
ULONG APIENTRY jfWriteDev(CorePdev*, ULONG, const void*, ULONG length) { return length; }
