// Small uncompressed AVI clips for the tests and the fixture tool, laid out as the RIFF AVI format
// describes: little-endian chunks of a four-character code, a 32-bit size and the data padded to
// an even size; lists are chunks whose data begins with their own four-character type.
#include <cstdio>

#include <platform/testing-avi.h>

namespace platform::testing {
namespace {

void PutDword(std::string* out, DWORD value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(value >> shift));
}
void PutWord(std::string* out, WORD value) {
  out->push_back(static_cast<char>(value));
  out->push_back(static_cast<char>(value >> 8));
}

std::string Chunk(const char* code, const std::string& data) {
  std::string chunk(code, 4);
  PutDword(&chunk, static_cast<DWORD>(data.size()));
  chunk += data;
  if (data.size() % 2) chunk.push_back('\0');
  return chunk;
}

std::string List(const char* type, const std::string& content) {
  return Chunk("LIST", std::string(type, 4) + content);
}

DWORD FrameBytes(const AviClip& clip) {
  DWORD stride = (static_cast<DWORD>(clip.width) * 3 + 3) & ~3u;
  return stride * static_cast<DWORD>(clip.height);
}

// One frame: bottom-up rows of blue, green, red bytes, each padded to 4 bytes.
std::string Frame(const AviClip& clip, COLORREF color) {
  DWORD stride = (static_cast<DWORD>(clip.width) * 3 + 3) & ~3u;
  std::string row(stride, '\0');
  for (int x = 0; x < clip.width; ++x) {
    row[3 * x] = static_cast<char>(GetBValue(color));
    row[3 * x + 1] = static_cast<char>(GetGValue(color));
    row[3 * x + 2] = static_cast<char>(GetRValue(color));
  }
  std::string frame;
  for (int y = 0; y < clip.height; ++y) frame += row;
  return frame;
}

}  // namespace

COLORREF AviFrameColor(int frame) { return RGB((frame * 10) & 0xFF, (255 - frame) & 0xFF, 128); }

AviClip AviClipOfFrames(int count, int width, int height) {
  AviClip clip;
  clip.width = width;
  clip.height = height;
  for (int frame = 0; frame < count; ++frame) clip.frames.push_back(AviFrameColor(frame));
  return clip;
}

std::string AviFileBytes(const AviClip& clip) {
  auto frames = static_cast<DWORD>(clip.frames.size());
  DWORD frameBytes = FrameBytes(clip);

  std::string mainHeader;  // "avih"
  PutDword(&mainHeader, clip.microsecondsPerFrame);
  PutDword(&mainHeader,
           clip.microsecondsPerFrame
               ? static_cast<DWORD>(uint64_t(frameBytes) * 1000000 / clip.microsecondsPerFrame)
               : 0);                  // dwMaxBytesPerSec
  PutDword(&mainHeader, 0);           // dwPaddingGranularity
  PutDword(&mainHeader, 0x10);        // dwFlags: AVIF_HASINDEX
  PutDword(&mainHeader, frames);      // dwTotalFrames
  PutDword(&mainHeader, 0);           // dwInitialFrames
  PutDword(&mainHeader, 1);           // dwStreams
  PutDword(&mainHeader, frameBytes);  // dwSuggestedBufferSize
  PutDword(&mainHeader, static_cast<DWORD>(clip.width));
  PutDword(&mainHeader, static_cast<DWORD>(clip.height));
  for (int i = 0; i < 4; ++i) PutDword(&mainHeader, 0);  // dwReserved

  std::string streamHeader;  // "strh"
  streamHeader += "vidsDIB ";
  PutDword(&streamHeader, 0);                          // dwFlags
  PutWord(&streamHeader, 0);                           // wPriority
  PutWord(&streamHeader, 0);                           // wLanguage
  PutDword(&streamHeader, 0);                          // dwInitialFrames
  PutDword(&streamHeader, clip.microsecondsPerFrame);  // dwScale / dwRate: seconds a frame
  PutDword(&streamHeader, 1000000);
  PutDword(&streamHeader, 0);  // dwStart
  PutDword(&streamHeader, frames);
  PutDword(&streamHeader, frameBytes);
  PutDword(&streamHeader, 0xFFFFFFFF);  // dwQuality: the default
  PutDword(&streamHeader, 0);           // dwSampleSize: frames vary
  PutWord(&streamHeader, 0);            // rcFrame
  PutWord(&streamHeader, 0);
  PutWord(&streamHeader, static_cast<WORD>(clip.width));
  PutWord(&streamHeader, static_cast<WORD>(clip.height));

  std::string format;  // "strf": the frames' BITMAPINFOHEADER
  PutDword(&format, 40);
  PutDword(&format, static_cast<DWORD>(clip.width));
  PutDword(&format, static_cast<DWORD>(clip.height));
  PutWord(&format, 1);
  PutWord(&format, 24);
  PutDword(&format, 0);  // BI_RGB
  PutDword(&format, frameBytes);
  for (int i = 0; i < 4; ++i) PutDword(&format, 0);

  std::string headers =
      List("hdrl", Chunk("avih", mainHeader) +
                       List("strl", Chunk("strh", streamHeader) + Chunk("strf", format)));
  std::string movie;
  std::string index;
  DWORD offset = 4;  // from the "movi" type
  for (COLORREF color : clip.frames) {
    std::string frame = Chunk("00db", Frame(clip, color));
    index += "00db";
    PutDword(&index, 0x10);  // AVIIF_KEYFRAME
    PutDword(&index, offset);
    PutDword(&index, frameBytes);
    offset += static_cast<DWORD>(frame.size());
    movie += frame;
  }
  std::string content = "AVI " + headers + List("movi", movie) + Chunk("idx1", index);
  return Chunk("RIFF", content);
}

bool WriteAviFile(const std::string& path, const AviClip& clip) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::string bytes = AviFileBytes(clip);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace platform::testing
