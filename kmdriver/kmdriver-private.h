// The kernel-mode graphics DLL's own code: what VelmarKX does besides the model layer and the
// PCL core it hosts. VelmarKX exports nothing: the engine reaches it through its driver entry and
// the function list the entry writes.
#ifndef VELMAR_KMDRIVER_KMDRIVER_PRIVATE_H
#define VELMAR_KMDRIVER_KMDRIVER_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#include "shared/complete-devmode.h"
#include "shared/core-function-table.h"
#include "shared/core-pdev.h"
#include "shared/driver-instance.h"
#include "shared/journal-format.h"
#include "shared/private-escapes.h"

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

// The published graphics functions: the engine's arguments, the device handle being the CorePdev.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount,
                              HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                              DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer);
VOID APIENTRY DrvCompletePDEV(DHPDEV device, HDEV hdev);
VOID APIENTRY DrvDisablePDEV(DHPDEV device);
HSURF APIENTRY DrvEnableSurface(DHPDEV device);
VOID APIENTRY DrvDisableSurface(DHPDEV device);
BOOL APIENTRY DrvResetPDEV(DHPDEV oldDevice, DHPDEV newDevice);
BOOL APIENTRY DrvTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                         RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                         MIX mix);
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV device, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID APIENTRY DrvQueryFontTree(DHPDEV device, ULONG_PTR file, ULONG face, ULONG mode,
                                ULONG_PTR* id);
LONG APIENTRY DrvQueryFontData(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                               GLYPHDATA* glyphData, PVOID data, ULONG size);
ULONG APIENTRY DrvGetGlyphMode(DHPDEV device, FONTOBJ* font);
BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs,
                                    PVOID widths, ULONG glyphCount);
BOOL APIENTRY DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL APIENTRY DrvStartPage(SURFOBJ* surface);
BOOL APIENTRY DrvSendPage(SURFOBJ* surface);
BOOL APIENTRY DrvEndDoc(SURFOBJ* surface, FLONG flags);
BOOL APIENTRY DrvStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL APIENTRY DrvNextBand(SURFOBJ* surface, POINTL* origin);
ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID input, ULONG outSize,
                         PVOID output);
ULONG APIENTRY DrvDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* bounds,
                             ULONG inSize, PVOID input);
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                              XLATEOBJ* translation, ULONG hatch);
ULONG APIENTRY DrvDitherColor(DHPDEV device, ULONG mode, ULONG rgb, ULONG* dither);
BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                        XLATEOBJ* translation, RECTL* targetRect, POINTL* sourcePoint,
                        POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                            XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                            POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                            POINTL* maskPoint, ULONG mode);
BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                          RECTL* targetRect, POINTL* sourcePoint);
BOOL APIENTRY DrvPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                       MIX mix);
BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                            BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes,
                            MIX mix);
BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                          POINTL* brushOrigin, MIX mix, FLONG options);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip,
                                   XFORMOBJ* transform, BRUSHOBJ* stroke, LINEATTRS* lineAttributes,
                                   BRUSHOBJ* fill, POINTL* brushOrigin, MIX fillMix, FLONG options);
ULONG APIENTRY DrvFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize,
                                 PVOID input, ULONG outSize, PVOID output);
BOOL APIENTRY DrvQuerySpoolType(DHPDEV device, LPWSTR dataType);

// Whether the dispatcher checks the job's cancel flag before the core gets the call.
enum class CancelCheck : bool { Exempt, Applies };

// The device of a call, checked: null or without the signature gives last error 87, a cancelled
// job (when the check applies) 1223; a device that passes becomes the current device.
CorePdev* AdmitDevice(CorePdev* device, CancelCheck check);
// The device of a surface (its device handle), or null.
inline CorePdev* DeviceOfSurface(const SURFOBJ* surface) {
  return surface ? reinterpret_cast<CorePdev*>(surface->dhpdev) : nullptr;
}
// A slot of `table` as its function type; null, with last error 50, when the table or the slot
// is missing, so that no null slot is ever called.
PFN TableSlot(const CoreFunctionTable* table, CoreSlot slot);
template <class Function>
Function SlotOf(const CoreFunctionTable* table, CoreSlot slot) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(TableSlot(table, slot)));
}

// The common steps: the device admitted, then the slot of its table with the arguments; the
// result type's zero when the device is refused or the slot is missing.
template <class Function, class... Arguments>
auto CallDeviceSlot(CorePdev* device, CancelCheck check, CoreSlot slot, Arguments... arguments) {
  using Result = decltype(std::declval<Function>()(arguments...));
  if (!AdmitDevice(device, check)) return Result();
  auto function = SlotOf<Function>(device->pFuncTable, slot);
  if (!function) return Result();
  return function(arguments...);
}

// The device the DEVMODE is enabled for is a replay of a journal: the marker "QVX " in
// dmDisplayFlags and "DSPL" in dmDisplayFrequency, with one of those fields named in dmFields.
BOOL CarriesReplayMarker(const DEVMODEW* devmode);
constexpr DWORD kReplayMarkerSize = 220;  // dmSize + dmDriverExtra at least

// DrvEnablePDEV once the device's instance is found (and counts the device): the macro check,
// the device created by the job-finishing core or the PCL core, its mode and hooks. Null when
// the core refuses the device; the caller then gives the instance's count back.
CorePdev* EnablePdevOnInstance(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                               ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                               ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                               LPWSTR deviceName, HANDLE printer);

ULONG DispatchEscape(CorePdev* device, SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID input,
                     ULONG outSize, PVOID output);

// The pre and post hooks around the eight drawing operations. Each operation has two ids: the
// first for a device that records a journal (iPdevMode 1), the second for every other device.
enum DrawingHookId : int {
  kDrawingHookFirst = 7,
  kHookBitBltJournal = 7,
  kHookBitBlt = 8,
  kHookCopyBitsJournal = 9,
  kHookCopyBits = 10,
  kHookFillPathJournal = 11,
  kHookFillPath = 12,
  kHookPaintJournal = 13,
  kHookPaint = 14,
  kHookStretchBltJournal = 15,
  kHookStretchBlt = 16,
  kHookStrokePathJournal = 17,
  kHookStrokePath = 18,
  kHookStrokeAndFillPathJournal = 19,
  kHookStrokeAndFillPath = 20,
  kHookTextOutJournal = 21,
  kHookTextOut = 22,
};
static_assert(kHookTextOut - kDrawingHookFirst + 1 == kDrawingHookCount);

// The block a hook reads and writes: flags, result, then the operation's arguments in order.
constexpr size_t kDrawingHookArgumentCount = 11;
struct DrawingHookBlock {
  ULONG flags;
  ULONG result;
  ULONG_PTR arguments[kDrawingHookArgumentCount];
};
enum DrawingHookFlag : ULONG {
  kHookPreCall = 0x01,            // set for the call before the core's, clear for the one after
  kHookGivesResult = 0x02,        // the hook decides the operation's result...
  kHookResultTrue = 0x04,         // ...which is this bit
  kHookSkipsCore = 0x08,          // the core is not called
  kHookReplacesArguments = 0x10,  // the core gets the arguments of the block
};
constexpr ULONG kHookBlockInitialFlags = kHookPreCall | kHookResultTrue;

// An argument as the word the block holds, and back.
template <class T>
ULONG_PTR HookArgumentWord(T value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<ULONG_PTR>(value);
  else
    return static_cast<ULONG_PTR>(value);
}
template <class T>
T HookArgumentFromWord(ULONG_PTR word) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(word);
  else
    return static_cast<T>(word);
}

// Calls the hook through instance slot 53; TRUE when it answers 1 (handled).
BOOL CallDrawingHook(CorePdev* device, int hookId, DrawingHookBlock* block);
// Records which of the drawing hooks 7 to 22 the model supplies.
void QueryDrawingHooks(CorePdev* device);

// ---- Kernel host services ----
// The services of the kernel instance's slots that exist only on the kernel side. The kernel
// string loader, `LoadResourceString`, lives with the model layer that reads its strings
// through it (settings/model/model-settings.h).

// The host value record of query 24 and of SetHostValue.
struct HostValueRecord {
  ULONG size;  // must be sizeof(HostValueRecord)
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
constexpr ULONG kHostValueCode32 = 256;     // kind 22, a 32-bit value
constexpr ULONG kHostValueCode16 = 768;     // kind 23, a 16-bit value (codes 768-1023)
constexpr ULONG kHostValueCodeFlag = 1024;  // kind 24, a 32-bit value (codes 1024-1279)

// The command-script event after which a cancelled job gets its cancel marker.
constexpr int kCancelJobEvent = 2722;
// The marker: "CancelJob" and its NUL, written with no language sequence in front.
constexpr char kCancelJobMarker[] = "CancelJob";
constexpr ULONG kCancelJobMarkerSize = sizeof kCancelJobMarker;
static_assert(kCancelJobMarkerSize == 10);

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
