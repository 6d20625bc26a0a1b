// The machine's font registration: the TrueType files under HKLM\SOFTWARE\Microsoft\Windows
// NT\CurrentVersion\Fonts ("Face (TrueType)" = file) and the face substitutes under
// ...\FontSubstitutes (the Windows faces mapped to the free ones, and the PostScript name of each
// face to the face). A machine without a Fonts key gets both at its first font use, written
// in one transaction, from the files its Fonts directory holds (the root links the host's free
// fonts there when it is created). A Fonts key that lists no font, written at a font use before
// the directory had any (a root opened before it was laid out), is written again from the
// directory: the machine's fonts are there whichever way its root came to hold them.
#include <dirent.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include <platform/engine-fonts.h>
#include <platform/root.h>

#include "base/base-internal.h"
#include "base/root-database-internal.h"
#include "engine/font-private.h"
#include "registry/registry-internal.h"

namespace platform::engine {
namespace {

constexpr char16_t kFontsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char16_t kSubstitutesKey[] =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

// The Windows faces a new machine maps to its free ones.
struct Substitute {
  const char16_t* face;
  const char16_t* with;
};
constexpr Substitute kDefaultSubstitutes[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Arial Narrow", u"Liberation Sans Narrow"},
    {u"Helvetica", u"Liberation Sans"},
    {u"Helv", u"Liberation Sans"},
    {u"MS Sans Serif", u"Liberation Sans"},
    {u"Microsoft Sans Serif", u"Liberation Sans"},
    {u"MS Shell Dlg", u"Liberation Sans"},
    {u"MS Shell Dlg 2", u"DejaVu Sans"},
    {u"Tahoma", u"DejaVu Sans"},
    {u"Verdana", u"DejaVu Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Times", u"Liberation Serif"},
    {u"Tms Rmn", u"Liberation Serif"},
    {u"MS Serif", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"Courier", u"Liberation Mono"},
    {u"Lucida Console", u"DejaVu Sans Mono"},
};

// A substitute as the registry holds it: a face name and the face it stands for.
struct Substitution {
  std::u16string face;
  std::u16string with;
};

class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* Out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool SetString(HKEY key, const std::u16string& name, const std::u16string& value) {
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

// The TrueType files of the machine's Fonts directory, by name.
std::vector<std::u16string> FontDirectoryFiles() {
  std::vector<std::u16string> files;
  MappedPath fonts = MapWindowsPath(std::u16string(kWindowsDirectory) + u"\\Fonts");
  if (fonts.error != ERROR_SUCCESS) return files;
  DIR* directory = opendir(fonts.hostPath.c_str());
  if (!directory) return files;
  while (dirent* entry = readdir(directory)) {
    std::u16string name = Utf8ToUtf16(entry->d_name);
    if (name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), u".ttf"))
      files.push_back(name);
  }
  closedir(directory);
  std::sort(files.begin(), files.end());
  return files;
}

// What the registration takes from a font file: the registry value name (its first face's name
// and "(TrueType)"), and each face's PostScript name with the face's own name
// ("LiberationSans-Bold", "Liberation Sans Bold"), the names documents that went through PDF
// give their fonts.
struct FileNames {
  std::u16string registration;
  std::vector<Substitution> postScript;
};

FileNames NamesOfFile(const std::u16string& file) {
  FileNames names;
  std::shared_ptr<const FontFile> opened = OpenFontFile(file);
  for (ULONG index = 0; opened && index < opened->faces; ++index) {
    FT_Face face = ThreadFace(opened, index);
    if (!face) continue;
    std::vector<BYTE> metrics = BuildFaceMetrics(face);
    const IFIMETRICS* ifi = MetricsIn(metrics);
    if (!ifi) continue;
    std::u16string name(reinterpret_cast<const char16_t*>(metrics.data() + ifi->dpwszFaceName));
    if (index == 0) names.registration = name + u" (TrueType)";
    const char* postScript = FT_Get_Postscript_Name(face);
    if (postScript && *postScript) names.postScript.push_back({Utf8ToUtf16(postScript), name});
  }
  return names;
}

// The substitutes of a new machine: the Windows faces above, then the PostScript name of every
// face that no face and no substitute has as its name already.
std::vector<Substitution> MachineSubstitutes(const std::vector<Substitution>& postScript,
                                             const std::vector<std::u16string>& faceNames) {
  std::vector<Substitution> substitutes;
  auto taken = [&](const std::u16string& name) {
    for (const Substitution& substitute : substitutes)
      if (EqualNoCase(substitute.face, name)) return true;
    for (const std::u16string& face : faceNames)
      if (EqualNoCase(face, name)) return true;
    return false;
  };
  for (const Substitute& substitute : kDefaultSubstitutes)
    substitutes.push_back({substitute.face, substitute.with});
  for (const Substitution& substitute : postScript)
    if (!taken(substitute.face)) substitutes.push_back(substitute);
  return substitutes;
}

// Whether the key holds any value.
bool HasValues(HKEY key) {
  DWORD values = 0;
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         values > 0;
}

bool WriteRegistration() {
  return InRootTransaction([](sqlite3*) {
    Key fonts;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, fonts.Out(), &disposition) != ERROR_SUCCESS)
      return false;
    if (HasValues(fonts.get())) return true;  // another process was first
    std::vector<Substitution> postScript;
    std::vector<std::u16string> faceNames;
    for (const std::u16string& file : FontDirectoryFiles()) {
      FileNames names = NamesOfFile(file);
      if (!names.registration.empty() && !SetString(fonts.get(), names.registration, file))
        return false;
      for (Substitution& name : names.postScript) {
        faceNames.push_back(name.with);
        postScript.push_back(std::move(name));
      }
    }
    Key substitutes;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSubstitutesKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, substitutes.Out(), &disposition) != ERROR_SUCCESS)
      return false;
    if (disposition != REG_CREATED_NEW_KEY) return true;
    for (const Substitution& substitute : MachineSubstitutes(postScript, faceNames))
      if (!SetString(substitutes.get(), substitute.face, substitute.with)) return false;
    return true;
  });
}

// The string values of a key in their order, as name and data, read in one transaction.
std::vector<std::pair<std::u16string, std::u16string>> StringValues(const char16_t* path) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  std::vector<registry::StoredValue> stored;
  if (registry::ReadKeyValues(HKEY_LOCAL_MACHINE, path, &stored) != ERROR_SUCCESS) return values;
  for (registry::StoredValue& value : stored) {
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) continue;
    std::u16string text(reinterpret_cast<const char16_t*>(value.data.data()),
                        value.data.size() / sizeof(char16_t));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    values.emplace_back(std::move(value.name), std::move(text));
  }
  return values;
}

// What the machine's two font keys held when last read, kept for the process: the font files,
// and the substitutes as bare face name ("Face" of "Face,charset") and bare target.
struct Registration {
  std::vector<std::u16string> files;
  std::vector<Substitution> substitutes;
  bool operator==(const Registration& other) const {
    if (files != other.files || substitutes.size() != other.substitutes.size()) return false;
    for (size_t at = 0; at < substitutes.size(); ++at)
      if (substitutes[at].face != other.substitutes[at].face ||
          substitutes[at].with != other.substitutes[at].with)
        return false;
    return true;
  }
};

std::u16string BeforeComma(std::u16string_view text) {
  size_t comma = text.find(u',');
  return std::u16string(comma == std::u16string_view::npos ? text : text.substr(0, comma));
}

// The registration as the registry holds it now; a machine without one gets it first.
Registration ReadRegistration() {
  Key existing;
  bool registered = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_READ, existing.Out()) ==
                        ERROR_SUCCESS &&
                    HasValues(existing.get());
  if (!registered) WriteRegistration();
  Registration registration;
  for (auto& [name, file] : StringValues(kFontsKey))
    if (!file.empty()) registration.files.push_back(file);
  for (auto& [face, with] : StringValues(kSubstitutesKey))
    registration.substitutes.push_back({BeforeComma(face), BeforeComma(with)});
  return registration;
}

// The stamps of the two font keys now; false when they cannot be read.
bool ReadFontKeyStamps(std::vector<registry::KeyStamp>* stamps) {
  return registry::ReadKeyStamps(HKEY_LOCAL_MACHINE, {kFontsKey, kSubstitutesKey}, stamps) ==
         ERROR_SUCCESS;
}

// The registration kept, with the root, the database stamp, this process's registry writes and
// the font keys' stamps it was read at. When the database stamp moves by commits of this process
// alone (the spooler's, a job's) and none of them wrote to the registry, it holds as it is; when
// it moves otherwise, the keys' stamps are looked at, and the registration is read again only
// when they moved too. When what it holds then differs, the engine's faces are asked again.
struct KeptRegistration {
  std::mutex lock;
  std::string root;
  RootStamp stamp;
  std::uint64_t registryWrites = 0;
  std::vector<registry::KeyStamp> keys;
  bool kept = false;
  std::shared_ptr<const Registration> registration;
};

KeptRegistration& Kept() {
  static KeptRegistration* kept = new KeptRegistration;  // used by exit-time code
  return *kept;
}

std::shared_ptr<const Registration> CurrentRegistration() {
  KeptRegistration& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  std::string root = RootDirectory();
  // Counted before the stamp is read, so that a write under way shows in one or the other.
  std::uint64_t registryWrites = registry::RegistryWritesOfProcess();
  RootStamp stamp;
  bool stamped = ReadRootStamp(&stamp);
  bool same = kept.kept && stamped && kept.root == root;
  if (same && kept.stamp == stamp) return kept.registration;
  if (same && stamp.connection == kept.stamp.connection &&
      stamp.dataVersion == kept.stamp.dataVersion && registryWrites == kept.registryWrites) {
    kept.stamp = stamp;
    return kept.registration;
  }
  // Read after the database stamp, so that a commit in between shows in one or the other.
  std::vector<registry::KeyStamp> keys;
  bool keysRead = stamped && ReadFontKeyStamps(&keys);
  if (same && keysRead && keys == kept.keys) {
    kept.stamp = stamp;
    kept.registryWrites = registryWrites;
    return kept.registration;
  }
  // Kept with the stamps read before it: what is read is at least as new as they are, and any
  // write since (a registration written just now too) moves them, so that the next use reads
  // the keys again.
  auto registration = std::make_shared<const Registration>(ReadRegistration());
  // The first read of a root is no change: the faces are read from it for the first time.
  bool changed = kept.registration && kept.root == root && !(*kept.registration == *registration);
  kept.registration = registration;
  kept.root = root;
  kept.stamp = stamp;
  kept.registryWrites = registryWrites;
  kept.keys = keys;
  // Inside a caller's transaction what is read may yet be rolled back: it is not kept. Nor is
  // a registration of no font, written before the Fonts directory had any: the next use looks
  // at the directory again.
  kept.kept = stamped && keysRead && !registration->files.empty();
  if (changed) NoteFontFacesChanged();
  return registration;
}

}  // namespace

std::vector<std::u16string> RegisteredFontFiles() { return CurrentRegistration()->files; }

bool RefreshFontRegistration() {
  ULONG before = FontFacesGeneration();
  CurrentRegistration();
  return FontFacesGeneration() != before;
}

std::u16string SubstituteFaceName(std::u16string_view name) {
  std::shared_ptr<const Registration> registration = CurrentRegistration();
  for (const Substitution& substitute : registration->substitutes)
    if (EqualNoCase(substitute.face, name)) return substitute.with;
  return std::u16string(name);
}

}  // namespace platform::engine
