// Draws the benchmark's pages. Text is set from an alphabet of glyph-like shapes (stems, bowls,
// arches, bars and diagonals at the sizes of 12-point type at 600 dpi) in words, lines and
// paragraphs; the photo is a sum of smooth gradients, soft discs and ripples; the nearly white
// page is a running head, a rule and a page number. A fixed-seed generator picks every choice.
#include "tools/bench-pages.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tools {

const BenchPageInfo kBenchPages[kBenchPageCount] = {
    {BenchPage::Text, "text", "text (1-bit)"},
    {BenchPage::Photo, "photo", "photo (8-bit grey)"},
    {BenchPage::NearlyWhite, "white", "nearly white (1-bit)"},
};

const BenchPageInfo* FindBenchPage(const std::string& name) {
  for (const BenchPageInfo& info : kBenchPages)
    if (name == info.name) return &info;
  return nullptr;
}

namespace {

// Type metrics in pixels at 600 dpi: 12-point type on 14-point lines.
constexpr int kAscent = 62;   // cap and ascender height above the baseline
constexpr int kXHeight = 40;  // lower-case height
constexpr int kDescent = 20;  // below the baseline
constexpr int kStem = 8;      // stroke width
constexpr int kLinePitch = 117;
constexpr int kGlyphGap = 6;  // between the glyphs of a word
constexpr int kWordGap = 30;  // between words
constexpr int kMargin = 600;  // one inch around the text
constexpr int kGlyphCount = 40;

// A small deterministic generator (xorshift), so the pages never depend on the library's.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // A number from `low` to `high`, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint32_t>(high - low + 1));
  }

 private:
  uint32_t state_;
};

// One byte per pixel, 1 for black; drawing outside the canvas is cut off.
struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> pixels;

  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = 1;
  }
  void FillRect(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y);
  }
  // An elliptical ring: inside the ellipse of radii rx, ry and outside the one `thickness` in;
  // `upperOnly` keeps the half above the centre (an arch).
  void Ring(int cx, int cy, int rx, int ry, int thickness, bool upperOnly = false) {
    double inX = rx - thickness, inY = ry - thickness;
    for (int y = cy - ry; y <= (upperOnly ? cy : cy + ry); ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        double dx = x - cx, dy = y - cy;
        double outer = dx * dx / (double(rx) * rx) + dy * dy / (double(ry) * ry);
        double inner = inX > 0 && inY > 0 ? dx * dx / (inX * inX) + dy * dy / (inY * inY) : 2;
        if (outer <= 1 && inner > 1) Set(x, y);
      }
  }
  // A stroke of `thickness` from (x0, y0) to (x1, y1).
  void Line(int x0, int y0, int x1, int y1, int thickness) {
    double lengthSquared = double(x1 - x0) * (x1 - x0) + double(y1 - y0) * (y1 - y0);
    double half = thickness / 2.0;
    int left = (x0 < x1 ? x0 : x1) - thickness, right = (x0 < x1 ? x1 : x0) + thickness;
    int top = (y0 < y1 ? y0 : y1) - thickness, bottom = (y0 < y1 ? y1 : y0) + thickness;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        double t = lengthSquared > 0
                       ? ((x - x0) * double(x1 - x0) + (y - y0) * double(y1 - y0)) / lengthSquared
                       : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        double dx = x - (x0 + t * (x1 - x0)), dy = y - (y0 + t * (y1 - y0));
        if (dx * dx + dy * dy <= half * half) Set(x, y);
      }
  }
  // Copies `glyph`'s black pixels with its top left corner at (left, top).
  void Stamp(const Canvas& glyph, int left, int top) {
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x)
        if (glyph.pixels[static_cast<size_t>(y) * glyph.width + x]) Set(left + x, top + y);
  }
};

// A glyph: a box from the ascender line to the descender line, the baseline kAscent down.
Canvas DrawGlyph(Random& random) {
  int width = random.Between(30, 52);
  Canvas glyph(width, kAscent + kDescent);
  int base = kAscent, xTop = kAscent - kXHeight;
  int middleY = base - kXHeight / 2, right = width - kStem;
  switch (random.Between(0, 8)) {
    case 0:  // a round letter
      glyph.Ring(width / 2, middleY, width / 2, kXHeight / 2, kStem);
      break;
    case 1:  // a tall stem with a foot
      glyph.FillRect(width / 2 - kStem / 2, 0, width / 2 + kStem / 2, base);
      glyph.FillRect(width / 4, base - kStem / 2, 3 * width / 4, base);
      break;
    case 2:  // stem, arch, stem
      glyph.FillRect(0, xTop, kStem, base);
      glyph.Ring(width / 2, xTop + width / 2, width / 2, width / 2, kStem, true);
      glyph.FillRect(right, xTop + width / 2, width, base);
      break;
    case 3:  // an ascender and a bowl
      glyph.FillRect(0, 0, kStem, base);
      glyph.Ring(width / 2, middleY, width / 2, kXHeight / 2, kStem);
      break;
    case 4:  // a descender and a bowl
      glyph.FillRect(right, xTop, width, base + kDescent);
      glyph.Ring(width / 2, middleY, width / 2, kXHeight / 2, kStem);
      break;
    case 5:  // two diagonals
      glyph.Line(kStem / 2, xTop, width / 2, base - kStem / 2, kStem);
      glyph.Line(width / 2, base - kStem / 2, width - kStem / 2, xTop, kStem);
      break;
    case 6:  // a bowl with a bar
      glyph.Ring(width / 2, middleY, width / 2, kXHeight / 2, kStem);
      glyph.FillRect(kStem / 2, middleY - kStem / 4, width - kStem / 2, middleY + kStem / 2);
      break;
    case 7:  // a cross
      glyph.FillRect(width / 2 - kStem / 2, kAscent - kXHeight - 14, width / 2 + kStem / 2, base);
      glyph.FillRect(width / 6, xTop, 5 * width / 6, xTop + kStem);
      break;
    default:  // a capital: two stems and a bar
      glyph.FillRect(0, 0, kStem, base);
      glyph.FillRect(right, 0, width, base);
      glyph.FillRect(0, kAscent / 2 - kStem / 2, width, kAscent / 2 + kStem / 2);
      break;
  }
  return glyph;
}

std::vector<Canvas> DrawAlphabet(Random& random) {
  std::vector<Canvas> alphabet;
  for (int i = 0; i < kGlyphCount; ++i) alphabet.push_back(DrawGlyph(random));
  return alphabet;
}

// Sets one line of words from x = left to at most x = right with its baseline at `baseline`;
// `glyphs` limits the number of glyphs (negative: no limit).
void SetLine(Canvas& page, const std::vector<Canvas>& alphabet, Random& random, int left, int right,
             int baseline, int glyphs) {
  int x = left;
  while (glyphs != 0) {
    int length = random.Between(2, 9);
    int wordWidth = 0;
    std::vector<int> word;
    for (int i = 0; i < length; ++i) {
      // Lower-numbered glyphs come up more often, as common letters do.
      int pick = random.Between(0, kGlyphCount - 1);
      pick = pick * random.Between(kGlyphCount / 2, kGlyphCount) / kGlyphCount;
      word.push_back(pick);
      wordWidth += alphabet[pick].width + kGlyphGap;
    }
    if (x + wordWidth > right) return;
    for (int pick : word) {
      if (glyphs == 0) return;
      page.Stamp(alphabet[pick], x, baseline - kAscent);
      x += alphabet[pick].width + kGlyphGap;
      if (glyphs > 0) --glyphs;
    }
    x += kWordGap;
  }
}

PnmImage ToBitmap(Canvas&& canvas) {
  PnmImage image;
  image.kind = PnmKind::Bitmap;
  image.width = canvas.width;
  image.height = canvas.height;
  image.samples = std::move(canvas.pixels);
  return image;
}

PnmImage DrawText(int width, int height) {
  Random random(0x5EED7E47);
  std::vector<Canvas> alphabet = DrawAlphabet(random);
  Canvas page(width, height);
  int left = kMargin, right = width - kMargin;
  int baseline = kMargin + kAscent;
  while (baseline + kDescent < height - kMargin) {
    // A paragraph: full lines, then a shorter last one, then a blank line.
    int lines = random.Between(4, 11);
    for (int line = 0; line < lines && baseline + kDescent < height - kMargin; ++line) {
      bool last = line == lines - 1;
      int end = last ? left + (right - left) * random.Between(20, 80) / 100 : right;
      SetLine(page, alphabet, random, line == 0 ? left + 120 : left, end, baseline, -1);
      baseline += kLinePitch;
    }
    baseline += kLinePitch;
  }
  return ToBitmap(std::move(page));
}

PnmImage DrawNearlyWhite(int width, int height) {
  Random random(0x0000A1E5);
  std::vector<Canvas> alphabet = DrawAlphabet(random);
  Canvas page(width, height);
  int left = kMargin, right = width - kMargin;
  // A running head, a hairline rule below it and a page number at the foot.
  SetLine(page, alphabet, random, left, right, kMargin / 2 + kAscent, 24);
  page.FillRect(left, kMargin / 2 + kAscent + kDescent + 10, right,
                kMargin / 2 + kAscent + kDescent + 13);
  SetLine(page, alphabet, random, width / 2 - 60, width / 2 + 120, height - kMargin / 2, 3);
  return ToBitmap(std::move(page));
}

// The photo's tone at (x, y), 0 black to 1 white: a sky-like vertical gradient, soft discs, a
// band of ripples and a framed horizontal ramp, all smooth but for the frame's edges.
double PhotoTone(double x, double y, double width, double height) {
  double u = x / width, v = y / height;
  double tone = 0.85 - 0.5 * v + 0.1 * std::sin(6.0 * u + 2.0 * v);
  struct Disc {
    double cx, cy, radius, depth;
  };
  constexpr Disc kDiscs[] = {
      {0.30, 0.30, 0.18, 0.55},  {0.70, 0.25, 0.12, -0.35}, {0.55, 0.55, 0.22, 0.40},
      {0.20, 0.75, 0.10, -0.30}, {0.80, 0.80, 0.15, 0.45},
  };
  for (const Disc& disc : kDiscs) {
    double dx = (u - disc.cx) * width / height, dy = v - disc.cy;
    double distance = std::sqrt(dx * dx + dy * dy) / disc.radius;
    if (distance < 1) tone -= disc.depth * (1 - distance * distance) * (1 - distance * distance);
  }
  if (v > 0.40 && v < 0.48) tone += 0.15 * std::sin(u * 90.0) * std::sin(v * 120.0);
  if (u > 0.60 && u < 0.92 && v > 0.60 && v < 0.70) tone = 0.1 + 0.8 * (u - 0.60) / 0.32;
  return tone < 0 ? 0 : tone > 1 ? 1 : tone;
}

PnmImage DrawPhoto(int width, int height) {
  PnmImage image;
  image.kind = PnmKind::Greymap;
  image.width = width;
  image.height = height;
  image.samples.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.samples[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>(std::lround(255 * PhotoTone(x, y, width, height)));
  return image;
}

}  // namespace

PnmImage DrawBenchPage(BenchPage page, int width, int height) {
  switch (page) {
    case BenchPage::Text:
      return DrawText(width, height);
    case BenchPage::Photo:
      return DrawPhoto(width, height);
    case BenchPage::NearlyWhite:
      break;
  }
  return DrawNearlyWhite(width, height);
}

std::string WritePnmImage(const PnmImage& image) {
  bool bitmap = image.kind == PnmKind::Bitmap;
  const char* format = bitmap                           ? "P4\n%d %d\n"
                       : image.kind == PnmKind::Greymap ? "P5\n%d %d\n255\n"
                                                        : "P6\n%d %d\n255\n";
  char header[64];
  snprintf(header, sizeof header, format, image.width, image.height);
  std::string file = header;
  if (!bitmap) {
    file.append(image.samples.begin(), image.samples.end());
    return file;
  }
  size_t rowBytes = (static_cast<size_t>(image.width) + 7) / 8;
  size_t start = file.size();
  file.resize(start + rowBytes * image.height, '\0');
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.samples[static_cast<size_t>(y) * image.width + x])
        file[start + y * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
  return file;
}

}  // namespace tools
