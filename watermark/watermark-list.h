// The watermark list file as programs outside the add-on use it: the check of one entry's value
// and the first-use seeding of a model's section with the built-in watermarks.
#ifndef VELMAR_WATERMARK_WATERMARK_LIST_H
#define VELMAR_WATERMARK_WATERMARK_LIST_H

#include <windows.h>

#include <string>

// Why a list value is no watermark (it does not hold the twelve fields: x, y, red, green, blue,
// angle, weight, italic, charset, size, face and text), or empty when it is one.
std::string WatermarkValueProblem(LPCWSTR value);

// When `section` of the list file `fileName` has no entry 1, writes the built-in watermarks of
// `languageModule` (its strings 19101 on, at most 100) as entries 1, 2, ... and hides the file,
// as the property sheets do on the first use of a model's list. True when it wrote entries.
bool SeedWatermarkSection(HMODULE languageModule, LPCWSTR section, LPCWSTR fileName);

#endif
