// The kernel-mode graphics DLL's own code: what VelmarKX does besides the model layer and the
// PCL core it hosts. VelmarKX exports nothing: the engine reaches it through its driver entry and
// the function list the entry writes.
#ifndef VELMAR_KMDRIVER_KMDRIVER_PRIVATE_H
#define VELMAR_KMDRIVER_KMDRIVER_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "shared/complete-devmode.h"
#include "shared/core-function-table.h"
#include "shared/core-pdev.h"
#include "shared/driver-instance.h"

// ---- The driver entry ----
// The entry checks the engine version, publishes the graphics functions whose core slot VelmarP
// fills and starts the driver-wide state; DrvDisableDriver runs the teardown.

// One row of the map from the PCL core's slots to the published graphics functions.
struct CoreDdiMapEntry {
  ULONG coreSlot;       // the CoreFunctionTable slot that must be filled
  ULONG functionIndex;  // the graphics function's INDEX_Drv* value
  PFN handler;          // the dispatcher published for it
};
constexpr size_t kCoreDdiMapSize = 32;
extern const CoreDdiMapEntry kCoreDdiMap[kCoreDdiMapSize];

// The smallest engine version the entry accepts.
constexpr ULONG kLowestEngineVersion = 0x20000;

BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* functions);
VOID APIENTRY DrvDisableDriver();
// Writes {function index, handler} for each map row whose core slot VelmarP fills, packed from
// `functions`; the number written (0 when VelmarP or its GetFuncTable cannot be found).
ULONG BuildDrvFnList(DRVFN* functions);

// ---- Kernel driver instances, their cache and the driver-wide state ----
// One instance per model, built at the first device of the model and cached until the teardown.
// The use counts and the teardown decision are kept under the instance-cache semaphore.

// The pool tag of every allocation of the graphics DLL.
constexpr ULONG kKernelPoolTag = 0x6E696D44;  // "Dmin" in memory order

// Starts the driver-wide state for the entry: keeps the engine version, creates the
// instance-cache semaphore and sets the enabled flag. FALSE when the semaphore cannot be made.
BOOL StartKernelDriver(ULONG engineVersion);
// The teardown: the cores' global cleanups through the first cached instance, every instance
// freed with its modules, the driver-file module freed, the semaphore deleted, the enabled flag
// cleared. Does nothing while the flag is clear.
void RunDriverTeardown();
// The OS level of the kept engine version (kOsLevel*).
ULONG_PTR KernelOsLevel();

// The instance of the model that a device of `deviceName`, `devmode` and `printer` belongs to,
// built and cached at its first use, with one more device counted on it; null when no model
// matches or the instance cannot be built.
DriverInstance* AcquireKernelDriverInstance(LPCWSTR deviceName, const DEVMODEW* devmode,
                                            HANDLE printer);
// One device fewer on `instance`; after the last device of every instance the teardown runs.
void ReleaseKernelDriverInstance(DriverInstance* instance);

DriverInstance* GetKernelDriverInstance(LPCWSTR deviceName, const DEVMODEW* devmode,
                                        HANDLE printer);
DriverInstance* CreateKernelDriverInstance(int modelIndex, LPCWSTR deviceName, BOOL store,
                                           HANDLE printer);
void FreeKernelDriverInstance(DriverInstance* instance);
void FreeAllKernelDriverInstances();
DriverInstance* FirstKernelDriverInstance();
BOOL NoDeviceEnabled();
// Puts a new instance into the cache entry of its model; the caller holds the semaphore.
void StoreKernelDriverInstance(DriverInstance* instance);

// The sibling files' directory until the first device names the graphics DLL's own file.
constexpr WCHAR kInitialDriverDirectory[] = u"\\SystemRoot\\system32\\spool\\drivers\\w32x86\\2\\";
// Every path of the graphics DLL fits this many characters with its terminator.
constexpr size_t kKernelPathChars = MAX_PATH;

// Loads the graphics DLL's own file once and takes its directory as the sibling files' directory.
BOOL RememberDriverDirectory(HDEV hdev);
// A sibling file of the driver directory as an image (cores, add-ons) or a module (resources,
// the PCL core's module handle); null for a null or empty name or a path over 260 characters.
HANDLE LoadSiblingImage(LPCWSTR fileName);
HANDLE LoadKernelSiblingModule(LPCWSTR fileName);
// The graphics DLL's own file as RememberDriverDirectory loaded it, or null.
HANDLE KernelDriverFileModule();
// Frees the graphics DLL's own file and forgets it (the directory stays as it was remembered).
void FreeKernelDriverFileModule();
// Copies the driver directory into `directory` of kKernelPathChars characters.
void CopyKernelDriverDirectory(LPWSTR directory);

// Clears fEMFEnabled in `devmode` (the engine's copy) when the macro file the printer names cannot
// be loaded, or when none is named but the settings ask for a macro.
void CheckMacroFile(DriverInstance* instance, DEVMODEW* devmode, HANDLE printer);
// Carries the page-started flag and, on a started page, the macro settings to the new device.
BOOL CopyResetValues(CorePdev* oldDevice, CorePdev* newDevice);

// ---- The dispatchers ----
// Every published graphics function finds its device, checks the signature and the cancel flag,
// makes the device current and calls the slot of the device's table.

// The escape that marks the page as started, answered by the graphics DLL itself.
constexpr ULONG kEscapeMarkPageStarted = 15030;  // ESC_MARK_PAGE_STARTED

ULONG DispatchEscape(CorePdev* device, SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID input,
                     ULONG outSize, PVOID output);
// Records which of the drawing hooks 7 to 22 the model supplies.
void QueryDrawingHooks(CorePdev* device);

// ---- Kernel host services ----
// The services of the kernel instance's slots that exist only on the kernel side. The kernel
// string loader, `LoadResourceString`, lives with the model layer that reads its strings
// through it (settings/model/model-settings.h).

// The host value record of query 24 and of SetHostValue.
struct HostValueRecord {
  ULONG size;   // must be sizeof(HostValueRecord)
  ULONG kind;
  ULONG value;  // for kind 23 only its low 16 bits are written
};
static_assert(sizeof(HostValueRecord) == 12);

// The job information record of query 7 (booklet layout).
struct JobInfoRecord {
  WORD gutter;
  WORD creep;
  WORD signatureCode;
  WORD notWritten;
  ULONG fillValue;
};
static_assert(sizeof(JobInfoRecord) == 12);

// The host queries the kernel side answers.
constexpr int kHostQueryStaple = 3;
constexpr int kHostQueryJobInfo = 7;
constexpr int kHostQueryHostValue = 24;

// The host-value codes SetHostValue takes, and the record kinds each requires.
constexpr ULONG kHostValueCode32 = 256;    // kind 22, a 32-bit value
constexpr ULONG kHostValueCode16 = 768;    // kind 23, a 16-bit value (codes 768-1023)
constexpr ULONG kHostValueCodeFlag = 1024; // kind 24, a 32-bit value (codes 1024-1279)

// The command-script event after which a cancelled job gets its cancel marker.
constexpr int kCancelJobEvent = 2722;
// The marker: "CancelJob" and its NUL, written with no language sequence in front.
constexpr char kCancelJobMarker[] = "CancelJob";
constexpr ULONG kCancelJobMarkerSize = sizeof kCancelJobMarker;
static_assert(kCancelJobMarkerSize == 10);

// The escapes forwarded to the host query slot.
constexpr ULONG kEscapeDeviceQuery = 15206;  // JFESC_DEVICEQUERY
constexpr ULONG kEscapePageMark = 15212;     // JFESC_PAGEMARK

// Slot 52: answers query ids 3, 7 and 24 about `value` (the job's settings copy); 1 answered,
// 0 not answered. `record` is the caller's record, which the answer fills.
LONG_PTR AnswerHostQuery(DriverInstance* instance, void* device, LONG_PTR value, void* data,
                         int queryId, const ExtendedJobRecord* record);
// Fills the booklet layout of the job `settings` into `record`; 1 (0 for a null argument).
LONG FillJobInfo(const CompleteDevmode* settings, JobInfoRecord* record);
// Sets the value of `record` for `code` when the record's size and kind and `size` fit the code;
// 1 set, 0 refused.
LONG SetHostValue(HostValueRecord* record, ULONG code, ULONG size, const void* value);
// Slot 46: on event 2722 of a cancelled job writes the cancel marker through the device's writer.
void SendCancelJobMarker(DriverInstance* instance, void* device, CompleteDevmode* settings,
                         int eventId, void* data, LONG_PTR value);
// Slot 47: the kernel side takes no band or blit itself: 0, and the core sends it.
LONG_PTR BandHookStub(void* device, void* target, void* source, void* mask, void* clip,
                      void* translation, void* colorAdjustment, void* halftoneOrigin,
                      void* targetRect, LONG_PTR reserved, void* sourceRect, void* maskPoint);
// 1 for the font-management escape words the driver answers (8, 515, 516, 517), else 0.
ULONG IsFontEscapeSupported(ULONG escapeWord);
// Escapes 15206 and 15212: the query the input names, answered by slot 52 of `instance`.
BOOL ForwardDeviceQueryEscape(DriverInstance* instance, ULONG escape, ULONG inSize,
                              const void* input, ULONG outSize, void* output, CorePdev* device);
// The model layer's rule evaluation in kernel mode: the arguments unchanged to the PCL core's
// expression slot (29) of the instance; 0 when the instance has no core or the core no such slot.
LONG EvaluateModelRule(DriverInstance* instance, const ModelRuleStream* stream,
                       CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value);
// The address of fEMFEnabled in `settings`, as the instance lays it out.
BOOL* EmfEnabledSetting(DriverInstance* instance, CompleteDevmode* settings);

// The device of the call in progress, which every dispatcher sets before it calls the core.
CorePdev* CurrentDevice();
void SetCurrentDevice(CorePdev* device);
// The instance of a valid `device`, which becomes the current device; for an invalid or null one
// the current device's instance, or null when there has been none.
DriverInstance* CurrentPdevInstance(CorePdev* device);

#endif
