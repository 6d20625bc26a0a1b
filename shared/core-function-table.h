// The PCL core's function table: the one way its hosts (the kernel-mode graphics DLL and the
// job-finishing core) reach the core. One slot per graphics driver operation and a few core
// services, then a data word and the module's first-call flag. A null slot means the core does not
// implement the operation; the host publishes a graphics function only when its slot is filled.
//
// Every slot takes the graphics call's arguments unchanged (slot 0 with the driver instance in
// front), with the core's device record where the engine passes the device handle. The table is an
// in-memory record: each slot is one pointer-sized word addressed by its number.
#ifndef VELMAR_SHARED_CORE_FUNCTION_TABLE_H
#define VELMAR_SHARED_CORE_FUNCTION_TABLE_H

#include <windows.h>
#include <winddi.h>

#include <cstddef>

struct CorePdev;
struct CompleteDevmode;
struct DriverInstance;

enum CoreSlot : int {
  kCoreEnablePdev = 0,
  kCoreResetPdev = 1,
  kCoreCompletePdev = 2,
  kCoreDisablePdev = 3,
  kCoreEnableSurface = 4,
  kCoreDisableSurface = 5,
  kCoreTextOut = 6,
  kCoreQueryFont = 7,
  kCoreQueryFontTree = 8,
  kCoreQueryFontData = 9,
  kCoreGetGlyphMode = 10,
  kCoreQueryAdvanceWidths = 11,
  kCoreStartDoc = 12,
  kCoreStartPage = 13,
  kCoreSendPage = 14,
  kCoreEndDoc = 15,
  kCoreStartBanding = 16,
  kCoreNextBand = 17,
  kCoreEscape = 18,
  kCoreDrawEscape = 19,
  kCoreRealizeBrush = 20,
  kCoreDitherColor = 21,
  kCoreBitBlt = 22,
  kCoreStretchBlt = 23,
  kCoreCopyBits = 24,
  kCorePaint = 25,
  kCoreStrokePath = 26,
  kCoreFillPath = 27,
  kCoreStrokeAndFillPath = 28,
  kCoreEvaluateExpression = 29,
  kCoreFontManagement = 30,
  kCoreQuerySpoolType = 31,
  // 32 to 48 are reserved and stay null.
  kCoreIsPlainPrintJob = 49,
  kCoreDisableDriver = 50,
};

constexpr int kCoreSlotCount = 51;

struct CoreFunctionTable {
  PFN slots[kCoreSlotCount];
  ULONG_PTR dataWord;   // 51: 0; carried into the kernel instance, read by nothing
  ULONG_PTR firstCall;  // 52: 1 until the module's first GetFuncTable
};

static_assert(offsetof(CoreFunctionTable, dataWord) == 51 * sizeof(void*));
static_assert(offsetof(CoreFunctionTable, firstCall) == 52 * sizeof(void*));

// The signatures of the slots the hosts call by name.
using CoreEnablePdevFunction = CorePdev* (*)(DriverInstance* instance, DEVMODEW* devmode,
                                             LPWSTR logAddress, ULONG patternCount, HSURF* patterns,
                                             ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                             DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                                             HANDLE printer);
using CoreResetPdevFunction = BOOL (*)(CorePdev* oldDevice, CorePdev* newDevice);
using CoreCompletePdevFunction = VOID (*)(CorePdev* device, HDEV hdev);
using CoreDisablePdevFunction = VOID (*)(CorePdev* device);
using CoreEnableSurfaceFunction = HSURF (*)(CorePdev* device);
using CoreDisableSurfaceFunction = VOID (*)(CorePdev* device);
using CoreTextOutFunction = BOOL (*)(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip,
                                     RECTL* extra, RECTL* opaque, BRUSHOBJ* foreground,
                                     BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix);
using CoreQueryFontFunction = PIFIMETRICS (*)(CorePdev* device, ULONG_PTR file, ULONG face,
                                              ULONG_PTR* id);
using CoreQueryFontTreeFunction = PVOID (*)(CorePdev* device, ULONG_PTR file, ULONG face,
                                            ULONG mode, ULONG_PTR* id);
using CoreQueryFontDataFunction = LONG (*)(CorePdev* device, FONTOBJ* font, ULONG mode,
                                           HGLYPH glyph, GLYPHDATA* glyphData, PVOID data,
                                           ULONG size);
using CoreGetGlyphModeFunction = ULONG (*)(CorePdev* device, FONTOBJ* font);
using CoreQueryAdvanceWidthsFunction = BOOL (*)(CorePdev* device, FONTOBJ* font, ULONG mode,
                                                HGLYPH* glyphs, PVOID widths, ULONG glyphCount);
using CoreStartDocFunction = BOOL (*)(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
using CorePageFunction = BOOL (*)(SURFOBJ* surface);  // DrvStartPage, DrvSendPage
using CoreEndDocFunction = BOOL (*)(SURFOBJ* surface, FLONG flags);
using CoreBandFunction = BOOL (*)(SURFOBJ* surface,
                                  POINTL* origin);  // DrvStartBanding, DrvNextBand
using CoreEscapeFunction = ULONG (*)(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in,
                                     ULONG outSize, PVOID out);
using CoreDrawEscapeFunction = ULONG (*)(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip,
                                         RECTL* bounds, ULONG inSize, PVOID in);
using CoreRealizeBrushFunction = BOOL (*)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern,
                                          SURFOBJ* mask, XLATEOBJ* translation, ULONG hatch);
using CoreDitherColorFunction = ULONG (*)(CorePdev* device, ULONG mode, ULONG rgb, ULONG* dither);
using CoreBitBltFunction = BOOL (*)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                    XLATEOBJ* translation, RECTL* targetRect, POINTL* sourcePoint,
                                    POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                                    ROP4 rop4);
using CoreStretchBltFunction = BOOL (*)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                                        CLIPOBJ* clip, XLATEOBJ* translation,
                                        COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                                        RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint,
                                        ULONG mode);
using CoreCopyBitsFunction = BOOL (*)(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip,
                                      XLATEOBJ* translation, RECTL* targetRect,
                                      POINTL* sourcePoint);
using CorePaintFunction = BOOL (*)(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush,
                                   POINTL* brushOrigin, MIX mix);
using CoreStrokePathFunction = BOOL (*)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip,
                                        XFORMOBJ* transform, BRUSHOBJ* brush, POINTL* brushOrigin,
                                        LINEATTRS* lineAttributes, MIX mix);
using CoreFillPathFunction = BOOL (*)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip,
                                      BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix, FLONG options);
using CoreStrokeAndFillPathFunction = BOOL (*)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip,
                                               XFORMOBJ* transform, BRUSHOBJ* stroke,
                                               LINEATTRS* lineAttributes, BRUSHOBJ* fill,
                                               POINTL* brushOrigin, MIX fillMix, FLONG options);
using CoreFontManagementFunction = ULONG (*)(SURFOBJ* surface, FONTOBJ* font, ULONG mode,
                                             ULONG inSize, PVOID in, ULONG outSize, PVOID out);
using CoreQuerySpoolTypeFunction = BOOL (*)(CorePdev* device, LPWSTR dataType);
using CoreIsPlainPrintJobFunction = LONG (*)(DriverInstance* instance, CompleteDevmode* settings,
                                             void* unused, int* plain);
using CoreDisableDriverFunction = VOID (*)();

// The core module's export: the table, initialising the module at its first call.
using CoreGetFuncTableFunction = CoreFunctionTable* (*)(HANDLE module);

// A slot as the function type of its operation.
template <class Function>
inline Function CoreSlotFunction(const CoreFunctionTable* table, CoreSlot slot) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(table->slots[slot]));
}

#endif
