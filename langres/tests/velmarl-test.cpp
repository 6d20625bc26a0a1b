// VelmarL as the driver set uses it: mapped as a data file for its resources (no code runs), and
// loaded as a module for its exports and strings.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include <platform/module.h>
#include <platform/testing.h>

namespace {

// The same path serves three routes: LoadLibraryExW as a data file, the version calls, and
// LoadLibraryW as a module. HostPathOf turns it into the host file name that dlopen understands.
constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\VelmarL.DLL";

// LoadStringW returns the number of characters copied, without the terminator. An absent id gives
// 0 and so an empty string, which is what the checks on absent ids compare with. Texts of 300
// characters or more would come back cut to 299.
std::u16string String(HMODULE module, UINT id) {
  WCHAR buffer[300];
  int length = LoadStringW(module, id, buffer, 300);
  return std::u16string(buffer, length);
}

// Copies through memcpy because fields inside a resource need not lie on T's alignment. T must be
// trivially copyable, and the caller must know that sizeof(T) bytes are there.
template <class T>
T Read(const BYTE* at) {
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

// The fields of a BITMAPINFOHEADER at `header`.
void ExpectBitmapHeader(const platform::ResourceBytes& bytes, int width, int height, int bits) {
  // A failed ASSERT leaves only this helper, not the test that called it. The two asserts guard
  // the reads below, the last of which ends at byte 16.
  ASSERT_NE(bytes.data, nullptr);
  ASSERT_GE(bytes.size, 40u);
  EXPECT_EQ(Read<DWORD>(bytes.data), 40u);
  EXPECT_EQ(Read<LONG>(bytes.data + 4), width);
  EXPECT_EQ(Read<LONG>(bytes.data + 8), height);
  EXPECT_EQ(Read<WORD>(bytes.data + 14), bits);
}

TEST(VelmarL, AsADataFileGivesEveryResourceWithoutRunningCode) {
  HMODULE module = LoadLibraryExW(kVelmarL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  // Its code is not even mapped, so DllInitialize cannot have run.
  std::string host = platform::testing::HostPathOf(kVelmarL);
  // RTLD_NOLOAD returns a handle only for a library that is already loaded, so null shows that
  // nothing mapped the code. A copy still loaded elsewhere in the process would make this fail.
  EXPECT_EQ(dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(2000)), nullptr);

  // Strings, language 1033 though Italian.
  EXPECT_NE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(7005 / 16 + 1), 1033), nullptr);
  // Strings are stored in blocks of 16 and the resource name is the block number: 7005 / 16 + 1 =
  // 438, which covers ids 6992 to 7007.
  EXPECT_EQ(String(module, 7005), u"Impostazioni");
  EXPECT_EQ(String(module, 7257), u"Carta");
  EXPECT_EQ(String(module, 808), u"Prn Files|*.prn|All Files|*.*");
  EXPECT_EQ(String(module, 61984), u"OK\n50");
  EXPECT_EQ(String(module, 19059), u"°");
  EXPECT_EQ(String(module, 7471), u"Lasciare vuoto");
  EXPECT_EQ(String(module, 7328), u"Normale\t");
  // Some of these ids share a block with a present string, such as 7004 beside 7005 in block 438.
  // There the block is found but the slot has length zero.
  for (UINT absent : {701u, 1002u, 7004u, 7256u, 7502u, 2528u, 19055u, 19062u})
    EXPECT_EQ(String(module, absent), u"") << absent;

  // Menu 300: three items, the last with the end flag.
  platform::ResourceBytes menu = platform::MenuTemplateBytes(module, MAKEINTRESOURCEW(300));
  ASSERT_NE(menu.data, nullptr);
  EXPECT_EQ(Read<WORD>(menu.data), 0);  // version
  // The items start after a header of two words. Each item is a flags word, an id word and a
  // null-terminated UTF-16 text.
  const BYTE* item = menu.data + 4;
  const WORD ids[] = {301, 302, 303};
  for (int i = 0; i < 3; ++i) {
    WORD flags = Read<WORD>(item);
    EXPECT_EQ(Read<WORD>(item + 2), ids[i]);
    EXPECT_EQ((flags & 0x80) != 0, i == 2);  // MF_END
    auto* text = reinterpret_cast<const char16_t*>(item + 4);
    // Steps over the two words, the text and its terminator: a text of three characters takes 4 +
    // (3 + 1) * 2 = 12 bytes.
    item += 4 + (std::char_traits<char16_t>::length(text) + 1) * 2;
  }
  // Ending exactly at the resource's size shows that no item or padding follows the third.
  EXPECT_EQ(item, menu.data + menu.size);

  ExpectBitmapHeader(platform::BitmapBytes(module, MAKEINTRESOURCEW(751)), 179, 105, 4);
  // Icon and cursor images keep the mask: twice the height.
  ExpectBitmapHeader(platform::IconImageBytes(module, MAKEINTRESOURCEW(888), 0, 0), 32, 64, 4);
  for (WORD cursor : {19000, 19001}) {
    platform::ResourceBytes bytes =
        platform::CursorImageBytes(module, MAKEINTRESOURCEW(cursor), 32, 32);
    ASSERT_NE(bytes.data, nullptr) << cursor;
    EXPECT_EQ(Read<WORD>(bytes.data), 12);  // hot spot
    EXPECT_EQ(Read<WORD>(bytes.data + 2), 1);
    // A cursor image has two hot-spot words, x and y, before its bitmap header, so the header
    // starts 4 bytes in.
    ExpectBitmapHeader({bytes.data + 4, bytes.size - 4}, 32, 64, 4);
  }
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(VelmarL, VersionResource) {
  DWORD handle;
  DWORD size = GetFileVersionInfoSizeW(kVelmarL, &handle);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(kVelmarL, 0, size, block.data()));
  void* value;
  UINT length;
  // The pointers that VerQueryValueW returns lie inside block, so block must outlive every use of
  // value.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);
  // The key joins language 0x0409 (1033) and code page 0x04B0 (1200, UTF-16).
  for (const char16_t* key : {u"\\StringFileInfo\\040904B0\\FileVersion",
                              u"\\StringFileInfo\\040904B0\\ProductVersion"}) {
    ASSERT_TRUE(VerQueryValueW(block.data(), key, &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"1.3.0.0");
  }
  EXPECT_FALSE(
      VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\CompanyName", &value, &length));
}

TEST(VelmarL, AsAModuleExportsByOrdinalAndGivesItsStrings) {
  HMODULE module = LoadLibraryW(kVelmarL);
  ASSERT_NE(module, nullptr);
  FARPROC info = GetProcAddress(module, MAKEINTRESOURCEA(2000));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(GetProcAddress(module, "ModuleInfo"), info);
  auto moduleInfo = reinterpret_cast<const char* const* (*)()>(reinterpret_cast<void (*)()>(info));
  const char* const* record = moduleInfo();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record[0], "Module: Printer interface DLL static library");
  EXPECT_STREQ(record[1],
               "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Mini Driver Libraries: ER 3.0.0.16 Time "
               "Stamp: 15:24:18 May 18 2005");
  EXPECT_EQ(record[2], nullptr);
  EXPECT_EQ(moduleInfo(), record);  // constant data of the module

  auto initialize = reinterpret_cast<BOOL (*)(HINSTANCE, DWORD, LPVOID)>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(2001))));
  ASSERT_NE(initialize, nullptr);
  // Reason 7 is none of the four defined reasons, yet the entry must still return TRUE. The attach
  // call passes the module's own handle, so the handle it keeps stays right.
  for (DWORD reason : {DWORD{DLL_PROCESS_ATTACH}, DWORD{DLL_THREAD_ATTACH}, DWORD{7}})
    EXPECT_TRUE(initialize(module, reason, nullptr));

  const struct {
    UINT id;
    const char16_t* text;
  } strings[] = {
      {760, u"Printer Driver"},
      {761, u"PCL Core DLL"},
      {762, u"UI Core DLL"},
      {763, u"Property Sheet DLL"},
      {764, u"Language Resource"},
      {765, u"Font Resource"},
      {768, u"Job Finishing Core DLL"},
      {7865, u"The input string contains non-digit characters."},
      // The macro manager's texts.
      {7170, u"(nessuna)"},
      {7172, u"File di macro (*.prn)|*.prn|Tutti i file (*.*)|*.*|"},
      {7178, u"Eliminare la macro da %s?"},
      {7180, u"Creare la macro in questo file?"},
      {7184, u"Memoria della stampante"},
  };
  for (const auto& expected : strings) EXPECT_EQ(String(module, expected.id), expected.text);
  for (UINT absent : {766u, 767u, 770u, 771u, 777u, 7169u, 7185u}) {
    // The buffer starts non-empty so that the check on its first character proves LoadStringW
    // wrote a terminator even though it found nothing.
    WCHAR buffer[8] = u"x";
    EXPECT_EQ(LoadStringW(module, absent, buffer, 8), 0) << absent;
    EXPECT_EQ(buffer[0], u'\0');
  }
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
