// The user-code hand-off file: values an installer leaves for a printer in the system directory,
// taken into the driver's default settings once and then removed from the file.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "printerui/printerui-private.h"
#include "settings/ext-dev-settings.h"
#include "settings/storage.h"

namespace {

constexpr char16_t kHandOffFileName[] = u"QPCL.ini";
// A value is read as at most 1023 characters.
constexpr DWORD kHandOffValueCapacity = 1024;

// The text areas the hand-off fills: runs of 32-bit fields holding one wide text, terminated
// within the run.
constexpr size_t kUserCodeAreaBytes = offsetof(CompleteDevmode, UserID) -
                                      offsetof(CompleteDevmode, UserCode);
constexpr size_t kUserIdAreaBytes = offsetof(CompleteDevmode, SecurePassword) -
                                    offsetof(CompleteDevmode, UserID);
constexpr size_t kOwnerIdAreaBytes = offsetof(CompleteDevmode, Duplex) -
                                     offsetof(CompleteDevmode, OwnerID);
static_assert(kUserCodeAreaBytes == 20 && kUserIdAreaBytes == 20 && kOwnerIdAreaBytes == 36);

struct HandOffTargets {
  CompleteDevmode* settings;
  PrinterSettings* printerPart;
  LPCWSTR printerName;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetterOrDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsValidHandOffUserCode(std::u16string_view value) {
  if (value.size() > 8) return false;
  for (char16_t c : value)
    if (!IsDigit(c)) return false;
  return true;
}

bool IsValidHandOffOwnerId(std::u16string_view value) {
  if (value.size() > 16) return false;
  for (char16_t c : value)
    if (c < 32 || c > 255 || c == u'"') return false;
  return true;
}

bool IsValidHandOffUserId(std::u16string_view value) {
  if (value.size() > 8) return false;
  for (char16_t c : value)
    if (!IsAsciiLetterOrDigit(c)) return false;
  return true;
}

bool IsValidHandOffUserName(std::u16string_view value) {
  return !value.empty() && value.size() <= 128;
}

// Replaces the text of an area; a valid value always fits with its terminator.
void StoreText(LONG* area, size_t areaBytes, std::u16string_view value) {
  memset(area, 0, areaBytes);
  if (!value.empty()) memcpy(area, value.data(), value.size() * sizeof(char16_t));
}

// Each key's value is either taken (valid) or, unless kept, replaced by the empty text.
void ApplyText(LONG* area, size_t areaBytes, bool (*isValid)(std::u16string_view),
               std::u16string_view value, bool keep) {
  if (isValid(value))
    StoreText(area, areaBytes, value);
  else if (!keep)
    StoreText(area, areaBytes, {});
}

void ApplyJobControlText(const HandOffTargets& targets, DWORD valueId, bool valid, LPCWSTR value,
                         bool keep) {
  if (valid)
    SetJobControlValue(value, valueId, targets.printerName);
  else if (!keep)
    SetJobControlValue(u"", valueId, targets.printerName);
}

void ApplyUserCode(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  ApplyText(&targets.settings->UserCode, kUserCodeAreaBytes, IsValidHandOffUserCode, value, keep);
}
void ApplyOwnerId(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  ApplyText(&targets.settings->OwnerID, kOwnerIdAreaBytes, IsValidHandOffOwnerId, value, keep);
}
void ApplyUserId(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  ApplyText(&targets.settings->UserID, kUserIdAreaBytes, IsValidHandOffUserId, value, keep);
}
// "0" or empty turns user authentication off, "1" on; other values change nothing.
void ApplyAuthenticationMode(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  std::u16string_view text(value);
  if (text.empty() || text == u"0") targets.printerPart->AuthName = 0;
  if (text == u"1") targets.printerPart->AuthName = 1;
}
// "0" or empty turns the encrypted (secure) authentication off, "1" on; other values change
// nothing.
void ApplySecureMode(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  std::u16string_view text(value);
  if (text.empty() || text == u"0") targets.printerPart->Authenticate = 0;
  if (text == u"1") targets.printerPart->Authenticate = 1;
}
void ApplyUserName(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  ApplyJobControlText(targets, kJobControlUserName, IsValidHandOffUserName(value), value, keep);
}
void ApplyNetworkKey(const HandOffTargets& targets, LPCWSTR value, bool keep) {
  ApplyJobControlText(targets, kJobControlNetworkKey, IsValidNetworkKey(value), value, keep);
}

struct HandOffKey {
  const char16_t* name;
  void (*apply)(const HandOffTargets& targets, LPCWSTR value, bool keep);
};

// The keys in the order they are read and applied.
constexpr HandOffKey kHandOffKeys[] = {
    {u"SetUserCode", ApplyUserCode},
    {u"SetOwnerID", ApplyOwnerId},
    {u"SetUserID", ApplyUserId},
    {u"SetAuthenticationMode", ApplyAuthenticationMode},
    {u"SetAuthenticationSecureMode", ApplySecureMode},
    {u"SetAuthenticationUserName", ApplyUserName},
    {u"SetAuthenticationNetworkKey", ApplyNetworkKey},
};

// The values are secrets: their copies do not outlive their use.
void WipeText(WCHAR* text, size_t count) {
  volatile WCHAR* wipe = text;
  for (size_t i = 0; i < count; ++i) wipe[i] = 0;
}

// The hand-off file's path; empty when the system directory is unknown or the path would not
// fit in MAX_PATH characters (it is refused, not cut).
std::u16string HandOffFilePath() {
  WCHAR directory[MAX_PATH + 1] = {};
  UINT length = GetSystemDirectoryW(directory, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  std::u16string path = std::u16string(directory, length) + u"\\" + kHandOffFileName;
  if (path.size() >= MAX_PATH) return {};
  return path;
}

// The printer's name as the spooler reports it in its level-4 information; empty when the
// printer cannot be opened with full access or read.
std::u16string SpoolerPrinterName(LPCWSTR printerName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults))
    return {};
  std::u16string name;
  auto* info = static_cast<PRINTER_INFO_4W*>(GetPrinterInfo(printer, 4));
  if (info && info->pPrinterName) name = info->pPrinterName;
  FreeGlobalBuffer(info);
  ClosePrinter(printer);
  return name;
}

// Whether the file exists and holds at least one section.
bool HasAnySection(LPCWSTR path) {
  WCHAR names[4] = {};
  return GetPrivateProfileStringW(nullptr, nullptr, u"", names, 4, path) > 0;
}

}  // namespace

LONG ReadHandOffFile(DriverInstance* instance, LPCWSTR printerName, CompleteDevmode* settings,
                     BOOL keepMissing) {
  std::u16string path = HandOffFilePath();
  std::u16string section = SpoolerPrinterName(printerName);
  if (section.empty()) return 0;
  const HandOffTargets targets{settings, PrinterPartOf(instance, settings), section.c_str()};
  bool keep = keepMissing != FALSE;

  if (path.empty() || !HasAnySection(path.c_str())) {
    if (!keep)
      for (const HandOffKey& key : kHandOffKeys) key.apply(targets, u"", false);
    return 0;
  }

  WCHAR value[kHandOffValueCapacity];
  for (const HandOffKey& key : kHandOffKeys) {
    GetPrivateProfileStringW(section.c_str(), key.name, u"", value, kHandOffValueCapacity,
                             path.c_str());
    if (value[0] != 0)
      key.apply(targets, value, keep);
    else if (!keep)
      key.apply(targets, u"", false);
    WipeText(value, kHandOffValueCapacity);
  }
  // The section stays, without its keys (created empty when it was missing).
  return WritePrivateProfileSectionW(section.c_str(), u"\0", path.c_str()) ? 1 : 0;
}

LONG ImportHandOffSettings(DriverInstance* instance, LPCWSTR settingsFilePath, BOOL filePresent,
                           LPCWSTR printerName) {
  LONG result = 0;
  if (filePresent) {
    result = ApplyExtDevSettingsFile(instance, settingsFilePath, printerName);
    instance->defaultSettings->ShipRight = 1;
  } else {
    instance->defaultSettings->ShipRight = 0;
  }
  ReadHandOffFile(instance, printerName, instance->defaultSettings, filePresent);
  return result;
}
