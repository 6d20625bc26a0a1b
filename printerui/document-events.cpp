// DrvDocumentEvent: VelmarU follows every DC of the driver's printers from its creation to its
// deletion. It stays loaded while a DC lives, stamps the calling program into the job's settings,
// carries the print-time answers over a reset, asks the print-to-file name, hands a finishing job
// to the journal recorder and starts the journal player, sends the printer's font files, answers
// the player's page mark, and lets the add-ons act on the same events.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>
#include <winver.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "printerui/document-events-private.h"
#include "printerui/printer-event-private.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "settings/storage.h"
#include "shared/add-on.h"
#include "shared/journal-format.h"
#include "shared/model-descriptor.h"
#include "shared/private-escapes.h"

namespace {

// The application escapes below this number (bit 15 cleared) are no business of the driver's.
constexpr ULONG kFirstPrivateEscape = 5000;
// Clearing bit 15 lets a number sent with that bit set compare like the plain one: 0x9388 (37768)
// becomes 0x1388 (5000) and counts as private, while 0x8021 becomes 33 and does not.
constexpr ULONG kEscapeNumberMask = 0x7FFF;

// The macro manager's download modes of iMacroMode.
constexpr LONG kMacroDownloadModes[] = {2, 3, 4, 255};

// The add-on whose document part carries a print-time answer over a reset, and where.
constexpr ULONG_PTR kAuthenticationAddOnId = 5151;
// Counted from the start of the add-on's own part, not of the DEVMODE, so CarryJobAnswers adds
// documentPartOffset and takes only parts longer than this.
constexpr size_t kAuthenticationAnswerOffset = 1153;

// The print-time answers a reset carries over.
constexpr AnswerArea kAnswerAreas[] = {kUserIdArea, kSecurePasswordArea, kFileNameArea,
                                       kOwnerIdArea, kUserCodeArea};

// The longest program name the settings keep, without its terminator.
constexpr size_t kAppNameChars = 63;

// The module is loaded at run time, so its thread-local variables take the initial-exec model:
// their few bytes sit in the static block each thread has, rather than in a block allocated at a
// thread's first use, whose bounds the leak checker of the instrumented build can misread at exit.
//
// How deep this thread is inside DrvDocumentEvent: the escapes VelmarU and its add-ons send
// while an event runs come back as escape events, which end at once.
thread_local int __attribute__((tls_model("initial-exec"))) tEventDepth = 0;
// The extra reference on VelmarU taken at the creation of a DC, until the DC exists.
thread_local HMODULE __attribute__((tls_model("initial-exec"))) tPendingReference = nullptr;

// Raises the depth for the length of a scope, so an early return lowers it again too. It counts
// rather than flags because scopes nest: an event makes it 1, an escape sent inside makes it 2,
// and when that escape returns the event is still marked as running.
struct EventDepth {
  EventDepth() { ++tEventDepth; }
  ~EventDepth() { --tEventDepth; }
};

// One matching bit of dmFields is enough, but both display values must match exactly.
bool CarriesReplayMarker(const DEVMODEW& dm) {
  return (dm.dmFields & kReplayMarkerFields) && dm.dmDisplayFlags == kReplayMarkerFlags &&
         dm.dmDisplayFrequency == kReplayMarkerFrequency;
}

// Whether a DEVMODE is this driver's: the public size and the instance's private part.
bool IsOwnDevmode(const DriverInstance* instance, const DEVMODEW* dm) {
  // AnswerCreateDcPre relies on this test before it casts to CompleteDevmode: a DEVMODE of other
  // sizes need not have the private fields at those offsets. Null gives false.
  return dm && dm->dmSize == kPublicDevmodeSize &&
         ULONG_PTR{kPublicDevmodeSize} + dm->dmDriverExtra == instance->devmodeSize;
}

// Event 1: whether the driver follows the DC at all.
int AnswerCreateDcPre(DriverInstance* instance, ULONG inSize, void* in, ULONG outSize, void* out) {
  const DEVMODEW* given = nullptr;
  if (in && inSize >= sizeof(DOCEVENT_CREATEDCPRE))
    given = static_cast<DOCEVENT_CREATEDCPRE*>(in)->pdm;
  // Hands the application's own pointer back; no DEVMODE is copied here.
  if (given && out && outSize >= sizeof(PDEVMODEW))
    *static_cast<PDEVMODEW*>(out) = const_cast<PDEVMODEW>(given);
  // This test and the recorder test need no DEVMODE, so either is enough to have the DC followed
  // even when the application passed null or another driver's DEVMODE.
  if (instance->printTimeSwitch) return DOCUMENTEVENT_SUCCESS;
  LPCWSTR recorder = ModuleFileName(instance->descriptor, kJobFinishingRow);
  if (recorder && *recorder) return DOCUMENTEVENT_SUCCESS;
  if (!IsOwnDevmode(instance, given)) return DOCUMENTEVENT_UNSUPPORTED;
  const auto* settings = reinterpret_cast<const CompleteDevmode*>(given);
  if (settings->iOutputDestination && !settings->szFileName[0]) return DOCUMENTEVENT_SUCCESS;
  return settings->fUseDeviceFonts ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED;
}

// Event 5: the start of a document.
int StartDocument(DriverInstance* instance, HANDLE printer, HDC dc, ULONG inSize, void* in) {
  StartStatusMonitor(printer, instance);
  if (instance->printTimeSwitch) {
    ULONG size = 0;
    if (CompleteDevmode* settings = ReadJobSettings(dc, &size)) {
      if (AsksPrintTimeJobDialogs(instance, settings))
        PrintTimeJobDialogs(instance, printer, dc, settings, size);
      FreeJobSettings(settings);
    }
  }
  // The input holds a DOCINFOW pointer, not the structure itself, hence the double indirection.
  // With missing or short input, document stays null and both calls below receive null.
  DOCINFOW* document = nullptr;
  if (in && inSize >= sizeof(DOCINFOW*)) document = *static_cast<DOCINFOW**>(in);
  // A failure ends the event before BeginJournalHandOff, so a job given up at the prompt starts no
  // hand-off. ProcessDocumentEvent then sets the error code for the application.
  if (PromptPrintToFile(document, printer, dc, instance) == DOCUMENTEVENT_FAILURE)
    return DOCUMENTEVENT_FAILURE;
  return BeginJournalHandOff(printer, dc, instance, document);
}

// The extra reference that keeps VelmarU loaded while a DC lives.
HMODULE LoadOwnModule() {
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(DriverModuleHandle(), path, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when it cuts the path short, so a length of
  // MAX_PATH is a failure as well.
  if (!length || length >= MAX_PATH) return nullptr;
  // The module is already loaded, so this raises its reference count. The handle is given back
  // with FreeLibrary, either when the creation fails or at DELETEDC.
  return LoadLibraryW(path);
}

// The application's escape of event 11; its number, or 0 without one.
ULONG ApplicationEscape(ULONG inSize, const void* in) {
  // 0 suits missing or short input because it is below 5000: DrvDocumentEvent ends such an event
  // early, and its later cast of the input can count on a whole DOCEVENT_ESCAPE.
  if (!in || inSize < sizeof(DOCEVENT_ESCAPE)) return 0;
  return static_cast<ULONG>(static_cast<const DOCEVENT_ESCAPE*>(in)->iEscape);
}

}  // namespace

BOOL AsksPrintTimeJobDialogs(const DriverInstance* instance, const CompleteDevmode* settings) {
  // A replayed job's questions were answered when it was recorded.
  return instance->printTimeSwitch && settings && !CarriesReplayMarker(settings->dm);
}

int SendDriverEscape(HDC dc, ULONG escape, ULONG inSize, const void* in, ULONG outSize, void* out) {
  // Needed although DrvDocumentEvent raises the depth itself: the EPSPRINTING forward is sent
  // before that point, and its escape event must end at once too.
  EventDepth depth;
  return ExtEscape(dc, static_cast<int>(escape), static_cast<int>(inSize), static_cast<LPCSTR>(in),
                   static_cast<int>(outSize), static_cast<LPSTR>(out));
}

BOOL DeviceSupportsEscape(HDC dc, ULONG escape) {
  // QUERYESCSUPPORT takes the asked number as input data, by address. An answer of 0 means not
  // supported and a negative one an error, so both give false.
  DWORD asked = escape;
  return SendDriverEscape(dc, QUERYESCSUPPORT, sizeof asked, &asked, 0, nullptr) > 0;
}

// Asks twice: first for the byte count, which comes as the escape's return value, then for the
// data. The caller owns the block and must hand it to FreeJobSettings; on failure the result is
// null and *size stays 0.
CompleteDevmode* ReadJobSettings(HDC dc, ULONG* size) {
  *size = 0;
  DWORD answer = 0;
  int needed = SendDriverEscape(dc, ESC_GET_JOB_SETTINGS_SIZE, 0, nullptr, sizeof answer, &answer);
  // The sign is tested before the cast, because a negative error turned into size_t would pass for
  // a huge size. A count below sizeof(CompleteDevmode) is refused, so callers can read the fixed
  // fields without a test of their own.
  if (needed <= 0 || static_cast<size_t>(needed) < sizeof(CompleteDevmode)) return nullptr;
  auto* settings = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, needed));
  if (!settings) return nullptr;
  if (SendDriverEscape(dc, ESC_GET_JOB_SETTINGS, 0, nullptr, needed, settings) <= 0) {
    FreeJobSettings(settings);
    return nullptr;
  }
  *size = static_cast<ULONG>(needed);
  return settings;
}

// The block can hold print-time answers such as the secure password, so its whole length, taken
// from GlobalSize, goes to ZeroSecret before the release. Null is accepted;
// CallAddOnDocumentEventHooks needs that when no rule made it read the settings.
void FreeJobSettings(CompleteDevmode* settings) {
  if (!settings) return;
  ZeroSecret(settings, GlobalSize(settings));
  GlobalFree(settings);
}

BOOL WriteJobSettings(HDC dc, const CompleteDevmode* settings, ULONG size) {
  return SendDriverEscape(dc, ESC_SET_JOB_SETTINGS, size, settings, 0, nullptr) > 0;
}

extern "C" int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in,
                                       ULONG outSize, PVOID out) {
  if (event == DOCUMENTEVENT_ESCAPE) {
    // The escapes sent while an event of this thread runs are the driver's own.
    if (tEventDepth > 0) return DOCUMENTEVENT_SUCCESS;
    ULONG escape = ApplicationEscape(inSize, in);
    // A nonzero escape number proves that the input is whole. EPSPRINTING is 33, below 5000, so
    // after the forward the event ends at the next test; the result of the forward is not used.
    if (escape == EPSPRINTING) {
      const auto* asked = static_cast<const DOCEVENT_ESCAPE*>(in);
      SendDriverEscape(dc, ESC_FORWARDED_EPSPRINTING, static_cast<ULONG>(asked->cjInput),
                       asked->pvInData, outSize, out);
    }
    if ((escape & kEscapeNumberMask) < kFirstPrivateEscape) return DOCUMENTEVENT_SUCCESS;
  }
  // Raised only after the escape test above: set earlier, it would make an application's own
  // escape look like one of the driver's and drop it.
  EventDepth depth;

  DriverInstance* instance = nullptr;
  std::u16string printerName;
  // A DC registered at CREATEDCPOST brings its instance and name along; before that, as at
  // CREATEDCPRE, both come from the printer handle. Without an instance or a name the answer stays
  // UNSUPPORTED, but the switch below still runs.
  if (!FindDocumentDc(dc, &instance, &printerName)) {
    auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    if (info && info->pPrinterName) printerName = info->pPrinterName;
    FreeGlobalBuffer(info);
    instance = GetDriverInstance(nullptr, nullptr, printer);
  }
  int result = DOCUMENTEVENT_UNSUPPORTED;
  if (instance && !printerName.empty())
    result = ProcessDocumentEvent(instance, printerName.c_str(), printer, dc, event, inSize, in,
                                  outSize, out);

  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
      // The variable holds a single handle. A second CREATEDCPRE on this thread before a
      // CREATEDCPOST must not load again, or the first handle would be overwritten and its
      // reference never given back.
      if (result == DOCUMENTEVENT_SUCCESS && !tPendingReference)
        tPendingReference = LoadOwnModule();
      break;
    case DOCUMENTEVENT_CREATEDCPOST: {
      // Emptied first, so the thread's next DC starts with nothing pending. A null dc means the
      // creation failed and the reference is dropped at once; otherwise it moves to the DC.
      HMODULE reference = tPendingReference;
      tPendingReference = nullptr;
      if (!dc) {
        if (reference) FreeLibrary(reference);
        break;
      }
      if (instance && !printerName.empty()) AddDocumentDc(dc, instance, printerName.c_str());
      if (reference) KeepDocumentDcReference(dc, reference);
      break;
    }
    case DOCUMENTEVENT_DELETEDC: {
      // The journal and the output copy go while the DC is still registered, then the registration
      // itself. The module reference comes last because the steps before it still run this
      // module's code.
      DiscardDocumentJournal(dc);
      GlobalFree(ExchangeDocumentDcBlock(dc, DocumentDcBlock::OutputCopy, nullptr));
      RemoveDocumentDc(dc);
      if (HMODULE reference = TakeDocumentDcReference(dc)) FreeLibrary(reference);
      break;
    }
    default:
      break;
  }
  return result;
}
static_assert(std::is_same_v<decltype(&DrvDocumentEvent), PFN_DrvDocumentEvent>);

// Runs up to four stages: dispatch, carried answers, add-on hooks, macro check. A nonzero answer
// replaces the one before it, 0 (UNSUPPORTED) leaves it, and -1 (FAILURE) skips the remaining
// stages. So 0 from the dispatch and 1 from an add-on give 1.
int ProcessDocumentEvent(DriverInstance* instance, LPCWSTR printerName, HANDLE printer, HDC dc,
                         int event, ULONG inSize, void* in, ULONG outSize, void* out) {
  if (!instance) return DOCUMENTEVENT_UNSUPPORTED;
  // Events 3 to 13, which leaves out only the creation pair 1 and 2. For a download job no stage
  // runs, not even at DELETEDC, but the clean-up in DrvDocumentEvent still does.
  if (event >= DOCUMENTEVENT_RESETDCPRE && event <= DOCUMENTEVENT_STARTDOCPOST &&
      IsDownloadJob(instance, dc, event))
    return DOCUMENTEVENT_UNSUPPORTED;
  int result =
      DispatchDocumentEvent(instance, printerName, printer, dc, event, inSize, in, outSize, out);
  if (result != DOCUMENTEVENT_FAILURE) {
    if (int carried = CarryJobAnswers(instance, printer, dc, event, inSize, in, outSize, out))
      result = carried;
  }
  if (instance->coreModuleCount && result != DOCUMENTEVENT_FAILURE) {
    if (int hooked =
            CallAddOnDocumentEventHooks(instance, printer, dc, event, inSize, in, outSize, out))
      result = hooked;
  }
  if (result != DOCUMENTEVENT_FAILURE) {
    if (int macro = CheckMacroDocumentEvent(instance, printerName, printer, dc, event))
      result = macro;
  }
  if (result == DOCUMENTEVENT_FAILURE && event == DOCUMENTEVENT_STARTDOCPRE)
    SetLastError(ERROR_PRINT_CANCELLED);
  return result;
}

int DispatchDocumentEvent(DriverInstance* instance, LPCWSTR printerName, HANDLE printer, HDC dc,
                          int event, ULONG inSize, void* in, ULONG outSize, void* out) {
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
      return AnswerCreateDcPre(instance, inSize, in, outSize, out);
    case DOCUMENTEVENT_CREATEDCPOST:
      if (!dc) return DOCUMENTEVENT_UNSUPPORTED;
      StampCallerApplication(instance, dc);
      DownloadFontFiles(instance, printer, dc);
      return DOCUMENTEVENT_UNSUPPORTED;
    case DOCUMENTEVENT_RESETDCPRE:
      // The pointer is passed on, not a copy, so what CarryJobAnswers later writes into the
      // incoming DEVMODE is seen through the output as well.
      if (in && out && inSize >= sizeof(PDEVMODEW) && outSize >= sizeof(PDEVMODEW))
        *static_cast<PDEVMODEW*>(out) = *static_cast<PDEVMODEW*>(in);
      return DOCUMENTEVENT_UNSUPPORTED;
    case DOCUMENTEVENT_RESETDCPOST:
      StampCallerApplication(instance, dc);
      return DOCUMENTEVENT_UNSUPPORTED;
    case DOCUMENTEVENT_STARTDOCPRE:
      return StartDocument(instance, printer, dc, inSize, in);
    case DOCUMENTEVENT_STARTPAGE:
      if (SendDriverEscape(dc, JFESC_GETPAGECOUNT, 0, nullptr, 0, nullptr) == 1)
        OnFirstPageStart(dc, instance);
      return DOCUMENTEVENT_UNSUPPORTED;
    case DOCUMENTEVENT_ABORTDOC:
      return EndJournalHandOff(dc, instance, TRUE);
    case DOCUMENTEVENT_ESCAPE: {
      if (!in || inSize < sizeof(DOCEVENT_ESCAPE)) return DOCUMENTEVENT_UNSUPPORTED;
      const auto* asked = static_cast<const DOCEVENT_ESCAPE*>(in);
      return HandlePageMarkEscape(instance, dc, static_cast<ULONG>(asked->iEscape),
                                  static_cast<ULONG>(asked->cjInput), asked->pvInData, outSize,
                                  out);
    }
    case DOCUMENTEVENT_ENDDOCPOST:
      return EndJournalHandOff(dc, instance, FALSE);
    case DOCUMENTEVENT_STARTDOCPOST:
      SendFontFamilyList(dc, instance);
      return DOCUMENTEVENT_UNSUPPORTED;
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}

int CarryJobAnswers(DriverInstance* instance, HANDLE printer, HDC dc, int event, ULONG inSize,
                    void* in, ULONG outSize, void* out) {
  int answer = event == DOCUMENTEVENT_CREATEDCPRE || event == DOCUMENTEVENT_RESETDCPRE ||
                       event == DOCUMENTEVENT_STARTDOCPRE
                   ? DOCUMENTEVENT_SUCCESS
                   : DOCUMENTEVENT_UNSUPPORTED;
  ULONG size = 0;
  CompleteDevmode* settings = dc ? ReadJobSettings(dc, &size) : nullptr;
  if (!settings) return DOCUMENTEVENT_SUCCESS;
  DEVMODEW* incoming = nullptr;
  if (event == DOCUMENTEVENT_RESETDCPRE && in && inSize >= sizeof(PDEVMODEW))
    incoming = *static_cast<PDEVMODEW*>(in);
  // The copies below use the same byte offsets on both sides, so both DEVMODEs must have equal
  // public and private sizes, and together these must cover CompleteDevmode before the cast.
  if (incoming && incoming->dmDriverExtra == settings->dm.dmDriverExtra &&
      incoming->dmSize == settings->dm.dmSize &&
      ULONG_PTR{incoming->dmSize} + incoming->dmDriverExtra >= sizeof(CompleteDevmode)) {
    auto* target = reinterpret_cast<CompleteDevmode*>(incoming);
    auto* targetBytes = reinterpret_cast<BYTE*>(incoming);
    const auto* sourceBytes = reinterpret_cast<const BYTE*>(settings);
    target->iCancelJobNo = settings->iCancelJobNo;
    // The answers travel only when this is 1; iCancelJobNo and iCancelJob themselves are copied
    // either way.
    if (settings->iCancelJobNo == 1) {
      for (const AnswerArea& area : kAnswerAreas)
        memcpy(targetBytes + area.offset, sourceBytes + area.offset, area.bytes);
      const CoreModuleRecord* records = CoreModuleRecords(instance);
      for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) {
        const CoreModuleRecord& record = records[i];
        if (!record.module || !record.addOn || record.addOn->idAddOn != kAuthenticationAddOnId)
          continue;
        size_t part = record.documentPartOffset;
        size_t partBytes = record.addOn->cbDevmodePart;
        size_t devmodeBytes = size_t{incoming->dmSize} + incoming->dmDriverExtra;
        // The part must reach past the offset, to leave room for at least a terminator, and end
        // inside the DEVMODE. With a part of 1200 bytes, 47 are available, the text takes at most
        // 46, and the terminator lands at byte 1199 at the latest, the part's last.
        if (partBytes <= kAuthenticationAnswerOffset || part + partBytes > devmodeBytes) continue;
        // A byte string ended within the part: the text and its terminator.
        size_t available = partBytes - kAuthenticationAnswerOffset;
        const BYTE* text = sourceBytes + part + kAuthenticationAnswerOffset;
        size_t length = strnlen(reinterpret_cast<const char*>(text), available - 1);
        memcpy(targetBytes + part + kAuthenticationAnswerOffset, text, length);
        targetBytes[part + kAuthenticationAnswerOffset + length] = 0;
      }
    }
    target->iCancelJob = settings->iCancelJob;
  }
  FreeJobSettings(settings);
  return answer;
}

int CallAddOnDocumentEventHooks(DriverInstance* instance, HANDLE printer, HDC dc, int event,
                                ULONG inSize, void* in, ULONG outSize, void* out) {
  int result = 0;
  ULONG size = 0;
  CompleteDevmode* settings = nullptr;
  bool settingsRead = false;
  const CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount && result != DOCUMENTEVENT_FAILURE; ++i) {
    const CoreModuleRecord& record = records[i];
    if (!record.addOn || !record.addOn->pfnDocumentEvent) continue;
    if (record.addOnRule) {
      // The settings are read at most once, when the first add-on with a rule turns up. If they
      // cannot be read, the rule is not evaluated and the hook is called all the same.
      if (!settingsRead) {
        settings = dc ? ReadJobSettings(dc, &size) : nullptr;
        settingsRead = true;
      }
      if (settings && !CallSettingExpression(instance, record.addOnRule, settings, nullptr, 0))
        continue;
    }
    int answer = record.addOn->pfnDocumentEvent(instance, printer, dc, static_cast<ULONG>(event),
                                                inSize, in, outSize, out);
    // A later add-on's nonzero answer replaces an earlier one, and 0 leaves it. FAILURE ends the
    // loop, so the add-ons after it are not called.
    if (answer) result = answer;
  }
  FreeJobSettings(settings);
  return result;
}

BOOL IsDownloadJob(DriverInstance* instance, HDC dc, int event) {
  if (event < DOCUMENTEVENT_RESETDCPRE || event > DOCUMENTEVENT_STARTDOCPOST || !dc) return FALSE;
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  if (!settings) return FALSE;
  BOOL download = FALSE;
  for (LONG mode : kMacroDownloadModes) download = download || settings->iMacroMode == mode;
  if (!download) download = settings->fDownloadingFont != 0;
  FreeJobSettings(settings);
  return download;
}

void StampCallerApplication(DriverInstance* instance, HDC dc) {
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  if (!settings) return;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  // The size test stands left of the ||, so szAppName is read only when the runtime part lies
  // inside the block. A name already present is kept.
  if (instance->runtimeOffset + sizeof(RuntimeSettings) > size || runtime->szAppName[0]) {
    FreeJobSettings(settings);
    return;
  }
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length && length < MAX_PATH) {
    DWORD start = 0;
    // Ends just past the last separator: for C:\Apps\edit.exe, 16 characters long, start is 8 and
    // the 8 characters of edit.exe are copied.
    for (DWORD i = 0; i < length; ++i)
      if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':') start = i + 1;
    size_t count = std::min<size_t>(length - start, kAppNameChars);
    memcpy(runtime->szAppName, path + start, count * sizeof(WCHAR));
    runtime->szAppName[count] = 0;
    DWORD ignored = 0;
    DWORD infoSize = GetFileVersionInfoSizeW(path, &ignored);
    if (void* info = infoSize ? GlobalAlloc(GPTR, infoSize) : nullptr) {
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT fixedSize = 0;
      // The root block query points fixed into info, so the four version words must be copied out
      // before GlobalFree. An upper half of 0x000A0002 gives 10 and 2. A program without version
      // data still gets its name stamped.
      if (GetFileVersionInfoW(path, 0, infoSize, info) &&
          VerQueryValueW(info, u"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
          fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
        runtime->iAppVerH = HIWORD(fixed->dwFileVersionMS);
        runtime->iAppVerS = LOWORD(fixed->dwFileVersionMS);
        runtime->iAppVerB = HIWORD(fixed->dwFileVersionLS);
        runtime->iAppVerL = LOWORD(fixed->dwFileVersionLS);
      }
      GlobalFree(info);
    }
    // Until here only the local copy has changed; this puts the stamp into the DC's settings.
    WriteJobSettings(dc, settings, size);
  }
  FreeJobSettings(settings);
}
