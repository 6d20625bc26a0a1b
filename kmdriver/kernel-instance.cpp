// The kernel driver instances, their cache and the driver-wide state.
#include "kmdriver/kmdriver-private.h"

BOOL StartKernelDriver(ULONG) {
  // placeholder: the driver-wide state; until then the entry starts nothing.
  return TRUE;
}

void RunDriverTeardown() {
  // placeholder: the teardown of the driver-wide state.
}

ULONG_PTR KernelOsLevel() {
  // placeholder: the OS level of the kept engine version.
  return kOsLevelWindowsXp;
}

DriverInstance* AcquireKernelDriverInstance(LPCWSTR, const DEVMODEW*, HANDLE) {
  // placeholder: the instance cache; until then no model is found.
  return nullptr;
}

void ReleaseKernelDriverInstance(DriverInstance*) {
  // placeholder: the use counts.
}

DriverInstance* GetKernelDriverInstance(LPCWSTR, const DEVMODEW*, HANDLE) {
  // placeholder: the instance cache.
  return nullptr;
}

DriverInstance* CreateKernelDriverInstance(int, LPCWSTR, BOOL, HANDLE) {
  // placeholder: building an instance.
  return nullptr;
}

void FreeKernelDriverInstance(DriverInstance*) {
  // placeholder: freeing an instance.
}

void FreeAllKernelDriverInstances() {
  // placeholder: emptying the cache.
}

DriverInstance* FirstKernelDriverInstance() {
  // placeholder: the cache's first instance.
  return nullptr;
}

BOOL NoDeviceEnabled() {
  // placeholder: the use counts.
  return TRUE;
}

BOOL RememberDriverDirectory(HDEV) {
  // placeholder: the driver directory.
  return TRUE;
}

HANDLE LoadSiblingImage(LPCWSTR fileName) {
  // placeholder: the driver directory; until then the printer-driver directory.
  if (!fileName || !fileName[0]) return nullptr;
  WCHAR path[MAX_PATH] = u"\\SystemRoot\\system32\\spool\\drivers\\w32x86\\3\\";
  int length = lstrlenW(path);
  if (length + lstrlenW(fileName) >= MAX_PATH) return nullptr;
  lstrcpynW(path + length, fileName, MAX_PATH - length);
  return EngLoadImage(path);
}

HANDLE LoadKernelSiblingModule(LPCWSTR fileName) {
  // placeholder: the driver directory; until then the printer-driver directory.
  if (!fileName || !fileName[0]) return nullptr;
  WCHAR path[MAX_PATH] = u"\\SystemRoot\\system32\\spool\\drivers\\w32x86\\3\\";
  int length = lstrlenW(path);
  if (length + lstrlenW(fileName) >= MAX_PATH) return nullptr;
  lstrcpynW(path + length, fileName, MAX_PATH - length);
  return EngLoadModule(path);
}

void CheckMacroFile(DriverInstance*, DEVMODEW*, HANDLE) {
  // placeholder: the macro file check.
}

BOOL CopyResetValues(CorePdev*, CorePdev*) {
  // placeholder: the values carried over at a device reset.
  return TRUE;
}
