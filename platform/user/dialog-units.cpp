// Dialog units: a dialog's coordinates in quarters of its font's average character width and
// eighths of its height.
#include <platform/text.h>

#include "user/dialog-private.h"

namespace platform::user {
namespace {

constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kScreenPixelsPerInch = 96;

}  // namespace

SIZE DialogBaseUnitsOf(HFONT font) {
  SIZE units{0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  SIZE extent{0, 0};
  TEXTMETRICW metrics{};
  if (GetTextExtentPoint32W(dc, kAlphabet, 52, &extent) && GetTextMetricsW(dc, &metrics)) {
    // The average of the 52 letters, rounded to the nearest pixel.
    units.cx = (extent.cx / 26 + 1) / 2;
    units.cy = metrics.tmHeight;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

HFONT CreateTemplateFont(const DialogTemplate& dialogTemplate) {
  if (!dialogTemplate.font) return nullptr;
  const DialogFontTemplate& font = *dialogTemplate.font;
  LOGFONTW logical{};
  logical.lfHeight = -MulDiv(font.pointSize, kScreenPixelsPerInch, 72);
  logical.lfWeight = font.weight;
  logical.lfItalic = font.italic ? TRUE : FALSE;
  logical.lfCharSet = font.charSet;
  // An extended template with DS_SHELLFONT asks for the shell's dialog font by this name.
  std::u16string_view face = font.faceName;
  if (dialogTemplate.extended && (dialogTemplate.style & DS_SHELLFONT) == DS_SHELLFONT &&
      EqualNoCase(face, u"MS Shell Dlg"))
    face = u"MS Shell Dlg 2";
  size_t length = std::min(face.size(), size_t(LF_FACESIZE - 1));
  face.copy(logical.lfFaceName, length);
  return CreateFontIndirectW(&logical);
}

}  // namespace platform::user

extern "C" LONG WINAPI GetDialogBaseUnits(void) {
  static const SIZE units = platform::user::DialogBaseUnitsOf(nullptr);
  return MAKELONG(units.cx, units.cy);
}
