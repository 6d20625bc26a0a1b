// Rectangles: left and top edges inside, right and bottom edges outside; a rectangle whose right
// is not beyond its left, or bottom not below its top, is empty.
#include <windows.h>

#include <algorithm>

namespace {

bool Empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

extern "C" BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

extern "C" BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

extern "C" BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

extern "C" BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  *lprc = RECT{lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy};
  return TRUE;
}

extern "C" BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  *lprc = RECT{lprc->left + dx, lprc->top + dy, lprc->right + dx, lprc->bottom + dy};
  return TRUE;
}

extern "C" BOOL WINAPI IsRectEmpty(const RECT* lprc) { return !lprc || Empty(*lprc); }

extern "C" BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2) {
  if (!lprc1 || !lprc2) return FALSE;
  return lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
         lprc1->bottom == lprc2->bottom;
}

extern "C" BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top &&
         pt.y < lprc->bottom;
}

// The overlap of two rectangles; an empty overlap gives an all-zero rectangle and FALSE.
extern "C" BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  RECT overlap{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
               std::min(lprcSrc1->right, lprcSrc2->right),
               std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
  if (Empty(*lprcSrc1) || Empty(*lprcSrc2) || Empty(overlap)) {
    *lprcDst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *lprcDst = overlap;
  return TRUE;
}

// The smallest rectangle holding both; an empty one does not count.
extern "C" BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  bool firstEmpty = Empty(*lprcSrc1), secondEmpty = Empty(*lprcSrc2);
  if (firstEmpty && secondEmpty) {
    *lprcDst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (firstEmpty) {
    *lprcDst = *lprcSrc2;
  } else if (secondEmpty) {
    *lprcDst = *lprcSrc1;
  } else {
    *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left),
                    std::min(lprcSrc1->top, lprcSrc2->top),
                    std::max(lprcSrc1->right, lprcSrc2->right),
                    std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
  }
  return TRUE;
}

// The first rectangle less the second where the second takes away a whole side of it (what is
// left is a rectangle); otherwise the first unchanged. FALSE when nothing is left.
extern "C" BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  RECT result = *lprcSrc1;
  RECT overlap;
  if (IntersectRect(&overlap, lprcSrc1, lprcSrc2)) {
    bool fullWidth = overlap.left == result.left && overlap.right == result.right;
    bool fullHeight = overlap.top == result.top && overlap.bottom == result.bottom;
    if (fullWidth && fullHeight) {
      result = RECT{0, 0, 0, 0};
    } else if (fullWidth && overlap.top == result.top) {
      result.top = overlap.bottom;
    } else if (fullWidth && overlap.bottom == result.bottom) {
      result.bottom = overlap.top;
    } else if (fullHeight && overlap.left == result.left) {
      result.left = overlap.right;
    } else if (fullHeight && overlap.right == result.right) {
      result.right = overlap.left;
    }
  }
  *lprcDst = result;
  return !Empty(result);
}
