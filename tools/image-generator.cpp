// Draws the images of the language module into the files its resource script names:
//   velmar-images OUTPUT_DIRECTORY
// writes logo.bmp (179 x 105, 4 bits per pixel), button.ico (32 x 32, 16 colours) and the watermark
// preview's cursors hover.cur and drag.cur (32 x 32, 4 bits per pixel, hot spot 12, 1).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// A 4-bit image with a transparency mask, top row first.
struct Image {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  std::vector<bool> transparent;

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
// the 1-bit AND mask that follows, as icons and cursors keep it.
std::vector<uint8_t> DeviceIndependentBitmap(const Image& image, bool withMask) {
  std::vector<uint8_t> out;
  int colourStride = ((image.width * 4 + 31) / 32) * 4;
  int maskStride = ((image.width + 31) / 32) * 4;
  uint32_t imageSize = colourStride * image.height + (withMask ? maskStride * image.height : 0);
  Put32(out, 40);
  Put32(out, image.width);
  Put32(out, withMask ? image.height * 2 : image.height);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 16);
  Put32(out, 0);
  for (const auto& colour : kPalette) out.insert(out.end(), colour, colour + 4);
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(colourStride, 0);
    for (int x = 0; x < image.width; ++x) {
      uint8_t colour = image.transparent[y * image.width + x] ? 0 : image.pixels[y * image.width + x];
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

// An .ico (type 1) or .cur (type 2) file of one image; a cursor's entry holds its hot spot.
std::vector<uint8_t> IconFile(const Image& image, bool cursor, int hotX, int hotY) {
  std::vector<uint8_t> dib = DeviceIndependentBitmap(image, true);
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, cursor ? 2 : 1);
  Put16(out, 1);
  out.push_back(static_cast<uint8_t>(image.width));
  out.push_back(static_cast<uint8_t>(image.height));
  out.push_back(16);
  out.push_back(0);
  Put16(out, cursor ? hotX : 1);
  Put16(out, cursor ? hotY : 4);
  Put32(out, dib.size());
  Put32(out, 6 + 16);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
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

// The icon button's face: a printer with a sheet coming out.
Image ButtonIcon() {
  Image image(32, 32, 0, true);
  image.Fill(8, 3, 24, 12, kWhite);
  image.Fill(3, 11, 29, 24, kSilver);
  image.Fill(3, 23, 29, 25, kGrey);
  image.Fill(22, 14, 26, 16, kBlue);
  image.Fill(8, 20, 24, 30, kWhite);
  image.Line(10, 24, 21, 24, 1, kBlack);
  image.Line(10, 27, 18, 27, 1, kBlack);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: velmar-images OUTPUT_DIRECTORY\n");
    return 2;
  }
  std::string directory = argv[1];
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
