// The own look's shared colours: a table of twelve colours, five brushes and the check marks made
// from VelmarC's bitmap 26567 with its frame and inside colours replaced. One set serves every
// thread and sheet, counted by the open sheets, under the look's lock.
#include <windows.h>

#include <cstring>

#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"
#include "uiengine/core/process-state-internal.h"

namespace {

// Reads the system colours into a table, makes brushes and a recoloured check-mark bitmap from it,
// and keeps the result in the one global `look`. The first acquire builds the set and the last
// release frees it; a reload rebuilds it when the table differs. Colour lookups also work without
// a set, by reading the system colours afresh, while check marks need one. The public functions
// that touch `look` take the lock; Build and Free expect it to be held already.
constexpr WORD kCheckMarksBitmap = 26567;
// Positions in the bitmap's 16-colour palette that MakeCheckMarks overwrites: 10 takes the
// window-frame colour, 11 becomes white.
constexpr int kFramePaletteEntry = 10;
constexpr int kInsidePaletteEntry = 11;
constexpr int kBrushCount = 5;

// `built` is set only once all the brushes and the bitmap exist, so `uses` can be above zero while
// `built` is false after a failed build.
struct LookSet {
  COLORREF colours[kLookColourCount];
  HBRUSH brushes[kBrushCount];  // highlight, face, shadow, light grey, light grey
  HBITMAP checkMarks;
  bool built;
  int uses;
  int builds;
};
LookSet look;

void ReadTable(COLORREF* table) {
  table[kLookHighlight] = GetSysColor(COLOR_BTNHIGHLIGHT);
  table[kLookFace] = GetSysColor(COLOR_BTNFACE);
  table[kLookShadow] = GetSysColor(COLOR_BTNSHADOW);
  table[kLookButtonText] = GetSysColor(COLOR_BTNTEXT);
  table[kLookWindow] = GetSysColor(COLOR_WINDOW);
  table[kLookWindowText] = GetSysColor(COLOR_WINDOWTEXT);
  table[kLookGreyText] = GetSysColor(COLOR_GRAYTEXT);
  table[kLookWindowFrame] = GetSysColor(COLOR_WINDOWFRAME);
  table[kLookBlack] = RGB(0, 0, 0);
  table[kLookLightGrey] = RGB(192, 192, 192);
  table[kLookDarkGrey] = RGB(128, 128, 128);
  table[kLookWhite] = RGB(255, 255, 255);
  // Grey text must show on the button face.
  COLORREF grey = table[kLookGreyText];
  // With a face of RGB(192, 192, 192), a grey text that is black or equal to the face becomes dark
  // grey; with a face of RGB(128, 128, 128) dark grey would vanish, so it becomes black.
  if (grey == RGB(0, 0, 0) || grey == table[kLookFace])
    table[kLookGreyText] = table[kLookFace] == table[kLookDarkGrey] ? RGB(0, 0, 0)
                                                                    : table[kLookDarkGrey];
}

// A COLORREF holds red in its lowest byte while an RGBQUAD starts with blue, so the channels are
// moved one by one.
RGBQUAD Quad(COLORREF colour) {
  RGBQUAD quad{};
  quad.rgbRed = GetRValue(colour);
  quad.rgbGreen = GetGValue(colour);
  quad.rgbBlue = GetBValue(colour);
  return quad;
}

// The check marks as a bitmap of the screen, from a copy of the resource's DIB.
HBITMAP MakeCheckMarks(COLORREF frame) {
  HMODULE module = uiCoreProcess.module;
  HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(kCheckMarksBitmap), RT_BITMAP)
                       : nullptr;
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bits = loaded ? LockResource(loaded) : nullptr;
  DWORD size = found ? SizeofResource(module, found) : 0;
  // The header and 16 palette entries take 40 + 64 = 104 bytes; a shorter resource is refused
  // before they are read.
  if (!bits || size < sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)) return nullptr;
  // Resource memory is read-only, so the palette is changed in a copy.
  auto* copy = static_cast<BYTE*>(LocalAlloc(LPTR, size));
  if (!copy) return nullptr;
  memcpy(copy, bits, size);
  auto* info = reinterpret_cast<BITMAPINFO*>(copy);
  HBITMAP bitmap = nullptr;
  if (info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) && info->bmiHeader.biBitCount == 4) {
    info->bmiColors[kFramePaletteEntry] = Quad(frame);
    info->bmiColors[kInsidePaletteEntry] = Quad(RGB(255, 255, 255));
    const BYTE* pixels = copy + info->bmiHeader.biSize + 16 * sizeof(RGBQUAD);
    HDC screen = GetDC(nullptr);
    // The pixels go through the changed palette here, so the colours are fixed in the bitmap and a
    // new frame colour needs a new bitmap.
    bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, pixels, info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
  }
  LocalFree(copy);
  return bitmap;
}

void FreeSet(HBRUSH* brushes, HBITMAP checkMarks) {
  for (int i = 0; i < kBrushCount; ++i)
    if (brushes[i]) DeleteObject(brushes[i]);
  if (checkMarks) DeleteObject(checkMarks);
}

// The brushes and the check marks of `table`; when any cannot be made the old set stays.
void Build(const COLORREF* table) {
  // The new set is made in full before the old one is touched. After a failed first build `built`
  // stays false, and the next acquire or reload tries again.
  HBRUSH brushes[kBrushCount] = {CreateSolidBrush(table[kLookHighlight]),
                                 CreateSolidBrush(table[kLookFace]),
                                 CreateSolidBrush(table[kLookShadow]),
                                 CreateSolidBrush(table[kLookLightGrey]),
                                 CreateSolidBrush(table[kLookLightGrey])};
  HBITMAP checkMarks = MakeCheckMarks(table[kLookWindowFrame]);
  bool complete = checkMarks != nullptr;
  for (HBRUSH brush : brushes) complete = complete && brush;
  if (!complete) {
    FreeSet(brushes, checkMarks);
    return;
  }
  if (look.built) FreeSet(look.brushes, look.checkMarks);
  memcpy(look.colours, table, sizeof look.colours);
  memcpy(look.brushes, brushes, sizeof brushes);
  look.checkMarks = checkMarks;
  look.built = true;
  ++look.builds;
}

// Clears `uses` as well, so releases that come after ForgetLookColours do nothing, but carries
// `builds` over from set to set.
void Free() {
  if (look.built) FreeSet(look.brushes, look.checkMarks);
  int builds = look.builds;
  look = {};
  look.builds = builds;
}

}  // namespace

void AcquireLookColours() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  if (look.uses++ == 0 || !look.built) {
    COLORREF table[kLookColourCount];
    ReadTable(table);
    Build(table);
  }
  LeaveCriticalSection(&uiCoreProcess.lookLock);
}

void ReleaseLookColours() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  // A release beyond the last acquire finds `uses` at 0 and changes nothing, so the count cannot
  // go negative.
  if (look.uses > 0 && --look.uses == 0) Free();
  LeaveCriticalSection(&uiCoreProcess.lookLock);
}

void ReloadLookColours() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  COLORREF table[kLookColourCount];
  ReadTable(table);
  if (look.uses > 0 && (!look.built || memcmp(table, look.colours, sizeof table) != 0))
    Build(table);
  LeaveCriticalSection(&uiCoreProcess.lookLock);
}

int LookColourBuildCount() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  int builds = look.builds;
  LeaveCriticalSection(&uiCoreProcess.lookLock);
  return builds;
}

COLORREF LookColourOf(LookColour colour) {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  COLORREF value;
  if (look.built) {
    value = look.colours[colour];
  } else {
    COLORREF table[kLookColourCount];
    ReadTable(table);
    value = table[colour];
  }
  LeaveCriticalSection(&uiCoreProcess.lookLock);
  return value;
}

bool DrawCheckMark(HDC dc, int x, int y, int column, int row) {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  bool drawn = false;
  if (look.built && look.checkMarks) {
    // The lock is held through the copy: a bitmap can be selected into only one device context at
    // a time, and a reload on another thread could delete it.
    HDC source = CreateCompatibleDC(dc);
    if (source) {
      HGDIOBJ old = SelectObject(source, look.checkMarks);
      drawn = BitBlt(dc, x, y, kCheckCellWidth, kCheckCellHeight, source, column, row, SRCCOPY) !=
              FALSE;
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  LeaveCriticalSection(&uiCoreProcess.lookLock);
  return drawn;
}

// `right` and `bottom` are excluded: left 5 and right 6 paint a column one pixel wide.
void FillColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void ForgetLookColours() {
  EnterCriticalSection(&uiCoreProcess.lookLock);
  Free();
  LeaveCriticalSection(&uiCoreProcess.lookLock);
}
