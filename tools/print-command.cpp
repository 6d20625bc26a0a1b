// The print command: prints a file on a printer of the driver set, as an application would: the
// printer's DEVMODE with the fields a user sets most, a printer device context, an image on one
// page, a text file in pages of a resident printer font or enhanced metafiles one to a page,
// and the port's bytes, exactly what the printer would receive, in a host file. The driver set
// is installed into the root first (the files the build produced), and the printer is added
// when it is missing.
#include "tools/print-command.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <platform/spooler.h>

#include "base/base-private.h"
#include "shared/complete-devmode.h"
#include "tools/driver-set.h"
#include "tools/metafile-document.h"
#include "tools/pnm-image.h"
#include "tools/text-document.h"

namespace tools {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char kProgram[] = "velmar-print";

constexpr char kHelp[] =
    "usage: velmar print FILE [-o OUT] [options]\n"
    "       velmar print FILE.emf [FILE2.emf ...] [-o OUT] [options]\n"
    "Prints FILE and puts the printer's bytes in OUT (default: out/ named after FILE, with\n"
    ".prn). FILE is a PBM, PGM or PPM image (named .pbm, .pgm, .ppm or .pnm, or starting with\n"
    "P1 to P6), printed at the top left of the printable area, or a plain UTF-8 text file (named\n"
    ".txt or .text, or any other file without NUL bytes), printed in pages of the printer's\n"
    "12-point Courier: lines end at LF, CR LF or CR, tabs stop every 8 columns, long lines are\n"
    "wrapped at the right margin, a form feed starts a new page, invalid UTF-8 prints as U+FFFD,\n"
    "and an empty file prints one empty page. An enhanced metafile (named .emf, or starting with\n"
    "a metafile header) prints on a page of its own, scaled from its picture frame to fill the\n"
    "printable area with its aspect kept, centred; several metafiles print as one job, one page\n"
    "each, in the order given. A metafile the platform refuses is named with the reason and\n"
    "nothing is printed.\n"
    "  --printer NAME                       the printer (added when missing; default: the\n"
    "                                       model's name)\n"
    "  --model NAME                         the model of a printer that is added (default:\n"
    "                                       Tavelle 40 PCL 5e)\n"
    "  --paper NAME                         a paper of the model, e.g. A4 or Letter\n"
    "  --orientation portrait|landscape\n"
    "  --copies N                           1 to 9999\n"
    "  --collate                            collate the copies\n"
    "  --duplex none|long|short             one-sided, or two-sided bound on the long or short "
    "edge\n"
    "  --resolution 300|600                 dots per inch\n";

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
};

int Usage(const char* problem) {
  fprintf(stderr, "%s: %s\n%s", kProgram, problem, kHelp);
  return 2;
}

int Fail(const std::string& what, DWORD error = 0) {
  return tools::ReportFailure(kProgram, what, error);
}

// The options that are followed by a value.
bool TakesValue(const std::string& option) {
  static const char* const kValueOptions[] = {
      "-o",      "--out-dir",     "--root",   "--printer", "--model",
      "--paper", "--orientation", "--copies", "--duplex",  "--resolution"};
  for (const char* known : kValueOptions)
    if (option == known) return true;
  return false;
}

// Reads the command line; 0 when it holds a request, else the exit status (help or a problem).
int ParseArguments(int argc, char** argv, PrintRequest* request) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      fputs(kHelp, stdout);
      return -1;
    }
    if (option == "--collate") {
      request->collate = true;
      continue;
    }
    if (option.empty() || option[0] != '-') {
      request->files.push_back(option);
      continue;
    }
    if (!TakesValue(option)) return Usage(("unknown option " + option).c_str());
    if (i + 1 >= argc) return Usage(("no value after " + option).c_str());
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
      if (request->model.empty()) return Usage(("unknown model \"" + value + "\"").c_str());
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
  if (request->root.empty()) return Usage("no root (--root DIR)");
  return 0;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char current[PATH_MAX];
  if (!getcwd(current, sizeof current)) return path;
  return std::string(current) + "/" + path;
}

// OUT, or the (first) file's name with .prn in the output directory (made when missing).
std::string OutputPath(const PrintRequest& request) {
  if (!request.output.empty()) return AbsolutePath(request.output);
  const std::string& file = request.files.front();
  std::string name = file.substr(file.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  mkdir(request.outputDirectory.c_str(), 0777);
  return AbsolutePath(request.outputDirectory + "/" + name + ".prn");
}

// Sets the paper an application would: the code of the model's paper of that name, as the
// printer lists its papers; when it cannot list them, the name itself as the form name.
bool SetPaper(const std::u16string& printer, const std::u16string& port, const std::u16string& name,
              DEVMODEW* devMode) {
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
// scaled down to fit when it is larger.
bool DrawImage(HDC dc, const PnmImage& image) {
  DibImage dib = ToDib(image);
  long long areaWidth = GetDeviceCaps(dc, HORZRES), areaHeight = GetDeviceCaps(dc, VERTRES);
  long long width = image.width, height = image.height;
  if (width > areaWidth || height > areaHeight) {
    // The larger of the two ratios decides: width / areaWidth against height / areaHeight.
    if (width * areaHeight >= height * areaWidth) {
      height = height * areaWidth / width;
      width = areaWidth;
    } else {
      width = width * areaHeight / height;
      height = areaHeight;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    SetStretchBltMode(dc, image.kind == PnmKind::Bitmap ? BLACKONWHITE : HALFTONE);
  }
  int drawn =
      StretchDIBits(dc, 0, 0, static_cast<int>(width), static_cast<int>(height), 0, 0, image.width,
                    image.height, dib.bits.data(),
                    reinterpret_cast<const BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS, SRCCOPY);
  return drawn != 0 && drawn != static_cast<int>(GDI_ERROR);
}

// The resident printer font text files are printed in: Courier, fixed pitch, 12 points (10
// characters per inch).
constexpr char16_t kTextFace[] = u"Courier (W1)";
constexpr int kTextPoints = 12;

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
  bool SelectFont(HDC dc) {
    if (!font_) {
      LOGFONTW logFont{};
      int dpi = GetDeviceCaps(dc, LOGPIXELSY);
      logFont.lfHeight = -((kTextPoints * dpi + 36) / 72);  // the em height, rounded
      logFont.lfWeight = FW_NORMAL;
      logFont.lfCharSet = DEFAULT_CHARSET;
      logFont.lfOutPrecision = OUT_DEVICE_PRECIS;
      logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      memcpy(logFont.lfFaceName, kTextFace, sizeof kTextFace);
      font_ = CreateFontIndirectW(&logFont);
      if (!font_) return false;
    }
    HGDIOBJ previous = SelectObject(dc, font_);
    return previous && previous != HGDI_ERROR;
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
  int lineHeight_ = 0;
};

// Turns on the driver's "use the printer's fonts" setting, as a user would in the printer's
// document properties, so that text in a resident font prints as printer text; by default the
// driver prints every font as graphics. A DEVMODE without the driver's part is left as it is.
void UsePrinterFonts(std::vector<BYTE>* bytes) {
  auto* devMode = reinterpret_cast<DEVMODEW*>(bytes->data());
  constexpr size_t kEnd = offsetof(CompleteDevmode, fUseDeviceFonts) + sizeof(LONG);
  if (size_t(devMode->dmSize) + devMode->dmDriverExtra < kEnd || bytes->size() < kEnd) return;
  const LONG on = 1;
  memcpy(bytes->data() + offsetof(CompleteDevmode, fUseDeviceFonts), &on, sizeof on);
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
  constexpr size_t kEnd = offsetof(CompleteDevmode, iCollate) + sizeof(LONG);
  if (size_t(devMode->dmSize) + devMode->dmDriverExtra < kEnd || bytes->size() < kEnd)
    return "its settings are not the driver's";
  const LONG collated = 1;
  memcpy(bytes->data() + offsetof(CompleteDevmode, iCollate), &collated, sizeof collated);
  return nullptr;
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

std::string ReadHostFile(const std::string& path, bool* ok) {
  std::ifstream file(path, std::ios::binary);
  *ok = static_cast<bool>(file);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int Print(const PrintRequest& request) {
  // Every file is read and checked before the job starts, so that a bad one prints nothing; on
  // the root the job prints on, whose fonts a metafile's text is played in.
  if (int status = OpenDriverSetRoot(kProgram, request.root)) return status;
  FileKind kind = FileKind::kUnknown;
  PnmImage image;
  std::u16string textFile;
  std::vector<MetafileDocument> metafiles;
  for (const std::string& file : request.files) {
    bool readable = false;
    std::string bytes = ReadHostFile(file, &readable);
    if (!readable) return Fail("cannot read " + file);
    kind = KindOf(file, bytes);
    if (kind == FileKind::kUnknown)
      return Fail(file + " is neither a PBM, PGM or PPM image, an enhanced metafile nor a "
                  "text file");
    if (request.files.size() > 1 && kind != FileKind::kMetafile)
      return Usage(
          (file + " is no enhanced metafile: only metafiles print several to a job").c_str());
    std::string problem;
    if (kind == FileKind::kImage && !ReadPnmImage(bytes, &image, &problem))
      return Fail(file + ": " + problem);
    if (kind == FileKind::kText) {
      if (bytes.size() > static_cast<size_t>(INT_MAX))
        return Fail(file + " is too large to print as text");
      textFile = DecodeTextFile(bytes);
    }
    if (kind == FileKind::kMetafile) {
      MetafileDocument metafile;
      if (!metafile.Open(file, bytes, &problem)) return Fail(file + ": " + problem);
      metafiles.push_back(std::move(metafile));
    }
  }
  TextJob text(std::move(textFile));

  std::string output = OutputPath(request);
  DriverSetRequest install;
  install.root = request.root;
  install.model = request.model.empty() ? kModelNames[0] : request.model;
  install.printer = request.printer;
  install.portFile = output;
  install.quiet = true;
  if (int status = InstallDriverSet(kProgram, install)) return status;
  std::u16string printerName = request.printer.empty() ? install.model : request.printer;

  // The printer's port writes OUT for this job.
  PrinterSetup setup;
  if (!ReadPrinterSetup(printerName, &setup))
    return Fail("cannot read the printer's information", GetLastError());
  if (setup.portFile.empty())
    return Fail("the printer's port " + Utf16ToUtf8(setup.port) + " is no file port");
  if (DWORD error = platform::AddFilePort(setup.port, output))
    return Fail("cannot point the port at " + output, error);

  auto* devMode = reinterpret_cast<DEVMODEW*>(setup.devMode.data());
  if (!request.paper.empty() && !SetPaper(printerName, setup.port, request.paper, devMode))
    return Fail("the printer has no paper \"" + Utf16ToUtf8(request.paper) + "\"");
  ApplyRequest(request, devMode);
  if (kind == FileKind::kText) UsePrinterFonts(&setup.devMode);
  if (const char* problem =
          request.collate ? CollateCopies(printerName, setup.port, &setup.devMode) : nullptr)
    return Fail("the printer \"" + Utf16ToUtf8(printerName) + "\" cannot collate copies (" +
                problem + "); print without --collate");

  const std::string& first = request.files.front();
  std::u16string documentName = Utf8ToUtf16(first.substr(first.rfind('/') + 1));
  std::string failure, pageProblem;
  auto drawPage = [&](HDC dc, int page) {
    if (kind == FileKind::kImage) return DrawImage(dc, image);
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
  if (!PrintDocument(printerName, devMode, documentName, drawPage, anotherPage, &failure)) {
    if (!pageProblem.empty()) return Fail("printing failed: " + pageProblem);
    return Fail("printing failed: " + failure, GetLastError());
  }

  struct stat status {};
  long long size = stat(output.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
  std::string printed = first;
  if (request.files.size() > 1)
    printed += " and " + std::to_string(request.files.size() - 1) + " more";
  printf("printed %s on \"%s\": %lld bytes in %s\n", printed.c_str(),
         Utf16ToUtf8(printerName).c_str(), size, output.c_str());
  return 0;
}

}  // namespace

int RunPrintCommand(int argc, char** argv) {
  PrintRequest request;
  if (int status = ParseArguments(argc, argv, &request)) return status < 0 ? 0 : status;
  return Print(request);
}

}  // namespace tools
