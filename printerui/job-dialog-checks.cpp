// The entry checks of the print-time job dialogs, which the property pages share: the rules of
// the user ID, password, file name, owner name, user code and network key, the number fields, the
// flags the pages' checks set, and the logged-on user's name for the authentication add-on.
#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "printerui/printerui-private.h"
#include "shared/add-on.h"

namespace {

// The add-on whose document part takes the logged-on user's name, and where.
constexpr ULONG_PTR kAuthenticationAddOnId = 5151;
constexpr size_t kLogonNameOffset = 1153;
// The name's room there: 256 bytes and a terminator.
constexpr size_t kLogonNameBytes = 257;

// The job types.
constexpr LONG kJobTypeNormal = 0;
constexpr LONG kJobTypeSample = 1;
constexpr LONG kJobTypeLocked = 2;
constexpr LONG kJobTypeHold = 3;
constexpr LONG kJobTypeStored = 4;
constexpr LONG kJobTypeStoreAndPrintShared = 7;
constexpr LONG kJobTypeFilebay = 8;

constexpr int kMinPasswordDigits = 4;
constexpr int kMaxPasswordDigits = 8;
constexpr int kMaxLogonNameChars = 128;
// Ten digits is the length of 4294967295, the largest DWORD. The limit also keeps the wider number
// in ParseDigitString from overflowing.
constexpr int kMaxDigits = 10;

// Only unaccented Latin letters and digits count, whatever the system's language.
bool IsAlphanumeric(WCHAR c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// An empty text passes, here and in AllDigits. Callers that must refuse one test for it
// themselves.
bool AllAlphanumeric(LPCWSTR text) {
  for (; *text; ++text)
    if (!IsAlphanumeric(*text)) return false;
  return true;
}
bool AllDigits(LPCWSTR text) {
  for (; *text; ++text)
    if (!IsDigit(*text)) return false;
  return true;
}

// A document-box name: no double quote, no control character but the tab, nothing from U+0100.
bool IsValidFilebayText(LPCWSTR text) {
  for (; *text; ++text) {
    WCHAR c = *text;
    if (c == u'"' || (c < 32 && c != u'\t') || c >= 256) return false;
  }
  return true;
}

// The text of a runtime area in `copy` (kAnswerTextChars characters); false when the area
// holds no terminator.
bool RuntimeText(const RuntimeSettings* runtime, AnswerArea area, LPWSTR copy) {
  return ReadAnswerText(runtime, area, copy, kAnswerTextChars);
}

// An area without a terminator matches nothing, not even one with the same contents. Two empty
// texts do match.
bool SameRuntimeTexts(const RuntimeSettings* runtime, AnswerArea first, AnswerArea second) {
  WCHAR a[kAnswerTextChars], b[kAnswerTextChars];
  bool aWhole = RuntimeText(runtime, first, a);
  bool bWhole = RuntimeText(runtime, second, b);
  return aWhole && bWhole && lstrcmpW(a, b) == 0;
}

}  // namespace

// The result is true only if the whole text was read, though text is terminated in any case. An
// 8-byte area filled with "abcd" has no terminator, so the four characters are copied and the
// result is false. A text cut to fit chars gives false too. chars must be at least 1.
BOOL ReadAnswerText(const void* record, AnswerArea area, LPWSTR text, size_t chars) {
  const auto* source =
      reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(record) + area.offset);
  size_t room = area.bytes / sizeof(WCHAR);
  size_t length = 0;
  while (length < room && length + 1 < chars && source[length]) ++length;
  memcpy(text, source, length * sizeof(WCHAR));
  text[length] = 0;
  return length < room && !source[length];
}

// The area is zeroed first, so nothing of a longer old text stays behind the new one. The text is
// cut to leave a terminator: an 8-byte area takes "abc" from "abcdef".
void WriteAnswerText(void* record, AnswerArea area, LPCWSTR text) {
  auto* target = static_cast<BYTE*>(record) + area.offset;
  memset(target, 0, area.bytes);
  size_t length = 0;
  while (text[length] && (length + 1) * sizeof(WCHAR) < area.bytes) ++length;
  memcpy(target, text, length * sizeof(WCHAR));
}

void ZeroSecret(void* block, size_t bytes) {
  // An empty vector may give a null pointer, which memset must not receive even for zero bytes.
  if (!bytes) return;
  memset(block, 0, bytes);
  // The compiler must take the block as read after the zeroing, so that zeroing a block about
  // to be freed is not left out.
  __asm__ __volatile__("" : : "r"(block) : "memory");
}

// Both entries and their confirmations are wiped, since each confirmation is a second copy of the
// secret. The log-on name is left alone.
void WipeRuntimeSecrets(const DriverInstance* instance, CompleteDevmode* settings) {
  auto* runtime = reinterpret_cast<BYTE*>(RuntimePartOf(instance, settings));
  for (AnswerArea area :
       {kAuthPasswordArea, kAuthNetkeyArea, kAuthConfirmPasswordArea, kNetworkKeyConfirmArea})
    ZeroSecret(runtime + area.offset, area.bytes);
}

// An empty key is valid. Otherwise up to 32 characters from space to tilde are allowed.
BOOL IsValidNetworkKey(LPCWSTR text) {
  constexpr int kMaxNetworkKeyChars = 32;
  for (int length = 0; text[length] != 0; ++length) {
    // This is reached only with a 33rd character present, so a key of exactly 32 passes.
    if (length == kMaxNetworkKeyChars) return FALSE;
    if (text[length] < 32 || text[length] > 126) return FALSE;
  }
  return TRUE;
}

// Job types 1 to 7 need a user ID. For the others it may be empty, but what is there must still be
// alphanumeric.
BOOL IsValidUserId(LPCWSTR text, LONG jobType) {
  if (!*text && jobType >= kJobTypeSample && jobType <= kJobTypeStoreAndPrintShared) return FALSE;
  return AllAlphanumeric(text);
}

// Types 0, 1 and 3 accept any text. Types 4 to 8 may leave the password out, but type 2 may not. A
// password that is checked needs 4 to 8 digits, so "12" fails and "1234" passes.
BOOL IsValidJobPassword(LPCWSTR text, LONG jobType) {
  if (jobType == kJobTypeNormal || jobType == kJobTypeSample || jobType == kJobTypeHold)
    return TRUE;
  if (!*text && jobType >= kJobTypeStored && jobType <= kJobTypeFilebay) return TRUE;
  int length = lstrlenW(text);
  return length >= kMinPasswordDigits && length <= kMaxPasswordDigits && AllDigits(text);
}

// Types 0 to 2 accept any name, and types 3 to 7 want letters and digits or nothing. Type 8 has
// the wider document-box rule, and a type outside 0 to 8 passes only with an empty name.
BOOL IsValidJobFileName(LPCWSTR text, LONG jobType) {
  if (jobType >= kJobTypeNormal && jobType <= kJobTypeLocked) return TRUE;
  if (jobType >= kJobTypeHold && jobType <= kJobTypeStoreAndPrintShared)
    return AllAlphanumeric(text);
  if (jobType == kJobTypeFilebay) return IsValidFilebayText(text);
  return !*text;
}

BOOL IsValidOwnerId(LPCWSTR text, LONG jobType) {
  return jobType != kJobTypeFilebay || IsValidFilebayText(text);
}

BOOL IsValidUserCode(LPCWSTR text) { return AllDigits(text); }

// Leading zeros are skipped and do not count toward the ten digits, so "0004294967295" is
// accepted. An empty text or "000" gives 0 and TRUE. On FALSE the value is 0 as well, so only the
// return value tells the two apart.
BOOL ParseDigitString(DWORD* value, LPCWSTR text) {
  *value = 0;
  while (*text == u'0') ++text;
  unsigned long long number = 0;
  int digits = 0;
  for (; *text; ++text) {
    if (!IsDigit(*text) || ++digits > kMaxDigits) return FALSE;
    number = number * 10 + static_cast<unsigned>(*text - u'0');
  }
  // Ten digits reach up to 9999999999, so the length alone does not keep the number within a
  // DWORD: "4294967296" is stopped here.
  if (number > 0xFFFFFFFFull) return FALSE;
  *value = static_cast<DWORD>(number);
  return TRUE;
}

// All four fields are checked every time, without stopping at the first failure, and each flag is
// written as 1 or 0, so old flags do not linger. A text without its terminator is invalid for
// every job type, even one whose rule accepts anything.
void CheckJobEntryFields(const CompleteDevmode* settings, RuntimeSettings* runtime) {
  struct Check {
    AnswerArea area;
    BOOL (*valid)(LPCWSTR, LONG);
    LONG RuntimeSettings::*flag;
  };
  static constexpr Check kChecks[] = {
      {kUserIdArea, IsValidUserId, &RuntimeSettings::InvalidUserID},
      {kSecurePasswordArea, IsValidJobPassword, &RuntimeSettings::InvalidSecurePassword},
      {kFileNameArea, IsValidJobFileName, &RuntimeSettings::InvalidFileName},
      {kOwnerIdArea, IsValidOwnerId, &RuntimeSettings::InvalidOwnerID},
  };
  for (const Check& check : kChecks) {
    WCHAR text[kAnswerTextChars];
    bool whole = ReadAnswerText(settings, check.area, text, kAnswerTextChars);
    runtime->*check.flag = whole && check.valid(text, settings->JobType) ? 0 : 1;
    // One of the rounds holds the job password, so the copy is wiped after each.
    ZeroSecret(text, sizeof text);
  }
}

// The two flags run in opposite senses: InvalidLogName is 1 for a bad name, while
// PasswordConfirmpass is 1 when password and confirmation agree. The name needs 1 to 128
// characters.
void CheckLoginFields(RuntimeSettings* runtime) {
  WCHAR name[kAnswerTextChars];
  bool whole = RuntimeText(runtime, kAuthLogNameArea, name);
  int length = lstrlenW(name);
  runtime->InvalidLogName = whole && length >= 1 && length <= kMaxLogonNameChars ? 0 : 1;
  runtime->PasswordConfirmpass =
      SameRuntimeTexts(runtime, kAuthPasswordArea, kAuthConfirmPasswordArea) ? 1 : 0;
}

// With both areas empty the key is valid and also confirmed, as an empty key is allowed and two
// empty texts match.
void CheckNetworkKeyFields(RuntimeSettings* runtime) {
  WCHAR key[kAnswerTextChars];
  bool whole = RuntimeText(runtime, kAuthNetkeyArea, key);
  runtime->InvalidNetworkkey = whole && IsValidNetworkKey(key) ? 0 : 1;
  runtime->NetworkkeyConfirmpass =
      SameRuntimeTexts(runtime, kAuthNetkeyArea, kNetworkKeyConfirmArea) ? 1 : 0;
  ZeroSecret(key, sizeof key);
}

// size is the number of bytes in the settings record. Each record of the add-on is visited, and
// one whose part does not fit is skipped without a sign to the caller.
void StoreLogonUserName(CompleteDevmode* settings, ULONG size, const DriverInstance* instance) {
  const CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) {
    const CoreModuleRecord& record = records[i];
    if (!record.module || !record.addOn || record.addOn->idAddOn != kAuthenticationAddOnId)
      continue;
    size_t part = record.documentPartOffset;
    size_t partBytes = record.addOn->cbDevmodePart;
    // A part needs at least 1153 + 257 = 1410 bytes to hold the name. part is compared with size
    // before the subtraction, which would otherwise wrap around. With a size of 3000 and a part at
    // 2000 only 1000 bytes are left, so a part of 1410 is skipped.
    if (partBytes < kLogonNameOffset + kLogonNameBytes || part > size || partBytes > size - part)
      continue;
    WCHAR name[kLogonNameBytes] = {};
    DWORD chars = kLogonNameBytes;
    // If the name cannot be read, an empty one is stored, so a name saved earlier by another user
    // does not stay in the record.
    if (!GetUserNameW(name, &chars)) name[0] = 0;
    name[kLogonNameBytes - 1] = 0;
    // Room for any code page's bytes of the name; what is stored is cut to 256 bytes.
    char ansi[4 * kLogonNameBytes] = {};
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof ansi, nullptr, nullptr) <= 0)
      ansi[0] = 0;
    BYTE* target = reinterpret_cast<BYTE*>(settings) + part + kLogonNameOffset;
    memset(target, 0, kLogonNameBytes);
    // At most 256 bytes are copied into the 257 just zeroed, so the last byte stays 0 and ends the
    // name.
    memcpy(target, ansi, strnlen(ansi, kLogonNameBytes - 1));
  }
}
