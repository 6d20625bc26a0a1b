// Font enumeration: EnumFontFamiliesExW, EnumFontFamiliesW and EnumFontsW list the engine's
// TrueType faces and the DC's device faces with their logical fonts, metrics and font types.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/base-internal.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// What one enumerated face is handed to the callback with.
struct Enumerated {
  ENUMLOGFONTEXW font{};
  NEWTEXTMETRICEXW metrics{};
  DWORD type = 0;
};

void CopyName(WCHAR* to, size_t room, const std::u16string& name) {
  size_t length = std::min(name.size(), room - 1);
  std::char_traits<char16_t>::copy(to, name.data(), length);
  to[length] = 0;
}

const char16_t* ScriptOf(BYTE charSet) {
  switch (charSet) {
    case ANSI_CHARSET:
      return u"Western";
    case SYMBOL_CHARSET:
      return u"Symbol";
    case EASTEUROPE_CHARSET:
      return u"Central European";
    case RUSSIAN_CHARSET:
      return u"Cyrillic";
    case GREEK_CHARSET:
      return u"Greek";
    case TURKISH_CHARSET:
      return u"Turkish";
    case BALTIC_CHARSET:
      return u"Baltic";
    case HEBREW_CHARSET:
      return u"Hebrew";
    case ARABIC_CHARSET:
      return u"Arabic";
    case VIETNAMESE_CHARSET:
      return u"Vietnamese";
    default:
      return u"";
  }
}

// A face as the enumeration describes it: realised at the default size of 12 points in the
// DC's coordinate spaces, its logical font carrying the cell height.
bool Describe(const DeviceContext& dc, const engine::FontFace& face, Enumerated* out) {
  const IFIMETRICS& metrics = *face.Metrics();
  FaceDescription description = DescribeFace(face);
  LOGFONTW asked{};
  asked.lfWeight = description.weight;
  asked.lfItalic = description.italic;
  asked.lfCharSet = description.charSet;
  asked.lfPitchAndFamily = description.pitchAndFamily;
  CopyName(asked.lfFaceName, LF_FACESIZE, description.family);
  std::shared_ptr<RealizedFont> realized = RealizeFace(dc, face, asked, FaceChoice{});
  TEXTMETRICW text{};
  if (!realized || !TextMetricsOf(dc, *realized, &text)) return false;

  LOGFONTW& font = out->font.elfLogFont;
  font = asked;
  font.lfHeight = text.tmHeight;
  font.lfWidth = text.tmAveCharWidth;
  font.lfOutPrecision = description.device ? OUT_DEVICE_PRECIS : OUT_STROKE_PRECIS;
  font.lfClipPrecision = CLIP_STROKE_PRECIS;
  font.lfQuality = DRAFT_QUALITY;
  CopyName(out->font.elfFullName, LF_FULLFACESIZE, face.FaceName());
  CopyName(out->font.elfStyle, LF_FACESIZE, face.StyleName());
  CopyName(out->font.elfScript, LF_FACESIZE, ScriptOf(description.charSet));

  NEWTEXTMETRICW& metricsOut = out->metrics.ntmTm;
  memcpy(&metricsOut, &text, sizeof text);
  DWORD flags = 0;
  if (metrics.fsSelection & FM_SEL_ITALIC) flags |= NTM_ITALIC;
  if (metrics.fsSelection & FM_SEL_BOLD) flags |= NTM_BOLD;
  if (metrics.fsSelection & FM_SEL_REGULAR) flags |= NTM_REGULAR;
  if (!(flags & (NTM_ITALIC | NTM_BOLD))) flags |= NTM_REGULAR;
  metricsOut.ntmFlags = flags;
  FaceSize size = SizeOfFace(metrics);
  metricsOut.ntmSizeEM = static_cast<UINT>(size.unitsPerEm);
  metricsOut.ntmCellHeight = static_cast<UINT>(size.cellHeight);
  metricsOut.ntmAvgWidth = static_cast<UINT>(std::max<int>(0, metrics.fwdAveCharWidth));
  // Code page bits: 1252 is bit 0, symbols bit 31.
  if (description.charSet == ANSI_CHARSET) out->metrics.ntmFontSig.fsCsb[0] = 0x00000001;
  if (description.charSet == SYMBOL_CHARSET) out->metrics.ntmFontSig.fsCsb[0] = 0x80000000;

  if (description.device)
    out->type = DEVICE_FONTTYPE | (description.scalable ? 0 : RASTER_FONTTYPE);
  else
    out->type = TRUETYPE_FONTTYPE;
  return true;
}

// Calls `proc` for each face of `family` (every face when empty; then only one face of each
// family and charset), of `charSet` (all for DEFAULT_CHARSET); the last callback's answer, or 1.
int Enumerate(HDC hdc, const std::u16string& family, BYTE charSet, FONTENUMPROCW proc,
              LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The DC is not held while the callback runs: the callback may draw on it.
  std::vector<Enumerated> found;
  bool known = WithDC(hdc, false, [&](DeviceContext& dc) {
    const std::vector<engine::FontFace>& faces = FacesOf(dc);
    std::u16string wanted = family;
    auto named = [&](const engine::FontFace& face) {
      return EqualNoCase(face.FamilyName(), wanted);
    };
    // A face name with no face of its own lists the faces it stands for.
    if (!wanted.empty() && std::none_of(faces.begin(), faces.end(), named))
      wanted = engine::SubstituteFaceName(wanted);
    std::vector<std::pair<std::u16string, BYTE>> listed;
    for (const engine::FontFace& face : faces) {
      const IFIMETRICS* metrics = face.Metrics();
      if (!metrics || (metrics->flInfo & FM_INFO_DO_NOT_ENUMERATE)) continue;
      if (charSet != DEFAULT_CHARSET && metrics->jWinCharSet != charSet) continue;
      if (!wanted.empty() && !named(face)) continue;
      if (wanted.empty()) {
        bool seen = std::any_of(listed.begin(), listed.end(), [&](const auto& entry) {
          return EqualNoCase(entry.first, face.FamilyName()) &&
                 entry.second == metrics->jWinCharSet;
        });
        if (seen) continue;
        listed.emplace_back(face.FamilyName(), metrics->jWinCharSet);
      }
      Enumerated entry;
      if (Describe(dc, face, &entry)) found.push_back(entry);
    }
    return true;
  });
  if (!known) return 0;
  int answer = 1;
  for (const Enumerated& entry : found) {
    answer = proc(&entry.font.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&entry.metrics),
                  entry.type, lParam);
    if (answer == 0) break;
  }
  return answer;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc,
                                          LPARAM lParam, DWORD dwFlags) {
  if (!lpLogfont || dwFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Enumerate(hdc, FaceNameOf(*lpLogfont), lpLogfont->lfCharSet, lpProc, lParam);
}

// The faces of one name (one face of each family without a name), as EnumFontFamiliesW.
extern "C" int WINAPI EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
  std::u16string face = lpLogfont ? std::u16string(lpLogfont) : std::u16string();
  return Enumerate(hdc, face, DEFAULT_CHARSET, lpProc, lParam);
}

// Without a family: one face of each family; with one: each of its faces.
extern "C" int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc,
                                        LPARAM lParam) {
  std::u16string family = lpLogfont ? std::u16string(lpLogfont) : std::u16string();
  return Enumerate(hdc, family, DEFAULT_CHARSET, lpProc, lParam);
}
