// Text lookup by number: a sheet's string overrides, the driver module and the language module,
// into the areas of the sheet's string cache; and the small routines beside it (number parsing,
// sorting, the message pump, character search).
#ifndef VELMAR_UIENGINE_CORE_TEXT_LOOKUP_INTERNAL_H
#define VELMAR_UIENGINE_CORE_TEXT_LOOKUP_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

// The string cache of a sheet: a general buffer, three lookup areas and the comma rule's area.
constexpr size_t kStringCacheBytes = 0xE000;
constexpr size_t kGeneralBufferChars = 0x6000 / sizeof(WCHAR);
constexpr size_t kStringAreaChars = 0x2000 / sizeof(WCHAR);
// An area holds at most this many characters and a terminator.
constexpr size_t kLongestText = kStringAreaChars - 1;

// The lookup areas by slot.
constexpr int kMessageTextSlot = 0;
constexpr int kMessageCaptionSlot = 1;
constexpr int kHelpTextSlot = 2;
constexpr int kStringSlotCount = 3;

// A string id from 0x10000 up is the address of the name of a resource of this type.
constexpr WORD kNamedTextResourceType = 256;

// The text of `id` in the slot's area: the sheet's override, else the language module's text,
// or the driver module's text with the comma rule applied when the driver module has the id;
// empty when nobody holds it, null when there is no cache.
LPCWSTR LoadUIString(UISheetState* state, HMODULE driverModule, HMODULE languageModule,
                     ULONG_PTR id, int slot);
// The override or the module's text of `id`, at the character offset of the general buffer.
LPCWSTR LoadSheetString(UISheetState* state, HMODULE module, ULONG_PTR id, size_t offset);
// A new buffer of the core heap (the caller frees it) with the module's text; null when the
// module does not hold it.
WCHAR* LoadModuleString(HMODULE module, ULONG_PTR id);

// Decimal digits up to the separator or the end, accumulated as a 32-bit unsigned value (wrapping
// as 32-bit arithmetic does); other characters are skipped when a separator is given and end the
// number when it is 0. The cursor ends past the separator when it was found.
LONG ParseNumber(LPCWSTR* cursor, WCHAR separator);
// The same with an optional leading "-".
LONG ParseSignedNumber(LPCWSTR* cursor, WCHAR separator);

// In-place quicksort: median-of-three pivot, the elements equal to it gathered beside it and left
// out of both partitions, the smaller partition sorted first.
void SortElements(void* base, size_t count, size_t elementSize,
                  int (*compare)(const void*, const void*));

// In the own-look mode: dispatches every waiting message for the window (null: all) until the
// queue is empty or a WM_QUIT was dispatched.
void PumpMessages(HWND window);

// Character search stepping with CharNextW or CharNextA; null when not found.
LPCWSTR FindLastChar(LPCWSTR text, WCHAR character);
LPCWSTR FindChar(LPCWSTR text, WCHAR character);
LPCSTR FindCharAnsi(LPCSTR text, char character);

#endif
