// The watermark list file's entries: read, counted, copied, deleted and seeded with the built-in
// watermarks, and the file hidden and registered as the printer's data file after each write.
// An empty file name (no documents folder) is never handed to the profile functions: reads find
// nothing and writes do nothing, so that no stray file is written.
#include <windows.h>

#include <algorithm>

#include "shared/model-descriptor.h"
#include "watermark/add-on-record-private.h"
#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"
#include "watermark/watermark-list.h"

namespace {

// "Item%d" with n.
struct ItemKey {
  explicit ItemKey(LONG n) { wsprintfW(text, u"Item%d", n); }
  WCHAR text[16];
};

// The section of the instance's model: its display name.
LPCWSTR ModelSection(const DriverInstance* instance) {
  return instance && instance->modelRow ? instance->modelRow->name : nullptr;
}

bool Usable(const DriverInstance* instance, LPCWSTR fileName) {
  return ModelSection(instance) && fileName && fileName[0];
}

// Entry n's value (kWatermarkValueChars characters); false when it is missing or empty.
bool ReadItemValue(LONG n, const DriverInstance* instance, LPCWSTR fileName, LPWSTR value) {
  value[0] = 0;
  if (!Usable(instance, fileName)) return false;
  GetPrivateProfileStringW(ModelSection(instance), ItemKey(n).text, u"", value,
                           kWatermarkValueChars, fileName);
  return value[0] != 0;
}

// The keys of the model's section (kWatermarkKeyListChars characters), each ended by a NUL, the
// list by another.
void ReadKeyList(const DriverInstance* instance, LPCWSTR fileName, LPWSTR keys) {
  keys[0] = keys[1] = 0;
  if (!Usable(instance, fileName)) return;
  GetPrivateProfileStringW(ModelSection(instance), nullptr, u"", keys, kWatermarkKeyListChars,
                           fileName);
}

// A list file that does not exist yet is started as UTF-16 with its byte-order mark, so that
// texts outside the ANSI code page survive the profile functions. False when the file neither
// exists nor could be started; a file whose mark could not be written is removed again, so that
// the profile functions never write an ANSI file in its place. `*created` tells whether this
// call made the file.
bool CreateUnicodeListFile(LPCWSTR fileName, bool* created = nullptr) {
  if (created) *created = false;
  HANDLE file =
      CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  const BYTE byteOrderMark[2] = {0xFF, 0xFE};
  DWORD written = 0;
  BOOL wrote = WriteFile(file, byteOrderMark, sizeof byteOrderMark, &written, nullptr);
  DWORD error = GetLastError();
  CloseHandle(file);
  if (wrote && written == sizeof byteOrderMark) {
    if (created) *created = true;
    return true;
  }
  DeleteFileW(fileName);
  SetLastError(wrote ? ERROR_WRITE_FAULT : error);
  return false;
}

// Entry n of `section` set to `value`, or removed without one: false when there is no file to
// write or the write failed (the file then holds what it held before: a file started for the
// entry is removed again).
bool WriteSectionItem(LONG n, LPCWSTR section, LPCWSTR fileName, LPCWSTR value) {
  if (!section || !fileName || !fileName[0]) return false;
  bool created = false;
  if (value && !CreateUnicodeListFile(fileName, &created)) return false;
  if (WritePrivateProfileStringW(section, ItemKey(n).text, value, fileName)) return true;
  if (created) {
    DWORD error = GetLastError();
    DeleteFileW(fileName);
    SetLastError(error);
  }
  return false;
}

bool WriteItemValue(LONG n, const DriverInstance* instance, LPCWSTR fileName, LPCWSTR value) {
  return WriteSectionItem(n, ModelSection(instance), fileName, value);
}

// Sets the file's hidden attribute; the attribute call's result, FALSE for a missing file.
BOOL HideListFile(LPCWSTR fileName) {
  DWORD attributes = GetFileAttributesW(fileName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (attributes & FILE_ATTRIBUTE_HIDDEN) return TRUE;
  return SetFileAttributesW(fileName, attributes | FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace

bool ReadWatermarkDefinition(LONG n, WatermarkDefinition* definition, DriverInstance* instance) {
  *definition = WatermarkDefinition{};
  if (!instance) return false;
  WCHAR fileName[kWatermarkPathChars];
  GetWatermarkListFileName(instance->languageModule, fileName, kWatermarkPathChars, instance,
                           nullptr);
  WCHAR value[kWatermarkValueChars];
  if (!ReadItemValue(n, instance, fileName, value)) return false;
  return ParseWatermarkDefinition(value, GetMaxTextSize(instance), definition);
}

bool ReadWatermarkText(LONG n, DriverInstance* instance, LPWSTR text, LPCWSTR fileName) {
  text[0] = 0;
  WCHAR value[kWatermarkValueChars];
  if (!ReadItemValue(n, instance, fileName, value)) return false;
  WatermarkDefinition definition;
  if (ParseWatermarkDefinition(value, GetMaxTextSize(instance), &definition))
    lstrcpyW(text, definition.text);
  return true;
}

LONG_PTR FillWatermarkNameList(HWND comboBox, DriverInstance* instance) {
  WCHAR fileName[kWatermarkPathChars];
  GetWatermarkListFileName(watermarkModule.languageModule, fileName, kWatermarkPathChars, instance,
                           nullptr);
  SendMessageW(comboBox, CB_RESETCONTENT, 0, 0);
  SendMessageW(comboBox, CB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(LoadWatermarkString(0, kNoWatermarkStringId)));
  WCHAR keys[kWatermarkKeyListChars];
  ReadKeyList(instance, fileName, keys);
  for (const WCHAR* key = keys; *key; key += lstrlenW(key) + 1) {
    WCHAR value[kWatermarkValueChars];
    GetPrivateProfileStringW(ModelSection(instance), key, u"", value, kWatermarkValueChars,
                             fileName);
    WatermarkDefinition definition;
    ParseWatermarkDefinition(value, GetMaxTextSize(instance), &definition);
    SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(definition.text));
  }
  return 1;
}

int CountWatermarkDefinitions(DriverInstance* instance, LPCWSTR fileName) {
  WCHAR keys[kWatermarkKeyListChars];
  ReadKeyList(instance, fileName, keys);
  int count = 0;
  for (const WCHAR* key = keys; *key; key += lstrlenW(key) + 1) ++count;
  return count;
}

BOOL CopyWatermarkDefinition(LONG from, LONG to, DriverInstance* instance,
                             CompleteDevmode* settings, LPCWSTR fileName) {
  // Without a file there is nothing to copy.
  if (!Usable(instance, fileName)) return TRUE;
  WCHAR value[kWatermarkValueChars];
  ReadItemValue(from, instance, fileName, value);
  if (!WriteItemValue(to, instance, fileName, value)) return FALSE;
  HideAndRegisterListFile(instance, settings, fileName);
  return TRUE;
}

BOOL DeleteWatermarkDefinition(LONG n, DriverInstance* instance, LPCWSTR fileName,
                               CompleteDevmode* settings) {
  if (!Usable(instance, fileName)) return TRUE;
  if (!WriteItemValue(n, instance, fileName, nullptr)) return FALSE;
  HideAndRegisterListFile(instance, settings, fileName);
  return TRUE;
}

bool SeedWatermarkSection(HMODULE languageModule, LPCWSTR section, LPCWSTR fileName) {
  if (!section || !fileName || !fileName[0]) return false;
  WCHAR value[kWatermarkValueChars];
  GetPrivateProfileStringW(section, ItemKey(1).text, u"", value, kWatermarkValueChars, fileName);
  if (value[0]) return false;
  bool written = false;
  for (LONG n = 1; n <= kMaxWatermarkEntries; ++n) {
    if (LoadStringW(languageModule, kFirstBuiltInWatermarkStringId + n - 1, value,
                    kWatermarkValueChars) <= 0)
      break;
    written = WriteSectionItem(n, section, fileName, value) || written;
  }
  if (written) HideListFile(fileName);
  return written;
}

void SeedDefaultWatermarkList(DriverInstance* instance, CompleteDevmode* settings) {
  if (!instance) return;
  WCHAR fileName[kWatermarkPathChars];
  GetWatermarkListFileName(watermarkModule.languageModule, fileName, kWatermarkPathChars, instance,
                           settings);
  if (SeedWatermarkSection(watermarkModule.languageModule, ModelSection(instance), fileName))
    HideAndRegisterListFile(instance, settings, fileName);
}

BOOL HideAndRegisterListFile(DriverInstance* instance, CompleteDevmode* settings,
                             LPCWSTR fileName) {
  if (!fileName || !fileName[0]) return FALSE;
  BOOL result = HideListFile(fileName);
  if (instance && instance->registerDataFile) return instance->registerDataFile(settings, fileName);
  return result;
}

namespace {

// VelmarL strings of the page's entries.
constexpr UINT kDeleteQuestionStringId = 19035;
constexpr UINT kMissingEntryStringId = 19062;  // the value of an entry that is not in the file
constexpr UINT kDefaultFaceStringId = 19061;
constexpr WCHAR kDefaultFace[] = u"Arial";
constexpr WCHAR kCustomColorSection[] = u"Custom Colors";
constexpr LONG kEmptyCharset = 1;  // DEFAULT_CHARSET
constexpr LONG kEmptySize = 72;

void EmptyDefinition(WatermarkDefinition* definition) {
  *definition = WatermarkDefinition{};
  definition->charset = kEmptyCharset;
  definition->size = kEmptySize;
  LPCWSTR face = LoadWatermarkString(1, kDefaultFaceStringId);
  lstrcpynW(definition->face, face[0] ? face : kDefaultFace, kWatermarkFaceChars + 1);
}

// "Color%d" with the index.
struct ColorKey {
  explicit ColorKey(int index) { wsprintfW(text, u"Color%d", index); }
  WCHAR text[16];
};

}  // namespace

void LoadWatermarkIntoPage(LONG n, WatermarkPageState* state, DriverInstance* instance) {
  WCHAR value[kWatermarkValueChars];
  if (!ReadItemValue(n, instance, state->listFile, value))
    lstrcpynW(value, LoadWatermarkString(1, kMissingEntryStringId), kWatermarkValueChars);
  WatermarkDefinition& definition = state->definition;
  if (!value[0] || !ParseWatermarkDefinition(value, GetMaxTextSize(instance), &definition))
    EmptyDefinition(&definition);
  if (state->greyscale) {
    LONG grey = (definition.red * 74 + definition.green * 155 + definition.blue * 27) >> 8;
    definition.red = definition.green = definition.blue = grey;
  }
  state->changed = 0;
}

BOOL WriteWatermarkDefinition(LONG n, WatermarkPageState* state, DriverInstance* instance,
                              CompleteDevmode* settings) {
  std::u16string value = FormatWatermarkDefinition(state->definition);
  state->changed = 0;
  if (!WriteItemValue(n, instance, state->listFile, value.c_str())) return FALSE;
  // The entry is written; the file's registration (already there after the first write) is no
  // part of the result.
  HideAndRegisterListFile(instance, settings, state->listFile);
  return TRUE;
}

LONG_PTR ConfirmDeleteWatermark(LONG n, DriverInstance* instance, HWND owner,
                                CompleteDevmode* settings) {
  WCHAR fileName[kWatermarkPathChars + 1];
  GetWatermarkListFileName(watermarkModule.languageModule, fileName, kWatermarkPathChars + 1,
                           instance, settings);
  LONG rows = CountWatermarkDefinitions(instance, fileName) + 1;
  // An entry past the list is none to delete.
  if (rows <= 1 || n <= 0 || n >= rows) return 0;
  WCHAR text[kWatermarkTextChars + 1];
  ReadWatermarkText(n, instance, text, fileName);
  if (MessageBoxW(owner, text, LoadWatermarkString(0, kDeleteQuestionStringId), MB_YESNO) != IDYES)
    return 0;
  LONG last = rows - 1;
  // The last entry is removed only once it stands in the deleted one's place.
  if (n != last && !CopyWatermarkDefinition(last, n, instance, settings, fileName)) return 0;
  return DeleteWatermarkDefinition(last, instance, fileName, settings) ? 1 : 0;
}

COLORREF ReadCustomColor(int index, const WatermarkPageState* state) {
  if (!state->listFile[0]) return 0;
  WCHAR value[kWatermarkValueChars];
  GetPrivateProfileStringW(kCustomColorSection, ColorKey(index).text, u"", value,
                           kWatermarkValueChars, state->listFile);
  if (!value[0]) return 0;
  BYTE parts[3] = {0, 0, 0};
  const WCHAR* at = value;
  for (BYTE& part : parts) {
    ULONG number = 0;
    for (; *at >= u'0' && *at <= u'9'; ++at)
      number = std::min<ULONG>(number * 10 + (*at - u'0'), 255);
    part = static_cast<BYTE>(number);
    while (*at && *at != u',') ++at;
    if (*at) ++at;
  }
  return RGB(parts[0], parts[1], parts[2]);
}

void WriteCustomColor(COLORREF color, int index, DriverInstance* instance,
                      CompleteDevmode* settings, const WatermarkPageState* state) {
  if (!state->listFile[0]) return;
  WCHAR value[32];
  wsprintfW(value, u"%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
  CreateUnicodeListFile(state->listFile);
  WritePrivateProfileStringW(kCustomColorSection, ColorKey(index).text, value, state->listFile);
  HideAndRegisterListFile(instance, settings, state->listFile);
}
