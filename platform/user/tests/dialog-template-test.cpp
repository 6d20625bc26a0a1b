/*
 * Checks how the bytes of a dialog resource become a DialogTemplate and how an item's class name
 * is looked up. The tests copy templates out of a resource library through TemplateBytes, hand
 * them to ParseDialogTemplate and compare the fields with literal values, which have to stay in
 * step with the resource script. Refusals are tested on the same data, cut to shorter lengths or
 * with its first byte changed. The standard control ordinals are checked without a template.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "user/dialog-private.h"
#include "user/tests/fixtures/dialog-templates.h"

namespace {

using platform::user::DialogTemplate;
using platform::user::ItemClassName;
using platform::user::ParseDialogTemplate;

// A template resource of the test module, copied out so that reads past it show.
std::vector<BYTE> TemplateBytes(LPCWSTR name) {
  // The library is mapped as data only, enough to find and read its resources without running its
  // code.
  HMODULE module = LoadLibraryExW(u"UserDialogTemplates.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, name, RT_DIALOG);
  EXPECT_NE(found, nullptr);
  // EXPECT records a failure and goes on, so this return keeps a null resource away from
  // LoadResource; the caller gets an empty vector.
  if (!found) return {};
  auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  return std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
}

TEST(DialogTemplate, ReadsAClassicTemplateWithTheControlsAsOrdinals) {
  std::vector<BYTE> bytes = TemplateBytes(MAKEINTRESOURCEW(kClassicDialog));
  std::optional<DialogTemplate> parsed = ParseDialogTemplate(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->extended);
  EXPECT_EQ(parsed->style, DWORD(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(parsed->x, 10);
  EXPECT_EQ(parsed->y, 20);
  EXPECT_EQ(parsed->cx, 180);
  EXPECT_EQ(parsed->cy, 90);
  EXPECT_TRUE(parsed->menu.empty());
  EXPECT_TRUE(parsed->className.empty());
  EXPECT_EQ(parsed->title, u"Classic");
  ASSERT_TRUE(parsed->font);
  EXPECT_EQ(parsed->font->pointSize, 8);
  EXPECT_EQ(parsed->font->faceName, u"MS Shell Dlg");
  // A classic font block holds just a point size and a face name, so the weight is one the parser
  // supplies.
  EXPECT_EQ(parsed->font->weight, FW_NORMAL);

  struct Item {
    DWORD id;
    const char16_t* className;
    const char16_t* text;
    short x, y, cx, cy;
  };
  const Item expected[] = {
      {1001, u"Static", u"&Name:", 7, 9, 40, 8},
      {1002, u"Edit", u"", 50, 7, 120, 14},
      {1003, u"ListBox", u"", 7, 26, 60, 40},
      {1004, u"ComboBox", u"", 75, 26, 95, 60},
      {1005, u"ScrollBar", u"", 75, 44, 95, 10},
      {IDOK, u"Button", u"OK", 66, 70, 50, 14},
      {IDCANCEL, u"Button", u"Cancel", 120, 70, 50, 14},
  };
  // ASSERT rather than EXPECT, since the loop below indexes parsed->items up to the length of
  // expected.
  ASSERT_EQ(parsed->items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& item = parsed->items[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(item.id, expected[i].id);
    // The class is stored as a number, which ItemClassName turns into a name: 0x82 gives "Static".
    EXPECT_TRUE(item.className.isOrdinal);
    EXPECT_EQ(ItemClassName(item.className), expected[i].className);
    EXPECT_EQ(item.text.text, expected[i].text);
    EXPECT_EQ(item.x, expected[i].x);
    EXPECT_EQ(item.y, expected[i].y);
    EXPECT_EQ(item.cx, expected[i].cx);
    EXPECT_EQ(item.cy, expected[i].cy);
    EXPECT_EQ(item.creationDataSize, 0);
    EXPECT_TRUE(item.style & WS_CHILD);
  }
  // Comparing with the whole mask asks for all its bits, where a test for non-zero would pass with
  // one of them.
  EXPECT_EQ(parsed->items[1].style & kEditAutoScroll, DWORD(kEditAutoScroll));
  EXPECT_EQ(parsed->items[5].style & 0xF, 1u);  // BS_DEFPUSHBUTTON
}

TEST(DialogTemplate, ReadsANamedExtendedTemplate) {
  std::vector<BYTE> bytes = TemplateBytes(u"Extended");
  std::optional<DialogTemplate> parsed = ParseDialogTemplate(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->extended);
  EXPECT_EQ(parsed->helpId, 77u);
  EXPECT_EQ(parsed->extendedStyle, DWORD(WS_EX_CONTROLPARENT));
  EXPECT_TRUE(parsed->menu.isOrdinal);
  EXPECT_EQ(parsed->menu.ordinal, kTestMenu);
  // The class names as the script writes them (the build undoes windres's capitals).
  EXPECT_EQ(ItemClassName(parsed->className), u"VelmarTestDialog");
  EXPECT_EQ(parsed->title, u"Extended");
  ASSERT_TRUE(parsed->font);
  EXPECT_EQ(parsed->font->pointSize, 9);
  EXPECT_EQ(parsed->font->weight, 700);
  EXPECT_EQ(parsed->font->italic, 1);
  EXPECT_EQ(parsed->font->faceName, u"Tahoma");

  ASSERT_EQ(parsed->items.size(), 2u);
  const auto& item = parsed->items[0];
  EXPECT_EQ(item.id, 70000u);  // an extended item's id has 32 bits
  EXPECT_EQ(item.helpId, 55u);
  EXPECT_EQ(item.extendedStyle, DWORD(WS_EX_CLIENTEDGE));
  EXPECT_FALSE(item.className.isOrdinal);
  EXPECT_EQ(ItemClassName(item.className), u"VelmarTestItem");
  EXPECT_EQ(item.text.text, u"Item");
  // Both assertions come before the comparison below, which reads four bytes through the pointer.
  ASSERT_EQ(item.creationDataSize, 4);
  ASSERT_NE(item.creationData, nullptr);
  // The words 0x1234 and 0x5678 with the low byte first.
  const BYTE creationData[] = {0x34, 0x12, 0x78, 0x56};
  EXPECT_EQ(std::vector<BYTE>(item.creationData, item.creationData + 4),
            std::vector<BYTE>(creationData, creationData + 4));
  // A named class that is a standard control, and a text that is a resource number.
  const auto& icon = parsed->items[1];
  EXPECT_EQ(ItemClassName(icon.className), u"Static");
  EXPECT_TRUE(icon.text.isOrdinal);
  EXPECT_EQ(icon.text.ordinal, 7);
}

// A template cut short anywhere, down to its last creation-data word, is refused rather than read
// past its end.
TEST(DialogTemplate, RefusesEveryTruncatedTemplate) {
  const LPCWSTR names[] = {MAKEINTRESOURCEW(kClassicDialog), u"Extended",
                           MAKEINTRESOURCEW(kEmptyDialog)};
  for (LPCWSTR name : names) {
    std::vector<BYTE> bytes = TemplateBytes(name);
    // The whole template has to parse first; otherwise the refusals below would prove nothing
    // about the cuts.
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size()));
    // the resource may end in padding the template does not need
    size_t needed = bytes.size();
    while (needed > 0 && ParseDialogTemplate(bytes.data(), needed - 1)) --needed;
    // At most four bytes may be spare. A larger gap would mean that the parser accepts a template
    // with part of its content gone.
    EXPECT_GE(needed + 4, bytes.size());
    for (size_t size = 0; size < needed; ++size) {
      // Each cut gets a vector of its own length, so a read past the cut also leaves the vector's
      // elements instead of finding the rest of the template.
      std::vector<BYTE> cut(bytes.begin(), bytes.begin() + size);
      EXPECT_FALSE(ParseDialogTemplate(cut.data(), cut.size())) << size;
    }
  }
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 100));
}

TEST(DialogTemplate, RefusesAnExtendedTemplateOfAnotherVersion) {
  std::vector<BYTE> bytes = TemplateBytes(u"Extended");
  ASSERT_GE(bytes.size(), 2u);
  // An extended template starts with its version word, 1, followed by the signature 0xFFFF.
  // Changing the low byte makes the version 2 and leaves the signature as it was.
  bytes[0] = 2;
  EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size()));
}

TEST(DialogTemplate, ReadsTheFontOnlyWithSetFont) {
  std::vector<BYTE> bytes = TemplateBytes(MAKEINTRESOURCEW(kSystemFontDialog));
  std::optional<DialogTemplate> parsed = ParseDialogTemplate(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed);
  // Without a font block the optional stays empty, which differs from a font with empty fields.
  EXPECT_FALSE(parsed->font);
  EXPECT_TRUE(parsed->items.empty());
}

TEST(DialogTemplate, NamesTheStandardControlsByOrdinal) {
  struct Case {
    WORD ordinal;
    const char16_t* name;
  };
  // 0x7F and 0x86 lie just outside the range 0x80 to 0x85 and have to give an empty name.
  const Case cases[] = {{0x80, u"Button"},  {0x81, u"Edit"},      {0x82, u"Static"},
                        {0x83, u"ListBox"}, {0x84, u"ScrollBar"}, {0x85, u"ComboBox"},
                        {0x7F, u""},        {0x86, u""}};
  for (const Case& c : cases) {
    platform::user::TemplateName name;
    name.isOrdinal = true;
    name.ordinal = c.ordinal;
    EXPECT_EQ(ItemClassName(name), c.name) << c.ordinal;
  }
}

}  // namespace
