// Hooks: SetWindowsHookExW, UnhookWindowsHookEx and CallNextHookEx for a thread's WH_KEYBOARD
// and WH_CBT hooks (and any thread's, for a hook set for thread 0). A chain is called newest
// first; a hook removed while the chain runs (by itself or another) is skipped from then on.
#include <windows.h>

#include <algorithm>

#include "user/window-private.h"

namespace platform::user {
namespace {

struct Hook : HandleObject {
  Hook() : HandleObject(HandleKind::Hook) {}
  HHOOK handle = nullptr;
  int kind = 0;
  HOOKPROC procedure = nullptr;
  DWORD threadId = 0;  // 0: every thread
  bool removed = false;
};

// Guarded by LockUser(); newest first.
std::vector<std::shared_ptr<Hook>> hooks;

// The chain a thread is running, innermost last: what CallNextHookEx continues.
struct RunningChain {
  std::vector<std::shared_ptr<Hook>> chain;
  size_t position;
};
thread_local std::vector<RunningChain*> running;

std::vector<std::shared_ptr<Hook>> ChainLocked(int kind, DWORD threadId) {
  std::vector<std::shared_ptr<Hook>> chain;
  for (const auto& hook : hooks)
    if (hook->kind == kind && !hook->removed && (!hook->threadId || hook->threadId == threadId))
      chain.push_back(hook);
  return chain;
}

bool IsRemoved(const Hook& hook) {
  auto lock = LockUser();
  return hook.removed;
}

// Calls the chain's hooks from `position` on until one does not pass the call on.
LRESULT RunFrom(RunningChain& chain, int code, WPARAM wParam, LPARAM lParam) {
  while (chain.position < chain.chain.size()) {
    std::shared_ptr<Hook> hook = chain.chain[chain.position];
    if (IsRemoved(*hook)) {
      ++chain.position;
      continue;
    }
    running.push_back(&chain);
    LRESULT result = hook->procedure(code, wParam, lParam);
    running.pop_back();
    return result;
  }
  return 0;
}

}  // namespace

bool HasHooks(int kind) {
  auto lock = LockUser();
  DWORD threadId = GetCurrentThreadId();
  for (const auto& hook : hooks)
    if (hook->kind == kind && !hook->removed && (!hook->threadId || hook->threadId == threadId))
      return true;
  return false;
}

LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
  RunningChain chain;
  {
    auto lock = LockUser();
    chain.chain = ChainLocked(kind, GetCurrentThreadId());
  }
  chain.position = 0;
  return RunFrom(chain, code, wParam, lParam);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod,
                                          DWORD dwThreadId) {
  (void)hmod;
  if (idHook < WH_MSGFILTER || idHook > WH_MOUSE_LL) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!lpfn) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  auto hook = std::make_shared<Hook>();
  hook->kind = idHook;
  hook->procedure = lpfn;
  hook->threadId = dwThreadId;
  hook->handle = HandleFromValue<HHOOK>(InsertHandle(hook));
  if (!hook->handle) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return nullptr;
  }
  auto lock = LockUser();
  hooks.insert(hooks.begin(), hook);
  return hook->handle;
}

extern "C" BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
  auto hook = LookupHandleAs<Hook>(hhk, HandleKind::Hook);
  if (!hook) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  RemoveHandle(HandleValue(hhk), HandleKind::Hook);
  auto lock = LockUser();
  hook->removed = true;
  hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
  return TRUE;
}

extern "C" LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  (void)hhk;
  if (running.empty()) return 0;
  // The next hook after the one running now, in the chain as it was when the call began.
  RunningChain next = *running.back();
  ++next.position;
  return RunFrom(next, nCode, wParam, lParam);
}
