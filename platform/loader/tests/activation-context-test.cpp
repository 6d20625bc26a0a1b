// Activation contexts: made from a module's RT_MANIFEST resource or a manifest file, their counted
// references, and the per-thread stack of activations.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace {

constexpr char16_t kManifestModule[] = u"C:\\WINDOWS\\system32\\LoaderRes.DLL";
constexpr char16_t kModuleWithoutResources[] = u"C:\\WINDOWS\\system32\\LoaderC.DLL";
constexpr char16_t kManifestFile[] =
    u"C:\\Documents and Settings\\User\\My Documents\\app.manifest";

ACTCTXW Request(ULONG size, DWORD flags, LPCWSTR source, LPCWSTR resource) {
  ACTCTXW request = {};
  request.cbSize = size;
  request.dwFlags = flags;
  request.lpSource = source;
  request.lpResourceName = resource;
  return request;
}

HANDLE FromModule(LPCWSTR source) {
  ACTCTXW request = Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, source, MAKEINTRESOURCEW(1));
  return CreateActCtxW(&request);
}

void WriteManifestFile(LPCWSTR path, const std::string& text) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  CloseHandle(file);
}

// The context on top of this thread's stack (the reference GetCurrentActCtx adds is given back at
// once: the activation keeps its own).
HANDLE Current() {
  HANDLE current = INVALID_HANDLE_VALUE;
  EXPECT_TRUE(GetCurrentActCtx(&current));
  if (current) ReleaseActCtx(current);
  return current;
}

// Whether a handle still names a context: only an open one can be activated.
bool IsOpen(HANDLE context) {
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(context, &cookie)) return false;
  EXPECT_TRUE(DeactivateActCtx(0, cookie));
  return true;
}

struct CreateCase {
  const char* what;
  ACTCTXW request;
  DWORD error;  // ERROR_SUCCESS: a context is made
};

TEST(ActivationContext, CreateFromResourceOrFile) {
  WriteManifestFile(kManifestFile,
                    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" "
                    "manifestVersion=\"1.0\"/>");
  const CreateCase cases[] = {
      {"RT_MANIFEST 1, the 28-byte form",
       Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, kManifestModule, MAKEINTRESOURCEW(1)),
       ERROR_SUCCESS},
      {"RT_MANIFEST 1, the whole record",
       Request(sizeof(ACTCTXW), ACTCTX_FLAG_RESOURCE_NAME_VALID, kManifestModule,
               MAKEINTRESOURCEW(1)),
       ERROR_SUCCESS},
      {"by its bare name",
       Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, u"LoaderRes.DLL", MAKEINTRESOURCEW(1)),
       ERROR_SUCCESS},
      {"a manifest file", Request(28, 0, kManifestFile, nullptr), ERROR_SUCCESS},
      {"no RT_MANIFEST 2",
       Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, kManifestModule, MAKEINTRESOURCEW(2)),
       ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a module without resources",
       Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, kModuleWithoutResources, MAKEINTRESOURCEW(1)),
       ERROR_RESOURCE_DATA_NOT_FOUND},
      {"a missing module",
       Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, u"C:\\WINDOWS\\system32\\Missing.DLL",
               MAKEINTRESOURCEW(1)),
       ERROR_MOD_NOT_FOUND},
      {"a missing manifest file",
       Request(28, 0, u"C:\\Documents and Settings\\User\\missing.manifest", nullptr),
       ERROR_FILE_NOT_FOUND},
      {"a module file without a resource name", Request(28, 0, kManifestModule, nullptr),
       ERROR_INVALID_PARAMETER},
      {"a record too short",
       Request(27, ACTCTX_FLAG_RESOURCE_NAME_VALID, kManifestModule, MAKEINTRESOURCEW(1)),
       ERROR_INVALID_PARAMETER},
      {"no source", Request(28, ACTCTX_FLAG_RESOURCE_NAME_VALID, nullptr, MAKEINTRESOURCEW(1)),
       ERROR_INVALID_PARAMETER},
      {"an unknown flag", Request(28, 0x100, kManifestFile, nullptr), ERROR_INVALID_PARAMETER},
      {"a process default", Request(28, ACTCTX_FLAG_SET_PROCESS_DEFAULT, kManifestFile, nullptr),
       ERROR_NOT_SUPPORTED},
  };
  for (const CreateCase& test : cases) {
    SetLastError(ERROR_SUCCESS);
    HANDLE context = CreateActCtxW(&test.request);
    if (test.error == ERROR_SUCCESS) {
      EXPECT_NE(context, INVALID_HANDLE_VALUE) << test.what;
      EXPECT_NE(context, nullptr) << test.what;
      ReleaseActCtx(context);
    } else {
      EXPECT_EQ(context, INVALID_HANDLE_VALUE) << test.what;
      EXPECT_EQ(GetLastError(), test.error) << test.what;
    }
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ActivationContext, EmptyManifestFileMakesNoContext) {
  WriteManifestFile(kManifestFile, "");
  ACTCTXW request = Request(28, 0, kManifestFile, nullptr);
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_CANT_GEN_ACTCTX));
}

// hModule is read only from a record that holds it; the module handle then takes the place of
// the source, and the context outlives the module.
TEST(ActivationContext, ModuleHandleOnlyFromTheWholeRecord) {
  HMODULE module = LoadLibraryW(kManifestModule);
  ASSERT_NE(module, nullptr);
  const DWORD flags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  ACTCTXW shortForm = Request(28, flags, nullptr, MAKEINTRESOURCEW(1));
  shortForm.hModule = module;
  EXPECT_EQ(CreateActCtxW(&shortForm), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  ACTCTXW whole = shortForm;
  whole.cbSize = sizeof(ACTCTXW);
  HANDLE context = CreateActCtxW(&whole);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  FreeLibrary(module);
  EXPECT_TRUE(IsOpen(context));
  ReleaseActCtx(context);
}

TEST(ActivationContext, ReferencesAreCounted) {
  HANDLE context = FromModule(kManifestModule);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  AddRefActCtx(context);
  ReleaseActCtx(context);
  EXPECT_TRUE(IsOpen(context));
  ReleaseActCtx(context);  // the creator's reference was the last
  EXPECT_FALSE(IsOpen(context));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Handles that name no context are ignored.
  AddRefActCtx(context);
  ReleaseActCtx(context);
  ReleaseActCtx(nullptr);
  ReleaseActCtx(INVALID_HANDLE_VALUE);
}

// An activation holds a reference until it ends, and GetCurrentActCtx hands out one more.
TEST(ActivationContext, ActivationAndCurrentHoldReferences) {
  HANDLE context = FromModule(kManifestModule);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  EXPECT_NE(cookie, 0u);
  ReleaseActCtx(context);
  HANDLE current = nullptr;
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, context);
  ASSERT_TRUE(DeactivateActCtx(0, cookie));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_TRUE(IsOpen(context));  // GetCurrentActCtx's reference
  ReleaseActCtx(current);
  EXPECT_FALSE(IsOpen(context));
}

TEST(ActivationContext, CookiesEndInReverseOrder) {
  HANDLE first = FromModule(kManifestModule);
  HANDLE second = FromModule(kManifestModule);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_NE(first, second);
  EXPECT_EQ(Current(), nullptr);

  ULONG_PTR firstCookie = 0, secondCookie = 0, noneCookie = 0;
  ASSERT_TRUE(ActivateActCtx(first, &firstCookie));
  ASSERT_TRUE(ActivateActCtx(second, &secondCookie));
  EXPECT_NE(firstCookie, secondCookie);
  EXPECT_EQ(Current(), second);

  // A cookie below the top fails and leaves the stack as it was.
  EXPECT_FALSE(DeactivateActCtx(0, firstCookie));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
  EXPECT_EQ(Current(), second);

  // A null context hides the ones below it until it ends.
  ASSERT_TRUE(ActivateActCtx(nullptr, &noneCookie));
  EXPECT_EQ(Current(), nullptr);
  ASSERT_TRUE(DeactivateActCtx(0, noneCookie));
  EXPECT_EQ(Current(), second);

  ASSERT_TRUE(DeactivateActCtx(0, secondCookie));
  EXPECT_EQ(Current(), first);
  // A cookie that has ended, or never was, is not on the stack.
  for (ULONG_PTR stale : {secondCookie, ULONG_PTR{0}, ULONG_PTR{12345}}) {
    EXPECT_FALSE(DeactivateActCtx(0, stale)) << stale;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION)) << stale;
  }
  EXPECT_EQ(Current(), first);
  ASSERT_TRUE(DeactivateActCtx(0, firstCookie));
  EXPECT_EQ(Current(), nullptr);

  // The force flag ends a lower activation with every one above it.
  ASSERT_TRUE(ActivateActCtx(first, &firstCookie));
  ASSERT_TRUE(ActivateActCtx(second, &secondCookie));
  ASSERT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, firstCookie));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_FALSE(DeactivateActCtx(0, secondCookie));

  ReleaseActCtx(first);
  ReleaseActCtx(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_FALSE(IsOpen(second));
}

TEST(ActivationContext, StacksArePerThread) {
  HANDLE context = FromModule(kManifestModule);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  HANDLE seen = INVALID_HANDLE_VALUE;
  ULONG_PTR otherCookie = 0;
  BOOL endedThere = TRUE, endedOwn = FALSE;
  std::thread other([&] {
    seen = Current();
    // Its own activation has a cookie of its own, and ends only its own.
    if (!ActivateActCtx(context, &otherCookie)) return;
    endedThere = DeactivateActCtx(0, cookie);
    endedOwn = DeactivateActCtx(0, otherCookie);
  });
  other.join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_NE(otherCookie, 0u);
  EXPECT_NE(otherCookie, cookie);
  EXPECT_FALSE(endedThere);
  EXPECT_TRUE(endedOwn);
  EXPECT_EQ(Current(), context);
  EXPECT_TRUE(DeactivateActCtx(0, cookie));
  ReleaseActCtx(context);
}

TEST(ActivationContext, BadArguments) {
  HANDLE context = FromModule(kManifestModule);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ActivateActCtx(context, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // What a failed CreateActCtxW gave, and a handle that was never a context.
  for (HANDLE bad : {INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(uintptr_t{0x7ff0})}) {
    ULONG_PTR cookie = 99;
    EXPECT_FALSE(ActivateActCtx(bad, &cookie));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(cookie, 0u);
  }
  EXPECT_EQ(Current(), nullptr);
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  EXPECT_FALSE(DeactivateActCtx(0x10, cookie));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(DeactivateActCtx(0, cookie));
  EXPECT_FALSE(GetCurrentActCtx(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ReleaseActCtx(context);
}

}  // namespace
