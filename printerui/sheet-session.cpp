// The property-sheet session: VelmarU's side of the document and printer sheets and of the
// settings calls without a sheet. A session loads the printer's settings with the caller's
// DEVMODE over them, has the UI core create the pages, and commits what the user applied back to
// the caller's DEVMODE and, for printer sheets, to printer data.
#include <windows.h>
#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>
#include <winver.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "printerui/printerui-private.h"
#include "printerui/sheet-session-private.h"
#include "settings/instance.h"
#include "settings/model/model-settings.h"
#include "settings/settings.h"
#include "shared/add-on.h"
#include "shared/ui-func-table.h"

// A change to the parameters or return type of either export breaks the build here, instead of
// leaving the spooler to call a function of another shape.
static_assert(std::is_same_v<decltype(&DrvDocumentPropertySheets), PFN_DrvDocumentPropertySheets>);
static_assert(std::is_same_v<decltype(&DrvDevicePropertySheets), PFN_DrvDevicePropertySheets>);

namespace {

constexpr SHORT kNoSessionMemory = -5;
// Also the answer when a store or an output copy fails, so -1 alone does not tell a caller that
// the settings were never loaded.
constexpr SHORT kNotStarted = -1;
constexpr SHORT kSessionDone = 1;
constexpr SHORT kSessionCancelled = 2;

// The strings of the two titles and the icon of the sheet's header.
constexpr LONG kSheetTitleString = 703;
constexpr LONG kAboutTitleString = 705;
constexpr ULONG_PTR kSheetIconId = 64082;
// The first flag takes the Apply Now button off the sheet. The second has the common UI add its
// own "Properties" wording, which is why the header's title can be the bare printer name.
constexpr WORD kSheetHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;

// The most of a foreign DEVMODE's public part a session takes, and the device name's bytes.
constexpr size_t kPublicDevmodeBytes = 220;
constexpr size_t kDeviceNameBytes = CCHDEVICENAME * sizeof(WCHAR);

// The print-time answers that the defaults must never keep: the job's PIN and user code.
constexpr AnswerArea kJobSecretAreas[] = {kSecurePasswordArea, kUserCodeArea};

// A null text becomes an empty one, so a session started without a printer name still has
// terminated strings to build its titles from.
void CopyText(WCHAR (&target)[kSheetTextChars], LPCWSTR text) {
  if (text)
    lstrcpynW(target, text, kSheetTextChars);
  else
    target[0] = 0;
}

// `format` with its first "%s" replaced by `value`, cut to the target's 259 characters.
void FormatTitle(WCHAR (&target)[kSheetTextChars], LPCWSTR format, LPCWSTR value) {
  // The value is copied character by character and not scanned again, so a printer whose name
  // contains "%s" appears as it is spelled. "About %s" with "Lab" gives "About Lab"; a second "%s"
  // in the format stays as literal text, and a null value simply drops the first one.
  size_t used = 0;
  auto put = [&](WCHAR c) {
    // Characters go to indexes 0 to 258 at most, which leaves index 259 for the terminator written
    // after the loop. Longer text is dropped without an error.
    if (used + 1 < kSheetTextChars) target[used++] = c;
  };
  bool substituted = false;
  for (LPCWSTR at = format; *at; ++at) {
    if (!substituted && at[0] == u'%' && at[1] == u's') {
      for (LPCWSTR v = value; v && *v; ++v) put(*v);
      substituted = true;
      // Steps over the "s"; the loop's own increment then moves on to the character behind the
      // placeholder.
      ++at;
      continue;
    }
    put(*at);
  }
  target[used] = 0;
}

void LoadTitle(const DriverInstance* instance, LONG stringId, LPCWSTR printerName,
               WCHAR (&target)[kSheetTextChars]) {
  // Zero-filled, so that a string load that writes nothing yields an empty title and not stack
  // contents.
  WCHAR format[kSheetTextChars] = {};
  LoadModelString(instance, stringId, format, kSheetTextChars);
  FormatTitle(target, format, printerName);
}

// Runs a hook of every core-module record's add-on that has one.
template <class Call>
void ForEachAddOn(DriverInstance* instance, Call call) {
  CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i)
    if (const AddOnFuncTable* addOn = records[i].addOn) call(*addOn);
}

// Takes the caller's DEVMODE into the incoming buffer, which holds the stored settings: the
// whole public and private part of this driver's DEVMODE, only the public fields of another's.
void TakeIncomingDevmode(SheetSession* session) {
  const DEVMODEW* incoming = session->incomingDevmode;
  CompleteDevmode* buffer = session->incomingBuffer;
  if (IsSameDriverDevmode(incoming, &buffer->dm)) {
    // The caller's two sizes are added as size_t and capped at this driver's devmode size. With a
    // devmode size of 3000, a DEVMODE of 220 + 2000 bytes replaces the first 2220 and leaves 780
    // stored bytes in place; one of 220 + 5000 is cut to 3000. The bytes past the devmode keep
    // their stored values.
    size_t bytes =
        std::min<size_t>(size_t{incoming->dmSize} + incoming->dmDriverExtra, session->devmodeSize);
    memcpy(buffer, incoming, bytes);
    return;
  }
  // A DEVMODE with a shorter public part, say 156 bytes, overwrites just those 156; the public
  // fields behind them stay as stored.
  size_t bytes = std::min<size_t>(incoming->dmSize, kPublicDevmodeBytes);
  memcpy(buffer, incoming, bytes);
  const DEVMODEW& stored = session->storedBuffer->dm;
  // The copy above also brought in the other driver's name, versions and sizes. They are put back
  // from the stored settings because the buffer still has this driver's layout, and later code
  // that trusts dmSize and dmDriverExtra would otherwise misread it.
  memcpy(buffer->dm.dmDeviceName, stored.dmDeviceName, kDeviceNameBytes);
  buffer->dm.dmSpecVersion = stored.dmSpecVersion;
  buffer->dm.dmDriverVersion = stored.dmDriverVersion;
  buffer->dm.dmSize = stored.dmSize;
  buffer->dm.dmDriverExtra = stored.dmDriverExtra;
  // Until this hook runs, the private fields still belong to the stored public fields and not to
  // the ones just copied in.
  if (session->instance->initModelSettings)
    session->instance->initModelSettings(session->instance, buffer);
}

// Copies the devmode of the current settings into the output DEVMODE; FALSE (nothing copied,
// ERROR_INSUFFICIENT_BUFFER) when the output is smaller than the devmode. What a storing session
// puts out becomes a default: the job's own secrets stay out of it.
BOOL CopyOut(SheetSession* session) {
  // Tested before anything is written, so a failed call leaves the caller's buffer untouched. All
  // later writes stay below devmodeSize and are covered by this one test.
  if (session->outputCapacity < session->devmodeSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* output = reinterpret_cast<BYTE*>(session->outputDevmode);
  if (output != reinterpret_cast<BYTE*>(session->currentSettings))
    memcpy(output, session->currentSettings, session->devmodeSize);
  // The areas are cleared in the output after the copy, so the session's own settings keep them
  // while the sheet is open. A session without the store bit leaves them in the output. The bounds
  // test keeps the clearing inside the bytes that the capacity test covered.
  if (session->mode & kSessionModeStore)
    for (const AnswerArea& area : kJobSecretAreas)
      if (area.offset + area.bytes <= session->devmodeSize)
        memset(output + area.offset, 0, area.bytes);
  return TRUE;
}

void ReleaseSession(SheetSession* session) {
  // The password and the network key typed during the session go with it.
  for (CompleteDevmode* record : {session->storedBuffer, session->workingBuffer,
                                  session->defaultsBuffer, session->incomingBuffer})
    if (record) WipeRuntimeSecrets(session->instance, record);
  // UserData is cleared only if it still names this session. That is what stops a later DESTROY
  // from ending a freed session a second time.
  if (session->sheetInfo && session->sheetInfo->UserData == reinterpret_cast<ULONG_PTR>(session))
    session->sheetInfo->UserData = 0;
  if (session->ownedBuffer) GlobalFree(session->ownedBuffer);
  // The four settings buffers lie in the same block as the session, so this one call frees them
  // too; that is why their secrets must be wiped first.
  GlobalFree(session);
}

// The answers both sheets give for the reasons after INIT.
LONG AnswerLaterReason(DriverInstance* instance, PROPSHEETUI_INFO* info, LPARAM lParam,
                       LPCWSTR printerName) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (!header) return -1;
      header->Flags = kSheetHeaderFlags;
      header->pTitle = printerName;
      header->hInst = DriverModuleHandle();
      header->IconID = kSheetIconId;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // A session whose pages were never created is not ended by the UI core: it ends here.
      if (auto* session = reinterpret_cast<SheetSession*>(info->UserData)) {
        // The kind and the back pointer must both match before the value is treated as this
        // sheet's session. Ending it with final 1 frees it, so nothing after this may read the
        // session; the next statement touches the sheet's record alone.
        if (session->kind == kSheetSessionKind && session->sheetInfo == info)
          EndSheetSession(session, 0, 1);
        info->UserData = 0;
      }
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      if (auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam))
        info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    default:
      return -1;
  }
}

}  // namespace

// Expects instance and printerName to be set already: the language module, the model fields and
// both titles are taken from them. Sessions that show no sheet skip this call, and their fields
// here stay zero from the allocation.
void InitSheetSession(SheetSession* session, const SheetSessionRequest& request) {
  DriverInstance* instance = session->instance;
  session->kind = kSheetSessionKind;
  session->size = sizeof(SheetSession);
  session->contextValue = request.contextValue;
  session->sessionCallback = CallSessionHook;
  session->comPropHandle = request.comPropHandle;
  session->comPropSheet = request.comPropSheet;
  session->header = request.header;
  session->endFunction = EndSheetSession;
  // While this is 0, FinishSheetSession treats a prompting session as cancelled and neither stores
  // nor copies.
  session->sheetResult = 0;
  session->printer = request.printer;
  session->ownModule = DriverModuleHandle();
  session->languageModule = instance->languageModule;
  session->deviceSheet = request.deviceSheet ? 1 : 0;
  session->documentSheet = request.deviceSheet ? 0 : 1;
  session->deviceSheetCopy = session->deviceSheet;
  session->alternatePageSet = request.alternatePageSet;
  session->noPermission = request.noPermission ? 1 : 0;
  for (size_t i = 0; i < std::size(kSessionModelFields); ++i) {
    // The lookup yields the address of a pointer field, or null if the model has no such field.
    // What is kept is the pointer found there, not the data behind it, so that data must outlive
    // the session.
    auto field = static_cast<const void* const*>(
        instance->getModelField(instance->descriptor, kSessionModelFields[i]));
    session->modelFields[i] = field ? *field : nullptr;
  }
  session->codePage = GetResourceCodePage(instance->languageModule);
  session->optionFlag = 1;
  CopyText(session->printerNameCopy, session->printerName);
  LoadTitle(instance, kSheetTitleString, session->printerName, session->title);
  LoadTitle(instance, kAboutTitleString, session->printerName, session->aboutTitle);
}

// Settings are built in a fixed order: defaults, stored, incoming, then working, each later buffer
// relying on an earlier one. From here on the request's owned buffer belongs to this function, so
// the early returns free it themselves and the later ones leave it to ReleaseSession.
SHORT RunPropertySheetSession(DriverInstance* instance, const SheetSessionRequest& request) {
  if (request.mode == 0) {
    if (request.ownedBuffer) GlobalFree(request.ownedBuffer);
    return static_cast<SHORT>(instance->devmodeSize);
  }
  size_t complete = instance->completeSize;
  // With a complete size of 5000, the stored, working, defaults and incoming buffers begin 0,
  // 5000, 10000 and 15000 bytes behind the fixed part. The zero fill matters: fields not set
  // below, such as sheetResult and comPropSheet, are read later as 0 or null.
  auto* session =
      static_cast<SheetSession*>(GlobalAlloc(GPTR, sizeof(SheetSession) + 4 * complete));
  if (!session) {
    if (request.ownedBuffer) GlobalFree(request.ownedBuffer);
    return kNoSessionMemory;
  }
  BYTE* buffers = reinterpret_cast<BYTE*>(session + 1);
  session->instance = instance;
  session->ownedBuffer = request.ownedBuffer;
  session->sheetInfo = request.sheetInfo;
  CopyText(session->printerName, request.printerName);
  session->devmodeSize = instance->devmodeSize;
  session->completeSize = complete;
  session->runtimeOffset = instance->runtimeOffset;
  session->storedBuffer = reinterpret_cast<CompleteDevmode*>(buffers);
  session->workingBuffer = reinterpret_cast<CompleteDevmode*>(buffers + complete);
  session->defaultsBuffer = reinterpret_cast<CompleteDevmode*>(buffers + 2 * complete);
  session->incomingBuffer = reinterpret_cast<CompleteDevmode*>(buffers + 3 * complete);
  CopyDefaultSettings(instance, session->defaultsBuffer);
  session->mode = request.mode & 0xFFFF;
  session->outputDevmode = request.output;
  session->outputCapacity = request.outputCapacity;

  ReadPrinterSettings(instance, request.printer, session->storedBuffer);
  // Starting from the stored settings means a short or foreign DEVMODE still ends up as a complete
  // record.
  memcpy(session->incomingBuffer, session->storedBuffer, complete);
  session->incomingDevmode = request.incoming;
  if (request.incoming) TakeIncomingDevmode(session);

  memcpy(session->workingBuffer, session->storedBuffer, complete);
  // An incoming DEVMODE takes effect only with the modify bit. Mode 0x2 with an incoming DEVMODE
  // therefore puts out the printer's stored settings, and a device sheet, whose mode is 0x44,
  // edits the stored settings without a merge.
  if ((session->mode & kSessionModeModify) && request.incoming && instance->mergeDevmode)
    instance->mergeDevmode(instance, session->workingBuffer, &session->incomingBuffer->dm);
  if (instance->initModelSettings) instance->initModelSettings(instance, session->workingBuffer);
  session->currentSettings = session->workingBuffer;
  // Must come before any finish, which answers -1 and stores nothing while this is 0.
  session->started = 1;

  if (!(session->mode & kSessionModePrompt)) return FinishSheetSession(session, TRUE, TRUE);

  InitSheetSession(session, request);
  session->workingSettings = session->workingBuffer;
  session->defaultSettings = session->defaultsBuffer;
  session->devmodeSizeAtStart = instance->devmodeSize;
  session->runtimeOffsetAtStart = instance->runtimeOffset;

  if (instance->onSheetSessionStart) instance->onSheetSessionStart(instance, instance, session);
  ForEachAddOn(instance, [&](const AddOnFuncTable& addOn) {
    if (addOn.pfnSheetHook) addOn.pfnSheetHook(instance, session, session->workingBuffer);
  });
  // Under the common UI the session lives on after this call: the sheet's record names it, so
  // that the sheet's end can find a session whose pages never came.
  bool commonUi = session->comPropSheet != nullptr;
  if (commonUi && session->sheetInfo)
    session->sheetInfo->UserData = reinterpret_cast<ULONG_PTR>(session);
  LONG_PTR created = instance->uiFuncTable->createPropertyPages(instance->callbackTable, session);
  session->sheetResult = created;
  // Without the common UI the page call's result stands as the sheet's result, and nothing else
  // will end the session, so it is ended and freed here.
  if (!commonUi) return static_cast<SHORT>(EndSheetSession(session, 0, 1));
  return created ? kSessionDone : kSessionCancelled;
}

// With final 0 the session survives and the output is copied; with final 1 it is freed and the
// pointer is dead afterwards. The instance's hook and the add-ons run before validation, so
// whatever they change in the current settings is validated before it is stored.
LONG EndSheetSession(SheetSession* session, LONG_PTR ignored, LONG final) {
  if (!session) return kNoSessionMemory;
  DriverInstance* instance = session->instance;
  if (instance->onSheetSessionEnd)
    instance->onSheetSessionEnd(instance, instance, session, session->currentSettings);
  ForEachAddOn(instance, [&](const AddOnFuncTable& addOn) {
    if (addOn.pfnSheetEnd)
      addOn.pfnSheetEnd(instance, session, session->currentSettings, final ? TRUE : FALSE);
  });
  if (instance->validateModelSettings)
    instance->validateModelSettings(instance, session->currentSettings);
  return FinishSheetSession(session, final ? TRUE : FALSE, final ? FALSE : TRUE);
}

SHORT FinishSheetSession(SheetSession* session, BOOL release, BOOL copyOut) {
  if (!session) return kNoSessionMemory;
  SHORT result;
  if (!session->started) {
    result = kNotStarted;
  } else if ((session->mode & kSessionModePrompt) && session->sheetResult == 0) {
    session->currentSettings = session->workingBuffer;
    result = kSessionCancelled;
  } else {
    result = kSessionDone;
    if ((session->mode & kSessionModeStore) && !StoreSheetSettings(session)) result = kNotStarted;
    // Mode 0xE (copy, prompt, modify) does not store and copies out at an apply, not at the final
    // end. Mode 0x44 stores, and that store makes its own copy, so this branch is skipped. A
    // failed store does not prevent the copy, but the result stays -1.
    if ((session->mode & (kSessionModeUpdate | kSessionModeCopy)) && session->outputDevmode &&
        copyOut && !CopyOut(session))
      result = kNotStarted;
  }
  // Comes last because the result is worked out from fields that this call frees.
  if (release) ReleaseSession(session);
  return result;
}

LONG_PTR StoreSheetSettings(SheetSession* session) {
  DriverInstance* instance = session->instance;
  CompleteDevmode* current = session->currentSettings;
  // Has to precede the copy and the write, so that both carry private fields matching the current
  // public ones.
  if (instance->initModelSettings) instance->initModelSettings(instance, current);
  LONG_PTR stored = 1;
  if (session->outputDevmode && !CopyOut(session)) stored = 0;
  if (session->deviceSheet) {
    // The printer part fills the space between the devmode and the runtime offset: with offsets
    // 4000 and 6000, 2000 bytes are written. The runtime part is not counted and so does not reach
    // printer data. The write is tried even if the output copy failed.
    DWORD partSize = static_cast<DWORD>(session->runtimeOffset - session->devmodeSize);
    if (!instance->writeChunkedPrinterData(session->printer, PrinterPartOf(instance, current),
                                           partSize))
      stored = 0;
  }
  return stored;
}

// Looks at neither the mode nor sheetResult: a commit stores even in a session without the store
// bit, and before the sheet has a result.
LONG_PTR CommitSettings(SheetSession* session) {
  if (!session) return 0;
  DriverInstance* instance = session->instance;
  if (instance->validateModelSettings)
    instance->validateModelSettings(instance, session->currentSettings);
  return StoreSheetSettings(session);
}

ULONG_PTR GetResourceCodePage(HMODULE module) {
  WCHAR path[MAX_PATH];
  if (!module || !GetModuleFileNameW(module, path, MAX_PATH)) return 0;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (!size) return 0;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return 0;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), const_cast<LPWSTR>(u"\\VarFileInfo\\Translation"), &value,
                      &length) ||
      length < 2 * sizeof(WORD))
    return 0;
  // The translation entry is a list of WORD pairs, language first and code page second; 0x0409,
  // 0x04B0 gives 1200. The length test above guarantees one whole pair.
  WORD pair[2];
  memcpy(pair, value, sizeof pair);
  return pair[1];
}

LONG_PTR CallSessionHook(SheetSession* session, LONG_PTR context, UIHostEvent* event) {
  DriverInstance* instance = session->instance;
  if (!instance->dispatchItemEvent || !event) return 0;
  // The service gets the values the event carries, not the session's own buffers. Without a
  // service or an event the answer is 0.
  return instance->dispatchItemEvent(context, event, instance,
                                     static_cast<CompleteDevmode*>(event->workingValues));
}

namespace {

// A document sheet's request as its header gives it; `headerParam` is the call's own parameter.
SheetSessionRequest DocumentSheetRequest(const DOCUMENTPROPERTYHEADER* header, LPARAM headerParam) {
  SheetSessionRequest request;
  request.printer = header->hPrinter;
  request.printerName = header->pszPrinterName;
  request.output = header->pdmOut;
  request.outputCapacity = header->cbOut;
  request.incoming = header->pdmIn;
  request.mode = header->fMode;
  request.header = headerParam;
  request.noPermission = (header->fMode & kSessionModeNoPermission) != 0;
  return request;
}

// What a request run under the common printer UI takes of its sheet.
void AttachSheetInfo(SheetSessionRequest* request, PROPSHEETUI_INFO* info) {
  request->comPropHandle = info->hComPropSheet;
  request->comPropSheet = info->pfnComPropSheet;
  request->sheetInfo = info;
}

}  // namespace

LONG HandleDocumentPropertySheets(DriverInstance* instance, PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (!info) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    // A size query is answered without creating a session.
    if (header->fMode == 0 || !header->pdmOut) return static_cast<LONG>(instance->devmodeSize);
    SheetSessionRequest request = DocumentSheetRequest(header, lParam);
    // With no sheet record there is nowhere to put pages, so the prompt bit is dropped and the
    // session finishes within this call.
    request.mode &= ~ULONG_PTR{kSessionModePrompt};
    return RunPropertySheetSession(instance, request);
  }
  // The header is read from lParamInit for every reason, since lParam changes its meaning with the
  // reason.
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (!header) return -1;
  if (info->Reason != PROPSHEETUI_REASON_INIT)
    return AnswerLaterReason(instance, info, lParam, header->pszPrinterName);
  SheetSessionRequest request = DocumentSheetRequest(header, lParam);
  AttachSheetInfo(&request, info);
  return RunPropertySheetSession(instance, request);
}

LONG HandleDevicePropertySheets(DriverInstance* instance, PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (!info) return -1;
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (!header) return -1;
  if (info->Reason != PROPSHEETUI_REASON_INIT)
    return AnswerLaterReason(instance, info, lParam, header->pszPrinterName);
  // One buffer serves as both input and output of the session. It has the complete size, so the
  // copy's capacity test holds for it, and once handed over as ownedBuffer it must not be freed
  // here.
  auto* buffer = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, instance->completeSize));
  if (!buffer) return -1;
  ReadPrinterSettings(instance, header->hPrinter, buffer);
  SheetSessionRequest request;
  request.printer = header->hPrinter;
  request.printerName = header->pszPrinterName;
  request.output = &buffer->dm;
  request.outputCapacity = instance->completeSize;
  request.incoming = &buffer->dm;
  request.mode = kDeviceSheetMode;
  request.header = lParam;
  request.deviceSheet = TRUE;
  request.noPermission = (header->Flags & DPS_NOPERMISSION) != 0;
  AttachSheetInfo(&request, info);
  request.ownedBuffer = buffer;
  return RunPropertySheetSession(instance, request);
}

extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  // In a call without a sheet record lParam itself is the header; otherwise the record carries it.
  // A missing header or instance is answered with 0, before any session exists.
  auto* header =
      reinterpret_cast<DOCUMENTPROPERTYHEADER*>(pPSUIInfo ? pPSUIInfo->lParamInit : lParam);
  if (!header) return 0;
  DriverInstance* instance =
      GetDriverInstance(header->pszPrinterName, header->pdmIn, header->hPrinter);
  if (!instance) return 0;
  return HandleDocumentPropertySheets(instance, pPSUIInfo, lParam);
}

extern "C" LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  auto* header =
      reinterpret_cast<DEVICEPROPERTYHEADER*>(pPSUIInfo ? pPSUIInfo->lParamInit : lParam);
  if (!header) return 0;
  // A device header brings no DEVMODE, so the instance is looked up by printer name and handle
  // alone.
  DriverInstance* instance = GetDriverInstance(header->pszPrinterName, nullptr, header->hPrinter);
  if (!instance) return 0;
  return HandleDevicePropertySheets(instance, pPSUIInfo, lParam);
}
