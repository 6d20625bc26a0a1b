// An outside font installer on a printer DC, through GDI's font-management escapes, the engine's
// driver host, VelmarKX and the PCL core: the extended text metrics of a printer font, which
// font escapes the driver supports, and font files and the font database loaded into a job.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root.h>

#include "settings/model/model-data.h"
#include "settings/tests/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/font-resource-format.h"

namespace {

constexpr int kGetExtendedTextMetrics = 256;
constexpr int kBuildFontFile = 515;
constexpr int kGetFontFile = 516;
constexpr int kSendInstalledFont = 517;

// The printer's DEVMODE with the driver's part, changed by `change`.
std::vector<BYTE> JobSettings(const char16_t* printer, void (*change)(CompleteDevmode*)) {
  HANDLE handle = driver_tests::OpenModelPrinter(printer, PRINTER_ACCESS_USE);
  EXPECT_NE(handle, nullptr);
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  EXPECT_TRUE(needed && GetPrinterW(handle, 2, block.data(), needed, &needed));
  ClosePrinter(handle);
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
  EXPECT_NE(info.pDevMode, nullptr);
  if (!info.pDevMode) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(info.pDevMode);
  std::vector<BYTE> devMode(bytes, bytes + info.pDevMode->dmSize + info.pDevMode->dmDriverExtra);
  EXPECT_GE(devMode.size(), sizeof(CompleteDevmode));
  if (devMode.size() < sizeof(CompleteDevmode)) return {};
  change(reinterpret_cast<CompleteDevmode*>(devMode.data()));
  return devMode;
}

void UseDeviceFonts(CompleteDevmode* settings) { settings->fUseDeviceFonts = 1; }

class FontInstall : public ::testing::Test {
 protected:
  void SetUp() override { driver_tests::AddModelPrinter(kPrinter, kModelTable[0].name); }

  HDC PrinterDc(void (*change)(CompleteDevmode*)) {
    std::vector<BYTE> devMode = JobSettings(kPrinter, change);
    if (devMode.empty()) return nullptr;
    return CreateDCW(u"winspool", kPrinter, nullptr,
                     reinterpret_cast<const DEVMODEW*>(devMode.data()));
  }

  static constexpr char16_t kPrinter[] = u"Font Desk";
};

// Selects a new font of `face` into the DC, a printer font or a TrueType font only; the font
// to select back.
HGDIOBJ SelectFace(HDC dc, const char16_t* face, bool trueTypeOnly = false) {
  BYTE precision = trueTypeOnly ? OUT_TT_ONLY_PRECIS : OUT_DEVICE_PRECIS;
  HFONT font = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, precision, 0, 0,
                           trueTypeOnly ? 0 : FIXED_PITCH | FF_MODERN, face);
  return SelectObject(dc, font);
}

void RestoreFont(HDC dc, HGDIOBJ previous) { DeleteObject(SelectObject(dc, previous)); }

bool IsDeviceFont(HDC dc) {
  TEXTMETRICW metrics{};
  return GetTextMetricsW(dc, &metrics) && (metrics.tmPitchAndFamily & TMPF_DEVICE);
}

TEST_F(FontInstall, TheDriverAnswersWhichFontEscapesItSupports) {
  HDC dc = PrinterDc(UseDeviceFonts);
  ASSERT_NE(dc, nullptr) << GetLastError();
  struct Case {
    DWORD asked;
    int supported;
  } cases[] = {{kBuildFontFile, 1}, {kGetFontFile, 1}, {kSendInstalledFont, 1}, {0x3FE, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.asked);
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof test.asked,
                        reinterpret_cast<LPCSTR>(&test.asked), 0, nullptr),
              test.supported);
  }
  // A code the font management does not know.
  EXPECT_EQ(ExtEscape(dc, 0x300, 0, nullptr, 0, nullptr), -1);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(FontInstall, APrinterFontGivesItsExtendedTextMetrics) {
  HDC dc = PrinterDc(UseDeviceFonts);
  ASSERT_NE(dc, nullptr) << GetLastError();
  HGDIOBJ previous = SelectFace(dc, u"Courier (W1)");
  ASSERT_TRUE(IsDeviceFont(dc));
  BYTE metrics[60] = {};
  memset(metrics, 0xEE, sizeof metrics);
  EXPECT_EQ(ExtEscape(dc, kGetExtendedTextMetrics, 0, nullptr, 52,
                      reinterpret_cast<LPSTR>(metrics)),
            1);
  EXPECT_EQ(metrics[52], 0xEE);  // no more than 52 bytes
  // A buffer too small for them is refused.
  EXPECT_EQ(ExtEscape(dc, kGetExtendedTextMetrics, 0, nullptr, 51,
                      reinterpret_cast<LPSTR>(metrics)),
            0);
  RestoreFont(dc, previous);

  // An engine font names no printer font.
  previous = SelectFace(dc, u"Liberation Sans", true);
  ASSERT_FALSE(IsDeviceFont(dc));
  EXPECT_EQ(ExtEscape(dc, kGetExtendedTextMetrics, 0, nullptr, 52,
                      reinterpret_cast<LPSTR>(metrics)),
            0);
  RestoreFont(dc, previous);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
