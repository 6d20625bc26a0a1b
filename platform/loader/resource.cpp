// Resources: the index of a module's standard 32-bit .res image, and the kernel32 and engine
// services that find and load them.
//
// A .res image is a run of entries, each DWORD aligned: DataSize, HeaderSize, the type and the
// name (0xFFFF and a number, or a null-terminated UTF-16 string, then padding to a DWORD),
// DataVersion, MemoryFlags (WORD), LanguageId (WORD), Version and Characteristics, then DataSize
// bytes of data. The image begins with an empty entry.
#include <winddi.h>

#include <cstring>

#include <platform/fault-injection.h>
#include <platform/root-settings.h>

#include "base/base-internal.h"
#include "loader/loader-private.h"

namespace platform {
namespace {

constexpr size_t kFixedHeaderTail = 16;  // DataVersion .. Characteristics

// Reads a type or name at `offset`, not past `end`; advances `offset`.
bool ReadIdField(const BYTE* image, size_t end, size_t* offset, ResourceId* id) {
  if (*offset + 2 > end) return false;
  if (ReadWord(image + *offset) == 0xFFFF) {
    if (*offset + 4 > end) return false;
    id->number = ReadWord(image + *offset + 2);
    *offset += 4;
    return true;
  }
  for (;;) {
    if (*offset + 2 > end) return false;
    char16_t c = static_cast<char16_t>(ReadWord(image + *offset));
    *offset += 2;
    if (c == 0) break;
    id->text += c;
  }
  return !id->text.empty();
}

// The languages tried, in order, when a caller names none.
std::vector<WORD> DefaultLanguages() {
  WORD user = static_cast<WORD>(GetRootSettingNumber("LocaleId", 1033));
  return {LANG_NEUTRAL, user, static_cast<WORD>(MAKELANGID(PRIMARYLANGID(user), SUBLANG_NEUTRAL)),
          static_cast<WORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
          static_cast<WORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL))};
}

}  // namespace

bool ResourceId::FromPointer(LPCWSTR value, ResourceId* id) {
  *id = ResourceId();
  if (IS_INTRESOURCE(value)) {
    id->number = LOWORD(reinterpret_cast<ULONG_PTR>(value));
    return id->number != 0;
  }
  std::u16string_view text(value);
  if (text.empty()) return false;
  if (text[0] == u'#') {  // "#123" names resource 123
    DWORD number = 0;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9' || number > 0xFFFF) return false;
      number = number * 10 + static_cast<DWORD>(c - u'0');
    }
    id->number = static_cast<WORD>(number);
    return text.size() > 1 && number <= 0xFFFF && number != 0;
  }
  id->text = text;
  return true;
}

bool ResourceId::Matches(const ResourceId& other) const {
  if (text.empty() != other.text.empty()) return false;
  return text.empty() ? number == other.number : EqualNoCase(text, other.text);
}

bool ResourceIndex::Build(const BYTE* image, size_t size) {
  entries_.clear();
  std::vector<ResourceEntry> entries;
  size_t offset = 0;
  while (offset + 8 <= size) {
    DWORD dataSize = ReadDword(image + offset);
    DWORD headerSize = ReadDword(image + offset + 4);
    if (headerSize < 8 || headerSize > size - offset || dataSize > size - offset - headerSize)
      return false;
    size_t headerEnd = offset + headerSize;
    size_t field = offset + 8;
    ResourceEntry entry;
    bool named = ReadIdField(image, headerEnd, &field, &entry.type) &&
                 ReadIdField(image, headerEnd, &field, &entry.name);
    field = AlignToDword(field);
    if (named && field + kFixedHeaderTail <= headerEnd) {
      entry.language = ReadWord(image + field + 6);
      entry.data = image + headerEnd;
      entry.size = dataSize;
      entries.push_back(std::move(entry));
    } else if (dataSize != 0) {
      return false;  // only the leading empty entry may lack a type and a name
    }
    offset = AlignToDword(headerEnd + dataSize);
  }
  entries_ = std::move(entries);
  return true;
}

const ResourceEntry* ResourceIndex::Find(const ResourceId& type, const ResourceId& name,
                                         WORD language) const {
  // The entries of that type and name, in the index's order, are looked through again for each
  // language asked for rather than gathered: strings are loaded at every conversion of settings.
  bool typeFound = false;
  const ResourceEntry* first = nullptr;
  size_t named = 0;
  for (const ResourceEntry& entry : entries_) {
    if (!entry.type.Matches(type)) continue;
    typeFound = true;
    if (entry.name.Matches(name)) {
      if (!first) first = &entry;
      ++named;
    }
  }
  if (!first) {
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  auto inLanguage = [&](WORD wanted) -> const ResourceEntry* {
    for (const ResourceEntry& entry : entries_)
      if (entry.language == wanted && entry.type.Matches(type) && entry.name.Matches(name))
        return &entry;
    return nullptr;
  };
  if (language != LANG_NEUTRAL) {
    for (WORD wanted :
         {language, static_cast<WORD>(MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL)),
          static_cast<WORD>(LANG_NEUTRAL)})
      if (const ResourceEntry* entry = inLanguage(wanted)) return entry;
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
  }
  // One entry is the answer in any language, and a neutral one comes first: the user's
  // language is read from the root only when the choice depends on it.
  if (named == 1) return first;
  if (const ResourceEntry* entry = inLanguage(LANG_NEUTRAL)) return entry;
  for (WORD wanted : DefaultLanguages())
    if (const ResourceEntry* entry = inLanguage(wanted)) return entry;
  return first;
}

bool ResourceIndex::Holds(const ResourceEntry* entry) const {
  if (entries_.empty() || !entry) return false;
  const ResourceEntry* first = entries_.data();
  return entry >= first && entry < first + entries_.size();
}

const ResourceEntry* FindModuleResource(const Module& module, LPCWSTR type, LPCWSTR name,
                                        WORD language) {
  ResourceId typeId, nameId;
  if (!ResourceId::FromPointer(type, &typeId)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!ResourceId::FromPointer(name, &nameId)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (module.resources.Empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return module.resources.Find(typeId, nameId, language);
}

ResourceBytes FindResourceBytes(HMODULE handle, LPCWSTR name, LPCWSTR type) {
  auto module = ModuleFromHandle(handle);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  const ResourceEntry* entry = FindModuleResource(*module, type, name, LANG_NEUTRAL);
  return entry ? ResourceBytes{entry->data, entry->size} : ResourceBytes{};
}

}  // namespace platform

using namespace platform;

namespace {

HRSRC FindResourceIn(HMODULE hModule, LPCWSTR type, LPCWSTR name, WORD language) {
  auto module = ModuleFromHandle(hModule);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const ResourceEntry* entry = FindModuleResource(*module, type, name, language);
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

// The entry behind an HRSRC of a module; null with the last error set when it is not one.
const ResourceEntry* EntryOf(HMODULE hModule, HRSRC hResInfo) {
  auto module = ModuleFromHandle(hModule);
  auto* entry = reinterpret_cast<const ResourceEntry*>(hResInfo);
  if (!module || !module->resources.Holds(entry)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return entry;
}

}  // namespace

extern "C" HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  return FindResourceIn(hModule, lpType, lpName, LANG_NEUTRAL);
}

extern "C" HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                        WORD wLanguage) {
  return FindResourceIn(hModule, lpType, lpName, wLanguage);
}

// A loaded resource is its data: it lives as long as its module stays loaded.
extern "C" HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const ResourceEntry* entry = EntryOf(hModule, hResInfo);
  if (entry && platform::InjectedFault(platform::FaultSite::ResourceLoad)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return entry ? reinterpret_cast<HGLOBAL>(const_cast<BYTE*>(entry->data)) : nullptr;
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

extern "C" DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const ResourceEntry* entry = EntryOf(hModule, hResInfo);
  return entry ? entry->size : 0;
}

// Resources are freed with their module; FreeResource answers FALSE as the platform does.
extern "C" BOOL WINAPI FreeResource(HGLOBAL hResData) { return FALSE; }

extern "C" PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  if (pulSize) *pulSize = 0;
  if (!h || iName <= 0 || iName > 0xFFFF || iType <= 0 || iType > 0xFFFF) return nullptr;
  auto module = LookupHandleAs<Module>(h, HandleKind::Module);
  if (!module) return nullptr;
  const ResourceEntry* entry =
      FindModuleResource(*module, MAKEINTRESOURCEW(iType), MAKEINTRESOURCEW(iName), LANG_NEUTRAL);
  if (!entry) return nullptr;
  if (pulSize) *pulSize = entry->size;
  return const_cast<BYTE*>(entry->data);
}
