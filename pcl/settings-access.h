// The settings and model accessors of the PCL core: a job's settings and its model's records read
// and written through the driver instance. They hold no state of the core, so the kernel driver
// and the job-finishing recorder use the same code.
#ifndef VELMAR_PCL_SETTINGS_ACCESS_H
#define VELMAR_PCL_SETTINGS_ACCESS_H

#include <windows.h>
#include <winddi.h>

#include "shared/core-pdev.h"

struct CompleteDevmode;
struct DriverInstance;

// A setting's address from its item id, record-relative or part-relative.
void* pdlSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId);
void* pdlPartSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId);

ULONG_PTR pdlGetDeviceFeatureFlags(DriverInstance* instance);
LONG pdlGetResolutionX(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlGetResolutionY(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlGetGraphicsModeValue(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlIsDownloadingFont(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlIsEmfEnabled(DriverInstance* instance, CompleteDevmode* settings);
// The address of fEMFEnabled, which the kernel driver clears when a job's macro file is missing.
BOOL* pdlGetEmfEnabled(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlUseDeviceFonts(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlUseHpglText(DriverInstance* instance, CompleteDevmode* settings);
// Toggles iGraphicsMode between 0 and 1 when its map value is not `wanted`.
void pdlSetGraphicsModeValue(DriverInstance* instance, CompleteDevmode* settings, LONG wanted);
void pdlSetUseDeviceFonts(DriverInstance* instance, CompleteDevmode* settings, BOOL flag);
// Whether text of `value` prints black: the text-to-black table's entry and its limit.
LONG pdlTextToBlack(DriverInstance* instance, CompleteDevmode* settings, LONG value);
LONG pdlGetRasterCompression(DriverInstance* instance);
LONG pdlCompressBitmapFonts(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlGetHalftoneKind(DriverInstance* instance, CompleteDevmode* settings);
// Red, green and blue weights in the low three bytes, adding up to 256.
ULONG pdlGetGreyWeights(DriverInstance* instance, CompleteDevmode* settings);
// The model's rounding of line widths in pixels, copied into the device record at creation.
LONG pdlGetLineWidthRounding(DriverInstance* instance);  // the model record's word 14
// Whether vector fills and wide strokes decline complex clip regions.
LONG pdlRefuseComplexClip(DriverInstance* instance, CompleteDevmode* settings);  // word 17 zero
// The aspect tolerance (0-100 percent) within which a transform counts as uniform for geometric
// lines; 0 when the model has none.
LONG pdlGetAspectTolerance(CompleteDevmode* settings, DriverInstance* instance);
// Whether scalable device fonts give up arbitrary transforms for the restricted rotations.
LONG pdlRestrictFontTransforms(DriverInstance* instance, CompleteDevmode* settings);  // word 18 set
LONG pdlGetModelValue15(DriverInstance* instance, CompleteDevmode* settings);
// The resident fonts of the font download record: the resource id of the first and their count.
LONG pdlGetFirstResidentFontId(DriverInstance* instance);  // the record's value at byte 8
LONG pdlGetResidentFontCount(DriverInstance* instance);    // the record's value at byte 10
// How the job passes escape data through: 0 written, 2 not offered.
LONG pdlGetPassThroughMode(DriverInstance* instance, CompleteDevmode* settings);
// {x dpi, y dpi, x scale, y scale} of raster pages.
void pdlGetRasterScale(DriverInstance* instance, CompleteDevmode* settings, LONG out[4]);
LONGLONG pdlGetAvailableMemory(DriverInstance* instance, CompleteDevmode* settings);
void pdlGetPageGeometry(DriverInstance* instance, CompleteDevmode* settings, PageGeometry* out);
LONG pdlGetBandMemoryMegabytes(DriverInstance* instance);
void* pdlGetDevHTInfo(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetMacroMode(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetJobFinishType(DriverInstance* instance, CompleteDevmode* settings);
COLORADJUSTMENT* pdlGetColorAdjustment(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetSoftFontId(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetSoftFontDest(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetSoftFontSize(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetSoftFontChar(DriverInstance* instance, CompleteDevmode* settings);
WCHAR* pdlGetSoftFontName(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetCartridge1(DriverInstance* instance, CompleteDevmode* settings);

void pdlSetInstructionPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetRepeatNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetPhysicalPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetTotalPhysicalPages(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetJobPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetTotalJobPages(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetPrinterHandle(DriverInstance* instance, CompleteDevmode* settings, HANDLE value);
void pdlSetCopyNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetInsertedBlankPage(DriverInstance* instance, CompleteDevmode* settings, LONG value);

#endif
