// The spooler's access to its keys: typed values read and written through the registry API, so
// that driver code reading the same keys with the Reg* calls sees what the spooler wrote.
#include <cstring>

#include <platform/text.h>

#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

// A REG_SZ value's bytes as text, without its terminator.
std::u16string TextOfBytes(const std::string& bytes) {
  // An odd last byte is dropped by the halving: 5 bytes give 2 characters. The copy goes through
  // memcpy because the value arrives as plain bytes.
  std::u16string text(bytes.size() / 2, u'\0');
  memcpy(text.data(), bytes.data(), text.size() * 2);
  // Text ends at the first zero, wherever it stands; a value stored without a terminator is kept
  // whole.
  size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

DWORD NumberOfBytes(const std::string& bytes, DWORD fallback) {
  // The size is the sole test, so a value of another type with exactly four bytes also reads as a
  // number, and any other length gives the fallback.
  if (bytes.size() != sizeof(DWORD)) return fallback;
  DWORD value;
  memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

// Call this on an object that holds no key yet: the new handle replaces key_, and the destructor
// closes just the one held last.
LSTATUS RegistryKey::Open(const std::u16string& path, REGSAM access) {
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key_);
}

// Opens the key when it already exists and creates it, with any missing parents, when it doesn't;
// the caller isn't told which happened.
LSTATUS RegistryKey::Create(const std::u16string& path) {
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &key_, nullptr);
}

LSTATUS RegistryKey::Open(const RegistryKey& parent, const char16_t* subkey, REGSAM access) {
  return RegOpenKeyExW(parent.key_, subkey, 0, access, &key_);
}

LSTATUS RegistryKey::Create(const RegistryKey& parent, const char16_t* subkey) {
  return RegCreateKeyExW(parent.key_, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, &key_, nullptr);
}

// Asks for the size first, then for the data. The value's type isn't requested, so the typed
// readers built on this judge by the bytes alone.
bool RegistryKey::Bytes(const char16_t* name, std::string* bytes) const {
  DWORD size = 0;
  if (RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  bytes->assign(size, '\0');
  // A value that grew since the size query no longer fits and makes this fail; by then *bytes has
  // already been overwritten.
  if (RegQueryValueExW(key_, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(bytes->data()),
                       &size) != ERROR_SUCCESS)
    return false;
  // The second call sets size to what it really copied, which is less if the value shrank in
  // between.
  bytes->resize(size);
  return true;
}

std::u16string RegistryKey::String(const char16_t* name) const {
  std::string bytes;
  if (!Bytes(name, &bytes)) return {};
  return TextOfBytes(bytes);
}

std::vector<std::u16string> RegistryKey::StringList(const char16_t* name) const {
  std::string bytes;
  std::vector<std::u16string> list;
  if (!Bytes(name, &bytes)) return list;
  std::u16string text(bytes.size() / 2, u'\0');
  memcpy(text.data(), bytes.data(), text.size() * 2);
  size_t start = 0;
  // The characters a 0 b c 0 0 give "a" (0 to 1) and "bc" (2 to 4); at 5 the string is empty,
  // which ends the list.
  while (start < text.size()) {
    size_t end = text.find(u'\0', start);
    // Without a final zero the last string runs to the end of the data, and start then passes the
    // size and stops the loop.
    if (end == std::u16string::npos) end = text.size();
    if (end == start) break;
    list.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

DWORD RegistryKey::Number(const char16_t* name, DWORD fallback) const {
  std::string bytes;
  if (!Bytes(name, &bytes)) return fallback;
  return NumberOfBytes(bytes, fallback);
}

KeyValues::KeyValues(const RegistryKey& key) {
  // A failed read may leave some values behind; clearing them makes every lookup answer as for a
  // missing value.
  if (registry::ReadKeyValues(key.get(), nullptr, &values_) != ERROR_SUCCESS) values_.clear();
}

// The pointer refers into values_, so it is good only as long as this object lives.
const std::string* KeyValues::Find(const char16_t* name) const {
  for (const registry::StoredValue& value : values_)
    if (EqualNoCase(value.name, name)) return &value.data;
  return nullptr;
}

std::u16string KeyValues::String(const char16_t* name) const {
  const std::string* bytes = Find(name);
  return bytes ? TextOfBytes(*bytes) : std::u16string();
}

DWORD KeyValues::Number(const char16_t* name, DWORD fallback) const {
  const std::string* bytes = Find(name);
  return bytes ? NumberOfBytes(*bytes, fallback) : fallback;
}

bool KeyValues::Bytes(const char16_t* name, std::string* bytes) const {
  const std::string* found = Find(name);
  if (!found) return false;
  *bytes = *found;
  return true;
}

std::vector<std::u16string> RegistryKey::SubkeyNames() const {
  std::vector<std::u16string> names;
  WCHAR name[256];  // a key name has at most 255 characters
  for (DWORD index = 0;; ++index) {
    // The call overwrites length with the name's length without terminator, so the full capacity
    // must be set again for each index.
    DWORD length = 256;
    // Any error ends the loop, not just the end of the keys, so the names found so far are
    // returned.
    if (RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.emplace_back(name, length);
  }
  return names;
}

LSTATUS RegistryKey::SetString(const char16_t* name, const std::u16string& value) {
  // The size counts the terminator that c_str() supplies: "RAW" is stored as (3 + 1) * 2 = 8
  // bytes.
  return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

LSTATUS RegistryKey::SetStringList(const char16_t* name,
                                   const std::vector<std::u16string>& values) {
  std::u16string text;
  // Each string brings its own zero and one more closes the list, so "a" and "bc" take 6
  // characters. An empty string among them would end the list early for StringList.
  for (const std::u16string& value : values) text += value + u'\0';
  text += u'\0';
  return RegSetValueExW(key_, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * sizeof(char16_t)));
}

LSTATUS RegistryKey::SetNumber(const char16_t* name, DWORD value) {
  return RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

LSTATUS RegistryKey::SetBytes(const char16_t* name, const std::string& bytes) {
  return RegSetValueExW(key_, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

// RegDeleteKeyW refuses a key that still has subkeys, so the children go first, depth first. The
// names are collected and the handle closed before anything is deleted, since deleting during the
// enumeration would shift the indexes.
LSTATUS DeleteKeyTree(std::u16string_view path) {
  std::vector<std::u16string> subkeys;
  {
    RegistryKey key;
    if (LSTATUS result = key.Open(std::u16string(path), KEY_ENUMERATE_SUB_KEYS)) return result;
    subkeys = key.SubkeyNames();
  }
  std::u16string prefix = std::u16string(path) + u"\\";
  // The first failure stops the work; subkeys deleted before it stay deleted.
  for (const std::u16string& subkey : subkeys)
    if (LSTATUS result = DeleteKeyTree(prefix + subkey)) return result;
  std::u16string text(path);
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, text.c_str());
}

}  // namespace platform::spooler
