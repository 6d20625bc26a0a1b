// VelmarP's face to its hosts: the languages its device writer takes, and its entry points, the
// functions of the table it hands out, which a host that links the core instead of loading it
// (the kernel driver's tests) calls directly. Each entry point has its slot's type in
// shared/core-function-table.h.
#ifndef VELMAR_PCL_CORE_FUNCTIONS_H
#define VELMAR_PCL_CORE_FUNCTIONS_H

#include <windows.h>
#include <winddi.h>

#include "shared/core-function-table.h"

struct CompleteDevmode;
struct CorePdev;
struct DriverInstance;

// The language a write through the device's writer (CorePdev::pfnWriteDev) is in: the low byte
// of the mode word is compared.
enum LanguageMode : LONG {
  LANG_RAW = 0,
  LANG_PJL = 1,
  LANG_PCL = 2,
  LANG_HPGL2 = 3,
  LANG_HPGL2_LABEL = 4,
  LANG_PCL_FROM_PEN = 10,
};

// The table the export hands out; the module's first call initialises the heap and the glyph-set
// list semaphore.
CoreFunctionTable* pdlGetFuncTable(HANDLE module);
// Slot 49: 1 for a plain print job; *plain is set for a font-download or macro job.
LONG pdlIsPlainPrintJob(DriverInstance* instance, CompleteDevmode* settings, void* unused,
                        int* plain);
// Slot 50: the heap and the semaphore go; the next pdlGetFuncTable initialises the module again.
VOID pdlDisableDriver();

// The device and its surface.
CorePdev* pdlEnablePDEV(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                        ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                        ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                        HANDLE printer);
BOOL pdlResetPDEV(CorePdev* oldDevice, CorePdev* newDevice);
VOID pdlCompletePDEV(CorePdev* device, HDEV hdev);
VOID pdlDisablePDEV(CorePdev* device);
HSURF pdlEnableSurface(CorePdev* device);
VOID pdlDisableSurface(CorePdev* device);

// The graphics calls (text, fonts, document control, escapes, brushes, blits, paths and font
// management): the graphics functions' arguments, with the device record where the engine passes
// the device handle.
BOOL pdlTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                MIX mix);
PIFIMETRICS pdlQueryFont(CorePdev* device, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID pdlQueryFontTree(CorePdev* device, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG pdlQueryFontData(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                      GLYPHDATA* glyphData, PVOID data, ULONG size);
ULONG pdlGetGlyphMode(CorePdev* device, FONTOBJ* font);
BOOL pdlQueryAdvanceWidths(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs,
                           PVOID widths, ULONG glyphCount);
BOOL pdlStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL pdlStartPage(SURFOBJ* surface);
BOOL pdlSendPage(SURFOBJ* surface);
BOOL pdlEndDoc(SURFOBJ* surface, FLONG flags);
BOOL pdlStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL pdlNextBand(SURFOBJ* surface, POINTL* origin);
ULONG pdlEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
BOOL pdlRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* translation, ULONG hatch);
ULONG pdlDitherColor(CorePdev* device, ULONG mode, ULONG rgb, ULONG* dither);
BOOL pdlBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
               XLATEOBJ* translation, RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint,
               BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL pdlStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                   RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
BOOL pdlCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                 RECTL* targetRect, POINTL* sourcePoint);
BOOL pdlPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL pdlStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                   BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix);
BOOL pdlFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                 POINTL* brushOrigin, MIX mix, FLONG options);
BOOL pdlStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                          BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill,
                          POINTL* brushOrigin, MIX fillMix, FLONG options);
ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                        ULONG outSize, PVOID out);

#endif
