// The font mapper: the face that fits a logical font best among the faces a DC can use, by a
// sum of penalties for what the face does not match.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/base-internal.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// The penalties, heaviest first: a face of another charset is taken only when nothing else
// is there; a variable face for a fixed request, a face of another name and of another family
// follow; size, weight and slant break the remaining ties.
struct Penalty {
  static constexpr long kCharSet = 65000;
  static constexpr long kOutputPrecision = 19000;
  static constexpr long kFixedPitch = 15000;
  static constexpr long kFaceName = 10000;
  static constexpr long kFamily = 9000;
  static constexpr long kHeightBiggerPerPixel = 600;
  static constexpr long kVariablePitch = 350;
  static constexpr long kHeightSmallerPerPixel = 150;
  static constexpr long kFamilyDefault = 8;     // not the face a family stands for by default
  static constexpr long kItalic = 4;            // slant differs and cannot be simulated away
  static constexpr long kWeightPerTen = 3;      // per 10 units of weight the face lacks or has over
  static constexpr long kSimulation = 2;        // bold or italic simulated
  static constexpr long kEngineOverDevice = 2;  // an engine face named like a device face
  static constexpr long kOtherCharSet = 1;      // DEFAULT_CHARSET: a face not of the ANSI set
};

// The face a family stands for when the logical font names none (or none that exists), by
// its Windows name.
const char16_t* DefaultFaceOfFamily(BYTE family, BYTE pitch) {
  if (pitch == FIXED_PITCH) return u"Courier New";
  switch (family) {
    case FF_ROMAN:
      return u"Times New Roman";
    case FF_MODERN:
      return u"Courier New";
    case FF_SCRIPT:
      return u"Comic Sans MS";
    case FF_DECORATIVE:
      return u"Symbol";
    default:
      return u"Arial";
  }
}

bool Serves(const FaceDescription& face, BYTE charSet) {
  if (face.charSets.empty()) return face.charSet == charSet;
  return std::find(face.charSets.begin(), face.charSets.end(), charSet) != face.charSets.end();
}

bool NamesFace(std::u16string_view name, const FaceDescription& face) {
  return EqualNoCase(name, face.family) ||
         (!face.fullName.empty() && EqualNoCase(name, face.fullName));
}

// The name the request's face name stands for: itself when a face has it, else its substitute.
std::u16string SubstitutedName(const std::u16string& name,
                               const std::vector<FaceDescription>& faces,
                               SubstituteName substitute) {
  if (name.empty()) return name;
  for (const FaceDescription& face : faces)
    if (NamesFace(name, face)) return name;
  return substitute ? substitute(name) : name;
}

}  // namespace

std::optional<FaceChoice> ChooseFace(const MapperRequest& request,
                                     const std::vector<FaceDescription>& faces,
                                     SubstituteName substitute) {
  const LOGFONTW& font = request.font;
  BYTE charSet = font.lfCharSet;
  std::u16string name = SubstitutedName(FaceNameOf(font), faces, substitute);
  BYTE pitch = font.lfPitchAndFamily & 0x03;
  BYTE family = font.lfPitchAndFamily & 0xF0;
  auto eligible = [&](const FaceDescription& face) {
    return font.lfOutPrecision != OUT_TT_ONLY_PRECIS || (!face.device && face.scalable);
  };
  bool nameExists = false, deviceHasName = false;
  for (const FaceDescription& face : faces) {
    if (!eligible(face) || name.empty() || !NamesFace(name, face)) continue;
    nameExists = true;
    deviceHasName = deviceHasName || face.device;
  }
  std::u16string familyDefault =
      SubstitutedName(DefaultFaceOfFamily(family, pitch), faces, substitute);
  LONG weight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lfWeight;

  std::optional<FaceChoice> best;
  long bestPenalty = 0;
  for (size_t at = 0; at < faces.size(); ++at) {
    const FaceDescription& face = faces[at];
    if (!eligible(face)) continue;
    long penalty = 0;
    bool named = nameExists && NamesFace(name, face);
    // A symbol face is taken for symbols only, or when it is named.
    if (charSet == DEFAULT_CHARSET) {
      if (face.charSet == SYMBOL_CHARSET && !named)
        penalty += Penalty::kCharSet;
      else if (!Serves(face, ANSI_CHARSET))
        penalty += Penalty::kOtherCharSet;
    } else if (!Serves(face, charSet)) {
      penalty += Penalty::kCharSet;
    }
    if (font.lfOutPrecision == OUT_DEVICE_PRECIS && request.printer && !face.device)
      penalty += Penalty::kOutputPrecision / 10;
    if ((font.lfOutPrecision == OUT_TT_PRECIS || font.lfOutPrecision == OUT_OUTLINE_PRECIS) &&
        !face.scalable)
      penalty += Penalty::kOutputPrecision / 10;
    BYTE facePitch = face.pitchAndFamily & 0x03;
    if (pitch == FIXED_PITCH && facePitch != FIXED_PITCH) penalty += Penalty::kFixedPitch;
    if (pitch == VARIABLE_PITCH && facePitch == FIXED_PITCH) penalty += Penalty::kVariablePitch;
    if (nameExists) {
      if (!named) penalty += Penalty::kFaceName;
    } else {
      if (!name.empty()) penalty += Penalty::kFaceName;
      if (family != FF_DONTCARE && (face.pitchAndFamily & 0xF0) != family)
        penalty += Penalty::kFamily;
      if (!EqualNoCase(face.family, familyDefault)) penalty += Penalty::kFamilyDefault;
    }
    if (request.printer && deviceHasName && named && !face.device)
      penalty += Penalty::kEngineOverDevice;
    if (!face.scalable && request.cellHeight > 0) {
      LONG difference = face.cellHeight - request.cellHeight;
      penalty += difference > 0 ? difference * Penalty::kHeightBiggerPerPixel
                                : -difference * Penalty::kHeightSmallerPerPixel;
    }
    FaceChoice choice{at, false, false,
                      charSet != DEFAULT_CHARSET && Serves(face, charSet) ? charSet
                                                                          : BYTE(DEFAULT_CHARSET)};
    // Bold is simulated for a request of semibold and over on a face lighter than that; the
    // weight the face still misses counts.
    LONG faceWeight = face.weight;
    if (weight >= FW_SEMIBOLD && faceWeight < FW_SEMIBOLD) {
      choice.emboldened = true;
      faceWeight = FW_BOLD;
      penalty += Penalty::kSimulation;
    }
    penalty += std::labs(weight - faceWeight) / 10 * Penalty::kWeightPerTen;
    if (font.lfItalic && !face.italic) {
      choice.italicized = true;
      penalty += Penalty::kSimulation;
    } else if (!font.lfItalic && face.italic) {
      penalty += Penalty::kItalic;
    }
    if (!best || penalty < bestPenalty) {
      best = choice;
      bestPenalty = penalty;
    }
  }
  return best;
}

}  // namespace platform::gdi
