// The shell's folders: its allocator (the task allocator), the item list of the user's My
// Documents (the root's "PersonalFolder"), and the path an item list names. An item list of this
// shell holds one item: a tag and the folder's Windows path, so that a list made here converts
// back and any other list is refused.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include <platform/root-settings.h>

#include "shell/shell-private.h"

namespace platform::shell {
namespace {

constexpr BYTE kPathItemTag[4] = {'P', 'A', 'T', 'H'};
constexpr size_t kItemHeader = sizeof(USHORT) + sizeof kPathItemTag;

// The item list of a folder's path (allocated by the task allocator), or null without room.
LPITEMIDLIST MakePathItemList(const std::u16string& path) {
  size_t pathBytes = (path.size() + 1) * sizeof(WCHAR);
  size_t itemSize = kItemHeader + pathBytes;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(USHORT)));
  if (!bytes) return nullptr;
  auto cb = static_cast<USHORT>(itemSize);
  std::memcpy(bytes, &cb, sizeof cb);
  std::memcpy(bytes + sizeof cb, kPathItemTag, sizeof kPathItemTag);
  std::memcpy(bytes + kItemHeader, path.c_str(), pathBytes);
  USHORT end = 0;
  std::memcpy(bytes + itemSize, &end, sizeof end);
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

// The path of an item list made by MakePathItemList; false for any other list.
bool ReadPathItemList(LPCITEMIDLIST list, std::u16string* path) {
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb;
  std::memcpy(&cb, bytes, sizeof cb);
  if (cb < kItemHeader + sizeof(WCHAR) || (cb - kItemHeader) % sizeof(WCHAR) != 0) return false;
  if (std::memcmp(bytes + sizeof cb, kPathItemTag, sizeof kPathItemTag) != 0) return false;
  size_t characters = (cb - kItemHeader) / sizeof(WCHAR);
  path->resize(characters);
  std::memcpy(path->data(), bytes + kItemHeader, characters * sizeof(WCHAR));
  if (path->back() != u'\0') return false;
  path->pop_back();
  USHORT next;
  std::memcpy(&next, bytes + cb, sizeof next);
  return next == 0 && path->find(u'\0') == std::u16string::npos;
}

}  // namespace
}  // namespace platform::shell

extern "C" HRESULT WINAPI SHGetMalloc(LPMALLOC* ppMalloc) {
  if (!ppMalloc) return E_INVALIDARG;
  *ppMalloc = nullptr;
  // A root can have the allocator answer only to threads that initialised the object model, so
  // that a caller's fallback to CoInitialize can be run.
  if (platform::GetRootSettingNumber("ShellAllocatorNeedsCom", 0) != 0 &&
      platform::shell::ThreadComInitializations() == 0)
    return CO_E_NOTINITIALIZED;
  IMalloc* allocator = platform::shell::TaskAllocator();
  allocator->AddRef();
  *ppMalloc = allocator;
  return S_OK;
}

extern "C" HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder,
                                                     LPITEMIDLIST* ppidl) {
  if (!ppidl) return E_INVALIDARG;
  *ppidl = nullptr;
  if ((nFolder & ~CSIDL_FLAG_MASK) != CSIDL_PERSONAL) return E_INVALIDARG;
  std::u16string path = platform::GetRootSetting("PersonalFolder");
  if (path.empty() || path.size() >= MAX_PATH) return E_FAIL;
  if ((nFolder & CSIDL_FLAG_CREATE) && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    CreateDirectoryW(path.c_str(), nullptr);
  *ppidl = platform::shell::MakePathItemList(path);
  return *ppidl ? S_OK : E_OUTOFMEMORY;
}

extern "C" BOOL WINAPI SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath) {
  if (!pszPath) return FALSE;
  pszPath[0] = u'\0';
  std::u16string path;
  if (!pidl || !platform::shell::ReadPathItemList(pidl, &path) || path.size() >= MAX_PATH)
    return FALSE;
  std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return TRUE;
}
