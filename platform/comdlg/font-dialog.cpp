// ChooseFontW: the font dialog, a modal "#32770" dialog of the platform's own template. The
// faces (cmb1) come from the engine (CF_SCREENFONTS) and from the caller's DC with its device
// faces (CF_PRINTERFONTS), filtered by CF_TTONLY and CF_SCALABLEONLY, the engine's under the
// face names the registry's substitutes give them; the style (cmb2) and the
// size (cmb3) are typed or chosen. OK checks the three and hands back the LOGFONTW, the size in
// tenths of a point and the font's type; Cancel leaves the caller's records as they were.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <platform/text.h>

#include "comdlg/comdlg-private.h"

namespace platform::comdlg {
namespace {

constexpr char16_t kDialogProperty[] = u"VelmarFontDialog";

// The sizes the list offers, in points, for scalable faces.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The sizes a size box takes without CF_LIMITSIZE, in points.
constexpr int kSmallestSize = 1;
// Besides capping the range, this bounds the digit loop in SizeInTenths, so a long run of digits
// ends there before the int can overflow.
constexpr int kLargestSize = 1638;

// The styles, in the order the list shows them.
struct Style {
  const char16_t* name;
  bool bold;
  bool italic;
};
// InitDialog computes an index into this table: 2 for bold plus 1 for italic. Reordering the rows
// would start the dialog on the wrong style.
constexpr Style kStyles[] = {
    {u"Regular", false, false},
    {u"Italic", false, true},
    {u"Bold", true, false},
    {u"Bold Italic", true, true},
};

// The colours CF_EFFECTS offers.
struct NamedColor {
  const char16_t* name;
  COLORREF color;
};
// A row's position is also its index in the colour list: FillLists adds the names in this order,
// and ChosenColor reads the selection back as an index here. The list box has to keep that order,
// unsorted.
constexpr NamedColor kColors[] = {
    {u"Black", RGB(0, 0, 0)},       {u"Maroon", RGB(128, 0, 0)},    {u"Green", RGB(0, 128, 0)},
    {u"Olive", RGB(128, 128, 0)},   {u"Navy", RGB(0, 0, 128)},      {u"Purple", RGB(128, 0, 128)},
    {u"Teal", RGB(0, 128, 128)},    {u"Gray", RGB(128, 128, 128)},  {u"Silver", RGB(192, 192, 192)},
    {u"Red", RGB(255, 0, 0)},       {u"Lime", RGB(0, 255, 0)},      {u"Yellow", RGB(255, 255, 0)},
    {u"Blue", RGB(0, 0, 255)},      {u"Fuchsia", RGB(255, 0, 255)}, {u"Aqua", RGB(0, 255, 255)},
    {u"White", RGB(255, 255, 255)},
};

// One face the dialog offers.
struct Face {
  std::u16string name;
  // When several callbacks report the same face, the bits of the first one stay. Ok and
  // PlatformNamed both look at DEVICE_FONTTYPE in here.
  DWORD type = 0;  // the enumeration's *_FONTTYPE bits
  BYTE charSet = DEFAULT_CHARSET;
  BYTE pitchAndFamily = 0;
  bool printer = false;  // enumerated from the caller's DC
};

// One call's state, held on RunFontDialog's stack for as long as the modal dialog runs. The faces
// are complete before the dialog opens and don't change afterwards, so the pointers FindFace hands
// out stay valid.
struct FontDialog {
  CHOOSEFONTW* record = nullptr;
  DialogRun run;
  std::vector<Face> faces;
  // Whole points, while the size box is read in tenths; Ok multiplies both limits by 10 before it
  // compares.
  int minimum = kSmallestSize;
  int maximum = kLargestSize;
  // Owned here. ShowSample replaces it and RunFontDialog deletes the last one once the dialog has
  // ended.
  HFONT sample = nullptr;
};

// What CollectFace needs to know, passed through the enumeration's LPARAM; the face list belongs
// to CollectFaces.
struct Collecting {
  std::vector<Face>* faces;
  DWORD flags;
  bool printer;
};

// Both flags must be met when both are set. A face that is neither TrueType nor raster passes
// CF_SCALABLEONLY but fails CF_TTONLY.
bool Qualifies(DWORD type, DWORD flags) {
  if ((flags & CF_TTONLY) && !(type & TRUETYPE_FONTTYPE)) return false;
  if ((flags & CF_SCALABLEONLY) && (type & RASTER_FONTTYPE)) return false;
  return true;
}

// Called once for each face and charset the enumeration finds, so one name can arrive many times
// and is merged into a single entry. Every path returns 1, since 0 would stop the enumeration.
int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
  auto* collecting = reinterpret_cast<Collecting*>(lParam);
  // A leading '@' marks the variant of a face for vertical writing, which would otherwise show up
  // as a second entry.
  if (!Qualifies(type, collecting->flags) || font->lfFaceName[0] == u'@') return 1;
  std::u16string name = font->lfFaceName;
  for (Face& face : *collecting->faces) {
    if (EqualNoCase(face.name, name)) {
      // A face found on the screen and then on the caller's DC stays one entry with the screen's
      // type bits, and is only marked as a printer face too.
      face.printer = face.printer || collecting->printer;
      // ANSI wins over whichever charset came first, as this value goes into the LOGFONTW handed
      // back. Without an ANSI report the first charset stays.
      if (font->lfCharSet == ANSI_CHARSET) face.charSet = ANSI_CHARSET;
      return 1;
    }
  }
  collecting->faces->push_back(
      {name, type, font->lfCharSet, font->lfPitchAndFamily, collecting->printer});
  return 1;
}

constexpr char16_t kSubstitutesKey[] =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

// The substitutes that stand for other faces on every machine, which no font list offers.
constexpr const char16_t* kAliases[] = {u"Helv",           u"Helvetica", u"MS Shell Dlg",
                                        u"MS Shell Dlg 2", u"Times",     u"Tms Rmn"};

// The registry's face substitutes: each face name an application knows, with the face that
// stands for it. Names given for one charset ("Arial CE,238") and PostScript names are left out.
std::vector<std::pair<std::u16string, std::u16string>> FaceSubstitutes() {
  std::vector<std::pair<std::u16string, std::u16string>> substitutes;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSubstitutesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return substitutes;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256] = {};
    WCHAR value[256] = {};
    // Both lengths are in and out parameters, so they are set afresh for every value. The value's
    // size is given one character short, because registry data need not end in a zero: the last
    // element of the cleared buffer then always terminates the string.
    DWORD nameLength = 256, valueBytes = sizeof value - sizeof(WCHAR), type = 0;
    LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                reinterpret_cast<BYTE*>(value), &valueBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // A value that doesn't fit the buffers fails with another status and is passed over, as is one
    // that isn't a plain string.
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    std::u16string face = name, with = value;
    if (face.find(u',') != std::u16string::npos) continue;
    // A face's PostScript name ("LiberationSans-Bold" for "Liberation Sans Bold"), which
    // documents give their fonts, is no name an application offers.
    auto squeezed = [](const std::u16string& text) {
      std::u16string letters;
      for (char16_t c : text)
        if (c != u' ' && c != u'-') letters += c;
      return letters;
    };
    // The target may carry a charset after a comma, which is cut off before comparing; without a
    // comma, find gives npos and substr keeps it all. An entry that maps a face to itself is
    // dropped here as well.
    if (EqualNoCase(squeezed(face), squeezed(with.substr(0, with.find(u','))))) continue;
    // The whole name has to match, so "Times" is left out while "Times New Roman" stays.
    if (std::any_of(std::begin(kAliases), std::end(kAliases),
                    [&](const char16_t* alias) { return EqualNoCase(face, alias); }))
      continue;
    substitutes.emplace_back(face, with.substr(0, with.find(u',')));
  }
  RegCloseKey(key);
  return substitutes;
}

// The engine's TrueType faces go by the names an application of the platform knows them by:
// each face the registry's substitutes map to is offered under those names (Arial, Times New
// Roman, ...), never under its file's own family name; a device face keeps its name.
std::vector<Face> PlatformNamed(const std::vector<Face>& collected) {
  std::vector<std::pair<std::u16string, std::u16string>> substitutes = FaceSubstitutes();
  std::vector<Face> named;
  for (const Face& face : collected) {
    if (face.type & DEVICE_FONTTYPE) {
      named.push_back(face);
      continue;
    }
    for (const auto& substitute : substitutes) {
      const std::u16string& name = substitute.first;
      if (!EqualNoCase(substitute.second, face.name)) continue;
      // Two collected faces can lead to the same name; the first one keeps it.
      bool listed = std::any_of(named.begin(), named.end(),
                                [&](const Face& other) { return EqualNoCase(other.name, name); });
      if (listed) continue;
      // Only the name changes: type, charset, pitch and the printer mark remain those of the face
      // behind it.
      Face renamed = face;
      renamed.name = name;
      named.push_back(renamed);
    }
  }
  return named;
}

// The faces of the flags' sources, sorted by name.
std::vector<Face> CollectFaces(const CHOOSEFONTW& record) {
  std::vector<Face> faces;
  LOGFONTW all{};
  // With the default charset and an empty face name, the enumeration covers every face in every
  // charset.
  all.lfCharSet = DEFAULT_CHARSET;
  if (record.Flags & CF_SCREENFONTS) {
    HDC screen = GetDC(nullptr);
    Collecting collecting{&faces, record.Flags, false};
    EnumFontFamiliesExW(screen, &all, CollectFace, reinterpret_cast<LPARAM>(&collecting), 0);
    ReleaseDC(nullptr, screen);
  }
  // The printer pass comes second, so that for a face in both sources CollectFace keeps the
  // screen's details.
  if ((record.Flags & CF_PRINTERFONTS) && record.hDC) {
    Collecting collecting{&faces, record.Flags, true};
    EnumFontFamiliesExW(record.hDC, &all, CollectFace, reinterpret_cast<LPARAM>(&collecting), 0);
  }
  faces = PlatformNamed(faces);
  // The order also decides the default: InitDialog starts from the first face when the caller
  // names none that is listed.
  std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
    return lstrcmpiW(a.name.c_str(), b.name.c_str()) < 0;
  });
  return faces;
}

const Face* FindFace(const FontDialog& state, const std::u16string& name) {
  for (const Face& face : state.faces)
    if (EqualNoCase(face.name, name)) return &face;
  return nullptr;
}

const Style* FindStyle(const std::u16string& name) {
  for (const Style& style : kStyles)
    if (EqualNoCase(style.name, name)) return &style;
  return nullptr;
}

// A size box's text in tenths of a point ("10", "10.5"); 0 when it is no size.
int SizeInTenths(const std::u16string& text) {
  std::string narrow = Utf16ToUtf8(text);
  while (!narrow.empty() && narrow.back() == ' ') narrow.pop_back();
  size_t start = narrow.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  narrow = narrow.substr(start);
  int tenths = 0, digits = 0;
  size_t i = 0;
  for (; i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9'; ++i, ++digits) {
    // Up to the end of this loop the variable holds whole points; it becomes tenths only after the
    // multiplication below it.
    tenths = tenths * 10 + (narrow[i] - '0');
    if (tenths > kLargestSize * 10) return 0;
  }
  tenths *= 10;
  if (i < narrow.size() && narrow[i] == '.') {
    ++i;
    if (i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9') tenths += narrow[i++] - '0';
    while (i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9') ++i;
  }
  if (i != narrow.size() || digits == 0) return 0;
  return tenths;
}

// The reverse of SizeInTenths: 105 becomes "10.5" and 100 becomes "10", without a trailing ".0",
// so that it can match a list item.
std::u16string SizeText(int tenths) {
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10) {
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
  }
  return Utf8ToUtf16(text);
}

// Selects the item when the list has one, then sets the text in either case, so a size such as
// "10.5" that isn't listed still stands in the box.
void SetComboText(HWND dialog, int id, const std::u16string& text) {
  HWND combo = GetDlgItem(dialog, id);
  LRESULT index =
      SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SetWindowTextW(combo, text.c_str());
}

// The LOGFONTW of a face, style and size.
LOGFONTW LogFontOf(const FontDialog& state, const Face& face, const Style& style, int tenths) {
  LOGFONTW font{};
  // An inch has 720 tenths of a point and is taken as 96 pixels, so 105 tenths give 105 * 96 / 720
  // = 14. The negative sign asks for character height rather than cell height.
  font.lfHeight = -MulDiv(tenths, 96, 720);
  font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style.italic ? TRUE : FALSE;
  // Without CF_EFFECTS the boxes are hidden, and both fields stay 0 whatever InitDialog ticked.
  if (state.record->Flags & CF_EFFECTS) {
    font.lfUnderline = IsDlgButtonChecked(state.run.dialog, chx2) == BST_CHECKED;
    font.lfStrikeOut = IsDlgButtonChecked(state.run.dialog, chx1) == BST_CHECKED;
  }
  font.lfCharSet = face.charSet;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = face.pitchAndFamily;
  // The name is cut to 31 characters; the zeroed struct supplies the terminator.
  size_t length = std::min<size_t>(face.name.size(), LF_FACESIZE - 1);
  std::copy(face.name.begin(), face.name.begin() + static_cast<long>(length), font.lfFaceName);
  return font;
}

// The sample shows the choice as it stands, when it is one.
void ShowSample(FontDialog& state) {
  HWND dialog = state.run.dialog;
  const Face* face = FindFace(state, ControlText(dialog, cmb1));
  const Style* style = FindStyle(ControlText(dialog, cmb2));
  int tenths = SizeInTenths(ControlText(dialog, cmb3));
  if (!face || !style || !tenths) return;
  LOGFONTW font = LogFontOf(state, *face, *style, std::min(tenths, 720));
  HFONT sample = CreateFontIndirectW(&font);
  if (!sample) return;
  // The control gets the new font before the old one is deleted, since it doesn't own its font and
  // would otherwise draw with a deleted handle.
  SendDlgItemMessageW(dialog, stc5, WM_SETFONT, reinterpret_cast<WPARAM>(sample), TRUE);
  if (state.sample) DeleteObject(state.sample);
  state.sample = sample;
}

COLORREF ChosenColor(HWND dialog) {
  LRESULT index = SendDlgItemMessageW(dialog, cmb4, CB_GETCURSEL, 0, 0);
  // With nothing selected the index is negative, and black is the answer.
  return index >= 0 && static_cast<size_t>(index) < std::size(kColors) ? kColors[index].color
                                                                       : RGB(0, 0, 0);
}

// All three checks come before the first write to the caller's records, so a refused choice leaves
// them untouched and the dialog open.
void Ok(FontDialog& state) {
  HWND dialog = state.run.dialog;
  CHOOSEFONTW& record = *state.record;
  const Face* face = FindFace(state, ControlText(dialog, cmb1));
  if (!face) {
    DialogMessageBox(dialog,
                     u"There is no font with that name.\nChoose a font from the list of fonts.",
                     MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const Style* style = FindStyle(ControlText(dialog, cmb2));
  if (!style) {
    DialogMessageBox(dialog,
                     u"This font is not available in that style.\nChoose a style from the list of "
                     u"styles.",
                     MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  int tenths = SizeInTenths(ControlText(dialog, cmb3));
  // Text that is no size comes back as 0 and fails here too, because the minimum is at least 1
  // point. With a maximum of 10, "10.5" is 105 against 100 and is refused.
  if (tenths < state.minimum * 10 || tenths > state.maximum * 10) {
    DialogMessageBox(dialog,
                     u"Size must be between " + Utf8ToUtf16(std::to_string(state.minimum)) +
                         u" and " + Utf8ToUtf16(std::to_string(state.maximum)) + u" points.",
                     MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  *record.lpLogFont = LogFontOf(state, *face, *style, tenths);
  record.iPointSize = tenths;
  // The printer type is given when the DC was the only source asked for, or when the face is the
  // device's own. A face found in both sources otherwise counts as a screen font.
  record.nFontType = static_cast<WORD>(
      (face->printer && (!(record.Flags & CF_SCREENFONTS) || (face->type & DEVICE_FONTTYPE))
           ? PRINTER_FONTTYPE
           : SCREEN_FONTTYPE) |
      (style->bold ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | (style->italic ? ITALIC_FONTTYPE : 0));
  if (record.Flags & CF_EFFECTS) record.rgbColors = ChosenColor(dialog);
  EndDialog(dialog, IDOK);
}

void FillLists(FontDialog& state, HWND dialog) {
  for (const Face& face : state.faces)
    SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.name.c_str()));
  for (const Style& style : kStyles)
    SendDlgItemMessageW(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style.name));
  for (int size : kListedSizes) {
    // Limits of 10 to 20 leave 10, 11, 12, 14, 16, 18 and 20. This trims only the list; a typed
    // size is checked in Ok.
    if (size < state.minimum || size > state.maximum) continue;
    std::u16string text = SizeText(size * 10);
    SendDlgItemMessageW(dialog, cmb3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  for (const NamedColor& color : kColors)
    SendDlgItemMessageW(dialog, cmb4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(color.name));
}

void InitDialog(FontDialog& state, HWND dialog) {
  CHOOSEFONTW& record = *state.record;
  // Set first, because ShowSample and LogFontOf, used at the end of this method, find the controls
  // through it.
  state.run.dialog = dialog;
  FillLists(state, dialog);
  // The choice to start from: the caller's LOGFONTW, else the first face at 10 points.
  std::u16string face = state.faces.front().name;
  const Style* style = &kStyles[0];
  int tenths = 100;
  if (record.Flags & CF_INITTOLOGFONTSTRUCT) {
    const LOGFONTW& font = *record.lpLogFont;
    // The search stops at LF_FACESIZE, so a name that fills the array without a terminator isn't
    // read past its end.
    std::u16string named(font.lfFaceName,
                         std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0'));
    if (FindFace(state, named)) face = FindFace(state, named)->name;
    bool bold = font.lfWeight >= FW_SEMIBOLD;
    // Weights from 600 up count as bold: a bold italic font gives 2 + 1 = 3, "Bold Italic".
    style = &kStyles[(bold ? 2 : 0) + (font.lfItalic ? 1 : 0)];
    // Cell and character heights are treated alike, and the result is rounded to whole points: -13
    // gives 13 * 72 / 96 = 9.75, so 10 points or 100 tenths. A height of 0 keeps the 10-point
    // default.
    if (font.lfHeight != 0) tenths = MulDiv(std::abs(font.lfHeight), 72, 96) * 10;
    CheckDlgButton(dialog, chx1, font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, chx2, font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  }
  SetComboText(dialog, cmb1, face);
  SetComboText(dialog, cmb2, style->name);
  SetComboText(dialog, cmb3, SizeText(tenths));
  // A colour that isn't in the table starts as black, index 0. The top byte is masked off, as it
  // is no part of the RGB value.
  int color = 0;
  for (size_t i = 0; i < std::size(kColors); ++i)
    if (kColors[i].color == (record.rgbColors & 0x00FFFFFF)) color = static_cast<int>(i);
  SendDlgItemMessageW(dialog, cmb4, CB_SETCURSEL, static_cast<WPARAM>(color), 0);
  if (!(record.Flags & CF_EFFECTS))
    for (int id : {grp1, chx1, chx2, stc4, cmb4}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  if (!(record.Flags & CF_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
  if (!(record.Flags & CF_APPLY)) ShowWindow(GetDlgItem(dialog, psh3), SW_HIDE);
  ShowSample(state);
}

bool Command(FontDialog& state, WORD id, WORD code) {
  HWND dialog = state.run.dialog;
  switch (id) {
    case IDOK:
      if (code == BN_CLICKED) Ok(state);
      return true;
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dialog, IDCANCEL);
      return true;
    case pshHelp:
      if (code == BN_CLICKED) SendHelpMessage(state.record->hwndOwner, dialog, state.record);
      return true;
    case cmb1:
    case cmb2:
    case cmb3:
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        // CBN_SELCHANGE arrives before the box's own text has changed, and ShowSample reads that
        // text. Without this step the sample would lag one choice behind.
        if (code == CBN_SELCHANGE) {
          // The chosen item's text is the box's from now on.
          HWND combo = GetDlgItem(dialog, id);
          LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
          if (index >= 0) {
            std::vector<char16_t> text(
                static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, index, 0)) + 1);
            SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
            SetWindowTextW(combo, text.data());
          }
        }
        ShowSample(state);
      }
      return true;
    case chx1:
    case chx2:
      if (code == BN_CLICKED) ShowSample(state);
      return true;
    default:
      return false;
  }
}

// The hook gets WM_INITDIALOG after the controls are filled, with the caller's record as lParam,
// so it can change what InitDialog set. For later messages AnswerBeforeDialog goes first, and what
// it answers never reaches Command.
INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<FontDialog*>(DialogStateOf(dialog, message, lParam, kDialogProperty));
  if (!state || message == WM_NCDESTROY) return FALSE;
  DialogHook hook = (state->record->Flags & CF_ENABLEHOOK) ? state->record->lpfnHook : nullptr;
  if (message == WM_INITDIALOG) {
    InitDialog(*state, dialog);
    if (hook) hook(dialog, message, wParam, reinterpret_cast<LPARAM>(state->record));
    return TRUE;
  }
  INT_PTR answer = FALSE;
  if (AnswerBeforeDialog(dialog, message, wParam, lParam, &state->run, hook, &answer))
    return answer;
  if (message == WM_COMMAND) return Command(*state, LOWORD(wParam), HIWORD(wParam));
  return FALSE;
}

BOOL RunFontDialog(LPCHOOSEFONTW record) {
  if (!record) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (record->lStructSize != sizeof(CHOOSEFONTW)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!record->lpLogFont) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if ((record->Flags & CF_ENABLEHOOK) && !record->lpfnHook) {
    SetExtendedError(CDERR_NOHOOK);
    return FALSE;
  }
  FontDialog state;
  state.record = record;
  if (record->Flags & CF_LIMITSIZE) {
    if (record->nSizeMax < record->nSizeMin) {
      SetExtendedError(CFERR_MAXLESSTHANMIN);
      return FALSE;
    }
    // The caller's limits can only narrow the built-in range: 0 to 2000 becomes 1 to 1638.
    state.minimum = std::max(record->nSizeMin, kSmallestSize);
    state.maximum = std::min(record->nSizeMax, kLargestSize);
  }
  state.faces = CollectFaces(*record);
  // Checked before the dialog is created, because InitDialog takes the first face without looking
  // whether there is one.
  if (state.faces.empty()) {
    SetExtendedError(CFERR_NOFONTS);
    return FALSE;
  }
  BOOL chosen = RunCommonDialog(FONT_DIALOG_TEMPLATE, record->hwndOwner, FontDialogProc,
                                reinterpret_cast<LPARAM>(&state), &state.run);
  // Only now is the sample control done with the font, as the modal dialog has ended.
  if (state.sample) DeleteObject(state.sample);
  return chosen;
}

}  // namespace
}  // namespace platform::comdlg

extern "C" BOOL WINAPI ChooseFontW(LPCHOOSEFONTW lpcf) {
  return platform::comdlg::RunFontDialog(lpcf);
}
