// Draws images at build time into the files resource scripts name.
//   velmar-images OUTPUT_DIRECTORY
// writes the language module's: logo.bmp (179 x 105, 4 bits per pixel), button.ico (32 x 32, 16
// colours) and the watermark preview's cursors hover.cur and drag.cur (32 x 32, 4 bits per pixel,
// hot spot 12, 1).
//   velmar-images --pictures OUTPUT_DIRECTORY PICTURE.txt...
// writes PICTURE.bmp (4 bits per pixel) of each text picture: one row of pixels a line, each
// character a colour of the standard palette by its hexadecimal index ('.' is 2, dark green);
// lines beginning with '#' are comments. A picture named NAME.ico.txt is written as the icon
// NAME.ico instead, its '.' pixels transparent.
//   velmar-images --system OUTPUT_DIRECTORY
// writes the system's images, which the platform library carries as its resources: the bitmaps
// of the caption and scroll buttons and menu marks in the classic colours, the standard cursors
// (32 x 32) and the standard icons (32 x 32 and 16 x 16 in one file).
//   velmar-images --printer-ui OUTPUT_DIRECTORY
// writes the icons of the common printer UI (COMPSTUI.DLL), 32 x 32 and 16 x 16 in one file each.
//   velmar-images --ui-core OUTPUT_DIRECTORY
// writes the UI core's cursors (32 x 32, 1 bit per pixel, hot spot 5, 2): hand.cur, a pointing
// hand with the index finger raised, and hand-pressed.cur, the same hand with the finger two
// pixels lower.
//   velmar-images --printer-interface OUTPUT_DIRECTORY
// writes the bitmaps of the printer interface DLL (VelmarU), which the image controls of the
// language module's pages and dialogs show (4 bits per pixel): section-line.bmp,
// settings-picture.bmp, product-picture.bmp and printer-picture.bmp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The 16 colours of the standard palette, as {blue, green, red, reserved}.
constexpr uint8_t kPalette[16][4] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};
enum Colour : uint8_t { kBlack = 0, kNavy = 4, kSilver = 7, kGrey = 8, kBlue = 12, kWhite = 15 };

using Palette = uint8_t[16][4];

// The classic scheme's button colours, for the system's bitmaps.
constexpr Palette kButtonPalette = {
    {0, 0, 0, 0},    {255, 255, 255, 0}, {200, 208, 212, 0}, {128, 128, 128, 0},
    {64, 64, 64, 0}, {0, 0, 0, 0},       {0, 0, 0, 0},       {0, 0, 0, 0},
    {0, 0, 0, 0},    {0, 0, 0, 0},       {0, 0, 0, 0},       {0, 0, 0, 0},
    {0, 0, 0, 0},    {0, 0, 0, 0},       {0, 0, 0, 0},       {0, 0, 0, 0},
};
enum ButtonColour : uint8_t { kInk = 0, kHighlight = 1, kFace = 2, kShadow = 3, kDarkShadow = 4 };

// A 4-bit image with a transparency mask, top row first, and the 16 colours its indices name.
struct Image {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  std::vector<bool> transparent;
  const Palette* palette = &kPalette;

  Image(int w, int h, uint8_t fill, bool clear)
      : width(w), height(h), pixels(w * h, fill), transparent(w * h, clear) {}
  void Set(int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[y * width + x] = colour;
    transparent[y * width + x] = false;
  }
  void Fill(int left, int top, int right, int bottom, uint8_t colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, colour);
  }
  void Line(int x0, int y0, int x1, int y1, int thickness, uint8_t colour) {
    int steps = std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0);
    for (int i = 0; i <= steps; ++i) {
      int x = x0 + (steps ? (x1 - x0) * i / steps : 0);
      int y = y0 + (steps ? (y1 - y0) * i / steps : 0);
      Fill(x, y, x + thickness, y + thickness, colour);
    }
  }
  // A disc of the pixels whose centres lie within `radius` of (cx, cy).
  void Disc(double cx, double cy, double radius, uint8_t colour) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= radius * radius) Set(x, y, colour);
      }
  }
  // A pattern of rows of 'X' (the colour) and '.' (left as it is), each cell `scale` pixels.
  void Pattern(int left, int top, const std::vector<const char*>& rows, int scale, uint8_t colour) {
    for (size_t y = 0; y < rows.size(); ++y)
      for (int x = 0; rows[y][x]; ++x)
        if (rows[y][x] == 'X')
          Fill(left + x * scale, top + int(y) * scale, left + (x + 1) * scale,
               top + (int(y) + 1) * scale, colour);
  }
  // The pattern centred in the rectangle [left, right) x [top, bottom), moved by `shift`.
  void CentredPattern(int left, int top, int right, int bottom,
                      const std::vector<const char*>& rows, int scale, uint8_t colour,
                      int shift = 0) {
    int patternWidth = int(std::string(rows[0]).size()) * scale;
    int patternHeight = int(rows.size()) * scale;
    Pattern(left + (right - left - patternWidth) / 2 + shift,
            top + (bottom - top - patternHeight) / 2 + shift, rows, scale, colour);
  }
};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// BITMAPINFOHEADER, the palette and the bottom-up 4-bit rows; with `withMask`, the height counts
// the 1-bit AND mask that follows, as icons and cursors keep it. With `monochrome` the rows are
// 1-bit over the palette {black, white}: white stays white, every other colour becomes black.
std::vector<uint8_t> DeviceIndependentBitmap(const Image& image, bool withMask,
                                             bool monochrome = false) {
  std::vector<uint8_t> out;
  int bits = monochrome ? 1 : 4;
  int colourStride = ((image.width * bits + 31) / 32) * 4;
  int maskStride = ((image.width + 31) / 32) * 4;
  uint32_t imageSize = colourStride * image.height + (withMask ? maskStride * image.height : 0);
  Put32(out, 40);
  Put32(out, image.width);
  Put32(out, withMask ? image.height * 2 : image.height);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 1 << bits);
  Put32(out, 0);
  if (monochrome) {
    out.insert(out.end(), kPalette[kBlack], kPalette[kBlack] + 4);
    out.insert(out.end(), kPalette[kWhite], kPalette[kWhite] + 4);
  } else {
    for (const auto& colour : *image.palette) out.insert(out.end(), colour, colour + 4);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(colourStride, 0);
    for (int x = 0; x < image.width; ++x) {
      uint8_t colour = image.transparent[y * image.width + x] ? 0
                                                              : image.pixels[y * image.width + x];
      if (monochrome)
        row[x / 8] |= colour == kWhite ? 0x80 >> (x % 8) : 0;
      else
        row[x / 2] |= x % 2 ? colour : colour << 4;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  if (withMask) {
    for (int y = image.height - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < image.width; ++x)
        if (image.transparent[y * image.width + x]) row[x / 8] |= 0x80 >> (x % 8);
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}

std::vector<uint8_t> BitmapFile(const Image& image) {
  std::vector<uint8_t> dib = DeviceIndependentBitmap(image, false);
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, 14 + dib.size());
  Put32(out, 0);
  Put32(out, 14 + 40 + 16 * 4);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

// An .ico (type 1) or .cur (type 2) file of its images; a cursor's entries hold its hot spot.
std::vector<uint8_t> IconFile(const std::vector<Image>& images, bool cursor, int hotX, int hotY,
                              bool monochrome = false) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, cursor ? 2 : 1);
  Put16(out, images.size());
  std::vector<uint8_t> bits;
  for (const Image& image : images) {
    std::vector<uint8_t> dib = DeviceIndependentBitmap(image, true, monochrome);
    out.push_back(static_cast<uint8_t>(image.width));
    out.push_back(static_cast<uint8_t>(image.height));
    out.push_back(monochrome ? 2 : 16);
    out.push_back(0);
    Put16(out, cursor ? hotX : 1);
    Put16(out, cursor ? hotY : 4);
    Put32(out, dib.size());
    Put32(out, 6 + 16 * images.size() + bits.size());
    bits.insert(bits.end(), dib.begin(), dib.end());
  }
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

std::vector<uint8_t> IconFile(const Image& image, bool cursor, int hotX, int hotY) {
  return IconFile(std::vector<Image>{image}, cursor, hotX, hotY);
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

// The driver's logo: a framed panel with a large V and a bar beneath it.
Image Logo() {
  Image image(179, 105, kWhite, false);
  image.Fill(0, 0, 179, 3, kNavy);
  image.Fill(0, 102, 179, 105, kNavy);
  image.Fill(0, 0, 3, 105, kNavy);
  image.Fill(176, 0, 179, 105, kNavy);
  image.Line(60, 15, 89, 75, 7, kBlue);
  image.Line(118, 15, 89, 75, 7, kBlue);
  image.Fill(40, 86, 139, 92, kGrey);
  return image;
}

// The icon button's face: a speech balloon with an "i", in the icon's top left corner. The button
// draws the whole 32 x 32 icon at its own top left, and an information button of the pages is
// 10 x 10 dialog units (15 x 16 pixels in the pages' font): the face must fit there, the rest of
// the icon stays transparent.
Image ButtonIcon() {
  static const char* const kFace[] = {
      "..KKKKKKKKKK..",  //
      ".KWWWWWWWWWWK.",  //
      "KWWWWWBBWWWWWK",  //
      "KWWWWWBBWWWWWK",  //
      "KWWWWWWWWWWWWK",  //
      "KWWWWBBBWWWWWK",  //
      "KWWWWWBBWWWWWK",  //
      "KWWWWWBBWWWWWK",  //
      "KWWWWWBBWWWWWK",  //
      "KWWWWBBBBWWWWK",  //
      ".KWWWWWWWWWWK.",  //
      "..KKKWWKKKKK..",  //
      "....KWK.......",  //
      "...KK.........",  //
  };
  Image image(32, 32, 0, true);
  for (int y = 0; y < int(sizeof kFace / sizeof kFace[0]); ++y)
    for (int x = 0; kFace[y][x]; ++x) {
      char c = kFace[y][x];
      if (c != '.') image.Set(x, y, c == 'K' ? kBlack : c == 'B' ? kBlue : kWhite);
    }
  return image;
}

// Hover: an open hand pointing up from the hot spot; drag: the same hand closed around a cross.
Image Cursor(bool dragging) {
  Image image(32, 32, 0, true);
  image.Fill(11, 1, 14, dragging ? 10 : 16, kBlack);
  image.Fill(12, 1, 13, dragging ? 10 : 15, kWhite);
  image.Fill(8, 12, 22, 26, kBlack);
  image.Fill(9, 13, 21, 25, kWhite);
  if (dragging) {
    image.Line(15, 14, 15, 23, 1, kBlack);
    image.Line(11, 18, 19, 18, 1, kBlack);
  }
  return image;
}

// ---- The system's images ----

using Rows = std::vector<const char*>;

// The marks of the caption buttons, the scroll arrows and the menus.
const Rows kCloseMark = {"XX....XX", ".XX..XX.", "..XXXX..", "...XX...",
                         "..XXXX..", ".XX..XX.", "XX....XX"};
const Rows kMinimizeMark = {"......", "......", "......", "......", "......", "XXXXXX", "XXXXXX"};
const Rows kMaximizeMark = {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X",
                            "X.......X", "X.......X", "X.......X", "XXXXXXXXX"};
const Rows kRestoreMark = {"..XXXXXX", "..XXXXXX", "..X....X", "XXXXXX.X",
                           "XXXXXX.X", "X....XXX", "X....X..", "XXXXXX.."};
const Rows kUpMark = {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX"};
const Rows kDownMark = {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};
const Rows kLeftMark = {"...X", "..XX", ".XXX", "XXXX", ".XXX", "..XX", "...X"};
const Rows kRightMark = {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};
const Rows kCheckMark = {"......X", ".....XX", "X...XXX", "XX.XXX.",
                         "XXXXX..", ".XXX...", "..X...."};

enum class ButtonLook { Raised, Pushed, Inactive, Menu };

// A caption or scroll button: the classic raised edge (highlight and face above left, shadow and
// dark shadow below right), sunken when pushed, its mark moved a pixel down right then; an
// inactive mark is embossed. A menu mark is black on white.
Image ButtonBitmap(int width, int height, const Rows& mark, ButtonLook look) {
  Image image(width, height, look == ButtonLook::Menu ? kHighlight : kFace, false);
  image.palette = &kButtonPalette;
  if (look == ButtonLook::Menu) {
    image.CentredPattern(0, 0, width, height, mark, 1, kInk);
    return image;
  }
  bool pushed = look == ButtonLook::Pushed;
  auto frame = [&](int inset, uint8_t topLeft, uint8_t bottomRight) {
    int right = width - 1 - inset, bottom = height - 1 - inset;
    image.Fill(inset, inset, right + 1, inset + 1, topLeft);
    image.Fill(inset, inset, inset + 1, bottom + 1, topLeft);
    image.Fill(inset, bottom, right + 1, bottom + 1, bottomRight);
    image.Fill(right, inset, right + 1, bottom + 1, bottomRight);
  };
  frame(0, pushed ? kShadow : kHighlight, pushed ? kHighlight : kDarkShadow);
  frame(1, pushed ? kDarkShadow : kFace, pushed ? kFace : kShadow);
  if (look == ButtonLook::Inactive) {
    image.CentredPattern(2, 2, width - 2, height - 2, mark, 1, kHighlight, 1);
    image.CentredPattern(2, 2, width - 2, height - 2, mark, 1, kShadow);
  } else {
    image.CentredPattern(2, 2, width - 2, height - 2, mark, 1, kInk, pushed ? 1 : 0);
  }
  return image;
}

struct SystemBitmap {
  const char* file;
  int width, height;
  const Rows* mark;
  ButtonLook look;
};

const SystemBitmap kSystemBitmaps[] = {
    {"close.bmp", 16, 14, &kCloseMark, ButtonLook::Raised},
    {"reduce.bmp", 16, 14, &kMinimizeMark, ButtonLook::Raised},
    {"zoom.bmp", 16, 14, &kMaximizeMark, ButtonLook::Raised},
    {"restore.bmp", 16, 14, &kRestoreMark, ButtonLook::Raised},
    {"reduce-pushed.bmp", 16, 14, &kMinimizeMark, ButtonLook::Pushed},
    {"zoom-pushed.bmp", 16, 14, &kMaximizeMark, ButtonLook::Pushed},
    {"restore-pushed.bmp", 16, 14, &kRestoreMark, ButtonLook::Pushed},
    {"up.bmp", 16, 16, &kUpMark, ButtonLook::Raised},
    {"down.bmp", 16, 16, &kDownMark, ButtonLook::Raised},
    {"left.bmp", 16, 16, &kLeftMark, ButtonLook::Raised},
    {"right.bmp", 16, 16, &kRightMark, ButtonLook::Raised},
    {"up-pushed.bmp", 16, 16, &kUpMark, ButtonLook::Pushed},
    {"down-pushed.bmp", 16, 16, &kDownMark, ButtonLook::Pushed},
    {"left-pushed.bmp", 16, 16, &kLeftMark, ButtonLook::Pushed},
    {"right-pushed.bmp", 16, 16, &kRightMark, ButtonLook::Pushed},
    {"up-inactive.bmp", 16, 16, &kUpMark, ButtonLook::Inactive},
    {"down-inactive.bmp", 16, 16, &kDownMark, ButtonLook::Inactive},
    {"left-inactive.bmp", 16, 16, &kLeftMark, ButtonLook::Inactive},
    {"right-inactive.bmp", 16, 16, &kRightMark, ButtonLook::Inactive},
    {"combo.bmp", 16, 16, &kDownMark, ButtonLook::Raised},
    {"check.bmp", 13, 13, &kCheckMark, ButtonLook::Menu},
    {"menu-arrow.bmp", 13, 13, &kRightMark, ButtonLook::Menu},
};

// Cursors: a black shape with a white outline (or white with a black one), drawn as rows where
// 'X' is black, 'o' white and '.' transparent, from the top left corner.
Image CursorImage(const Rows& rows) {
  Image image(32, 32, 0, true);
  for (size_t y = 0; y < rows.size(); ++y)
    for (int x = 0; rows[y][x]; ++x) {
      if (rows[y][x] == 'X') image.Set(x, int(y), kBlack);
      if (rows[y][x] == 'o') image.Set(x, int(y), kWhite);
    }
  return image;
}

const Rows kArrowCursor = {"X",           "XX",         "XoX",        "XooX",      "XoooX",
                           "XooooX",      "XoooooX",    "XooooooX",   "XoooooooX", "XooooooooX",
                           "XoooooXXXXX", "XooXooX",    "XoX.XooX",   "XX..XooX",  "X....XooX",
                           ".....XooX",   "......XooX", "......XooX", ".......XX"};
const Rows kIBeamCursor = {"...XXX.XXX", "......X", "......X", "......X", "......X",   "......X",
                           "......X",    "......X", "......X", "......X", "......X",   "......X",
                           "......X",    "......X", "......X", "......X", "...XXX.XXX"};
const Rows kHandCursor = {".....XX",           "....XooX",          "....XooX",
                          "....XooX",          "....XooX",          "....XooXXX",
                          "....XooXooXXX",     "....XooXooXooXX",   ".XX.XooXooXooXoX",
                          "XooXXooooooooXoX",  "XoooXoooooooooooX", ".XooXoooooooooooX",
                          "..XoXoooooooooooX", "..XooooooooooooX",  "...XoooooooooooX",
                          "...XooooooooooX",   "....XoooooooooX",   "....XoooooooooX",
                          ".....XooooooooX",   ".....XXXXXXXXXX"};
const Rows kWaitCursor = {"XXXXXXXXXXXXX", "XoooooooooooX", ".XoooooooooX.", ".XoXoXoXoXoX.",
                          "..XoXoXoXoX..", "...XoXoXoX...", "....XoXoX....", ".....XoX.....",
                          "......X......", ".....XoX.....", "....XoooX....", "...XoooooX...",
                          "..XoooXoooX..", ".XoooXoXoooX.", ".XooXoXoXooX.", "XoooooooooooX",
                          "XXXXXXXXXXXXX"};
const Rows kCrossCursor = {".......X", ".......X", ".......X",        ".......X", ".......X",
                           ".......X", ".......X", "XXXXXX.X.XXXXXX", ".......X", ".......X",
                           ".......X", ".......X", ".......X",        ".......X", ".......X"};
const Rows kUpCursor = {"....X",     "...XoX", "..XoooX", ".XoooooX", "XoooooooX",
                        "XXXXoXXXX", "...XoX", "...XoX",  "...XoX",   "...XoX",
                        "...XoX",    "...XoX", "...XoX",  "...XoX",   "...XXX"};
const Rows kSizeNsCursor = {"....X",     "...XoX",   "..XoooX", ".XoooooX", "XXXXoXXXX", "...XoX",
                            "...XoX",    "...XoX",   "...XoX",  "...XoX",   "...XoX",    "...XoX",
                            "XXXXoXXXX", ".XoooooX", "..XoooX", "...XoX",   "....X"};
const Rows kSizeWeCursor = {"....X.......X",    "...XX.......XX",   "..XoX.......XoX",
                            ".XooXXXXXXXXXooX", "XooooooooooooooX", ".XooXXXXXXXXXooX",
                            "..XoX.......XoX",  "...XX.......XX",   "....X.......X"};
const Rows kSizeNwseCursor = {"XXXXXXX",
                              "XooooX",
                              "XoooX",
                              "XooXoX",
                              "XoX.XoX",
                              "XX...XoX",
                              "X.....XoX",
                              ".......XoX",
                              "........XoX.....X",
                              ".........XoX...XX",
                              "..........XoX.XoX",
                              "...........XoXooX",
                              "............XoooX",
                              "...........XooooX",
                              "..........XXXXXXX"};
const Rows kSizeNeswCursor = {"..........XXXXXXX",
                              "...........XooooX",
                              "............XoooX",
                              "...........XoXooX",
                              "..........XoX.XoX",
                              ".........XoX...XX",
                              "........XoX.....X",
                              ".......XoX",
                              "X.....XoX",
                              "XX...XoX",
                              "XoX.XoX",
                              "XooXoX",
                              "XoooX",
                              "XooooX",
                              "XXXXXXX"};
const Rows kSizeAllCursor = {".......X",         "......XoX",        ".....XoooX",
                             "....XoooooX",      "...XXXXoXXXX",     "..XX...Xo...XX",
                             ".XoX...Xo...XoX",  "XooXXXXXoXXXXooX", "XoooooooooooooooX",
                             "XooXXXXXoXXXXooX", ".XoX...Xo...XoX",  "..XX...Xo...XX",
                             "...XXXXoXXXX",     "....XoooooX",      ".....XoooX",
                             "......XoX",        ".......X"};
const Rows kNoCursor = {".....XXXXXX",      "...XXooooooXX",    "..XooXXXXXXooX",
                        ".XoXX......XXoX",  ".XoX.......XooX",  "XoX.......XoXoX",
                        "XoX......XoX.XoX", "XoX.....XoX..XoX", "XoX....XoX...XoX",
                        "XoX...XoX....XoX", "XoX..XoX.....XoX", ".XoXXoX......XoX",
                        ".XooX.......XoX",  "..XoXX....XXoX",   "...XXooooooXX",
                        ".....XXXXXX"};
const Rows kHelpCursor = {"X",
                          "XX",
                          "XoX",
                          "XooX",
                          "XoooX",
                          "XooooX",
                          "XoooooX",
                          "XooooooX",
                          "XoooooooX",
                          "XooooooooX",
                          "XoooooXXXXX",
                          "XooXooX",
                          "XoX.XooX",
                          "XX..XooX.....XXXXX",
                          "X....XooX...XoooooX",
                          ".....XooX..XooXXXooX",
                          "......XooX.XooX.XooX",
                          "......XooX....XooX",
                          ".......XX....XooX",
                          ".............XooX",
                          ".............XXXX",
                          ".............XooX",
                          ".............XXXX"};

struct SystemCursor {
  const char* file;
  const Rows* rows;
  int hotX, hotY;
};

const SystemCursor kSystemCursors[] = {
    {"arrow.cur", &kArrowCursor, 0, 0},        {"ibeam.cur", &kIBeamCursor, 6, 8},
    {"hand.cur", &kHandCursor, 5, 0},          {"wait.cur", &kWaitCursor, 6, 8},
    {"cross.cur", &kCrossCursor, 7, 7},        {"up.cur", &kUpCursor, 4, 0},
    {"size-ns.cur", &kSizeNsCursor, 4, 8},     {"size-we.cur", &kSizeWeCursor, 8, 4},
    {"size-nwse.cur", &kSizeNwseCursor, 8, 7}, {"size-nesw.cur", &kSizeNeswCursor, 8, 7},
    {"size-all.cur", &kSizeAllCursor, 8, 8},   {"no.cur", &kNoCursor, 8, 8},
    {"help.cur", &kHelpCursor, 0, 0},
};

// The symbols of the message icons, drawn 2 pixels a cell at 32 x 32 and 1 at 16 x 16.
const Rows kQuestionSymbol = {".XXXX.", "XX..XX", "....XX", "...XX.", "..XX..",
                              "..XX..", "......", "..XX..", "..XX.."};
const Rows kExclamationSymbol = {"XX", "XX", "XX", "XX", "XX", "XX", "..", "XX", "XX"};
const Rows kInformationSymbol = {".XX.", ".XX.", "....", "XXX.", ".XX.",
                                 ".XX.", ".XX.", ".XX.", "XXXX"};
const Rows kErrorSymbol = {"XX....XX", "XXX..XXX", ".XXXXXX.", "..XXXX..",
                           "..XXXX..", ".XXXXXX.", "XXX..XXX", "XX....XX"};

enum class IconKind { Application, Error, Question, Warning, Information, Logo };

Image IconImage(IconKind kind, int size) {
  Image image(size, size, 0, true);
  int scale = size / 16;
  double centre = size / 2.0, radius = size / 2.0 - 1;
  auto symbol = [&](const Rows& rows, uint8_t colour) {
    image.CentredPattern(0, 0, size, size, rows, scale, colour);
  };
  switch (kind) {
    case IconKind::Application:
      // A window: a black frame, a blue caption, a white client area.
      image.Fill(1, 2, size - 1, size - 2, kBlack);
      image.Fill(2, 3, size - 2, size - 3, kWhite);
      image.Fill(2, 3, size - 2, 3 + size / 6, kNavy);
      break;
    case IconKind::Error:
      image.Disc(centre, centre, radius, 1);          // dark red rim
      image.Disc(centre, centre, radius - scale, 9);  // red
      symbol(kErrorSymbol, kWhite);
      break;
    case IconKind::Question:
    case IconKind::Information:
      image.Disc(centre, centre, radius, kBlack);
      image.Disc(centre, centre, radius - scale, kWhite);
      symbol(kind == IconKind::Question ? kQuestionSymbol : kInformationSymbol, kBlue);
      break;
    case IconKind::Warning:
      // A yellow triangle with a black rim, point up.
      for (int y = 1; y < size - 1; ++y) {
        double half = (y - 1) * (size - 2) / (2.0 * (size - 3));
        int left = int(centre - half), right = int(centre + half + 0.5);
        image.Fill(left, y, right, y + 1, kBlack);
        if (y < size - 1 - scale) image.Fill(left + scale, y, right - scale, y + 1, 11);
      }
      image.CentredPattern(0, scale * 2, size, size, kExclamationSymbol, scale, kBlack);
      break;
    case IconKind::Logo:
      // Four coloured panes.
      image.Fill(2, 2, size / 2 - 1, size / 2 - 1, 9);
      image.Fill(size / 2 + 1, 2, size - 2, size / 2 - 1, 10);
      image.Fill(2, size / 2 + 1, size / 2 - 1, size - 2, 12);
      image.Fill(size / 2 + 1, size / 2 + 1, size - 2, size - 2, 11);
      break;
  }
  return image;
}

const std::pair<const char*, IconKind> kSystemIcons[] = {
    {"application.ico", IconKind::Application}, {"error.ico", IconKind::Error},
    {"question.ico", IconKind::Question},       {"warning.ico", IconKind::Warning},
    {"information.ico", IconKind::Information}, {"logo.ico", IconKind::Logo},
};

bool WriteSystemImages(const std::string& directory) {
  for (const SystemBitmap& bitmap : kSystemBitmaps)
    if (!Write(directory + "/" + bitmap.file,
               BitmapFile(ButtonBitmap(bitmap.width, bitmap.height, *bitmap.mark, bitmap.look))))
      return false;
  for (const SystemCursor& cursor : kSystemCursors)
    if (!Write(directory + "/" + cursor.file,
               IconFile(CursorImage(*cursor.rows), true, cursor.hotX, cursor.hotY)))
      return false;
  for (const auto& [file, kind] : kSystemIcons)
    if (!Write(directory + "/" + file,
               IconFile({IconImage(kind, 32), IconImage(kind, 16)}, false, 0, 0)))
      return false;
  return true;
}

// ---- The UI core's cursors ----

// The pointing hand of the image list, the paper control and the hyperlink, its index finger's
// tip at the hot spot (5, 2); pressed, the finger is two pixels lower and the rest of the hand
// stays.
Image UiCoreHand(bool pressed) {
  Rows rows = {"", ""};
  size_t finger = pressed ? 3 : 1;  // the finger's rows under its tip that are kept
  if (pressed) rows.insert(rows.end(), {"", ""});
  rows.push_back(kHandCursor[0]);
  rows.insert(rows.end(), kHandCursor.begin() + finger, kHandCursor.end());
  return CursorImage(rows);
}

bool WriteUiCoreImages(const std::string& directory) {
  return Write(directory + "/hand.cur", IconFile({UiCoreHand(false)}, true, 5, 2, true)) &&
         Write(directory + "/hand-pressed.cur", IconFile({UiCoreHand(true)}, true, 5, 2, true));
}

// ---- The common printer UI's icons ----

// A printer seen from the front: the paper in its feed, the body with its control panel and the
// printed sheet coming out; drawn on a grid of 16 cells, each `s` pixels, from (left, top).
void DrawPrinterFront(Image& image, int left, int top, int s) {
  auto fill = [&](int l, int t, int r, int b, uint8_t colour) {
    image.Fill(left + l, top + t, left + r, top + b, colour);
  };
  fill(4 * s, 1 * s, 12 * s, 6 * s, kWhite);  // the paper in the feed
  fill(4 * s, 1 * s, 12 * s, 1 * s + 1, kGrey);
  fill(1 * s, 5 * s, 15 * s, 12 * s, kBlack);  // the body, outlined
  fill(1 * s + 1, 5 * s + 1, 15 * s - 1, 12 * s - 1, kSilver);
  fill(1 * s + 1, 11 * s - 1, 15 * s - 1, 12 * s - 1, kGrey);
  fill(11 * s, 7 * s, 13 * s, 8 * s, kBlue);    // the control panel's light
  fill(3 * s, 10 * s, 13 * s, 15 * s, kBlack);  // the printed sheet, outlined
  fill(3 * s + 1, 10 * s, 13 * s - 1, 15 * s - 1, kWhite);
  fill(5 * s, 12 * s, 11 * s, 12 * s + 1, kGrey);  // its lines of text
  fill(5 * s, 13 * s + 1, 9 * s, 13 * s + 2, kGrey);
}

Image PrinterIcon(int size) {
  Image image(size, size, 0, true);
  DrawPrinterFront(image, 0, 0, size / 16);
  return image;
}

// The icons by file name; the resource script gives each its id (64000 + the icon's number).
const std::pair<const char*, Image (*)(int)> kPrinterUiIcons[] = {
    {"printer.ico", PrinterIcon},
};

bool WritePrinterUiImages(const std::string& directory) {
  for (const auto& [file, draw] : kPrinterUiIcons)
    if (!Write(directory + "/" + file, IconFile({draw(32), draw(16)}, false, 0, 0))) return false;
  return true;
}

// ---- The printer interface DLL's bitmaps ----
//
// Each is as large as the image control that shows it in the language module's templates, in
// pixels of the templates' font ("MS Shell Dlg" 8 points: 6 x 12 pixels a base unit, 1.5 pixels
// a dialog unit either way). The image control centres its background without scaling it and,
// outside its palette mode, leaves the pixels of RGB(0, 128, 0) (colour 2) transparent.

// A white page with a black outline and grey lines of text, its top left corner at (left, top).
void DrawPage(Image& image, int left, int top, int width, int height) {
  image.Fill(left, top, left + width, top + height, kBlack);
  image.Fill(left + 1, top + 1, left + width - 1, top + height - 1, kWhite);
  for (int y = top + 6; y + 6 < top + height; y += 5) {
    int right = y % 3 ? left + width - 6 : left + width * 2 / 3;
    image.Fill(left + 5, y, right, y + 2, kGrey);
  }
}

// The printer of the icons on a white ground, its paper in the feed outlined.
void DrawPrinterOnWhite(Image& image, int left, int top, int s) {
  image.Fill(left + 4 * s - 1, top + 1 * s - 1, left + 12 * s + 1, top + 5 * s, kBlack);
  DrawPrinterFront(image, left, top, s);
}

// An arrow pointing right along its middle row y.
void DrawArrow(Image& image, int left, int right, int y, uint8_t colour) {
  image.Fill(left, y - 2, right - 8, y + 3, colour);
  for (int i = 0; i < 9; ++i)
    image.Fill(right - 9 + i, y - 8 + i, right - 8 + i, y + 9 - i, colour);
}

// The line between the sections of every page and dialog: shadow over highlight, as wide as the
// widest of them (the full-width line of a page, 421 dialog units).
Image SectionLine() {
  Image image(632, 2, kGrey, false);
  image.Fill(0, 1, 632, 2, kWhite);
  return image;
}

// The picture at the head of the settings page (204 x 60 dialog units, in a sunken frame): the
// printer and the pages a job makes of it.
Image SettingsPicture() {
  Image image(306, 90, kWhite, false);
  image.Fill(0, 76, 306, 90, kSilver);
  DrawPrinterOnWhite(image, 24, 10, 4);
  DrawArrow(image, 104, 150, 42, kBlue);
  for (int i = 0; i < 3; ++i) DrawPage(image, 170 + 24 * i, 14 + 4 * i, 44, 58);
  image.Fill(228 + 9, 24, 228 + 13, 34, kNavy);  // the staple in the front page's corner
  return image;
}

// The product picture of the About dialog (286 x 40 dialog units, drawn by the image control in
// its palette mode, so without a transparent colour): a panel with the printer, a stack of its
// pages and three swatches of its options between navy bars.
Image ProductPicture() {
  Image image(429, 60, kWhite, false);
  image.Fill(0, 0, 429, 3, kNavy);
  image.Fill(0, 57, 429, 60, kNavy);
  DrawPrinterOnWhite(image, 18, 6, 3);
  for (int i = 0; i < 3; ++i) DrawPage(image, 90 + 6 * i, 10 + 3 * i, 30, 38);
  const uint8_t swatches[] = {kBlue, 6, kGrey};  // blue, teal, grey
  for (int i = 0; i < 3; ++i) {
    int left = 170 + 30 * i;
    image.Fill(left, 20, left + 22, 42, kBlack);
    image.Fill(left + 1, 21, left + 21, 41, swatches[i]);
  }
  image.Fill(280, 24, 410, 28, kSilver);
  image.Fill(280, 34, 380, 38, kSilver);
  return image;
}

// The printer with its trays, stand and output bin (204 x 120 dialog units on the accessories
// page), on the transparent colour: the picture the accessories are drawn over.
Image PrinterPicture() {
  Image image(306, 180, 2, false);
  auto box = [&](int left, int top, int right, int bottom, uint8_t colour) {
    image.Fill(left, top, right, bottom, kBlack);
    image.Fill(left + 1, top + 1, right - 1, bottom - 1, colour);
  };
  box(108, 14, 198, 36, kWhite);  // the sheets in the output bin
  image.Fill(114, 22, 190, 24, kGrey);
  image.Fill(114, 28, 170, 30, kGrey);
  box(70, 34, 236, 114, kSilver);  // the body
  image.Fill(71, 100, 235, 113, kGrey);
  image.Fill(100, 44, 190, 47, kBlack);  // the output slot
  box(198, 54, 228, 72, kNavy);          // the control panel, its light and keys
  image.Fill(204, 59, 210, 63, 10);
  image.Fill(214, 59, 222, 67, kSilver);
  for (int x = 40; x < 70; ++x) {  // the bypass tray, rising to its outer edge
    int top = 72 + (x - 40) / 4;
    image.Fill(x, top, x + 1, top + 6, kBlack);
    image.Fill(x, top + 1, x + 1, top + 5, x < 52 ? kWhite : kSilver);
  }
  for (int tray = 0; tray < 2; ++tray) {
    int top = 114 + 22 * tray;
    box(74, top, 232, top + 22, kSilver);
    image.Fill(138, top + 8, 168, top + 12, kGrey);   // its handle
    image.Fill(214, top + 6, 224, top + 16, kWhite);  // its paper level
    image.Fill(214, top + 11, 224, top + 16, kBlack);
  }
  box(66, 158, 240, 170, kGrey);  // the stand on its casters
  for (int x : {74, 222}) image.Fill(x, 170, x + 10, 176, kBlack);
  return image;
}

// The bitmaps by file name; the resource script gives each its id.
const std::pair<const char*, Image (*)()> kPrinterInterfaceBitmaps[] = {
    {"section-line.bmp", SectionLine},
    {"settings-picture.bmp", SettingsPicture},
    {"product-picture.bmp", ProductPicture},
    {"printer-picture.bmp", PrinterPicture},
};

bool WritePrinterInterfaceImages(const std::string& directory) {
  for (const auto& [file, draw] : kPrinterInterfaceBitmaps)
    if (!Write(directory + "/" + file, BitmapFile(draw()))) return false;
  return true;
}

}  // namespace

// An image of a text picture; false when a line is of another width or a character names no
// colour.
bool ReadPicture(const std::string& path, Image* image) {
  FILE* file = fopen(path.c_str(), "r");
  if (!file) return false;
  std::vector<std::string> rows;
  char line[1024];
  while (fgets(line, sizeof line, file)) {
    std::string row(line);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    if (!row.empty() && row[0] != '#') rows.push_back(row);
  }
  fclose(file);
  if (rows.empty()) return false;
  *image = Image(int(rows[0].size()), int(rows.size()), 0, false);
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() != rows[0].size()) return false;
    for (size_t x = 0; x < rows[y].size(); ++x) {
      char c = rows[y][x];
      int colour = c == '.'               ? 2
                   : c >= '0' && c <= '9' ? c - '0'
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : -1;
      if (colour < 0) return false;
      image->Set(int(x), int(y), uint8_t(colour));
    }
  }
  return true;
}

int WritePictures(const std::string& directory, int count, char** pictures) {
  for (int i = 0; i < count; ++i) {
    std::string path = pictures[i];
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    Image image(1, 1, 0, false);
    if (!ReadPicture(path, &image)) {
      fprintf(stderr, "velmar-images: %s is not a picture\n", path.c_str());
      return 1;
    }
    bool icon = name.size() > 4 && name.compare(name.size() - 4, 4, ".ico") == 0;
    if (icon) {
      for (size_t at = 0; at < image.pixels.size(); ++at)
        if (image.pixels[at] == 2) image.transparent[at] = true;
    }
    if (!Write(directory + "/" + name + (icon ? "" : ".bmp"),
               icon ? IconFile(image, false, 0, 0) : BitmapFile(image))) {
      perror("velmar-images");
      return 1;
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--pictures")
    return WritePictures(argv[2], argc - 3, argv + 3);
  std::string mode = argc == 3 ? argv[1] : "";
  using Writer = bool (*)(const std::string&);
  const std::pair<const char*, Writer> kModes[] = {
      {"--system", WriteSystemImages},
      {"--printer-ui", WritePrinterUiImages},
      {"--printer-interface", WritePrinterInterfaceImages},
      {"--ui-core", WriteUiCoreImages},
  };
  Writer writer = nullptr;
  for (const auto& [name, write] : kModes)
    if (mode == name) writer = write;
  if (argc != 2 && !writer) {
    fprintf(stderr,
            "usage: velmar-images [--system | --printer-ui | --printer-interface | --ui-core] "
            "OUTPUT_DIRECTORY\n"
            "       velmar-images --pictures OUTPUT_DIRECTORY PICTURE.txt...\n");
    return 2;
  }
  std::string directory = argv[argc - 1];
  if (writer) {
    if (writer(directory)) return 0;
    perror("velmar-images");
    return 1;
  }
  bool ok = Write(directory + "/logo.bmp", BitmapFile(Logo())) &&
            Write(directory + "/button.ico", IconFile(ButtonIcon(), false, 0, 0)) &&
            Write(directory + "/hover.cur", IconFile(Cursor(false), true, 12, 1)) &&
            Write(directory + "/drag.cur", IconFile(Cursor(true), true, 12, 1));
  if (!ok) {
    perror("velmar-images");
    return 1;
  }
  return 0;
}
