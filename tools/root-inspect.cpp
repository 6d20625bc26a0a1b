// Looks at a platform root from the command line: its registry, keys and typed values, and its
// settings. Reads only.
//   velmar-inspect registry --root DIR [KEY]   every key and value under KEY (default: all)
//   velmar-inspect settings --root DIR [--printer NAME]
//                                              the root's settings, stored and default, and a
//                                              printer's stored settings field by field
#include <sys/stat.h>
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/text.h>

#include "settings/settings-field-list.h"
#include "settings/storage.h"
#include "tools/driver-set.h"
#include "tools/setting-names.h"

namespace {

using platform::Utf16ToUtf8;

constexpr size_t kMaxBytesShown = 64;

struct Hive {
  const char16_t* name;
  const char16_t* shortName;
  HKEY key;
};
const Hive kHives[] = {
    {u"HKEY_LOCAL_MACHINE", u"HKLM", HKEY_LOCAL_MACHINE},
    {u"HKEY_CURRENT_USER", u"HKCU", HKEY_CURRENT_USER},
    {u"HKEY_CLASSES_ROOT", u"HKCR", HKEY_CLASSES_ROOT},
};
// Listed when no key is named: HKEY_CLASSES_ROOT is part of HKEY_LOCAL_MACHINE.
constexpr size_t kListedHives = 2;

struct TypeName {
  DWORD type;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {REG_NONE, "REG_NONE"},
    {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},
    {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, "REG_LINK"},
    {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_RESOURCE_LIST, "REG_RESOURCE_LIST"},
    {REG_FULL_RESOURCE_DESCRIPTOR, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {REG_RESOURCE_REQUIREMENTS_LIST, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {REG_QWORD, "REG_QWORD"},
};

std::string TypeText(DWORD type) {
  for (const TypeName& name : kTypeNames)
    if (name.type == type) return name.name;
  char text[32];
  snprintf(text, sizeof text, "type 0x%X", type);
  return text;
}

std::string Quoted(std::u16string_view text) { return tools::QuotedText(text); }

std::string HexBytes(const std::vector<BYTE>& data) {
  std::string out;
  for (size_t i = 0; i < data.size() && i < kMaxBytesShown; ++i) {
    char byte[4];
    snprintf(byte, sizeof byte, "%02x", data[i]);
    if (i) out += ' ';
    out += byte;
  }
  if (data.size() > kMaxBytesShown) out += " ...";
  return out;
}

// The UTF-16 text of string data (an odd last byte is no character).
std::u16string TextOf(const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
  return text;
}

// A string up to its terminator, or the end of the data when it has none.
std::u16string FirstString(const std::vector<BYTE>& data) {
  std::u16string text = TextOf(data);
  return text.substr(0, text.find(u'\0'));
}

// The strings of a list, up to the empty one that ends it.
std::vector<std::u16string> StringList(const std::vector<BYTE>& data) {
  std::u16string text = TextOf(data);
  std::vector<std::u16string> strings;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\0', start);
    if (end == start) break;
    if (end == std::u16string::npos) end = text.size();
    strings.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return strings;
}

// A number of 4 or 8 bytes, in hexadecimal and decimal.
std::string NumberText(const std::vector<BYTE>& data, bool bigEndian) {
  unsigned long long value = 0;
  for (size_t i = 0; i < data.size(); ++i)
    value |= static_cast<unsigned long long>(data[i]) << 8 * (bigEndian ? data.size() - 1 - i : i);
  char text[64];
  snprintf(text, sizeof text, "0x%0*llx (%llu)", static_cast<int>(data.size() * 2), value, value);
  return text;
}

std::string DataText(DWORD type, const std::vector<BYTE>& data) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_LINK:
      if (data.empty()) break;
      return Quoted(FirstString(data));
    case REG_MULTI_SZ: {
      if (data.empty()) break;
      std::string out;
      for (const std::u16string& text : StringList(data))
        out += (out.empty() ? "" : ", ") + Quoted(text);
      return out.empty() ? "(no strings)" : out;
    }
    case REG_DWORD:
      if (data.size() == 4) return NumberText(data, false);
      break;
    case REG_DWORD_BIG_ENDIAN:
      if (data.size() == 4) return NumberText(data, true);
      break;
    case REG_QWORD:
      if (data.size() == 8) return NumberText(data, false);
      break;
  }
  if (data.empty()) return "(no data)";
  char size[32];
  snprintf(size, sizeof size, " (%zu %s)", data.size(), data.size() == 1 ? "byte" : "bytes");
  return HexBytes(data) + size;
}

LSTATUS PrintValues(HKEY key) {
  std::vector<WCHAR> name;
  std::vector<BYTE> data;
  for (DWORD index = 0;;) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LSTATUS result = name.empty() ? ERROR_MORE_DATA
                                  : RegEnumValueW(key, index, name.data(), &nameLength, nullptr,
                                                  &type, data.data(), &size);
    if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (result == ERROR_MORE_DATA) {
      // Buffers for the longest name and data, which another process may just have made longer.
      DWORD maxName = 0, maxData = 0;
      result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                &maxName, &maxData, nullptr, nullptr);
      if (result) return result;
      name.resize(maxName + 1);
      data.resize(maxData);
      continue;
    }
    if (result) return result;
    std::u16string valueName(name.data(), nameLength);
    std::vector<BYTE> bytes(data.begin(), data.begin() + size);
    printf("  %s = %s %s\n", valueName.empty() ? "(Default)" : Utf16ToUtf8(valueName).c_str(),
           TypeText(type).c_str(), DataText(type, bytes).c_str());
    ++index;
  }
}

// Prints a key, its values and then every key below it. A key that another process deletes
// meanwhile is left out.
LSTATUS PrintTree(HKEY key, const std::u16string& path) {
  printf("[%s]\n", Utf16ToUtf8(path).c_str());
  if (LSTATUS result = PrintValues(key)) return result;
  WCHAR name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    LSTATUS result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (result) return result;
    std::u16string subkeyName(name, length);
    HKEY subkey = nullptr;
    result = RegOpenKeyExW(key, subkeyName.c_str(), 0, KEY_READ, &subkey);
    if (result == ERROR_FILE_NOT_FOUND) continue;
    if (result == ERROR_SUCCESS) result = PrintTree(subkey, path + u"\\" + subkeyName);
    RegCloseKey(subkey);
    if (result && result != ERROR_KEY_DELETED) return result;
  }
}

int Listed(LSTATUS result) {
  if (result) fprintf(stderr, "velmar: the registry cannot be read (error %d)\n", result);
  return result ? 1 : 0;
}

int ListRegistry(const std::string& keyArgument) {
  if (keyArgument.empty()) {
    LSTATUS result = ERROR_SUCCESS;
    for (size_t i = 0; i < kListedHives && !result; ++i)
      result = PrintTree(kHives[i].key, kHives[i].name);
    return Listed(result);
  }
  std::u16string path = platform::Utf8ToUtf16(keyArgument);
  size_t slash = path.find(u'\\');
  std::u16string hiveName = path.substr(0, slash);
  std::u16string subkey = slash == std::u16string::npos ? u"" : path.substr(slash + 1);
  while (!subkey.empty() && subkey.back() == u'\\') subkey.pop_back();
  for (const Hive& hive : kHives) {
    if (!platform::EqualNoCase(hiveName, hive.name) &&
        !platform::EqualNoCase(hiveName, hive.shortName))
      continue;
    HKEY key = nullptr;
    LSTATUS result = RegOpenKeyExW(hive.key, subkey.c_str(), 0, KEY_READ, &key);
    if (result) {
      fprintf(stderr, "velmar: no key %s (error %d)\n", keyArgument.c_str(), result);
      return 1;
    }
    result = PrintTree(key, subkey.empty() ? hive.name : hive.name + (u"\\" + subkey));
    RegCloseKey(key);
    return Listed(result);
  }
  fprintf(stderr,
          "velmar: %s is in no hive (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT "
          "or HKLM, HKCU, HKCR)\n",
          keyArgument.c_str());
  return 1;
}

bool HasDefault(const std::string& name) {
  for (const platform::RootSettingDefault& setting : platform::kRootSettingDefaults)
    if (name == setting.name) return true;
  return false;
}

// The settings the platform reads, stored or default, then the others stored on the root.
int ListSettings() {
  std::vector<platform::StoredRootSetting> stored = platform::StoredRootSettings();
  for (const platform::RootSettingDefault& setting : platform::kRootSettingDefaults) {
    const platform::StoredRootSetting* set = nullptr;
    for (const platform::StoredRootSetting& candidate : stored)
      if (candidate.name == setting.name) set = &candidate;
    printf("%s = %s%s\n", setting.name, Utf16ToUtf8(set ? set->value : setting.value).c_str(),
           set ? "" : " (default)");
  }
  for (const platform::StoredRootSetting& setting : stored)
    if (!HasDefault(setting.name))
      printf("%s = %s\n", setting.name.c_str(), Utf16ToUtf8(setting.value).c_str());
  return 0;
}

// The language module and the driver module of the installed set, whose strings name the
// choices of the settings (null when the set is not installed in the root).
struct ChoiceModules {
  HMODULE language = nullptr;
  HMODULE driver = nullptr;
};
ChoiceModules choiceModules;

void LoadChoiceModules() {
  choiceModules.language = LoadLibraryExW(tools::DriverDirectoryPath(u"VelmarL.DLL").c_str(),
                                          nullptr, LOAD_LIBRARY_AS_DATAFILE);
  choiceModules.driver = LoadLibraryExW(tools::DriverDirectoryPath(u"VelmarU.DLL").c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE);
}

// What a field takes: its type and, for a field a list of the property sheets holds, the
// list's choices by their names.
std::string FieldTakes(const SettingsFieldDefinition& field) {
  std::vector<tools::SettingChoice> choices =
      tools::SettingsFieldChoices(field, choiceModules.language, choiceModules.driver);
  if (choices.empty()) return tools::SettingsFieldTypeText(field);
  return "one of " + tools::SettingChoiceList(choices);
}

// The fields of `region` that `bytes` holds whole, one line each, from the field table; the
// fields after a text area's first are in its text. Bytes beyond the fields are counted.
void PrintFields(SettingsFieldRegion region, const BYTE* bytes, size_t size, size_t from = 0) {
  size_t end = 0;
  for (const SettingsFieldDefinition& field : kSettingsFieldList) {
    if (field.region != region || field.offset < from) continue;
    size_t fieldEnd = field.offset + size_t(field.defaultValue.textAreaFields
                                                ? field.defaultValue.textAreaFields * sizeof(LONG)
                                                : field.size);
    if (fieldEnd > size) break;
    end = field.offset + size_t(field.size);
    if (field.defaultValue.inTextArea) continue;
    printf("  %s = %s  (%s)\n", field.name,
           tools::SettingsFieldValueText(field, bytes + field.offset).c_str(),
           FieldTakes(field).c_str());
  }
  if (size > end && end) printf("  (%zu more bytes, the add-on modules' parts)\n", size - end);
}

// The names of the root's printers, quoted and separated by commas.
std::string PrinterNames() {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> block(needed);
  if (!needed ||
      !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, block.data(), needed, &needed, &count))
    return std::string();
  std::string names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_1W*>(block.data());
  for (DWORD i = 0; i < count; ++i)
    names += (names.empty() ? "" : ", ") + Quoted(printers[i].pName ? printers[i].pName : u"");
  return names;
}

// A printer's stored settings: its PRINTER_INFO_2 (with the DEVMODE) and the printer part its
// properties keep in printer data (empty when none is stored).
struct StoredPrinterSettings {
  std::u16string name;
  std::vector<BYTE> info;
  std::vector<BYTE> part;
};

// False, with a message, when the printer does not exist or cannot be read.
bool ReadPrinterSettings(const std::u16string& name, StoredPrinterSettings* stored) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &defaults)) {
    std::string names = PrinterNames();
    fprintf(stderr, "velmar: the root has no printer %s (%s)\n", Quoted(name).c_str(),
            names.empty() ? "it has none" : ("its printers: " + names).c_str());
    return false;
  }
  stored->name = name;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  stored->info.resize(needed);
  bool read = needed && GetPrinterW(printer, 2, stored->info.data(), needed, &needed);
  DWORD error = GetLastError();
  DWORD partSize = 0;
  if (read && ReadChunkedPrinterData(printer, &partSize, nullptr, 0)) {
    stored->part.resize(partSize);
    if (!ReadChunkedPrinterData(printer, nullptr, stored->part.data(), partSize))
      stored->part.clear();
  }
  ClosePrinter(printer);
  if (!read)
    fprintf(stderr, "velmar: the printer %s cannot be read (error %u)\n", Quoted(name).c_str(),
            static_cast<unsigned>(error));
  return read;
}

// The DEVMODE's public fields, the driver's private fields when the DEVMODE has the driver's
// layout, then the printer part.
void ListPrinterSettings(const StoredPrinterSettings& stored) {
  const std::string name = Quoted(stored.name);
  const DEVMODEW* devMode = reinterpret_cast<const PRINTER_INFO_2W*>(stored.info.data())->pDevMode;
  printf("[printer %s: DEVMODE]\n", name.c_str());
  if (!devMode) {
    printf("  (none stored)\n");
  } else {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devMode);
    size_t publicSize = devMode->dmSize < sizeof(DEVMODEW) ? devMode->dmSize : sizeof(DEVMODEW);
    PrintFields(kInDevmodeRegion, bytes, publicSize);
    if (devMode->dmSize != sizeof(DEVMODEW) ||
        size_t(devMode->dmDriverExtra) < kModelDevmodeSize - sizeof(DEVMODEW))
      printf("  (%u driver bytes, not in this driver's layout)\n",
             static_cast<unsigned>(devMode->dmDriverExtra));
    else
      PrintFields(kInDevmodeRegion, bytes, size_t(devMode->dmSize) + devMode->dmDriverExtra,
                  sizeof(DEVMODEW));
  }
  printf("[printer %s: printer part]\n", name.c_str());
  if (stored.part.empty())
    printf("  (none stored: the model's defaults apply)\n");
  else
    PrintFields(kInPrinterPart, stored.part.data(), stored.part.size());
}

constexpr char kRegistryHelp[] =
    "usage: ./velmar registry --root DIR [KEY]\n"
    "Lists the keys and typed values of a platform root's registry under KEY\n"
    "(HKEY_LOCAL_MACHINE\\..., HKLM\\..., HKCU\\..., HKCR\\...; without KEY both hives).\n";
constexpr char kSettingsHelp[] =
    "usage: ./velmar settings --root DIR [--printer NAME]\n"
    "Lists a platform root's settings, stored and default; with --printer also the printer's\n"
    "stored settings, every field of the model's field table by name: its DEVMODE's public and\n"
    "private fields, then its printer part, each with its value and what it takes (its type, or\n"
    "the choices the property sheets give it, by their names). ./velmar print --set NAME=VALUE\n"
    "sets a DEVMODE field of a job by that name.\n";

int Usage(const std::string& command = std::string()) {
  if (command == "settings")
    fputs("usage: ./velmar settings --root DIR [--printer NAME]\n", stderr);
  else if (command == "registry")
    fputs("usage: ./velmar registry --root DIR [KEY]\n", stderr);
  else
    fputs(
        "usage: ./velmar registry --root DIR [KEY]\n"
        "       ./velmar settings --root DIR [--printer NAME]\n",
        stderr);
  fprintf(stderr, "velmar: see ./velmar %s --help\n",
          command == "registry" ? "registry" : "settings");
  return 2;
}

bool IsRoot(const std::string& directory) {
  struct stat info;
  return stat((directory + "/drive_c").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::string root;
  std::string printer;
  bool printerGiven = false;
  std::vector<std::string> operands;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fputs(command == "registry" ? kRegistryHelp : kSettingsHelp, stdout);
      return 0;
    }
    if (strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      root = argv[++i];
    } else if (strcmp(argv[i], "--printer") == 0 && i + 1 < argc) {
      printer = argv[++i];
      printerGiven = true;
    } else if (argv[i][0] == '-') {
      return Usage(command);
    } else {
      operands.push_back(argv[i]);
    }
  }
  bool registry = command == "registry" && operands.size() <= 1 && !printerGiven;
  bool settings = command == "settings" && operands.empty();
  if (root.empty() || (!registry && !settings)) return Usage(command);

  std::string error;
  if (!IsRoot(root)) {
    fprintf(stderr, "velmar: %s is no platform root (it has no drive_c)\n", root.c_str());
    return 1;
  }
  if (!platform::OpenRoot(root, &error)) {
    fprintf(stderr, "velmar: %s\n", error.c_str());
    return 1;
  }
  if (registry) return ListRegistry(operands.empty() ? std::string() : operands[0]);
  // The printer is read first, so that a missing one lists nothing.
  StoredPrinterSettings stored;
  if (printerGiven && !ReadPrinterSettings(platform::Utf8ToUtf16(printer), &stored)) return 1;
  if (int status = ListSettings()) return status;
  if (printerGiven) {
    LoadChoiceModules();
    ListPrinterSettings(stored);
  }
  return 0;
}
