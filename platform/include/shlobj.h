// shell32: the shell's folders as the driver set uses them: the shell's allocator, a special
// folder's item list and the path of an item list.
#ifndef VELMAR_SHLOBJ_H
#define VELMAR_SHLOBJ_H

#include <windows.h>
#include <objbase.h>

// The special folders SHGetSpecialFolderLocation knows.
#define CSIDL_PERSONAL 0x0005  // the user's My Documents
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#ifndef RC_INVOKED

// An item identifier list: items of cb bytes each (cb counting itself), ended by a cb of 0. What
// an item holds is the shell's own.
#pragma pack(push, 1)
typedef struct _SHITEMID {
  USHORT cb;
  BYTE abID[1];
} SHITEMID, *LPSHITEMID;
typedef const SHITEMID* LPCSHITEMID;

typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
#pragma pack(pop)

#ifdef __cplusplus
extern "C" {
#endif

// The shell's allocator, the task allocator (released by the caller).
HRESULT WINAPI SHGetMalloc(LPMALLOC* ppMalloc);
// The item list of a special folder, allocated by the shell's allocator (the caller frees it).
HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl);
// The file system path of an item list into a buffer of MAX_PATH characters; FALSE with an empty
// buffer when the list names no file system folder.
BOOL WINAPI SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
