// The clipboard: one per process, opened by one thread's window at a time; its data are global
// memory blocks that the clipboard owns once they are set.
#include <windows.h>

#include <map>
#include <mutex>
#include <thread>

namespace {

struct Clipboard {
  // Guards the fields below for the length of one call; between calls, open and openBy keep other
  // threads out.
  std::mutex mutex;
  bool open = false;
  // Counts only while open is set; CloseClipboard leaves the old id here.
  std::thread::id openBy;
  HWND owner = nullptr;
  // Outlives CloseClipboard, so another thread can open the clipboard and read it.
  std::map<UINT, HANDLE> data;
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

// The caller has to hold the mutex, which is not recursive and is therefore not taken here.
bool OpenedByThisThread(const Clipboard& clipboard) {
  return clipboard.open && clipboard.openBy == std::this_thread::get_id();
}

void FreeData(Clipboard& clipboard) {
  for (auto& [format, handle] : clipboard.data) {
    if (handle) GlobalFree(handle);
  }
  clipboard.data.clear();
}

}  // namespace

extern "C" {

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  // The thread that has it open may open it again, which replaces the owner window. Openings are
  // not counted: one CloseClipboard ends them all.
  if (clipboard.open && clipboard.openBy != std::this_thread::get_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.open = true;
  clipboard.openBy = std::this_thread::get_id();
  clipboard.owner = hWndNewOwner;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (!OpenedByThisThread(clipboard)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.open = false;
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (!OpenedByThisThread(clipboard)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  FreeData(clipboard);
  return TRUE;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (!OpenedByThisThread(clipboard)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto found = clipboard.data.find(uFormat);
  // The clipboard still owns the block, so the caller must not free it.
  return found == clipboard.data.end() ? nullptr : found->second;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  if (!OpenedByThisThread(clipboard)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE& slot = clipboard.data[uFormat];
  // A new format starts with a null slot and frees nothing. Setting the same handle again must not
  // free it, or the slot would hold a dead block.
  if (slot && slot != hMem) GlobalFree(slot);
  slot = hMem;
  return hMem;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> lock(clipboard.mutex);
  // Works without opening the clipboard; a format stored with a null handle counts as not
  // available.
  auto found = clipboard.data.find(format);
  return found != clipboard.data.end() && found->second != nullptr;
}

}  // extern "C"
