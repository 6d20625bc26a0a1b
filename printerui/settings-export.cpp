// The settings page's summary of the paper choices, and the export file of the document
// settings: a fixed block of 1,928 bytes that the save button writes and the load button reads
// back, written and read only through its record below.
#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <cstring>
#include <iterator>

#include "printerui/document-events-private.h"
#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/settings-export-private.h"
#include "settings/instance.h"
#include "settings/model/model-settings.h"

namespace {

// ---- The export file ----

constexpr DWORD kExportFileSize = kSettingsExportSize;
// Turns a settings record into a fixed-layout block and back, and runs the controls that use it.
// Saving asks for a path, builds the whole block in memory and then writes it out; loading reads a
// block, checks it completely and only then copies it into the record, so a refused file changes
// no setting. The same field tables drive both directions, which keeps them in step. Separately,
// the summary turns the record's paper choices into list-box lines through tables of string ids.
// The item handlers are entered with a UI event and answer through its result and their return
// value.
constexpr DWORD kExportFormat = 3;
constexpr DWORD kExportHeaderSize = 32;
constexpr char kExportSignature[4] = {'S', '#', 'A', 'V'};
constexpr DWORD kExportVersion = 1;
// The two blocks of the model's document part: its page lists, and its chapter list.
constexpr size_t kPageListBlockBytes = 706;
// The page lists end at byte 706 of the model's part and the chapters start at 708. The two bytes
// between are neither saved nor overwritten on loading; the file keeps the same gap as zero1510,
// so the chapters lie 708 bytes after the page lists there too.
constexpr size_t kChapterBlockOffset = 708;
constexpr size_t kChapterBlockBytes = 416;

#pragma pack(push, 1)
// The byte image of the file, written and read without conversion, so the order, width and packing
// of the members are the format itself. A new value has to take room from one of the zero runs;
// inserting it elsewhere moves everything after it and makes existing files unreadable.
struct SettingsExportFile {
  // The header does not open the file: it follows these 324 bytes, which puts the signature at
  // byte 332. Saving writes the zero runs as 0 and loading does not check them.
  BYTE zero0[324];
  DWORD format;
  DWORD headerSize;
  char signature[4];
  DWORD version;
  LONG iOrientation, iPaperSize, iPaperWidth, iPaperHeight, iCopies, iPaperSource, iTTOption,
      iCollate, iFold, iDitherType;
  DWORD zero380;
  LONG iResolution, fEdge2Edge, iScalePosition, iPaperDest, iMultiImage, iMultiPaperInd, iMacroID,
      iMacroMode, fMacroQuery, iPrinterIndex, iGraphicsMode, iUsePrinterFonts, fAllTextToBlack,
      iDuplex, fUseDeviceFonts, fCompressBitmapFonts, iBrightness, iContrast, iJFOption,
      iOffPlacement, iJobOffset, iFaceUpTray, iPageProtection;
  DWORD zero476;
  LONG iPageLayout, iETech, MediaType, MediaTypeOHP, MediaType2B, MediaType6B, Separation, PerSet,
      iTonerSaver, guiBorderType, iBorderType, iRepeatCount, iRotated, fDuplexNRBL, FitToPrint,
      fPrintOn, fZoom, iScaleFactor, PrintOnSlipsheet, iPaperMode, Cover1_PrintMode,
      Cover2_PrintMode, Cover2_PrintModeOuter, DummyCover2_PrintModeOuter, PaperSourceOHP,
      PaperSource2, PaperSource2B, PaperSource3, PaperSource4, PaperSource5B, PaperSource6B,
      JobType;
  BYTE zero608[16];
  // The three text lengths include the terminator, so the file keeps at most 9, 17 and 17
  // characters.
  WCHAR UserID[10];
  WCHAR FileName[18];
  WCHAR OwnerID[18];
  DWORD zero716;
  LONG Duplex, iStaple, iPunch, TabstockShift, TabPosition, IgnoreAppCollate;
  // The printer part's options, only compared on loading.
  LONG fGLText, OptLCTTAVRIK, OptLCTMOLVENA, OptTray7, Opt2trayInterposer, OptZFolding,
      OptBookletFinisher, OptFinisherAFE, OptBookletProcessor, OptGBCPunchUnit, PunchUnit,
      TotalMemoryList, HWCollator, AuthName, Authenticate;
  BYTE pageLists[kPageListBlockBytes];
  BYTE zero1510[2];
  BYTE chapters[kChapterBlockBytes];
};
#pragma pack(pop)

// These checks stop the build when a member moves. The last block closes the sum: the chapters
// start at 1512 and take 416 bytes, which gives 1928. They do not notice two neighbouring fields
// of equal size being swapped, unless one of them is named here.
static_assert(sizeof(SettingsExportFile) == kExportFileSize);
static_assert(offsetof(SettingsExportFile, format) == 324);
static_assert(offsetof(SettingsExportFile, signature) == 332);
static_assert(offsetof(SettingsExportFile, iOrientation) == 340);
static_assert(offsetof(SettingsExportFile, iDitherType) == 376);
static_assert(offsetof(SettingsExportFile, zero380) == 380);
static_assert(offsetof(SettingsExportFile, iResolution) == 384);
static_assert(offsetof(SettingsExportFile, iMultiPaperInd) == 404);
static_assert(offsetof(SettingsExportFile, iPrinterIndex) == 420);
static_assert(offsetof(SettingsExportFile, iPageProtection) == 472);
static_assert(offsetof(SettingsExportFile, zero476) == 476);
static_assert(offsetof(SettingsExportFile, iPageLayout) == 480);
static_assert(offsetof(SettingsExportFile, iPaperMode) == 556);
static_assert(offsetof(SettingsExportFile, JobType) == 604);
static_assert(offsetof(SettingsExportFile, zero608) == 608);
static_assert(offsetof(SettingsExportFile, UserID) == 624);
static_assert(offsetof(SettingsExportFile, FileName) == 644);
static_assert(offsetof(SettingsExportFile, OwnerID) == 680);
static_assert(offsetof(SettingsExportFile, zero716) == 716);
static_assert(offsetof(SettingsExportFile, Duplex) == 720);
static_assert(offsetof(SettingsExportFile, IgnoreAppCollate) == 740);
static_assert(offsetof(SettingsExportFile, fGLText) == 744);
static_assert(offsetof(SettingsExportFile, OptLCTTAVRIK) == 748);
static_assert(offsetof(SettingsExportFile, Authenticate) == 800);
static_assert(offsetof(SettingsExportFile, pageLists) == 804);
static_assert(offsetof(SettingsExportFile, zero1510) == 1510);
static_assert(offsetof(SettingsExportFile, chapters) == 1512);

// The document fields the file carries, each a 32-bit copy of the field of the same name.
struct DocumentField {
  // Member pointers let one loop copy in either direction; both sides have to be LONG for an entry
  // to compile.
  LONG SettingsExportFile::*file;
  LONG CompleteDevmode::*settings;
};
#define DOCUMENT_FIELD(name) \
  { &SettingsExportFile::name, &CompleteDevmode::name }
// A field declared in the file's struct but left out of this table is saved as 0 and ignored on
// loading, with no build error, so the struct and the table have to change together.
constexpr DocumentField kDocumentFields[] = {
    DOCUMENT_FIELD(iOrientation),
    DOCUMENT_FIELD(iPaperSize),
    DOCUMENT_FIELD(iPaperWidth),
    DOCUMENT_FIELD(iPaperHeight),
    DOCUMENT_FIELD(iCopies),
    DOCUMENT_FIELD(iPaperSource),
    DOCUMENT_FIELD(iTTOption),
    DOCUMENT_FIELD(iCollate),
    DOCUMENT_FIELD(iFold),
    DOCUMENT_FIELD(iDitherType),
    DOCUMENT_FIELD(iResolution),
    DOCUMENT_FIELD(fEdge2Edge),
    DOCUMENT_FIELD(iScalePosition),
    DOCUMENT_FIELD(iPaperDest),
    DOCUMENT_FIELD(iMultiImage),
    DOCUMENT_FIELD(iMultiPaperInd),
    DOCUMENT_FIELD(iMacroID),
    DOCUMENT_FIELD(iMacroMode),
    DOCUMENT_FIELD(fMacroQuery),
    DOCUMENT_FIELD(iPrinterIndex),
    DOCUMENT_FIELD(iGraphicsMode),
    DOCUMENT_FIELD(iUsePrinterFonts),
    DOCUMENT_FIELD(fAllTextToBlack),
    DOCUMENT_FIELD(iDuplex),
    DOCUMENT_FIELD(fUseDeviceFonts),
    DOCUMENT_FIELD(fCompressBitmapFonts),
    DOCUMENT_FIELD(iBrightness),
    DOCUMENT_FIELD(iContrast),
    DOCUMENT_FIELD(iJFOption),
    DOCUMENT_FIELD(iOffPlacement),
    DOCUMENT_FIELD(iJobOffset),
    DOCUMENT_FIELD(iFaceUpTray),
    DOCUMENT_FIELD(iPageProtection),
    DOCUMENT_FIELD(iPageLayout),
    DOCUMENT_FIELD(iETech),
    DOCUMENT_FIELD(MediaType),
    DOCUMENT_FIELD(MediaTypeOHP),
    DOCUMENT_FIELD(MediaType2B),
    DOCUMENT_FIELD(MediaType6B),
    DOCUMENT_FIELD(Separation),
    DOCUMENT_FIELD(PerSet),
    DOCUMENT_FIELD(iTonerSaver),
    DOCUMENT_FIELD(guiBorderType),
    DOCUMENT_FIELD(iBorderType),
    DOCUMENT_FIELD(iRepeatCount),
    DOCUMENT_FIELD(iRotated),
    DOCUMENT_FIELD(fDuplexNRBL),
    DOCUMENT_FIELD(FitToPrint),
    DOCUMENT_FIELD(fPrintOn),
    DOCUMENT_FIELD(fZoom),
    DOCUMENT_FIELD(iScaleFactor),
    DOCUMENT_FIELD(PrintOnSlipsheet),
    DOCUMENT_FIELD(iPaperMode),
    DOCUMENT_FIELD(Cover1_PrintMode),
    DOCUMENT_FIELD(Cover2_PrintMode),
    DOCUMENT_FIELD(Cover2_PrintModeOuter),
    DOCUMENT_FIELD(DummyCover2_PrintModeOuter),
    DOCUMENT_FIELD(PaperSourceOHP),
    DOCUMENT_FIELD(PaperSource2),
    DOCUMENT_FIELD(PaperSource2B),
    DOCUMENT_FIELD(PaperSource3),
    DOCUMENT_FIELD(PaperSource4),
    DOCUMENT_FIELD(PaperSource5B),
    DOCUMENT_FIELD(PaperSource6B),
    DOCUMENT_FIELD(JobType),
    DOCUMENT_FIELD(Duplex),
    DOCUMENT_FIELD(iStaple),
    DOCUMENT_FIELD(iPunch),
    DOCUMENT_FIELD(TabstockShift),
    DOCUMENT_FIELD(TabPosition),
    DOCUMENT_FIELD(IgnoreAppCollate),
};
#undef DOCUMENT_FIELD

// The printer part's fields the file carries; all but the first are compared on loading.
struct PrinterField {
  LONG SettingsExportFile::*file;
  LONG PrinterSettings::*settings;
};
#define PRINTER_FIELD(name) \
  { &SettingsExportFile::name, &PrinterSettings::name }
// Kept apart from the compared options: it is saved, but loading neither compares nor applies it,
// so a difference in this option alone does not refuse a file.
constexpr PrinterField kTextOption = PRINTER_FIELD(fGLText);
constexpr PrinterField kComparedOptions[] = {
    PRINTER_FIELD(OptLCTTAVRIK),    PRINTER_FIELD(OptLCTMOLVENA),
    PRINTER_FIELD(OptTray7),        PRINTER_FIELD(Opt2trayInterposer),
    PRINTER_FIELD(OptZFolding),     PRINTER_FIELD(OptBookletFinisher),
    PRINTER_FIELD(OptFinisherAFE),  PRINTER_FIELD(OptBookletProcessor),
    PRINTER_FIELD(OptGBCPunchUnit), PRINTER_FIELD(PunchUnit),
    PRINTER_FIELD(TotalMemoryList), PRINTER_FIELD(HWCollator),
    PRINTER_FIELD(AuthName),        PRINTER_FIELD(Authenticate),
};
#undef PRINTER_FIELD

// The three texts, each between a settings area and its room in the file.
struct TextField {
  AnswerArea area;
  // The offset counts bytes while fileChars counts characters with the terminator. The 10 and 18
  // in the table repeat the array lengths of the struct by hand; a larger number here would let a
  // text run into the next field.
  size_t fileOffset;
  size_t fileChars;
};
constexpr TextField kTextFields[] = {
    {kUserIdArea, offsetof(SettingsExportFile, UserID), 10},
    {kFileNameArea, offsetof(SettingsExportFile, FileName), 18},
    {kOwnerIdArea, offsetof(SettingsExportFile, OwnerID), 18},
};

WCHAR* FileText(SettingsExportFile* file, const TextField& field) {
  return reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(file) + field.fileOffset);
}

// ---- The boxes ----

constexpr UINT kErrorCaption = 21005;
constexpr UINT kMismatchCaption = 21016;
constexpr UINT kMismatchText = 21015;
constexpr UINT kNotSettingsText = 21006;
constexpr UINT kCannotOpenTexts[] = {21007, 21008};
constexpr UINT kCannotCreateTexts[] = {21010, 21011, 21012};
constexpr UINT kSaveTitle = 21000;
constexpr UINT kLoadTitle = 21001;
constexpr UINT kFilterText = 21002;
constexpr int kStringChars = 257;

// Appends a string resource to `text`, which must already be ended within `chars` characters.
// Without a language module, or when the string cannot be loaded, nothing is added and the text
// stays as it was.
void AppendString(const DriverInstance* instance, UINT id, LPWSTR text, size_t chars) {
  WCHAR part[kStringChars] = {};
  if (instance->languageModule) LoadStringW(instance->languageModule, id, part, kStringChars);
  size_t length = static_cast<size_t>(lstrlenW(text));
  size_t add = static_cast<size_t>(lstrlenW(part));
  // Cuts the addition so that the terminator still fits: with 257 characters of room, 250 used and
  // 20 to add, only 6 are copied and the terminator goes to index 256.
  if (length + add >= chars) add = chars - 1 - length;
  memcpy(text + length, part, add * sizeof(WCHAR));
  text[length + add] = 0;
}

// A warning box of the caption string, with the path (or nothing) and the strings after it.
template <size_t N>
void Warn(UIHostEvent* event, const DriverInstance* instance, UINT caption, LPCWSTR path,
          const UINT (&texts)[N]) {
  WCHAR title[kStringChars] = {};
  AppendString(instance, caption, title, kStringChars);
  // Room for a path of up to 519 characters and four strings of up to 256 each, so the path and
  // the three strings of the longest list fit uncut.
  WCHAR message[MAX_PATH * 2 + 4 * kStringChars] = {};
  if (path) lstrcpynW(message, path, MAX_PATH * 2);
  for (UINT id : texts) AppendString(instance, id, message, std::size(message));
  MessageBoxW(event->window, message, title, MB_OK | MB_ICONEXCLAMATION);
}

// The common file dialog's request: its owner the property sheet's frame, one filter entry.
struct FileDialog {
  // The request holds pointers to the title and filter of this same object and to the caller's
  // path buffer. The object must therefore not be copied or moved, and both have to live until the
  // dialog returns.
  OPENFILENAMEW request = {};
  WCHAR title[kStringChars] = {};
  // Two characters more than the description can use, so that even a description of 256 characters
  // is followed by its own terminator, the empty pattern and the end of the list.
  WCHAR filter[kStringChars + 2] = {};

  FileDialog(UIHostEvent* event, const DriverInstance* instance, UINT titleId, LPWSTR path,
             DWORD pathChars) {
    AppendString(instance, titleId, title, kStringChars);
    // The description, then an empty pattern, which ends the list.
    AppendString(instance, kFilterText, filter, kStringChars);
    // The buffer serves both ways: the dialog starts with this pattern as the file name and writes
    // the chosen path over it.
    lstrcpyW(path, u"*.sav");
    request.lStructSize = sizeof request;
    // The event's window is the control, its parent the page and the page's parent the frame. If a
    // step is missing, the dialog opens without an owner.
    HWND page = event->window ? GetParent(event->window) : nullptr;
    request.hwndOwner = page ? GetParent(page) : nullptr;
    request.lpstrFilter = filter;
    request.lpstrFile = path;
    request.nMaxFile = pathChars;
    request.lpstrTitle = title;
  }
};

// One differing option is enough to refuse the file, because its choices may depend on equipment
// this printer does not have set.
bool SameOptions(const SettingsExportFile& file, const PrinterSettings* printer) {
  for (const PrinterField& field : kComparedOptions)
    if (file.*field.file != printer->*field.settings) return false;
  return true;
}

// Has to pass before the texts are handed on as ordinary strings, since a file can hold any bytes.
// A user ID with ten non-zero characters fills its room without a terminator and is refused, while
// nine characters and a zero pass.
bool TextsEnded(SettingsExportFile* file) {
  for (const TextField& field : kTextFields) {
    const WCHAR* text = FileText(file, field);
    bool ended = false;
    for (size_t i = 0; i < field.fileChars && !ended; ++i) ended = text[i] == 0;
    if (!ended) return false;
  }
  return true;
}

// Reads the first 1,928 bytes of the file; false when it cannot be opened (`opened` false) or
// holds fewer.
bool ReadExportFile(LPCWSTR path, SettingsExportFile* file, bool* opened) {
  HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  *opened = handle != INVALID_HANDLE_VALUE;
  if (!*opened) return false;
  DWORD read = 0;
  BOOL done = ReadFile(handle, file, kExportFileSize, &read, nullptr);
  CloseHandle(handle);
  // Reading past the end is no error for ReadFile: a file of 1,000 bytes gives success with `read`
  // at 1000, so the count has to be compared too. A longer file passes, and the bytes after the
  // block are ignored.
  return done && read == kExportFileSize;
}

bool HeaderIsValid(const SettingsExportFile& file) {
  return file.format == kExportFormat && file.headerSize == kExportHeaderSize &&
         memcmp(file.signature, kExportSignature, sizeof kExportSignature) == 0 &&
         file.version == kExportVersion;
}

// ---- The summary ----

constexpr UINT kPaperNames[] = {7424, 7425, 7426, 7427, 7428, 7429, 7430, 7431, 7432, 7433,
                                7434, 7435, 7436, 7437, 7438, 7439, 7440, 7441, 7447, 0};
// A source by its value, named as the paper page's lists name it: the paper modes' lists
// (automatic, trays 1-7, the large-capacity tray, the bypass), and the covers' lists, which give
// the bypass 10 and 9 to nothing.
constexpr UINT kSourceNames[] = {7367, 7368, 7369, 7370, 7371, 7372, 7373, 7374, 7377, 7375};
constexpr UINT kCoverSourceNames[] = {7367, 7368, 7369, 7370, 7371, 7372,
                                      7373, 7374, 7377, 0,    7375};
// The position is the medium's value, and the ids are not in rising order: 11 gives 7305 and 12
// gives 7304. Sorting the list would name the wrong media.
constexpr UINT kMediaNames[] = {7285, 7286, 7287, 7288, 7292, 7297, 7298, 7300, 7301,
                                7302, 7303, 7305, 7304, 7311, 7306, 7312, 7314, 7315,
                                7316, 7317, 7318, 7319, 7320, 7321, 7322};
// Indexed by iPaperDest, again with gaps in the ids: 3 gives 7412.
constexpr UINT kOutputTrayNames[] = {7400, 7408, 7409, 7412, 7413, 7415,
                                     7416, 7417, 7418, 7419, 7420, 7421};

class SummaryList {
 public:
  SummaryList(HWND list, const DriverInstance* instance) : list_(list), instance_(instance) {}

  // Adds its line even when the string cannot be loaded; the line is then empty.
  void Label(UINT id) {
    WCHAR text[kStringChars] = {};
    AppendString(instance_, id, text, kStringChars);
    Add(text);
  }
  // The value line of a table's entry; outside the table, or for an entry without text, none.
  template <size_t N>
  void Value(const UINT (&table)[N], LONG index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. An id of 0 marks
    // a value without a name: paper 19 and cover source 9 add no line, and their label stands
    // alone.
    if (index < 0 || static_cast<size_t>(index) >= N || !table[index]) return;
    ValueOf(table[index]);
  }
  void ValueOf(UINT id) {
    // The leading blank indents a value under its label; the extra character of room makes up for
    // it, so a string of 256 characters still fits.
    WCHAR text[kStringChars + 1] = u" ";
    AppendString(instance_, id, text, std::size(text));
    Add(text);
  }

 private:
  void Add(LPCWSTR text) { SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  HWND list_;
  const DriverInstance* instance_;
};

// Appends the lines in the order of the calls below and does not clear the list first, so the
// caller has to empty it.
void FillSummary(HWND list, const DriverInstance* instance, CompleteDevmode* settings) {
  SummaryList summary(list, instance);
  const CompleteDevmode& s = *settings;
  summary.Label(7091);
  summary.Value(kPaperNames, s.iPaperSize);
  if (s.fPrintOn == 1) {
    summary.Label(7092);
    summary.Value(kPaperNames, s.iMultiPaperInd);
  }
  // The pieces shared by several paper modes. Both covers look up their source in the covers' own
  // table and have no medium line; the body and the chapters use the general source table and add
  // a medium.
  auto cover = [&] {
    summary.Label(7095);
    summary.Value(kCoverSourceNames, s.PaperSource2);
  };
  auto backCover = [&] {
    summary.Label(7097);
    summary.Value(kCoverSourceNames, s.PaperSource3);
  };
  auto body = [&] {
    summary.Label(7101);
    summary.Value(kSourceNames, s.PaperSource2B);
    summary.Value(kMediaNames, s.MediaType2B);
  };
  auto chapters = [&] {
    summary.Label(7102);
    summary.Label(7101);
    summary.Value(kSourceNames, s.PaperSource6B);
    summary.Value(kMediaNames, s.MediaType6B);
  };
  // Modes 1 to 3 put a front cover, a back cover or both before the body, and modes 6 to 8 do the
  // same before the chapters, which mode 5 lists alone. Mode 7, for example, gives 7097 with its
  // source and then 7102, 7101, the source and the medium. A mode outside 0 to 9 adds nothing
  // here, and the list goes on with the output tray.
  switch (s.iPaperMode) {
    case 0:
      summary.Label(7093);
      summary.Value(kSourceNames, s.iPaperSource);
      summary.Value(kMediaNames, s.MediaType);
      break;
    case 1:
      cover();
      body();
      break;
    case 2:
      backCover();
      body();
      break;
    case 3:
      cover();
      backCover();
      body();
      break;
    case 4:
      summary.Label(7093);
      summary.Value(kSourceNames, s.PaperSourceOHP);
      // The medium is fixed in this mode and not read from the record; 7297 is the name the media
      // table gives for value 5.
      summary.ValueOf(7297);
      summary.Label(7098);
      summary.Value(kSourceNames, s.PaperSource4);
      break;
    case 5:
      chapters();
      break;
    case 6:
      cover();
      chapters();
      break;
    case 7:
      backCover();
      chapters();
      break;
    case 8:
      cover();
      backCover();
      chapters();
      break;
    case 9:
      summary.Label(7103);
      summary.Label(7101);
      summary.Value(kSourceNames, s.PaperSource5B);
      // This field counts from one lower than the other media fields: -1 gives the table's first
      // entry, 7285, and 0 gives 7286.
      summary.Value(kMediaNames, s.MediaType5B + 1);
      break;
  }
  summary.Label(7094);
  summary.Value(kOutputTrayNames, s.iPaperDest);
  const auto* watermark = static_cast<const LONG*>(
      GetWatermarkDocPart(instance, const_cast<CompleteDevmode*>(settings)));
  // A record without a watermark part gets the same line as one whose first value is 0.
  summary.Label(watermark && watermark[0] != 0 ? 7107 : 7106);
}

}  // namespace

// Reads the record without changing it. `bytes` may be uninitialised, but must have room for the
// whole block.
void BuildSettingsExport(const DriverInstance* instance, const CompleteDevmode* settings,
                         void* bytes) {
  auto* file = static_cast<SettingsExportFile*>(bytes);
  // Clears everything first, so the zero runs, the characters behind each text's end and the
  // blocks of a model without a document part reach the file as zeros and not as leftover memory.
  memset(file, 0, sizeof *file);
  file->format = kExportFormat;
  file->headerSize = kExportHeaderSize;
  memcpy(file->signature, kExportSignature, sizeof kExportSignature);
  file->version = kExportVersion;
  for (const DocumentField& field : kDocumentFields) file->*field.file = settings->*field.settings;
  for (const TextField& field : kTextFields) {
    WCHAR text[kAnswerTextChars];
    // The copy is cut to the file's room, not to the size of the local buffer, which is what makes
    // the unchecked lstrcpyW below fit. A user ID of 12 characters is saved as its first 9.
    ReadAnswerText(settings, field.area, text, field.fileChars);
    lstrcpyW(FileText(file, field), text);
  }
  const PrinterSettings* printer = PrinterPartOf(instance, settings);
  file->*kTextOption.file = printer->*kTextOption.settings;
  for (const PrinterField& field : kComparedOptions) file->*field.file = printer->*field.settings;
  if (const BYTE* part = GetModelDocPart(instance, const_cast<CompleteDevmode*>(settings))) {
    memcpy(file->pageLists, part, kPageListBlockBytes);
    memcpy(file->chapters, part + kChapterBlockOffset, kChapterBlockBytes);
  }
}

// All checks come before the first write to `settings`; a new check belongs above the copying too,
// or a refused file would leave the record half changed.
ExportLoadResult ApplySettingsExport(const DriverInstance* instance, CompleteDevmode* settings,
                                     const void* bytes, size_t size) {
  // Tested before the copy, so `bytes` is not touched when it holds too little.
  if (size < kExportFileSize) return ExportLoadResult::NotSettings;
  SettingsExportFile file;
  memcpy(&file, bytes, kExportFileSize);
  if (!HeaderIsValid(file) || !TextsEnded(&file)) return ExportLoadResult::NotSettings;
  BYTE* part = GetModelDocPart(instance, settings);
  // The blocks are checked only when the model has a part to receive them; otherwise they are
  // neither judged nor used.
  if (part && !CheckPageListBlocks(file.pageLists, file.chapters))
    return ExportLoadResult::NotSettings;
  // The model index is also one of the copied fields, so it has to be compared here, while the
  // record still holds its own value.
  if (!SameOptions(file, PrinterPartOf(instance, settings)) ||
      file.iPrinterIndex != settings->iPrinterIndex)
    return ExportLoadResult::OtherConfiguration;
  for (const DocumentField& field : kDocumentFields) settings->*field.settings = file.*field.file;
  // PrintSize is not in the file; it is set from the loaded iMultiPaperInd so that the two agree.
  settings->PrintSize = file.iMultiPaperInd;
  for (const TextField& field : kTextFields)
    WriteAnswerText(settings, field.area, FileText(&file, field));
  if (part) {
    memcpy(part, file.pageLists, kPageListBlockBytes);
    memcpy(part + kChapterBlockOffset, file.chapters, kChapterBlockBytes);
  }
  return ExportLoadResult::Loaded;
}

// Refills the list on a fill event. A change counts only with value 1: it sets the list's runtime
// value to -1 and reports 1 both in the event and as the return value.
LONG_PTR SummaryListItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  switch (event->code) {
    case UIEV_FILL:
      // Without this, each fill would add a second set of lines below the old one.
      SendMessageW(event->window, LB_RESETCONTENT, 0, 0);
      FillSummary(event->window, instance, settings);
      return 0;
    case UIEV_CHANGED:
      if (event->value != 1) return 0;
      RuntimePartOf(instance, settings)->SummaryListBox = -1;
      event->result = 1;
      return 1;
    case UIEV_QUERYFILL:
      event->result = 1;
      return 1;
  }
  return 0;
}

// Acts only on a change event with value 0 and returns 0 for anything else. Once it has taken the
// event it returns 1, also when the user cancels or the file cannot be written, so the return
// value does not tell whether a file was saved.
LONG_PTR SaveSettingsItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != 0) return 0;
  WCHAR path[MAX_PATH + 1] = {};
  FileDialog dialog(event, instance, kSaveTitle, path, MAX_PATH);
  dialog.request.lpstrDefExt = u"sav";
  dialog.request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&dialog.request)) return 1;
  SettingsExportFile file;
  BuildSettingsExport(instance, settings, &file);
  // The block is complete before this call, which empties an existing file. No other program can
  // open the file until the handle is closed.
  HANDLE handle =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Warn(event, instance, kErrorCaption, nullptr, kCannotCreateTexts);
    return 1;
  }
  DWORD written = 0;
  BOOL done = WriteFile(handle, &file, kExportFileSize, &written, nullptr);
  // Closing is part of the success test, and it has to come before the deletion: the handle shares
  // nothing, so the file could not be deleted while it is open.
  BOOL closed = CloseHandle(handle);
  if (!done || written != kExportFileSize || !closed) {
    // Nothing half-written stays behind.
    DeleteFileW(path);
    Warn(event, instance, kErrorCaption, nullptr, kCannotCreateTexts);
  }
  return 1;
}

// Takes the same event as saving and likewise returns 1 for every outcome after that; the user
// learns of a failure from a box that starts with the path.
LONG_PTR LoadSettingsItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != 0) return 0;
  constexpr DWORD kLoadPathChars = 520;
  WCHAR path[kLoadPathChars + 1] = {};
  FileDialog dialog(event, instance, kLoadTitle, path, kLoadPathChars);
  if (!GetOpenFileNameW(&dialog.request)) return 1;
  SettingsExportFile file;
  bool opened = false;
  bool whole = ReadExportFile(path, &file, &opened);
  if (!opened) {
    Warn(event, instance, kErrorCaption, path, kCannotOpenTexts);
    return 1;
  }
  // Depends on the header alone and is set before the load is decided, so a file with a valid
  // header that is then refused for its options also sets it. `whole` comes first because `file`
  // is uninitialised after a short read.
  if (whole && HeaderIsValid(file)) event->result = -1;
  // An incomplete read is passed on as size 0, which gives NotSettings before a byte of the buffer
  // is looked at.
  switch (ApplySettingsExport(instance, settings, &file, whole ? kExportFileSize : 0)) {
    case ExportLoadResult::NotSettings:
      Warn(event, instance, kErrorCaption, path, {kNotSettingsText});
      break;
    case ExportLoadResult::OtherConfiguration:
      Warn(event, instance, kMismatchCaption, path, {kMismatchText});
      break;
    case ExportLoadResult::Loaded:
      if (HWND page = GetParent(event->window)) {
        // The control that shows the loaded file's name is found by its id, one above the
        // button's, so the two ids have to stay consecutive in the dialog. A page without that
        // control just shows no name.
        HWND name = GetDlgItem(page, GetDlgCtrlID(event->window) + 1);
        if (name) SetWindowTextW(name, FileNameFromPath(path));
      }
      break;
  }
  return 1;
}
