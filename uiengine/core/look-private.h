// What the own look's files share: the colour table and brushes, the check marks, the look's
// window procedures and their forwarding to the procedure kept in "Dovra".
#ifndef VELMAR_UIENGINE_CORE_LOOK_PRIVATE_H
#define VELMAR_UIENGINE_CORE_LOOK_PRIVATE_H

#include <windows.h>

constexpr WCHAR kLookProcedureProperty[] = u"Dovra";

enum LookColour : int {
  kLookHighlight = 0,
  kLookFace = 1,
  kLookShadow = 2,
  kLookButtonText = 3,
  kLookWindow = 4,
  kLookWindowText = 5,
  kLookGreyText = 6,
  kLookWindowFrame = 7,
  kLookBlack = 8,
  kLookLightGrey = 9,
  kLookDarkGrey = 10,
  kLookWhite = 11,
  kLookColourCount = 12,
};

COLORREF LookColourOf(LookColour colour);
// Draws the check-mark cell at (column, row) pixels of the image at (x, y); false when there
// are no check marks (no sheet holds the shared set).
constexpr int kCheckCellWidth = 14;
constexpr int kCheckCellHeight = 13;
bool DrawCheckMark(HDC dc, int x, int y, int column, int row);
void ForgetLookColours();

// A solid line or block in a colour.
void FillColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour);

// The previous procedure of a subclassed window, or the default window procedure.
LRESULT ForwardLook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK LookDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LookButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LookStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LookEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LookListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LookComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
