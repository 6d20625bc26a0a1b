// Test fixtures for enhanced metafiles: a builder of metafile bytes record by record, and a
// canvas (a memory DC on a top-down 32-bit DIB section) to play them on.
#ifndef VELMAR_PLATFORM_TESTING_METAFILE_H
#define VELMAR_PLATFORM_TESTING_METAFILE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace metafile_fixture {

// The bytes of a metafile: a header (frame in 0.01 mm, the reference device's pixels and
// millimetres), the records added, and an end record; the header's counts filled in.
class MetafileBuilder {
 public:
  explicit MetafileBuilder(RECTL frame = {0, 0, 999, 999}, SIZEL devicePixels = {1000, 1000},
                           SIZEL deviceMillimeters = {10, 10}) {
    header_.iType = EMR_HEADER;
    header_.nSize = sizeof header_;
    header_.rclBounds = {0, 0, devicePixels.cx - 1, devicePixels.cy - 1};
    header_.rclFrame = frame;
    header_.dSignature = ENHMETA_SIGNATURE;
    header_.nVersion = 0x10000;
    header_.nHandles = 1;
    header_.szlDevice = devicePixels;
    header_.szlMillimeters = deviceMillimeters;
    header_.szlMicrometers = {deviceMillimeters.cx * 1000, deviceMillimeters.cy * 1000};
  }

  // A record as its struct: its size is sizeof(T) unless emr.nSize is set.
  template <class T>
  MetafileBuilder& Add(T record) {
    auto* emr = reinterpret_cast<EMR*>(&record);
    if (!emr->nSize) emr->nSize = sizeof(T);
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    return AddBytes(std::vector<BYTE>(bytes, bytes + sizeof(T)), emr->nSize);
  }
  // A record of a type and body (what follows the EMR), padded to 4 bytes.
  MetafileBuilder& AddRecord(DWORD type, const std::vector<BYTE>& body) {
    std::vector<BYTE> record(sizeof(EMR));
    record.insert(record.end(), body.begin(), body.end());
    record.resize((record.size() + 3) / 4 * 4);
    EMR emr{type, static_cast<DWORD>(record.size())};
    std::memcpy(record.data(), &emr, sizeof emr);
    return AddBytes(record, emr.nSize);
  }
  // Raw bytes of a record, its size field as given (`size`: the bytes kept of it).
  MetafileBuilder& AddBytes(std::vector<BYTE> record, size_t size) {
    record.resize(size);
    records_.push_back(std::move(record));
    return *this;
  }
  MetafileBuilder& Handles(WORD count) {
    header_.nHandles = count;
    return *this;
  }
  ENHMETAHEADER& Header() { return header_; }

  std::vector<BYTE> Bytes() const {
    ENHMETAHEADER header = header_;
    EMREOF end{{EMR_EOF, sizeof(EMREOF)}, 0, sizeof(EMR) + 2 * sizeof(DWORD), sizeof(EMREOF)};
    size_t total = sizeof header + sizeof end;
    for (const auto& record : records_) total += record.size();
    header.nBytes = static_cast<DWORD>(total);
    header.nRecords = static_cast<DWORD>(records_.size() + 2);
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(&header),
                            reinterpret_cast<const BYTE*>(&header) + sizeof header);
    for (const auto& record : records_) bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&end),
                 reinterpret_cast<const BYTE*>(&end) + sizeof end);
    return bytes;
  }
  HENHMETAFILE Open() const {
    std::vector<BYTE> bytes = Bytes();
    return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  }

 private:
  ENHMETAHEADER header_{};
  std::vector<std::vector<BYTE>> records_;
};

// A memory DC on a width x height top-down 32-bit DIB section, cleared white.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    original_ = SelectObject(dc_, bitmap_);
    Clear();
  }
  ~Canvas() {
    SelectObject(dc_, original_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void Clear() {
    for (int at = 0; at < width_ * height_; ++at) bits_[at] = 0xFFFFFF;
  }
  DWORD Pixel(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
  std::vector<DWORD> Pixels() const {
    std::vector<DWORD> pixels(bits_, bits_ + width_ * height_);
    for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
  }
  // The canvas, one row a line: '.' white, '#' black, 'r' red, '?' anything else.
  std::string Picture() const {
    std::string picture;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        DWORD pixel = Pixel(x, y);
        picture += pixel == 0xFFFFFF ? '.' : pixel == 0 ? '#' : pixel == 0xFF0000 ? 'r' : '?';
      }
      picture += '\n';
    }
    return picture;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;
  DWORD* bits_ = nullptr;
};

}  // namespace metafile_fixture

#endif
