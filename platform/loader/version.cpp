// The version API over a module's version resource (RT_VERSION 1, read without running the
// module's code).
//
// The resource is a tree of nodes, each DWORD aligned: {WORD wLength (the node with its
// children), WORD wValueLength (in WCHARs for a text value, in bytes for a binary one), WORD
// wType (1 text, 0 binary), the key as a null-terminated UTF-16 string, padding, the value,
// padding, the children}. The root "VS_VERSION_INFO" holds VS_FIXEDFILEINFO; below it are
// "StringFileInfo" with one table per language and code page ("040904B0") and "VarFileInfo"
// with "Translation".
#include <cstring>

#include "base/base-internal.h"
#include "loader/loader-private.h"

namespace platform {
namespace {

constexpr size_t kNodeHeaderSize = 6;

struct VersionNode {
  size_t start = 0;
  size_t end = 0;  // start + wLength
  std::u16string_view key;
  size_t valueOffset = 0;
  size_t valueBytes = 0;
  UINT valueLength = 0;  // as VerQueryValueW reports it
  size_t childrenOffset = 0;
};

// Reads the node at `start` inside [start, limit); false when it does not fit.
bool ReadNode(const BYTE* block, size_t start, size_t limit, VersionNode* node) {
  if (start + kNodeHeaderSize > limit) return false;
  WORD length = ReadWord(block + start);
  WORD valueLength = ReadWord(block + start + 2);
  WORD type = ReadWord(block + start + 4);
  if (length < kNodeHeaderSize || length > limit - start) return false;
  node->start = start;
  node->end = start + length;
  size_t keyStart = start + kNodeHeaderSize;
  size_t keyEnd = keyStart;
  while (keyEnd + 2 <= node->end && ReadWord(block + keyEnd) != 0) keyEnd += 2;
  if (keyEnd + 2 > node->end) return false;
  node->key = std::u16string_view(reinterpret_cast<const char16_t*>(block + keyStart),
                                  (keyEnd - keyStart) / 2);
  node->valueOffset = AlignToDword(keyEnd + 2);
  node->valueBytes = type == 1 ? valueLength * sizeof(WCHAR) : valueLength;
  node->valueLength = valueLength;
  if (node->valueOffset > node->end || node->valueBytes > node->end - node->valueOffset)
    return false;
  node->childrenOffset = AlignToDword(node->valueOffset + node->valueBytes);
  return true;
}

// The version resource of a file, copied; false with the last error set.
bool ReadVersionResource(LPCWSTR fileName, const void* caller, std::vector<BYTE>* copy) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD handle = LoadModule(fileName, true, false, caller);
  if (!handle) {
    if (GetLastError() == ERROR_MOD_NOT_FOUND) SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  HMODULE module = HandleFromValue<HMODULE>(handle);
  ResourceBytes bytes = FindResourceBytes(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (bytes.data) copy->assign(bytes.data, bytes.data + bytes.size);
  DWORD error = GetLastError();
  ReleaseModule(module);
  if (!bytes.data) {
    SetLastError(error == ERROR_RESOURCE_DATA_NOT_FOUND ? ERROR_RESOURCE_TYPE_NOT_FOUND : error);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace platform

using namespace platform;

extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<BYTE> resource;
  if (!ReadVersionResource(lptstrFilename, __builtin_return_address(0), &resource)) return 0;
  return static_cast<DWORD>(resource.size());
}

extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen,
                                           LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> resource;
  if (!ReadVersionResource(lptstrFilename, __builtin_return_address(0), &resource)) return FALSE;
  size_t copied = resource.size() < dwLen ? resource.size() : dwLen;
  memcpy(lpData, resource.data(), copied);
  // The root length never claims more than the block holds: a block cut short, or a resource
  // whose root claims more than the resource has, keeps a length that fits what was copied, so
  // that VerQueryValueW stays inside the block.
  if (copied >= 2) {
    size_t fits = copied < 0xFFFF ? copied : 0xFFFF;
    if (copied < resource.size() || ReadWord(resource.data()) > fits) {
      WORD length = static_cast<WORD>(fits);
      memcpy(lpData, &length, sizeof length);
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer,
                                      PUINT puLen) {
  if (puLen) *puLen = 0;
  if (!pBlock || !lpSubBlock || !lplpBuffer) return FALSE;
  const auto* block = static_cast<const BYTE*>(pBlock);
  VersionNode node;
  if (!ReadNode(block, 0, ReadWord(block + 0), &node)) return FALSE;
  std::u16string_view path(lpSubBlock);
  size_t position = 0;
  while (position < path.size()) {
    if (path[position] == u'\\') {
      ++position;
      continue;
    }
    size_t next = path.find(u'\\', position);
    if (next == std::u16string_view::npos) next = path.size();
    std::u16string_view key = path.substr(position, next - position);
    position = next;
    bool found = false;
    for (size_t child = node.childrenOffset; child < node.end;) {
      VersionNode candidate;
      if (!ReadNode(block, child, node.end, &candidate)) return FALSE;
      if (EqualNoCase(candidate.key, key)) {
        node = candidate;
        found = true;
        break;
      }
      child = AlignToDword(candidate.end);
    }
    if (!found) return FALSE;
  }
  if (node.valueBytes == 0) return FALSE;
  *lplpBuffer = const_cast<BYTE*>(block + node.valueOffset);
  if (puLen) *puLen = node.valueLength;
  return TRUE;
}
