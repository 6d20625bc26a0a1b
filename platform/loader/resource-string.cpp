// The string loader: string tables are RT_STRING blocks of 16 counted UTF-16 strings, block
// id / 16 + 1 holding string id at entry id % 16. An empty entry is a missing string.
#include <algorithm>
#include <cstring>
#include <string>

#include "loader/loader-private.h"

namespace platform {
namespace {

// The text of a string resource, not terminated; false when the module has no such string.
bool FindString(HINSTANCE instance, UINT id, const WCHAR** text, size_t* length) {
  auto module = ModuleFromHandle(instance);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  id &= 0xFFFF;  // string ids are 16-bit
  const ResourceEntry* block =
      FindModuleResource(*module, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), LANG_NEUTRAL);
  if (!block) return false;
  size_t offset = 0;
  for (UINT entry = 0;; ++entry) {
    if (offset + sizeof(WORD) > block->size) return false;
    WORD count = ReadWord(block->data + offset);
    offset += sizeof(WORD);
    if (count > (block->size - offset) / sizeof(WCHAR)) return false;  // a damaged block
    if (entry == (id & 15)) {
      if (count == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
      }
      // Blocks are DWORD aligned in the image, so their counted strings are WCHAR aligned.
      *text = reinterpret_cast<const WCHAR*>(block->data + offset);
      *length = count;
      return true;
    }
    offset += count * sizeof(WCHAR);
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

extern "C" int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer,
                                  int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  size_t length = 0;
  bool found = FindString(hInstance, uID, &text, &length);
  if (cchBufferMax == 0) {
    // The caller gets a read-only pointer to the string in the module (not terminated).
    *reinterpret_cast<const WCHAR**>(lpBuffer) = found ? text : nullptr;
    return found ? static_cast<int>(length) : 0;
  }
  size_t copied = found ? std::min(length, static_cast<size_t>(cchBufferMax) - 1) : 0;
  if (copied) memcpy(lpBuffer, text, copied * sizeof(WCHAR));
  lpBuffer[copied] = u'\0';
  return static_cast<int>(copied);
}

// The string in the ANSI code page, cut to the buffer and always terminated.
extern "C" int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  size_t length = 0;
  lpBuffer[0] = '\0';
  if (!FindString(hInstance, uID, &text, &length)) return 0;
  std::string converted(length * 2 + 1, '\0');
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), converted.data(),
                                  static_cast<int>(converted.size()), nullptr, nullptr);
  if (bytes <= 0) return 0;
  int copied = std::min(bytes, cchBufferMax - 1);
  memcpy(lpBuffer, converted.data(), static_cast<size_t>(copied));
  lpBuffer[copied] = '\0';
  return copied;
}
