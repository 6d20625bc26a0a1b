// The watermark page's preview (control 19001): a sheet of the chosen paper drawn to scale in
// the control, the watermark on it, and, when dragging is on, the sheet as a place to put the
// watermark with the mouse. The control keeps no state: everything is the page's.
#include <windows.h>

#include <algorithm>

#include "shared/model-descriptor.h"
#include "shared/model-tables.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"
#include "watermark/render-private.h"

namespace {

constexpr int kCustomPaperCode = 256;
constexpr int kModelHookPaperRecord = 6;  // the model hook's query for a paper past the table
constexpr LONG kPortraitKey = 1;
constexpr LONG kDefaultUnitsPerInch = 300;

// The key of the orientation map whose value the settings hold; portrait when none does.
LONG OrientationKey(const ModelDescriptor* descriptor, LONG orientation) {
  // The settings hold the model's own value, and the map leads back from it to the common key. The
  // end mark in either field stops the search, and the first match wins.
  for (const ValueMapEntry* pair = descriptor->orientationMap;
       pair && pair->key != kValueMapEnd && pair->value != kValueMapEnd; ++pair)
    if (pair->value == orientation) return pair->key;
  return kPortraitKey;
}

// The paper of the settings: the model's record, else the model hook's, else the first record.
const PaperRecord* PaperOf(DriverInstance* instance, const CompleteDevmode* settings,
                           PaperRecord* scratch) {
  const ModelDescriptor* descriptor = instance->descriptor;
  // The index is made unsigned before it is widened, so a negative one becomes very large and
  // fails the test: -1 turns into 4294967295.
  if (static_cast<ULONG_PTR>(static_cast<ULONG>(settings->iPaperSize)) < descriptor->paperCount)
    return &descriptor->papers[settings->iPaperSize];
  *scratch = PaperRecord{};
  // The hook fills the caller's record and answers 1 when it knows the paper. The pointer returned
  // may be that record, so the caller has to keep it for as long as the paper is used.
  if (instance->callModelHook &&
      instance->callModelHook(instance, instance, const_cast<CompleteDevmode*>(settings),
                              kModelHookPaperRecord, scratch, 0) == 1)
    return scratch;
  // A model without papers gives null, which the caller must check.
  return descriptor->paperCount ? &descriptor->papers[0] : nullptr;
}

// A line of the frame as an opaque fill.
void FillLine(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF color) {
  RECT line{left, top, right, bottom};
  // Opaque text output with no text fills the rectangle in the background colour, so no brush has
  // to be made. The context keeps that background colour afterwards.
  SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
}

// A border two pixels wide along the rectangle: its outer and inner lines, top-left and
// bottom-right colours each.
void DrawFrame(HDC dc, const RECT& r, COLORREF outerTopLeft, COLORREF outerBottomRight,
               COLORREF innerTopLeft, COLORREF innerBottomRight) {
  // The right and bottom edges are exclusive: for a width of 100 the outer lines lie at 0 and 99,
  // the inner ones at 1 and 98. The bottom and right lines are drawn after the top and left ones
  // and so take the two corners they share.
  FillLine(dc, r.left, r.top, r.right, r.top + 1, outerTopLeft);
  FillLine(dc, r.left, r.top, r.left + 1, r.bottom, outerTopLeft);
  FillLine(dc, r.left, r.bottom - 1, r.right, r.bottom, outerBottomRight);
  FillLine(dc, r.right - 1, r.top, r.right, r.bottom, outerBottomRight);
  FillLine(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 2, innerTopLeft);
  FillLine(dc, r.left + 1, r.top + 1, r.left + 2, r.bottom - 1, innerTopLeft);
  FillLine(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, innerBottomRight);
  FillLine(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, innerBottomRight);
}

void FilledRectangle(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF fill,
                     COLORREF outline) {
  HBRUSH brush = CreateSolidBrush(fill);
  // A pen of width 0 is one pixel wide under any mapping, which matters because the sheet is drawn
  // in paper units.
  HPEN pen = CreatePen(PS_SOLID, 0, outline);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Rectangle(dc, left, top, right, bottom);
  // The old objects go back first, since a pen or brush must not be deleted while it is selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Paper units onto the page rectangle.
void MapPaperOntoPage(HDC dc, const PreviewGeometry& geometry) {
  // The mode must be set before the extents, which are ignored in the default mode. Extents of at
  // least 1 keep the scale defined for an empty paper or page.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, std::max<LONG>(1, geometry.paper.cx), std::max<LONG>(1, geometry.paper.cy),
                 nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, std::max<LONG>(1, geometry.page.right - geometry.page.left),
                   std::max<LONG>(1, geometry.page.bottom - geometry.page.top), nullptr);
  SetViewportOrgEx(dc, geometry.page.left, geometry.page.top, nullptr);
}

void UnmapPaper(HDC dc) {
  // The text mode brings back the scale but not the origins, so those are reset one by one.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

POINT CursorInClient(HWND window) {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  return cursor;
}

HCURSOR ClassCursor(HWND window) {
  return reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR));
}

LONG UnitsPerInch(const DriverInstance* instance) {
  return instance && instance->descriptor && instance->descriptor->paperUnits
             ? static_cast<LONG>(instance->descriptor->paperUnits)
             : kDefaultUnitsPerInch;
}

}  // namespace

void ComputePreviewGeometry(DriverInstance* instance, const CompleteDevmode* settings,
                            const RECT& client, PreviewGeometry* geometry) {
  *geometry = PreviewGeometry{};
  const ModelDescriptor* descriptor = instance ? instance->descriptor : nullptr;
  // Without a model or settings the geometry stays all zero, and the painter then draws no sheet.
  if (!descriptor || !settings) return;
  bool portrait = OrientationKey(descriptor, settings->iOrientation) == kPortraitKey;
  PaperRecord scratch;
  const PaperRecord* paper = PaperOf(instance, settings, &scratch);
  if (paper) {
    // A paper without a landscape block uses its portrait one in both orientations. A custom paper
    // takes its size from the settings, swapped when it lies on its side, and just its margins
    // from the block.
    const PaperGeometry* block = portrait || !paper->landscape ? paper->portrait : paper->landscape;
    if (paper->code == kCustomPaperCode)
      geometry->paper = portrait ? SIZE{settings->iPaperWidth, settings->iPaperHeight}
                                 : SIZE{settings->iPaperHeight, settings->iPaperWidth};
    else if (block)
      geometry->paper = {block->width, block->height};
    if (block) geometry->offsets = {block->leftMargin, block->topMargin};
  }
  // The longer side of the model's largest paper sets the scale for both directions, so small
  // papers look small and turning the sheet does not resize it.
  LONG side =
      static_cast<LONG>(std::max(descriptor->largestPaper.width, descriptor->largestPaper.height));
  geometry->extent = {side, side};
  // The side is the divisor below. The paper's size is already filled in, so callers that need
  // nothing else still get it.
  if (side <= 0) return;
  LONG width = client.right - client.left, height = client.bottom - client.top;
  // A control of 200 by 300 gives an inner area of 180 by 270 and, in its middle, a square of 180
  // at (10, 60). With a side of 4200, a paper of 2100 by 2970 becomes 90 by 127 pixels, and the
  // page runs from (55, 86) to (145, 213).
  LONG innerWidth = MulDiv(width, 900, 1000), innerHeight = MulDiv(height, 900, 1000);
  LONG left = client.left + ((width - innerWidth) >> 1);
  LONG top = client.top + ((height - innerHeight) >> 1);
  LONG square = std::min(innerWidth, innerHeight);
  left += (innerWidth - square) >> 1;
  top += (innerHeight - square) >> 1;
  LONG pageWidth = MulDiv(square, geometry->paper.cx, side);
  LONG pageHeight = MulDiv(square, geometry->paper.cy, side);
  geometry->page.left = left + ((square - pageWidth) >> 1);
  geometry->page.top = top + ((square - pageHeight) >> 1);
  geometry->page.right = geometry->page.left + pageWidth;
  geometry->page.bottom = geometry->page.top + pageHeight;
}

void ComputePreviewPage(const WatermarkPageState* state, const RECT& client,
                        PreviewGeometry* geometry) {
  ComputePreviewGeometry(InstanceOfState(state), FindAddOnParts(state).settings, client, geometry);
}

void PaintWatermarkPreview(HDC dc, HWND window, WatermarkPageState* state) {
  RECT client;
  GetClientRect(window, &client);
  DriverInstance* instance = InstanceOfState(state);
  const DriverCallbackTable* table = CallbacksOf(state);
  AddOnParts parts = FindAddOnParts(state);
  PreviewGeometry geometry;
  ComputePreviewGeometry(instance, parts.settings, client, &geometry);
  // The shadow's offset is in paper units, a fortieth of the scale's side: 105 units for 4200. It
  // shrinks with the sheet when drawn.
  LONG shadow = geometry.extent.cx / 40;
  LONG width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;

  HDC memory = CreateCompatibleDC(dc);
  // The bitmap is made to match the target and not the memory context, which starts out with a
  // monochrome bitmap and would give a monochrome copy. Drawing there and copying once avoids
  // flicker.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  if (!memory || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

  if (table && table->hostIsAddOnThemed && table->hostIsAddOnThemed(window, instance)) {
    if (table->hostDrawAddOnThemeBackground)
      table->hostDrawAddOnThemeBackground(window, instance, memory, &client);
  } else {
    // The background option counts only together with a frame. Without one the control takes the
    // dialog's own colour and blends in.
    COLORREF fill = state->frameStyle != 0 && state->background.set ? state->background.color
                                                                    : GetSysColor(COLOR_BTNFACE);
    FilledRectangle(memory, client.left, client.top, client.right, client.bottom, fill,
                    state->frameStyle == 3 ? RGB(0, 0, 0) : fill);
  }
  COLORREF face = GetSysColor(COLOR_BTNFACE), shade = GetSysColor(COLOR_BTNSHADOW),
           light = GetSysColor(COLOR_BTNHIGHLIGHT), black = RGB(0, 0, 0);
  if (state->frameStyle == 1) DrawFrame(memory, client, shade, face, black, light);
  if (state->frameStyle == 2) DrawFrame(memory, client, face, shade, light, black);

  if (geometry.paper.cx > 0 && geometry.paper.cy > 0) {
    MapPaperOntoPage(memory, geometry);
    // The shadow is drawn first, so that the sheet covers it except along the right and bottom
    // edges.
    if (state->shadow.set)
      FilledRectangle(memory, shadow, shadow, shadow + geometry.paper.cx,
                      shadow + geometry.paper.cy, state->shadow.color, state->shadow.color);
    FilledRectangle(memory, 0, 0, geometry.paper.cx, geometry.paper.cy, RGB(255, 255, 255),
                    state->border.set ? state->border.color : RGB(255, 255, 255));
    if (state->definition.text[0]) {
      WatermarkSettings part = parts.document ? *parts.document : kDefaultWatermarkSettings;
      WatermarkDefinition definition = state->definition;
      WatermarkDrawRecord record;
      BuildWatermarkDrawRecord(dc, parts.settings, definition, &record, part, instance);
      // A clip region is in pixels whatever the mapping, so the page's rectangle is used as it is.
      // With a border it is drawn in by one pixel, which keeps the watermark off the line.
      RECT clip = geometry.page;
      if (state->border.set) InflateRect(&clip, -1, -1);
      HRGN region = CreateRectRgnIndirect(&clip);
      SelectClipRgn(memory, region);
      // The context keeps its own copy of the region, so this one can go at once.
      DeleteObject(region);
      // The context is mapped to paper units here, so the paper's units per inch serve as the
      // resolution in both directions.
      LONG units = UnitsPerInch(instance);
      DrawWatermarkText(memory, geometry.paper.cx, geometry.paper.cy, units, units, &record, false,
                        nullptr, GetPageRenderMethod(instance, parts.settings));
      SelectClipRgn(memory, nullptr);
    }
    // The copy below reads its source in the memory context's logical units, so the mapping has to
    // be undone first.
    UnmapPaper(memory);
  }
  BitBlt(dc, client.left, client.top, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void RedrawWatermarkPreview(HWND page, WatermarkPageState* state) {
  HWND preview = GetDlgItem(page, kPreviewControl);
  if (!preview || !state) return;
  // The picture is drawn at once instead of invalidating the control, so it follows a scroll bar
  // or the mouse without waiting for a paint message.
  HDC dc = GetDC(preview);
  if (!dc) return;
  PaintWatermarkPreview(dc, preview, state);
  ReleaseDC(preview, dc);
}

void MoveWatermarkToCursor(HDC dc, HWND window, const RECT& page, SIZE paper,
                           WatermarkPageState* state) {
  POINT cursor = CursorInClient(window);
  // The page is in pixels, so the test comes before the conversion to paper units. Outside the
  // sheet the watermark stays where it was. The context must already carry the mapping of
  // MapPaperOntoPage.
  if (!PtInRect(&page, cursor)) return;
  DPtoLP(dc, &cursor, 1);
  WatermarkDefinition& definition = state->definition;
  // On a paper 2100 wide shown from pixel 55 to 145, a cursor at 64 lies at 210 units, and x
  // becomes (210 - 1050) * 100 = -84000; the bar shows -840.
  definition.x = (cursor.x - paper.cx / 2) * 100;
  definition.y = (cursor.y - paper.cy / 2) * 100;
  HWND parent = GetParent(window);
  SetScrollPos(GetDlgItem(parent, kYBar), SB_CTL, definition.y / 100, TRUE);
  SetScrollPos(GetDlgItem(parent, kXBar), SB_CTL, definition.x / 100, TRUE);
  AddOnParts parts = FindAddOnParts(state);
  ShowPositionLabels(parent, parts.document ? parts.document->wmPositionUnit : 0, state);
  state->changed = 1;
  RedrawWatermarkPreview(parent, state);
  // As in OnCommand, a watermark without text does not count as changed. The buttons are refreshed
  // after that.
  if (!definition.text[0]) state->changed = 0;
  UpdateEditButtons(parent, state);
}

LRESULT CALLBACK PreviewAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is handled before the state is looked up, so that the old procedure gets its last message
  // even when the page's state is gone.
  if (message == WM_NCDESTROY) {
    // The static frees its own state on its last message; everything else stays with this
    // procedure.
    WNDPROC previous = reinterpret_cast<WNDPROC>(RemovePropW(window, kPreviewPreviousProcProperty));
    if (previous) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  WatermarkPageState* state = GetWatermarkState(GetParent(window));
  if (!state) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc) PaintWatermarkPreview(dc, window, state);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
      if (!state->dragEnabled) return 0;
      RECT client;
      GetClientRect(window, &client);
      PreviewGeometry geometry;
      ComputePreviewPage(state, client, &geometry);
      // This context is there for its mapping, which turns the cursor's pixels into paper units;
      // the drawing itself goes through RedrawWatermarkPreview.
      HDC dc = GetDC(window);
      if (!dc) return 0;
      MapPaperOntoPage(dc, geometry);
      POINT cursor = CursorInClient(window);
      if (message == WM_LBUTTONDOWN) {
        if (PtInRect(&geometry.page, cursor)) {
          // With the capture, moves and the button's release reach the control even when the mouse
          // has left it. A press beside the sheet starts no drag.
          SetCapture(window);
          MoveWatermarkToCursor(dc, window, geometry.page, geometry.paper, state);
          SetCursor(state->dragCursor);
        }
      } else if (!PtInRect(&client, cursor)) {
        SetCursor(ClassCursor(window));
      } else if (GetCapture() == window) {
        // Holding the capture is what marks a drag in progress, so no flag is needed. While the
        // mouse is captured WM_SETCURSOR is not sent, and the drag cursor has to be set by hand.
        MoveWatermarkToCursor(dc, window, geometry.page, geometry.paper, state);
        SetCursor(state->dragCursor);
      }
      UnmapPaper(dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_LBUTTONUP:
      if (state->dragEnabled && GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SETCURSOR: {
      if (!state->dragEnabled) return 0;
      RECT client;
      GetClientRect(window, &client);
      PreviewGeometry geometry;
      ComputePreviewPage(state, client, &geometry);
      SetCursor(PtInRect(&geometry.page, CursorInClient(window)) ? state->hoverCursor
                                                                 : ClassCursor(window));
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
