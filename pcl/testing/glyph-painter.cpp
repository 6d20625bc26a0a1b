#include "pcl/testing/glyph-painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "pcl/testing/command-decoder.h"
#include "pcl/testing/hpgl-decoder.h"

namespace glyph_tests {

namespace {

// Font header: the descriptor's fields, and the segment ids it reads.
constexpr size_t kDescriptorMinimum = 72;
constexpr int kSegmentGlobalTrueType = 0x4754;  // "GT"
constexpr int kSegmentNull = 0xFFFF;
// TrueType character blocks: format 15, class 15.
constexpr int kCharacterFormat = 15;
constexpr int kCharacterClass = 15;
// A symbol map entry that names no character.
constexpr int kUndefinedCode = 0xFFFF;
// The nominal character of a scalable label font, and its cap height, in ems.
constexpr double kNominalWidthEms = 0.5;
constexpr double kCapHeightEms = 0.7;
// Nesting of composite glyphs the painter follows.
constexpr int kMostComponentDepth = 8;
// Line segments a quadratic curve is drawn with.
constexpr int kCurveSteps = 12;

int U16(const std::string& data, size_t at) {
  return (static_cast<uint8_t>(data[at]) << 8) | static_cast<uint8_t>(data[at + 1]);
}
int S16(const std::string& data, size_t at) {
  int value = U16(data, at);
  return value >= 0x8000 ? value - 0x10000 : value;
}
uint32_t U32(const std::string& data, size_t at) {
  return static_cast<uint32_t>(U16(data, at)) << 16 | static_cast<uint32_t>(U16(data, at + 2));
}

int Lower(char letter) { return std::tolower(static_cast<unsigned char>(letter)); }

using Contour = std::vector<std::pair<double, double>>;

}  // namespace

GlyphPage::GlyphPage(int width, int height, int dpi)
    : width_(width), height_(height), dpi_(dpi), pixels_(static_cast<size_t>(width) * height, 0) {}

bool GlyphPage::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool GlyphPage::Marked(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return pixels_[static_cast<size_t>(y) * width_ + x] != 0;
}

int GlyphPage::MarkedCount() const {
  return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), 1));
}

std::string GlyphPage::Pbm() const {
  std::string image = "P4\n" + std::to_string(width_) + " " + std::to_string(height_) + "\n";
  const int rowBytes = (width_ + 7) / 8;
  for (int y = 0; y < height_; ++y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < width_; ++x)
      if (pixels_[static_cast<size_t>(y) * width_ + x])
        row[x / 8] |= static_cast<char>(0x80 >> x % 8);
    image += row;
  }
  return image;
}

bool GlyphPage::DefineFont(int id, const std::string& data) {
  if (data.size() < kDescriptorMinimum) return Fail("a font header shorter than its descriptor");
  const size_t descriptorSize = U16(data, 0);
  DownloadedFont font;
  font.format = static_cast<uint8_t>(data[2]);
  font.fontType = static_cast<uint8_t>(data[3]);
  if (font.format != 15 && font.format != 16) {
    fonts.erase(id);  // another kind of font: nothing this painter draws
    return true;
  }
  if (descriptorSize < kDescriptorMinimum || descriptorSize > data.size())
    return Fail("font " + std::to_string(id) + ": a descriptor size out of the header");
  font.pitch = U16(data, 16);
  // The segments, each an id and a size (4 bytes of it in format 16), up to the null segment.
  const size_t sizeBytes = font.format == 16 ? 4 : 2;
  size_t at = descriptorSize;
  bool ended = false;
  while (!ended) {
    if (data.size() - at < 2 + sizeBytes)
      return Fail("font " + std::to_string(id) + ": a segment cut off");
    int segment = U16(data, at);
    size_t size = sizeBytes == 4 ? U32(data, at + 2) : static_cast<size_t>(U16(data, at + 2));
    at += 2 + sizeBytes;
    if (data.size() - at < size) return Fail("font " + std::to_string(id) + ": a segment overruns");
    if (segment == kSegmentNull) ended = true;
    if (segment == kSegmentGlobalTrueType) {
      // An offset table and its directory of 16-byte entries, offsets from the segment's start.
      std::string gt = data.substr(at, size);
      if (gt.size() < 12) return Fail("font " + std::to_string(id) + ": a GT segment too short");
      int tables = U16(gt, 4);
      if (gt.size() < 12 + 16 * static_cast<size_t>(tables))
        return Fail("font " + std::to_string(id) + ": a GT directory cut off");
      for (int i = 0; i < tables; ++i) {
        size_t entry = 12 + 16 * static_cast<size_t>(i);
        std::string tag = gt.substr(entry, 4);
        uint32_t offset = U32(gt, entry + 8), length = U32(gt, entry + 12);
        if (offset > gt.size() || gt.size() - offset < length)
          return Fail("font " + std::to_string(id) + ": table " + tag + " out of its segment");
        font.tables[tag] = gt.substr(offset, length);
      }
    }
    at += size;
  }
  auto head = font.tables.find("head");
  if (head == font.tables.end() || head->second.size() < 54)
    return Fail("font " + std::to_string(id) + ": no head table");
  font.unitsPerEm = U16(head->second, 18);
  if (font.unitsPerEm <= 0) return Fail("font " + std::to_string(id) + ": no units per em");
  fonts[id] = std::move(font);
  return true;
}

bool GlyphPage::DefineCharacter(int id, int code, const std::string& data, bool* continued) {
  auto font = fonts.find(id);
  bool continuation = data.size() >= 2 && data[1] != 0;
  if (font == fonts.end() || data.empty() || static_cast<uint8_t>(data[0]) != kCharacterFormat) {
    *continued = false;
    return true;  // a character of a font this painter does not draw
  }
  if (data.size() < 4) return Fail("a TrueType character block shorter than its descriptor");
  if (continuation) {
    // The rest of the glyph data, between the block's first two bytes and its last two.
    if (!*continued) return Fail("a continued character block without its first block");
    font->second.characters[code].glyph += data.substr(2, data.size() - 4);
    return true;
  }
  size_t descriptorSize = static_cast<uint8_t>(data[2]);
  if (static_cast<uint8_t>(data[3]) != kCharacterClass || descriptorSize < 2)
    return Fail("character " + std::to_string(code) + ": not of class 15");
  size_t at = 2 + descriptorSize;
  if (data.size() < at + 4 + 2) return Fail("character " + std::to_string(code) + ": cut off");
  size_t dataSize = U16(data, at);
  if (dataSize < 4) return Fail("character " + std::to_string(code) + ": a data size below 4");
  DownloadedFont::Character character;
  character.glyphId = U16(data, at + 2);
  // The glyph data runs to the block's reserved byte and checksum, or on in continuations.
  size_t length = dataSize - 4;
  size_t here = std::min(length, data.size() - (at + 4) - 2);
  character.glyph = data.substr(at + 4, here);
  font->second.characters[code] = std::move(character);
  *continued = true;
  return true;
}

void GlyphPage::DefineSymbolSet(int id, const std::string& data) {
  if (data.size() < 18) return;
  size_t headerSize = U16(data, 0);
  SymbolSet set;
  set.firstCode = U16(data, 6);
  int lastCode = U16(data, 8);
  for (size_t at = headerSize;
       at + 2 <= data.size() && set.firstCode + static_cast<int>(set.codes.size()) <= lastCode;
       at += 2)
    set.codes.push_back(U16(data, at));
  symbolSets_[id] = std::move(set);
}

int GlyphPage::CodeOf(int symbolSet, int byte, const DownloadedFont& font) const {
  bool bound = font.fontType <= 2;
  auto set = symbolSets_.find(symbolSet);
  if (bound || set == symbolSets_.end()) return byte;
  int index = byte - set->second.firstCode;
  if (index < 0 || index >= static_cast<int>(set->second.codes.size())) return -1;
  int code = set->second.codes[static_cast<size_t>(index)];
  return code == kUndefinedCode ? -1 : code;
}

bool GlyphPage::Outline(const DownloadedFont& font, int glyphId, const double (&m)[6], int depth,
                        std::vector<Contour>* contours) {
  if (depth > kMostComponentDepth) return Fail("composite glyphs nested too deep");
  const std::string* glyph = nullptr;
  for (const auto& entry : font.characters)
    if (entry.second.glyphId == glyphId) {
      glyph = &entry.second.glyph;
      break;
    }
  if (!glyph) return Fail("glyph " + std::to_string(glyphId) + " was not downloaded");
  const std::string& g = *glyph;
  if (g.empty()) return true;  // a glyph without outline
  if (g.size() < 10) return Fail("glyph " + std::to_string(glyphId) + ": cut off");
  const std::string where = "glyph " + std::to_string(glyphId) + ": ";
  auto place = [&](double x, double y) {
    return std::make_pair(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  };
  int contourCount = S16(g, 0);
  if (contourCount < 0) {
    // A composite: its components, each placed by its offset and scale.
    size_t at = 10;
    for (bool more = true; more;) {
      if (g.size() < at + 4) return Fail(where + "a component cut off");
      int flags = U16(g, at), component = U16(g, at + 2);
      at += 4;
      double dx = 0, dy = 0;
      bool words = flags & 0x1, xy = flags & 0x2;
      if (g.size() < at + (words ? 4 : 2)) return Fail(where + "a component cut off");
      if (words) {
        dx = S16(g, at);
        dy = S16(g, at + 2);
        at += 4;
      } else {
        dx = static_cast<int8_t>(g[at]);
        dy = static_cast<int8_t>(g[at + 1]);
        at += 2;
      }
      if (!xy) dx = dy = 0;  // components placed by matching points are not aligned
      double a = 1, b = 0, c = 0, d = 1;
      auto f2dot14 = [&](size_t i) { return S16(g, i) / 16384.0; };
      if (flags & 0x8) {
        if (g.size() < at + 2) return Fail(where + "a scale cut off");
        a = d = f2dot14(at);
        at += 2;
      } else if (flags & 0x40) {
        if (g.size() < at + 4) return Fail(where + "a scale cut off");
        a = f2dot14(at);
        d = f2dot14(at + 2);
        at += 4;
      } else if (flags & 0x80) {
        if (g.size() < at + 8) return Fail(where + "a transform cut off");
        a = f2dot14(at);
        b = f2dot14(at + 2);
        c = f2dot14(at + 4);
        d = f2dot14(at + 6);
        at += 8;
      }
      // The component's point (x, y) lands at (a x + c y + dx, b x + d y + dy) in the glyph.
      const double inner[6] = {m[0] * a + m[2] * b,          m[1] * a + m[3] * b,
                               m[0] * c + m[2] * d,          m[1] * c + m[3] * d,
                               m[0] * dx + m[2] * dy + m[4], m[1] * dx + m[3] * dy + m[5]};
      if (!Outline(font, component, inner, depth + 1, contours)) return false;
      more = flags & 0x20;
    }
    return true;
  }
  // A simple glyph: its contours' end points, instructions, flags and coordinates.
  size_t at = 10;
  if (g.size() < at + 2 * static_cast<size_t>(contourCount) + 2) return Fail(where + "cut off");
  std::vector<int> ends;
  for (int i = 0; i < contourCount; ++i) ends.push_back(U16(g, at + 2 * static_cast<size_t>(i)));
  at += 2 * static_cast<size_t>(contourCount);
  size_t points = ends.empty() ? 0 : static_cast<size_t>(ends.back()) + 1;
  at += 2 + static_cast<size_t>(U16(g, at));
  std::vector<uint8_t> flags;
  while (flags.size() < points) {
    if (at >= g.size()) return Fail(where + "flags cut off");
    uint8_t flag = static_cast<uint8_t>(g[at++]);
    flags.push_back(flag);
    if (flag & 0x8) {
      if (at >= g.size()) return Fail(where + "flags cut off");
      for (int repeat = static_cast<uint8_t>(g[at++]); repeat > 0 && flags.size() < points;
           --repeat)
        flags.push_back(flag);
    }
  }
  auto coordinates = [&](uint8_t shortBit, uint8_t sameBit, std::vector<int>* out) {
    int value = 0;
    for (uint8_t flag : flags) {
      if (flag & shortBit) {
        if (at >= g.size()) return false;
        int delta = static_cast<uint8_t>(g[at++]);
        value += flag & sameBit ? delta : -delta;
      } else if (!(flag & sameBit)) {
        if (at + 2 > g.size()) return false;
        value += S16(g, at);
        at += 2;
      }
      out->push_back(value);
    }
    return true;
  };
  std::vector<int> xs, ys;
  if (!coordinates(0x2, 0x10, &xs) || !coordinates(0x4, 0x20, &ys))
    return Fail(where + "coordinates cut off");
  size_t first = 0;
  for (int end : ends) {
    size_t last = static_cast<size_t>(end);
    if (last < first || last >= points) return Fail(where + "contours out of order");
    size_t count = last - first + 1;
    auto point = [&](size_t i) {
      size_t k = first + i % count;
      return std::make_pair(static_cast<double>(xs[k]), static_cast<double>(ys[k]));
    };
    auto on = [&](size_t i) { return (flags[first + i % count] & 0x1) != 0; };
    auto mid = [](std::pair<double, double> p, std::pair<double, double> q) {
      return std::make_pair((p.first + q.first) / 2, (p.second + q.second) / 2);
    };
    // The contour starts at an on-curve point, or between two off-curve ones.
    size_t start = 0;
    while (start < count && !on(start)) ++start;
    std::pair<double, double> from = start < count ? point(start) : mid(point(0), point(1));
    if (start == count) start = 0;
    Contour contour = {place(from.first, from.second)};
    std::pair<double, double> current = from;
    for (size_t i = 1; i <= count; ++i) {
      size_t k = start + i;
      if (on(k)) {
        current = point(k);
        contour.push_back(place(current.first, current.second));
        continue;
      }
      std::pair<double, double> control = point(k);
      std::pair<double, double> to = on(k + 1) ? point(k + 1) : mid(control, point(k + 1));
      if (on(k + 1)) ++i;
      for (int step = 1; step <= kCurveSteps; ++step) {
        double t = static_cast<double>(step) / kCurveSteps, u = 1 - t;
        double x = u * u * current.first + 2 * u * t * control.first + t * t * to.first;
        double y = u * u * current.second + 2 * u * t * control.second + t * t * to.second;
        contour.push_back(place(x, y));
      }
      current = to;
    }
    contours->push_back(std::move(contour));
    first = last + 1;
  }
  return true;
}

void GlyphPage::Fill(const std::vector<Contour>& contours) {
  double top = 1e300, bottom = -1e300;
  for (const Contour& contour : contours)
    for (const auto& p : contour) {
      top = std::min(top, p.second);
      bottom = std::max(bottom, p.second);
    }
  if (contours.empty() || bottom < 0 || top > height_) return;
  int firstRow = static_cast<int>(std::floor(std::max(top, 0.0)));
  int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(std::min(bottom, 1.0 * height_))));
  std::vector<std::pair<double, int>> crossings;
  for (int row = firstRow; row <= lastRow; ++row) {
    double y = row + 0.5;
    crossings.clear();
    for (const Contour& contour : contours)
      for (size_t i = 0; i < contour.size(); ++i) {
        const auto& p = contour[i];
        const auto& q = contour[(i + 1) % contour.size()];
        if ((p.second <= y) == (q.second <= y)) continue;
        double x = p.first + (y - p.second) * (q.first - p.first) / (q.second - p.second);
        crossings.push_back({x, q.second > p.second ? 1 : -1});
      }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].second;
      if (!winding) continue;
      // The pixels whose centres lie between this crossing and the next.
      double left = std::clamp(crossings[i].first, -1.0, width_ + 1.0);
      double right = std::clamp(crossings[i + 1].first, -1.0, width_ + 1.0);
      int from = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
      int to = std::min(width_ - 1, static_cast<int>(std::ceil(right - 0.5)) - 1);
      for (int x = from; x <= to; ++x) pixels_[static_cast<size_t>(row) * width_ + x] = 1;
    }
  }
}

bool GlyphPage::PaintCharacter(int fontId, int symbolSet, int byte, double x, double y, double dx,
                               double dy, const Em& em, bool label, double* advance) {
  auto found = fonts.find(fontId);
  if (found == fonts.end()) return true;  // not a downloaded TrueType font
  const DownloadedFont& font = found->second;
  PaintedGlyph painted;
  painted.fontId = fontId;
  painted.byte = byte;
  painted.code = CodeOf(symbolSet, byte, font);
  painted.x = x;
  painted.y = y;
  painted.label = label;
  double scaleX = em.x / font.unitsPerEm, scaleY = em.y / font.unitsPerEm;
  auto character = font.characters.find(painted.code);
  double units = font.pitch;  // a character the font lacks advances by the header's pitch
  if (character != font.characters.end()) {
    painted.glyphId = character->second.glyphId;
    // The font units map onto the page: x along the baseline, y up from it (against y's growth
    // on the page, across the baseline to its left).
    const double matrix[6] = {dx * scaleX, dy * scaleX, dy * scaleY, -dx * scaleY, x, y};
    std::vector<Contour> contours;
    if (!Outline(font, painted.glyphId, matrix, 0, &contours)) return false;
    Fill(contours);
    // The advance width of the glyph's horizontal metrics.
    auto hhea = font.tables.find("hhea");
    auto hmtx = font.tables.find("hmtx");
    if (hhea != font.tables.end() && hmtx != font.tables.end() && hhea->second.size() >= 36) {
      size_t metrics = U16(hhea->second, 34);
      size_t index = std::min(static_cast<size_t>(painted.glyphId), metrics ? metrics - 1 : 0);
      if (hmtx->second.size() >= 4 * index + 2) units = U16(hmtx->second, 4 * index);
    }
  }
  *advance = units * scaleX;
  glyphs.push_back(painted);
  return true;
}

bool GlyphPage::ReadEscapes(const std::string& stream) {
  command_tests::CommandStream commands;
  if (!commands.Decode(stream)) return Fail("PCL: " + commands.error());
  hpgl_tests::HpglPage hpgl(1, 1, dpi_);
  if (!hpgl.Decode(stream)) return Fail("HP-GL/2: " + hpgl.error());
  size_t nextLabel = 0;
  // PCL state.
  int assignedId = 0;      // "\e*c#D"
  int characterCode = 0;   // "\e*c#E"
  int symbolSetCode = 0;   // "\e*c#R"
  int pclFont = -1;        // "\e(#X"
  int pclSymbolSet = -1;   // "\e(#<letter>" as an ID code
  double pclPoints = 0;    // "\e(s#V"
  int units = 300;         // "\e&u#D"
  double x = 0, y = 0;     // the cursor in pixels
  bool continued = false;  // the last character block may be continued
  for (const command_tests::Command& command : commands.commands) {
    if (command.kind == command_tests::Command::kHpgl) {
      size_t end = command.offset + command.text.size() + 1;
      for (; nextLabel < hpgl.labels.size() && hpgl.labels[nextLabel].offset < end; ++nextLabel) {
        const hpgl_tests::HpglPage::Label& label = hpgl.labels[nextLabel];
        const hpgl_tests::HpglPage::LabelFont& font = label.font;
        Em em;
        if (font.heightCm != 0 || font.widthCm != 0) {
          em.x = font.widthCm / kNominalWidthEms / 2.54 * dpi_;
          em.y = font.heightCm / kCapHeightEms / 2.54 * dpi_;
        } else {
          em.x = em.y = font.points / 72 * dpi_;
        }
        // DI's direction is the plotter's, whose y grows up the page.
        double length = std::hypot(font.run, font.rise);
        double dx = font.run / length, dy = -font.rise / length;
        double penX = label.x, penY = label.y;
        for (unsigned char byte : label.text) {
          if (byte == '\r') {
            penX = label.x;
            penY = label.y;
            continue;
          }
          if (byte < 0x20) continue;
          double advance = 0;
          if (!PaintCharacter(font.fontId, font.symbolSet, byte, penX, penY, dx, dy, em, true,
                              &advance))
            return false;
          penX += advance * dx;
          penY += advance * dy;
        }
      }
      continue;
    }
    if (command.kind == command_tests::Command::kText) {
      for (unsigned char byte : command.text) {
        if (byte == '\f') return true;  // the first page ends
        if (byte == '\r') x = 0;
        if (byte < 0x20) continue;
        double advance = 0;
        Em em{pclPoints / 72 * dpi_, pclPoints / 72 * dpi_};
        if (!PaintCharacter(pclFont, pclSymbolSet, byte, x, y, 1, 0, em, false, &advance))
          return false;
        x += advance;
      }
      continue;
    }
    if (command.kind != command_tests::Command::kEscape) continue;
    if (command.parameterised == 'E' && command.parameters.empty()) {  // printer reset
      pclFont = pclSymbolSet = -1;
      units = 300;
      x = y = 0;
      continue;
    }
    for (const command_tests::Parameter& parameter : command.parameters) {
      const int letter = Lower(parameter.letter);
      const double value = strtod(parameter.value.c_str(), nullptr);
      const int whole = static_cast<int>(value);
      const bool relative = !parameter.value.empty() &&
                            (parameter.value[0] == '+' || parameter.value[0] == '-');
      const std::string data = stream.substr(parameter.dataOffset, parameter.dataSize);
      const char p = command.parameterised, g = command.group;
      if (p == '*' && g == 'c') {
        if (letter == 'd') assignedId = whole;
        if (letter == 'e') characterCode = whole;
        if (letter == 'r') symbolSetCode = whole;
      } else if (p == ')' && g == 's' && letter == 'w') {
        if (!DefineFont(assignedId, data)) return false;
      } else if (p == '(' && g == 's' && letter == 'w') {
        if (!DefineCharacter(assignedId, characterCode, data, &continued)) return false;
      } else if (p == '(' && g == 'f' && letter == 'w') {
        DefineSymbolSet(symbolSetCode, data);
      } else if (p == '(' && g == 's' && letter == 'v') {
        pclPoints = value;
      } else if (p == '(' && g == 0) {
        if (letter == 'x') {
          pclFont = whole;
        } else if (letter >= 'a' && letter <= 'z') {
          pclSymbolSet = whole * 32 + (std::toupper(letter) - 64);
        }
      } else if (p == '&' && g == 'p' && letter == 'x') {
        // Transparent print data: every byte prints, control codes too.
        for (unsigned char byte : data) {
          double advance = 0;
          Em em{pclPoints / 72 * dpi_, pclPoints / 72 * dpi_};
          if (!PaintCharacter(pclFont, pclSymbolSet, byte, x, y, 1, 0, em, false, &advance))
            return false;
          x += advance;
        }
      } else if (p == '&' && g == 'u' && letter == 'd' && whole > 0) {
        units = whole;
      } else if (p == '*' && g == 'p') {
        double moved = value * dpi_ / units;
        if (letter == 'x') x = relative ? x + moved : moved;
        if (letter == 'y') y = relative ? y + moved : moved;
      } else if (p == '&' && g == 'a') {
        double moved = value * dpi_ / 720;
        if (letter == 'h') x = relative ? x + moved : moved;
        if (letter == 'v') y = relative ? y + moved : moved;
      }
    }
  }
  return true;
}

bool GlyphPage::Decode(const std::string& stream) {
  if (!ReadEscapes(stream)) return false;
  return error_.empty();
}

}  // namespace glyph_tests
