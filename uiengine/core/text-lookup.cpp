// Text lookup by number and the small routines beside it.
#include <windows.h>

#include <cstring>

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

constexpr size_t kFirstSlotByte = 0x6000;
constexpr size_t kCommaAreaByte = 0xC000;
constexpr ULONG_PTR kFirstNamedId = 0x10000;

WCHAR* StringCache(UISheetState* state) {
  if (!state) return nullptr;
  if (!state->stringCache) {
    state->stringCache = static_cast<BYTE*>(CoreAlloc(kStringCacheBytes));
    if (state->stringCache) memset(state->stringCache, 0, kStringCacheBytes);
  }
  return reinterpret_cast<WCHAR*>(state->stringCache);
}

WCHAR* AreaAt(UISheetState* state, size_t byte) {
  WCHAR* cache = StringCache(state);
  return cache ? cache + byte / sizeof(WCHAR) : nullptr;
}

// Copies at most `capacity` - 1 characters of `text` and a terminator; the characters copied.
size_t CopyCut(WCHAR* to, size_t capacity, LPCWSTR text, size_t length) {
  size_t count = length < capacity - 1 ? length : capacity - 1;
  memmove(to, text, count * sizeof(WCHAR));
  to[count] = 0;
  return count;
}

size_t LengthOf(LPCWSTR text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

// A type-256 resource of the module as text (UTF-16, to its end or its first zero); false when
// there is none.
bool ReadNamedText(HMODULE module, LPCWSTR name, WCHAR* to, size_t capacity) {
  HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(kNamedTextResourceType));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  auto* text = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
  if (!text) return false;
  size_t units = SizeofResource(module, found) / sizeof(WCHAR);
  size_t length = 0;
  while (length < units && text[length]) ++length;
  CopyCut(to, capacity, text, length);
  return true;
}

// A string of the module's string table, when the block that would hold it exists.
bool ReadTableText(HMODULE module, UINT id, WCHAR* to, size_t capacity) {
  if (!FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING)) return false;
  int length = LoadStringW(module, id, to, static_cast<int>(capacity));
  if (length <= 0) {
    to[0] = 0;
    return false;
  }
  to[capacity - 1] = 0;
  return true;
}

// The module's text of `id`: a named type-256 resource from 0x10000 up, else the string table.
bool ReadModuleText(HMODULE module, ULONG_PTR id, WCHAR* to, size_t capacity) {
  to[0] = 0;
  if (!module || id == 0) return false;
  if (id >= kFirstNamedId)
    return ReadNamedText(module, reinterpret_cast<LPCWSTR>(id), to, capacity);
  return ReadTableText(module, static_cast<UINT>(id), to, capacity);
}

// The language module's text for the number a driver text names: a type-256 resource numbered so
// when the asked id was a name, else the string table's.
bool ReadNumberedText(HMODULE module, ULONG_PTR askedId, LONG number, WCHAR* to, size_t capacity) {
  to[0] = 0;
  auto id = static_cast<ULONG>(number);
  if (askedId >= kFirstNamedId)
    return id <= 0xFFFF && ReadNamedText(module, MAKEINTRESOURCEW(id), to, capacity);
  return ReadTableText(module, id, to, capacity);
}

// The comma rule over the driver's text in `area`: a number after its last comma names the
// language text appended after that comma; a text that is only a number is replaced.
void ApplyCommaRule(UISheetState* state, HMODULE languageModule, ULONG_PTR id, WCHAR* area) {
  LPCWSTR comma = FindLastChar(area, u',');
  LPCWSTR cursor = comma ? comma + 1 : area;
  LONG number = ParseNumber(&cursor, 0);
  if (number == 0) return;
  WCHAR* appended = AreaAt(state, kCommaAreaByte);
  ReadNumberedText(languageModule, id, number, appended, kStringAreaChars);
  size_t start = comma ? static_cast<size_t>(comma + 1 - area) : 0;
  CopyCut(area + start, kStringAreaChars - start, appended, LengthOf(appended));
}

}  // namespace

LPCWSTR LoadUIString(UISheetState* state, HMODULE driverModule, HMODULE languageModule,
                     ULONG_PTR id, int slot) {
  if (slot < 0 || slot >= kStringSlotCount) return nullptr;
  WCHAR* area = AreaAt(state, kFirstSlotByte + static_cast<size_t>(slot) * 0x2000);
  if (!area) return nullptr;
  if (id < kFirstNamedId) {
    if (LPCWSTR text = FindStringOverride(state, static_cast<ULONG>(id))) {
      CopyCut(area, kStringAreaChars, text, LengthOf(text));
      return area;
    }
  }
  if (driverModule && ReadModuleText(driverModule, id, area, kStringAreaChars)) {
    ApplyCommaRule(state, languageModule, id, area);
    return area;
  }
  ReadModuleText(languageModule, id, area, kStringAreaChars);
  return area;
}

LPCWSTR LoadSheetString(UISheetState* state, HMODULE module, ULONG_PTR id, size_t offset) {
  WCHAR* buffer = AreaAt(state, 0);
  if (!buffer) return nullptr;
  if (offset > kGeneralBufferChars - 1) offset = kGeneralBufferChars - 1;
  WCHAR* to = buffer + offset;
  size_t room = kGeneralBufferChars - offset;
  size_t capacity = room < kStringAreaChars ? room : kStringAreaChars;
  LPCWSTR text = id < kFirstNamedId ? FindStringOverride(state, static_cast<ULONG>(id)) : nullptr;
  if (text)
    CopyCut(to, capacity, text, LengthOf(text));
  else
    ReadModuleText(module, id, to, capacity);
  return to;
}

WCHAR* LoadModuleString(HMODULE module, ULONG_PTR id) {
  auto* buffer = static_cast<WCHAR*>(CoreAlloc(kStringAreaChars * sizeof(WCHAR)));
  if (!buffer) return nullptr;
  if (!ReadModuleText(module, id, buffer, kStringAreaChars)) {
    CoreFree(buffer);
    return nullptr;
  }
  return buffer;
}

LONG ParseNumber(LPCWSTR* cursor, WCHAR separator) {
  ULONG value = 0;
  for (WCHAR c; (c = **cursor) != 0;) {
    if (separator && c == separator) {
      ++*cursor;
      break;
    }
    if (c >= u'0' && c <= u'9') {
      value = value * 10u + static_cast<ULONG>(c - u'0');
    } else if (!separator) {
      break;
    }
    ++*cursor;
  }
  return static_cast<LONG>(value);
}

LONG ParseSignedNumber(LPCWSTR* cursor, WCHAR separator) {
  bool negative = **cursor == u'-';
  if (negative) ++*cursor;
  ULONG value = static_cast<ULONG>(ParseNumber(cursor, separator));
  return static_cast<LONG>(negative ? 0u - value : value);
}

namespace {

void SwapElements(BYTE* a, BYTE* b, size_t size) {
  if (a == b) return;
  for (size_t i = 0; i < size; ++i) {
    BYTE byte = a[i];
    a[i] = b[i];
    b[i] = byte;
  }
}

}  // namespace

void SortElements(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  auto* first = static_cast<BYTE*>(base);
  auto at = [&](size_t index) { return first + index * size; };
  while (count > 1) {
    if (count == 2) {
      if (compare(at(0), at(1)) > 0) SwapElements(at(0), at(1), size);
      return;
    }
    // The median of the first, middle and last element goes to the front as the pivot.
    size_t middle = count / 2, last = count - 1;
    if (compare(at(middle), at(0)) < 0) SwapElements(at(middle), at(0), size);
    if (compare(at(last), at(0)) < 0) SwapElements(at(last), at(0), size);
    if (compare(at(last), at(middle)) < 0) SwapElements(at(last), at(middle), size);
    SwapElements(at(0), at(middle), size);
    // [0, less) below the pivot, [less, i) equal to it, (greater, count) above it.
    size_t less = 0, i = 1, greater = count - 1;
    while (i <= greater) {
      int order = compare(at(i), at(less));
      if (order < 0) {
        SwapElements(at(less++), at(i++), size);
      } else if (order > 0) {
        SwapElements(at(i), at(greater), size);
        if (greater-- == 0) break;
      } else {
        ++i;
      }
    }
    size_t above = count - (greater + 1);
    if (less < above) {
      SortElements(first, less, size, compare);
      first = at(greater + 1);
      count = above;
    } else {
      SortElements(at(greater + 1), above, size, compare);
      count = less;
    }
  }
}

void PumpMessages(HWND window) {
  if (!uiCoreProcess.own3DLook) return;
  MSG message;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (message.message == WM_QUIT) break;
  }
}

LPCWSTR FindLastChar(LPCWSTR text, WCHAR character) {
  LPCWSTR found = nullptr;
  for (; text && *text; text = CharNextW(text))
    if (*text == character) found = text;
  return found;
}

LPCWSTR FindChar(LPCWSTR text, WCHAR character) {
  for (; text && *text; text = CharNextW(text))
    if (*text == character) return text;
  return nullptr;
}

LPCSTR FindCharAnsi(LPCSTR text, char character) {
  for (; text && *text; text = CharNextA(text))
    if (*text == character) return text;
  return nullptr;
}
