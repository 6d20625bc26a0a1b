// The image list window class (class prefix + "_Image"): a background bitmap with pictures in
// groups over it, each a strip of frames with a hit mask; a click selects the picture under the
// pointer in its group. Its messages, styles and records are the global ones of
// shared/ui-picture-classes.h; the image list type registers it.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_IMAGE_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_IMAGE_INTERNAL_H

#include <windows.h>

#include "shared/ui-picture-classes.h"

constexpr WCHAR kImageSuffix[] = u"_Image";

// The UI core's cursors over what a click changes.
constexpr WORD kHandCursorId = 201;         // the index finger raised
constexpr WORD kHandPressedCursorId = 200;  // the finger two pixels lower

// One of those cursors from VelmarC's resources, the caller's to destroy; null without them.
HCURSOR LoadHandCursor(bool pressed);

// The transparent colour of picture frames.
constexpr COLORREF kImageTransparent = RGB(0, 128, 0);

// The array grows by this many pictures when an addition would fill it.
constexpr LONG_PTR kImageGrowth = 5;

// State flags.
constexpr LONG_PTR kImageDisabled = 0x1;
constexpr LONG_PTR kImageHidden = 0x2;
constexpr LONG_PTR kImageCaptured = 0x4;
constexpr LONG_PTR kImageNoRedraw = 0x8;
constexpr LONG_PTR kImageFocused = 0x10;

// One picture, in drawing order.
struct ImageItem {
  LONG_PTR x;  // from the background's corner
  LONG_PTR y;
  RECT hit;  // {0, 0, frame width, height}
  LONG_PTR value;
  LONG_PTR group;
  LONG_PTR threeFrames;
  LONG_PTR selected;
  HBITMAP bitmap;    // normal mode
  HGLOBAL dib;       // IMGS_DIB
  HPALETTE palette;  // IMGS_DIB
  LONG_PTR enabled;
  LONG_PTR zOrder;
};

// The record of an image list window, in its extra slot.
struct ImageState {
  LONG_PTR style;
  LONG_PTR flags;
  LONG_PTR sortPending;
  HCURSOR hoverCursor;
  HCURSOR pressedCursor;
  LONG_PTR count;
  LONG_PTR capacity;
  LONG_PTR backgroundLeft;  // always 0
  LONG_PTR backgroundTop;   // always 0
  LONG_PTR backgroundWidth;
  LONG_PTR backgroundHeight;
  HBITMAP backgroundBitmap;
  HGLOBAL backgroundDib;
  HPALETTE backgroundPalette;
  LPWSTR text;
  ImageItem* items;
};

LRESULT CALLBACK ImageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The palette of a packed DIB's colour table (version 0x300, flags 0), in *palette (null for a
// DIB without colours); false when the header is neither a 12-byte core header nor one of 40
// bytes or more, or `size` bytes do not hold the header, the colours and the bits.
bool ImageDibPalette(const BYTE* dib, size_t size, HPALETTE* palette, LONG* width, LONG* height);

// Slots 13 and 14 of the image list type.
LONG_PTR RegisterImageClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterImageClass(HMODULE module, LPCWSTR classPrefix);

#endif
