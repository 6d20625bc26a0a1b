// The entry painter of the owner-drawn bitmap lists and combo boxes: the item's background, its
// image cell copied from the strip without the strip's dark green, its text broken into lines
// up to the first ";", and its focus rectangle, by the list's layout and the reading order.
#include <windows.h>

#include <string>
#include <vector>

#include "uiengine/controls/control-list-private.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"

namespace {

// Draws one owner-drawn entry at a time, guided by the ListBitmapInfo kept as a property on the
// list or combo box window. PaintListEntry has LayOutEntry work out the rectangles first, without
// drawing, then fills the background, copies the image cell over it and writes the text last. A
// change of focus alone skips those steps and touches just the focus rectangle. The colours are
// the system's highlight pair for a selected entry; otherwise the page is asked for the
// background. Fonts, colours and modes set on the caller's device context are put back before each
// helper returns.
constexpr COLORREF kTransparentColour = RGB(0, 128, 0);
constexpr size_t kEntryTextChars = 4096;

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// The reading order of the page's sheet and whether the system mirrors it itself.
EntryMirroring SheetMirroring(HWND page) {
  ScopedRightToLeft helper(page);
  if (!helper.get()) return {false, false};
  return {true, helper.get()->nativeMirroring};
}

// The image cell through a monochrome mask of the strip's transparent colour.
void CopyImageCell(HDC dc, const ListBitmapInfo& info, const EntryLayout& layout) {
  int width = static_cast<int>(info.cellWidth);
  int height = static_cast<int>(info.bitmapHeight);
  HDC strip = CreateCompatibleDC(dc);
  HDC mask = CreateCompatibleDC(dc);
  HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldStrip = SelectObject(strip, info.bitmap);
  HGDIOBJ oldMask = SelectObject(mask, maskBitmap);
  // In a copy to one bit per pixel, pixels of exactly the source's background colour become 1 and
  // all others 0, so this must be set before the copy.
  SetBkColor(strip, kTransparentColour);
  BitBlt(mask, 0, 0, width, height, strip, layout.sourceX, 0, SRCCOPY);
  // In a copy from one bit to colour, 0 takes the text colour and 1 the background colour; black
  // and white make the mask all zeros or all ones.
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  int x = layout.image.x, y = layout.image.y;
  // XOR, AND, XOR leaves the transparent pixels as they were. With 0x5A on the screen and 0x0F in
  // the strip the first step gives 0x55; a mask of 0 clears it and the last step yields 0x0F,
  // while a mask of 0xFF keeps it and the last step restores 0x5A.
  BitBlt(dc, x, y, width, height, strip, layout.sourceX, 0, SRCINVERT);
  BitBlt(dc, x, y, width, height, mask, 0, 0, SRCAND);
  BitBlt(dc, x, y, width, height, strip, layout.sourceX, 0, SRCINVERT);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  // A bitmap cannot be deleted while it is selected, so the old objects go back in first.
  SelectObject(mask, oldMask);
  SelectObject(strip, oldStrip);
  DeleteObject(maskBitmap);
  DeleteDC(mask);
  DeleteDC(strip);
}

// The text up to its first ";" as lines no wider than `width`: broken at spaces, a word that is
// too wide alone on its line.
std::vector<std::u16string> BreakIntoLines(HDC dc, std::u16string text, LONG width) {
  text = text.substr(0, text.find(u';'));
  std::vector<std::u16string> lines;
  std::u16string line;
  auto fits = [&](const std::u16string& candidate) {
    SIZE size{};
    GetTextExtentPoint32W(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size);
    return size.cx <= width;
  };
  size_t at = 0;
  // The `<=` admits one last empty word, for a text that is empty or ends in a space.
  while (at <= text.size()) {
    size_t space = text.find(u' ', at);
    std::u16string word = text.substr(at, space == std::u16string::npos ? space : space - at);
    std::u16string candidate = line.empty() ? word : line + u" " + word;
    // The first word of a line is taken unmeasured, which is how an overlong word gets through. If
    // "red green" fits but "red green blue" does not, the lines are "red green" and "blue".
    if (line.empty() || fits(candidate)) {
      line = candidate;
    } else {
      lines.push_back(line);
      line = word;
    }
    if (space == std::u16string::npos) break;
    at = space + 1;
  }
  // Empty text still yields one empty line, so the caller fills the text background at least once.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::u16string ItemText(const DRAWITEMSTRUCT* draw) {
  bool combo = draw->CtlType == ODT_COMBOBOX;
  LRESULT length =
      SendMessageW(draw->hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, draw->itemID, 0);
  // Covers the error answer -1 as well as empty text; an entry of 4096 characters or more is drawn
  // without text, not cut short.
  if (length <= 0 || static_cast<size_t>(length) >= kEntryTextChars) return std::u16string();
  // The extra character takes the terminating null the message writes; the resize below drops it
  // again.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(draw->hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, draw->itemID,
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The background the page gives the control, else the window colour.
COLORREF PageBackground(HWND page, const DRAWITEMSTRUCT* draw, const ListBitmapInfo& info,
                        bool disabled) {
  UINT message = draw->CtlType == ODT_COMBOBOX ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
  if (disabled && uiCoreProcess.unicodeShell && info.backgroundKind == 32)
    message = WM_CTLCOLORSTATIC;
  auto brush =
      reinterpret_cast<HBRUSH>(SendMessageW(page, message, reinterpret_cast<WPARAM>(draw->hDC),
                                            reinterpret_cast<LPARAM>(draw->hwndItem)));
  LOGBRUSH logBrush{};
  // Only the brush's colour is used, since the text drawing needs a colour for its own fill.
  if (brush && GetObjectW(brush, sizeof logBrush, &logBrush)) return logBrush.lbColor;
  return GetSysColor(COLOR_WINDOW);
}

void DrawEntryText(HWND page, const DRAWITEMSTRUCT* draw, const ListBitmapInfo& info,
                   const EntryLayout& layout, COLORREF background, COLORREF textColour,
                   bool disabled) {
  HDC dc = draw->hDC;
  HGDIOBJ oldFont = nullptr;
  // The font has to be selected before the text is broken, because line widths are measured with
  // the font in `dc`.
  if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)))
    oldFont = SelectObject(dc, font);
  RECT text = layout.text;
  std::vector<std::u16string> lines = BreakIntoLines(dc, ItemText(draw), Width(text));
  HBRUSH fill = CreateSolidBrush(background);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(
      dc, disabled && uiCoreProcess.unicodeShell ? GetSysColor(COLOR_GRAYTEXT) : textColour);
  LONG grow = uiCoreProcess.unicodeShell ? 1 : 0;
  for (const std::u16string& line : lines) {
    RECT lineRect = {text.left, text.top, text.right + grow,
                     text.top + static_cast<LONG>(info.lineHeight) + grow};
    RECT clipped;
    // A line wholly below the item gets an empty rectangle, so nothing is filled for it.
    IntersectRect(&clipped, &lineRect, &layout.item);
    FillRect(dc, &clipped, fill);
    SIZE size{};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    // Centred text 40 wide in a rectangle 60 wide starts 10 from the left edge; text wider than
    // the rectangle starts to the left of it.
    LONG x = layout.align == DT_CENTER  ? text.left + (Width(text) - size.cx) / 2
             : layout.align == DT_RIGHT ? text.right - size.cx
                                        : text.left;
    // Given no output function, GrayStringW takes the data as the text itself. On a Unicode shell
    // the grey comes from the text colour set above.
    if (disabled && !uiCoreProcess.unicodeShell)
      GrayStringW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(line.c_str()),
                  static_cast<int>(line.size()), x, text.top, size.cx, size.cy);
    else
      ExtTextOutW(dc, x, text.top, ETO_CLIPPED, &clipped, line.c_str(),
                  static_cast<UINT>(line.size()), nullptr);
    // Lines are one pixel further apart than their height: with a lineHeight of 13 the next one
    // starts 14 lower.
    OffsetRect(&text, 0, static_cast<int>(info.lineHeight) + 1);
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  DeleteObject(fill);
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace

EntryLayout LayOutEntry(const ListBitmapInfo& info, const RECT& itemRect, LONG_PTR imageIndex,
                        bool comboBox, bool multiColumn, EntryMirroring mirroring) {
  EntryLayout layout{};
  RECT item = itemRect;
  LONG_PTR kind = info.layout;
  // Keeps the entry clear of the list's horizontal scroll bar; the placements below then work from
  // the shortened rectangle.
  if (!comboBox && kind == 1) item.bottom -= GetSystemMetrics(SM_CYHSCROLL) + 1;
  layout.item = item;
  auto cell = static_cast<LONG>(info.cellWidth);
  auto bitmapHeight = static_cast<LONG>(info.bitmapHeight);
  auto lineHeight = static_cast<LONG>(info.lineHeight);
  // With native mirroring the cells are counted from the strip's right end: in a strip 160 wide
  // with cells of 32, image 1 starts at 160 - 32 - 32 = 96 instead of 32.
  layout.sourceX = mirroring.native
                       ? static_cast<LONG>(info.bitmapWidth - info.cellWidth - imageIndex * cell)
                       : static_cast<LONG>(imageIndex * cell);
  // Image centred at the top, text along the bottom edge; the text's height comes from lineHeight,
  // so the image's own height plays no part here.
  if (kind <= 1) {
    layout.image = {item.left + (Width(item) - cell) / 2, item.top + 2};
    layout.text = {item.left + 4, item.bottom - lineHeight - 4, item.right - 4, item.bottom - 2};
    layout.align = DT_CENTER;
    layout.focus = {item.left + 2, item.bottom - lineHeight - 5, item.right - 2, item.bottom - 1};
    return layout;
  }
  // Layouts 2-4: the image at the side, the text beside it.
  bool imageRight = mirroring.rightToLeft && !mirroring.native;
  bool atTop = kind >= 3 && !comboBox && multiColumn;
  LONG imageY = atTop ? item.top + 2 : item.top + (Height(item) - bitmapHeight) / 2;
  layout.image = {imageRight ? item.right - 2 - cell : item.left + 2, imageY};
  // Both are centred in the item: for a height of 40 and a lineHeight of 13 the text starts at 13
  // and the focus rectangle at 12, with a height of 15, one pixel beyond the text above and below.
  LONG textTop = item.top + (Height(item) - lineHeight) / 2;
  LONG focusTop = item.top + (Height(item) - lineHeight - 2) / 2;
  if (imageRight) {
    // For an item from 0 to 200 with cells of 32, the image starts at 166 and the text runs from 4
    // to 162; in the other branch the image starts at 2 and the text runs from 38 to 196.
    layout.text = {item.left + 4, textTop, item.right - cell - 6, textTop + lineHeight};
    layout.focus = {item.left + 2, focusTop, item.right - cell - 4, focusTop + lineHeight + 2};
  } else {
    layout.text = {item.left + cell + 6, textTop, item.right - 4, textTop + lineHeight};
    layout.focus = {item.left + cell + 4, focusTop, item.right - 2, focusTop + lineHeight + 2};
  }
  // Kind 3 keeps the text next to the image and kind 4 pushes it to the far side, so both swap
  // when the image is on the right.
  layout.align = kind == 2 ? DT_CENTER : (kind == 3) != imageRight ? DT_LEFT : DT_RIGHT;
  return layout;
}

LONG_PTR PaintListEntry(HWND page, const UIControlRecord*, UISheetState*, DRAWITEMSTRUCT* draw) {
  // An item id of -1 comes with an empty list or a combo box without a selection, where there is
  // no entry to draw.
  if (!draw || draw->itemID == static_cast<UINT>(-1)) return 0;
  auto* info = static_cast<ListBitmapInfo*>(GetPropW(draw->hwndItem, kListBitmapProperty));
  // The property must be on the window before its first drawing; until then entries are left
  // undrawn and answered with 0.
  if (!info) return 0;
  bool combo = draw->CtlType == ODT_COMBOBOX;
  // CBS_HASSTRINGS uses the same style bit, so this result counts only for a list box, as the call
  // below makes sure.
  bool multiColumn = (GetWindowLongW(draw->hwndItem, GWL_STYLE) & LBS_MULTICOLUMN) != 0;
  // The image index is the part of the item data above its low 16 bits: 0x00020005 selects image
  // 2.
  EntryLayout layout = LayOutEntry(*info, draw->rcItem, static_cast<LONG_PTR>(draw->itemData >> 16),
                                   combo, !combo && multiColumn, SheetMirroring(page));
  bool disabled = (draw->itemState & ODS_DISABLED) || !IsWindowEnabled(draw->hwndItem);
  // When only the focus moves, the entry's picture and text are still on the screen.
  if (draw->itemAction != ODA_FOCUS) {
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    COLORREF background = selected ? GetSysColor(COLOR_HIGHLIGHT)
                                   : PageBackground(page, draw, *info, disabled);
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(draw->hDC, &layout.item, fill);
    DeleteObject(fill);
    if (info->bitmap) CopyImageCell(draw->hDC, *info, layout);
    DrawEntryText(page, draw, *info, layout, background, text, disabled);
  }
  if ((draw->itemState & ODS_FOCUS) &&
      (draw->itemAction != ODA_SELECT || draw->itemAction == ODA_FOCUS))
    DrawFocusRect(draw->hDC, &layout.focus);
  return 1;
}
