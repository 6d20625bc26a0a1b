// Font enumeration on a memory DC: the engine's TrueType faces, one per family without a name
// and every style of a named family, with their logical fonts, metrics and font types.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Seen {
  std::u16string face, style, script;
  LOGFONTW font;
  NEWTEXTMETRICEXW metrics;
  DWORD type;
};

int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM lParam) {
  auto* seen = reinterpret_cast<std::vector<Seen>*>(lParam);
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  seen->push_back(Seen{full->elfLogFont.lfFaceName, full->elfStyle, full->elfScript, *font,
                       *reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics), type});
  return 1;
}

int CALLBACK StopAtOnce(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  ++*reinterpret_cast<int*>(lParam);
  return 0;
}

class FontEnumeration : public ::testing::Test {
 protected:
  void SetUp() override { dc = CreateCompatibleDC(nullptr); }
  void TearDown() override { DeleteDC(dc); }
  HDC dc = nullptr;
};

TEST_F(FontEnumeration, ListsEachFamilyOnce) {
  std::vector<Seen> seen;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, Collect, reinterpret_cast<LPARAM>(&seen), 0), 1);
  auto count = [&](const std::u16string& face) {
    return std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.face == face; });
  };
  EXPECT_EQ(count(u"Liberation Sans"), 1);
  EXPECT_EQ(count(u"Liberation Serif"), 1);
  EXPECT_EQ(count(u"Liberation Mono"), 1);
  for (const Seen& entry : seen) {
    EXPECT_EQ(entry.type, DWORD(TRUETYPE_FONTTYPE))
        << std::string(entry.face.begin(), entry.face.end());
    EXPECT_GT(entry.font.lfHeight, 0);
    EXPECT_EQ(entry.metrics.ntmTm.tmHeight, entry.font.lfHeight);
  }
  auto mono = std::find_if(seen.begin(), seen.end(),
                           [](const Seen& s) { return s.face == u"Liberation Mono"; });
  ASSERT_NE(mono, seen.end());
  EXPECT_EQ(mono->font.lfPitchAndFamily & 0x03, FIXED_PITCH);
  EXPECT_EQ(mono->metrics.ntmTm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(mono->metrics.ntmTm.ntmSizeEM, 2048u);
  // EnumFontFamiliesW without a name lists the same families.
  std::vector<Seen> families;
  EnumFontFamiliesW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&families));
  EXPECT_EQ(families.size(), seen.size());
}

TEST_F(FontEnumeration, ANamedFamilyListsItsStyles) {
  std::vector<Seen> seen;
  LOGFONTW sans{};
  sans.lfCharSet = DEFAULT_CHARSET;
  std::char_traits<char16_t>::copy(sans.lfFaceName, u"Liberation Sans", 15);
  EnumFontFamiliesExW(dc, &sans, Collect, reinterpret_cast<LPARAM>(&seen), 0);
  std::vector<std::u16string> styles;
  for (const Seen& entry : seen) styles.push_back(entry.style);
  std::sort(styles.begin(), styles.end());
  EXPECT_EQ(styles, (std::vector<std::u16string>{u"Bold", u"Bold Italic", u"Italic", u"Regular"}));
  for (const Seen& entry : seen) {
    EXPECT_EQ(entry.script, u"Western");
    bool bold = entry.style.find(u"Bold") != std::u16string::npos;
    EXPECT_EQ(entry.font.lfWeight, bold ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ((entry.metrics.ntmTm.ntmFlags & NTM_BOLD) != 0, bold);
  }
  // A Windows name lists the faces it stands for.
  std::vector<Seen> arial;
  EnumFontFamiliesW(dc, u"Arial", Collect, reinterpret_cast<LPARAM>(&arial));
  EXPECT_EQ(arial.size(), 4u);
  // A charset no face has lists nothing.
  std::vector<Seen> none;
  sans.lfCharSet = SHIFTJIS_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &sans, Collect, reinterpret_cast<LPARAM>(&none), 0), 1);
  EXPECT_TRUE(none.empty());
}

TEST_F(FontEnumeration, TheCallbackStopsItAndErrors) {
  int calls = 0;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, StopAtOnce, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  SetLastError(0);
  EXPECT_EQ(EnumFontFamiliesExW(dc, nullptr, StopAtOnce, 0, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(EnumFontFamiliesExW(dc, &all, nullptr, 0, 0), 0);
  SetLastError(0);
  EXPECT_EQ(EnumFontFamiliesExW(nullptr, &all, StopAtOnce, 0, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
