// Logical fonts: CreateFontW and CreateFontIndirectW, and the stock fonts.
#include <windows.h>

#include <cstring>
#include <string>

#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// The platform's stock fonts as GetObjectW describes them.
struct StockFont {
  int index;
  LONG height, width, weight;
  BYTE charSet, pitchAndFamily;
  const char16_t* face;
};
constexpr StockFont kStockFonts[] = {
    {OEM_FIXED_FONT, 12, 8, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, u"Terminal"},
    {ANSI_FIXED_FONT, 12, 9, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Courier"},
    {ANSI_VAR_FONT, 12, 0, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif"},
    {SYSTEM_FONT, 16, 7, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"System"},
    {DEVICE_DEFAULT_FONT, 16, 7, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"System"},
    {SYSTEM_FIXED_FONT, 16, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Fixedsys"},
    {DEFAULT_GUI_FONT, -11, 0, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg"},
};

}  // namespace

// DEVICE_DEFAULT_FONT stands for the device's default font when the DC's device has one.
std::shared_ptr<FontObject> MakeStockFont(int index) {
  for (const StockFont& stock : kStockFonts) {
    if (stock.index != index) continue;
    auto made = std::make_shared<FontObject>();
    LOGFONTW& font = made->font;
    font.lfHeight = stock.height;
    font.lfWidth = stock.width;
    font.lfWeight = stock.weight;
    font.lfCharSet = stock.charSet;
    font.lfPitchAndFamily = stock.pitchAndFamily;
    std::char_traits<char16_t>::copy(font.lfFaceName, stock.face,
                                     std::char_traits<char16_t>::length(stock.face));
    made->deviceDefault = index == DEVICE_DEFAULT_FONT;
    return made;
  }
  return nullptr;
}

bool IsDeviceDefaultFont(const FontObject& font) { return font.stock && font.deviceDefault; }

std::u16string FaceNameOf(const LOGFONTW& font) {
  size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length]) ++length;
  return std::u16string(font.lfFaceName, length);
}

}  // namespace platform::gdi

using namespace platform::gdi;

// The face name is kept to LF_FACESIZE - 1 characters and always ends; the rest is taken as
// given, since the mapper reads every field as a wish.
extern "C" HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<FontObject>();
  font->font = *lplf;
  font->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return InsertGdiObject<HFONT>(font);
}

extern "C" HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                    int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                    DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                    DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW font{};
  font.lfHeight = cHeight;
  font.lfWidth = cWidth;
  font.lfEscapement = cEscapement;
  font.lfOrientation = cOrientation;
  font.lfWeight = cWeight;
  font.lfItalic = static_cast<BYTE>(bItalic != 0);
  font.lfUnderline = static_cast<BYTE>(bUnderline != 0);
  font.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
  font.lfCharSet = static_cast<BYTE>(iCharSet);
  font.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  font.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  font.lfQuality = static_cast<BYTE>(iQuality);
  font.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  if (pszFaceName) {
    size_t length = std::char_traits<char16_t>::length(pszFaceName);
    if (length > LF_FACESIZE - 1) length = LF_FACESIZE - 1;
    std::char_traits<char16_t>::copy(font.lfFaceName, pszFaceName, length);
  }
  return CreateFontIndirectW(&font);
}

// The font is the logical font the EXTLOGFONTW starts with; its full name, style and
// classification describe a face found by enumeration and ask nothing more of the mapper.
extern "C" HFONT WINAPI ExtCreateFontIndirectW(const EXTLOGFONTW* lpelfw) {
  if (!lpelfw) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateFontIndirectW(&lpelfw->elfLogFont);
}
