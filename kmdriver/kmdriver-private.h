// The kernel-mode graphics DLL's own code: what VelmarKX does besides the model layer and the
// PCL core it hosts.
#ifndef VELMAR_KMDRIVER_KMDRIVER_PRIVATE_H
#define VELMAR_KMDRIVER_KMDRIVER_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "shared/complete-devmode.h"
#include "shared/core-function-table.h"
#include "shared/core-pdev.h"
#include "shared/driver-instance.h"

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
