// Fonts added to the process: TrueType files and font resource files added and removed, the
// resource file's refusal to overwrite, hidden faces left out of enumeration but mapped, every
// DC's faces asked again, and the file an added face serves to drivers; font files and
// substitutes registered and unregistered while the process runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine-fonts.h>
#include <platform/testing-truetype.h>

namespace {

using platform::testing::MakeTrueTypeFont;
using platform::testing::TrueTypeOptions;

void WriteFile(const char16_t* path, const std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
  CloseHandle(file);
}

std::string FontNamed(const std::u16string& family, ULONG codePages = 0x1) {
  TrueTypeOptions options;
  options.names.family = family;
  options.codePages = codePages;
  return MakeTrueTypeFont(options);
}

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

int CALLBACK NoteHiddenFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM seen) {
  if (std::u16string(font->lfFaceName) == u"Hidden Face") *reinterpret_cast<bool*>(seen) = true;
  return 1;
}

int Enumerated(HDC dc, const char16_t* face) {
  int count = 0;
  EnumFontsW(dc, face, CountFace, reinterpret_cast<LPARAM>(&count));
  return count;
}

// The face the DC's mapper gives for `face`.
std::u16string MappedFace(HDC dc, const char16_t* face, BYTE charSet = DEFAULT_CHARSET) {
  LOGFONTW asked{};
  asked.lfHeight = -20;
  asked.lfCharSet = charSet;
  std::char_traits<char16_t>::copy(asked.lfFaceName, face,
                                   std::char_traits<char16_t>::length(face));
  HFONT font = CreateFontIndirectW(&asked);
  HGDIOBJ previous = SelectObject(dc, font);
  WCHAR name[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, name);
  SelectObject(dc, previous);
  DeleteObject(font);
  return name;
}

class FontInstallation : public ::testing::Test {
 protected:
  void SetUp() override { dc = CreateCompatibleDC(nullptr); }
  void TearDown() override { DeleteDC(dc); }
  HDC dc = nullptr;
};

TEST_F(FontInstallation, AddsAndRemovesATrueTypeFileForEveryDc) {
  const char16_t* path = u"C:\\fonts-added\\plain.ttf";
  CreateDirectoryW(u"C:\\fonts-added", nullptr);
  WriteFile(path, FontNamed(u"Added Plain"));
  // The DC asked its faces before the font came: it sees the font all the same.
  EXPECT_EQ(Enumerated(dc, u"Added Plain"), 0);
  EXPECT_NE(MappedFace(dc, u"Added Plain"), u"Added Plain");
  EXPECT_EQ(AddFontResourceW(path), 1);
  EXPECT_EQ(Enumerated(dc, u"Added Plain"), 1);
  EXPECT_EQ(MappedFace(dc, u"Added Plain"), u"Added Plain");
  // A second addition needs a second removal.
  EXPECT_EQ(AddFontResourceA("C:\\fonts-added\\plain.ttf"), 1);
  EXPECT_TRUE(RemoveFontResourceW(path));
  EXPECT_EQ(Enumerated(dc, u"Added Plain"), 1);
  EXPECT_TRUE(RemoveFontResourceA("C:\\FONTS-ADDED\\PLAIN.TTF"));
  EXPECT_EQ(Enumerated(dc, u"Added Plain"), 0);
  EXPECT_NE(MappedFace(dc, u"Added Plain"), u"Added Plain");
  EXPECT_FALSE(RemoveFontResourceW(path));

  // What is no font is not added.
  WriteFile(u"C:\\fonts-added\\text.ttf", "not a font at all");
  EXPECT_EQ(AddFontResourceW(u"C:\\fonts-added\\text.ttf"), 0);
  EXPECT_EQ(AddFontResourceW(u"C:\\fonts-added\\missing.ttf"), 0);
  EXPECT_EQ(AddFontResourceW(nullptr), 0);
}

TEST_F(FontInstallation, ResourceFilesNameTheirFontAndMayHideIt) {
  CreateDirectoryW(u"C:\\fonts-added", nullptr);
  WriteFile(u"C:\\fonts-added\\shown.ttf", FontNamed(u"Shown Face"));
  WriteFile(u"C:\\fonts-added\\hidden.ttf", FontNamed(u"Hidden Face"));
  // A file name with its directory apart, and a full file name.
  EXPECT_TRUE(CreateScalableFontResourceW(0, u"C:\\fonts-added\\shown.fot", u"shown.ttf",
                                          u"C:\\fonts-added"));
  EXPECT_TRUE(CreateScalableFontResourceA(1, "C:\\fonts-added\\hidden.fot",
                                          "C:\\fonts-added\\hidden.ttf", nullptr));
  // An existing resource file is not overwritten.
  SetLastError(0);
  EXPECT_FALSE(CreateScalableFontResourceW(0, u"C:\\fonts-added\\shown.fot",
                                           u"C:\\fonts-added\\hidden.ttf", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  // Nor is a resource made for what is no font.
  WriteFile(u"C:\\fonts-added\\text.ttf", "not a font at all");
  EXPECT_FALSE(CreateScalableFontResourceW(0, u"C:\\fonts-added\\text.fot",
                                           u"C:\\fonts-added\\text.ttf", nullptr));
  EXPECT_EQ(GetFileAttributesW(u"C:\\fonts-added\\text.fot"), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(AddFontResourceW(u"C:\\fonts-added\\shown.fot"), 1);
  EXPECT_EQ(AddFontResourceA("C:\\fonts-added\\hidden.fot"), 1);
  EXPECT_EQ(Enumerated(dc, u"Shown Face"), 1);
  EXPECT_EQ(MappedFace(dc, u"Shown Face"), u"Shown Face");
  // Hidden: not listed, but the mapper finds it by name.
  EXPECT_EQ(Enumerated(dc, u"Hidden Face"), 0);
  LOGFONTW any{};
  any.lfCharSet = DEFAULT_CHARSET;
  bool listed = false;
  EnumFontFamiliesExW(dc, &any, NoteHiddenFace, reinterpret_cast<LPARAM>(&listed), 0);
  EXPECT_FALSE(listed);
  EXPECT_EQ(MappedFace(dc, u"Hidden Face"), u"Hidden Face");

  EXPECT_TRUE(RemoveFontResourceW(u"C:\\fonts-added\\hidden.fot"));
  EXPECT_NE(MappedFace(dc, u"Hidden Face"), u"Hidden Face");
  EXPECT_TRUE(RemoveFontResourceW(u"C:\\fonts-added\\shown.fot"));
  EXPECT_EQ(Enumerated(dc, u"Shown Face"), 0);
}

TEST_F(FontInstallation, AnAddedFaceServesItsFileAndItsCodePage) {
  CreateDirectoryW(u"C:\\fonts-added", nullptr);
  std::string bytes = FontNamed(u"Greek Only", 0x8);  // code page 1253 alone
  WriteFile(u"C:\\fonts-added\\greek.ttf", bytes);
  ASSERT_EQ(AddFontResourceW(u"C:\\fonts-added\\greek.ttf"), 1);
  const platform::engine::FontFace* added = nullptr;
  std::vector<platform::engine::FontFace> faces = platform::engine::EngineFontFaces();
  for (const platform::engine::FontFace& face : faces)
    if (face.FamilyName() == u"Greek Only") added = &face;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Metrics()->jWinCharSet, GREEK_CHARSET);
  platform::engine::FontRealization realization;
  realization.transform = XFORML{0.02f, 0, 0, 0.02f, 0, 0};
  std::unique_ptr<platform::engine::FontObject> font =
      platform::engine::RealizeFont(*added, nullptr, realization);
  ASSERT_NE(font, nullptr);
  ULONG size = 0;
  const BYTE* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font->Get(), &size));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(size, bytes.size());
  EXPECT_EQ(memcmp(file, bytes.data(), size), 0);
  // Asked in the Western set by name, the mapper still takes the named Greek face.
  EXPECT_EQ(MappedFace(dc, u"Greek Only", GREEK_CHARSET), u"Greek Only");
  EXPECT_TRUE(RemoveFontResourceW(u"C:\\fonts-added\\greek.ttf"));

  // A face claiming two code pages serves both sets, and its text metrics tell the one asked.
  WriteFile(u"C:\\fonts-added\\two.ttf", FontNamed(u"Two Sets", 0x1 | 0x8));
  ASSERT_EQ(AddFontResourceW(u"C:\\fonts-added\\two.ttf"), 1);
  for (BYTE charSet : {BYTE(ANSI_CHARSET), BYTE(GREEK_CHARSET)}) {
    LOGFONTW asked{};
    asked.lfHeight = -20;
    asked.lfCharSet = charSet;
    std::char_traits<char16_t>::copy(asked.lfFaceName, u"Two Sets", 9);
    HFONT two = CreateFontIndirectW(&asked);
    HGDIOBJ previous = SelectObject(dc, two);
    TEXTMETRICW metrics{};
    WCHAR name[LF_FACESIZE] = {};
    EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
    GetTextFaceW(dc, LF_FACESIZE, name);
    SelectObject(dc, previous);
    DeleteObject(two);
    EXPECT_EQ(std::u16string(name), u"Two Sets");
    EXPECT_EQ(metrics.tmCharSet, charSet);
  }
  EXPECT_TRUE(RemoveFontResourceW(u"C:\\fonts-added\\two.ttf"));
}

}  // namespace

namespace {

constexpr char16_t kFontsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char16_t kSubstitutesKey[] =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

void SetMachineString(const char16_t* keyPath, const char16_t* name, const std::u16string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD((value.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void DeleteMachineValue(const char16_t* keyPath, const char16_t* name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, name), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

// The font keys are kept in memory between realisations; what the registry is told meanwhile
// is what the next font mapped sees, whichever key and however it was changed.
TEST_F(FontInstallation, RegistryChangesAreSeenByTheNextRealisation) {
  std::u16string unknown = MappedFace(dc, u"Office Face");
  ASSERT_FALSE(unknown.empty());
  ASSERT_NE(unknown, u"DejaVu Serif");

  SetMachineString(kSubstitutesKey, u"Office Face", u"DejaVu Serif");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), u"DejaVu Serif");
  SetMachineString(kSubstitutesKey, u"Office Face", u"Liberation Mono");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), u"Liberation Mono");
  DeleteMachineValue(kSubstitutesKey, u"Office Face");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), unknown);
  // A substitute with a character set in its name stands for the face as well.
  SetMachineString(kSubstitutesKey, u"Office Face,0", u"DejaVu Serif,0");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), u"DejaVu Serif");
  DeleteMachineValue(kSubstitutesKey, u"Office Face,0");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), unknown);

  // A font file registered under the machine's Fonts directory, then unregistered; the DC
  // that mapped fonts before it came sees it, and enumeration with it.
  WriteFile(u"C:\\WINDOWS\\Fonts\\registered.ttf", FontNamed(u"Registered Face"));
  EXPECT_NE(MappedFace(dc, u"Registered Face"), u"Registered Face");
  SetMachineString(kFontsKey, u"Registered Face (TrueType)", u"registered.ttf");
  EXPECT_EQ(MappedFace(dc, u"Registered Face"), u"Registered Face");
  EXPECT_EQ(Enumerated(dc, u"Registered Face"), 1);
  DeleteMachineValue(kFontsKey, u"Registered Face (TrueType)");
  EXPECT_NE(MappedFace(dc, u"Registered Face"), u"Registered Face");
  EXPECT_EQ(Enumerated(dc, u"Registered Face"), 0);

  // A substitute naming a face that is not registered yet takes it once it is.
  SetMachineString(kSubstitutesKey, u"Office Face", u"Registered Face");
  EXPECT_NE(MappedFace(dc, u"Office Face"), u"Registered Face");
  SetMachineString(kFontsKey, u"Registered Face (TrueType)", u"registered.ttf");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), u"Registered Face");
  DeleteMachineValue(kFontsKey, u"Registered Face (TrueType)");
  DeleteMachineValue(kSubstitutesKey, u"Office Face");
  EXPECT_EQ(MappedFace(dc, u"Office Face"), unknown);

  // What another process on the root writes is seen as well.
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    HKEY key = nullptr;
    const std::u16string with = u"DejaVu Serif";
    bool written = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSubstitutesKey, 0, KEY_SET_VALUE, &key) ==
                       ERROR_SUCCESS &&
                   RegSetValueExW(key, u"Office Face", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(with.c_str()),
                                  DWORD((with.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    _exit(written ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(MappedFace(dc, u"Office Face"), u"DejaVu Serif");
  DeleteMachineValue(kSubstitutesKey, u"Office Face");
}
