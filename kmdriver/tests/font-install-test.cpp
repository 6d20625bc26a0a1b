// An outside font installer on a printer DC, through GDI's font-management escapes, the engine's
// driver host, VelmarKX and the PCL core: the extended text metrics of a printer font, which
// font escapes the driver supports, and font files and the font database loaded into a job.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/font-resource-format.h"

namespace {

constexpr int kGetExtendedTextMetrics = 256;
constexpr int kBuildFontFile = 515;
constexpr int kGetFontFile = 516;
constexpr int kSendInstalledFont = 517;
constexpr int kLoadSoftFont = 15011;
constexpr int kLoadFontDatabase = 15012;
constexpr DWORD kFontFileMagic = 0xE1110235;
constexpr size_t kFontFilePrefix = 8;

// The printer's DEVMODE with the driver's part, changed by `change`.
std::vector<BYTE> JobSettings(const char16_t* printer, void (*change)(CompleteDevmode*)) {
  std::vector<BYTE> devMode = driver_tests::PrinterDevmode(printer);
  EXPECT_GE(devMode.size(), sizeof(CompleteDevmode));
  if (devMode.size() < sizeof(CompleteDevmode)) return {};
  change(reinterpret_cast<CompleteDevmode*>(devMode.data()));
  return devMode;
}

void UseDeviceFonts(CompleteDevmode* settings) { settings->fUseDeviceFonts = 1; }
void DownloadFonts(CompleteDevmode* settings) { settings->fDownloadingFont = 1; }

template <class T>
T At(const std::vector<BYTE>& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A font list (a font file, the font database) of one entry holding `record`.
std::vector<BYTE> FontListOf(const BYTE* record, size_t size) {
  std::vector<BYTE> list(sizeof(FontListHeader) + sizeof(FontListEntry) + size);
  FontListHeader header{};
  header.firstEntry = sizeof header;
  memcpy(header.tag, "FONT", 4);
  memcpy(list.data(), &header, sizeof header);
  FontListEntry entry{};
  entry.recordSize = DWORD(size);
  memcpy(list.data() + sizeof header, &entry, sizeof entry);
  memcpy(list.data() + sizeof header + sizeof entry, record, size);
  return list;
}

bool StartJob(HDC dc) {
  DOCINFOW document{sizeof(DOCINFOW), u"Fonts", nullptr, nullptr, 0};
  return StartDocW(dc, &document) > 0 && StartPage(dc) > 0;
}
bool EndJob(HDC dc) { return EndPage(dc) > 0 && EndDoc(dc) > 0; }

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

// Selects a new font of `face` into the DC, preferring a printer font of `pitch` or taking a
// TrueType font only; the font to select back.
HGDIOBJ SelectFace(HDC dc, const char16_t* face, BYTE pitch, bool trueTypeOnly = false) {
  BYTE precision = trueTypeOnly ? OUT_TT_ONLY_PRECIS : OUT_DEVICE_PRECIS;
  HFONT font =
      CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, precision, 0, 0, pitch, face);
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
  HGDIOBJ previous = SelectFace(dc, u"Courier (W1)", FIXED_PITCH | FF_MODERN);
  ASSERT_TRUE(IsDeviceFont(dc));
  BYTE metrics[60] = {};
  memset(metrics, 0xEE, sizeof metrics);
  EXPECT_EQ(
      ExtEscape(dc, kGetExtendedTextMetrics, 0, nullptr, 52, reinterpret_cast<LPSTR>(metrics)), 1);
  EXPECT_EQ(metrics[52], 0xEE);  // no more than 52 bytes
  // A buffer too small for them is refused.
  EXPECT_EQ(
      ExtEscape(dc, kGetExtendedTextMetrics, 0, nullptr, 51, reinterpret_cast<LPSTR>(metrics)), 0);
  RestoreFont(dc, previous);

  // An engine font names no printer font.
  previous = SelectFace(dc, u"Liberation Sans", DEFAULT_PITCH, true);
  ASSERT_FALSE(IsDeviceFont(dc));
  EXPECT_EQ(
      ExtEscape(dc, kGetExtendedTextMetrics, 0, nullptr, 52, reinterpret_cast<LPSTR>(metrics)), 0);
  RestoreFont(dc, previous);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(FontInstall, AFontBuiltInAFontJobPrintsAsAnInstalledFontInALaterJob) {
  // The installer's font-download job: the font header and every character go to the printer,
  // and the record describing them comes back.
  HDC dc = PrinterDc(DownloadFonts);
  ASSERT_NE(dc, nullptr) << GetLastError();
  ASSERT_TRUE(StartJob(dc));
  HGDIOBJ previous = SelectFace(dc, u"Liberation Sans", DEFAULT_PITCH, true);
  ASSERT_FALSE(IsDeviceFont(dc));
  DWORD destination = 1;  // the printer's memory
  DWORD size = 0;
  ASSERT_EQ(ExtEscape(dc, kBuildFontFile, sizeof destination,
                      reinterpret_cast<LPCSTR>(&destination), sizeof size,
                      reinterpret_cast<LPSTR>(&size)),
            1);
  ASSERT_GT(size, kFontFilePrefix + sizeof(DeviceFontResource));
  std::vector<BYTE> record(size);
  EXPECT_EQ(ExtEscape(dc, kGetFontFile, 0, nullptr, int(size - 1),
                      reinterpret_cast<LPSTR>(record.data())),
            0);
  ASSERT_EQ(ExtEscape(dc, kGetFontFile, 0, nullptr, int(size),
                      reinterpret_cast<LPSTR>(record.data())),
            int(size));
  RestoreFont(dc, previous);
  ASSERT_TRUE(EndJob(dc));
  EXPECT_TRUE(DeleteDC(dc));
  std::string download = platform::testing::ReadHostFile(driver_tests::ModelPortFile());

  EXPECT_EQ(At<DWORD>(record, 0), kFontFileMagic);
  EXPECT_EQ(At<DWORD>(record, 4), size);
  DeviceFontResource font = At<DeviceFontResource>(record, kFontFilePrefix);
  EXPECT_EQ(font.size, size - kFontFilePrefix);
  EXPECT_EQ(font.version, 3u);
  EXPECT_EQ(font.symbolSetMaskLow, 0u);
  EXPECT_EQ(font.symbolSetMaskHigh, kSymbolSetMaskUseDefault);
  EXPECT_EQ(font.widthUnits, 7200);
  EXPECT_GE(font.softFontId, 4096);
  EXPECT_LE(font.softFontId, 20480);
  std::string pclTemplate =
      reinterpret_cast<const char*>(record.data() + kFontFilePrefix + font.pclTemplate);
  std::string hpglTemplate =
      reinterpret_cast<const char*>(record.data() + kFontFilePrefix + font.hpglTemplate);
  EXPECT_EQ(pclTemplate.rfind("\x1b(s1p%d.%d%dv", 0), 0u) << pclTemplate;
  EXPECT_EQ(hpglTemplate.rfind("SD2,1,4,%d.%d%d,6,", 0), 0u) << hpglTemplate;
  // The run table covers the Latin letters; each code has a width.
  WORD runCount = At<WORD>(record, kFontFilePrefix + font.runTable);
  ULONG codes = 0;
  bool letters = false;
  for (WORD r = 0; r < runCount; ++r) {
    GlyphRun run = At<GlyphRun>(record, kFontFilePrefix + font.runTable + 2 + r * sizeof run);
    EXPECT_EQ(run.firstGlyph, codes);
    codes += run.lastUnicode - run.firstUnicode + 1u;
    letters = letters || (run.firstUnicode <= 'A' && run.lastUnicode >= 'Z');
  }
  EXPECT_TRUE(letters);
  EXPECT_EQ(font.widthCount, codes);
  EXPECT_NE(At<WORD>(record, kFontFilePrefix + font.widthTable + 2 * ('A' - ' ')), 0);
  // What the printer received: the font made permanent under its ID, and its characters.
  std::string id = std::to_string(font.softFontId);
  EXPECT_NE(download.find("\x1b*c" + id + "D\x1b*c2F\x1b*c" + id + "D\x1b)s"), std::string::npos);
  EXPECT_NE(download.find("\x1b*c" + id + "D\x1b*c5F"), std::string::npos);
  EXPECT_GT(download.size(), font.downloadSize);

  // A later job loads the record as a font file; another from the font database, prints with
  // it as a printer font and sends it again.
  const BYTE* resource = record.data() + kFontFilePrefix;
  std::vector<BYTE> list = FontListOf(resource, font.size);
  dc = PrinterDc(UseDeviceFonts);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(ExtEscape(dc, kLoadSoftFont, int(list.size()), reinterpret_cast<LPCSTR>(list.data()), 0,
                      nullptr),
            1);
  EXPECT_TRUE(DeleteDC(dc));
  dc = PrinterDc(UseDeviceFonts);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(ExtEscape(dc, kLoadFontDatabase, int(list.size()),
                      reinterpret_cast<LPCSTR>(list.data()), 0, nullptr),
            1);
  ASSERT_TRUE(StartJob(dc));
  previous = SelectFace(dc, u"Liberation Sans", VARIABLE_PITCH | FF_SWISS);
  ASSERT_TRUE(IsDeviceFont(dc));
  ASSERT_TRUE(TextOutW(dc, 100, 100, u"AB", 2));
  EXPECT_EQ(ExtEscape(dc, kSendInstalledFont, sizeof destination,
                      reinterpret_cast<LPCSTR>(&destination), 0, nullptr),
            1);
  RestoreFont(dc, previous);
  ASSERT_TRUE(EndJob(dc));
  EXPECT_TRUE(DeleteDC(dc));
  std::string printed = platform::testing::ReadHostFile(driver_tests::ModelPortFile());
  // The text selects the font through its template and sends no download of its own.
  EXPECT_NE(printed.find(pclTemplate.substr(pclTemplate.find('v'))), std::string::npos)
      << testing::PrintToString(printed.substr(0, 1500));
  EXPECT_EQ(printed.find("\x1b)s"), std::string::npos);
  // Code 517 makes the font temporary again through sequence 6.
  EXPECT_NE(printed.find("\x1b*c" + id + "D\x1b*c2F"), std::string::npos);
}

}  // namespace
