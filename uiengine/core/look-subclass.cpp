// The own look's subclassing: the look's procedure by class name, the previous one kept in
// "Dovra"; dialogs switched on and off with their children; and the per-thread CBT hook that
// switches on the dialogs the system creates (a message box, a common dialog) at their first
// child's creation. The hook table holds 16 threads, each with its use count and its pending
// dialog, under the look's lock.
#include <windows.h>

#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"
#include "uiengine/core/process-state-internal.h"

namespace {

constexpr int kHookSlots = 16;
constexpr WCHAR kDialogClass[] = u"#32770";

struct LookClass {
  const WCHAR* name;
  WNDPROC procedure;
};
constexpr LookClass kLookClasses[] = {
    {u"edit", &LookEditProc},     {u"button", &LookButtonProc},  {u"listbox", &LookListProc},
    {u"static", &LookStaticProc}, {u"combobox", &LookComboProc}, {kDialogClass, &LookDialogProc},
};

struct HookSlot {
  DWORD thread;
  HHOOK hook;
  int uses;
  HWND pendingDialog;  // a dialog created, waiting for its first child
};
HookSlot hookSlots[kHookSlots];

// The look's procedure for the window's class; null for a class it leaves alone.
WNDPROC ProcedureFor(HWND window) {
  WCHAR name[64] = {};
  if (!GetClassNameW(window, name, 64)) return nullptr;
  for (const LookClass& entry : kLookClasses)
    if (!lstrcmpiW(name, entry.name)) return entry.procedure;
  return nullptr;
}

bool IsDialog(HWND window) {
  WCHAR name[16] = {};
  return GetClassNameW(window, name, 16) && !lstrcmpW(name, kDialogClass);
}

bool Subclass(HWND window) {
  WNDPROC procedure = ProcedureFor(window);
  if (!procedure || GetPropW(window, kLookProcedureProperty)) return false;
  LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
  if (!SetPropW(window, kLookProcedureProperty, reinterpret_cast<HANDLE>(previous))) return false;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  return true;
}

void Unsubclass(HWND window) {
  WNDPROC procedure = ProcedureFor(window);
  HANDLE previous = GetPropW(window, kLookProcedureProperty);
  if (!procedure || !previous) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != procedure) return;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  RemovePropW(window, kLookProcedureProperty);
}

// Child dialogs (property pages) take no frame: only their controls are subclassed.
BOOL CALLBACK SubclassChild(HWND child, LPARAM) {
  if (!IsDialog(child)) Subclass(child);
  return TRUE;
}

BOOL CALLBACK UnsubclassChild(HWND child, LPARAM) {
  Unsubclass(child);
  return TRUE;
}

HookSlot* SlotOf(DWORD thread) {
  for (HookSlot& slot : hookSlots)
    if (slot.hook && slot.thread == thread) return &slot;
  return nullptr;
}

// The thread's slot looked up on every call: a thread without one gets 0 and no next hook.
LRESULT CALLBACK DialogCreateHook(int code, WPARAM wParam, LPARAM lParam) {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  HookSlot* slot = SlotOf(GetCurrentThreadId());
  HHOOK hook = slot ? slot->hook : nullptr;
  HWND switchOn = nullptr;
  if (slot && code == HCBT_CREATEWND) {
    auto window = reinterpret_cast<HWND>(wParam);
    if (IsDialog(window)) {
      slot->pendingDialog = window;
    } else if (slot->pendingDialog) {
      switchOn = slot->pendingDialog;
      slot->pendingDialog = nullptr;
    }
  }
  LeaveCriticalSection(&uiCoreProcess.lookLock);
  if (!hook) return 0;
  if (switchOn && IsWindow(switchOn)) SwitchLookOn(switchOn, true);
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

LRESULT ForwardLook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kLookProcedureProperty));
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

bool SubclassLookControl(HWND control) { return control && Subclass(control); }

void UnsubclassLookControl(HWND control) {
  if (control) Unsubclass(control);
}

void SwitchLookOn(HWND dialog, bool withFrame) {
  if (!dialog) return;
  EnumChildWindows(dialog, &SubclassChild, 0);
  if (withFrame) {
    Subclass(dialog);
    // The frame and caption are painted now, in the look.
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void SwitchLookOff(HWND dialog) {
  if (!dialog) return;
  EnumChildWindows(dialog, &UnsubclassChild, 0);
  if (GetPropW(dialog, kLookProcedureProperty)) Unsubclass(dialog);
}

bool PrepareLookThread() {
  DWORD thread = GetCurrentThreadId();
  EnterCriticalSection(&uiCoreProcess.lookLock);
  HookSlot* slot = SlotOf(thread);
  if (!slot) {
    for (HookSlot& free : hookSlots) {
      if (free.hook) continue;
      HHOOK hook = SetWindowsHookExW(WH_CBT, &DialogCreateHook, uiCoreProcess.module, thread);
      if (hook) {
        free = {thread, hook, 0, nullptr};
        slot = &free;
      }
      break;
    }
  }
  if (slot) ++slot->uses;
  LeaveCriticalSection(&uiCoreProcess.lookLock);
  return slot != nullptr;
}

void ReleaseLookThread() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  HookSlot* slot = SlotOf(GetCurrentThreadId());
  if (slot && --slot->uses <= 0) {
    UnhookWindowsHookEx(slot->hook);
    *slot = {};
  }
  LeaveCriticalSection(&uiCoreProcess.lookLock);
}

HHOOK LookThreadHook() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  HookSlot* slot = SlotOf(GetCurrentThreadId());
  HHOOK hook = slot ? slot->hook : nullptr;
  LeaveCriticalSection(&uiCoreProcess.lookLock);
  return hook;
}

LookScope::LookScope(bool colours) {
  if (!uiCoreProcess.own3DLook) return;
  if (colours) {
    AcquireLookColours();
    colours_ = true;
  }
  prepared_ = PrepareLookThread();
}

LookScope::~LookScope() {
  if (prepared_) ReleaseLookThread();
  if (colours_) ReleaseLookColours();
}

void ForgetLook() {
  ForgetLookColours();
  EnterCriticalSection(&uiCoreProcess.lookLock);
  for (HookSlot& slot : hookSlots) {
    if (slot.hook) UnhookWindowsHookEx(slot.hook);
    slot = {};
  }
  LeaveCriticalSection(&uiCoreProcess.lookLock);
}
