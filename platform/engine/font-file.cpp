// The TrueType files of the engine's fonts: mapped once per process, and opened by FreeType once
// per thread (FreeType's objects belong to the thread's library).
#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <platform/root.h>

#include "base/base-internal.h"
#include "engine/font-private.h"
#include "engine/path-freetype.h"

namespace platform::engine {
namespace {

// The largest font file the engine reads.
constexpr std::streamoff kLargestFontFile = 64 << 20;

std::u16string Upcased(std::u16string text) {
  for (char16_t& c : text) c = UpcaseChar(c);
  return text;
}

bool ReadWhole(const std::string& hostPath, std::vector<BYTE>* bytes);

}  // namespace

std::u16string FullFontPath(const std::u16string& file) {
  if (file.find(u'\\') != std::u16string::npos || file.find(u':') != std::u16string::npos ||
      file.find(u'/') != std::u16string::npos)
    return file;
  return std::u16string(kWindowsDirectory) + u"\\Fonts\\" + file;
}

namespace {

bool ReadWhole(const std::string& hostPath, std::vector<BYTE>* bytes) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size <= 0 || size > kLargestFontFile) return false;
  in.seekg(0);
  bytes->resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

// Maps the host file read-only into `file`; false when it cannot be opened, is empty or larger
// than the engine reads, or cannot be mapped.
bool MapWhole(const std::string& hostPath, FontFile* file) {
  int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  void* mapping = MAP_FAILED;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      status.st_size <= kLargestFontFile)
    mapping =
        mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
  close(descriptor);
  if (mapping == MAP_FAILED) return false;
  file->mapping = mapping;
  file->data = static_cast<const BYTE*>(mapping);
  file->size = static_cast<size_t>(status.st_size);
  return true;
}

// The number of scalable sfnt faces in the file's bytes; 0 when FreeType reads none.
ULONG CountFaces(const FontFile& file) {
  FT_Library library = FreeTypeLibrary();
  FT_Face face = nullptr;
  if (!library || FT_New_Memory_Face(library, file.data, static_cast<FT_Long>(file.size), 0, &face))
    return 0;
  ULONG faces = FT_IS_SCALABLE(face) && FT_IS_SFNT(face) ? static_cast<ULONG>(face->num_faces) : 0;
  FT_Done_Face(face);
  return faces;
}

struct FileCache {
  std::mutex lock;
  std::string root;  // the root the files were read from
  std::map<std::u16string, std::shared_ptr<const FontFile>> files;  // by upper-cased path
  // The same files by the name they were asked for, as it was given, where that names one file
  // whatever the current directory: a font realised again finds its file at once, without
  // making the full path or mapping it onto the host again.
  std::unordered_map<std::u16string, std::shared_ptr<const FontFile>> asked;
};

// Whether a full font path names its file whatever the current directory: a drive's root and
// what follows it.
bool IsAbsoluteDrivePath(const std::u16string& path) {
  return path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

FileCache& Files() {
  static FileCache* cache = new FileCache;  // used by exit-time code
  return *cache;
}

std::atomic<ULONG_PTR> nextFileId{1};

// The file with its faces counted and an id of its own; null with the last error set when
// FreeType reads no scalable face in its bytes.
std::shared_ptr<FontFile> CountedFontFile(std::shared_ptr<FontFile> loaded) {
  loaded->faces = CountFaces(*loaded);
  if (loaded->faces == 0) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  loaded->id = nextFileId++;
  return loaded;
}

}  // namespace

FontFile::~FontFile() {
  if (mapping) munmap(mapping, size);
}

std::shared_ptr<const FontFile> OpenFontFile(const std::u16string& file) {
  FileCache& cache = Files();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (cache.root != RootDirectory()) {
      // Kept files stay alive for whoever holds them; a new root reads its own.
      cache.files.clear();
      cache.asked.clear();
      cache.root = RootDirectory();
    }
    auto found = cache.asked.find(file);
    if (found != cache.asked.end()) return found->second;
  }
  std::u16string full = FullFontPath(file);
  bool keptAsAsked = IsAbsoluteDrivePath(full);
  MappedPath mapped = MapWindowsPath(full);
  if (mapped.error != ERROR_SUCCESS) {
    SetLastError(mapped.error);
    return nullptr;
  }
  std::u16string key = Upcased(mapped.windowsPath);
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.files.find(key);
    if (found != cache.files.end()) {
      if (keptAsAsked) cache.asked[file] = found->second;
      return found->second;
    }
  }
  auto loaded = std::make_shared<FontFile>();
  loaded->windowsPath = mapped.windowsPath;
  if (!MapWhole(mapped.hostPath, loaded.get())) {
    if (!ReadWhole(mapped.hostPath, &loaded->held)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    loaded->data = loaded->held.data();
    loaded->size = loaded->held.size();
  }
  std::shared_ptr<const FontFile> counted = CountedFontFile(std::move(loaded));
  if (!counted) return nullptr;
  std::lock_guard<std::mutex> guard(cache.lock);
  auto inserted = cache.files.emplace(key, std::move(counted));
  if (keptAsAsked) cache.asked[file] = inserted.first->second;
  return inserted.first->second;
}

void ForgetFontFile(const std::u16string& file) {
  MappedPath mapped = MapWindowsPath(FullFontPath(file));
  if (mapped.error != ERROR_SUCCESS) return;
  FileCache& cache = Files();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.files.erase(Upcased(mapped.windowsPath));
  // Any path asked for may have led to it.
  cache.asked.clear();
}

bool ReadFontFileBytes(const std::u16string& file, std::vector<BYTE>* bytes) {
  MappedPath mapped = MapWindowsPath(FullFontPath(file));
  if (mapped.error != ERROR_SUCCESS) {
    SetLastError(mapped.error);
    return false;
  }
  if (!ReadWhole(mapped.hostPath, bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

std::shared_ptr<const FontFile> FontFileOfImage(const BYTE* bytes, size_t size) {
  if (!bytes || size == 0 || size > static_cast<size_t>(kLargestFontFile)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto image = std::make_shared<FontFile>();
  image->held.assign(bytes, bytes + size);
  image->data = image->held.data();
  image->size = image->held.size();
  return CountedFontFile(std::move(image));
}

FT_Face ThreadFace(const std::shared_ptr<const FontFile>& file, ULONG face) {
  struct ThreadFaces {
    FT_Library library = FreeTypeLibrary();  // first, so that it outlives the faces
    // Each face holds its file, so that the bytes outlive the face made of them.
    std::map<std::pair<ULONG_PTR, ULONG>, std::pair<std::shared_ptr<const FontFile>, FT_Face>>
        faces;
    ~ThreadFaces() {
      for (auto& entry : faces)
        if (entry.second.second) FT_Done_Face(entry.second.second);
    }
  };
  thread_local ThreadFaces thread;
  if (!thread.library || !file || face >= file->faces) return nullptr;
  auto key = std::make_pair(file->id, face);
  auto found = thread.faces.find(key);
  if (found != thread.faces.end()) return found->second.second;
  // Faces of files that nothing else holds any more (a font image's file once its fonts are
  // gone, the files of a root left behind) are closed first, so that they do not keep their
  // bytes and FreeType's objects for the thread's life.
  for (auto entry = thread.faces.begin(); entry != thread.faces.end();) {
    if (entry->second.first.use_count() > 1) {
      ++entry;
      continue;
    }
    if (entry->second.second) FT_Done_Face(entry->second.second);
    entry = thread.faces.erase(entry);
  }
  FT_Face opened = nullptr;
  if (FT_New_Memory_Face(thread.library, file->data, static_cast<FT_Long>(file->size),
                         static_cast<FT_Long>(face), &opened))
    opened = nullptr;
  thread.faces[key] = {file, opened};
  return opened;
}

}  // namespace platform::engine
