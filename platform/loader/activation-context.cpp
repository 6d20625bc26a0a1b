// Activation contexts: the manifest a module's RT_MANIFEST resource or a manifest file holds, made
// current per thread.
//
// A context is a handle-table object with a count of references: CreateActCtxW gives the first,
// AddRefActCtx adds one, ReleaseActCtx drops one and the last one closes the handle. Each thread
// has a stack of activations; an activation holds a reference of its own until it is deactivated,
// and GetCurrentActCtx hands its caller a new reference to the context on top. The manifest's
// bytes are copied, so a context stays whole after the module it came from is freed.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <platform/handle-table.h>

#include "loader/loader-private.h"

namespace platform {
namespace {

// The size of the record's first form, which ends before hModule (28 bytes on the 32-bit
// platform, whatever the host's pointer width).
constexpr ULONG kActCtxFirstFormSize = 28;

constexpr DWORD kKnownCreateFlags = ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID |
                                    ACTCTX_FLAG_LANGID_VALID |
                                    ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID |
                                    ACTCTX_FLAG_RESOURCE_NAME_VALID |
                                    ACTCTX_FLAG_SET_PROCESS_DEFAULT |
                                    ACTCTX_FLAG_APPLICATION_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;

class ActivationContext : public HandleObject {
 public:
  ActivationContext() : HandleObject(HandleKind::ActivationContext) {}

  DWORD handle = 0;
  int references = 1;          // guarded by contextLock
  std::vector<BYTE> manifest;  // the manifest's bytes, as the module or file holds them
};

// Guards every context's reference count.
std::mutex contextLock;

// One activation on a thread's stack: its cookie and the context, null for "no context".
struct Activation {
  ULONG_PTR cookie;
  std::shared_ptr<ActivationContext> context;
};
thread_local std::vector<Activation> activations;
// Cookies are unique in the process, so that one thread's cookie never ends another's activation.
std::atomic<ULONG_PTR> lastCookie{0};

std::shared_ptr<ActivationContext> ContextFromHandle(HANDLE handle) {
  return std::static_pointer_cast<ActivationContext>(
      LookupHandle(HandleValue(handle), HandleKind::ActivationContext));
}

void AddReference(ActivationContext& context) {
  std::lock_guard<std::mutex> guard(contextLock);
  ++context.references;
}

void DropReference(ActivationContext& context) {
  bool last;
  {
    std::lock_guard<std::mutex> guard(contextLock);
    last = --context.references == 0;
  }
  if (last) RemoveHandle(context.handle, HandleKind::ActivationContext);
}

// Reads the RT_MANIFEST resource `name` of a module; false with the last error set.
bool ReadManifestResource(const Module& module, LPCWSTR name, WORD language,
                          std::vector<BYTE>* manifest) {
  const ResourceEntry* entry = FindModuleResource(module, RT_MANIFEST, name, language);
  if (!entry) return false;
  manifest->assign(entry->data, entry->data + entry->size);
  return true;
}

// Reads the resource from the record's module handle, or from the module file `lpSource` names,
// mapped as a data file for as long as it takes.
bool ReadManifestFromModule(const ACTCTXW& request, bool hasModule, WORD language,
                            std::vector<BYTE>* manifest, const void* caller) {
  if (hasModule) {
    auto module = ModuleFromHandle(request.hModule);
    if (!module) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    return ReadManifestResource(*module, request.lpResourceName, language, manifest);
  }
  DWORD handle = LoadModule(request.lpSource, true, false, caller);
  if (!handle) return false;
  HMODULE source = HandleFromValue<HMODULE>(handle);
  auto module = ModuleFromHandle(source);
  bool read = module && ReadManifestResource(*module, request.lpResourceName, language, manifest);
  DWORD error = GetLastError();
  ReleaseModule(source);
  SetLastError(error);
  return read;
}

// Reads a manifest file whole; false with the last error set.
bool ReadManifestFile(LPCWSTR path, std::vector<BYTE>* manifest) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool read = true;
  BYTE chunk[4096];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &count, nullptr)) {
      read = false;
      break;
    }
    if (count == 0) break;
    manifest->insert(manifest->end(), chunk, chunk + count);
  }
  DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return read;
}

// Whether a file's bytes are a module's (an ELF image) rather than a manifest's.
bool IsModuleImage(const std::vector<BYTE>& bytes) {
  static constexpr BYTE kElfMagic[] = {0x7f, 'E', 'L', 'F'};
  return bytes.size() >= sizeof kElfMagic && memcmp(bytes.data(), kElfMagic, sizeof kElfMagic) == 0;
}

HANDLE CreateContext(PCACTCTXW request, const void* caller) {
  if (!request || request->cbSize < kActCtxFirstFormSize ||
      (request->dwFlags & ~kKnownCreateFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The platform keeps no process-wide default context.
  if (request->dwFlags & ACTCTX_FLAG_SET_PROCESS_DEFAULT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  // hModule is read only from a record long enough to hold it.
  bool hasModule = (request->dwFlags & ACTCTX_FLAG_HMODULE_VALID) != 0 &&
                   request->cbSize >= sizeof(ACTCTXW);
  bool byResource = (request->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) != 0;
  if ((!hasModule || !byResource) && (!request->lpSource || !*request->lpSource)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  WORD language = (request->dwFlags & ACTCTX_FLAG_LANGID_VALID) ? request->wLangId : LANG_NEUTRAL;

  auto context = std::make_shared<ActivationContext>();
  bool read =
      byResource ? ReadManifestFromModule(*request, hasModule, language, &context->manifest, caller)
                 : ReadManifestFile(request->lpSource, &context->manifest);
  if (!read) return INVALID_HANDLE_VALUE;
  // A module file holds its manifest as a resource, which only a resource name selects.
  if (!byResource && IsModuleImage(context->manifest)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (context->manifest.empty()) {
    SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
    return INVALID_HANDLE_VALUE;
  }
  context->handle = InsertHandle(context);
  if (!context->handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return HandleFromValue(context->handle);
}

// Pops the activations from the top down to and including `at`, dropping their references.
void PopActivations(size_t at) {
  while (activations.size() > at) {
    std::shared_ptr<ActivationContext> context = std::move(activations.back().context);
    activations.pop_back();
    if (context) DropReference(*context);
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

extern "C" HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx) {
  return CreateContext(pActCtx, __builtin_return_address(0));
}

extern "C" void WINAPI AddRefActCtx(HANDLE hActCtx) {
  if (auto context = ContextFromHandle(hActCtx)) AddReference(*context);
}

extern "C" void WINAPI ReleaseActCtx(HANDLE hActCtx) {
  if (auto context = ContextFromHandle(hActCtx)) DropReference(*context);
}

extern "C" BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
  if (!lpCookie) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpCookie = 0;
  // A null handle activates "no context" over the ones below it.
  std::shared_ptr<ActivationContext> context;
  if (hActCtx) {
    context = ContextFromHandle(hActCtx);
    if (!context) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    AddReference(*context);
  }
  ULONG_PTR cookie = ++lastCookie;
  activations.push_back({cookie, std::move(context)});
  *lpCookie = cookie;
  return TRUE;
}

extern "C" BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie) {
  if ((dwFlags & ~DWORD{DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION}) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t at = activations.size();
  while (at > 0 && activations[at - 1].cookie != ulCookie) --at;
  if (ulCookie == 0 || at == 0) {  // not this thread's activation, or deactivated already
    SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  // Without the force flag, only the activation on top may end; the stack stays as it was.
  bool onTop = at == activations.size();
  if (!onTop && !(dwFlags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
    SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
    return FALSE;
  }
  PopActivations(at - 1);
  return TRUE;
}

extern "C" BOOL WINAPI GetCurrentActCtx(HANDLE* lphActCtx) {
  if (!lphActCtx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lphActCtx = nullptr;
  if (activations.empty() || !activations.back().context) return TRUE;
  ActivationContext& context = *activations.back().context;
  AddReference(context);
  *lphActCtx = HandleFromValue(context.handle);
  return TRUE;
}
