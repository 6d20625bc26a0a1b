// The watermark list file: a profile file in the user's documents folder with one section per
// printer model, whose keys "Item1" to "ItemN" each hold one watermark as twelve comma-separated
// fields (x, y, red, green, blue, angle, weight, italic, charset, size, face, text).
#ifndef VELMAR_WATERMARK_LIST_FILE_PRIVATE_H
#define VELMAR_WATERMARK_LIST_FILE_PRIVATE_H

#include <windows.h>

#include <string>

#include "shared/driver-instance.h"

// Characters of a watermark's text and face name (each array has room for its terminator), and
// of the face name that reaches a font.
constexpr int kWatermarkTextChars = 100;
constexpr int kWatermarkFaceChars = 100;
constexpr int kWatermarkFontFaceChars = 31;
// Characters of a list value, of a file name and of the key list of a section (room for the
// keys "Item1" to "Item100", each with its terminator, and the list's own terminator).
constexpr DWORD kWatermarkValueChars = 256;
constexpr DWORD kWatermarkPathChars = 260;
constexpr DWORD kWatermarkKeyListChars = 694;
// The most entries a section holds.
constexpr int kMaxWatermarkEntries = 100;
// The smallest size in points.
constexpr LONG kMinWatermarkSize = 6;

// VelmarL strings of the list file.
constexpr UINT kNoWatermarkStringId = 19040;
constexpr UINT kListFileNameStringId = 19049;
constexpr UINT kFirstBuiltInWatermarkStringId = 19101;

// One watermark of the list.
struct WatermarkDefinition {
  WCHAR text[kWatermarkTextChars + 1];
  WCHAR face[kWatermarkFaceChars + 1];
  LONG size;     // points
  LONG charset;  // LOGFONT lfCharSet
  LONG italic;   // 0 or 1
  LONG weight;   // LOGFONT lfWeight
  LONG red, green, blue;
  LONG angle;  // tenths of a degree, counter-clockwise, 0..3599
  LONG y;      // hundredths of a paper unit from the page centre, downwards
  LONG x;      // the same, to the right
};

// A list value read into a definition: false, with the definition emptied, when it has fewer
// than twelve fields. The value is outside input: numbers saturate, the size is clamped into
// 6..`maxSize`, the angle reduced into 0..3599, colour, charset and italic cut to their ranges.
bool ParseWatermarkDefinition(LPCWSTR value, LONG maxSize, WatermarkDefinition* definition);
// A definition as a list value: "%ld," twice, "%d," eight times, the face, ",", the text.
std::u16string FormatWatermarkDefinition(const WatermarkDefinition& definition);

// The list file's full name: the documents folder, a backslash and string 19049 of the language
// module; its length, or 0 with the buffer empty (no folder, no string, too long a name).
LONG GetWatermarkListPath(HMODULE languageModule, LPWSTR buffer, LONG bufferChars);
// The list file's name for an instance: the bare name when the model's list-location flag is
// 1, else the full name. Empty when it cannot be formed.
void GetWatermarkListFileName(HMODULE languageModule, LPWSTR buffer, LONG bufferChars,
                              DriverInstance* instance, CompleteDevmode* settings);

// The combo box's rows: string 19040 ("(nessuno)"), then each entry's text in section order.
// 1.
LONG_PTR FillWatermarkNameList(HWND comboBox, DriverInstance* instance);
// Entry n of the instance's model into `definition` (its file named as the instance's language
// module gives it): true when it exists and reads as a watermark, else false with the definition
// empty.
bool ReadWatermarkDefinition(LONG n, WatermarkDefinition* definition, DriverInstance* instance);
// Entry n's text (kWatermarkTextChars + 1 characters): true when the entry exists.
bool ReadWatermarkText(LONG n, DriverInstance* instance, LPWSTR text, LPCWSTR fileName);
// The number of keys in the model's section.
int CountWatermarkDefinitions(DriverInstance* instance, LPCWSTR fileName);
// Entry `from`'s value written as entry `to`: FALSE when the write failed (the file is as it
// was), else TRUE (also without a file name, when there is nothing to write).
BOOL CopyWatermarkDefinition(LONG from, LONG to, DriverInstance* instance,
                             CompleteDevmode* settings, LPCWSTR fileName);
// Removes entry n's key: FALSE when the write failed (the file is as it was).
BOOL DeleteWatermarkDefinition(LONG n, DriverInstance* instance, LPCWSTR fileName,
                               CompleteDevmode* settings);
// On the first use of the model's section, the built-in watermarks (VelmarL strings 19101 on,
// at most 100) as entries 1, 2, ...
void SeedDefaultWatermarkList(DriverInstance* instance, CompleteDevmode* settings);
// Hides the file and registers it as the printer's data file (instance slot 57): that result,
// or the attribute result when the instance has no such service.
BOOL HideAndRegisterListFile(DriverInstance* instance, CompleteDevmode* settings, LPCWSTR fileName);

#endif
