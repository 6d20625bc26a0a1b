// The paper window class (class prefix + "_Paper"): a scaled drawing of the current sheet with
// its printable area, N-up cells, an envelope's flap and dimension arrows with their texts; a
// click asks its parent for the next paper size, a click with Ctrl held for the next orientation.
// And the page preview class (class prefix + "_Page"): a page with a letter F turned, mirrored,
// scaled and clipped as the page will print. The paper type and the page preview type register
// them.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_PAPER_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_PAPER_INTERNAL_H

#include <windows.h>

#include <cstddef>

#include "shared/ui-picture-classes.h"

constexpr WCHAR kPaperSuffix[] = u"_Paper";
constexpr WCHAR kPagePreviewSuffix[] = u"_Page";

// State flags of both classes.
constexpr LONG_PTR kPaperDisabled = 0x1;
constexpr LONG_PTR kPaperHidden = 0x2;
constexpr LONG_PTR kPaperPressed = 0x4;
constexpr LONG_PTR kPaperNoRedraw = 0x8;

// The sheet a static paper control always draws, and its reference size.
constexpr LONG kGenericPaperWidth = 2580;
constexpr LONG kGenericPaperHeight = 4150;
constexpr LONG kStaticReferenceWidth = 2380;
constexpr LONG kStaticReferenceHeight = 3650;

struct PaperState {
  LONG_PTR style;
  LONG_PTR flags;
  HCURSOR hoverCursor;
  HCURSOR pressedCursor;
  LONG_PTR edgeToEdge;
  LONG_PTR landscape;
  LONG_PTR showDimensions;
  LONG_PTR clickable;
  LONG_PTR separatorLines;
  LONG_PTR showPrintable;
  LONG_PTR showGrid;
  LONG_PTR nUpCode;
  LONG_PTR unitMode;
  LONG_PTR dimensionUnit;  // units per inch
  LONG_PTR referenceWidth;
  LONG_PTR referenceHeight;
  LONG_PTR gridColumns;
  LONG_PTR gridRows;
  LONG_PTR paperWidth;
  LONG_PTR paperHeight;
  LONG_PTR printableWidth;
  LONG_PTR printableHeight;
  LONG_PTR leftMargin;
  LONG_PTR topMargin;
  LONG_PTR paperKind;
  LONG_PTR measureSystem;
};

// The N-up cells of a sheet {width, height} (turned in place when the cells read better across
// the other way): the grid of the code (-1: the custom grid), the cell size (a side of 0 cells is
// not divided); true when the sheet was turned.
struct PaperCells {
  LONG columns;
  LONG rows;
  LONG cellWidth;
  LONG cellHeight;
};
bool ComputePaperCells(LONG_PTR code, LONG customColumns, LONG customRows, bool landscape,
                       LONG* width, LONG* height, PaperCells* cells);

// Where the paper control draws, from its state and client size.
struct PaperLayout {
  RECT paper;
  RECT printable;
  PaperCells cells;  // scaled; {0, 0} without cells
  bool turned;       // the cell computation turned the sheet
};
PaperLayout ComputePaperLayout(const PaperState* state, LONG clientWidth, LONG clientHeight);

// A length in units of 1/unit inch as the dimension texts write it: millimetres with one decimal
// (whole millimetres, rounded, at edge-to-edge printing) or inches with up to two decimals.
void FormatPaperDimension(LONG length, LONG unit, bool metric, bool edgeToEdge, LPCWSTR separator,
                          WCHAR* out, size_t chars);

// The frame the paper and the page preview draw over their whole client area: the themed
// parent background on a themed page, else the button face with a raised (wins) or sunken
// one-pixel edge when the style asks for one.
void DrawPictureControlFrame(HWND window, HDC dc, const RECT& client, bool raised, bool sunken);

// The enable, redraw and show messages, which both classes answer alike through their state
// flags: true for one of them, with its answer in *answer.
bool PaperFlagMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* flags,
                      LRESULT* answer);

LRESULT CALLBACK PaperWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR RegisterPaperClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterPaperClass(HMODULE module, LPCWSTR classPrefix);

// ---- The page preview ----

struct PageState {
  LONG_PTR style;
  LONG_PTR flags;
  PagePreviewDesc preview;
};

// The ten points of the F in a glyph box for the preview's settings (the mirror flag already
// inverted for a natively mirrored sheet); false for a rotation outside 0-3, which draws none.
bool ComputePageGlyph(const PagePreviewDesc& preview, bool mirror, RECT box, POINT points[10]);
// The page rectangle of a client area: 3:4 proportions in three quarters of it, centred.
RECT ComputePageRect(LONG clientWidth, LONG clientHeight, bool landscape);

LRESULT CALLBACK PageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR RegisterPageClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterPageClass(HMODULE module, LPCWSTR classPrefix);

#endif
