// Text on a printer DC whose driver has device fonts (the engine's dispatch fixture): the
// mapper prefers the device's face of a name, falls back to the engine's TrueType faces, the
// enumeration lists both with their font types, and a device font's string reaches DrvTextOut.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing-dispatch-fixture.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing-fixture-printer.h>

namespace {

constexpr char16_t kPrinter[] = u"Font Printer";

// Each test gets its own DC on a fixture printer, with driver settings passed through the
// DEVMODEW; the tests then observe the mapper through GDI queries and the driver through its event
// log.
class PrinterText : public ::testing::Test {
 protected:
  void SetUp() override {
    AddFixturePrinter(kPrinter, u"Font Model", u"EngineDispatchKX.DLL", u"FONTFILE:", "fonts.prn");
    // A fatal assertion inside a helper leaves only that helper, so without this check SetUp would
    // go on to open a DC on a printer that was not set up.
    if (HasFatalFailure()) return;
    DispatchFixtureSettings settings;
    settings.deviceFonts = 2;
    settings.hooks = HOOK_TEXTOUT;
    settings.width = 640;
    settings.height = 480;
    // One block holds the public DEVMODEW with the driver's private data directly behind it;
    // dmSize and dmDriverExtra below must describe exactly this layout.
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + sizeof settings, 0);
    auto* devMode = reinterpret_cast<DEVMODEW*>(buffer.data());
    // The count is in UTF-16 units and includes the terminator: 26 bytes / 2 = 13 for the 12
    // letters of the name.
    std::char_traits<char16_t>::copy(devMode->dmDeviceName, kPrinter, sizeof kPrinter / 2);
    devMode->dmSpecVersion = DM_SPECVERSION;
    devMode->dmSize = sizeof(DEVMODEW);
    devMode->dmDriverExtra = sizeof settings;
    memcpy(buffer.data() + sizeof(DEVMODEW), &settings, sizeof settings);
    dc = CreateDCW(u"winspool", kPrinter, nullptr, devMode);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteDC(dc); }
  // Selects a font of the asked name and reads back what the mapper realised: the face's name and,
  // if device is given, whether TMPF_DEVICE marks it as the driver's own.
  std::u16string FaceOf(const char16_t* asked, BYTE pitch = DEFAULT_PITCH, bool* device = nullptr) {
    HFONT font =
        CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, pitch, asked);
    HGDIOBJ previous = SelectObject(dc, font);
    WCHAR face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (device) *device = (metrics.tmPitchAndFamily & TMPF_DEVICE) != 0;
    // The font must leave the DC before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
    return face;
  }
  HDC dc = nullptr;
};

TEST_F(PrinterText, TheMapperChoosesAmongDeviceAndTrueTypeFaces) {
  struct MapCase {
    const char16_t* asked;
    BYTE pitch;
    const char16_t* face;
    bool device;
  };
  // The lower-case request expects the face's own spelling back, so matching ignores case and the
  // reported name is not an echo of the request.
  const MapCase cases[] = {
      {u"Fixture Roman", DEFAULT_PITCH, u"Fixture Roman", true},
      {u"fixture mono", DEFAULT_PITCH, u"Fixture Mono", true},
      {u"Arial", DEFAULT_PITCH, u"Liberation Sans", false},  // a substitute
      {u"Times New Roman", DEFAULT_PITCH, u"Liberation Serif", false},
      {u"No Such Face", FIXED_PITCH | FF_MODERN, u"Liberation Mono", false},  // the family's face
      {u"", DEFAULT_PITCH, u"Liberation Sans", false},                        // the default face
  };
  for (const MapCase& test : cases) {
    bool device = false;
    EXPECT_EQ(FaceOf(test.asked, test.pitch, &device), test.face)
        << std::string(test.asked, test.asked + std::char_traits<char16_t>::length(test.asked));
    EXPECT_EQ(device, test.device);
  }
  // A memory DC has no device faces.
  HDC memory = CreateCompatibleDC(dc);
  HFONT font =
      CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Fixture Roman");
  SelectObject(memory, font);
  WCHAR face[LF_FACESIZE] = {};
  GetTextFaceW(memory, LF_FACESIZE, face);
  EXPECT_NE(std::u16string(face), u"Fixture Roman");
  // Deleting the DC first releases the font still selected into it, so no earlier font has to be
  // restored.
  DeleteDC(memory);
  DeleteObject(font);
}

// Receives the vector's address through lParam, so the caller's vector must outlive the
// enumeration; a return of 0 would stop it at the first face.
int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
  auto* seen = reinterpret_cast<std::vector<std::pair<std::u16string, DWORD>>*>(lParam);
  seen->emplace_back(font->lfFaceName, type);
  return 1;
}

TEST_F(PrinterText, EnumerationListsTheDevicesFaces) {
  std::vector<std::pair<std::u16string, DWORD>> seen;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &all, Collect, reinterpret_cast<LPARAM>(&seen), 0);
  // Gives the type of the first entry with exactly this name, or 0, which equals none of the
  // expected types, so a missing face fails the comparison.
  auto typeOf = [&](const std::u16string& face) -> DWORD {
    for (const auto& [name, type] : seen)
      if (name == face) return type;
    return 0;
  };
  EXPECT_EQ(typeOf(u"Fixture Roman"), DWORD(DEVICE_FONTTYPE));
  EXPECT_EQ(typeOf(u"Fixture Mono"), DWORD(DEVICE_FONTTYPE));
  EXPECT_EQ(typeOf(u"Liberation Sans"), DWORD(TRUETYPE_FONTTYPE));
}

TEST_F(PrinterText, ADeviceFontsStringReachesTheDriver) {
  DOCINFOW document{sizeof document, u"Text", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &document), 0);
  ASSERT_GT(StartPage(dc), 0);
  // 50 pixels to the em: the fixture's ascender of 800 units is 40 pixels.
  HFONT font =
      CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Fixture Roman");
  HGDIOBJ previous = SelectObject(dc, font);
  // Events logged up to here, such as those of starting the document, are skipped; only what
  // TextOutW causes is searched.
  size_t before = FixtureEvents().size();
  ASSERT_TRUE(TextOutW(dc, 100, 60, u"ABC", 3));
  std::vector<std::string> events = FixtureEvents();
  std::vector<std::string> strings;
  for (size_t at = before; at < events.size(); ++at)
    if (events[at].rfind("DrvTextOut", 0) == 0) strings.push_back(events[at]);
  ASSERT_EQ(strings.size(), 1u);
  // rfind from position 0 tests for a prefix, so later fields of the event do not matter. The text
  // is placed by its top at y = 60 and the driver is given the baseline: 60 + 40 = 100.
  EXPECT_EQ(strings[0].rfind("DrvTextOut face=1 type=2 glyphs=3 first=1 at=100,100", 0), 0u)
      << strings[0];
  // 'A' of the fixture's roman face advances 510 units: the next call at TA_UPDATECP starts there.
  SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
  MoveToEx(dc, 100, 200, nullptr);
  TextOutW(dc, 0, 0, u"A", 1);
  POINT position{};
  GetCurrentPositionEx(dc, &position);
  // At 50 pixels for 1000 units the advance is 25.5 pixels; the integer division gives 25, and the
  // tolerance of 1 admits both 125 and 126.
  EXPECT_NEAR(position.x, 100 + 510 / 20, 1);
  SelectObject(dc, previous);
  DeleteObject(font);
  EndPage(dc);
  EndDoc(dc);
}

}  // namespace
