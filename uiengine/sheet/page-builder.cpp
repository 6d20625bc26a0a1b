// Building a sheet: the page filter, one page record per page that passes it, and the pages either
// added to the common printer UI's sheet in page-id order or shown as a property sheet of the UI
// core's own. The activation context made from VelmarC's manifest lets the pages use the common
// controls' version-6 assembly where the system has one.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/add-on-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/system-module-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// IsPopupSheet reads this printer value and tests one bit of it. The default 7 has bit 4 set, so a
// printer without the value counts as having it on.
constexpr WCHAR kPopupValueName[] = u"Popup";
constexpr LONG kDefaultPopup = 7;
constexpr LONG_PTR kPrintTimePopupBit = 4;
constexpr WCHAR kCommonUiModule[] = u"COMPSTUI.DLL";
// CreatePropertyPages loads one of these two modules, depending on the process's 3D look setting,
// and builds no page when the load fails.
constexpr WCHAR kCommonControlsModule[] = u"COMCTL32.DLL";
// The manifest resource of VelmarC from which the activation context is made.
constexpr WORD kManifestResourceId = 1;

// This build's record sizes: the page record's first and third forms, the header's first form
// and the activation-context request without its module field.
constexpr DWORD kPageRecordSize = PROPSHEETPAGEW_V1_SIZE;
// The larger size is what makes the hActCtx field part of the record. MakePageRecord uses it only
// together with PSP_USEFUSIONCONTEXT, so a system without activation contexts gets the small form
// it knows.
constexpr DWORD kPageRecordWithContextSize = PROPSHEETPAGEW_V3_SIZE;
constexpr DWORD kSheetHeaderSize = sizeof(PROPSHEETHEADERW);
// The request sets only the resource-name flag, so the structure can end before hModule, which
// needs a flag of its own.
constexpr DWORD kActivationRequestSize = offsetof(ACTCTXW, hModule);

using CreateActCtxEntry = HANDLE(WINAPI*)(PCACTCTXW request);
using ActivateActCtxEntry = BOOL(WINAPI*)(HANDLE context, ULONG_PTR* cookie);
using DeactivateActCtxEntry = BOOL(WINAPI*)(DWORD flags, ULONG_PTR cookie);
using ReleaseActCtxEntry = void(WINAPI*)(HANDLE context);

// Values below 32 are error codes by the old module-loading convention, not modules. Null fails
// the test as well.
bool IsModuleHandle(HMODULE module) { return reinterpret_cast<ULONG_PTR>(module) >= 32; }

// Looks the function up at run time because older systems lack the activation-context exports, and
// a static import would keep the module from loading there. Each caller must handle null.
template <class Entry>
Entry Kernel32Export(const char* name) {
  HMODULE kernel = GetModuleHandleW(u"KERNEL32.DLL");
  return kernel
             ? reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)))
             : nullptr;
}

// The activation context of VelmarC's manifest, where the system has activation contexts; null
// otherwise (a failed creation counts as none).
HANDLE CreateSheetContext() {
  auto create = Kernel32Export<CreateActCtxEntry>("CreateActCtxW");
  if (!create) return nullptr;
  WCHAR path[MAX_PATH] = {};
  // lpSource names the module's own file, and the resource-name flag makes the system read the
  // manifest from that file's resources.
  if (!GetModuleFileNameW(uiCoreProcess.module, path, MAX_PATH)) return nullptr;
  ACTCTXW request{};
  request.cbSize = kActivationRequestSize;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path;
  request.lpResourceName = MAKEINTRESOURCEW(kManifestResourceId);
  HANDLE context = create(&request);
  // CreateActCtxW reports failure as INVALID_HANDLE_VALUE. Turning it into null leaves callers a
  // single value to test.
  return context == INVALID_HANDLE_VALUE ? nullptr : context;
}

// Accepts null, so CreatePropertyPages can call it whether or not a context was made.
void ReleaseSheetContext(HANDLE context) {
  if (!context) return;
  if (auto release = Kernel32Export<ReleaseActCtxEntry>("ReleaseActCtx")) release(context);
}

// The common printer UI's sheet may create a page whenever it likes.
UINT CALLBACK AllowEveryPage(HWND, UINT, PROPSHEETPAGEW*) { return 1; }

// Tries the language module first, so a localized icon wins over the driver's. A null module is
// skipped, and an id of 0 means the page has no icon.
HICON PageIcon(const UIPageEntry* entry, LONG_PTR iconId) {
  if (!iconId) return nullptr;
  for (HMODULE module : {entry->languageModule, entry->driverModule})
    if (HANDLE icon = module ? LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, 0)
                             : nullptr)
      return static_cast<HICON>(icon);
  return nullptr;
}

// Compares instead of subtracting, because the difference of two LONG_PTR ids may not fit in the
// int result.
int ComparePageIds(const void* left, const void* right) {
  LONG_PTR a = (*static_cast<UIPageEntry* const*>(left))->pageId;
  LONG_PTR b = (*static_cast<UIPageEntry* const*>(right))->pageId;
  return a < b ? -1 : a > b ? 1 : 0;
}

// The created entries sorted by page id; null when the array cannot be had.
UIPageEntry** SortedEntries(UIPageEntry* entries, size_t count) {
  // Sorts pointers and leaves the entries where they are: each created page already carries its
  // entry's address in lParam, so moving an entry would give a page the data of another. On null
  // the callers fall back to build order.
  auto** sorted = static_cast<UIPageEntry**>(GlobalAlloc(GPTR, count * sizeof(UIPageEntry*)));
  if (!sorted) return nullptr;
  for (size_t i = 0; i < count; ++i) sorted[i] = &entries[i];
  SortElements(sorted, count, sizeof(UIPageEntry*), ComparePageIds);
  return sorted;
}

// A page with no controls, for the common printer UI when no page passes the filter.
struct EmptyPageTemplate {
  DLGTEMPLATE header;
  WORD menu, windowClass, title;
};
// A dialog template must start on a DWORD boundary. The three zero words after the header stand
// for no menu, the default dialog class and an empty title; without DS_SETFONT no font data
// follows.
alignas(4) const EmptyPageTemplate kEmptyPage = {
    {WS_CHILD | DS_CONTROL, 0, 0, 0, 0, 200, 100}, 0, 0, 0};

// The state of one CreatePropertyPages run, shared by the steps below. The field made is both the
// number of finished entries and the index of the next free slot, and anyHelp is set by MakePage
// for RunOwnSheet to read.
struct SheetBuild {
  const DriverCallbackTable* table;
  SheetSession* session;
  UISheetState host;
  bool commonUi;
  HMODULE library;
  HANDLE context;
  HMODULE language, driver;
  bool hasHelpFile;
  bool readingOrder;
  UIPageEntry* entries;
  size_t made;
  bool anyHelp;
};

// The page of one entry; false when it cannot be made (its template is missing).
bool MakePage(SheetBuild* build, UIPageEntry* entry, HMODULE templateModule) {
  const UIPageDefinition* definition = entry->definition;
  LPCWSTR name = MAKEINTRESOURCEW(definition->templateId & 0xFFFF);
  TemplateCopy copy;
  LoadTemplateCopy(&copy, templateModule, name, true);
  if (!copy.copy) return false;
  TemplateHeader header;
  ReadTemplateHeader(templateModule, name, &header);
  PageRecordOptions options{build->commonUi, build->context, build->hasHelpFile,
                            build->readingOrder};
  PROPSHEETPAGEW record = MakePageRecord(entry, copy.copy, header.caption, options);
  entry->pageHandle = CreatePropertySheetPageW(&record);
  if (!entry->pageHandle) return false;
  // One page with help is enough for the own sheet's header to carry PSH_HASHELP.
  if (record.dwFlags & PSP_HASHELP) build->anyHelp = true;
  return true;
}

// Turns the host's page list into entries, starting at the first slot. Entries point into the
// list's descriptors instead of copying them, so the list must stay valid as long as the pages do.
void BuildListPages(SheetBuild* build, const PageList* pages) {
  CompleteDevmode* settings = HostGetSheetSettings(&build->host);
  CompleteDevmode* defaults = HostGetSheetDefaultSettings(&build->host);
  for (ULONG_PTR i = 0; pages->pages && i < pages->count; ++i) {
    const PageDescriptor& descriptor = pages->pages[i];
    if (!PagePassesFilter(&build->host, &descriptor.page, true, descriptor.condition)) continue;
    UIPageEntry* entry = &build->entries[build->made];
    *entry = {};
    entry->definition = &descriptor.page;
    // A page without a number takes its running position: with two pages made so far it becomes 3,
    // and its id 1003. Skipped pages do not use up a number.
    LONG_PTR number = descriptor.page.pageNumber ? descriptor.page.pageNumber
                                                 : static_cast<LONG_PTR>(build->made) + 1;
    entry->pageId = number + kListPageIdBase;
    entry->driverModule = build->driver;
    entry->languageModule = build->language;
    entry->session = build->session;
    entry->settings = settings;
    entry->defaults = defaults;
    entry->dialogProc = nullptr;
    entry->hostTable = build->table;
    // The count moves on only for a finished page. After a failure the next page clears and reuses
    // the same slot, so the entries stay without gaps.
    if (MakePage(build, entry, build->language)) ++build->made;
  }
}

// Runs after BuildListPages and continues in the same array. It works on copies of the host's
// entries, which keep their own modules, callback and dialog procedure from AddPageDescriptors.
void BuildAppendedPages(SheetBuild* build) {
  UIPageEntry* appended = HostGetSheetPageEntries(&build->host);
  LONG count = HostGetSheetPageEntryCount(&build->host);
  for (LONG i = 0; appended && i < count; ++i) {
    UIPageEntry& source = appended[i];
    if (!source.definition || !PagePassesFilter(&build->host, source.definition, false, 0))
      continue;
    UIPageEntry* entry = &build->entries[build->made];
    *entry = source;
    entry->hostTable = build->table;
    // An add-on page shown first makes the sheet's state from the session's values.
    if (!entry->settings) entry->settings = HostGetSheetSettings(&build->host);
    if (!entry->defaults) entry->defaults = HostGetSheetDefaultSettings(&build->host);
    LONG_PTR number = source.definition->pageNumber ? source.definition->pageNumber
                                                    : static_cast<LONG_PTR>(build->made) + 1;
    // Page number 3 gives id 3 when the entry has an add-on value and 2003 when it has none. As
    // list page 3 has id 1003, sorting puts numbered add-on pages first, then list pages, then the
    // other appended ones, as long as the numbers stay below 1000.
    entry->pageId = source.addOnValue ? number : number + kAppendedPageIdBase;
    if (!MakePage(build, entry, entry->languageModule)) continue;
    // The host's own entry learns the handle too, since the page was made from the copy.
    source.pageHandle = entry->pageHandle;
    ++build->made;
  }
}

// The common printer UI's path: the pages added through host slot 57 in page-id order, or one
// empty page (and failure) when none passed.
LONG_PTR AddPagesToCommonUi(SheetBuild* build) {
  HANDLE sheet = HostGetSheetComPropHandle(&build->host);
  if (!build->made) {
    PROPSHEETPAGEW empty{};
    empty.dwSize = kPageRecordWithContextSize;
    empty.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    empty.hInstance = uiCoreProcess.module;
    empty.pResource = &kEmptyPage.header;
    empty.pszTitle = HostGetSheetTitle(&build->host);
    empty.pfnDlgProc = nullptr;
    if (HPROPSHEETPAGE page = CreatePropertySheetPageW(&empty))
      HostCallComPropSheet(&build->host, sheet, kComPropAddPage, reinterpret_cast<LPARAM>(page), 0);
    return 0;
  }
  // The entries are not freed here: the pages outlive this call and refer to them through lParam.
  // CreatePropertyPages has registered the block as a global-memory handle instead.
  UIPageEntry** sorted = SortedEntries(build->entries, build->made);
  for (size_t i = 0; i < build->made; ++i) {
    UIPageEntry* entry = sorted ? sorted[i] : &build->entries[i];
    HostCallComPropSheet(&build->host, sheet, kComPropAddPage,
                         reinterpret_cast<LPARAM>(entry->pageHandle), 0);
  }
  if (sorted) GlobalFree(sorted);
  return 1;
}

// Looks for the list's icon in the language module, then in the driver, and ends with the system's
// application icon when there is no id or neither module has it.
HICON SheetIcon(const SheetBuild& build, const PageList* pages) {
  if (pages->iconId)
    for (HMODULE module : {build.language, build.driver})
      if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(pages->iconId))) return icon;
  return LoadIconW(nullptr, IDI_APPLICATION);
}

// The own sheet's path: at most 100 pages in page-id order in a modal property sheet.
LONG_PTR RunOwnSheet(SheetBuild* build, const PageList* pages) {
  if (!build->made) return 0;
  UIPageEntry** sorted = SortedEntries(build->entries, build->made);
  // Pages go in by ascending id, so when there are more than 100 it is those with the highest ids
  // that are dropped. A dropped page must be destroyed here, because only pages handed to
  // PropertySheetW are destroyed by the sheet.
  HPROPSHEETPAGE handles[kMostOwnSheetPages] = {};
  size_t count = 0;
  for (size_t i = 0; i < build->made; ++i) {
    UIPageEntry* entry = sorted ? sorted[i] : &build->entries[i];
    auto page = static_cast<HPROPSHEETPAGE>(entry->pageHandle);
    if (count < kMostOwnSheetPages)
      handles[count++] = page;
    else
      DestroyPropertySheetPage(page);  // an own sheet holds no more
  }
  if (sorted) GlobalFree(sorted);
  UIOsKind kind = CurrentOsKind();
  WCHAR caption[kSheetCaptionChars] = {};
  // Copies at most 511 characters and a terminator. A null title leaves the caption empty.
  if (LPCWSTR title = HostGetSheetTitle(&build->host))
    lstrcpynW(caption, title, kSheetCaptionChars);
  PROPSHEETHEADERW header{};
  header.dwSize = kSheetHeaderSize;
  header.dwFlags = PSH_NOAPPLYNOW | PSH_USEHICON;
  if (build->anyHelp) header.dwFlags |= PSH_HASHELP;
  if (build->readingOrder) header.dwFlags |= PSH_RTLREADING;
  if (kind == kOsKindWindows98 || kind == kOsKindWindowsMe || kind == kOsKindWindows2000 ||
      kind == kOsKindWindowsXp)
    header.dwFlags |= PSH_USEPAGELANG;
  header.hwndParent = reinterpret_cast<HWND>(HostGetSheetContextValue(&build->host));
  header.hInstance = build->language;
  header.hIcon = SheetIcon(*build, pages);
  header.pszCaption = caption;
  header.nPages = static_cast<UINT>(count);
  header.nStartPage = 0;
  header.phpage = handles;
  // The sheet's frame takes the look through the thread's hook, its pages as they open.
  LookScope look(true);
  // The call is modal, so the local handles, caption and look scope last as long as the sheet.
  // Only a return of 1 counts as success; cancelling (0) and failure (-1) both give 0.
  return PropertySheetW(&header) == 1 ? 1 : 0;
}

}  // namespace

// The tests are cumulative: a page must pass its show mode, the device flag, the page set and then
// the condition. The condition comes last, so the host evaluates an expression only for pages that
// passed all the rest.
bool PagePassesFilter(UISheetState* host, const UIPageDefinition* page, bool main,
                      LONG_PTR condition) {
  LONG_PTR flags = page->flags;
  if (main && (flags & kPageNeverMain)) return false;
  switch (flags & kShowModeMask) {
    case kShowDeviceOnly:
      if (!HostIsDeviceSheet(host)) return false;
      break;
    case kShowNotOnDevice:
      if (HostIsDeviceSheet(host)) return false;
      break;
    case kShowDocumentOnly:
      if (!HostIsDocumentSheet(host)) return false;
      break;
    case kShowNotOnDocument:
      if (HostIsDocumentSheet(host)) return false;
      break;
    case kShowModeDialog:
      return false;  // a dependent dialog is never a page
    // Mode 0 and the unassigned modes 6 to 15 set no limit.
    default:
      break;
  }
  if ((flags & kPageNotDeviceSheet) && !HostIsNotDeviceSheet(host)) return false;
  bool alternate = HostIsSheetAlternatePageSet(host) != 0;
  // The match works both ways: the alternate set shows only pages with the flag, and the normal
  // set only pages without it.
  if (((flags & kPageAlternateSet) != 0) != alternate) return false;
  // Conditions 0 and -1 hold without evaluation. Other values are used as a pointer to a rule
  // stream, so a new special value must be excluded here before the cast.
  if (condition && condition != kConditionAlways) {
    CompleteDevmode* settings = HostGetSheetSettings(host);
    if (!HostEvaluateSettingExpression(host, reinterpret_cast<const ModelRuleStream*>(condition),
                                       settings, settings))
      return false;
  }
  return true;
}

// Fills the record without creating the page. The record keeps the addresses of the entry and the
// template copy, so both must still exist when the caller creates the page, and the entry for as
// long as the page lives.
PROPSHEETPAGEW MakePageRecord(const UIPageEntry* entry, const DLGTEMPLATE* copy,
                              LPCWSTR templateCaption, const PageRecordOptions& options) {
  const UIPageDefinition* definition = entry->definition;
  PROPSHEETPAGEW record{};
  bool withContext = options.activationContext && options.activationContext != INVALID_HANDLE_VALUE;
  record.dwSize = withContext ? kPageRecordWithContextSize : kPageRecordSize;
  record.dwFlags = PSP_DLGINDIRECT;
  if (withContext) {
    record.dwFlags |= PSP_USEFUSIONCONTEXT;
    record.hActCtx = options.activationContext;
  }
  record.hInstance = entry->languageModule;
  record.pResource = copy;
  // List pages leave dialogProc null and get PageDialogProc; pages from AddPageDescriptors bring
  // AddOnPageDialogProc.
  record.pfnDlgProc = entry->dialogProc ? entry->dialogProc : PageDialogProc;
  record.lParam = reinterpret_cast<LPARAM>(entry);
  // The entry's callback takes precedence. AllowEveryPage returns 1 because a page callback that
  // answers 0 to PSPCB_CREATE stops the page from being created.
  if (entry->pageCallback) {
    record.dwFlags |= PSP_USECALLBACK;
    record.pfnCallback = reinterpret_cast<LPFNPSPCALLBACKW>(entry->pageCallback);
  } else if (options.commonUi) {
    record.dwFlags |= PSP_USECALLBACK;
    record.pfnCallback = AllowEveryPage;
  }
  if (HICON icon = PageIcon(entry, definition->iconId & 0xFFFF)) {
    record.dwFlags |= PSP_USEHICON;
    record.hIcon = icon;
  }
  // A help context of -1 marks a page without help, even when the help file exists.
  if (options.hasHelpFile && definition->helpContext != -1) record.dwFlags |= PSP_HASHELP;
  // A nonzero number is passed as a string resource id, which the system loads from hInstance, the
  // language module. With 0 the title flag stays off and the page shows the caption of its
  // template.
  if (ULONG number = HashTextNumber(templateCaption)) {
    record.dwFlags |= PSP_USETITLE;
    record.pszTitle = MAKEINTRESOURCEW(number);
  }
  if (options.readingOrderFlag) record.dwFlags |= PSP_RTLREADING;
  return record;
}

// Appends one entry per descriptor to the host's array and creates no page yet;
// CreatePropertyPages does that later. The entries point into the caller's list, which must
// therefore outlive them.
LONG_PTR AddPageDescriptors(const DriverCallbackTable* hostTable, SheetSession* session,
                            const void* pageList, LONG_PTR addOnValue, LONG_PTR driverModule,
                            LONG_PTR languageModule, LONG_PTR addOnProc, LONG_PTR pageCallback,
                            LONG_PTR settings, LONG_PTR defaults) {
  auto* list = static_cast<const PageList*>(pageList);
  if (!hostTable || !session || !list) return 0;
  UISheetState host = HostSessionView(hostTable, session);
  UIPageEntry* entries = HostGetSheetPageEntries(&host);
  LONG count = entries ? HostGetSheetPageEntryCount(&host) : 0;
  size_t total = static_cast<size_t>(count) + list->count;
  // Nothing stored and nothing to add is a success, and it avoids an allocation of zero bytes.
  if (!total) return 1;
  HGLOBAL grown;
  if (entries) {
    // The block may move when it grows, so its old address leaves the handle registry first. If
    // growing fails, the old block is still valid and is registered again, which leaves the host's
    // array as it was.
    UnregisterHandle(kHandleTypeGlobalMemory, entries, FALSE);
    grown = GlobalReAlloc(entries, total * sizeof(UIPageEntry), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
      RegisterHandle(kHandleTypeGlobalMemory, entries);
      return 0;
    }
  } else {
    grown = GlobalAlloc(GPTR, total * sizeof(UIPageEntry));
    if (!grown) return 0;
  }
  auto* array = static_cast<UIPageEntry*>(grown);
  RegisterHandle(kHandleTypeGlobalMemory, grown);
  for (ULONG_PTR i = 0; i < list->count; ++i) {
    // New entries follow the existing ones: with 2 stored and 3 added, total is 5 and the new ones
    // take indexes 2 to 4.
    UIPageEntry& entry = array[count + static_cast<LONG>(i)];
    entry = {};
    entry.definition = &list->pages[i].page;
    entry.session = session;
    entry.addOnValue = addOnValue;
    entry.driverModule = reinterpret_cast<HMODULE>(driverModule);
    entry.languageModule = reinterpret_cast<HMODULE>(languageModule);
    entry.addOnProc = reinterpret_cast<DLGPROC>(addOnProc);
    entry.pageCallback = reinterpret_cast<void*>(pageCallback);
    // Zero is allowed for settings and defaults; BuildAppendedPages then fills in the sheet's own
    // values.
    entry.settings = reinterpret_cast<CompleteDevmode*>(settings);
    entry.defaults = reinterpret_cast<CompleteDevmode*>(defaults);
    // The sheet calls AddOnPageDialogProc, while the procedure the caller passed is kept apart in
    // addOnProc.
    entry.dialogProc = AddOnPageDialogProc;
    entry.hostTable = hostTable;
  }
  // The host gets the new address and count only after every entry is filled.
  HostSetSheetPageEntries(&host, array);
  HostSetSheetPageEntryCount(&host, static_cast<LONG_PTR>(total));
  return 1;
}

// Gathers modules, context and page list, builds the list pages and then the appended ones, and
// hands them to one of the two sheets. Failed preconditions skip the building but still run the
// cleanup at the end, so new early exits should not return directly.
LONG_PTR CreatePropertyPages(const DriverCallbackTable* hostTable, SheetSession* session) {
  if (!hostTable || !session) return 0;
  SheetBuild build{};
  build.table = hostTable;
  build.session = session;
  build.host = HostSessionView(hostTable, session);
  build.commonUi = HostHasComPropSheet(&build.host) != 0;
  // Keeps the system from showing its file-not-found box while the module loads. The previous mode
  // is restored right after.
  UINT oldErrorMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  bool systemLook = !uiCoreProcess.own3DLook;
  build.library = LoadSystemModule(systemLook ? kCommonUiModule : kCommonControlsModule);
  SetErrorMode(oldErrorMode);
  if (!build.commonUi) {
    InitCommonControls();
    if (!systemLook && build.library)
      HostSetSheetUserValue(&build.host, reinterpret_cast<LONG_PTR>(build.library));
  }
  build.context = CreateSheetContext();
  ULONG_PTR cookie = 0;
  bool activated = false;
  // Only the own sheet needs the context active on this thread, because its frame is created here.
  // Pages for the common printer UI carry the context in their records.
  if (!build.commonUi && build.context)
    if (auto activate = Kernel32Export<ActivateActCtxEntry>("ActivateActCtx"))
      activated = activate(build.context, &cookie) != FALSE;

  build.driver = HostGetSheetDriverModule(&build.host);
  build.language = HostGetSheetResourceModule(&build.host);
  const PageList* pages = HostGetSheetPageList(&build.host);
  LONG_PTR result = 0;
  if (IsModuleHandle(build.driver) && IsModuleHandle(build.language) && build.library && pages) {
    // Counts every candidate before filtering, so the two build steps cannot run past the array.
    // With no candidates one slot is still allocated, so the empty-page path of the common printer
    // UI is reached.
    size_t capacity = pages->count + static_cast<size_t>(HostGetSheetPageEntryCount(&build.host));
    build.entries = static_cast<UIPageEntry*>(
        GlobalAlloc(GPTR, (capacity ? capacity : 1) * sizeof(UIPageEntry)));
    if (build.entries) {
      // For the common printer UI the entries must survive this call, so they are registered and
      // not freed. The own sheet is closed when RunOwnSheet returns, and its entries are freed at
      // once.
      if (build.commonUi) RegisterHandle(kHandleTypeGlobalMemory, build.entries);
      build.hasHelpFile = HasHelpFile(build.language);
      UIOsKind kind = CurrentOsKind();
      // Right-to-left reading order is requested through sheet flags only on Windows 95 and NT 4.
      build.readingOrder = (kind == kOsKindWindows95 || kind == kOsKindNt4) &&
                           HostIsSheetRightToLeft(&build.host);
      BuildListPages(&build, pages);
      BuildAppendedPages(&build);
      HostSetSheetCreatedPageCount(&build.host, static_cast<LONG_PTR>(build.made));
      if (build.commonUi) {
        result = AddPagesToCommonUi(&build);
      } else {
        result = RunOwnSheet(&build, pages);
        GlobalFree(build.entries);
      }
    }
  }
  if (activated)
    if (auto deactivate = Kernel32Export<DeactivateActCtxEntry>("DeactivateActCtx"))
      deactivate(0, cookie);
  // The pages hold references of their own.
  ReleaseSheetContext(build.context);
  if (build.library) FreeLibrary(build.library);
  return result;
}

// With a null buffer only the count is returned, so a caller can ask for the size first. The
// buffer must have room for that many PageControlInfo elements, as no capacity is passed.
LONG_PTR GetPageControls(HWND page, void* controls) {
  const UIPageDefinition* definition = PageDefinitionOf(page);
  LockedSheet sheet(page);
  UISheetState* state = sheet.get();
  if (!definition || !state) return 0;
  const UIControlRecord* records = nullptr;
  LONG_PTR count = GetPageControlRecords(page, state, definition, &records);
  if (auto* out = static_cast<PageControlInfo*>(controls))
    for (LONG_PTR i = 0; i < count; ++i)
      out[i] = {records[i].iEventId, GetDlgItem(page, static_cast<int>(records[i].iCtrlId))};
  return count;
}

// Returns the masked bit itself, so a set bit gives 4 and not 1: the default 7 gives 4, a stored 3
// gives 0. Callers should test for nonzero.
LONG_PTR IsPopupSheet(const DriverCallbackTable* hostTable, LPCWSTR printerName) {
  if (!hostTable) return 0;
  return hostTable->readPrinterDriverDataInt(printerName, kPopupValueName, kDefaultPopup) &
         kPrintTimePopupBit;
}
