/*
 * Runs the common font dialog, ChooseFontW, under scripts and checks the LOGFONTW and CHOOSEFONTW
 * it fills in. FontRecord ties the two structures together, Script queues the input before the
 * call, and ListingHook copies the face names of the opening dialog into the global listedFaces,
 * which Listed searches afterwards. The PrinterFonts fixture adds a printer and its device
 * context, so that lists with and without device faces can be compared. The remaining tests cover
 * refused records, a dialog left without a script and a picture of the dialog.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing-dispatch-fixture.h>
#include <platform/testing-fixture-printer.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

namespace {

using platform::testing::Narrow;
using platform::user::RecordedMessageBoxes;

void Script(const std::string& text) {
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript(text, &error)) << error;
}

// The faces the dialog listed, as its hook saw them at WM_INITDIALOG.
std::vector<std::u16string> listedFaces;
UINT_PTR CALLBACK ListingHook(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  // Emptied at each opening, so the names always belong to the last dialog that ran this hook.
  listedFaces.clear();
  LRESULT count = SendDlgItemMessageW(dialog, cmb1, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // CB_GETLBTEXT is not told the buffer's size; LF_FACESIZE is the room a LOGFONTW gives a face
    // name with its terminator.
    char16_t text[LF_FACESIZE] = {};
    SendDlgItemMessageW(dialog, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    listedFaces.push_back(text);
  }
  return 0;
}

// lpLogFont points at the font member beside it, so a copied FontRecord would have the dialog fill
// the first one's LOGFONTW.
struct FontRecord {
  LOGFONTW font{};
  CHOOSEFONTW record{};
  FontRecord() {
    record.lStructSize = sizeof(CHOOSEFONTW);
    record.lpLogFont = &font;
    record.Flags = CF_SCREENFONTS;
  }
};

// Compares exactly, case included, and answers for the last dialog opened with ListingHook.
bool Listed(const char16_t* face) {
  for (const std::u16string& listed : listedFaces)
    if (listed == face) return true;
  return false;
}

TEST(FontDialog, ScriptedCases) {
  struct Case {
    const char* name;
    DWORD flags;
    const char* script;
    BOOL answer;
    const char16_t* face;
    LONG height;
    LONG weight;
    BYTE italic;
    INT pointSize;
    WORD fontType;
    std::vector<std::u16string> boxes;
  };
  // Heights are the point size at 96 dots per inch, rounded and negative: 12 * 96 / 72 = 16, 10
  // points give 13.3 and so -13, 20 points give 26.7 and so -27. pointSize is in tenths of a
  // point. A face typed in lower case comes back in the list's spelling, and italic without bold
  // still counts as REGULAR_FONTTYPE.
  const Case cases[] = {
      {"regular",
       0,
       "answer-font \"Arial\" 12\n",
       TRUE,
       u"Arial",
       -16,
       FW_NORMAL,
       0,
       120,
       SCREEN_FONTTYPE | REGULAR_FONTTYPE,
       {}},
      {"bold italic",
       0,
       "answer-font \"courier new\" 10 bold italic\n",
       TRUE,
       u"Courier New",
       -13,
       FW_BOLD,
       1,
       100,
       SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE,
       {}},
      {"italic",
       0,
       "answer-font \"Arial\" 9 italic\n",
       TRUE,
       u"Arial",
       -12,
       FW_NORMAL,
       1,
       90,
       SCREEN_FONTTYPE | REGULAR_FONTTYPE | ITALIC_FONTTYPE,
       {}},
      {"a size the list lacks",
       0,
       "answer-font \"Arial\" 13\n",
       TRUE,
       u"Arial",
       -17,
       FW_NORMAL,
       0,
       130,
       SCREEN_FONTTYPE | REGULAR_FONTTYPE,
       {}},
      {"size out of its limits",
       CF_LIMITSIZE,
       "answer-font \"Arial\" 72\nanswer OK\nanswer-font \"Arial\" 20\n",
       TRUE,
       u"Arial",
       -27,
       FW_NORMAL,
       0,
       200,
       SCREEN_FONTTYPE | REGULAR_FONTTYPE,
       {u"Size must be between 6 and 36 points."}},
      {"no such face",
       0,
       "answer-font Nonesuch 10\nanswer OK\nanswer-cancel\n",
       FALSE,
       nullptr,
       0,
       0,
       0,
       0,
       0,
       {u"There is no font with that name.\nChoose a font from the list of fonts."}},
      {"cancel", 0, "answer-cancel\n", FALSE, nullptr, 0, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t boxesBefore = RecordedMessageBoxes().size();
    FontRecord font;
    font.record.Flags |= c.flags;
    // Set for every row, but the limits count only with CF_LIMITSIZE. In the row that has it, 72
    // is above 36, so a box appears and the script tries again with 20.
    font.record.nSizeMin = 6;
    font.record.nSizeMax = 36;
    Script(c.script);
    EXPECT_EQ(ChooseFontW(&font.record), c.answer);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(platform::user::ScriptProblems().empty());
    EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
    if (c.face) {
      EXPECT_EQ(Narrow(font.font.lfFaceName), Narrow(c.face));
      EXPECT_EQ(font.font.lfHeight, c.height);
      EXPECT_EQ(font.font.lfWeight, c.weight);
      EXPECT_EQ(font.font.lfItalic, c.italic);
      EXPECT_EQ(font.record.iPointSize, c.pointSize);
      EXPECT_EQ(font.record.nFontType, c.fontType);
    } else {
      // After a cancel the structures must be as the constructor left them, all zero in these
      // fields.
      EXPECT_EQ(font.font.lfFaceName[0], 0);
      EXPECT_EQ(font.record.iPointSize, 0);
    }
    auto boxes = RecordedMessageBoxes();
    // Stops the test on a mismatch, because the loop below indexes past boxesBefore by the
    // expected count.
    ASSERT_EQ(boxes.size() - boxesBefore, c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i)
      EXPECT_EQ(Narrow(boxes[boxesBefore + i].text), Narrow(c.boxes[i]));
  }
}

// The faces are offered by the names an application of the platform knows: the registry's
// substitutes (Arial for the face standing in for it), never the host files' own family names,
// nor the names that stand for other faces everywhere.
TEST(FontDialog, ListsTheFacesByThePlatformsNames) {
  FontRecord font;
  font.record.Flags |= CF_ENABLEHOOK;
  font.record.lpfnHook = ListingHook;
  // Cancelling is enough, since the hook has gathered the names by the time the script acts.
  Script("answer-cancel\n");
  EXPECT_FALSE(ChooseFontW(&font.record));
  for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New", u"Tahoma"})
    EXPECT_TRUE(Listed(face)) << Narrow(face);
  for (const char16_t* face :
       {u"Liberation Sans", u"Liberation Serif", u"DejaVu Sans", u"DejaVu Sans Condensed",
        u"MS Shell Dlg", u"Helv", u"LiberationSans", u"LiberationSans-Bold"})
    EXPECT_FALSE(Listed(face)) << Narrow(face);
  // Strictly ascending neighbours, compared without case, prove two things at once: the list is
  // sorted and no face appears twice. Starting at 1 keeps at - 1 in range.
  for (size_t at = 1; at < listedFaces.size(); ++at)
    EXPECT_LT(lstrcmpiW(listedFaces[at - 1].c_str(), listedFaces[at].c_str()), 0);
}

TEST(FontDialog, StartsFromTheLogFont) {
  FontRecord font;
  font.font.lfHeight = -32;  // 24 points
  font.font.lfWeight = FW_BOLD;
  // sizeof the literal counts its terminator: 16 characters, 32 bytes, which fits in lfFaceName.
  std::memcpy(font.font.lfFaceName, u"Times New Roman", sizeof u"Times New Roman");
  font.record.Flags |= CF_INITTOLOGFONTSTRUCT;
  // Accepts the dialog untouched, so what comes back is what it took from the LOGFONTW: 32 * 72 /
  // 96 = 24 points, reported as 240 tenths.
  Script("click 1\n");
  ASSERT_TRUE(ChooseFontW(&font.record));
  EXPECT_EQ(Narrow(font.font.lfFaceName), "Times New Roman");
  EXPECT_EQ(font.record.iPointSize, 240);
  EXPECT_EQ(font.font.lfHeight, -32);
  EXPECT_EQ(font.record.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE);
}

// Gives each test a device context on a freshly added printer whose driver settings ask for device
// fonts.
class PrinterFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    AddFixturePrinter(u"Font Printer", u"Font Model", u"EngineDispatchKX.DLL", u"FONTFILE:",
                      "fonts.prn");
    // A fatal failure inside AddFixturePrinter returns only from that function, so SetUp has to
    // look for it and stop by itself.
    if (HasFatalFailure()) return;
    DispatchFixtureSettings settings;
    settings.deviceFonts = 2;
    settings.width = 640;
    settings.height = 480;
    // The driver's settings lie directly behind the DEVMODEW in one block; dmSize says where they
    // start and dmDriverExtra how long they are, so both must agree with the copy below.
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + sizeof settings, 0);
    auto* devMode = reinterpret_cast<DEVMODEW*>(buffer.data());
    // Twelve characters and the terminator at 2 bytes each make 26 bytes.
    std::memcpy(devMode->dmDeviceName, u"Font Printer", 26);
    devMode->dmSpecVersion = DM_SPECVERSION;
    devMode->dmSize = sizeof(DEVMODEW);
    devMode->dmDriverExtra = sizeof settings;
    std::memcpy(buffer.data() + sizeof(DEVMODEW), &settings, sizeof settings);
    dc = CreateDCW(u"winspool", u"Font Printer", nullptr, devMode);
    ASSERT_NE(dc, nullptr);
  }
  // Runs even when SetUp stopped early; dc is then still null from its initialiser.
  void TearDown() override { DeleteDC(dc); }
  HDC dc = nullptr;
};

TEST_F(PrinterFonts, FaceListsByFlags) {
  // The last check counts shown windows from here: four rows and the device face dialog make 5,
  // and the call that finds no fonts adds none.
  platform::user::ClearScriptRecords();
  struct Case {
    DWORD flags;
    bool device;    // the printer's device faces listed
    bool trueType;  // the engine's TrueType faces listed
  };
  // CF_TTONLY removes the device faces even though CF_BOTH asks for the printer's, while
  // CF_SCALABLEONLY keeps them.
  const Case cases[] = {
      {CF_SCREENFONTS, false, true},
      {CF_PRINTERFONTS, true, true},
      {CF_BOTH | CF_TTONLY, false, true},
      {CF_PRINTERFONTS | CF_SCALABLEONLY, true, true},
  };
  for (const Case& c : cases) {
    FontRecord font;
    font.record.hDC = dc;
    // Assigned and not added, so the constructor's CF_SCREENFONTS does not leak into the printer
    // rows.
    font.record.Flags = c.flags | CF_ENABLEHOOK;
    font.record.lpfnHook = ListingHook;
    Script("answer-cancel\n");
    EXPECT_FALSE(ChooseFontW(&font.record));
    EXPECT_EQ(Listed(u"Fixture Roman"), c.device) << std::hex << c.flags;
    EXPECT_EQ(Listed(u"Arial"), c.trueType) << std::hex << c.flags;
  }
  // A device face chosen is a printer font.
  FontRecord device;
  device.record.hDC = dc;
  device.record.Flags = CF_BOTH;
  Script("answer-font \"Fixture Roman\" 12 bold\n");
  ASSERT_TRUE(ChooseFontW(&device.record));
  EXPECT_EQ(device.record.nFontType, PRINTER_FONTTYPE | BOLD_FONTTYPE);
  EXPECT_EQ(Narrow(device.font.lfFaceName), "Fixture Roman");
  // Printer faces only with no DC to take them from, or TrueType only on a printer of none:
  // nothing qualifies.
  FontRecord none;
  // hDC stays null, so there is no printer to ask, and the call fails with CFERR_NOFONTS before a
  // dialog opens.
  none.record.Flags = CF_PRINTERFONTS;
  EXPECT_FALSE(ChooseFontW(&none.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CFERR_NOFONTS));
  EXPECT_TRUE(platform::user::ShownModalWindows().size() == 5u);
}

TEST(FontDialog, RefusedRecords) {
  // Cleared so that the empty list at the end proves that none of these three calls showed a
  // dialog.
  platform::user::ClearScriptRecords();
  FontRecord size;
  size.record.lStructSize = sizeof(CHOOSEFONTW) - 4;
  EXPECT_FALSE(ChooseFontW(&size.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  FontRecord limits;
  limits.record.Flags |= CF_LIMITSIZE;
  // The minimum of 20 lies above the maximum of 10, so no size could satisfy both.
  limits.record.nSizeMin = 20;
  limits.record.nSizeMax = 10;
  EXPECT_FALSE(ChooseFontW(&limits.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CFERR_MAXLESSTHANMIN));
  FontRecord noFont;
  noFont.record.lpLogFont = nullptr;
  EXPECT_FALSE(ChooseFontW(&noFont.record));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());
}

TEST(FontDialog, UnscriptedIsCancelledAndRecorded) {
  FontRecord font;
  // No script is waiting, so the dialog is cancelled at once, with error 0 and one recorded entry.
  EXPECT_FALSE(ChooseFontW(&font.record));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  auto unscripted = platform::user::UnscriptedAnswers();
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(Narrow(unscripted[0].caption), "Font");
}

TEST(FontDialog, Screenshot) {
  std::string png = platform::testing::HostPathOf(u"C:\\font.png");
  FontRecord shown;
  // Added to CF_SCREENFONTS from the constructor; CF_INITTOLOGFONTSTRUCT is what makes the dialog
  // read the height and face set below.
  shown.record.Flags |= CF_EFFECTS | CF_SHOWHELP | CF_INITTOLOGFONTSTRUCT;
  shown.font.lfHeight = -19;
  std::memcpy(shown.font.lfFaceName, u"Arial", sizeof u"Arial");
  Script("png " + png + "\nanswer-cancel\n");
  EXPECT_FALSE(ChooseFontW(&shown.record));
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(png, &image));
  EXPECT_GT(image.width, 300);
}

}  // namespace
