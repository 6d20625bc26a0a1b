// DEVMODEW is a stored record: every field must sit at its platform offset.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>

namespace {

struct FieldOffset {
  const char* name;
  size_t actual;
  size_t expected;
};

#define FIELD(name, offset) \
  { #name, offsetof(DEVMODEW, name), offset }

TEST(DevmodeLayout, EveryFieldAtItsPlatformOffset) {
  const FieldOffset fields[] = {
      FIELD(dmDeviceName, 0),
      FIELD(dmSpecVersion, 64),
      FIELD(dmDriverVersion, 66),
      FIELD(dmSize, 68),
      FIELD(dmDriverExtra, 70),
      FIELD(dmFields, 72),
      FIELD(dmOrientation, 76),
      FIELD(dmPaperSize, 78),
      FIELD(dmPaperLength, 80),
      FIELD(dmPaperWidth, 82),
      FIELD(dmScale, 84),
      FIELD(dmCopies, 86),
      FIELD(dmDefaultSource, 88),
      FIELD(dmPrintQuality, 90),
      FIELD(dmPosition, 76),
      FIELD(dmDisplayOrientation, 84),
      FIELD(dmDisplayFixedOutput, 88),
      FIELD(dmColor, 92),
      FIELD(dmDuplex, 94),
      FIELD(dmYResolution, 96),
      FIELD(dmTTOption, 98),
      FIELD(dmCollate, 100),
      FIELD(dmFormName, 102),
      FIELD(dmLogPixels, 166),
      FIELD(dmBitsPerPel, 168),
      FIELD(dmPelsWidth, 172),
      FIELD(dmPelsHeight, 176),
      FIELD(dmDisplayFlags, 180),
      FIELD(dmNup, 180),
      FIELD(dmDisplayFrequency, 184),
      FIELD(dmICMMethod, 188),
      FIELD(dmICMIntent, 192),
      FIELD(dmMediaType, 196),
      FIELD(dmDitherType, 200),
      FIELD(dmReserved1, 204),
      FIELD(dmReserved2, 208),
      FIELD(dmPanningWidth, 212),
      FIELD(dmPanningHeight, 216),
  };
  for (const FieldOffset& field : fields) EXPECT_EQ(field.actual, field.expected) << field.name;
  EXPECT_EQ(sizeof(DEVMODEW), 220u);
}

TEST(BaseTypes, PlatformWidths) {
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(ULONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(UINT), 4u);
  EXPECT_EQ(sizeof(INT), 4u);
  EXPECT_EQ(sizeof(WCHAR), 2u);
  EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
  EXPECT_EQ(sizeof(WPARAM), sizeof(void*));
  EXPECT_EQ(sizeof(LRESULT), sizeof(void*));
  EXPECT_EQ(sizeof(ULONG_PTR), sizeof(void*));
  EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
  EXPECT_EQ(sizeof(FILETIME), 8u);
  EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);
  EXPECT_EQ(sizeof(OSVERSIONINFOEXW), 284u);
  EXPECT_EQ(offsetof(OSVERSIONINFOEXW, wServicePackMajor), 276u);
  EXPECT_EQ(offsetof(OSVERSIONINFOEXW, wProductType), 282u);
  EXPECT_LT(static_cast<LONG>(0xFFFFFFFFu), 0);  // LONG is signed 32-bit, not a host long
}

}  // namespace
