// The sheet's message boxes and help: the model's three message lists, the box every part of the
// UI core shows, and the help dispatch to WinHelp or HTML Help.
#include <windows.h>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/html-help-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// Shows the boxes that the model's condition lists ask for and opens the help file. AskMessageList
// walks the list for its kind and hands the first matching entry to SheetMessageBox, which settles
// owner, mouse capture and reading direction. ShowHelp and HasHelpFile share one lookup of the
// file name, and the name's extension decides which help system is called.
constexpr size_t kHelpFileChars = MAX_PATH;

const SheetMessageList* ListOf(UISheetState* state, SheetMessageKind kind) {
  const void* list = nullptr;
  switch (kind) {
    case SheetMessageKind::Change:
      list = HostGetSheetChangeMessages(state);
      break;
    case SheetMessageKind::Leave:
      list = HostGetSheetPageLeaveMessages(state);
      break;
    case SheetMessageKind::Apply:
      list = HostGetSheetApplyMessages(state);
      break;
  }
  return static_cast<const SheetMessageList*>(list);
}

// The help file's name (string 700 of the language module); false when it is empty.
bool HelpFileName(HMODULE languageModule, WCHAR* name) {
  // Emptied first, so the caller gets a terminated string even without a module.
  name[0] = 0;
  return languageModule &&
         LoadStringW(languageModule, kHelpFileStringId, name, static_cast<int>(kHelpFileChars)) > 0;
}

// Compares from the last dot on and ignores case: "guide.v2.CHM" matches, a name without a dot
// does not.
bool EndsWithChm(LPCWSTR name) {
  LPCWSTR dot = FindLastChar(name, u'.');
  return dot && !lstrcmpiW(dot, u".chm");
}

}  // namespace

int AskMessageList(HWND window, UISheetState* state, SheetMessageKind kind, MessageForm form) {
  const SheetMessageList* list = ListOf(state, kind);
  // A null list or null entries end the loop at once and lead to the default answers below.
  for (ULONG_PTR i = 0; list && list->entries && i < list->count; ++i) {
    const SheetMessageEntry& entry = list->entries[i];
    // The order of the entries matters: the first condition that holds decides, and later ones are
    // not evaluated.
    if (!EvaluateCondition(entry.condition, state)) continue;
    // The caption and the text have areas of their own in the string cache.
    LPCWSTR caption = LoadUIString(state, state->driverModule, state->languageModule,
                                   static_cast<ULONG_PTR>(entry.captionId), kMessageCaptionSlot);
    LPCWSTR text = LoadUIString(state, state->driverModule, state->languageModule,
                                static_cast<ULONG_PTR>(entry.textId), kMessageTextSlot);
    UINT style = static_cast<UINT>(entry.style);
    if (kind == SheetMessageKind::Change) style |= MB_OKCANCEL;
    return SheetMessageBox(window, text ? text : u"", caption ? caption : u"", style);
  }
  // 1 is also IDOK, so a change without a matching entry reads as if the user had agreed.
  if (kind == SheetMessageKind::Change) return 1;
  return form == MessageForm::Page ? 2 : 1;
}

int SheetMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT style) {
  HWND owner = window;
  {
    // This lock ends with the block, before the modal box runs its own message loop.
    LockedSheet sheet(window);
    if (sheet.get() && sheet.get()->ownerWindow) owner = sheet.get()->ownerWindow;
  }
  // A window that holds the capture would keep receiving the mouse input meant for the box.
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  LookScope look;
  {
    ScopedRightToLeft rightToLeft(window);
    if (const RightToLeftHelper* helper = rightToLeft.get()) {
      style |= MB_RTLREADING;
      // Right alignment is added only for this range of system kinds; the reading order applies to
      // each right-to-left sheet.
      if (helper->osKind >= kOsKindWindows95 && helper->osKind <= kOsKindNt4) style |= MB_RIGHT;
    }
  }
  return MessageBoxW(owner, text, caption, style);
}

bool HasHelpFile(HMODULE languageModule) {
  WCHAR name[kHelpFileChars];
  return HelpFileName(languageModule, name);
}

LONG_PTR ShowHelp(UISheetState* state, HWND window, UINT command, ULONG_PTR data) {
  WCHAR name[kHelpFileChars];
  if (!state || !HelpFileName(state->languageModule, name)) return 0;
  if (EndsWithChm(name)) {
    return CallHtmlHelp(window, name, command, data);
  }
  // The language module's directory in front of the name.
  WCHAR path[kHelpFileChars * 2] = {};
  DWORD length = GetModuleFileNameW(state->languageModule, path, kHelpFileChars);
  LPCWSTR slash = length ? FindLastChar(path, u'\\') : nullptr;
  // For "C:\drv\lang.dll" the last backslash is at 6, so the name is copied to position 7 and
  // replaces "lang.dll". Without a module path it starts at 0 and stays bare. The buffer is twice
  // the limit, so directory and name fit together.
  size_t at = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  lstrcpynW(path + at, name, static_cast<int>(kHelpFileChars));
  return WinHelpW(window, path, command, data);
}
