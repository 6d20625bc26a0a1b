// What realisations of the engine's TrueType fonts share across the process: a face's metrics
// and glyph set (one per face of a file), and the glyphs of every realisation alike (the same
// face, transform, simulations and grid fitting), so that a font made again for another DC, or
// for a new logical font just like the last, finds its glyphs made. Each kind is kept for the
// most recently used few; a realisation holds what it uses for its own life, and what comes
// from a font file that is gone goes with it.
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <list>

#include "engine/font-private.h"

namespace platform::engine {
namespace {

constexpr size_t kKeptFaces = 128;
constexpr size_t kKeptGlyphCaches = 256;

// What a realisation's glyphs depend on: the face, the notional-to-device transform without
// its translation, the simulations and whether the images are grid-fitted.
struct GlyphKey {
  ULONG_PTR file = 0;
  ULONG face = 0;
  FLOATL m11 = 0, m12 = 0, m21 = 0, m22 = 0;
  FLONG simulations = 0;
  bool gridFitted = false;
  bool operator==(const GlyphKey& other) const {
    // Bitwise, as the glyphs are made from these very values.
    return file == other.file && face == other.face && !memcmp(&m11, &other.m11, sizeof m11) &&
           !memcmp(&m12, &other.m12, sizeof m12) && !memcmp(&m21, &other.m21, sizeof m21) &&
           !memcmp(&m22, &other.m22, sizeof m22) && simulations == other.simulations &&
           gridFitted == other.gridFitted;
  }
};

template <typename Key, typename Value>
struct Kept {
  Key key;
  std::weak_ptr<const FontFile> file;
  std::shared_ptr<Value> value;
};

// A short list, most recently used first, bounded.
template <typename Key, typename Value>
class KeptList {
 public:
  explicit KeptList(size_t capacity) : capacity_(capacity) {}

  // The value kept for the key, made by `make` when there is none; null when `make` gives none.
  template <typename Make>
  std::shared_ptr<Value> Find(const Key& key, const std::shared_ptr<const FontFile>& file,
                              Make&& make) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto at = entries_.begin(); at != entries_.end(); ++at) {
      if (!(at->key == key)) continue;
      entries_.splice(entries_.begin(), entries_, at);
      return entries_.front().value;
    }
    std::shared_ptr<Value> value = make();
    if (!value) return nullptr;
    // What belongs to files no one holds any more goes first, then the least recently used.
    entries_.remove_if([](const Kept<Key, Value>& kept) { return kept.file.expired(); });
    while (entries_.size() >= capacity_) entries_.pop_back();
    entries_.push_front({key, file, value});
    return value;
  }

 private:
  std::mutex lock_;
  size_t capacity_;
  std::list<Kept<Key, Value>> entries_;
};

struct FaceKey {
  ULONG_PTR file = 0;
  ULONG face = 0;
  bool operator==(const FaceKey& other) const { return file == other.file && face == other.face; }
};

KeptList<FaceKey, SharedFace>& Faces() {
  static auto* faces = new KeptList<FaceKey, SharedFace>(kKeptFaces);  // used by exit-time code
  return *faces;
}

KeptList<GlyphKey, GlyphCache>& GlyphCaches() {
  static auto* caches = new KeptList<GlyphKey, GlyphCache>(kKeptGlyphCaches);  // as above
  return *caches;
}

}  // namespace

std::shared_ptr<SharedFace> SharedFaceOf(const std::shared_ptr<const FontFile>& file, ULONG face) {
  if (!file) return nullptr;
  return Faces().Find(FaceKey{file->id, face}, file, [&]() -> std::shared_ptr<SharedFace> {
    FT_Face freeType = ThreadFace(file, face);
    if (!freeType) return nullptr;
    auto shared = std::make_shared<SharedFace>();
    shared->metrics = BuildFaceMetrics(freeType);
    return shared;
  });
}

std::shared_ptr<GlyphCache> SharedGlyphCache(const FontObject::State& state) {
  if (!state.file) return std::make_shared<GlyphCache>();
  const XFORML& t = state.transform;
  GlyphKey key{state.file->id,
               state.fileFace,
               t.eM11,
               t.eM12,
               t.eM21,
               t.eM22,
               state.object.flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC),
               state.gridFitted};
  return GlyphCaches().Find(key, state.file, [] { return std::make_shared<GlyphCache>(); });
}

}  // namespace platform::engine
