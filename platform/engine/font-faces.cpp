// The faces a device's DC can use: the engine's registered TrueType faces, read once per process
// and root, and the device's driver fonts, asked of the driver whenever GDI asks.
#include <windows.h>
#include <winddi.h>

#include <mutex>

#include <platform/engine-fonts.h>
#include <platform/root.h>

#include "engine/engine-private.h"
#include "engine/font-private.h"

namespace platform::engine {
namespace {

// The most device fonts the engine takes from one driver.
constexpr ULONG kMostDeviceFonts = 65535;

// The offset counts bytes from the start of the metrics. Characters are put together low byte
// first until a zero character or the end of the buffer, so an unterminated name is cut there and
// an odd last byte is ignored: 41 00 42 00 00 00 gives "AB". A zero, negative or out-of-range
// offset gives an empty name.
std::u16string NameAt(const std::vector<BYTE>& metrics, PTRDIFF32 offset) {
  if (offset <= 0 || static_cast<size_t>(offset) + 2 > metrics.size()) return {};
  std::u16string name;
  for (size_t at = static_cast<size_t>(offset); at + 2 <= metrics.size(); at += 2) {
    char16_t c = static_cast<char16_t>(metrics[at] | metrics[at + 1] << 8);
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

// Files that do not open and faces without usable metrics are skipped, so a position in the result
// says nothing about the face's index in its file; `entry.index` keeps that.
std::vector<FontFace> ReadEngineFaces(const std::vector<std::u16string>& files) {
  std::vector<FontFace> faces;
  for (const std::u16string& file : files) {
    std::shared_ptr<const FontFile> opened = OpenFontFile(file);
    if (!opened) continue;
    for (ULONG index = 0; index < opened->faces; ++index) {
      FT_Face face = ThreadFace(opened, index);
      if (!face) continue;
      FontFace entry;
      entry.kind = FontFace::Kind::TrueType;
      entry.file = opened->windowsPath;
      entry.index = index;
      entry.metrics = BuildFaceMetrics(face);
      if (entry.Metrics()) faces.push_back(std::move(entry));
    }
  }
  return faces;
}

}  // namespace

// The pointer points into `metrics` and lasts only until that vector is changed or destroyed.
const IFIMETRICS* FontFace::Metrics() const {
  return metrics.size() >= sizeof(IFIMETRICS) ? reinterpret_cast<const IFIMETRICS*>(metrics.data())
                                              : nullptr;
}

std::u16string FontFace::FamilyName() const {
  return Metrics() ? NameAt(metrics, Metrics()->dpwszFamilyName) : std::u16string();
}

std::u16string FontFace::FaceName() const {
  return Metrics() ? NameAt(metrics, Metrics()->dpwszFaceName) : std::u16string();
}

std::u16string FontFace::StyleName() const {
  return Metrics() ? NameAt(metrics, Metrics()->dpwszStyleName) : std::u16string();
}

// The lock is held to the end, because the shared list is refilled in place and then copied;
// callers own their copy. Nothing called from here may come back to this function on the same
// thread, as the mutex is not recursive.
std::vector<FontFace> EngineFontFaces() {
  static std::mutex lock;
  static std::string root;
  static std::vector<FontFace>* faces = new std::vector<FontFace>;  // used by exit-time code
  static std::vector<std::u16string>* files = new std::vector<std::u16string>;  // read from
  std::lock_guard<std::mutex> guard(lock);
  std::vector<std::u16string> registered = RegisteredFontFiles();
  // An empty list is read again on each call, so a first read that found nothing is not kept.
  if (root != RootDirectory() || faces->empty() || registered != *files) {
    *faces = ReadEngineFaces(registered);
    *files = std::move(registered);
    root = RootDirectory();
  }
  std::vector<FontFace> all = *faces;
  // Added faces are asked for on every call and stay out of the kept list.
  std::vector<FontFace> added = AddedFontFaces();
  all.insert(all.end(), added.begin(), added.end());
  return all;
}

std::vector<FontFace> DeviceFontFaces(HDEV device) {
  std::vector<FontFace> faces;
  auto record = LookupEngineObject<DeviceRecord>(device);
  if (!record || !record->driver) return faces;
  std::shared_ptr<DriverImage> driver = record->driver;
  auto query = driver->Get<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
  if (!query) return faces;
  ULONG_PTR id = 0;
  // Face 0 answers the number of faces in place of metrics.
  auto count = reinterpret_cast<ULONG_PTR>(query(record->driverDevice, 0, 0, &id));
  // A count of 65535 is kept, but 65536 or more is taken as no fonts at all, not cut to the limit.
  if (count > kMostDeviceFonts) count = 0;
  for (ULONG face = 1; face <= count; ++face) {
    const IFIMETRICS* metrics = query(record->driverDevice, 0, face, &id);
    if (!metrics) continue;
    FontFace entry;
    entry.kind = FontFace::Kind::Device;
    entry.index = face;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(metrics);
    // The name offsets are relative to the start of the metrics, so they still hold in the copy.
    entry.metrics.assign(bytes, bytes + MetricsExtent(metrics));
    faces.push_back(std::move(entry));
  }
  return faces;
}

// `index` depends on the kind: the driver's face number, from 1, for a device font, but the
// position in the file, from 0, for TrueType.
std::unique_ptr<FontObject> RealizeFont(const FontFace& face, HDEV device,
                                        const FontRealization& realization) {
  if (face.kind == FontFace::Kind::Device)
    return FontObject::DeviceFont(device, face.index, face.Metrics(), realization);
  return FontObject::TrueTypeFont(face.file, face.index, realization, device);
}

}  // namespace platform::engine
