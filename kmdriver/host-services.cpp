// The kernel host services: the answers, markers and small lookups that the kernel instance's
// slots give the PCL core and the model layer in place of the user-mode host.
#include <atomic>
#include <cstring>
#include <type_traits>

#include "kmdriver/kmdriver-private.h"
#include "pcl/core-functions.h"
#include "pcl/settings-access.h"

// Each service fits the instance slot it fills (46, 47, 52) or calls through (29).
static_assert(std::is_same_v<decltype(&SendCancelJobMarker), SendCancelJobMarkerService>);
static_assert(std::is_same_v<decltype(&BandHookStub), BandHookService>);
static_assert(std::is_same_v<decltype(&AnswerHostQuery), ModelHostEventService>);
// EvaluateModelRule casts the core's slot to this same type, so its own parameters pass through
// unchanged.
static_assert(std::is_same_v<decltype(&EvaluateModelRule), RuleEvaluatorService>);

namespace {

// The record kinds each host-value code requires.
constexpr ULONG kHostValueKind32 = 22;
constexpr ULONG kHostValueKind16 = 23;
constexpr ULONG kHostValueKindFlag = 24;

// The query kinds the two forwarded escapes may carry.
constexpr SHORT kDeviceQueryKindA = 8;
constexpr SHORT kDeviceQueryKindB = 13;

// Where each escape's input carries its query kind.
constexpr ULONG kDeviceQueryKindAt = 0;
constexpr ULONG kPageMarkKindAt = 4;
// The part of a device query's output that goes to the host query.
constexpr ULONG kDeviceQueryRecordAt = 2;

// One pointer for the whole driver, without ownership. The atomic makes a single load or store
// whole, but a load followed by a store, as in ForgetCurrentDevice, is two separate steps.
std::atomic<CorePdev*> currentDevice{nullptr};

// Going through ULONG keeps the low 16 bits of negative values too: -1 gives 0xFFFF, and 65537
// gives 1.
WORD LowWord(LONG value) { return static_cast<WORD>(static_cast<ULONG>(value) & 0xFFFF); }

// iSignature 0-4 as the booklet layout's signature code; any other value gives 8.
WORD SignatureCode(LONG signature) {
  // Values 0 to 3 map to 4 times the value plus one, so 2 gives 12, while 4 maps to 0.
  constexpr WORD kCodes[] = {4, 8, 12, 16, 0};
  if (signature < 0 || signature >= LONG(sizeof kCodes / sizeof kCodes[0])) return 8;
  return kCodes[signature];
}

}  // namespace

// Writes four fields and leaves the rest of the record alone, which is why AnswerHostQuery copies
// the caller's record in first.
LONG FillJobInfo(const CompleteDevmode* settings, JobInfoRecord* record) {
  if (!settings || !record) return 0;
  record->gutter = LowWord(settings->iGutter);
  record->creep = LowWord(settings->iCreep);
  record->signatureCode = SignatureCode(settings->iSignature);
  record->fillValue = LowWord(settings->iFillSignature);
  return 1;
}

// Code, record kind and value size must all fit together. Any mismatch returns 0 with the record
// unchanged.
LONG SetHostValue(HostValueRecord* record, ULONG code, ULONG size, const void* value) {
  if (!record || !value || record->size != sizeof(HostValueRecord)) return 0;
  if (code == kHostValueCode32 && record->kind == kHostValueKind32 && size == sizeof(ULONG)) {
    memcpy(&record->value, value, sizeof(ULONG));
    return 1;
  }
  if (code == kHostValueCode16 && record->kind == kHostValueKind16 && size == sizeof(WORD)) {
    WORD low = 0;
    memcpy(&low, value, sizeof low);
    // Replaces the low half only: 0x12345678 with a new value of 0x00AB becomes 0x123400AB.
    record->value = (record->value & 0xFFFF0000u) | low;
    return 1;
  }
  if (code == kHostValueCodeFlag && record->kind == kHostValueKindFlag && size == sizeof(ULONG)) {
    memcpy(&record->value, value, sizeof(ULONG));
    return 1;
  }
  return 0;
}

// Returns 1 when the query was answered and 0 for an unknown id or a missing input. The value
// parameter carries the settings pointer, which the host-value query does not need.
LONG_PTR AnswerHostQuery(DriverInstance* instance, void* /*device*/, LONG_PTR value, void* /*data*/,
                         int queryId, const ExtendedJobRecord* record) {
  auto* settings = reinterpret_cast<CompleteDevmode*>(value);
  // The caller's record, which the answer fills; it may sit at any byte address.
  auto* bytes = reinterpret_cast<BYTE*>(const_cast<ExtendedJobRecord*>(record));
  if (!bytes) return 0;
  switch (queryId) {
    case kHostQueryStaple: {
      if (!instance || !settings) return 0;
      const PrinterSettings* printer = PrinterPartOf(instance, settings);
      // Both halves must hold: iStaple 8 with either booklet option set to 1 answers 3, while
      // iStaple 8 without them answers 1.
      bool booklet = (settings->iStaple == 8 || settings->iStaple == 9) &&
                     (printer->OptBookletFinisher == 1 || printer->OptBookletProcessor == 1);
      const ULONG answer[2] = {booklet ? 3u : 1u, 1u};
      // The first ULONG of the record is kept and the answer fills bytes 4 to 11, so the caller's
      // record must have at least 12 bytes.
      memcpy(bytes + sizeof(ULONG), answer, sizeof answer);
      return 1;
    }
    case kHostQueryJobInfo: {
      if (!settings) return 0;
      JobInfoRecord info;
      memcpy(&info, bytes, sizeof info);
      FillJobInfo(settings, &info);
      memcpy(bytes, &info, sizeof info);
      return 1;
    }
    case kHostQueryHostValue: {
      HostValueRecord hostValue;
      memcpy(&hostValue, bytes, sizeof hostValue);
      // Only the flag code is offered, so records of the other two kinds are refused and keep
      // their value.
      const ULONG one = 1;
      // A refused record is still an answer: the caller's record stays as it was.
      if (SetHostValue(&hostValue, kHostValueCodeFlag, sizeof one, &one))
        memcpy(bytes, &hostValue, sizeof hostValue);
      return 1;
    }
    default:
      return 0;
  }
}

void SendCancelJobMarker(DriverInstance* /*instance*/, void* device, CompleteDevmode* settings,
                         int eventId, void* /*data*/, LONG_PTR /*value*/) {
  auto* pdev = static_cast<CorePdev*>(device);
  // The marker goes out only for the cancel event and only if the settings ask for it with a
  // nonzero iCancelJob.
  if (eventId != kCancelJobEvent || !settings || settings->iCancelJob == 0) return;
  if (!pdev || !pdev->pfnWriteDev) return;
  pdev->pfnWriteDev(pdev, LANG_RAW, kCancelJobMarker, kCancelJobMarkerSize);
}

LONG_PTR BandHookStub(void*, void*, void*, void*, void*, void*, void*, void*, void*, LONG_PTR,
                      void*, void*) {
  return 0;
}

ULONG IsFontEscapeSupported(ULONG escapeWord) {
  return escapeWord == 8 || escapeWord == 515 || escapeWord == 516 || escapeWord == 517;
}

BOOL ForwardDeviceQueryEscape(DriverInstance* instance, ULONG escape, ULONG inSize,
                              const void* input, ULONG outSize, void* output, CorePdev* device) {
  // The sizes must be equal because a device query copies its whole input to the output.
  if (inSize != outSize || !input || !output) return FALSE;
  ULONG kindAt = 0;
  if (escape == JFESC_DEVICEQUERY) {
    kindAt = kDeviceQueryKindAt;
  } else if (escape == JFESC_PAGEMARK) {
    kindAt = kPageMarkKindAt;
  } else {
    return FALSE;
  }
  SHORT kind = 0;
  // The kind must lie wholly inside the input: a device query needs at least 2 bytes, a page mark
  // 6.
  if (inSize < kindAt + sizeof kind) return FALSE;
  memcpy(&kind, static_cast<const BYTE*>(input) + kindAt, sizeof kind);
  if (kind != kDeviceQueryKindA && kind != kDeviceQueryKindB) return FALSE;
  if (!instance || !instance->handleModelHostEvent || !device) return FALSE;

  auto* record = static_cast<BYTE*>(output);
  if (escape == JFESC_DEVICEQUERY) {
    // memmove allows the caller to pass one buffer as both input and output. The record then
    // starts behind the 2-byte kind; for a page mark it starts at the output's first byte and
    // nothing is copied.
    memmove(output, input, inSize);
    record += kDeviceQueryRecordAt;
  }
  return instance->handleModelHostEvent(instance, device,
                                        reinterpret_cast<LONG_PTR>(device->pSettings), nullptr,
                                        kind,
                                        reinterpret_cast<const ExtendedJobRecord*>(record)) == 1;
}

LONG EvaluateModelRule(DriverInstance* instance, const ModelRuleStream* stream,
                       CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  // The slot is tested before the call because it is used directly. A missing evaluator returns 0,
  // which the caller cannot tell from a rule that yields 0.
  if (!instance || !instance->pclCoreTable ||
      !instance->pclCoreTable->slots[kCoreEvaluateExpression])
    return 0;
  return CoreSlotFunction<RuleEvaluatorService>(instance->pclCoreTable, kCoreEvaluateExpression)(
      instance, stream, recordA, recordB, value);
}

BOOL* EmfEnabledSetting(DriverInstance* instance, CompleteDevmode* settings) {
  // Callers must test for null: without the instance's offset table the setting cannot be located.
  if (!instance || !settings || !instance->itemIdToSettingOffset) return nullptr;
  return pdlGetEmfEnabled(instance, settings);
}

CorePdev* CurrentDevice() { return currentDevice.load(); }

void SetCurrentDevice(CorePdev* device) { currentDevice.store(device); }

// A valid device becomes current as a side effect, without the cancel check of AdmitDevice.
// Otherwise the current device supplies the instance, and the result is null if there is none.
DriverInstance* CurrentPdevInstance(CorePdev* device) {
  if (device && device->dwSignature == kCorePdevSignature) {
    SetCurrentDevice(device);
    return device->pInstance;
  }
  CorePdev* current = CurrentDevice();
  return current ? current->pInstance : nullptr;
}
