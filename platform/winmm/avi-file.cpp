// Reading an AVI clip: RIFF chunks (a four-character code, a little-endian 32-bit size, the data
// padded to an even size) walked within their parents' bounds, as the file is outside input.
#include <cstring>

#include "winmm/winmm-private.h"

namespace platform::winmm {
namespace {

DWORD ReadDword(std::string_view bytes, size_t at) {
  DWORD value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<BYTE>(bytes[at + i]);
  return value;
}

struct ChunkView {
  std::string_view code;
  std::string_view data;
};

// The chunks of a list's content, in order; false when one overruns the content.
bool ReadChunks(std::string_view content, std::vector<ChunkView>* chunks) {
  size_t at = 0;
  while (at + 8 <= content.size()) {
    DWORD size = ReadDword(content, at + 4);
    if (size > content.size() - at - 8) return false;
    chunks->push_back({content.substr(at, 4), content.substr(at + 8, size)});
    at += 8 + size + (size & 1);
  }
  return true;
}

// The content of a LIST chunk of the type, or false.
bool ListOf(const ChunkView& chunk, std::string_view type, std::string_view* content) {
  if (chunk.code != "LIST" || chunk.data.size() < 4 || chunk.data.substr(0, 4) != type)
    return false;
  *content = chunk.data.substr(4);
  return true;
}

bool ReadStreamFormat(std::string_view list, AviClip* clip) {
  std::vector<ChunkView> chunks;
  if (!ReadChunks(list, &chunks)) return false;
  bool video = false;
  for (const ChunkView& chunk : chunks) {
    if (chunk.code == "strh" && chunk.data.size() >= 8) video = chunk.data.substr(0, 4) == "vids";
    if (chunk.code != "strf" || !video) continue;
    if (chunk.data.size() < sizeof(BITMAPINFOHEADER)) return false;
    std::memcpy(&clip->format, chunk.data.data(), sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER& format = clip->format;
    if (format.biSize < sizeof(BITMAPINFOHEADER) || format.biSize > chunk.data.size() ||
        format.biWidth <= 0 || format.biWidth > kMaxFrameSide || format.biHeight <= 0 ||
        format.biHeight > kMaxFrameSide || format.biPlanes != 1 || format.biCompression != BI_RGB)
      return false;
    if (format.biBitCount == 8) {
      DWORD colors = format.biClrUsed ? format.biClrUsed : 256;
      if (colors > 256 || (chunk.data.size() - format.biSize) / sizeof(RGBQUAD) < colors)
        return false;
      clip->colors.resize(colors);
      std::memcpy(clip->colors.data(), chunk.data.data() + format.biSize, colors * sizeof(RGBQUAD));
    } else if (format.biBitCount != 24 && format.biBitCount != 32) {
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace

bool ParseAviFile(std::string_view bytes, AviClip* clip) {
  *clip = AviClip{};
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "AVI ")
    return false;
  // A RIFF size beyond the file is the file's end (a clip cut short keeps what it has).
  size_t riffSize = ReadDword(bytes, 4);
  std::string_view content = bytes.substr(12, riffSize < 4 ? 0 : riffSize - 4);
  std::vector<ChunkView> chunks;
  if (!ReadChunks(content, &chunks)) return false;

  bool haveHeader = false, haveFormat = false;
  std::string_view movie;
  bool haveMovie = false;
  for (const ChunkView& chunk : chunks) {
    std::string_view list;
    if (ListOf(chunk, "hdrl", &list)) {
      std::vector<ChunkView> headers;
      if (!ReadChunks(list, &headers)) return false;
      for (const ChunkView& header : headers) {
        std::string_view streamList;
        if (header.code == "avih" && header.data.size() >= 56) {
          clip->microsecondsPerFrame = ReadDword(header.data, 0);
          haveHeader = true;
        } else if (!haveFormat && ListOf(header, "strl", &streamList)) {
          haveFormat = ReadStreamFormat(streamList, clip);
        }
      }
    } else if (!haveMovie && ListOf(chunk, "movi", &list)) {
      movie = list;
      haveMovie = true;
    }
  }
  if (!haveHeader || !haveFormat || !haveMovie) return false;

  const BITMAPINFOHEADER& format = clip->format;
  size_t stride = (static_cast<size_t>(format.biWidth) * format.biBitCount + 31) / 32 * 4;
  size_t frameBytes = stride * static_cast<size_t>(format.biHeight);
  std::vector<ChunkView> frames;
  if (!ReadChunks(movie, &frames)) return false;
  for (const ChunkView& frame : frames) {
    // The first stream's uncompressed frames ("00db"); "rec " lists are not used by such clips.
    if (frame.code != "00db") continue;
    if (frame.data.size() < frameBytes) return false;
    clip->frames.emplace_back(frame.data.begin(), frame.data.begin() + frameBytes);
  }
  return !clip->frames.empty();
}

}  // namespace platform::winmm
