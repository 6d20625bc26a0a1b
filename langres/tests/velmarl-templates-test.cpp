// VelmarL's page and dialog templates as the module holds them, read back through the dialog
// manager's reader: each against its description, against the facts the pages rely on, and
// against the layout rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/text.h>
#include <platform/user.h>

#include "tools/dialog-layout.h"

namespace {

using platform::testing::ReadHostFile;

constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\VelmarL.DLL";

// One description file: its bare name, used in failure traces, and the dialog read from it.
struct Described {
  std::string file;
  dialoglayout::Dialog dialog;
};

// Every description of the module's templates, laid out as the build laid them out.
const std::vector<Described>& Descriptions() {
  // Read once, by whichever test asks first, and then shared; a description that can't be read is
  // therefore reported in that test alone.
  static const std::vector<Described> all = [] {
    std::vector<Described> out;
    std::map<int, std::string> strings =
        dialoglayout::ReadStringTable(ReadHostFile(VELMAR_STRINGS_SCRIPT));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VELMAR_DIALOG_DIRECTORY))
      if (entry.path().extension() == ".dlg") files.push_back(entry.path());
    // A directory iterator promises no order; sorting keeps the order of traces and failures the
    // same on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      Described described{path.filename().string(), {}};
      std::string error;
      EXPECT_TRUE(dialoglayout::ReadDescription(ReadHostFile(path.string()), path.string(), strings,
                                                &described.dialog, &error))
          << error;
      // A description that failed to read is added as well, so the count still matches the number
      // of files and the failure above stays the one that tells what went wrong.
      out.push_back(described);
    }
    return out;
  }();
  return all;
}

// Loads the module anew for each test and reads templates and strings out of its resources.
class VelmarLTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    // As a data file the module is only mapped for its resources: its entry point doesn't run.
    module_ = LoadLibraryExW(kVelmarL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  // The template by its number or name.
  platform::user::DialogTemplateInfo Read(const std::string& name) {
    // A failed read is reported but still returns an info, so callers assert the number of items
    // before they index into them.
    platform::user::DialogTemplateInfo info;
    std::u16string wide = platform::Utf8ToUtf16(name);
    // A leading digit means a numbered resource: "1000" becomes the ordinal 1000, while "AboutBox"
    // is passed as a string. That pointer leads into `wide`, which has to live until the read is
    // done. The cast to unsigned char is there because isdigit is undefined for negative values.
    LPCWSTR resource = isdigit(static_cast<unsigned char>(name[0]))
                           ? MAKEINTRESOURCEW(std::stoi(name))
                           : reinterpret_cast<LPCWSTR>(wide.c_str());
    EXPECT_TRUE(platform::user::ReadDialogTemplate(module_, resource, &info)) << name;
    return info;
  }

  std::u16string String(UINT id) {
    WCHAR buffer[512];
    // LoadStringW returns the number of characters copied, without the terminator, and 0 when
    // there is no such string; a missing id thus comes back as an empty string. Texts longer than
    // 511 characters are cut.
    int length = LoadStringW(module_, id, buffer, 512);
    return std::u16string(buffer, std::max(length, 0));
  }

  HMODULE module_ = nullptr;
};

TEST_F(VelmarLTemplates, HoldEachDescribedTemplateAsDescribed) {
  // Without the fixed count, an empty or wrong directory would let the loop below pass with
  // nothing compared.
  ASSERT_EQ(Descriptions().size(), 36u);
  for (const Described& described : Descriptions()) {
    const dialoglayout::Dialog& dialog = described.dialog;
    SCOPED_TRACE(described.file);
    platform::user::DialogTemplateInfo info = Read(dialog.name);
    EXPECT_EQ(info.extended, dialog.form == dialoglayout::DialogForm::About);
    EXPECT_EQ(info.style, dialog.style);
    EXPECT_EQ(info.cx, dialog.width);
    EXPECT_EQ(info.cy, dialog.height);
    EXPECT_EQ(info.title, platform::Utf8ToUtf16(dialog.caption));
    EXPECT_TRUE(info.hasFont);
    EXPECT_EQ(info.pointSize, 8);
    EXPECT_EQ(info.faceName, u"MS Shell Dlg");
    // Fatal, because the loop indexes the module's items by the description's positions. It ends
    // the whole test, so the templates after this one aren't compared.
    ASSERT_EQ(info.items.size(), dialog.controls.size());
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
      const dialoglayout::Control& control = dialog.controls[i];
      const platform::user::DialogTemplateItemInfo& item = info.items[i];
      SCOPED_TRACE("control line " + std::to_string(control.line));
      // A standard template's ids are 16 bits: unnumbered is 0xFFFF.
      DWORD id = control.id == -1 ? (info.extended ? 0xFFFFFFFFu : 0xFFFFu) : DWORD(control.id);
      EXPECT_EQ(item.id, id);
      // Window class names don't depend on case, so a different spelling of the same class is no
      // difference.
      EXPECT_TRUE(platform::EqualNoCase(item.className, platform::Utf8ToUtf16(control.className)))
          << platform::Utf16ToUtf8(item.className);
      EXPECT_EQ(item.style, control.style);
      EXPECT_EQ(item.text, platform::Utf8ToUtf16(control.text));
      EXPECT_EQ(item.x, control.x);
      EXPECT_EQ(item.y, control.y);
      EXPECT_EQ(item.cx, control.cx);
      EXPECT_EQ(item.cy, control.cy);
    }
  }
}

// What the pages and dialogs rely on, written from their lists: each template's size in
// controls, its first and last control, and its caption.
TEST_F(VelmarLTemplates, HaveTheirControlsCaptionsAndForms) {
  // `first` and `last` are control ids in template order. The values are written out here, apart
  // from the description files, so a change that reaches both the description and the module
  // passes the test above but fails this one.
  struct Row {
    const char* name;
    size_t count;
    DWORD first, last;
    const char16_t* caption;
    DWORD style;
  };
  // Styles are compared as whole words, so one changed bit in a template's style fails its row.
  constexpr DWORD kPage = 0x48C00040, kPopup = 0x90C820C4;
  const Row rows[] = {
      {"1000", 87, 1001, 1087, u"#7005", kPage},
      {"2000", 206, 2001, 2206, u"#7257", kPage},
      {"3000", 27, 3001, 3027, u"#7503", kPage},
      {"4000", 40, 4001, 4040, u"#7577", kPage},
      {"5000", 39, 5001, 5039, u"#7826", kPage},
      {"6000", 41, 6001, 6041, u"#7623", kPage},
      {"7000", 21, 7001, 7021, u"#7742", kPage},
      {"19000", 36, 19007, 19022, u"Timbri", kPage},
      {"20000", 1, 300, 300, u"Filebay", kPage},
      {"1500", 53, 1501, 1553, u"Junk Dialog", kPopup},
      {"2500", 20, 2501, 2520, u"#7491", kPopup},
      {"3500", 7, 3501, 306, u"#7206", kPopup},
      {"4500", 11, 4501, 306, u"#7214", kPopup},
      {"5500", 7, 5501, 306, u"#7210", kPopup},
      {"6500", 18, 6501, 306, u"#7220", kPopup},
      {"7500", 4, 7501, 1, u"#7252", kPopup},
      {"8500", 16, 8501, 8516, u"#7830", kPopup},
      {"9500", 10, 9501, 306, u"#7634", kPopup},
      {"10500", 11, 10501, 306, u"#7228", kPopup},
      {"11500", 15, 11501, 306, u"#7234", kPopup},
      {"12500", 15, 12501, 306, u"#7235", kPopup},
      {"13500", 15, 13501, 306, u"#7243", kPopup},
      {"14500", 15, 14501, 306, u"#7244", kPopup},
      {"15500", 42, 15501, 306, u"#7640", kPopup},
      {"16500", 4, 16501, 16504, u"About", kPopup},
      {"19100", 31, 19007, 306, u"Modifica timbro", kPopup},
      {"19200", 31, 19007, 306, u"Aggiungi timbro", kPopup},
      {"30000", 35, 30001, 2, u"", kPopup},
      {"30100", 6, 30101, 30104, u"", kPopup},
      {"30200", 6, 30201, 30204, u"", kPopup},
      {"30300", 11, 30301, 30309, u"", kPopup},
      {"30400", 11, 30401, 30409, u"", kPopup},
      {"30500", 15, 30501, 30513, u"", kPopup},
      {"30600", 6, 30601, 30604, u"", kPopup},
      {"30700", 18, 30701, 30716, u"", kPopup},
      {"AboutBox", 12, 0xFFFFFFFF, 1, u"", kPopup},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::user::DialogTemplateInfo info = Read(row.name);
    // Must hold before front() and back(), which are undefined on an empty list.
    ASSERT_EQ(info.items.size(), row.count);
    EXPECT_EQ(info.items.front().id, row.first);
    EXPECT_EQ(info.items.back().id, row.last);
    EXPECT_EQ(info.title, row.caption);
    EXPECT_EQ(info.style, row.style);
    EXPECT_EQ(info.extended, std::string(row.name) == "AboutBox");
  }

  // The two collation boxes of the settings page share a text and sit apart.
  platform::user::DialogTemplateInfo settings = Read("1000");
  // Ids on this page start at 1001 and follow the item order here, so index 49 is 1001 + 49 =
  // 1050. The id checks below confirm this before the texts are compared.
  const auto& box1050 = settings.items[49];
  const auto& box1051 = settings.items[50];
  EXPECT_EQ(box1050.id, 1050u);
  EXPECT_EQ(box1051.id, 1051u);
  EXPECT_EQ(box1050.text, u"#7026");
  EXPECT_EQ(box1051.text, u"#7026");
  EXPECT_TRUE(box1050.x != box1051.x || box1050.y != box1051.y);
  // The UI core's classes and the driver's icon button, by name, as the script writes them.
  EXPECT_EQ(settings.items[0].className, u"VelmarC_1_3_0_0_IMAGE");
  // The low word of a style belongs to the control's class; the mask leaves out the general window
  // styles in the high word.
  EXPECT_EQ(settings.items[0].style & 0xFFFF, 0xAu);
  EXPECT_EQ(settings.items[15].className, u"VelmarC_1_3_0_0_SPINNER");
  // The last number of a spinner's text is the id of its edit, here 1015; the layout test below
  // takes it from there.
  EXPECT_EQ(settings.items[15].text, u"1,9999,1,0,0,1015");
  EXPECT_EQ(settings.items[9].className, u"Velmarita");
  EXPECT_EQ(Read("2000").items[33].className, u"CustomControl_pcl5");
  EXPECT_EQ(Read("30000").items[2].className, u"Torbekeng");

  // The document-box page holds its one button; the junk dialog keeps every control at the
  // origin.
  platform::user::DialogTemplateInfo filebay = Read("20000");
  EXPECT_EQ(filebay.items[0].text, u"Restore &Defaults");
  // A button's type is in the low four bits. BS_PUSHBUTTON is 0, so a plain bit test could not
  // detect it, and the mask keeps other button flags out of the comparison.
  EXPECT_EQ(filebay.items[0].style & 0xF, DWORD(BS_PUSHBUTTON));
  // Looping over a member of the returned info keeps the whole temporary alive until the loop
  // ends. A reference returned by a function called on that temporary would not.
  for (const auto& item : Read("1500").items) {
    EXPECT_EQ(item.x, 0) << item.id;
    EXPECT_EQ(item.y, 0) << item.id;
  }
}

TEST_F(VelmarLTemplates, KeepSecretsOutOfSightAndListsInColumns) {
  const std::map<std::string, std::vector<DWORD>> passwords = {
      {"4500", {4507}},   {"6500", {6510}},   {"8500", {8506, 8508}}, {"9500", {9502, 9504}},
      {"11500", {11510}}, {"12500", {12510}}, {"13500", {13510}},     {"14500", {14510}},
      {"30300", {30306}}, {"30500", {30510}}, {"30700", {30710}},
  };
  for (const auto& [name, ids] : passwords)
    for (const auto& item : Read(name).items) {
      // Works both ways: a listed edit must hide its text and any other edit of the same template
      // must not. In 8500, for example, 8506 and 8508 need ES_PASSWORD and the remaining edits
      // must be without it.
      bool secret = std::count(ids.begin(), ids.end(), item.id) > 0;
      if (platform::EqualNoCase(item.className, u"Edit")) {
        EXPECT_EQ((item.style & ES_PASSWORD) != 0, secret) << name << " " << item.id;
      }
    }
  // These list boxes need LBS_USETABSTOPS, since a list box expands the tabs in its rows into
  // columns only with that style.
  const std::pair<const char*, DWORD> columned[] = {{"2000", 2047},
                                                    {"2000", 2098},
                                                    {"7000", 7019},
                                                    {"16500", 16502}};
  for (const auto& [name, id] : columned)
    for (const auto& item : Read(name).items)
      if (item.id == id) {
        EXPECT_TRUE(item.style & LBS_USETABSTOPS) << name << " " << id;
      }
  for (const auto& item : Read("19000").items)
    if (platform::EqualNoCase(item.className, u"ScrollBar")) {
      // SBS_HORZ is 0, so a horizontal bar shows only as the absence of SBS_VERT; 19019 is the one
      // bar expected to be vertical.
      EXPECT_EQ((item.style & SBS_VERT) != 0, item.id == 19019) << item.id;
    }
}

TEST_F(VelmarLTemplates, NameOnlyStringsTheModuleHas) {
  for (const Described& described : Descriptions()) {
    platform::user::DialogTemplateInfo info = Read(described.dialog.name);
    std::vector<std::u16string> texts{info.title};
    for (const auto& item : info.items) texts.push_back(item.text);
    for (const std::u16string& text : texts) {
      // A text of the form "#7005" stands for string 7005. Anything else is literal text and is
      // passed over, as is a lone "#", which has no number to convert.
      if (text.size() < 2 || text[0] != u'#') continue;
      UINT id = UINT(std::stoul(platform::Utf16ToUtf8(text.substr(1))));
      // Loading can't tell a missing string from an empty one, so either fails here.
      EXPECT_FALSE(String(id).empty()) << described.file << ": " << id;
    }
  }
}

bool Overlap(const dialoglayout::Control& a, const dialoglayout::Control& b, int aHeight,
             int bHeight) {
  // Edges that merely touch don't count: a control at x 10 with width 20 and another at x 30 are
  // apart, because 30 < 30 is false. The spinner rule below depends on this, as it puts a spinner
  // exactly at its edit's right edge. Heights are passed in so that a drop-down counts with its
  // closed height.
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + bHeight && b.y < a.y + aHeight;
}

// The paper page's container holds the picture whose place lies inside it.
bool HostsPicture(const dialoglayout::Control& container, const dialoglayout::Control& picture) {
  // The order of the arguments matters, so the caller tries both. A picture may share the
  // container's edges, but one that sticks out by a single unit is treated as an ordinary overlap.
  return container.className == "CustomControl_pcl5" && picture.kind.rfind("image", 0) == 0 &&
         picture.x >= container.x && picture.y >= container.y &&
         picture.x + picture.cx <= container.x + container.cx &&
         picture.y + picture.cy <= container.y + container.cy;
}

// The height a control shows: a drop-down's template height includes its dropped list.
int ShownHeight(const dialoglayout::Control& control) {
  // A list with a template height of 80 counts as 12 units, while one of 10 stays at 10.
  bool dropDown = control.kind == "drop-down list" || control.kind == "drop-down combo";
  return dropDown ? std::min(control.cy, 12) : control.cy;
}

// Looks at the descriptions alone and so needs neither the fixture nor the module.
TEST(VelmarLLayout, KeepsControlsInsideApartAndAligned) {
  for (const Described& described : Descriptions()) {
    const dialoglayout::Dialog& dialog = described.dialog;
    SCOPED_TRACE(described.file);
    std::vector<const dialoglayout::Control*> shown;
    for (const dialoglayout::Control& control : dialog.controls) {
      // A one-by-one control at the origin is how a description hides a control. Such controls,
      // and the whole of dialog 1500, never enter `shown`, which keeps them out of the overlap
      // check too.
      bool hidden = control.x == 0 && control.y == 0 && control.cx == 1 && control.cy == 1;
      if (hidden || dialog.name == "1500") continue;
      EXPECT_GE(control.x, 0) << control.id;
      EXPECT_GE(control.y, 0) << control.id;
      EXPECT_LE(control.x + control.cx, dialog.width) << control.id;
      // With the closed height, a drop-down near the bottom may have its list reach past the
      // dialog's edge.
      EXPECT_LE(control.y + ShownHeight(control), dialog.height) << control.id;
      shown.push_back(&control);
    }
    // No two controls overlap, but for a group box around its contents, the paper page's
    // container around the picture the page moves into it, and the sets of one panel, which
    // show one at a time.
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const dialoglayout::Control& a = *shown[i];
        const dialoglayout::Control& b = *shown[j];
        if (a.kind == "group box" || b.kind == "group box") continue;
        if (HostsPicture(a, b) || HostsPicture(b, a)) continue;
        // The hundreds of a panel number tell the panel and the rest tells the set. Controls of
        // 301 and 302 may overlap, being two sets of panel 3; two controls of 301, or one of 301
        // and one of 402, may not. A negative number means no panel and gives no exemption.
        if (a.panel >= 0 && b.panel >= 0 && a.panel / 100 == b.panel / 100 && a.panel != b.panel)
          continue;
        EXPECT_FALSE(Overlap(a, b, ShownHeight(a), ShownHeight(b)))
            << a.id << " (line " << a.line << ") and " << b.id << " (line " << b.line << ")";
      }
    // A spinner sits against the right edge of the edit its last parameter names.
    for (const dialoglayout::Control& spinner : dialog.controls) {
      if (spinner.kind != "spinner" || dialog.name == "1500") continue;
      // Takes what follows the last comma: "1,9999,1,0,0,1015" gives 1015.
      int buddyId = std::stoi(spinner.text.substr(spinner.text.rfind(',') + 1));
      auto buddy = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                [&](const dialoglayout::Control& c) { return c.id == buddyId; });
      // Fatal, since the lines below dereference the iterator.
      ASSERT_NE(buddy, dialog.controls.end()) << spinner.id;
      if (buddy->cx == 1) continue;  // a hidden pair
      // No gap and no overlap: an edit at x 100 with width 30 needs its spinner at x 130.
      EXPECT_EQ(spinner.x, buddy->x + buddy->cx) << spinner.id;
      EXPECT_EQ(spinner.y, buddy->y) << spinner.id;
      EXPECT_EQ(spinner.cy, buddy->cy) << spinner.id;
    }
    // A label on a row of a field is centred on it.
    for (size_t i = 0; i + 1 < dialog.controls.size(); ++i) {
      const dialoglayout::Control& label = dialog.controls[i];
      if (label.kind != "label" || label.cy != 8) continue;
      for (const dialoglayout::Control& field : dialog.controls) {
        bool fieldKind = field.kind == "edit" || field.kind == "drop-down list";
        // A field shares the label's row when its 12 units of height cover the label's 8, that is
        // when the label starts 0 to 4 units below the field's top. Fields with a width of 1 are
        // hidden.
        if (!fieldKind || field.cx == 1 || field.y > label.y || field.y + 12 < label.y + 8)
          continue;
        // Only fields that start between the label's right edge and 120 units further on belong to
        // it.
        if (field.x < label.x + label.cx || field.x > label.x + label.cx + 120) continue;
        // Compares the two centres, doubled to stay in whole numbers: a field at y 40 gives 92, so
        // its label has to be at y 42, two units lower.
        EXPECT_EQ(label.y * 2 + 8, field.y * 2 + 12) << label.id << " on " << field.id;
      }
    }
  }
}

// Text widths in pixels of the templates' font ("MS Shell Dlg" 8 at 96 dots an inch), and the
// pixels of a horizontal dialog unit, as the dialog manager works them out.
class TemplateFont {
 public:
  TemplateFont() {
    dc_ = CreateCompatibleDC(nullptr);
    // MulDiv rounds 8 * 96 / 72 to 11, and the minus sign asks for a character height of 11 pixels
    // instead of a cell height.
    font_ = CreateFontW(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    old_ = SelectObject(dc_, font_);
    // The average width of the 52 letters, rounded: a total of 290 pixels gives 290 / 26 = 11,
    // then (11 + 1) / 2 = 6. Width() needs the font already selected, so this comes last.
    baseX_ = (Width(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  }
  ~TemplateFont() {
    // The old font goes back first, because a font can't be deleted properly while a device
    // context still has it selected.
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  int Width(const std::u16string& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // A horizontal dialog unit is a quarter of the base width: with a base of 6 pixels, 50 units are
  // 75 pixels.
  int Pixels(int dialogUnits) const { return MulDiv(dialogUnits, baseX_, 4); }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
  int baseX_ = 0;
};

// The room a kind of control leaves for its text on one line, in pixels: the check mark and its
// gap, a button's edges, a group box's corner.
int TextRoom(const TemplateFont& font, const dialoglayout::Control& control) {
  // A result of -1 tells the caller to leave the control unchecked, as for kinds that have no
  // entry here.
  const std::string& kind = control.kind;
  int width = font.Pixels(control.cx);
  // Searches within the kind, so that variants of these names match too. A multi-line box gets the
  // room of all its 8-unit lines added up: 100 units at a base of 6 are 150 pixels, less 17 is
  // 133, and a height of 16 makes it 266.
  if (kind.find("check box") != std::string::npos ||
      kind.find("radio button") != std::string::npos || kind.find("3-state") != std::string::npos)
    return (width - 13 - 4) * ((control.style & BS_MULTILINE) ? control.cy / 8 : 1);
  if (kind == "push button" || kind == "default button") return width - 4;
  if (kind == "group box") return width - 16;
  if (kind == "label" || kind == "centred label" || kind == "right label")
    return control.cy <= 8 ? width : -1;  // a taller label wraps its words
  return -1;
}

TEST_F(VelmarLTemplates, ShowTheWholeTextOfTheirLabelsBoxesAndButtons) {
  TemplateFont font;
  for (const Described& described : Descriptions()) {
    const dialoglayout::Dialog& dialog = described.dialog;
    if (dialog.name == "1500") continue;  // none of its controls is meant to be seen
    SCOPED_TRACE(described.file);
    for (const dialoglayout::Control& control : dialog.controls) {
      bool hidden = control.x == 0 && control.y == 0 && control.cx == 1 && control.cy == 1;
      if (hidden || control.text.empty()) continue;
      int room = TextRoom(font, control);
      if (room < 0) continue;
      // What counts is the text the user sees, so a "#" reference is measured by the module's
      // string and not by its number. The check for empty text above makes looking at the first
      // character valid.
      std::u16string text = control.text[0] == '#' ? String(std::stoi(control.text.substr(1)))
                                                   : platform::Utf8ToUtf16(control.text);
      // A text with its own line breaks has no single width to hold against one line's room.
      if (text.find(u'\n') != std::u16string::npos) continue;
      // The ampersand marks the access key and isn't drawn, but GetTextExtentPoint32W would count
      // it: "Restore &Defaults" is measured as "Restore Defaults".
      text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
      EXPECT_LE(font.Width(text), room)
          << control.id << " (line " << control.line << ") \"" << platform::Utf16ToUtf8(text)
          << "\" in " << control.cx << " units";
    }
  }
}

}  // namespace
