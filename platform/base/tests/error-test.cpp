#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace {

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seenByOther = 12345;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_INVALID_PARAMETER);
  });
  other.join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

std::u16string SystemMessage(DWORD code, DWORD flags = FORMAT_MESSAGE_IGNORE_INSERTS) {
  WCHAR buffer[512];
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | flags, nullptr, code, 0, buffer, 512, nullptr);
  return length ? std::u16string(buffer, length) : std::u16string();
}

TEST(FormatMessage, SystemTexts) {
  struct Case {
    DWORD code;
    const char16_t* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
      {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
      {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
      {ERROR_OUTOFMEMORY, u"Not enough storage is available to complete this operation.\r\n"},
      {ERROR_PRINT_CANCELLED, u"Your file waiting to be printed was deleted.\r\n"},
      {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
      {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system.\r\n"},
      {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
      {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
      {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
      {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
      {ERROR_MORE_DATA, u"More data is available.\r\n"},
      {ERROR_CANTREAD, u"The configuration registry key could not be read.\r\n"},
      {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
      {ERROR_ALREADY_REGISTERED, u"The service has already been registered.\r\n"},
      {ERROR_CLASS_DOES_NOT_EXIST, u"Class does not exist.\r\n"},
      {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemMessage(c.code), c.text) << c.code;
}

TEST(FormatMessage, UnknownNumberAndLanguageFail) {
  WCHAR buffer[64];
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654, 0, buffer, 64, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                           MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), buffer, 64, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(FormatMessage, ShortBufferAndAllocatedBuffer) {
  WCHAR buffer[8];
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 8,
                           nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  LPWSTR allocated = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                nullptr, ERROR_ACCESS_DENIED, 0,
                                reinterpret_cast<LPWSTR>(&allocated), 0, nullptr);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::u16string(allocated, length), u"Access is denied.\r\n");
  LocalFree(allocated);
}

TEST(FormatMessage, InsertsAndEscapes) {
  WCHAR buffer[128];
  DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(u"VelmarU.DLL"), 42};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                u"%1 failed with %2!d!%%%n%0ignored", 0, 0, buffer, 128,
                                reinterpret_cast<va_list*>(arguments));
  EXPECT_EQ(std::u16string(buffer, length), u"VelmarU.DLL failed with 42%\r\n");

  EXPECT_EQ(SystemMessage(ERROR_BAD_EXE_FORMAT), u"%1 is not a valid Win32 application.\r\n");
  EXPECT_EQ(SystemMessage(ERROR_ACCESS_DENIED,
                          FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK),
            u"Access is denied. ");
}

}  // namespace
