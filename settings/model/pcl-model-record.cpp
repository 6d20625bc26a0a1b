// The PCL model record (model field 59): the PCL core's switches and maps over the settings.
#include "settings/model/command-scripts-private.h"

namespace {

// By iGraphicsMode: raster graphics (1), then HP-GL/2 (2).
constexpr LONG kGraphicsModes[] = {1, 2};
// By fAllTextToBlack.
constexpr LONG kTextToBlack[] = {0, 1, 4, 0};
constexpr LONG kOffOn[] = {0, 1};

constexpr DeviceFontRecord kDeviceFonts = {
    1, 24, DEVMODE_SETTING(fUseDeviceFonts), DEVMODE_SETTING(fUseHPGLText), kOffOn, kOffOn,
};
constexpr MappedValueRecord kBitmapFontCompression = {
    1, 20, DEVMODE_SETTING(fCompressBitmapFonts), 2, kOffOn,
};

}  // namespace

constinit const PclModelRecord kPclModelRecord = {
    kPclModelRecordKind,
    76,       // size of the record in its 32-bit layout
    nullptr,  // no memory list for printer class 6
    nullptr,  // no memory list for printer classes 1-4: iPrinterMemory is in KB
    kGraphicsModes,
    5,  // raster compression
    kFontAliasNameList.prefix,
    256,  // highest value with the text-to-black table
    kTextToBlack,
    &kDeviceFonts,
    0,  // halftone kind: 6
    nullptr,
    0x001C974D,  // grey weights: red 77, green 151, blue 28
    nullptr,
    2,
    nullptr,
    &kBitmapFontCompression,
    0,
    0,
};
