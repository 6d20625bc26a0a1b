// lstrcmpW and lstrcmpiW: the platform's word sort for the user locale, in the form that Latin
// text needs. Strings compare first by letters (accents and case aside), digits before letters
// and symbols before digits; then by accents; then by case, lower case first (lstrcmpW only).
// Hyphens and apostrophes count only when everything else is equal.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/base-internal.h"

namespace {

enum class SortGroup : uint8_t { Symbol, Digit, Latin, OtherLetter };

struct SortWeight {
  SortGroup group;
  char16_t primary;  // the letter without accent and case, the digit, or the symbol itself
  char16_t accent;   // 0 for the plain letter
  bool upper;
};

// The base letters of U+00C0-U+00FF and U+0100-U+017F; '*' marks a symbol, '#' the thorn, which
// sorts after z.
constexpr char kLatin1Letters[] =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY#saaaaaaaceeeeiiiidnooooo*ouuuuy#y";
constexpr char kLatinExtendedLetters[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRr"
    "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatin1Letters == 0x40 + 1);
static_assert(sizeof kLatinExtendedLetters == 0x80 + 1);

bool IsIgnorable(char16_t c) { return c == u'-' || c == u'\'' || c == 0xAD; }

SortWeight LatinWeight(char base, char16_t accent) {
  bool upper = base >= 'A' && base <= 'Z';
  char16_t letter = static_cast<char16_t>(upper ? base : base - 'a' + 'A');
  return {SortGroup::Latin, letter, accent, upper};
}

SortWeight WeightOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return {SortGroup::Digit, c, 0, false};
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
    return LatinWeight(static_cast<char>(c), 0);
  if (c >= 0xC0 && c <= 0xFF) {
    char base = kLatin1Letters[c - 0xC0];
    if (base == '#') return {SortGroup::Latin, u'Z' + 1, 0, c == 0xDE};
    if (base != '*') return LatinWeight(base, c);
  }
  if (c >= 0x100 && c <= 0x17F) return LatinWeight(kLatinExtendedLetters[c - 0x100], c);
  char16_t upper = platform::UpcaseChar(c);
  if (upper != c) return {SortGroup::OtherLetter, upper, 0, false};
  bool hasLower = false;  // an upper-case letter of another script: some lower-case form maps to it
  if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x400 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
    hasLower = true;
  if (hasLower) return {SortGroup::OtherLetter, c, 0, true};
  return {SortGroup::Symbol, c, 0, false};
}

struct SortKey {
  std::vector<SortWeight> weights;
  std::u16string ignorables;
};

SortKey KeyOf(LPCWSTR text) {
  SortKey key;
  for (const WCHAR* p = text; p && *p; ++p) {
    if (IsIgnorable(*p))
      key.ignorables += *p;
    else
      key.weights.push_back(WeightOf(*p));
  }
  return key;
}

template <class Field>
int CompareLevel(const SortKey& a, const SortKey& b, Field field) {
  size_t n = a.weights.size() < b.weights.size() ? a.weights.size() : b.weights.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = field(a.weights[i]);
    auto y = field(b.weights[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.weights.size() != b.weights.size()) return a.weights.size() < b.weights.size() ? -1 : 1;
  return 0;
}

int CompareWords(LPCWSTR left, LPCWSTR right, bool ignoreCase) {
  SortKey a = KeyOf(left);
  SortKey b = KeyOf(right);
  int result = CompareLevel(a, b, [](const SortWeight& w) {
    return (static_cast<uint32_t>(w.group) << 16) | w.primary;
  });
  if (result == 0) result = CompareLevel(a, b, [](const SortWeight& w) { return w.accent; });
  if (result == 0 && !ignoreCase)
    result = CompareLevel(a, b, [](const SortWeight& w) { return w.upper; });
  if (result == 0 && a.ignorables != b.ignorables) {
    if (a.ignorables.size() != b.ignorables.size())
      result = a.ignorables.size() < b.ignorables.size() ? -1 : 1;
    else
      result = a.ignorables < b.ignorables ? -1 : 1;
  }
  return result;
}

}  // namespace

extern "C" int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return CompareWords(lpString1, lpString2, false);
}

extern "C" int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return CompareWords(lpString1, lpString2, true);
}
