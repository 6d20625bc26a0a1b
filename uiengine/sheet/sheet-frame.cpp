// The property-sheet frame: its data, made by the first page that opens (the options submenu of
// the system menu, the single-tab and "[Apply]" layouts, icons, menu and banner bitmap), its
// subclassed window procedure, and the data's end with the last page.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <initializer_list>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/theme-api-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Keeps one global memory block in a property of the frame window and hangs all frame behaviour on
// it. GetSheetFrameData locks the block, or builds it and decorates the frame when a page entry is
// given; a non-null answer has to be paired with ReleaseSheetFrameData. The window procedure locks
// the block for each message, copies what it needs and unlocks before it calls on, because those
// calls can come back into it. The option bits start from the printer's stored value, are toggled
// through the system menu and are written back by DestroySheetFrameData.
constexpr WCHAR kApplyLabel[] = u"[Apply]";
constexpr size_t kMenuTextChars = 256;

HGLOBAL FrameHandleOf(HWND frame) {
  return frame ? static_cast<HGLOBAL>(GetPropW(frame, kSheetFrameProperty)) : nullptr;
}

// The host's getters answer untyped pointers; a null list counts as zero, so the counts can be
// added up without tests.
ULONG_PTR MessageCount(const void* list) {
  return list ? static_cast<const SheetMessageList*>(list)->count : 0;
}

bool AnyAlternatePage(const PageList* pages) {
  if (!pages || !pages->pages) return false;
  for (ULONG_PTR i = 0; i < pages->count; ++i)
    if (pages->pages[i].page.flags & kPageAlternateSet) return true;
  return false;
}

// The options submenu (menu 300 of the language module) in the system menu, its items checked
// by the printer's "Popup" value.
void AddOptionsMenu(HWND frame, SheetFrameData* data, UISheetState* host, HMODULE language) {
  // Without the menu the default options apply and kOptionsMenuAdded stays clear, so
  // DestroySheetFrameData leaves the stored value alone.
  HMENU options = LoadMenuW(language, MAKEINTRESOURCEW(kOptionsMenuId));
  if (!options) {
    data->optionFlags = kDefaultPopupOptions;
    return;
  }
  // FALSE answers the frame's own copy of the system menu, so the added items appear in no other
  // window.
  HMENU system = GetSystemMenu(frame, FALSE);
  WCHAR text[kMenuTextChars] = {};
  LoadStringW(language, kOptionsMenuTextId, text, static_cast<int>(kMenuTextChars));
  AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(system, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(options), text);
  LONG popup =
      HostReadPrinterDriverDataInt(host, data->printerName, kPopupValueName, kDefaultPopupOptions);
  // The value just read is written back as a probe: the print-time item is enabled only if some
  // page has an alternate set and that write succeeds.
  bool printTimeChangeable = false;
  if (AnyAlternatePage(HostGetSheetPageList(host)))
    printTimeChangeable =
        HostWritePrinterDriverDataInt(host, data->printerName, kPopupValueName, popup) != 0;
  // MF_BYCOMMAND also searches submenus, so the system menu's handle reaches items that sit in the
  // popup below it.
  EnableMenuItem(system, kPrintTimeItem,
                 MF_BYCOMMAND | (printTimeChangeable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  // The mask keeps foreign bits of the stored value out of the flags, where kOptionsMenuAdded is
  // kept as well.
  data->optionFlags = popup & kPopupOptionMask;
  // The order is fixed: bit 0 belongs to the first item, and SystemCommand derives the same bit
  // from the item's distance to kTooltipsItem. Flags of 5 (binary 101) check the first and the
  // third item.
  const UINT items[] = {kTooltipsItem, kMessagesItem, kPrintTimeItem};
  for (int bit = 0; bit < 3; ++bit)
    CheckMenuItem(system, items[bit],
                  MF_BYCOMMAND | ((data->optionFlags >> bit) & 1 ? MF_CHECKED : MF_UNCHECKED));
  // With no entry in the three lists there is nothing to switch on or off, so the messages item is
  // greyed.
  if (MessageCount(HostGetSheetChangeMessages(host)) +
          MessageCount(HostGetSheetPageLeaveMessages(host)) +
          MessageCount(HostGetSheetApplyMessages(host)) ==
      0)
    EnableMenuItem(system, kMessagesItem, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  data->optionFlags |= kOptionsMenuAdded;
}

RECT ClientRectOf(HWND window, HWND frame) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // A null source window means screen coordinates, and the two points are the corners of the
  // rectangle. The result suits SetWindowPos, which places a child in its parent's client
  // coordinates.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Has the signature that ForOkAndFollowers expects of an action. A null window is skipped.
void MoveBy(HWND window, HWND frame, int dx, int dy) {
  if (!window) return;
  RECT rect = ClientRectOf(window, frame);
  SetWindowPos(window, nullptr, rect.left + dx, rect.top + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A positive dy makes the frame taller, a negative one shorter; position and width stay.
void ResizeFrameBy(HWND frame, int dy) {
  RECT rect{};
  GetWindowRect(frame, &rect);
  SetWindowPos(frame, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// OK and the three windows after it (Cancel, Apply, Help).
void ForOkAndFollowers(HWND frame, void (*action)(HWND button, HWND frame, int dx, int dy), int dx,
                       int dy) {
  // The walk follows the sibling order of the windows and ends early when fewer than four follow.
  // MoveBy passes SWP_NOZORDER, so an action does not disturb the order being walked.
  HWND button = GetDlgItem(frame, IDOK);
  for (int i = 0; button && i < 4; ++i, button = GetWindow(button, GW_HWNDNEXT))
    action(button, frame, dx, dy);
}

// A sheet of one page shows no tab row: the page takes its place and the frame shrinks.
void LayOutSingleTab(HWND frame) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETTABCONTROL, 0, 0));
  if (!tabs || SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) != 1) return;
  // The hidden tab would have shown the page's title, so a frame without a caption takes it over.
  if (GetWindowTextLengthW(frame) == 0) {
    WCHAR text[kMenuTextChars] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(kMenuTextChars);
    SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetWindowTextW(frame, text);
  }
  RECT tab = ClientRectOf(tabs, frame);
  RECT area = tab;
  // FALSE turns the control's window rectangle into its display area, so the difference of the
  // corners is what the tab row and border take up. With the tabs at (6, 7) and the area at (10,
  // 29), dx is 4 and dy is 22.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  int dx = area.left - tab.left, dy = area.top - tab.top;
  ShowWindow(tabs, SW_HIDE);
  // The hidden control is moved too, so that its display area begins where its own corner was:
  // (10, 29) less (4, 22) gives (6, 7) again.
  MoveBy(tabs, frame, -dx, -dy);
  ForOkAndFollowers(frame, MoveBy, -dx, -dy);
  // Only the height shrinks, by the distance the buttons moved up; the width is kept.
  ResizeFrameBy(frame, -dy);
}

// Tries the modules in the order given and takes the first icon found. A null module is skipped,
// because LoadImageW would look among the system's own images instead.
HICON LoadIconOf(HMODULE first, HMODULE second, LONG_PTR id, int size) {
  for (HMODULE module : {first, second})
    if (HANDLE icon = module ? LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0)
                             : nullptr)
      return static_cast<HICON>(icon);
  return nullptr;
}

void SetFrameIcons(HWND frame, const PageList* pages, HMODULE language, HMODULE driver) {
  if (!pages || !pages->iconId) return;
  HICON big = LoadIconOf(language, driver, pages->iconId, 32);
  // Without a big icon the frame keeps the icons it has; a missing small one is replaced by the
  // big one below.
  if (!big) return;
  HICON small = LoadIconOf(language, driver, pages->iconId, 16);
  SendMessageW(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small ? small : big));
}

// The banner bitmap beside the buttons: left of OK, from OK's top to the frame's bottom.
void PlaceBanner(HWND frame, LONG_PTR bitmapId, HMODULE language, HMODULE driver) {
  // An existing child with the banner's id means the banner is already there, so a second call
  // adds nothing.
  if (!bitmapId || GetDlgItem(frame, kBannerControlId)) return;
  HWND anchor = GetDlgItem(frame, IDOK);
  if (!anchor) anchor = GetDlgItem(frame, kBannerAnchorFallbackId);
  if (!anchor) return;
  RECT client{};
  GetClientRect(frame, &client);
  RECT anchorRect = ClientRectOf(anchor, frame);
  RECT area = {client.left, anchorRect.top, anchorRect.left, client.bottom};
  HANDLE bitmap = LoadImageW(language, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, 0);
  if (!bitmap && driver)
    bitmap = LoadImageW(driver, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, 0);
  if (!bitmap) return;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  // Centred across the area: 200 wide with a bitmap of 120 starts 40 from the left. A negative
  // difference lets a wide bitmap stick out on both sides.
  int x = area.left + (area.right - area.left - size.bmWidth) / 2;
  int areaHeight = area.bottom - area.top;
  // A bitmap lower than the area is centred: height 40 in 60 starts 10 below the top. Otherwise
  // its bottom edge is aligned with the frame's, so height 80 in 60 starts 20 above OK's top.
  int y = size.bmHeight < areaHeight ? area.top + (areaHeight - size.bmHeight) / 2
                                     : area.bottom - size.bmHeight;
  HWND banner = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, x, y,
                                size.bmWidth, size.bmHeight, frame,
                                reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kBannerControlId)),
                                uiCoreProcess.module, nullptr);
  if (banner) SendMessageW(banner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

// The second window after OK reads "[Apply]" and the frame ends one dialog-frame height below
// OK's top, which hides the button row.
void LayOutApplyLabel(HWND frame) {
  HWND ok = GetDlgItem(frame, IDOK);
  if (!ok) return;
  // The button is found by its place after OK and not by its id, so this depends on the sibling
  // order of the frame's windows.
  HWND apply = GetWindow(GetWindow(ok, GW_HWNDNEXT), GW_HWNDNEXT);
  if (apply) SetWindowTextW(apply, kApplyLabel);
  RECT okRect{}, frameRect{};
  GetWindowRect(ok, &okRect);
  GetWindowRect(frame, &frameRect);
  // The new height is measured in screen coordinates from the frame's top: with the frame at 100,
  // OK at 480 and a border of 3 it becomes 383.
  SetWindowPos(frame, nullptr, 0, 0, frameRect.right - frameRect.left,
               okRect.top + GetSystemMetrics(SM_CYDLGFRAME) - frameRect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DecorateFrame(HWND frame, SheetFrameData* data, const UIPageEntry* entry) {
  // The host getters take a sheet state, so a view is made from the entry's table and session
  // alone.
  UISheetState host = HostSessionView(entry->hostTable, entry->session);
  HMODULE language = entry->languageModule;
  const PageList* pages = HostGetSheetPageList(&host);
  // GetParent also answers the owner of a popup, so only a frame with neither parent nor owner is
  // raised.
  if (!GetParent(frame)) BringWindowToTop(frame);
  AddOptionsMenu(frame, data, &host, language);
  bool systemLook = !uiCoreProcess.own3DLook;
  // Has to come before the label and banner steps, since both measure from OK's position, which
  // this one moves.
  if (systemLook && pages && pages->singleTab) LayOutSingleTab(frame);
  SetFrameIcons(frame, pages, language, entry->driverModule);
  if (systemLook && pages && pages->menuId) {
    data->menu = LoadMenuW(language, MAKEINTRESOURCEW(pages->menuId));
    if (data->menu) SetMenu(frame, data->menu);
  }
  // This layout sets the frame's height from OK's top, so it takes neither the extra menu height
  // nor a banner.
  if (pages && pages->applyLabel) {
    LayOutApplyLabel(frame);
  } else {
    // A menu bar is taken out of the client area; the frame grows by the same height so that the
    // pages and buttons keep their room.
    if (data->menu) ResizeFrameBy(frame, GetSystemMetrics(SM_CYMENU));
    if (systemLook && pages)
      PlaceBanner(frame, pages->bannerBitmapId, language, entry->driverModule);
  }
  // The subclassing comes last, so the messages caused by the steps above still go to the earlier
  // procedure and SheetFrameWndProc does not see a half-decorated frame.
  data->previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetFrameWndProc)));
}

SheetFrameData* CreateSheetFrameData(HWND frame, const UIPageEntry* entry) {
  if (!entry->hostTable || !entry->session) return nullptr;
  // GHND memory is zeroed, which gives the menu, the companion slots and the option flags their
  // empty start values.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(SheetFrameData));
  if (!memory) return nullptr;
  auto* data = static_cast<SheetFrameData*>(GlobalLock(memory));
  // Until the property is set nobody else can find the block, so a failure here only has to unlock
  // and free it.
  if (!data || !SetPropW(frame, kSheetFrameProperty, memory)) {
    if (data) GlobalUnlock(memory);
    GlobalFree(memory);
    return nullptr;
  }
  RegisterHandle(kHandleTypeGlobalMemory, memory);
  UISheetState host = HostSessionView(entry->hostTable, entry->session);
  data->magic = kSheetFrameMagic;
  data->size = sizeof(SheetFrameData);
  data->driverModule = entry->driverModule;
  // The name and the host table are stored before DecorateFrame, which reads the options by that
  // name; DestroySheetFrameData needs both again when no page entry is at hand.
  data->printerName = HostGetSheetDeviceName(&host);
  data->hostTable = entry->hostTable;
  data->rightToLeft = CreateRightToLeftHelper(&host);
  DecorateFrame(frame, data, entry);
  // The block is returned still locked, just as when GetSheetFrameData finds an existing one.
  return data;
}

HWND ActivePage(HWND frame) {
  return reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
}

LRESULT CallPrevious(WNDPROC previous, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return previous ? CallWindowProcW(previous, frame, message, wParam, lParam)
                  : DefWindowProcW(frame, message, wParam, lParam);
}

// Message 2024: the page's "#" caption and changed controls again, or every control of the
// active page.
LRESULT ReinitRequest(HWND frame, WPARAM wParam, LPARAM lParam) {
  HWND page = reinterpret_cast<HWND>(wParam);
  // Only a page together with a nonzero lParam selects the one-page form. In the other form wParam
  // is a mere flag, passed on to InitControls.
  if (page && lParam) {
    LockedSheet sheet(page);
    if (UISheetState* state = sheet.get()) {
      ReplaceHashText(page, state);
      InitControls(page, state, PageDefinitionOf(page), 0, true);
      RefreshWalk(page, state, PageDefinitionOf(page));
    }
    return 1;
  }
  HWND active = ActivePage(frame);
  // The frame belongs to the same sheet, so it serves to find the state when no page is active.
  LockedSheet sheet(active ? active : frame);
  if (UISheetState* state = sheet.get()) {
    InitControls(active, state, PageDefinitionOf(active), 0, wParam != 0);
    CommitValues(state);
  }
  return 1;
}

// Message 2025: a companion window added to the first free slot, or removed.
LRESULT CompanionRequest(SheetFrameData* data, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(lParam);
  // One loop serves both requests: adding looks for an empty slot, removing looks for the window
  // itself. The answer is 0 when all slots are taken or the window is not listed. A window added
  // twice fills two slots and needs two removals.
  HWND wanted = wParam ? nullptr : window;
  for (HWND& slot : data->companions)
    if (slot == wanted) {
      slot = wParam ? window : nullptr;
      return 1;
    }
  return 0;
}

// The system menu's commands: the three options toggle; Shift+F10 posts "Popup_Message".
bool SystemCommand(HWND frame, SheetFrameData* data, WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off for
  // SC_KEYMENU. The option items are compared unmasked, because their ids differ in those bits.
  UINT command = static_cast<UINT>(wParam & 0xFFF0);
  UINT item = static_cast<UINT>(wParam);
  if (item >= kTooltipsItem && item <= kPrintTimeItem) {
    // The third item is 2 above kTooltipsItem and gets bit 4: flags of 1 become 5 and the item is
    // checked, and the next choice brings back 1.
    LONG_PTR bit = LONG_PTR(1) << (item - kTooltipsItem);
    data->optionFlags ^= bit;
    CheckMenuItem(GetSystemMenu(frame, FALSE), item,
                  MF_BYCOMMAND | (data->optionFlags & bit ? MF_CHECKED : MF_UNCHECKED));
    return true;
  }
  if (command == SC_KEYMENU && (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState(VK_F10) & 0x8000) &&
      uiCoreProcess.popupMessage) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // The message goes to the control with the focus, or to the active page if there is none. It
    // is posted, so this command ends before it is handled, and the true answer keeps the
    // keystroke from the earlier procedure.
    HWND target = GetFocus();
    if (!target) target = ActivePage(frame);
    PostMessageW(target, uiCoreProcess.popupMessage, 0, cursor.x);
    return true;
  }
  (void)lParam;
  return false;
}

}  // namespace

// With a null entry this only looks up and does not create. A property whose block lacks the magic
// number answers null even with an entry, and the block is not replaced.
SheetFrameData* GetSheetFrameData(HWND frame, const UIPageEntry* entry) {
  if (!frame) return nullptr;
  if (HGLOBAL memory = FrameHandleOf(frame)) {
    auto* data = static_cast<SheetFrameData*>(GlobalLock(memory));
    if (data && data->magic == kSheetFrameMagic) return data;
    if (data) GlobalUnlock(memory);
    return nullptr;
  }
  return entry ? CreateSheetFrameData(frame, entry) : nullptr;
}

// Takes back one lock. Locks nest, so a call inside another message's handling leaves the outer
// lock in place.
void ReleaseSheetFrameData(HWND frame) {
  if (HGLOBAL memory = FrameHandleOf(frame)) GlobalUnlock(memory);
}

void DestroySheetFrameData(HWND frame) {
  HGLOBAL memory = FrameHandleOf(frame);
  if (!memory) return;
  auto* data = static_cast<SheetFrameData*>(GlobalLock(memory));
  if (data && data->magic == kSheetFrameMagic) {
    // Written only if the menu was added; the mask strips the internal kOptionsMenuAdded bit from
    // the stored value.
    if (data->optionFlags & kOptionsMenuAdded)
      data->hostTable->writePrinterDriverDataInt(data->printerName, kPopupValueName,
                                                 static_cast<LONG>(data->optionFlags &
                                                                   kPopupOptionMask));
    // If another subclass was installed later, the procedure is left alone, since restoring the
    // old one would cut the newer one out of the chain. SheetFrameWndProc then finds no data and
    // uses DefWindowProcW.
    if (GetWindowLongPtrW(frame, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SheetFrameWndProc))
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(data->previousProc));
    DestroyThemeApi(static_cast<ThemeApi*>(data->theme));
    DestroyRightToLeftHelper(data->rightToLeft);
  }
  while (GlobalFlags(memory) & GMEM_LOCKCOUNT) GlobalUnlock(memory);
  // The lock count has been run down to zero, including locks of calls still in progress, so no
  // pointer to the data may be used after this.
  UnregisterHandle(kHandleTypeGlobalMemory, memory, FALSE);
  GlobalFree(memory);
  RemovePropW(frame, kSheetFrameProperty);
}

// Starts with the window itself. GetParent goes from a popup to its owner, so dialogs owned by a
// window of the sheet find the frame too.
HWND FindSheetFrame(HWND window) {
  for (; window; window = GetParent(window))
    if (FrameHandleOf(window)) return window;
  return nullptr;
}

bool MessageListsShown(HWND window) {
  HWND frame = FindSheetFrame(window);
  SheetFrameData* data = frame ? GetSheetFrameData(frame, nullptr) : nullptr;
  // Without frame data there is no option to consult, so messages are shown.
  if (!data) return true;
  bool shown = (data->optionFlags & kOptionMessages) != 0;
  ReleaseSheetFrameData(frame);
  return shown;
}

void NotifyCompanions(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetFrameData* data = GetSheetFrameData(frame, nullptr);
  if (!data) return;
  // The slots are copied and the block unlocked before sending, because a companion may answer by
  // adding or removing itself or by ending the sheet.
  HWND companions[kCompanionSlotCount];
  for (int i = 0; i < kCompanionSlotCount; ++i) companions[i] = data->companions[i];
  ReleaseSheetFrameData(frame);
  for (HWND companion : companions)
    if (companion) SendMessageW(companion, message, wParam, lParam);
}

LRESULT CALLBACK SheetFrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetFrameData* data = GetSheetFrameData(frame, nullptr);
  if (!data) return DefWindowProcW(frame, message, wParam, lParam);
  WNDPROC previous = data->previousProc;
  LRESULT result = 0;
  // The registered message is 0 when it is not set, and WM_NULL is 0 too, hence the first test.
  if (message && message == uiCoreProcess.commonDialogHelpMessage) {
    ReleaseSheetFrameData(frame);
    return SendMessageW(ActivePage(frame), message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT: {
      // Read while the block is locked; the earlier procedure paints first so that the lines below
      // end up on top.
      bool hasMenu = data->menu != nullptr;
      ReleaseSheetFrameData(frame);
      result = CallPrevious(previous, frame, message, wParam, lParam);
      if (hasMenu) {
        HDC dc = GetDC(frame);
        RECT client{};
        GetClientRect(frame, &client);
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        // Shadow in row 0 and highlight in row 1 give an etched line under the menu bar. LineTo
        // leaves out its end point, so client.right covers the full width.
        HGDIOBJ old = SelectObject(dc, shadow);
        MoveToEx(dc, client.left, 0, nullptr);
        LineTo(dc, client.right, 0);
        SelectObject(dc, highlight);
        MoveToEx(dc, client.left, 1, nullptr);
        LineTo(dc, client.right, 1);
        // A pen has to be out of the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(shadow);
        DeleteObject(highlight);
        ReleaseDC(frame, dc);
      }
      return result;
    }
    case WM_SYSCOLORCHANGE:
      if (uiCoreProcess.own3DLook) ReloadLookColours();
      break;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
      ReleaseSheetFrameData(frame);
      // Sent before the earlier procedure handles the change, with wParam 0 for changing and 1 for
      // changed. The WINDOWPOS behind lParam stays valid because the companions are called
      // synchronously.
      NotifyCompanions(frame, kFrameMovedMessage, message == WM_WINDOWPOSCHANGED ? 1 : 0, lParam);
      return CallPrevious(previous, frame, message, wParam, lParam);
    case WM_SYSCOMMAND: {
      bool taken = SystemCommand(frame, data, wParam, lParam);
      ReleaseSheetFrameData(frame);
      if (!taken) result = CallPrevious(previous, frame, message, wParam, lParam);
      // SWP_FRAMECHANGED has the non-client area calculated and drawn again after the command.
      if (uiCoreProcess.own3DLook)
        SetWindowPos(frame, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return result;
    }
    case kFrameReinitMessage:
      // Unlocked first, as the refresh calls into the page's controls, which can send messages
      // back to the frame.
      ReleaseSheetFrameData(frame);
      return ReinitRequest(frame, wParam, lParam);
    case kFrameCompanionMessage:
      result = CompanionRequest(data, wParam, lParam);
      ReleaseSheetFrameData(frame);
      return result;
    default:
      break;
  }
  // The cases that break out arrive here with the lock still held; those that return have released
  // it themselves.
  ReleaseSheetFrameData(frame);
  return CallPrevious(previous, frame, message, wParam, lParam);
}
