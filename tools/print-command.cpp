// The print command: prints a file on a printer of the driver set, as an application would: the
// printer's DEVMODE with the fields a user sets most, a printer device context, an image on one
// page, a text file in pages of a resident printer font or enhanced metafiles one to a page,
// and the port's bytes, exactly what the printer would receive, in a host file. The driver set
// is installed into the root first (the files the build produced), and the printer is added
// when it is missing.
#include "tools/print-command.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <platform/fault-injection.h>
#include <platform/process.h>
#include <platform/root.h>
#include <platform/script-help.h>
#include <platform/text.h>
#include <platform/user.h>

#include "settings/storage.h"
#include "shared/complete-devmode.h"
#include "shared/private-escapes.h"
#include "shared/journal-reader.h"
#include "tools/driver-set.h"
#include "tools/host-file.h"
#include "tools/metafile-document.h"
#include "tools/pnm-image.h"
#include "tools/setting-assignments.h"
#include "tools/setting-names.h"
#include "tools/text-document.h"
#include "watermark/watermark-list.h"

namespace tools {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char kProgram[] = "velmar-print";

constexpr char kHelp[] =
    "usage: ./velmar print FILE [-o OUT] [options]\n"
    "       ./velmar print FILE.emf [FILE2.emf ...] [-o OUT] [options]\n"
    "Prints FILE (- for standard input) and puts the printer's bytes in OUT (default: out/\n"
    "named after FILE, with .prn; stdin.prn for standard input). OUT is written once the job is\n"
    "complete, and only then; an OUT that cannot be written is told before anything prints.\n"
    "FILE is a PBM, PGM or PPM image (named .pbm, .pgm, .ppm or .pnm, or starting with\n"
    "P1 to P6), printed at the top left of the printable area, or a plain UTF-8 text file (named\n"
    ".txt or .text, or any other file without NUL bytes), printed in pages of the printer's\n"
    "12-point Courier: lines end at LF, CR LF or CR, tabs stop every 8 columns, long lines are\n"
    "wrapped at the right margin, a form feed starts a new page, invalid UTF-8 prints as U+FFFD,\n"
    "and an empty file prints one empty page. A text with characters Courier lacks (Greek,\n"
    "Cyrillic, ..., and U+FFFD) prints in the TrueType font DejaVu Sans Mono instead, downloaded\n"
    "to the printer; characters that font lacks too (CJK, emoji) print as U+FFFD. An enhanced\n"
    "metafile (named .emf, or starting with a metafile header) prints on a page of its own,\n"
    "scaled from its picture frame to fill the printable area with its aspect kept, centred;\n"
    "several metafiles print as one job, one page each, in the order given. A metafile the\n"
    "platform refuses is named with the reason and nothing is printed.\n"
    "  --printer NAME                       the printer (added when missing; default: the\n"
    "                                       model's name)\n"
    "  --model NAME                         the model of a printer that is added (default:\n"
    "                                       Tavelle 40 PCL 5e; also Tavelle 45 PCL 5e and\n"
    "                                       Tavelle 55 PCL 5e); a printer that exists must be\n"
    "                                       of that model\n"
    "  --paper NAME                         a paper of the model, e.g. A4 or Letter\n"
    "  --orientation portrait|landscape\n"
    "  --copies N                           1 to 9999\n"
    "  --collate                            collate the copies\n"
    "  --duplex none|long|short             one-sided, or two-sided bound on the long or short "
    "edge\n"
    "  --resolution 300|600                 dots per inch\n"
    "  --pages-per-sheet 1|2|4|6|9|16       pages side by side on each sheet\n"
    "  --booklet                            a booklet: the sheets folded in the middle\n"
    "  --watermark N                        print entry N of the watermark list (KRWATER.INI in\n"
    "                                       the root's My Documents, the section named after\n"
    "                                       the printer's model) on every page\n"
    "  --devmode FILE                       start from the DEVMODE in FILE (as ./velmar\n"
    "                                       properties --save-devmode writes it) in place of\n"
    "                                       the printer's; the other options apply on top\n"
    "  --job-type N                         the job type (--set JobType=N): 0 normal, 1 sample,\n"
    "                                       2 locked, 3 hold, 4 stored, 5 stored shared, 6 store\n"
    "                                       and print, 7 store and print shared, 8 document box\n"
    "  --set NAME=VALUE                     a field of the job's DEVMODE by its name in the\n"
    "                                       model's field table, as the driver's own sheets set\n"
    "                                       it (repeatable, applied after the other options); the\n"
    "                                       driver then merges and validates the settings as an\n"
    "                                       application's, and a value its rules change is told\n"
    "                                       with what it became. VALUE is a number (0x for hex),\n"
    "                                       a choice by its name or a text; ./velmar settings\n"
    "                                       --root out/root --printer NAME lists the fields\n"
    "  --ask-job-details                    the printer asks the details of the job type (user\n"
    "                                       ID, password, file name) at every print from now on,\n"
    "                                       as its administrator's limitations would; the switch\n"
    "                                       stays with the printer\n"
    "  --ask-user-code                      the printer asks the access user code at every print\n"
    "                                       from now on; the switch stays with the printer\n"
    "  --keep-journal FILE                  keep the journal of a finishing job (several pages\n"
    "                                       per sheet, a booklet, ...) in FILE, for ./velmar\n"
    "                                       journal; a job that needs no finishing has none\n"
    "  --script FILE                        a script that answers the dialogs and boxes the job\n"
    "                                       shows (its steps below); every dialog or box it\n"
    "                                       leaves unanswered is told, ended as Escape (a\n"
    "                                       dialog: the job is cancelled) or Enter\n"
    "Several pages per sheet and booklets are jobs the driver finishes: it records the job and\n"
    "its journal player prints it; when the player fails or does not print it whole, the command\n"
    "fails, writes no OUT and says where the job's journal stayed. An interrupted print (Ctrl-C,\n"
    "a signal) leaves no OUT, no part of one and no journal.\n";

// The largest entry number of a watermark list.
constexpr long kMaxWatermarkEntry = 100;

// What the command line asks for.
struct PrintRequest {
  std::vector<std::string> files;
  std::string output;
  std::string outputDirectory = "out";
  std::string root;
  std::u16string printer;
  std::u16string model;
  std::u16string paper;
  short orientation = 0;  // DMORIENT_*, 0 unchanged
  short copies = 0;
  bool collate = false;
  short duplex = 0;  // DMDUP_*, 0 unchanged
  short resolution = 0;
  LONG pagesPerSheetChoice = -1;  // iMultiImage, -1 unchanged
  bool booklet = false;
  LONG watermark = 0;       // the list entry, 0 none
  std::string devModeFile;  // a DEVMODE the job starts from, in place of the printer's
  LONG jobType = -1;        // JobType, -1 unchanged
  // The fields set by name (--set NAME=VALUE, --job-type N as JobType=N), in order.
  std::vector<std::pair<std::string, std::string>> settings;
  bool askJobDetails = false;
  bool askUserCode = false;
  std::string script;
  std::string keepJournal;  // where a finishing job's journal is kept
};

// The largest job type.
constexpr long kLastJobType = 8;
// The printer's switch that has each job type's details asked, by job type.
constexpr size_t kJobDetailsLocks[] = {
    offsetof(PrinterSettings, LockNormal),     offsetof(PrinterSettings, LockSample),
    offsetof(PrinterSettings, LockLocked),     offsetof(PrinterSettings, LockPaused),
    offsetof(PrinterSettings, LockSaveDoc),    offsetof(PrinterSettings, LockSaveDocP),
    offsetof(PrinterSettings, LockSaveNormal), offsetof(PrinterSettings, LockSaveNormalP),
    offsetof(PrinterSettings, LockDocSav)};
static_assert(std::size(kJobDetailsLocks) == kLastJobType + 1);

// The pages-per-sheet choices, in the order of the driver's setting (iMultiImage).
constexpr int kPagesPerSheet[] = {1, 2, 4, 6, 9, 16};
// The driver's duplex choice (Duplex) of a booklet.
constexpr LONG kBookletDuplexChoice = 3;

// A bad command line: the problem, and where the options are told.
int Usage(const std::string& problem) {
  fprintf(stderr, "%s: %s (./velmar print --help tells the options)\n", kProgram, problem.c_str());
  return 2;
}

int Fail(const std::string& what, DWORD error = 0) {
  return tools::ReportFailure(kProgram, what, error);
}

// The options that are followed by a value.
bool TakesValue(const std::string& option) {
  static const char* const kValueOptions[] = {"-o",
                                              "--out-dir",
                                              "--root",
                                              "--printer",
                                              "--model",
                                              "--paper",
                                              "--orientation",
                                              "--copies",
                                              "--duplex",
                                              "--resolution",
                                              "--pages-per-sheet",
                                              "--watermark",
                                              "--devmode",
                                              "--job-type",
                                              "--set",
                                              "--keep-journal",
                                              "--script"};
  for (const char* known : kValueOptions)
    if (option == known) return true;
  return false;
}

// Why a name is no field of a job's DEVMODE: a field of the printer's part or of the runtime part,
// or no field at all, with the names nearest to it.
// Reads the command line; 0 when it holds a request, else the exit status (help or a problem).
int ParseArguments(int argc, char** argv, PrintRequest* request) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      fputs(kHelp, stdout);
      fputs("The steps of a script, one a line (# starts a comment):\n", stdout);
      fputs(platform::user::ScriptStepsHelp(), stdout);
      return -1;
    }
    if (option == "--collate") {
      request->collate = true;
      continue;
    }
    if (option == "--booklet") {
      request->booklet = true;
      continue;
    }
    if (option == "--ask-job-details") {
      request->askJobDetails = true;
      continue;
    }
    if (option == "--ask-user-code") {
      request->askUserCode = true;
      continue;
    }
    if (option.empty() || option[0] != '-' || option == "-") {
      request->files.push_back(option);
      continue;
    }
    if (!TakesValue(option)) return Usage("unknown option " + option);
    if (i + 1 >= argc) return Usage("no value after " + option);
    std::string value = argv[++i];
    if (option == "-o") {
      request->output = value;
    } else if (option == "--out-dir") {
      request->outputDirectory = value;
    } else if (option == "--root") {
      request->root = value;
    } else if (option == "--printer") {
      request->printer = Utf8ToUtf16(value);
    } else if (option == "--model") {
      request->model = FindModelName(Utf8ToUtf16(value));
      if (request->model.empty())
        return Usage("unknown model \"" + value + "\"; the models are " + ModelNameList());
    } else if (option == "--paper") {
      request->paper = Utf8ToUtf16(value);
    } else if (option == "--orientation") {
      if (value == "portrait")
        request->orientation = DMORIENT_PORTRAIT;
      else if (value == "landscape")
        request->orientation = DMORIENT_LANDSCAPE;
      else
        return Usage("the orientation is portrait or landscape");
    } else if (option == "--copies") {
      char* end = nullptr;
      long copies = strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || copies < 1 || copies > 9999)
        return Usage("the copies are a number from 1 to 9999");
      request->copies = static_cast<short>(copies);
    } else if (option == "--duplex") {
      if (value == "none")
        request->duplex = DMDUP_SIMPLEX;
      else if (value == "long")
        request->duplex = DMDUP_VERTICAL;
      else if (value == "short")
        request->duplex = DMDUP_HORIZONTAL;
      else
        return Usage("duplex is none, long or short");
    } else if (option == "--pages-per-sheet") {
      request->pagesPerSheetChoice = -1;
      for (LONG choice = 0; choice < LONG(std::size(kPagesPerSheet)); ++choice)
        if (value == std::to_string(kPagesPerSheet[choice])) request->pagesPerSheetChoice = choice;
      if (request->pagesPerSheetChoice < 0)
        return Usage("the pages per sheet are 1, 2, 4, 6, 9 or 16");
    } else if (option == "--watermark") {
      char* end = nullptr;
      long entry = strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || entry < 1 || entry > kMaxWatermarkEntry)
        return Usage("the watermark is an entry number from 1 to " +
                     std::to_string(kMaxWatermarkEntry));
      request->watermark = static_cast<LONG>(entry);
    } else if (option == "--devmode") {
      request->devModeFile = value;
    } else if (option == "--job-type") {
      char* end = nullptr;
      long jobType = strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || jobType < 0 || jobType > kLastJobType)
        return Usage("the job type is a number from 0 to " + std::to_string(kLastJobType));
      request->jobType = static_cast<LONG>(jobType);
      request->settings.emplace_back("JobType", value);
    } else if (option == "--set") {
      SettingArgument setting;
      std::string problem = ReadSettingArgument(value, &setting);
      if (!problem.empty()) return Usage(problem);
      request->settings.push_back(std::move(setting));
    } else if (option == "--keep-journal") {
      request->keepJournal = value;
    } else if (option == "--script") {
      request->script = value;
    } else if (option == "--resolution") {
      if (value == "300")
        request->resolution = 300;
      else if (value == "600")
        request->resolution = 600;
      else
        return Usage("the resolution is 300 or 600");
    }
  }
  if (request->files.empty()) return Usage("no file to print");
  if (request->booklet && request->pagesPerSheetChoice > 0)
    return Usage("a booklet has two pages per sheet: give --booklet or --pages-per-sheet");
  if (request->booklet && request->duplex == DMDUP_SIMPLEX)
    return Usage("a booklet prints on both sides: give --booklet or --duplex none");
  int standardInputs = 0;
  for (const std::string& file : request->files) standardInputs += file == "-";
  if (standardInputs > 1) return Usage("standard input (-) is read once: name it once");
  if (request->root.empty()) return Usage("no root (--root DIR)");
  return 0;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char current[PATH_MAX];
  if (!getcwd(current, sizeof current)) return path;
  return std::string(current) + "/" + path;
}

// What standard input (FILE "-") is called in the output's name and the document's.
constexpr char kStandardInputName[] = "stdin";

// OUT, or the (first) file's name with .prn in the output directory (made when missing).
std::string OutputPath(const PrintRequest& request) {
  if (!request.output.empty()) return AbsolutePath(request.output);
  const std::string& file = request.files.front();
  std::string name = file == "-" ? std::string(kStandardInputName)
                                 : file.substr(file.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  mkdir(request.outputDirectory.c_str(), 0777);
  return AbsolutePath(request.outputDirectory + "/" + name + ".prn");
}

// Sets the paper an application would: the code of the model's paper of that name, as the
// printer lists its papers; when it cannot list them, the name itself as the form name. False,
// with the papers the printer lists in *papers, when it has none of that name.
bool SetPaper(const std::u16string& printer, const std::u16string& port, const std::u16string& name,
              DEVMODEW* devMode, std::vector<std::u16string>* papers) {
  constexpr int kNameChars = 64;
  int count = DeviceCapabilitiesW(printer.c_str(), port.c_str(), DC_PAPERNAMES, nullptr, devMode);
  if (count <= 0) {
    if (name.size() >= CCHFORMNAME) return false;
    memset(devMode->dmFormName, 0, sizeof devMode->dmFormName);
    memcpy(devMode->dmFormName, name.data(), name.size() * sizeof(char16_t));
    devMode->dmFields |= DM_FORMNAME;
    return true;
  }
  std::vector<WCHAR> names(static_cast<size_t>(count) * kNameChars);
  std::vector<WORD> codes(static_cast<size_t>(count));
  if (DeviceCapabilitiesW(printer.c_str(), port.c_str(), DC_PAPERNAMES, names.data(), devMode) !=
          count ||
      DeviceCapabilitiesW(printer.c_str(), port.c_str(), DC_PAPERS,
                          reinterpret_cast<LPWSTR>(codes.data()), devMode) != count)
    return false;
  for (int i = 0; i < count; ++i) {
    const WCHAR* entry = &names[static_cast<size_t>(i) * kNameChars];
    std::u16string listed(entry, std::char_traits<char16_t>::length(entry) < kNameChars
                                     ? std::char_traits<char16_t>::length(entry)
                                     : kNameChars);
    papers->push_back(listed);
    if (!platform::EqualNoCase(listed, name)) continue;
    devMode->dmPaperSize = static_cast<short>(codes[i]);
    devMode->dmFields |= DM_PAPERSIZE;
    return true;
  }
  return false;
}

void ApplyRequest(const PrintRequest& request, DEVMODEW* devMode) {
  if (request.orientation) {
    devMode->dmOrientation = request.orientation;
    devMode->dmFields |= DM_ORIENTATION;
  }
  if (request.copies) {
    devMode->dmCopies = request.copies;
    devMode->dmFields |= DM_COPIES;
  }
  if (request.duplex) {
    devMode->dmDuplex = request.duplex;
    devMode->dmFields |= DM_DUPLEX;
  }
  if (request.resolution) {
    devMode->dmPrintQuality = request.resolution;
    devMode->dmYResolution = request.resolution;
    devMode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  }
}

// Draws the image at the top left of the printable area, one image pixel to one device pixel,
// scaled down to fit when it is larger: read again from its file's bytes straight into the bitmap
// GDI takes, reduced row by row to the area as it is read, so that a large image is held once, at
// the bitmap's depth, and never at its own size.
bool DrawImage(HDC dc, const std::string& bytes) {
  DibImage dib;
  std::string problem;
  if (!ReadPnmDib(bytes, &dib, &problem, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES))) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  int width = dib.width, height = dib.height;
  int drawn = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, dib.bits.data(),
                            reinterpret_cast<const BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS,
                            SRCCOPY);
  return drawn != 0 && drawn != static_cast<int>(GDI_ERROR);
}

// The resident printer font text files are printed in: Courier, fixed pitch, 12 points (10
// characters per inch); a text with characters it lacks is printed in the engine's TrueType
// monospace face at the same size instead, which the driver downloads as it does any TrueType
// font.
constexpr char16_t kTextFace[] = u"Courier (W1)";
constexpr char16_t kTrueTypeTextFace[] = u"DejaVu Sans Mono";
constexpr int kTextPoints = 12;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A text file on its way to the printer: laid out on the first page's device context (the font's
// metrics and the printable area decide the lines and pages), then drawn page by page.
class TextJob {
 public:
  explicit TextJob(std::u16string text) : text_(std::move(text)) {}
  ~TextJob() {
    if (font_) DeleteObject(font_);
  }
  TextJob(const TextJob&) = delete;
  TextJob& operator=(const TextJob&) = delete;

  size_t pageCount() const { return pages_.size(); }
  // The TrueType face the text is printed in; empty when the printer's Courier prints it all.
  const std::u16string& trueTypeFace() const { return trueTypeFace_; }
  // The characters (a surrogate pair one) no font it could use has, printed as U+FFFD.
  size_t replacedCount() const { return replaced_; }

  // Draws page `page` (from 0), laying the text out first; false with the last error when a
  // GDI call fails.
  bool DrawPage(HDC dc, int page) {
    if (!SelectFont(dc)) return false;
    if (page == 0 && !LayOut(dc)) return false;
    if (static_cast<size_t>(page) >= pages_.size()) return true;
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const TextPage& lines = pages_[static_cast<size_t>(page)];
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      if (!ExtTextOutW(dc, 0, static_cast<int>(i) * lineHeight_, 0, nullptr, lines[i].c_str(),
                       static_cast<UINT>(lines[i].size()), nullptr))
        return false;
    }
    return true;
  }

 private:
  // Selects the text's font: Courier when it has every character of the text, else the
  // TrueType face, with the characters that one lacks too made U+FFFD.
  bool SelectFont(HDC dc) {
    if (font_) return Select(dc, font_);
    font_ = CreateTextFont(dc, kTextFace, OUT_DEVICE_PRECIS);
    if (!font_ || !Select(dc, font_)) return false;
    std::vector<size_t> lacking;
    if (!FindLacking(dc, &lacking)) return false;
    if (lacking.empty()) return true;
    HFONT courier = font_;
    font_ = CreateTextFont(dc, kTrueTypeTextFace, OUT_TT_ONLY_PRECIS);
    bool selected = font_ && Select(dc, font_);
    DeleteObject(courier);
    if (!selected) return false;
    WCHAR face[LF_FACESIZE] = {};
    if (!GetTextFaceW(dc, LF_FACESIZE, face)) return false;
    trueTypeFace_ = face;
    if (!FindLacking(dc, &lacking)) return false;
    // From the end, so that the positions before stay where they were.
    for (size_t i = lacking.size(); i-- > 0;) {
      size_t at = lacking[i];
      size_t length =
          IsHighSurrogate(text_[at]) && at + 1 < text_.size() && IsLowSurrogate(text_[at + 1]) ? 2
                                                                                               : 1;
      text_.replace(at, length, 1, u'\uFFFD');
    }
    replaced_ = lacking.size();
    return true;
  }

  static HFONT CreateTextFont(HDC dc, const char16_t* face, BYTE precision) {
    LOGFONTW logFont{};
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    logFont.lfHeight = -((kTextPoints * dpi + 36) / 72);  // the em height, rounded
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = precision;
    logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    memcpy(logFont.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * 2);
    return CreateFontIndirectW(&logFont);
  }

  static bool Select(HDC dc, HFONT font) {
    HGDIOBJ previous = SelectObject(dc, font);
    return previous && previous != HGDI_ERROR;
  }

  // Where the text has a printable character the selected font lacks (a surrogate pair, which
  // the fonts' UTF-16 glyph sets cannot hold, at its first half), in order.
  bool FindLacking(HDC dc, std::vector<size_t>* lacking) {
    lacking->clear();
    // The characters as they print: a control character as the U+FFFD the layout puts for it,
    // which (as the U+FFFD of invalid UTF-8) Courier lacks and the TrueType face has.
    std::u16string printed = text_;
    for (char16_t& c : printed) c = PrintedCharacter(c);
    std::vector<WORD> glyphs(printed.size());
    if (!printed.empty() &&
        GetGlyphIndicesW(dc, printed.data(), static_cast<int>(printed.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
      return false;
    for (size_t at = 0; at < printed.size(); ++at) {
      char16_t c = printed[at];
      // Line ends, tabs and form feeds lay out the text.
      if (c < 0x20) continue;
      if (IsLowSurrogate(c) && at > 0 && IsHighSurrogate(printed[at - 1])) continue;
      if (glyphs[at] == 0xFFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) lacking->push_back(at);
    }
    return true;
  }

  bool LayOut(HDC dc) {
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) return false;
    lineHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
    if (lineHeight_ <= 0) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    bool measured = true;
    TextMeasure measure;
    measure.width = [&](const char16_t* text, int count) {
      SIZE size{};
      if (GetTextExtentPoint32W(dc, text, count, &size)) return static_cast<int>(size.cx);
      measured = false;
      return 0;
    };
    measure.lineWidth = GetDeviceCaps(dc, HORZRES);
    measure.linesPerPage = GetDeviceCaps(dc, VERTRES) / lineHeight_;
    pages_ = LayOutText(text_, measure);
    return measured;
  }

  std::u16string text_;
  std::vector<TextPage> pages_;
  HFONT font_ = nullptr;
  std::u16string trueTypeFace_;
  size_t replaced_ = 0;
  int lineHeight_ = 0;
};

// A DEVMODE saved from a sheet of the printer's driver, in place of the printer's own: it must be
// one DEVMODE whole (its public size and the driver's part add up to the file's size) of the
// driver's sizes and version. Empty when taken, else why not.
std::string ReadDevModeFile(const std::string& path, std::vector<BYTE>* bytes) {
  std::string file;
  if (!tools::ReadHostFile(path, &file)) return "cannot read it";
  const auto* printer = reinterpret_cast<const DEVMODEW*>(bytes->data());
  if (file.size() < sizeof(DEVMODEW))
    return "it is no DEVMODE (" + std::to_string(file.size()) + " bytes)";
  DEVMODEW saved;
  memcpy(&saved, file.data(), sizeof saved);
  if (size_t(saved.dmSize) + saved.dmDriverExtra != file.size())
    return "it is no DEVMODE: its sizes add up to " +
           std::to_string(size_t(saved.dmSize) + saved.dmDriverExtra) + " bytes, not " +
           std::to_string(file.size());
  if (saved.dmSize != printer->dmSize || saved.dmDriverExtra != printer->dmDriverExtra ||
      saved.dmDriverVersion != printer->dmDriverVersion)
    return "it is not a DEVMODE of this printer's driver";
  bytes->assign(file.begin(), file.end());
  return std::string();
}

// Sets a 32-bit field of the driver's private part at `offset` in the printer's DEVMODE, as the
// printer's document properties would; false, changing nothing, when the DEVMODE does not hold
// the driver's part that far.
bool SetDriverSetting(std::vector<BYTE>* bytes, size_t offset, LONG value) {
  const auto* devMode = reinterpret_cast<const DEVMODEW*>(bytes->data());
  size_t end = offset + sizeof value;
  if (size_t(devMode->dmSize) + devMode->dmDriverExtra < end || bytes->size() < end) return false;
  memcpy(bytes->data() + offset, &value, sizeof value);
  return true;
}

// Turns on the driver's "use the printer's fonts" setting, so that text in a resident font prints
// as printer text; by default the driver prints every font as graphics. A DEVMODE without the
// driver's part is left as it is.
void UsePrinterFonts(std::vector<BYTE>* bytes) {
  SetDriverSetting(bytes, offsetof(CompleteDevmode, fUseDeviceFonts), 1);
}

// Collated copies, as a user chooses them in the printer's document properties: the driver
// collates by its own setting and by default ignores the application's dmCollate, so the request
// sets both. Null when done, else why the printer cannot collate.
const char* CollateCopies(const std::u16string& printer, const std::u16string& port,
                          std::vector<BYTE>* bytes) {
  auto* devMode = reinterpret_cast<DEVMODEW*>(bytes->data());
  devMode->dmCollate = DMCOLLATE_TRUE;
  devMode->dmFields |= DM_COLLATE;
  if (DeviceCapabilitiesW(printer.c_str(), port.c_str(), DC_COLLATE, nullptr, devMode) != 1)
    return "it has no collator";
  if (!SetDriverSetting(bytes, offsetof(CompleteDevmode, iCollate), 1))
    return "its settings are not the driver's";
  return nullptr;
}

// The watermark list and the watermark add-on's settings part, which ends the DEVMODE region
// (the add-on's rows are the module file table's last).
constexpr char16_t kWatermarkListName[] = u"KRWATER.INI";

// The driver set's language module, whose strings hold the built-in watermarks.
constexpr char16_t kLanguageModuleName[] = u"VelmarL.DLL";

// A list without the model's section starts with the model's built-in watermarks, as the
// printer's property sheets write them when they first open.
void SeedBuiltInWatermarks(const std::u16string& model, const std::u16string& list) {
  HMODULE language = LoadLibraryExW(tools::DriverDirectoryPath(kLanguageModuleName).c_str(),
                                    nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!language) return;  // the entry is then missing, and told so
  SeedWatermarkSection(language, model.c_str(), list.c_str());
  FreeLibrary(language);
}

// Selects entry `entry` of the watermark list as the printer's watermark page would: in the
// watermark part's first field. The entry must be a watermark in the list file, in the model's
// section. Empty when done, else what is missing.
std::string SelectWatermark(const std::u16string& model, LONG entry, std::vector<BYTE>* bytes) {
  WCHAR documents[MAX_PATH] = {};
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &items)) || !items)
    return "the root has no My Documents folder";
  BOOL found = SHGetPathFromIDListW(items, documents);
  CoTaskMemFree(items);
  if (!found) return "the root has no My Documents folder";
  std::u16string list = std::u16string(documents) + u"\\" + kWatermarkListName;
  SeedBuiltInWatermarks(model, list);
  WCHAR key[16];
  wsprintfW(key, u"Item%d", entry);
  WCHAR value[256] = {};
  GetPrivateProfileStringW(model.c_str(), key, u"", value, 256, list.c_str());
  if (!value[0])
    return Utf16ToUtf8(list) + " has no entry " + Utf16ToUtf8(key) + " in its section [" +
           Utf16ToUtf8(model) + "]";
  std::string problem = WatermarkValueProblem(value);
  if (!problem.empty())
    return "entry " + Utf16ToUtf8(key) + " of " + Utf16ToUtf8(list) +
           " is no watermark: " + problem;
  const auto* devMode = reinterpret_cast<const DEVMODEW*>(bytes->data());
  size_t end = size_t(devMode->dmSize) + devMode->dmDriverExtra;
  constexpr size_t kWatermarkPartSize = 28;
  if (end < kModelDevmodeSize + kWatermarkPartSize ||
      !SetDriverSetting(bytes, end - kWatermarkPartSize, entry))
    return "the printer's settings have no watermark part";
  return std::string();
}

// What FILE holds, by its name and else by its content.
enum class FileKind { kImage, kText, kMetafile, kUnknown };

FileKind KindOf(const std::string& path, const std::string& bytes) {
  std::string name = path.substr(path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  std::string extension;
  if (dot != std::string::npos && dot > 0)
    for (char c : name.substr(dot + 1))
      extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "pbm" || extension == "pgm" || extension == "ppm" || extension == "pnm")
    return FileKind::kImage;
  if (extension == "txt" || extension == "text") return FileKind::kText;
  if (extension == "emf" || HasMetafileSignature(bytes)) return FileKind::kMetafile;
  bool pnmMagic = bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
                  (bytes[2] == ' ' || bytes[2] == '\t' || bytes[2] == '\n' || bytes[2] == '\r');
  if (pnmMagic) return FileKind::kImage;
  if (bytes.find('\0') == std::string::npos) return FileKind::kText;
  return FileKind::kUnknown;
}

// FILE's bytes (standard input's for "-"); false with the reason in *problem when it cannot be
// read, a directory included. A regular file's bytes are read into room of its size, so that a
// large image is held once rather than grown into twice its size.
bool ReadInputFile(const std::string& path, std::string* bytes, std::string* problem) {
  int file = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  int error = file < 0 ? errno : fstat(file, &status) != 0 ? errno : 0;
  if (!error && S_ISDIR(status.st_mode)) error = EISDIR;
  if (!error && S_ISREG(status.st_mode) && status.st_size > 0)
    bytes->reserve(bytes->size() + static_cast<size_t>(status.st_size));
  char buffer[64 * 1024];
  while (!error) {
    ssize_t got = read(file, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got > 0) bytes->append(buffer, static_cast<size_t>(got));
  }
  if (file > STDIN_FILENO) close(file);
  if (error) *problem = strerror(error);
  return !error;
}

// OUT while it is being made: a file of this process beside OUT, made before anything is printed
// so that an OUT that cannot be written is told first, and renamed over OUT once the job is
// complete, so that OUT is never part of a job nor another run's. Removed unless it became OUT.
// Its file calls are the platform's fault sites too (a disk without room, as the tests make it),
// though OUT is a file of the host.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile() {
    if (!staging_.empty()) unlink(staging_.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }

  // False with the reason when OUT cannot be written: its directory is missing, no directory or
  // not writable, or OUT is a directory.
  bool Prepare(std::string* problem) {
    struct stat status {};
    if (stat(path_.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      *problem = strerror(EISDIR);
      return false;
    }
    size_t slash = path_.rfind('/');
    std::string staging = path_.substr(0, slash + 1) + "." + path_.substr(slash + 1) + ".XXXXXX";
    int file = platform::InjectedFault(platform::FaultSite::FileCreation) ? (errno = ENOSPC, -1)
                                                                          : mkstemp(staging.data());
    if (file < 0) {
      *problem = strerror(errno);
      return false;
    }
    // OUT gets the mode a file the user makes gets (mkstemp's is 0600 whatever the umask).
    mode_t mask = umask(0);
    umask(mask);
    fchmod(file, 0666 & ~mask);
    close(file);
    staging_ = staging;
    return true;
  }

  // The file OUT is made in until the job is complete; empty once it became OUT.
  const std::string& staging() const { return staging_; }

  // Puts the job's bytes, the host file `job`, in OUT. False with the reason when they cannot be
  // written.
  bool Complete(const std::string& job, std::string* problem) {
    std::string bytes;
    if (!ReadInputFile(job, &bytes, problem)) return false;
    using platform::FaultSite;
    using platform::InjectedFault;
    int file = InjectedFault(FaultSite::FileCreation)
                   ? (errno = ENOSPC, -1)
                   : open(staging_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool written = file >= 0;
    for (size_t at = 0; written && at < bytes.size();) {
      ssize_t put = InjectedFault(FaultSite::FileWrite)
                        ? (errno = ENOSPC, -1)
                        : write(file, bytes.data() + at, bytes.size() - at);
      written = put > 0;
      at += written ? static_cast<size_t>(put) : 0;
    }
    int error = written ? 0 : errno;
    if (file >= 0 && close(file) != 0 && !error) error = errno;
    if (!error && InjectedFault(FaultSite::FileMove)) error = ENOSPC;
    if (!error && rename(staging_.c_str(), path_.c_str()) != 0) error = errno;
    if (error) {
      *problem = strerror(error);
      return false;
    }
    staging_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string staging_;
};

// The job's own output file in the root's temporary directory, named after this process so that
// runs at the same time never share one; removed when the run ends.
class JobOutputFile {
 public:
  JobOutputFile() {
    windowsPath_ = std::u16string(platform::kWindowsDirectory) + u"\\Temp\\velmar-print-" +
                   Utf8ToUtf16(std::to_string(getpid())) + u".prn";
    hostPath_ = platform::MapWindowsPath(windowsPath_).hostPath;
    if (!hostPath_.empty()) unlink(hostPath_.c_str());
  }
  ~JobOutputFile() {
    if (!hostPath_.empty()) unlink(hostPath_.c_str());
  }
  JobOutputFile(const JobOutputFile&) = delete;
  JobOutputFile& operator=(const JobOutputFile&) = delete;

  const std::u16string& windowsPath() const { return windowsPath_; }
  const std::string& hostPath() const { return hostPath_; }
  // The bytes the job wrote; 0 when it wrote no file.
  long long Size() const {
    struct stat status {};
    return stat(hostPath_.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
  }

 private:
  std::u16string windowsPath_;
  std::string hostPath_;
};

// How long the command waits for the journal player to print a finishing job.
constexpr int kPlayerWaitSteps = 1200;
constexpr DWORD kPlayerWaitStepMilliseconds = 100;
// The journal player's program, as the driver set installs it, and its exit code for a job that
// was cancelled (its error field: 0 none, 1 failure, 2 cancelled).
constexpr char16_t kPlayerFile[] = u"VelmarQ.EXE";
constexpr DWORD kPlayerJobCancelled = 2;
// Record 1 is a few DEVMODEs and names long; more than this is no journal's.
constexpr size_t kMaxDocumentHeaderBytes = size_t(16) << 20;

// The user's temporary directory, where the hand-off makes its journals, as a Windows path with
// its trailing backslash; empty when it is unknown.
std::u16string TemporaryDirectory() {
  WCHAR directory[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, directory);
  if (!length || length >= MAX_PATH) return std::u16string();
  return std::u16string(directory, length);
}

// The journals of finishing jobs in the user's temporary directory, by their Windows paths.
std::vector<std::u16string> JournalFiles() {
  std::vector<std::u16string> journals;
  std::u16string directory = TemporaryDirectory();
  if (directory.empty()) return journals;
  std::u16string pattern = directory + u"KRL*.tmp";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return journals;
  do {
    journals.push_back(directory + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return journals;
}

bool ReadAt(int file, char* buffer, size_t count, off_t offset) {
  while (count) {
    ssize_t got = pread(file, buffer, count, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer += got;
    count -= size_t(got);
    offset += got;
  }
  return true;
}

// Record 1 of the journal at the Windows path `journal`, read from the file's first bytes; false
// when the file holds no whole record 1 (a journal still empty, or no journal).
bool ReadJournalHeaderAt(const std::string& host, journal_reader::Journal* read) {
  int file = host.empty() ? -1 : open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  std::string bytes(1 + sizeof(DocumentHeader), '\0');
  bool whole = ReadAt(file, bytes.data(), bytes.size(), 0);
  if (whole) {
    DocumentHeader header;
    memcpy(&header, bytes.data() + 1, sizeof header);
    size_t parts = size_t(header.cbLeadingPart) + header.cbDeviceName + header.cbPortName +
                   header.cbOutputPort + header.cbDocumentName + header.cbDevmode +
                   header.cbPreDocumentEscapes;
    whole = parts <= kMaxDocumentHeaderBytes;
    size_t head = bytes.size();
    if (whole) bytes.resize(head + parts);
    whole = whole && ReadAt(file, bytes.data() + head, parts, off_t(head));
  }
  close(file);
  return whole && journal_reader::ParseDocumentHeader(bytes, read);
}

bool ReadJournalHeader(const std::u16string& journal, journal_reader::Journal* read) {
  return ReadJournalHeaderAt(platform::MapWindowsPath(journal).hostPath, read);
}

// The journals of this run's job: those whose record 1 names the job's own output file, which
// no other run shares.
std::vector<std::u16string> OwnJournals(const std::u16string& jobOutput) {
  std::vector<std::u16string> own;
  for (const std::u16string& journal : JournalFiles()) {
    journal_reader::Journal read;
    if (ReadJournalHeader(journal, &read) && platform::EqualNoCase(read.outputPort, jobOutput))
      own.push_back(journal);
  }
  return own;
}

// The journal a player's command line names (-j"PATH" or -jPATH); empty when it names none.
std::u16string JournalOfCommandLine(const std::u16string& commandLine) {
  for (size_t at = commandLine.find(u'-'); at != std::u16string::npos;
       at = commandLine.find(u'-', at + 1)) {
    if (at == 0 || (commandLine[at - 1] != u' ' && commandLine[at - 1] != u'\t') ||
        at + 1 >= commandLine.size() ||
        (commandLine[at + 1] != u'j' && commandLine[at + 1] != u'J'))
      continue;
    size_t start = at + 2;
    if (start < commandLine.size() && commandLine[start] == u'"') {
      size_t end = commandLine.find(u'"', start + 1);
      return end == std::u16string::npos ? std::u16string()
                                         : commandLine.substr(start + 1, end - start - 1);
    }
    size_t end = commandLine.find_first_of(u" \t", start);
    return commandLine.substr(start, end == std::u16string::npos ? end : end - start);
  }
  return std::u16string();
}

// The journal players this run started: the processes started since the first `before` that
// run the player's program on a journal, oldest first.
std::vector<platform::StartedProcess> PlayersSince(size_t before) {
  std::vector<platform::StartedProcess> started = platform::StartedProcesses(), players;
  const std::u16string_view program = kPlayerFile;
  auto runsPlayer = [&](std::u16string_view line) {
    for (size_t at = 0; at + program.size() <= line.size(); ++at)
      if (platform::EqualNoCase(line.substr(at, program.size()), program)) return true;
    return false;
  };
  for (size_t i = before; i < started.size(); ++i)
    if (runsPlayer(started[i].commandLine) && !JournalOfCommandLine(started[i].commandLine).empty())
      players.push_back(started[i]);
  return players;
}

// An interrupted run: Ctrl-C, a hang-up, a termination request or a quit stops the run and
// leaves nothing of its job behind (no OUT nor part of one, no job output, no journal), and then
// ends the run as the signal would have. The signal handler only wakes a watcher thread; the run
// itself stops at its next step (a page, the wait for the player), the job aborted as an
// application aborts one, and the command re-raises the signal once its files are gone. A run
// that does not stop in time is ended by the watcher, which removes its files itself.
class Interruption {
 public:
  Interruption() {
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    watcher_ = std::thread([this] { Watch(); });
    active_ = this;
    struct sigaction action {};
    action.sa_handler = Wake;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &saved_[i]);
  }
  ~Interruption() {
    if (!watcher_.joinable()) return;
    RestoreHandlers();
    active_ = nullptr;
    char stop = 0;
    while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopped_ = true;
    }
    stoppedChanged_.notify_all();
    watcher_.join();
    close(wake_[0]);
    close(wake_[1]);
  }
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // Whether a signal asked the run to stop.
  bool Interrupted() const { return signal_ != 0; }

  // What the run has made so far that an interruption removes: OUT's staging file (empty once it
  // became OUT), and the job's output file and the players started since the first
  // `playersBefore` (none before the job starts).
  void Track(const std::string& staging, const JobOutputFile* job = nullptr,
             size_t playersBefore = 0) {
    std::lock_guard<std::mutex> hold(lock_);
    staging_ = staging;
    tracksJob_ = job != nullptr;
    jobWindowsPath_ = job ? job->windowsPath() : std::u16string();
    jobHostPath_ = job ? job->hostPath() : std::string();
    playersBefore_ = playersBefore;
  }
  // A further file of the run that an interruption removes (a journal kept by a second name).
  void AddRunFile(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    runFiles_.push_back(path);
  }

  // Held while OUT is completed.
  std::mutex& lock() { return lock_; }

  // The run has stopped: after an interruption what is left of its job is removed and the
  // signal is raised again, ending the process.
  void Stopped() {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    const int number = signal_;
    handled_ = number != 0;
    stoppedChanged_.notify_all();
    if (number) {
      RemoveRunFiles();
      EndBySignal(number);
    }
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  // How long the run has to stop by itself.
  static constexpr auto kStopTime = std::chrono::seconds(10);

  static void Wake(int signal) {
    int saved = errno;
    if (Interruption* active = active_) {
      char number = char(signal);
      ssize_t written = write(active->wake_[1], &number, 1);
      (void)written;
    }
    errno = saved;
  }

  void RestoreHandlers() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }

  void EndBySignal(int number) {
    RestoreHandlers();
    signal(number, SIG_DFL);
    kill(getpid(), number);
    _exit(128 + number);
  }

  void Watch() {
    char number = 0;
    while (read(wake_[0], &number, 1) < 0 && errno == EINTR) {
    }
    if (number == 0) return;
    signal_ = number;
    std::unique_lock<std::mutex> hold(lock_);
    // The run stops and ends itself; else (it did not stop in time, or it had ended without
    // seeing the signal) the watcher ends it.
    if (stoppedChanged_.wait_for(hold, kStopTime, [this] { return stopped_; }) && handled_) return;
    RemoveRunFiles();
    EndBySignal(number);
  }

  // Called with the lock held.
  void RemoveRunFiles() {
    std::vector<std::string> removed;
    if (tracksJob_) {
      // The players first, so that none writes the job's output or deletes the journal while
      // it is removed.
      for (const platform::StartedProcess& player : PlayersSince(playersBefore_)) {
        removed.push_back(
            platform::MapWindowsPath(JournalOfCommandLine(player.commandLine)).hostPath);
        if (!player.ended) kill(pid_t(player.processId), SIGKILL);
      }
      for (int waited = 0; waited < 100; ++waited) {
        bool running = false;
        for (const platform::StartedProcess& player : PlayersSince(playersBefore_))
          running |= !player.ended;
        if (!running) break;
        usleep(20000);
      }
      // A journal being recorded is the job's output file, open in this process; one recorded
      // already names the job's output in its record 1.
      for (const std::u16string& journal : OwnJournals(jobWindowsPath_))
        removed.push_back(platform::MapWindowsPath(journal).hostPath);
      for (const std::string& open : OpenJournalFiles()) removed.push_back(open);
      removed.push_back(jobHostPath_);
    }
    removed.push_back(staging_);
    removed.insert(removed.end(), runFiles_.begin(), runFiles_.end());
    for (const std::string& path : removed)
      if (!path.empty()) unlink(path.c_str());
  }

  // The host paths of the journals this process has open: files named KRL*.tmp directly in the
  // user's temporary directory.
  static std::vector<std::string> OpenJournalFiles() {
    std::vector<std::string> open;
    std::string directory = platform::MapWindowsPath(TemporaryDirectory()).hostPath;
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    DIR* descriptors = directory.empty() ? nullptr : opendir("/proc/self/fd");
    if (!descriptors) return open;
    while (const dirent* entry = readdir(descriptors)) {
      char target[PATH_MAX];
      std::string link = std::string("/proc/self/fd/") + entry->d_name;
      ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      if (length <= 0) continue;
      std::string path(target, size_t(length));
      size_t slash = path.rfind('/');
      if (slash != directory.size() || path.compare(0, slash, directory) != 0) continue;
      if (path.size() > slash + 4 && strncasecmp(path.c_str() + slash + 1, "KRL", 3) == 0)
        open.push_back(path);
    }
    closedir(descriptors);
    return open;
  }

  static inline Interruption* volatile active_ = nullptr;
  int wake_[2] = {-1, -1};
  std::thread watcher_;
  struct sigaction saved_[std::size(kSignals)]{};
  std::atomic<int> signal_{0};
  std::mutex lock_;
  std::condition_variable stoppedChanged_;
  bool stopped_ = false;
  bool handled_ = false;  // the run saw the signal as it stopped
  std::string staging_;
  bool tracksJob_ = false;
  std::u16string jobWindowsPath_;
  std::string jobHostPath_;
  size_t playersBefore_ = 0;
  std::vector<std::string> runFiles_;
};

// The journals of finishing jobs kept as they are made, for --keep-journal: each journal file
// created in the user's temporary directory gets a second name (a hard link) the moment it
// appears, so that it outlives the player's delete; at the end the one whose record 1 names this
// run's job output is copied to the user's file, and the second names are removed.
class JournalKeeper {
 public:
  explicit JournalKeeper(Interruption* interruption) : interruption_(interruption) {}
  ~JournalKeeper() {
    Stop();
    for (const std::string& link : links_) unlink(link.c_str());
  }
  JournalKeeper(const JournalKeeper&) = delete;
  JournalKeeper& operator=(const JournalKeeper&) = delete;

  // Watches the user's temporary directory; false when it cannot.
  bool Start() {
    directory_ = platform::MapWindowsPath(TemporaryDirectory()).hostPath;
    while (!directory_.empty() && directory_.back() == '/') directory_.pop_back();
    if (directory_.empty() || pipe2(wake_, O_CLOEXEC) != 0) return false;
    watch_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch_ < 0 || inotify_add_watch(watch_, directory_.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
      return false;
    thread_ = std::thread([this] { Watch(); });
    return true;
  }

  // Stops watching; what was created until now has its second name.
  void Stop() {
    if (thread_.joinable()) {
      char stop = 0;
      while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    for (int* descriptor : {&watch_, &wake_[0], &wake_[1]})
      if (*descriptor >= 0) close(std::exchange(*descriptor, -1));
  }

  // Copies the kept journal of the job whose output is `jobOutput` to the host file `path`;
  // empty when done, else why not.
  std::string Keep(const std::u16string& jobOutput, const std::string& path) {
    Stop();
    for (const std::string& link : links_) {
      journal_reader::Journal read;
      if (!ReadJournalHeaderAt(link, &read) || !platform::EqualNoCase(read.outputPort, jobOutput))
        continue;
      std::string bytes, problem;
      if (!ReadInputFile(link, &bytes, &problem)) return "cannot read the journal: " + problem;
      OutputFile kept(AbsolutePath(path));
      if (!kept.Prepare(&problem)) return "cannot write " + path + ": " + problem;
      if (!kept.Complete(link, &problem)) return "cannot write " + path + ": " + problem;
      return std::string();
    }
    return "the job needed no finishing, so it had no journal";
  }

 private:
  void Watch() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd waits[2] = {{watch_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Events first, so that a file created just before the stop is kept.
      ssize_t got;
      while ((got = read(watch_, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + got;) {
          auto* event = reinterpret_cast<inotify_event*>(at);
          if (event->len && strncasecmp(event->name, "KRL", 3) == 0) KeepByLink(event->name);
          at += sizeof(inotify_event) + event->len;
        }
      }
      if (waits[1].revents) return;
    }
  }

  // A second name for the journal file `name`, made afresh when the file was made again.
  void KeepByLink(const std::string& name) {
    std::string file = directory_ + "/" + name;
    std::string link = directory_ + "/.velmar-kept-" + std::to_string(getpid()) + "-" + name;
    interruption_->AddRunFile(link);
    unlink(link.c_str());
    if (::link(file.c_str(), link.c_str()) != 0) return;
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
  }

  Interruption* interruption_;
  std::string directory_;
  int watch_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::vector<std::string> links_;  // written by the watcher until Stop, read after
};

// How the journal player did with this run's finishing job: "" when it printed the job whole or
// the job needed no player, else why the job failed, naming where its journal stayed.
std::string FollowPlayer(size_t playersBefore, const std::u16string& jobOutput,
                         const Interruption& interruption) {
  std::vector<platform::StartedProcess> players = PlayersSince(playersBefore);
  std::vector<std::u16string> journals = OwnJournals(jobOutput);
  auto stayed = [](const std::u16string& journal) {
    return GetFileAttributesW(journal.c_str()) != INVALID_FILE_ATTRIBUTES
               ? ": its journal stayed in " + Utf16ToUtf8(journal)
               : ", and its journal " + Utf16ToUtf8(journal) + " is gone";
  };
  if (players.empty()) {
    if (journals.empty()) return std::string();
    std::u16string player = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kPlayerFile;
    if (GetFileAttributesW(player.c_str()) == INVALID_FILE_ATTRIBUTES)
      return "the job was recorded for finishing, but the journal player is not installed" +
             stayed(journals.back());
    return "the job was recorded for finishing, but the journal player did not start" +
           stayed(journals.back());
  }
  // The player of this run's job: the one started on its journal, else the last one started.
  platform::StartedProcess player = players.back();
  for (const platform::StartedProcess& started : players)
    for (const std::u16string& journal : journals)
      if (platform::EqualNoCase(JournalOfCommandLine(started.commandLine), journal))
        player = started;
  const std::u16string journal = JournalOfCommandLine(player.commandLine);
  for (int waited = 0; waited < kPlayerWaitSteps && !player.ended; ++waited) {
    if (interruption.Interrupted()) return "interrupted";
    platform::WaitForStartedProcess(player.processId, kPlayerWaitStepMilliseconds);
    for (const platform::StartedProcess& started : PlayersSince(playersBefore))
      if (started.processId == player.processId) player = started;
  }
  if (!player.ended) return "the journal player did not print the job in time" + stayed(journal);
  if (player.exitCode == 0) return std::string();
  if (player.exitCode == kPlayerJobCancelled)
    return "the journal player's job was cancelled (its exit code 2)" + stayed(journal);
  char code[16];
  snprintf(code, sizeof code, player.exitCode > 0xFFFF ? "0x%08X" : "%u",
           unsigned(player.exitCode));
  return "the journal player failed to print the job whole (its exit code " + std::string(code) +
         ")" + stayed(journal);
}

// Sets the printer's switches at `offsets` of its stored printer part, as its administrator's
// limitations do; they stay with the printer. Empty when done, else what failed.
std::string StorePrinterSwitches(const std::u16string& printerName,
                                 const std::vector<size_t>& offsets) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, &access))
    return "the printer cannot be opened to administer it";
  std::string problem;
  DWORD size = 0;
  std::vector<BYTE> part;
  if (!ReadChunkedPrinterData(printer, &size, nullptr, 0) || size < sizeof(PrinterSettings)) {
    problem = "the printer keeps no printer settings of the driver's";
  } else {
    part.resize(size);
    if (!ReadChunkedPrinterData(printer, &size, part.data(), size))
      problem = "the printer's stored settings cannot be read";
  }
  for (size_t offset : offsets) {
    if (!problem.empty()) break;
    const LONG on = 1;
    memcpy(part.data() + offset, &on, sizeof on);
  }
  if (problem.empty() && !WriteChunkedPrinterData(printer, part.data(), size))
    problem = "the printer's settings cannot be written";
  ClosePrinter(printer);
  return problem;
}

// Whether the user cancelled the job at its print-time dialog: the job's settings on the device
// say so, and the printer then gets nothing of it.
bool JobCancelledAtItsDialog(HDC dc) {
  int size = ExtEscape(dc, ESC_GET_JOB_SETTINGS_SIZE, 0, nullptr, 0, nullptr);
  if (size <= 0 || static_cast<size_t>(size) < sizeof(CompleteDevmode)) return false;
  std::vector<BYTE> settings(static_cast<size_t>(size));
  if (ExtEscape(dc, ESC_GET_JOB_SETTINGS, 0, nullptr, size,
                reinterpret_cast<LPSTR>(settings.data())) <= 0)
    return false;
  bool cancelled = reinterpret_cast<const CompleteDevmode*>(settings.data())->iCancelJob == 1;
  // The copy holds the job's password and user code.
  std::fill(settings.begin(), settings.end(), BYTE{0});
  return cancelled;
}

// What the script left: the dialogs and boxes it did not answer and the steps it could not do.
void ReportScript(const std::string& script) {
  for (const platform::user::UnscriptedAnswer& answer : platform::user::UnscriptedAnswers())
    fprintf(stderr, "%s: unscripted: the %s \"%s\" was answered as %s would\n", kProgram,
            Utf16ToUtf8(answer.kind).c_str(), Utf16ToUtf8(answer.caption).c_str(),
            Utf16ToUtf8(answer.key).c_str());
  for (const std::string& problem : platform::user::ScriptProblems())
    fprintf(stderr, "%s: %s: %s\n", kProgram, script.c_str(), problem.c_str());
  if (size_t left = platform::user::PendingScriptSteps())
    fprintf(stderr, "%s: %s: %zu steps were left, with nothing to act on\n", kProgram,
            script.c_str(), left);
}

// Sets the fields named on the command line in the job's DEVMODE, as the driver's own sheets set
// them (a public field with its dmFields bit), then has the driver merge and validate the record
// as it does an application's; a value its rules changed is told with what it became. The
// command's exit status: 0 when set, else after saying why not.
int ApplySettings(const PrintRequest& request, const std::u16string& printerName,
                  std::vector<BYTE>* bytes) {
  const auto* devMode = reinterpret_cast<const DEVMODEW*>(bytes->data());
  size_t size = std::min(bytes->size(), size_t(devMode->dmSize) + devMode->dmDriverExtra);
  SettingAssignments assignments;
  std::string problem;
  if (!assignments.Read(request.settings, size, &problem)) return Usage(problem);
  assignments.Write(bytes);
  // The driver merges the record into the printer's and validates it, as for an application.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, &access))
    return Fail("cannot open the printer \"" + Utf16ToUtf8(printerName) + "\"", GetLastError());
  LPWSTR name = const_cast<LPWSTR>(printerName.c_str());
  LONG needed = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  std::vector<BYTE> merged(std::max<size_t>(needed > 0 ? size_t(needed) : 0, bytes->size()));
  LONG result = needed > 0 ? DocumentPropertiesW(nullptr, printer, name,
                                                 reinterpret_cast<DEVMODEW*>(merged.data()),
                                                 reinterpret_cast<DEVMODEW*>(bytes->data()),
                                                 DM_IN_BUFFER | DM_OUT_BUFFER)
                           : -1;
  DWORD error = GetLastError();
  ClosePrinter(printer);
  if (result != IDOK)
    return Fail("the driver did not take the settings of --set", result < 0 ? error : 0);
  merged.resize(std::max(merged.size(), bytes->size()));
  for (const std::string& change : assignments.Changes(merged))
    fprintf(stderr, "%s: %s\n", kProgram, change.c_str());
  *bytes = std::move(merged);
  return 0;
}

// What the job's paper mode gives. Its sheets (covers, the separators between transparencies,
// chapter sheets, pages from the trays of their lists) are the add-on VelmarZU's: the printer's
// command scripts leave them to its module events, and without it the page lists count as
// empty. A driver set without the add-on prints the job's own pages alone, from the tray and
// medium of the mode's body and with the copies in the job header. The note that says so, for a
// job with a paper mode but 0 on a set without the add-on; empty otherwise.
std::string PaperModeNote(const std::vector<BYTE>& devMode) {
  const SettingsFieldDefinition* field = FindSettingsField("iPaperMode", kInDevmodeRegion);
  if (!field || field->offset + sizeof(LONG) > devMode.size()) return std::string();
  LONG mode;
  memcpy(&mode, devMode.data() + field->offset, sizeof mode);
  static constexpr const char* kSheets[] = {
      nullptr,
      "no front cover",
      "no back cover",
      "no covers",
      "no separator sheets between the transparencies",
      "no chapter sheets",
      "no chapter sheets and no front cover",
      "no chapter sheets and no back cover",
      "no chapter sheets and no covers",
      "no pages from the trays of their lists",
  };
  if (mode <= 0 || mode >= LONG(std::size(kSheets))) return std::string();
  if (GetFileAttributesW(tools::DriverDirectoryPath(u"VelmarZU.DLL").c_str()) !=
      INVALID_FILE_ATTRIBUTES)
    return std::string();
  std::string name = std::to_string(mode);
  for (const SettingChoice& choice : SettingChoiceTexts().Of(*field))
    if (choice.value == mode) name += " (" + choice.name + ")";
  return "iPaperMode " + name + ": the printer gets " + kSheets[mode] +
         ": the sheets of the paper modes come from the add-on VelmarZU.DLL, which this driver "
         "set does not have; the job prints its own pages alone";
}

int Print(const PrintRequest& request, Interruption* interruption) {
  // Every file is read and checked before the job starts, so that a bad one prints nothing; on
  // the root the job prints on, whose fonts a metafile's text is played in.
  if (int status = OpenDriverSetRoot(kProgram, request.root)) return status;
  FileKind kind = FileKind::kUnknown;
  std::string imageBytes;  // read again, to the printable area, when the page is drawn
  std::u16string textFile;
  std::vector<MetafileDocument> metafiles;
  for (const std::string& file : request.files) {
    std::string bytes, problem;
    if (!ReadInputFile(file, &bytes, &problem))
      return Fail("cannot read " + (file == "-" ? "standard input" : file) + ": " + problem);
    const std::string& name = file == "-" ? kStandardInputName : file;
    kind = KindOf(file == "-" ? std::string() : file, bytes);
    if (kind == FileKind::kUnknown)
      return Fail(name +
                  " is neither a PBM, PGM or PPM image, an enhanced metafile nor a "
                  "text file");
    if (request.files.size() > 1 && kind != FileKind::kMetafile)
      return Usage(name + " is no enhanced metafile: only metafiles print several to a job");
    if (kind == FileKind::kImage) {
      // Checked whole, holding no more of it than one pixel.
      PnmImage checked;
      if (!ReadPnmImage(bytes, &checked, &problem, 1, 1)) return Fail(name + ": " + problem);
      imageBytes = std::move(bytes);
    }
    if (kind == FileKind::kText) {
      if (bytes.size() > static_cast<size_t>(INT_MAX))
        return Fail(name + " is too large to print as text");
      textFile = DecodeTextFile(bytes);
    }
    if (kind == FileKind::kMetafile) {
      MetafileDocument metafile;
      if (!metafile.Open(name, bytes, &problem)) return Fail(name + ": " + problem);
      metafiles.push_back(std::move(metafile));
    }
  }
  TextJob text(std::move(textFile));
  std::string scriptText;
  if (!request.script.empty()) {
    std::string problem;
    if (!ReadInputFile(request.script, &scriptText, &problem))
      return Fail("cannot read the script " + request.script + ": " + problem);
    std::vector<platform::user::ScriptStep> steps;
    if (!platform::user::ParseScript(scriptText, &steps, &problem))
      return Usage("the script " + request.script + ": " + problem);
  }

  OutputFile output(OutputPath(request));
  std::string problem;
  if (!output.Prepare(&problem)) return Fail("cannot write " + output.path() + ": " + problem);
  interruption->Track(output.staging());

  DriverSetRequest install;
  install.root = request.root;
  install.model = request.model.empty() ? kModelNames[0] : request.model;
  install.printer = request.printer;
  install.quiet = true;
  if (int status = InstallDriverSet(kProgram, install)) return status;
  std::u16string printerName = request.printer.empty() ? install.model : request.printer;

  PrinterSetup setup;
  if (!ReadPrinterSetup(printerName, &setup))
    return Fail("cannot read the printer's information", GetLastError());
  if (!request.model.empty() && !platform::EqualNoCase(setup.driver, request.model))
    return Fail("the printer \"" + Utf16ToUtf8(printerName) + "\" is a " +
                Utf16ToUtf8(setup.driver) + ", not a " + Utf16ToUtf8(request.model) +
                ": name another printer to add one of that model");

  if (!request.devModeFile.empty()) {
    std::string problem = ReadDevModeFile(request.devModeFile, &setup.devMode);
    if (!problem.empty()) return Fail(request.devModeFile + ": " + problem);
  }
  if (request.askJobDetails || request.askUserCode) {
    std::vector<size_t> switches;
    if (request.askJobDetails) {
      // The job type asked for, else the one the DEVMODE holds.
      LONG jobType = request.jobType;
      if (jobType < 0 && setup.devMode.size() >= sizeof(CompleteDevmode))
        jobType = reinterpret_cast<const CompleteDevmode*>(setup.devMode.data())->JobType;
      if (jobType < 0 || jobType > kLastJobType) jobType = 0;
      switches.push_back(kJobDetailsLocks[jobType]);
    }
    if (request.askUserCode) switches.push_back(offsetof(PrinterSettings, LockUserCodeDetails));
    std::string problem = StorePrinterSwitches(printerName, switches);
    if (!problem.empty())
      return Fail("cannot have the printer \"" + Utf16ToUtf8(printerName) + "\" ask: " + problem);
  }

  auto* devMode = reinterpret_cast<DEVMODEW*>(setup.devMode.data());
  std::vector<std::u16string> papers;
  if (!request.paper.empty() &&
      !SetPaper(printerName, setup.port, request.paper, devMode, &papers)) {
    std::string listed;
    for (const std::u16string& paper : papers)
      listed += (listed.empty() ? "" : ", ") + Utf16ToUtf8(paper);
    return Fail("the printer has no paper \"" + Utf16ToUtf8(request.paper) + "\"" +
                (listed.empty() ? "" : "; its papers are " + listed));
  }
  ApplyRequest(request, devMode);
  if (kind == FileKind::kText) UsePrinterFonts(&setup.devMode);
  if (request.booklet) {
    // A booklet prints on both sides: the public duplex the property sheets give the choice.
    devMode->dmDuplex = DMDUP_HORIZONTAL;
    devMode->dmFields |= DM_DUPLEX;
  }
  if ((request.pagesPerSheetChoice >= 0 &&
       !SetDriverSetting(&setup.devMode, offsetof(CompleteDevmode, iMultiImage),
                         request.pagesPerSheetChoice)) ||
      (request.booklet &&
       !SetDriverSetting(&setup.devMode, offsetof(CompleteDevmode, Duplex), kBookletDuplexChoice)))
    return Fail("the printer \"" + Utf16ToUtf8(printerName) +
                "\" has no settings of the driver's for pages per sheet or booklets");
  if (request.watermark) {
    std::string missing = SelectWatermark(setup.driver, request.watermark, &setup.devMode);
    if (!missing.empty())
      return Fail("cannot print watermark " + std::to_string(request.watermark) + ": " + missing);
  }
  if (const char* problem = request.collate ? CollateCopies(printerName, setup.port, &setup.devMode)
                                            : nullptr)
    return Fail("the printer \"" + Utf16ToUtf8(printerName) + "\" cannot collate copies (" +
                problem + "); print without --collate");
  if (!request.settings.empty()) {
    if (int status = ApplySettings(request, printerName, &setup.devMode)) return status;
    devMode = reinterpret_cast<DEVMODEW*>(setup.devMode.data());
  }
  std::string paperModeNote = PaperModeNote(setup.devMode);
  if (!paperModeNote.empty()) fprintf(stderr, "%s: %s\n", kProgram, paperModeNote.c_str());

  const std::string& first = request.files.front();
  const std::string& firstName = first == "-" ? kStandardInputName : first;
  std::u16string documentName = Utf8ToUtf16(firstName.substr(firstName.rfind('/') + 1));
  std::string failure, pageProblem;
  bool cancelled = false;
  auto drawPage = [&](HDC dc, int page) {
    // An interrupted run aborts its job at the next page.
    if (interruption->Interrupted()) return false;
    if (page == 0) cancelled = JobCancelledAtItsDialog(dc);
    if (kind == FileKind::kImage) return DrawImage(dc, imageBytes);
    if (kind == FileKind::kText) return text.DrawPage(dc, page);
    const std::string& file = request.files[static_cast<size_t>(page)];
    if (metafiles[static_cast<size_t>(page)].PlayOnPage(dc, &pageProblem)) return true;
    pageProblem = file + ": " + pageProblem;
    return false;
  };
  auto anotherPage = [&](int printed) {
    size_t pages = kind == FileKind::kText       ? text.pageCount()
                   : kind == FileKind::kMetafile ? metafiles.size()
                                                 : 1;
    return static_cast<size_t>(printed) < pages;
  };
  // The job goes to a file of its own, never to the printer's port, which every run shares.
  JobOutputFile job;
  if (job.hostPath().empty()) return Fail("cannot make the job's output file in the root");
  // A finishing job goes to a journal, which the journal player this run starts prints as a
  // second job into the same output file, and then deletes; both are followed by their own
  // names, never by what other runs make meanwhile.
  const size_t playersBefore = platform::StartedProcesses().size();
  interruption->Track(output.staging(), &job, playersBefore);
  if (interruption->Interrupted()) return Fail("interrupted");
  if (!request.script.empty()) {
    std::string problem;
    if (!platform::user::LoadScript(scriptText, &problem))
      return Usage("the script " + request.script + ": " + problem);
  }
  JournalKeeper keeper(interruption);
  if (!request.keepJournal.empty() && !keeper.Start())
    return Fail("cannot watch the temporary directory for the job's journal");
  bool done = PrintDocument(printerName, devMode, documentName, drawPage, anotherPage, &failure,
                            job.windowsPath());
  ReportScript(request.script.empty() ? std::string("the script") : request.script);
  if (!done) {
    DWORD error = GetLastError();
    if (interruption->Interrupted()) return Fail("interrupted");
    std::string played = FollowPlayer(playersBefore, job.windowsPath(), *interruption);
    if (!played.empty()) return Fail("printing failed: " + failure + "; " + played, error);
    if (!pageProblem.empty()) return Fail("printing failed: " + pageProblem);
    return Fail("printing failed: " + failure, error);
  }
  std::string played = FollowPlayer(playersBefore, job.windowsPath(), *interruption);
  if (!played.empty()) return Fail(played);
  long long size = job.Size();
  if (size <= 0 && cancelled)
    return Fail("the job was cancelled at its print-time dialog: the printer received nothing");
  if (size <= 0) return Fail("printing failed: the printer received nothing");
  {
    std::lock_guard<std::mutex> completing(interruption->lock());
    if (interruption->Interrupted()) return Fail("interrupted");
    if (!output.Complete(job.hostPath(), &problem))
      return Fail("cannot write " + output.path() + ": " + problem);
  }
  interruption->Track(std::string(), &job, playersBefore);
  std::string keptJournal = request.keepJournal.empty()
                                ? std::string()
                                : keeper.Keep(job.windowsPath(), request.keepJournal);

  std::string printed = firstName;
  if (request.files.size() > 1)
    printed += " and " + std::to_string(request.files.size() - 1) + " more";
  std::string font;
  if (!text.trueTypeFace().empty()) {
    font = ", in the TrueType font " + Utf16ToUtf8(text.trueTypeFace()) +
           " for characters the printer's Courier lacks";
    if (text.replacedCount())
      font += " (" + std::to_string(text.replacedCount()) +
              " that no installed font has printed as U+FFFD)";
  }
  printf("printed %s on \"%s\" (%s): %lld bytes in %s%s\n", printed.c_str(),
         Utf16ToUtf8(printerName).c_str(), Utf16ToUtf8(setup.driver).c_str(), size,
         output.path().c_str(), font.c_str());
  if (!request.keepJournal.empty()) {
    if (!keptJournal.empty())
      return Fail("no journal kept in " + request.keepJournal + ": " + keptJournal);
    printf("journal kept in %s (./velmar journal %s lists it)\n",
           AbsolutePath(request.keepJournal).c_str(), request.keepJournal.c_str());
  }
  return 0;
}

}  // namespace

int RunPrintCommand(int argc, char** argv) {
  PrintRequest request;
  if (int status = ParseArguments(argc, argv, &request)) return status < 0 ? 0 : status;
  Interruption interruption;
  int status = Print(request, &interruption);
  interruption.Stopped();
  return status;
}

}  // namespace tools
