// The watermark page and its edit and add dialogs: one dialog procedure whose handlers pick,
// add, update and delete list entries, edit the chosen watermark (text, font, size, colour,
// angle, position) and set the print options in the watermark part of the sheet's working
// values.
#include <windows.h>
#include <commdlg.h>
#include <prsht.h>

#include <algorithm>

#include "shared/driver-callback-table.h"
#include "watermark/add-on-record-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"

namespace {

// VelmarL strings of the page.
constexpr UINT kDragStringId = 19051;
constexpr UINT kGreyscaleStringId = 19053;
constexpr UINT kFrameStyleStringId = 19054;
constexpr UINT kBackgroundStringId = 19055;
constexpr UINT kBorderStringId = 19056;
constexpr UINT kShadowStringId = 19057;
constexpr UINT kDialogModeStringId = 19058;
constexpr UINT kYFlipStringId = 19060;
constexpr UINT kDeleteQuestionStringId = 19035;
constexpr UINT kOverwriteQuestionStringId = 19036;
constexpr UINT kSaveCaptionStringId = 19037;
constexpr UINT kSaveChangesStringId = 19038;
constexpr UINT kSaveNewStringId = 19039;
// VelmarL cursors of the preview.
constexpr WORD kHoverCursorId = 19000;
constexpr WORD kDragCursorId = 19001;

// Row 0 of the list is the "(nessuno)" row, so a row's number is also its entry's number: the
// first entry stands in row 1. The handlers pass rows straight to the load, write and delete calls
// on that footing.
constexpr LRESULT kMaxRows = kMaxWatermarkEntries + 1;  // the entries and "(nessuno)"
// The longest question asked when the page is left, with the watermark's name included. The buffer
// there has one character more for the terminator.
constexpr int kLeaveTextChars = 125;
constexpr int kCustomColorCount = 16;
// Angles are held in tenths of a degree, so a full turn is 3600.
constexpr LONG kFullCircle = 3600;

// A colour option: three decimal numbers separated by commas; none for an empty string.
PreviewColor ReadColorOption(UINT id) {
  LPCWSTR text = LoadWatermarkString(2, id);
  if (!text[0]) return {0, 0};
  ULONG parts[3] = {0, 0, 0};
  // "255,128,0" gives the three parts in turn. A part that is absent stays 0, so "12" alone gives
  // RGB(12, 0, 0). The cap at 255 is applied after each digit, which also keeps a long run of
  // digits from overflowing: "999" goes 9, 99, 255.
  for (ULONG& part : parts) {
    for (; *text >= u'0' && *text <= u'9'; ++text)
      part = std::min<ULONG>(part * 10 + (*text - u'0'), 255);
    while (*text && *text != u',') ++text;
    if (*text) ++text;
  }
  return {RGB(parts[0], parts[1], parts[2]), 1};
}

// CB_GETCURSEL answers -1 when no row is selected, so callers test for row > 0 (a real entry) or
// row < 0 rather than for zero alone.
LRESULT SelectedRow(HWND window) {
  return SendDlgItemMessageW(window, kWatermarkCombo, CB_GETCURSEL, 0, 0);
}
LRESULT RowCount(HWND window) {
  return SendDlgItemMessageW(window, kWatermarkCombo, CB_GETCOUNT, 0, 0);
}
// The row's text, cut to the text's size.
void RowText(HWND window, LRESULT row, LPWSTR text) {
  text[0] = 0;
  // A row that does not exist gives a negative length. The text was emptied first, so the caller
  // then gets an empty string.
  LRESULT length = SendDlgItemMessageW(window, kWatermarkCombo, CB_GETLBTEXTLEN, row, 0);
  if (length < 0) return;
  // CB_GETLBTEXT takes no buffer size, so the length is checked before the row is copied. The
  // caller's buffer must hold kWatermarkTextChars characters and the terminator.
  if (length <= kWatermarkTextChars) {
    SendDlgItemMessageW(window, kWatermarkCombo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text));
    return;
  }
  // A longer row is fetched whole into a temporary buffer and then cut, because the message itself
  // cannot stop early.
  WCHAR* whole = new WCHAR[length + 1];
  SendDlgItemMessageW(window, kWatermarkCombo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(whole));
  lstrcpynW(text, whole, kWatermarkTextChars + 1);
  delete[] whole;
}
// A combo box has no message that changes a row's text, so the row is deleted and put back at the
// same index. CB_INSERTSTRING does not sort, which keeps the row equal to its entry's number.
// Deleting the selected row loses the selection, so it is set again.
void ReplaceRow(HWND window, LRESULT row, LPCWSTR text) {
  SendDlgItemMessageW(window, kWatermarkCombo, CB_DELETESTRING, row, 0);
  SendDlgItemMessageW(window, kWatermarkCombo, CB_INSERTSTRING, row,
                      reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageW(window, kWatermarkCombo, CB_SETCURSEL, row, 0);
}
// A control that the current template lacks is passed over. The page and the two dialogs can
// therefore share the code that sets the controls up.
void EnableControl(HWND window, int id, bool enable) {
  if (HWND control = GetDlgItem(window, id)) EnableWindow(control, enable ? TRUE : FALSE);
}
void ShowControl(HWND window, int id, bool show) {
  if (HWND control = GetDlgItem(window, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}
// The range goes first because the position is held within it. The range is set without a redraw,
// so that the bar is drawn once, with its new position.
void SetBar(HWND window, int id, LONG low, LONG high, LONG position) {
  HWND bar = GetDlgItem(window, id);
  if (!bar) return;
  SetScrollRange(bar, SB_CTL, low, high, FALSE);
  SetScrollPos(bar, SB_CTL, position, TRUE);
}
// Angles past 900 count as negative: 450 gives 45, and 3150 gives (3150 - 3600) / 10 = -45. The
// angle bar's -90 to 90 thus stands for 2700 to 3600 and 0 to 900.
LONG AngleDegrees(LONG angle) { return (angle > 900 ? angle - kFullCircle : angle) / 10; }
// The sheet window, which owns the page's message boxes and common dialogs.
HWND OwnerOf(HWND window, const WatermarkPageState* state) {
  // A dialog owns its own boxes. The page is a child of the sheet, so its parent is taken; the
  // whole sheet is then disabled while the box is open.
  return state->mode == kWatermarkDialogMode ? window : GetParent(window);
}

// The edited watermark's controls from the state: text, angle, size, position and grey level.
void ShowDefinition(HWND window, const PageContext& context) {
  const WatermarkDefinition& definition = context.state->definition;
  SetDlgItemTextW(window, kTextEdit, definition.text);
  SetScrollPos(GetDlgItem(window, kAngleBar), SB_CTL, AngleDegrees(definition.angle), TRUE);
  ShowAngleLabel(window, kAngleLabel, definition.angle);
  SetScrollPos(GetDlgItem(window, kSizeBar), SB_CTL, definition.size, TRUE);
  ShowNumberLabel(window, kSizeLabel, definition.size);
  // Positions are kept in hundredths of a paper unit while the bars count whole units, so x =
  // 12400 puts the bar at 124.
  SetScrollPos(GetDlgItem(window, kXBar), SB_CTL, definition.x / 100, TRUE);
  SetScrollPos(GetDlgItem(window, kYBar), SB_CTL, definition.y / 100, TRUE);
  ShowPositionLabels(window, context.part->wmPositionUnit, context.state);
  // With grey levels the red part alone stands for the level. InitWatermarkControls sets this
  // bar's range.
  if (context.state->greyscale) {
    SetScrollPos(GetDlgItem(window, kGreyBar), SB_CTL, definition.red, TRUE);
    ShowNumberLabel(window, kGreyLabel, definition.red);
  }
}

INT_PTR OnInitDialog(HWND window, WPARAM, LPARAM lParam) {
  // The mode comes from the language module, not from the message: a nonzero number makes this
  // window a dialog.
  bool dialog = ReadWatermarkStringNumber(kDialogModeStringId) != 0;
  WatermarkPageState* state = CreateWatermarkState(window, lParam, dialog);
  // The handlers that need the state look it up again for each event and skip their work when
  // there is none, so the window can still open without it.
  if (!state) return 1;
  DriverInstance* instance = InstanceOfState(state);
  const DriverCallbackTable* table = CallbacksOf(state);
  state->mode = dialog ? kWatermarkDialogMode : kWatermarkPageMode;
  // Both dialogs run through this procedure; the template the host gives for this state tells the
  // add dialog from the edit dialog. With no definition it counts as the edit dialog.
  if (dialog && table->hostGetAddOnTemplate) {
    const UIPageDefinition* definition = table->hostGetAddOnTemplate(instance, state);
    state->addDialog = definition && definition->templateId == kAddDialogTemplate ? 1 : 0;
  }
  AddOnParts parts = FindAddOnParts(state);
  state->dragEnabled = ReadWatermarkStringNumber(kDragStringId) == 1;
  if (state->dragEnabled) {
    state->hoverCursor =
        LoadCursorW(watermarkModule.languageModule, MAKEINTRESOURCEW(kHoverCursorId));
    state->dragCursor =
        LoadCursorW(watermarkModule.languageModule, MAKEINTRESOURCEW(kDragCursorId));
  }
  state->greyscale = ReadWatermarkStringNumber(kGreyscaleStringId) == 1;
  state->frameStyle = static_cast<LONG>(ReadWatermarkStringNumber(kFrameStyleStringId));
  state->background = ReadColorOption(kBackgroundStringId);
  state->border = ReadColorOption(kBorderStringId);
  state->shadow = ReadColorOption(kShadowStringId);
  state->yFlip = ReadWatermarkStringNumber(kYFlipStringId) == 1;
  // The state has to exist before the control gets the new procedure, since PreviewAreaProc finds
  // it through the parent window. The old procedure goes into a window property, where
  // WM_NCDESTROY picks it up.
  if (HWND preview = GetDlgItem(window, kPreviewControl)) {
    // The static's own procedure is kept so that its destruction still frees what it holds.
    LONG_PTR previous =
        SetWindowLongPtrW(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewAreaProc));
    SetPropW(preview, kPreviewPreviousProcProperty, reinterpret_cast<HANDLE>(previous));
  }
  // The name must be known before the controls are filled: InitWatermarkControls disables them
  // when it is empty.
  GetWatermarkListFileName(watermarkModule.languageModule, state->listFile, kWatermarkPathChars,
                           instance, parts.settings);
  // A property page is filled by OnSetActive each time it comes to the front. A dialog gets no
  // such event, so its controls are filled here, once the options above are in the state.
  if (dialog) {
    WatermarkSettings scratch;
    PageContext context;
    if (GetPageContext(window, &context, &scratch))
      InitWatermarkControls(window, context.part, state, instance, context.settings);
  }
  return 1;
}

// The colour dialog over the state's colour and the list file's custom colours.
bool ChooseWatermarkColor(HWND window, const PageContext& context) {
  WatermarkPageState* state = context.state;
  COLORREF custom[kCustomColorCount];
  // The dialog edits this array in place, so it works on a copy of the stored custom colours. When
  // the user cancels, the copy is dropped and the stored ones stay as they were.
  for (int i = 0; i < kCustomColorCount; ++i) custom[i] = ReadCustomColor(i, state);
  WatermarkDefinition& definition = state->definition;
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = OwnerOf(window, state);
  choose.rgbResult = RGB(definition.red, definition.green, definition.blue);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&choose)) return false;
  bool changed = false;
  // The definition counts as changed only when the colour really differs; OK on the same colour
  // leaves the edit buttons alone.
  if (choose.rgbResult != RGB(definition.red, definition.green, definition.blue)) {
    definition.red = GetRValue(choose.rgbResult);
    definition.green = GetGValue(choose.rgbResult);
    definition.blue = GetBValue(choose.rgbResult);
    state->changed = 1;
    changed = true;
  }
  // The custom colours are written back after OK even when the chosen colour is the old one, as
  // the user may have edited them without picking one. The return value speaks of the watermark's
  // colour alone.
  for (int i = 0; i < kCustomColorCount; ++i)
    WriteCustomColor(custom[i], i, context.instance, context.settings, state);
  return changed;
}

// The font dialog over the printer's and the screen's TrueType faces.
bool ChooseWatermarkFont(HWND window, const PageContext& context) {
  WatermarkPageState* state = context.state;
  WatermarkDefinition& definition = state->definition;
  DriverInstance* instance = context.instance;
  LONG limit = GetMaxTextSize(instance);
  HDC printer = nullptr;
  // Without settings there is no printer to name, and the device context stays null.
  if (context.settings) {
    // A name cut at the settings' 31 characters would name another printer: the session's full
    // name is used instead.
    WCHAR device[32];
    lstrcpynW(device, context.settings->szDeviceName, 32);
    LPCWSTR name = device;
    const DriverCallbackTable* table = CallbacksOf(state);
    if (lstrlenW(device) >= 31 && table && table->hostGetAddOnHostContext) {
      SheetSession* session = table->hostGetAddOnHostContext(instance, state);
      if (session && table->getSheetDeviceName) name = table->getSheetDeviceName(session);
    }
    WCHAR port[121];
    lstrcpynW(port, context.settings->szPortName, 121);
    printer = CreateDCW(instance->kernelDriverFileName, name, port, nullptr);
  }
  HDC screen = GetDC(window);
  int pixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(window, screen);
  // The resolution is a divisor further down, so a useless value is replaced by 96 as well.
  if (pixels <= 0) pixels = 96;
  LOGFONTW font{};
  // The size in points becomes a height in pixels: 36 points at 96 pixels per inch give -48. The
  // minus sign asks for the height of the characters instead of the height of the line cell.
  font.lfHeight = -MulDiv(definition.size, pixels, 72);
  font.lfWeight = definition.weight;
  font.lfItalic = static_cast<BYTE>(definition.italic);
  font.lfCharSet = static_cast<BYTE>(definition.charset);
  lstrcpynW(font.lfFaceName, definition.face, LF_FACESIZE);
  CHOOSEFONTW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = OwnerOf(window, state);
  choose.hDC = printer;
  choose.lpLogFont = &font;
  choose.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE |
                 CF_TTONLY;
  choose.nFontType = SCREEN_FONTTYPE;
  choose.nSizeMin = kMinWatermarkSize;
  choose.nSizeMax = limit;
  bool changed = false;
  if (ChooseFontW(&choose)) {
    // The way back has to use the same resolution as the way in, so that rounding cancels out: 10
    // points become 13 pixels at 96 per inch, and 13 * 72 / 96 = 9.75 rounds to 10 again. The sign
    // is dropped first because a height may be given either way.
    LONG size = MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, pixels);
    // The limits are applied here too, whatever height comes back. If the model's limit were below
    // the minimum, the minimum would win.
    size = std::max(kMinWatermarkSize, std::min(limit, size));
    if (lstrcmpW(font.lfFaceName, definition.face) != 0 || size != definition.size ||
        font.lfWeight != definition.weight || font.lfItalic != definition.italic ||
        font.lfCharSet != definition.charset) {
      lstrcpynW(definition.face, font.lfFaceName, kWatermarkFaceChars + 1);
      definition.size = size;
      definition.weight = font.lfWeight;
      definition.italic = font.lfItalic ? 1 : 0;
      definition.charset = font.lfCharSet;
      // The font dialog also sets the size, so the page's size bar and label have to follow. The
      // preview is repainted by the caller when this returns true.
      SetScrollPos(GetDlgItem(window, kSizeBar), SB_CTL, size, TRUE);
      ShowNumberLabel(window, kSizeLabel, size);
      state->changed = 1;
      changed = true;
    }
  }
  if (printer) DeleteDC(printer);
  return changed;
}

// Delete: the last entry takes the deleted one's place, so that the entries keep their numbers
// without gaps.
bool DeleteSelectedWatermark(HWND window, const PageContext& context) {
  LRESULT rows = RowCount(window), row = SelectedRow(window);
  // Row 0 is no entry and cannot be deleted, and -1 means that nothing is selected. With one row,
  // only "(nessuno)" is there.
  if (rows <= 1 || row <= 0) return false;
  WCHAR text[kWatermarkTextChars + 1];
  RowText(window, row, text);
  // The box shows the entry's name as its text and the question as its caption.
  if (MessageBoxW(GetParent(window), text, LoadWatermarkString(0, kDeleteQuestionStringId),
                  MB_YESNO) != IDYES)
    return false;
  WatermarkPageState* state = context.state;
  LRESULT last = rows - 1;
  // With entries 1 to 5 and row 2 chosen, entry 5 is loaded, written as entry 2 and shown in row
  // 2; then row 5 and entry 5 go. The order of the other entries stays, and the former last one is
  // left selected.
  if (row != last) {
    // This replaces the definition being edited, so unsaved edits of the chosen entry end here.
    LoadWatermarkIntoPage(static_cast<LONG>(last), state, context.instance);
    // The last entry is removed only once it stands in the deleted one's place.
    if (!WriteWatermarkDefinition(static_cast<LONG>(row), state, context.instance,
                                  context.settings)) {
      // The write failed, and the state now holds the last entry. The chosen one is loaded again
      // so that the state matches the selected row; neither the list nor the count has changed
      // yet.
      LoadWatermarkIntoPage(static_cast<LONG>(row), state, context.instance);
      return false;
    }
    ReplaceRow(window, row, state->definition.text);
    SendDlgItemMessageW(window, kWatermarkCombo, CB_DELETESTRING, last, 0);
    DeleteWatermarkDefinition(static_cast<LONG>(last), context.instance, state->listFile,
                              context.settings);
    SendDlgItemMessageW(window, kWatermarkCombo, CB_SETCURSEL, row, 0);
  } else {
    // Deleting the last entry needs no move. The row before it is selected, which is row 0 when it
    // was the sole entry.
    SendDlgItemMessageW(window, kWatermarkCombo, CB_DELETESTRING, row, 0);
    DeleteWatermarkDefinition(static_cast<LONG>(row), context.instance, state->listFile,
                              context.settings);
    SendDlgItemMessageW(window, kWatermarkCombo, CB_SETCURSEL, row - 1, 0);
    LoadWatermarkIntoPage(static_cast<LONG>(row - 1), state, context.instance);
  }
  ShowDefinition(window, context);
  LRESULT selected = SelectedRow(window);
  // The selection is read back from the list instead of computed, and -1 is turned into 0, the
  // value for no watermark.
  context.part->wmSelectedItem = static_cast<int32_t>(std::max<LRESULT>(selected, 0));
  EnableControl(window, kDeleteButton, selected > 0);
  return true;
}

// A plain check box toggled; its new state.
bool ToggleBox(HWND window, int id) {
  // The box is flipped by hand, which suits a check box that does not change itself on a click. An
  // automatic one would flip twice and end where it began.
  bool checked = IsDlgButtonChecked(window, id) != BST_CHECKED;
  CheckDlgButton(window, id, checked ? BST_CHECKED : BST_UNCHECKED);
  return checked;
}

// The dialogs' OK: the edited watermark written as the chosen entry, or as a new last one.
void EndWithOk(HWND window, const PageContext& context) {
  WatermarkPageState* state = context.state;
  WatermarkSettings* part = context.part;
  // The dialog's result tells its opener what happened: 1 after an entry was written, 0 when
  // nothing was.
  if (!state->changed) {
    EndDialog(window, 0);
    return;
  }
  LONG entry;
  if (state->addDialog) {
    // Entries are numbered from 1 without gaps, so with four in the file the new one becomes 5.
    entry = CountWatermarkDefinitions(context.instance, state->listFile) + 1;
    // A full list takes no further entry.
    if (entry > kMaxWatermarkEntries) {
      EndDialog(window, 0);
      return;
    }
  } else {
    // No entry chosen, or one past the list (whose keys run without gaps): nothing to write.
    entry = part->wmSelectedItem;
    if (entry <= 0 || entry > CountWatermarkDefinitions(context.instance, state->listFile)) {
      EndDialog(window, 0);
      return;
    }
  }
  // In the edit dialog the selected number stays the same while the entry's content changes, so
  // the counter is what alters the working values. The add dialog also selects the new entry.
  ++part->wmEditCount;
  if (state->addDialog) part->wmSelectedItem = entry;
  WriteWatermarkDefinition(entry, state, context.instance, context.settings);
  EndDialog(window, 1);
}

INT_PTR OnCommand(HWND window, WPARAM wParam, LPARAM) {
  // The cases below do their own work and set two flags. After the switch the flags drive the
  // shared end: repaint the preview, tell the sheet, refresh the edit buttons. Cases that return
  // directly skip that end.
  WatermarkSettings scratch;
  PageContext context;
  if (!GetPageContext(window, &context, &scratch)) return 0;
  WatermarkPageState* state = context.state;
  WatermarkSettings* part = context.part;
  WatermarkDefinition& definition = state->definition;
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  bool repaint = false, sheetChanged = false;
  HWND combo = GetDlgItem(window, kWatermarkCombo);
  switch (id) {
    case kWatermarkCombo: {
      LRESULT row = SelectedRow(window);
      // The combo sends other notifications under the same id, and a change may leave no row
      // selected; neither may load an entry.
      if (code != CBN_SELCHANGE || RowCount(window) <= 0 || row < 0) break;
      LoadWatermarkIntoPage(static_cast<LONG>(row), state, context.instance);
      ShowDefinition(window, context);
      part->wmSelectedItem = static_cast<int32_t>(row);
      EnableControl(window, kDeleteButton, row != 0);
      repaint = sheetChanged = true;
      break;
    }
    case kAddButton: {
      WCHAR text[kWatermarkTextChars + 1];
      GetDlgItemTextW(window, kTextEdit, text, kWatermarkTextChars + 1);
      LRESULT rows = RowCount(window);
      // The list must already hold its "(nessuno)" row, or the new row's number would not match an
      // entry's number. A full list takes no more.
      if (text[0] && rows >= 1 && rows < kMaxRows) {
        lstrcpyW(definition.text, text);
        // The index that comes back is used as the entry's number, which relies on the combo being
        // unsorted so that the new row lands at the end.
        LRESULT row = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(combo, CB_SETCURSEL, row, 0);
        WriteWatermarkDefinition(static_cast<LONG>(row), state, context.instance, context.settings);
        part->wmSelectedItem = static_cast<int32_t>(row);
        EnableControl(window, kDeleteButton, true);
        sheetChanged = true;
      }
      SetFocus(combo);
      break;
    }
    case kUpdateButton: {
      LRESULT row = SelectedRow(window);
      // Row 0 is not an entry and cannot be overwritten.
      if (RowCount(window) > 1 && row > 0) {
        WCHAR text[kWatermarkTextChars + 1];
        RowText(window, row, text);
        // The name shown is the one in the list, not the edited text, so the user sees which entry
        // would be lost. An empty edited text is not written even after Yes.
        if (MessageBoxW(GetParent(window), text, LoadWatermarkString(0, kOverwriteQuestionStringId),
                        MB_YESNO) == IDYES &&
            definition.text[0]) {
          ReplaceRow(window, row, definition.text);
          WriteWatermarkDefinition(static_cast<LONG>(row), state, context.instance,
                                   context.settings);
          sheetChanged = true;
        }
      }
      SetFocus(combo);
      break;
    }
    case kDeleteButton:
      if (DeleteSelectedWatermark(window, context)) repaint = sheetChanged = true;
      // The delete button is disabled when row 0 ends up selected, and a disabled button should
      // not keep the keyboard focus, so it moves to the list.
      SetFocus(combo);
      break;
    case kOutlineBox:
      part->wmOutlineOnly = ToggleBox(window, id) ? 1 : 0;
      // Outline and transparent exclude each other: checking one disables the other, and clearing
      // it enables the other again.
      EnableControl(window, kTransparentBox, !part->wmOutlineOnly);
      repaint = sheetChanged = true;
      break;
    case kTransparentBox:
      part->wmTransparent = ToggleBox(window, id) ? 1 : 0;
      EnableControl(window, kOutlineBox, !part->wmTransparent);
      repaint = sheetChanged = true;
      break;
    case kFirstPageBox:
      part->wmFirstPageOnly = ToggleBox(window, id) ? 1 : 0;
      sheetChanged = true;
      break;
    case kInchButton:
    case kMillimetreButton: {
      int other = id == kInchButton ? kMillimetreButton : kInchButton;
      // The two buttons act as a pair. When the other one is not checked, this unit is already
      // chosen and nothing changes. A switch of unit alters the labels and leaves the stored x and
      // y alone.
      if (IsDlgButtonChecked(window, other) != BST_CHECKED) break;
      CheckDlgButton(window, id, BST_CHECKED);
      CheckDlgButton(window, other, BST_UNCHECKED);
      part->wmPositionUnit = id == kMillimetreButton ? 1 : 0;
      ShowPositionLabels(window, part->wmPositionUnit, state);
      sheetChanged = true;
      break;
    }
    // Colour, centring, font and text change the state's definition, not the sheet's working
    // values, so they ask for a repaint but do not mark the sheet as changed.
    case kColorButton:
      repaint = ChooseWatermarkColor(window, context);
      break;
    case kCentreButton:
      // Zero in both directions is the centre of the paper. A watermark already there is not
      // marked as changed.
      if (definition.x || definition.y) {
        definition.x = definition.y = 0;
        SetScrollPos(GetDlgItem(window, kXBar), SB_CTL, 0, TRUE);
        SetScrollPos(GetDlgItem(window, kYBar), SB_CTL, 0, TRUE);
        ShowPositionLabels(window, part->wmPositionUnit, state);
        state->changed = 1;
        repaint = true;
      }
      break;
    case kFontButton:
      repaint = ChooseWatermarkFont(window, context);
      break;
    case kTextEdit: {
      if (code != EN_CHANGE) break;
      WCHAR text[kWatermarkTextChars + 1];
      GetDlgItemTextW(window, kTextEdit, text, kWatermarkTextChars + 1);
      // EN_CHANGE can also arrive when the page itself fills the edit control. The text then
      // equals the definition's, so that loading an entry does not pass for an edit by the user.
      if (lstrcmpW(text, definition.text) != 0) {
        lstrcpyW(definition.text, text);
        state->changed = 1;
        repaint = true;
      }
      break;
    }
    case kHelpButton:
      ShowWatermarkHelp(window, 0);
      break;
    case IDOK:
      // The page has no dialog of its own to end, so there both ids are taken and have no effect.
      if (state->mode == kWatermarkDialogMode) EndWithOk(window, context);
      return 1;
    case IDCANCEL:
      if (state->mode == kWatermarkDialogMode) EndDialog(window, 0);
      return 1;
    default:
      return 0;
  }
  if (repaint) RedrawWatermarkPreview(window, state);
  if (sheetChanged) NotifySheetChanged(window, true);
  // A watermark without text counts as unchanged: the edit buttons go grey, OnKillActive asks
  // nothing and the dialogs' OK writes nothing. This has to come before the buttons are refreshed.
  if (!definition.text[0]) state->changed = 0;
  UpdateEditButtons(window, state);
  return 1;
}

INT_PTR OnSetActive(HWND window, WPARAM, LPARAM) {
  WatermarkSettings scratch;
  PageContext context;
  if (!GetPageContext(window, &context, &scratch)) return 0;
  // The page is filled anew on each activation, because the paper may have changed on another page
  // and the position bars take their range from it. This also reloads the entry and clears the
  // changed mark.
  InitWatermarkControls(window, context.part, context.state, context.instance, context.settings);
  return 1;
}

// Leaving the page (or cancelling the sheet) with an unsaved change: the user saves it, drops
// it or stays.
INT_PTR OnKillActive(HWND window, WPARAM, LPARAM) {
  WatermarkSettings scratch;
  PageContext context;
  if (!GetPageContext(window, &context, &scratch)) return 0;
  WatermarkPageState* state = context.state;
  // A result of 1 lets the page go and 0, as after Cancel below, keeps it in front.
  if (!state->changed) return 1;
  LRESULT row = SelectedRow(window);
  WCHAR text[kLeaveTextChars + 1];
  lstrcpynW(text, LoadWatermarkString(0, row > 0 ? kSaveChangesStringId : kSaveNewStringId),
            kLeaveTextChars + 1);
  // "\n" written out in the text stands for a line break.
  for (WCHAR* at = text; at[0]; ++at)
    if (at[0] == u'\\' && at[1] == u'n') {
      at[0] = u'\n';
      lstrcpyW(at + 1, at + 2);
    }
  WCHAR name[kWatermarkTextChars + 1];
  if (row > 0)
    RowText(window, row, name);
  else
    lstrcpyW(name, state->definition.text);
  // The name fills what room is left: after a question of 100 characters, 25 of the name fit, and
  // the 26th place is for the terminator.
  int used = lstrlenW(text);
  if (used < kLeaveTextChars) lstrcpynW(text + used, name, kLeaveTextChars - used + 1);
  int answer = MessageBoxW(GetParent(window), text, LoadWatermarkString(1, kSaveCaptionStringId),
                           MB_YESNOCANCEL);
  if (answer == IDCANCEL) return 0;
  if (answer == IDYES) {
    // An existing entry is overwritten in place, as the update button does, but without a second
    // question. Otherwise the watermark is added at the end under the same limits as with the add
    // button.
    if (row > 0) {
      ReplaceRow(window, row, state->definition.text);
      WriteWatermarkDefinition(static_cast<LONG>(row), state, context.instance, context.settings);
    } else if (RowCount(window) >= 1 && RowCount(window) < kMaxRows) {
      LRESULT added = SendDlgItemMessageW(window, kWatermarkCombo, CB_ADDSTRING, 0,
                                          reinterpret_cast<LPARAM>(state->definition.text));
      SendDlgItemMessageW(window, kWatermarkCombo, CB_SETCURSEL, added, 0);
      context.part->wmSelectedItem = static_cast<int32_t>(added);
      WriteWatermarkDefinition(static_cast<LONG>(added), state, context.instance, context.settings);
      EnableControl(window, kDeleteButton, true);
    }
    UpdateEditButtons(window, state);
  }
  return 1;
}

INT_PTR OnApply(HWND window, WPARAM, LPARAM) {
  if (WatermarkPageState* state = GetWatermarkState(window)) ApplyAddOnPage(state);
  return 1;
}

INT_PTR OnReset(HWND, WPARAM, LPARAM) { return 1; }
INT_PTR OnItem(HWND, WPARAM, LPARAM) { return 1; }

INT_PTR OnPaint(HWND window, WPARAM, LPARAM) {
  WatermarkPageState* state = GetWatermarkState(window);
  // The paint bracket runs even without a state: it marks the window as painted, and without it
  // WM_PAINT would keep coming.
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  if (state) {
    // The preview is drawn at once into its control. Validating the control afterwards drops its
    // own pending paint, which would draw the same picture a second time.
    RedrawWatermarkPreview(window, state);
    if (HWND preview = GetDlgItem(window, kPreviewControl)) ValidateRect(preview, nullptr);
  }
  EndPaint(window, &paint);
  return 1;
}

INT_PTR OnDestroy(HWND window, WPARAM, LPARAM) {
  WatermarkPageState* state = GetWatermarkState(window);
  if (!state || !state->dragEnabled) return 0;
  if (state->hoverCursor) DestroyCursor(state->hoverCursor);
  if (state->dragCursor) DestroyCursor(state->dragCursor);
  state->hoverCursor = state->dragCursor = nullptr;
  return 0;
}

}  // namespace

// The array's size is fixed by the constant that WatermarkPageProc also passes to the dispatcher.
// A new event needs a new count: too many entries do not compile, and too few would leave an empty
// one at the end.
const PageEventEntry kWatermarkPageEvents[kWatermarkPageEventCount] = {
    {kEventInitDialog, OnInitDialog}, {kEventDrawItem, OnItem}, {kEventMeasureItem, OnItem},
    {kEventCommand, OnCommand},       {kEventPaint, OnPaint},   {kEventSetActive, OnSetActive},
    {kEventKillActive, OnKillActive}, {kEventApply, OnApply},   {kEventReset, OnReset},
    {kEventDestroy, OnDestroy},
};

bool GetPageContext(HWND window, PageContext* context, WatermarkSettings* scratch) {
  WatermarkPageState* state = GetWatermarkState(window);
  if (!state) return false;
  context->state = state;
  context->instance = InstanceOfState(state);
  AddOnParts parts = FindAddOnParts(state);
  context->settings = parts.settings;
  *scratch = kDefaultWatermarkSettings;
  // Without a document part the handlers work on the caller's scratch, filled with the defaults.
  // They can then read and write without a null test, and what they write ends with the scratch.
  // The scratch must live as long as the context; settings may still be null.
  context->part = parts.document ? parts.document : scratch;
  return true;
}

// The add and update buttons belong to the page. Update also needs a real entry to overwrite, so a
// change made on row 0 can only be added.
void UpdateEditButtons(HWND window, const WatermarkPageState* state) {
  if (state->mode != kWatermarkPageMode) return;
  EnableControl(window, kAddButton, state->changed != 0);
  EnableControl(window, kUpdateButton, state->changed && SelectedRow(window) > 0);
}

// This walks a range of ids, so a control meant to be disabled with the rest needs an id between
// the first and the last.
void DisableWatermarkControls(HWND window) {
  for (int id = kFirstPageControl; id <= kLastPageControl; ++id) EnableControl(window, id, false);
}

void InitWatermarkControls(HWND window, WatermarkSettings* part, WatermarkPageState* state,
                           DriverInstance* instance, CompleteDevmode* settings) {
  // Only the paper's size is needed here, for the range of the position bars, so an empty
  // rectangle serves as the drawing area.
  PreviewGeometry geometry;
  ComputePreviewGeometry(instance, settings, RECT{0, 0, 0, 0}, &geometry);
  LONG selected = part->wmSelectedItem;
  if (state->mode == kWatermarkPageMode) {
    HWND combo = GetDlgItem(window, kWatermarkCombo);
    FillWatermarkNameList(combo, instance);
    LRESULT rows = RowCount(window);
    // The stored selection may point past the list: 7 with five rows becomes 4. With no rows the
    // inner minimum is -1 and the result 0. The stored value itself is left as it is.
    LONG row = std::max<LONG>(0, std::min<LONG>(selected, static_cast<LONG>(rows) - 1));
    LoadWatermarkIntoPage(row, state, instance);
    SendMessageW(combo, CB_SETCURSEL, row, 0);
  } else {
    // The add dialog starts from entry 0, the edit dialog from the selected entry. That number is
    // not held to the list's length here; EndWithOk checks it before writing.
    LoadWatermarkIntoPage(state->addDialog ? 0 : selected, state, instance);
  }
  const WatermarkDefinition& definition = state->definition;
  // The limit applies to what the user types. Text set by the program is not cut by it.
  SendDlgItemMessageW(window, kTextEdit, EM_LIMITTEXT, GetMaxTextLength(instance), 0);
  SetDlgItemTextW(window, kTextEdit, definition.text);
  // Cleared after the entry is loaded and the edit control filled, and before UpdateEditButtons
  // reads it below, so that a fresh entry starts out unchanged.
  state->changed = 0;
  SetBar(window, kAngleBar, -90, 90, AngleDegrees(definition.angle));
  ShowAngleLabel(window, kAngleLabel, definition.angle);
  SetBar(window, kSizeBar, kMinWatermarkSize, GetMaxTextSize(instance), definition.size);
  ShowNumberLabel(window, kSizeLabel, definition.size);
  // Positions are measured from the paper's centre, so each bar reaches half the paper either way:
  // a width of 2100 units gives -1050 to 1050.
  LONG halfWidth = geometry.paper.cx / 2, halfHeight = geometry.paper.cy / 2;
  SetBar(window, kXBar, -halfWidth, halfWidth, definition.x / 100);
  SetBar(window, kYBar, -halfHeight, halfHeight, definition.y / 100);
  ShowPositionLabels(window, part->wmPositionUnit, state);
  if (state->mode == kWatermarkPageMode) {
    LRESULT row = SelectedRow(window);
    UpdateEditButtons(window, state);
    EnableControl(window, kDeleteButton, row > 0);
  }
  CheckDlgButton(window, kOutlineBox, part->wmOutlineOnly == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kTransparentBox, part->wmTransparent == 1 ? BST_CHECKED : BST_UNCHECKED);
  EnableControl(window, kOutlineBox, part->wmTransparent != 1);
  // If the settings hold both options, the outline box is disabled and this one stays enabled.
  // Without the second condition both would be disabled and the user could clear neither.
  EnableControl(window, kTransparentBox, part->wmOutlineOnly != 1 || part->wmTransparent == 1);
  CheckDlgButton(window, kFirstPageBox, part->wmFirstPageOnly == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kInchButton, part->wmPositionUnit == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kMillimetreButton,
                 part->wmPositionUnit == 1 ? BST_CHECKED : BST_UNCHECKED);
  WatermarkDefinition& edited = state->definition;
  if (state->greyscale) {
    SetBar(window, kGreyBar, 0, 255, edited.red);
    ShowNumberLabel(window, kGreyLabel, edited.red);
    // The button is disabled as well as hidden, because a hidden button can still answer its
    // keyboard shortcut.
    EnableControl(window, kColorButton, false);
    ShowControl(window, kColorButton, false);
    for (int id : {kGreyCaption, kGreyBar, kGreyLabel}) {
      ShowControl(window, id, true);
      EnableControl(window, id, true);
    }
    // The bar shows the red part, so green and blue are made equal to it; otherwise the preview
    // would show a colour that the bar cannot express.
    edited.green = edited.blue = edited.red;
  } else {
    for (int id : {kGreyCaption, kGreyBar, kGreyLabel}) {
      EnableControl(window, id, false);
      ShowControl(window, id, false);
    }
    EnableControl(window, kColorButton, true);
  }
  const DriverCallbackTable* table = CallbacksOf(state);
  SheetSession* session = table && table->hostGetAddOnHostContext
                              ? table->hostGetAddOnHostContext(instance, state)
                              : nullptr;
  bool noPermission = session && table->isSheetNoPermission && table->isSheetNoPermission(session);
  // This comes last because the steps above enable controls one by one and would undo it.
  if (!state->listFile[0] || noPermission) DisableWatermarkControls(window);
}

INT_PTR CALLBACK WatermarkPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      // The position's 16 bits are read as signed because the angle and position bars go below
      // zero: -45 arrives as 65491 and would be taken for that without the cast.
      WatermarkHorizontalScroll(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam),
                                static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_VSCROLL:
      WatermarkVerticalScroll(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam),
                              static_cast<short>(HIWORD(wParam)));
      return 0;
    default:
      return DispatchPageMessage(window, message, wParam, lParam, kWatermarkPageEventCount,
                                 kWatermarkPageEvents);
  }
}
