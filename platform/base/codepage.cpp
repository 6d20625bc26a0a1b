// Code pages and the conversions between them and UTF-16. The single- and double-byte code pages
// come from the host's iconv: the first use of a code page reads every byte and byte pair through
// iconv into a table, and conversions then run on the table alone. UTF-8 and the symbol code page
// are converted here.
#include <iconv.h>

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <platform/root-settings.h>

namespace {

constexpr char16_t kUndefined = 0xFFFF;
constexpr BYTE kDefaultChar = '?';
constexpr char16_t kUnicodeDefaultChar = u'?';
constexpr char16_t kReplacementChar = 0xFFFD;

// The code pages served and the names the host's iconv knows them by.
struct CodePageName {
  UINT codePage;
  const char* iconvName;
};

constexpr CodePageName kCodePageNames[] = {
    {37, "CP037"},         {437, "CP437"},         {500, "CP500"},         {737, "CP737"},
    {775, "CP775"},        {850, "CP850"},         {852, "CP852"},         {855, "CP855"},
    {857, "CP857"},        {858, "CP858"},         {860, "CP860"},         {861, "CP861"},
    {862, "CP862"},        {863, "CP863"},         {864, "CP864"},         {865, "CP865"},
    {866, "CP866"},        {869, "CP869"},         {874, "CP874"},         {875, "CP875"},
    {932, "CP932"},        {936, "CP936"},         {949, "CP949"},         {950, "CP950"},
    {1026, "CP1026"},      {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},      {1254, "CP1254"},       {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},      {1258, "CP1258"},       {1361, "CP1361"},       {10000, "MACINTOSH"},
    {10007, "CP10007"},    {20127, "ASCII"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
};

// A single- or double-byte code page.
struct CodePageTable {
  bool doubleByte = false;
  char16_t single[256];  // kUndefined for lead bytes and bytes that stand for nothing
  bool lead[256] = {};
  std::unordered_map<uint16_t, char16_t> pairs;   // lead << 8 | trail
  std::unordered_map<char16_t, uint16_t> encode;  // a byte, or lead << 8 | trail
};

// Converts `input` with `cd`, starting from the initial state; the UTF-16 units produced, or an
// empty string when iconv rejects the input or finds it incomplete (*incomplete then set).
std::u16string DecodeWith(iconv_t cd, const char* input, size_t size, bool* incomplete) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char16_t out[8];
  char* in = const_cast<char*>(input);
  size_t inLeft = size;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  if (incomplete) *incomplete = result == static_cast<size_t>(-1) && errno == EINVAL;
  if (result == static_cast<size_t>(-1) || inLeft != 0) return {};
  // Converters that hold a letter back for a combining mark that may follow (CP1255, CP1258)
  // give it out when flushed.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return {};
  return std::u16string(out, (sizeof out - outLeft) / sizeof(char16_t));
}

std::string EncodeWith(iconv_t cd, char16_t c) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(&c);
  size_t inLeft = sizeof c;
  char out[8];
  char* outPtr = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    return {};
  }
  return std::string(out, sizeof out - outLeft);
}

std::unique_ptr<CodePageTable> BuildTable(const char* iconvName) {
  iconv_t decoder = iconv_open("UTF-16LE", iconvName);
  if (decoder == reinterpret_cast<iconv_t>(-1)) return nullptr;
  iconv_t encoder = iconv_open(iconvName, "UTF-16LE");
  if (encoder == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(decoder);
    return nullptr;
  }
  auto table = std::make_unique<CodePageTable>();
  auto learn = [&](char16_t c) {
    if (table->encode.count(c)) return;
    std::string bytes = EncodeWith(encoder, c);
    if (bytes.size() == 1)
      table->encode[c] = static_cast<BYTE>(bytes[0]);
    else if (bytes.size() == 2)
      table->encode[c] =
          static_cast<uint16_t>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1]));
  };
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    bool incomplete = false;
    std::u16string units = DecodeWith(decoder, &byte, 1, &incomplete);
    table->single[b] = units.size() == 1 ? units[0] : kUndefined;
    table->lead[b] = incomplete;
    if (incomplete) table->doubleByte = true;
  }
  for (int b = 0; b < 256; ++b) {
    if (!table->lead[b]) continue;
    for (int t = 0x30; t < 0x100; ++t) {
      char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
      std::u16string units = DecodeWith(decoder, pair, 2, nullptr);
      if (units.size() == 1) table->pairs[static_cast<uint16_t>(b << 8 | t)] = units[0];
    }
  }
  for (int b = 0; b < 256; ++b)
    if (table->single[b] != kUndefined) learn(table->single[b]);
  for (const auto& pair : table->pairs) learn(pair.second);
  // The platform's single-byte tables give the bytes 0x80-0x9F that a code page leaves undefined
  // the C1 control of the same number, both ways.
  if (!table->doubleByte) {
    for (int b = 0x80; b < 0xA0; ++b) {
      if (table->single[b] != kUndefined || table->encode.count(static_cast<char16_t>(b))) continue;
      table->single[b] = static_cast<char16_t>(b);
      table->encode[static_cast<char16_t>(b)] = static_cast<uint16_t>(b);
    }
  }
  iconv_close(decoder);
  iconv_close(encoder);
  return table;
}

// The table of a code page, built on first use; null when the code page is not served.
const CodePageTable* FindTable(UINT codePage) {
  static std::mutex lock;
  static auto* tables = new std::map<UINT, std::unique_ptr<CodePageTable>>;
  std::lock_guard<std::mutex> guard(lock);
  auto found = tables->find(codePage);
  if (found != tables->end()) return found->second.get();
  for (const CodePageName& name : kCodePageNames) {
    if (name.codePage != codePage) continue;
    auto& slot = (*tables)[codePage];
    slot = BuildTable(name.iconvName);
    return slot.get();
  }
  return nullptr;
}

UINT ResolveCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return GetACP();
    case CP_OEMCP:
      return GetOEMCP();
    case CP_MACCP:
      return 10000;
    default:
      return codePage;
  }
}

// One code page, whichever way it is converted.
struct Converter {
  UINT codePage = 0;
  const CodePageTable* table = nullptr;  // null for UTF-8 and the symbol code page

  bool Valid() const { return table || codePage == CP_UTF8 || codePage == CP_SYMBOL; }
};

Converter ConverterFor(UINT requested) {
  Converter converter;
  converter.codePage = ResolveCodePage(requested);
  if (converter.codePage != CP_UTF8 && converter.codePage != CP_SYMBOL)
    converter.table = FindTable(converter.codePage);
  return converter;
}

// Decodes one UTF-8 sequence strictly (no overlong forms, surrogates or values past U+10FFFF).
// Returns the bytes consumed; *code is -1 for an invalid sequence, which then covers the longest
// prefix that could have begun a valid one.
size_t DecodeUtf8(const BYTE* in, size_t size, int32_t* code) {
  BYTE lead = in[0];
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length;
  int32_t value;
  BYTE low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *code = -1;
    return 1;
  }
  for (size_t i = 1; i < length; ++i) {
    BYTE next = i < size ? in[i] : 0;
    BYTE min = i == 1 ? low : 0x80;
    BYTE max = i == 1 ? high : 0xBF;
    if (i >= size || next < min || next > max) {
      *code = -1;
      return i;
    }
    value = (value << 6) | (next & 0x3F);
  }
  *code = value;
  return length;
}

// Decodes one character of a code page: the bytes consumed and up to two UTF-16 units, or false
// in *valid for a byte sequence that stands for no character.
size_t DecodeChar(const Converter& converter, const BYTE* in, size_t size, char16_t* units,
                  size_t* unitCount, bool* valid) {
  *valid = true;
  *unitCount = 1;
  if (converter.codePage == CP_UTF8) {
    int32_t code;
    size_t used = DecodeUtf8(in, size, &code);
    if (code < 0) {
      *valid = false;
      units[0] = kReplacementChar;
    } else if (code >= 0x10000) {
      units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      *unitCount = 2;
    } else {
      units[0] = static_cast<char16_t>(code);
    }
    return used;
  }
  if (converter.codePage == CP_SYMBOL) {
    units[0] = in[0] < 0x20 ? in[0] : static_cast<char16_t>(0xF000 + in[0]);
    return 1;
  }
  const CodePageTable& table = *converter.table;
  if (table.lead[in[0]]) {
    if (size >= 2) {
      auto found = table.pairs.find(static_cast<uint16_t>(in[0] << 8 | in[1]));
      if (found != table.pairs.end()) {
        units[0] = found->second;
        return 2;
      }
    }
    *valid = false;
    units[0] = kUnicodeDefaultChar;
    return size >= 2 && in[1] != 0 ? 2 : 1;
  }
  units[0] = table.single[in[0]];
  if (units[0] == kUndefined) {
    *valid = false;
    units[0] = kUnicodeDefaultChar;
  }
  return 1;
}

// Encodes one character (one code unit, or a surrogate pair as one) into at most four bytes.
// Returns the byte count, or 0 when the code page has no such character.
size_t EncodeChar(const Converter& converter, char32_t code, BYTE* out) {
  if (converter.codePage == CP_UTF8) {
    if (code >= 0xD800 && code < 0xE000) code = kReplacementChar;  // an unpaired surrogate
    if (code < 0x80) {
      out[0] = static_cast<BYTE>(code);
      return 1;
    }
    if (code < 0x800) {
      out[0] = static_cast<BYTE>(0xC0 | (code >> 6));
      out[1] = static_cast<BYTE>(0x80 | (code & 0x3F));
      return 2;
    }
    if (code < 0x10000) {
      out[0] = static_cast<BYTE>(0xE0 | (code >> 12));
      out[1] = static_cast<BYTE>(0x80 | ((code >> 6) & 0x3F));
      out[2] = static_cast<BYTE>(0x80 | (code & 0x3F));
      return 3;
    }
    out[0] = static_cast<BYTE>(0xF0 | (code >> 18));
    out[1] = static_cast<BYTE>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<BYTE>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<BYTE>(0x80 | (code & 0x3F));
    return 4;
  }
  if (converter.codePage == CP_SYMBOL) {
    if (code < 0x20) {
      out[0] = static_cast<BYTE>(code);
      return 1;
    }
    if (code >= 0xF020 && code <= 0xF0FF) {
      out[0] = static_cast<BYTE>(code - 0xF000);
      return 1;
    }
    return 0;
  }
  if (code > 0xFFFF) return 0;
  const auto& encode = converter.table->encode;
  auto found = encode.find(static_cast<char16_t>(code));
  if (found == encode.end()) return 0;
  if (found->second > 0xFF) {
    out[0] = static_cast<BYTE>(found->second >> 8);
    out[1] = static_cast<BYTE>(found->second & 0xFF);
    return 2;
  }
  out[0] = static_cast<BYTE>(found->second);
  return 1;
}

// The output side shared by both conversions: counts when the capacity is 0, else writes whole
// characters while they fit (what fitted stays written when the buffer turns out too small).
template <class Unit>
struct Output {
  Unit* buffer;
  int capacity;
  size_t written = 0;
  bool overflow = false;

  void Put(const Unit* units, size_t count) {
    if (overflow) return;
    // A count is an int: a result that would pass INT_MAX fails like a short buffer.
    if ((capacity != 0 && written + count > static_cast<size_t>(capacity)) ||
        written + count > static_cast<size_t>(INT_MAX)) {
      overflow = true;
      return;
    }
    if (capacity != 0)
      for (size_t i = 0; i < count; ++i) buffer[written + i] = units[i];
    written += count;
  }

  int Finish() {
    if (overflow) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    return static_cast<int>(written);
  }
};

bool ValidBuffers(const void* source, int sourceCount, const void* target, int targetCount) {
  return source && sourceCount != 0 && sourceCount >= -1 && targetCount >= 0 &&
         (targetCount == 0 || target) && source != target;
}

}  // namespace

extern "C" UINT WINAPI GetACP(void) { return platform::GetRootSettingNumber("AnsiCodePage", 1252); }

extern "C" UINT WINAPI GetOEMCP(void) { return platform::GetRootSettingNumber("OemCodePage", 437); }

extern "C" BOOL WINAPI IsValidCodePage(UINT CodePage) {
  if (CodePage == CP_UTF8 || CodePage == CP_SYMBOL) return TRUE;
  return FindTable(CodePage) != nullptr;
}

extern "C" BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  Converter converter = ConverterFor(CodePage);
  if (!lpCPInfo || !converter.Valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memset(lpCPInfo, 0, sizeof *lpCPInfo);
  lpCPInfo->DefaultChar[0] = kDefaultChar;
  lpCPInfo->MaxCharSize = converter.codePage == CP_UTF8 ? 4 : 1;
  if (converter.table && converter.table->doubleByte) {
    lpCPInfo->MaxCharSize = 2;
    // Lead bytes as ranges {first, last}; the list ends with a pair of zeros.
    size_t slot = 0;
    for (int b = 0; b < 256 && slot + 2 < MAX_LEADBYTES; ++b) {
      if (!converter.table->lead[b]) continue;
      int last = b;
      while (last + 1 < 256 && converter.table->lead[last + 1]) ++last;
      lpCPInfo->LeadByte[slot++] = static_cast<BYTE>(b);
      lpCPInfo->LeadByte[slot++] = static_cast<BYTE>(last);
      b = last;
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  Converter converter = ConverterFor(CodePage);
  if (!converter.Valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return converter.table && converter.table->lead[TestChar];
}

extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                          int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
  Converter converter = ConverterFor(CodePage);
  if (!converter.Valid() ||
      !ValidBuffers(lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD allowed = converter.table
                      ? (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)
                      : MB_ERR_INVALID_CHARS;
  if ((dwFlags & ~allowed) || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const auto* in = reinterpret_cast<const BYTE*>(lpMultiByteStr);
  size_t size = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  Output<WCHAR> out{lpWideCharStr, cchWideChar};
  for (size_t i = 0; i < size;) {
    char16_t units[2];
    size_t unitCount;
    bool valid;
    i += DecodeChar(converter, in + i, size - i, units, &unitCount, &valid);
    if (!valid && (dwFlags & MB_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    out.Put(units, unitCount);
  }
  return out.Finish();
}

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                          LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  Converter converter = ConverterFor(CodePage);
  if (!converter.Valid() ||
      !ValidBuffers(lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (converter.codePage == CP_UTF8) {
    // UTF-8 has a form for every character: no default character, no flags.
    if (lpDefaultChar || lpUsedDefaultChar) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (dwFlags) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
  } else if (dwFlags & ~static_cast<DWORD>(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS |
                                           WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }

  BYTE defaultChar[2] = {kDefaultChar, 0};
  size_t defaultLength = 1;
  if (lpDefaultChar && lpDefaultChar[0]) {
    defaultChar[0] = static_cast<BYTE>(lpDefaultChar[0]);
    if (converter.table && converter.table->lead[defaultChar[0]] && lpDefaultChar[1]) {
      defaultChar[1] = static_cast<BYTE>(lpDefaultChar[1]);
      defaultLength = 2;
    }
  }
  bool usedDefault = false;
  size_t length = cchWideChar == -1 ? static_cast<size_t>(lstrlenW(lpWideCharStr)) + 1
                                    : static_cast<size_t>(cchWideChar);
  Output<CHAR> out{lpMultiByteStr, cbMultiByte};
  for (size_t i = 0; i < length; ++i) {
    char32_t code = lpWideCharStr[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && lpWideCharStr[i + 1] >= 0xDC00 &&
        lpWideCharStr[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00);
      ++i;
    }
    BYTE bytes[4];
    size_t count = EncodeChar(converter, code, bytes);
    if (count == 0) {
      usedDefault = true;
      memcpy(bytes, defaultChar, defaultLength);
      count = defaultLength;
    }
    out.Put(reinterpret_cast<const CHAR*>(bytes), count);
  }
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault;
  return out.Finish();
}
