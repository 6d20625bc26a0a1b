// The printing benchmark: three generated 600-dpi Letter pages (text-like raster, a photo, a
// nearly white page), each printed in each graphics mode through GDI, the engine and the driver
// set to a file port, beside Ghostscript's ljet4 device printing the same images; then a
// ten-page document of LibreOffice metafiles printed by the print command plain, two pages a
// sheet and as a booklet, beside Ghostscript printing the PDF the pages were made from:
//   velmar-bench --root DIR --out-dir DIR [--seconds S] [--no-ghostscript]
// Each case runs in a child process of its own (the program started again with --case), so that
// its peak memory is its own:
//   velmar-bench --case PAGE MODE --root DIR --out-dir DIR [--seconds S]
// prints one line "result pages=... seconds=... bytes=... peak=... width=... height=...
// left=... top=..." and leaves the one-page job's port bytes in OUT-DIR/PAGE-MODE.prn.
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include "shared/complete-devmode.h"
#include "tools/bench-pages.h"
#include "tools/driver-set.h"
#include "tools/pnm-image.h"

extern char** environ;

namespace {

using platform::Utf16ToUtf8;
using tools::BenchPageInfo;

constexpr char kProgram[] = "velmar-bench";

// The memory the PCL core bands a raster page within, and the few megabytes beyond it that the
// goal allows for everything else a job holds.
constexpr double kBandBudgetMegabytes = 6;
constexpr double kAllowanceMegabytes = 4;

// The graphics modes, by the settings' iGraphicsMode.
struct GraphicsMode {
  const char* name;
  const char* description;
  LONG value;
};
constexpr GraphicsMode kGraphicsModes[] = {
    {"raster", "raster (pages rendered into bands)", 0},
    {"vector", "HP-GL/2 (drawing calls sent as they come)", 1},
};

const GraphicsMode* FindGraphicsMode(const std::string& name) {
  for (const GraphicsMode& mode : kGraphicsModes)
    if (name == mode.name) return &mode;
  return nullptr;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long long FileSize(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// Makes the directory and those it lies in, where they are missing.
void MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0777);
  mkdir(path.c_str(), 0777);
}

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return static_cast<bool>(file);
}

int Fail(const std::string& what, DWORD error = 0) {
  return tools::ReportFailure(kProgram, what, error);
}

// ---- One case, in its own process ----------------------------------------------------------

// A field of /proc/self/status in kB; -1 when it is missing.
long long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t length = strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
      return atoll(line.c_str() + length + 1);
  return -1;
}

// Gives the memory freed so far back to the kernel, so that reusing it counts again, and starts
// the peak resident size afresh from the present one; false when the kernel does not let the peak
// be reset.
bool StartPeakMeasure() {
  malloc_trim(0);
  FILE* file = fopen("/proc/self/clear_refs", "w");
  if (!file) return false;
  bool written = fputs("5", file) >= 0;
  return fclose(file) == 0 && written;
}

// The settings of every case: Letter, 600 dpi, and the case's graphics mode in the driver's part
// of the DEVMODE.
bool PrepareDevMode(std::vector<BYTE>& bytes, LONG graphicsMode) {
  auto* devMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  if (devMode->dmSize + devMode->dmDriverExtra < offsetof(CompleteDevmode, iGraphicsMode) + 4)
    return false;
  devMode->dmPaperSize = DMPAPER_LETTER;
  devMode->dmPrintQuality = 600;
  devMode->dmYResolution = 600;
  devMode->dmFields |= DM_PAPERSIZE | DM_PRINTQUALITY | DM_YRESOLUTION;
  memcpy(bytes.data() + offsetof(CompleteDevmode, iGraphicsMode), &graphicsMode, 4);
  return true;
}

// Whether a device context of the printer renders in the mode: a raster device has 2 colours,
// an HP-GL/2 device 8.
bool InGraphicsMode(HDC dc, LONG graphicsMode) {
  return GetDeviceCaps(dc, NUMCOLORS) == (graphicsMode == 0 ? 2 : 8);
}

struct Job {
  int pages = 0;
  double seconds = 0;
};

// Prints one document of the image, one image pixel to one device pixel at the top left of the
// printable area, page after page until at least `minimumPages` pages and `minimumSeconds`
// seconds went by; the time runs from the device context's creation to its deletion, with the
// port's last byte written.
bool PrintImage(const std::u16string& printer, const std::vector<BYTE>& devMode,
                const tools::DibImage& dib, int width, int height, int minimumPages,
                double minimumSeconds, Job* job) {
  int pages = 0;
  auto draw = [&](HDC dc, int) {
    ++pages;
    int drawn = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, dib.bits.data(),
                              reinterpret_cast<const BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS,
                              SRCCOPY);
    return drawn != 0 && drawn != static_cast<int>(GDI_ERROR);
  };
  double start = Now();
  auto another = [&](int printed) {
    return printed < minimumPages || Now() - start < minimumSeconds;
  };
  std::string failure;
  if (!tools::PrintDocument(printer, reinterpret_cast<const DEVMODEW*>(devMode.data()),
                            u"velmar benchmark", draw, another, &failure))
    return Fail("printing failed: " + failure, GetLastError()) == 0;
  job->seconds = Now() - start;
  job->pages = pages;
  return true;
}

struct CaseRequest {
  const BenchPageInfo* page = nullptr;
  const GraphicsMode* mode = nullptr;
  std::string root;
  std::string outputDirectory;
  double seconds = 2;
};

int RunCase(const CaseRequest& request) {
  std::string error;
  if (!platform::OpenRoot(request.root, &error)) return Fail(error);
  std::u16string printer = tools::kModelNames[0];
  tools::PrinterSetup setup;
  if (!tools::ReadPrinterSetup(printer, &setup))
    return Fail("cannot read the printer " + Utf16ToUtf8(printer), GetLastError());
  if (setup.portFile.empty()) return Fail("the printer's port is no file port");
  if (!PrepareDevMode(setup.devMode, request.mode->value))
    return Fail("the printer's DEVMODE has no graphics mode");

  // The printable area, which the page fills, with the graphics mode in force.
  HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr,
                     reinterpret_cast<const DEVMODEW*>(setup.devMode.data()));
  if (!dc) return Fail("cannot open a device context on the printer", GetLastError());
  if (!InGraphicsMode(dc, request.mode->value)) {
    DeleteDC(dc);
    return Fail(std::string("the driver does not print in the ") + request.mode->name + " mode");
  }
  int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
  int left = GetDeviceCaps(dc, PHYSICALOFFSETX), top = GetDeviceCaps(dc, PHYSICALOFFSETY);
  DeleteDC(dc);
  if (width <= 0 || height <= 0) return Fail("the printer has no printable area");

  // The benchmark's own source image; what the printing holds beyond it is measured.
  tools::PnmImage image = tools::DrawBenchPage(request.page->page, width, height);
  tools::DibImage dib = tools::ToDib(image);
  image = {};
  bool measured = StartPeakMeasure();
  long long before = StatusKilobytes("VmRSS");

  // One page alone, whose port bytes are the page's; then pages for the timing.
  std::string onePage = request.outputDirectory + "/" + request.page->name + "-" +
                        request.mode->name + ".prn";
  std::string timed = request.outputDirectory + "/timed.prn";
  Job single, repeated;
  if (DWORD failure = platform::AddFilePort(setup.port, onePage))
    return Fail("cannot point the port at " + onePage, failure);
  if (!PrintImage(printer, setup.devMode, dib, width, height, 1, 0, &single)) return 1;
  long long bytes = FileSize(onePage);
  if (DWORD failure = platform::AddFilePort(setup.port, timed))
    return Fail("cannot point the port at " + timed, failure);
  if (!PrintImage(printer, setup.devMode, dib, width, height, 1, request.seconds, &repeated))
    return 1;
  long long peak = measured ? StatusKilobytes("VmHWM") - before : -1;
  unlink(timed.c_str());
  platform::AddFilePort(setup.port, setup.portFile);

  printf("result pages=%d seconds=%.6f bytes=%lld peak=%lld width=%d height=%d left=%d top=%d\n",
         repeated.pages, repeated.seconds, bytes, peak, width, height, left, top);
  return 0;
}

// ---- The whole benchmark -----------------------------------------------------------------

// A program run to its end: its standard output, its exit status, its wall time and its peak
// resident size.
struct Run {
  bool started = false;
  int status = -1;
  std::string output;
  double seconds = 0;
  long long peakKilobytes = 0;
};

Run RunProgram(const std::vector<std::string>& arguments, bool captureOutput) {
  Run run;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (pipe(pipeEnds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (captureOutput) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  double start = Now();
  pid_t child = 0;
  int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return run;
  }
  run.started = true;
  char buffer[4096];
  ssize_t read;
  while ((read = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    run.output.append(buffer, static_cast<size_t>(read));
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = Now() - start;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

// What one side measured for one page.
struct Measure {
  bool ok = false;
  double pagesPerSecond = 0;
  long long bytes = 0;
  double peakMegabytes = -1;  // negative when unknown
};

struct CaseResult {
  Measure velmar;
  int width = 0, height = 0, left = 0, top = 0;
};

long long Field(const std::string& line, const char* name) {
  size_t at = line.find(std::string(" ") + name + "=");
  return at == std::string::npos ? -1 : atoll(line.c_str() + at + strlen(name) + 2);
}

CaseResult MeasureVelmar(const std::string& self, const BenchPageInfo& page,
                         const GraphicsMode& mode, const std::string& root,
                         const std::string& outputDirectory, double seconds) {
  char secondsText[32];
  snprintf(secondsText, sizeof secondsText, "%g", seconds);
  Run run = RunProgram({self, "--case", page.name, mode.name, "--root", root, "--out-dir",
                        outputDirectory, "--seconds", secondsText},
                       true);
  CaseResult result;
  size_t at = run.output.find("result ");
  if (run.status != 0 || at == std::string::npos) return result;
  std::string line = run.output.substr(at);
  size_t secondsAt = line.find(" seconds=");
  double elapsed = secondsAt == std::string::npos ? 0 : atof(line.c_str() + secondsAt + 9);
  long long pages = Field(line, "pages"), peak = Field(line, "peak");
  result.velmar.ok = pages > 0 && elapsed > 0;
  result.velmar.pagesPerSecond = elapsed > 0 ? static_cast<double>(pages) / elapsed : 0;
  result.velmar.bytes = Field(line, "bytes");
  result.velmar.peakMegabytes = peak < 0 ? -1 : static_cast<double>(peak) / 1024;
  result.width = static_cast<int>(Field(line, "width"));
  result.height = static_cast<int>(Field(line, "height"));
  result.left = static_cast<int>(Field(line, "left"));
  result.top = static_cast<int>(Field(line, "top"));
  return result;
}

// A PostScript string literal of `text`.
std::string PostScriptString(const std::string& text) {
  std::string literal = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + ")";
}

// A PostScript program that prints the PNM image `pages` times on Letter, at 600 dpi one pixel to
// a device dot, its top left corner `left` and `top` dots into the page, as the driver places it.
std::string GhostscriptProgram(const std::string& imagePath, const tools::PnmImage& image,
                               size_t headerLength, int left, int top, int pages) {
  bool bitmap = image.kind == tools::PnmKind::Bitmap;
  constexpr char kProgramText[] =
      "%%!PS\n"
      "<< /PageSize [612 792] >> setpagedevice\n"
      "/source %s (r) file def\n"
      "/width %d def /height %d def\n"
      "%d {\n"
      "  source 0 setfileposition source %zu string readstring pop pop\n"
      "  gsave /DeviceGray setcolorspace\n"
      "  %d 600 div 72 mul 792 %d height add 600 div 72 mul sub translate\n"
      "  width 600 div 72 mul height 600 div 72 mul scale\n"
      "  << /ImageType 1 /Width width /Height height /BitsPerComponent %d\n"
      "     /Decode %s /ImageMatrix [width 0 0 height neg 0 height]\n"
      "     /DataSource source >> image\n"
      "  grestore showpage\n"
      "} repeat\n";
  std::string path = PostScriptString(imagePath);
  std::string text(sizeof kProgramText + path.size() + 256, '\0');
  int length = snprintf(text.data(), text.size(), kProgramText, path.c_str(), image.width,
                        image.height, pages, headerLength, left, top, bitmap ? 1 : 8,
                        bitmap ? "[1 0]" : "[0 1]");
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// Ghostscript's ljet4 device on the page: one page for the bytes, then enough pages for about
// `seconds` seconds for the speed; its peak is the process's whole resident size.
Measure MeasureGhostscript(const BenchPageInfo& page, const CaseResult& geometry,
                           const std::string& outputDirectory, double seconds) {
  Measure measure;
  tools::PnmImage image = tools::DrawBenchPage(page.page, geometry.width, geometry.height);
  std::string file = tools::WritePnmImage(image);
  std::string imagePath = outputDirectory + "/" + page.name +
                          (image.kind == tools::PnmKind::Bitmap ? ".pbm" : ".pgm");
  size_t headerLength = file.size() - (image.kind == tools::PnmKind::Bitmap
                                           ? (static_cast<size_t>(image.width) + 7) / 8 *
                                                 static_cast<size_t>(image.height)
                                           : image.samples.size());
  if (!WriteHostFile(imagePath, file)) return measure;
  // Ghostscript starts as a copy of this process, and the kernel counts the peak of the copy's
  // memory before the program replaced it in Ghostscript's peak: the image goes, and the peak
  // starts afresh from what is left, which is then the least that can be told apart.
  std::string().swap(file);
  std::vector<uint8_t>().swap(image.samples);
  bool measured = StartPeakMeasure();
  long long floor = StatusKilobytes("VmRSS");
  auto run = [&](int pages, const std::string& output) {
    std::string program = outputDirectory + "/" + page.name + "-gs.ps";
    WriteHostFile(program, GhostscriptProgram(imagePath, image, headerLength, geometry.left,
                                              geometry.top, pages));
    return RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ljet4", "-r600",
                       "--permit-file-read=" + imagePath, "-sOutputFile=" + output, program},
                      false);
  };
  std::string onePage = outputDirectory + "/" + page.name + "-gs.prn";
  Run single = run(1, onePage);
  if (!single.started || single.status != 0) {
    fprintf(stderr, "%s: Ghostscript failed on the %s page (is it installed?)\n", kProgram,
            page.name);
    return measure;
  }
  measure.bytes = FileSize(onePage);
  int pages = single.seconds > 0 ? static_cast<int>(seconds / single.seconds) + 1 : 2;
  pages = pages < 2 ? 2 : pages > 100 ? 100 : pages;
  std::string timed = outputDirectory + "/gs-timed.prn";
  Run repeated = run(pages, timed);
  unlink(timed.c_str());
  if (!repeated.started || repeated.status != 0 || repeated.seconds <= 0) return measure;
  measure.ok = true;
  measure.pagesPerSecond = pages / repeated.seconds;
  long long peak = single.peakKilobytes > repeated.peakKilobytes ? single.peakKilobytes
                                                                 : repeated.peakKilobytes;
  if (measured && floor >= 0 && peak > floor)
    measure.peakMegabytes = static_cast<double>(peak) / 1024;
  return measure;
}

struct BenchRequest {
  std::string root;
  std::string outputDirectory;
  double seconds = 2;
  bool ghostscript = true;
};

const char* Goal(bool known, bool met) { return !known ? "?" : met ? "met" : "MISSED"; }

// ---- The document cases -------------------------------------------------------------------

// A document as users print it: ten pages of an office program's metafiles, printed by the
// print command one to a sheet, two to a sheet and as a booklet, beside Ghostscript printing
// the PDF the pages were made from.
constexpr int kDocumentPages = 10;

struct DocumentCase {
  const char* name;
  const char* description;
  const char* option;  // the print command's, or null
  double goal;         // pages per second at least this many times Ghostscript's
};
constexpr DocumentCase kDocumentCases[] = {
    {"plain", "one page a sheet", nullptr, 2},
    {"2-up", "two pages a sheet", "--pages-per-sheet", 1},
    {"booklet", "a booklet", "--booklet", 1},
};

// The pages to print and, when LibreOffice made them, the PDF they came from.
struct DocumentPages {
  std::vector<std::string> metafiles;  // kDocumentPages of them
  std::string pdf;                     // empty: no PDF for Ghostscript
  std::string source;                  // what the pages are, for the table's heading
};

bool HostFileExists(const std::string& path) { return FileSize(path) >= 0; }

// Runs LibreOffice headless with a profile of its own in `work`, writing into `work`.
bool RunOffice(const std::string& work, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"env", "HOME=" + work + "/home", "soffice", "--headless"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.push_back("--outdir");
  command.push_back(work);
  Run run = RunProgram(command, true);
  return run.started && run.status == 0;
}

// The document's pages: bench-document.fodt through LibreOffice (its PDF, and the metafile of
// its first page through Draw's PDF import: its ten pages are alike), made once into the output
// directory; without LibreOffice, the LibreOffice metafiles the tests keep, in turn.
DocumentPages MakeDocumentPages(const std::string& outputDirectory) {
  DocumentPages pages;
  std::string work = outputDirectory + "/document";
  MakeDirectories(work);
  std::string pdf = work + "/bench-document.pdf", emf = work + "/bench-document.emf";
  struct stat source {
  }, made{};
  bool current = stat(VELMAR_BENCH_DOCUMENT, &source) == 0 && stat(emf.c_str(), &made) == 0 &&
                 HostFileExists(pdf) && made.st_mtime >= source.st_mtime;
  if (!current) {
    unlink(pdf.c_str());
    unlink(emf.c_str());
    if (RunOffice(work, {"--convert-to", "pdf", VELMAR_BENCH_DOCUMENT}))
      RunOffice(work, {"--infilter=draw_pdf_import", "--convert-to", "emf", pdf});
  }
  if (HostFileExists(pdf) && FileSize(emf) > 0) {
    pages.metafiles.assign(kDocumentPages, emf);
    pages.pdf = pdf;
    pages.source = "bench-document.fodt through LibreOffice";
    return pages;
  }
  const char* committed[] = {"libreoffice-letter.emf", "libreoffice-mono.emf",
                             "libreoffice-drawing.emf"};
  for (int page = 0; page < kDocumentPages; ++page)
    pages.metafiles.push_back(std::string(VELMAR_EMF_FIXTURES) + "/" + committed[page % 3]);
  pages.source = "the tests' LibreOffice metafiles (no LibreOffice: no PDF for Ghostscript)";
  return pages;
}

// Runs `job` once for the bytes of `output`, then again until `seconds` went by (at least
// once more): pages per second over the repeated runs, each counted `pages` pages.
Measure MeasureRuns(const std::function<Run(const std::string&)>& job, const std::string& output,
                    const std::string& timed, int pages, double seconds) {
  Measure measure;
  Run single = job(output);
  if (!single.started || single.status != 0) return measure;
  measure.bytes = FileSize(output);
  int runs = 0;
  double elapsed = 0;
  long long peak = single.peakKilobytes;
  do {
    Run again = job(timed);
    if (!again.started || again.status != 0) return measure;
    elapsed += again.seconds;
    peak = std::max(peak, again.peakKilobytes);
    ++runs;
  } while (elapsed < seconds);
  unlink(timed.c_str());
  measure.ok = elapsed > 0;
  measure.pagesPerSecond = elapsed > 0 ? pages * runs / elapsed : 0;
  measure.peakMegabytes = static_cast<double>(peak) / 1024;
  return measure;
}

// Prints the document cases' rows; the count of goals missed and of cases failed are added to.
void RunDocumentCases(const BenchRequest& request, std::vector<std::string>* caseLines, int* missed,
                      int* failed) {
  DocumentPages pages = MakeDocumentPages(request.outputDirectory);
  Measure ghostscript;
  if (request.ghostscript && !pages.pdf.empty()) {
    auto job = [&](const std::string& output) {
      return RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ljet4", "-r600",
                         "-sOutputFile=" + output, pages.pdf},
                        false);
    };
    ghostscript = MeasureRuns(job, request.outputDirectory + "/document-gs.prn",
                              request.outputDirectory + "/gs-timed.prn", kDocumentPages,
                              request.seconds);
  }
  printf("\n%d-page document, %s:\n", kDocumentPages, pages.source.c_str());
  for (const DocumentCase& document : kDocumentCases) {
    auto job = [&](const std::string& output) {
      std::vector<std::string> command = {VELMAR_PRINT};
      command.insert(command.end(), pages.metafiles.begin(), pages.metafiles.end());
      command.insert(command.end(), {"--root", request.root, "-o", output});
      if (document.option) command.push_back(document.option);
      if (document.option && strcmp(document.option, "--pages-per-sheet") == 0)
        command.push_back("2");
      return RunProgram(command, false);
    };
    Measure ours = MeasureRuns(job, request.outputDirectory + "/document-" + document.name + ".prn",
                               request.outputDirectory + "/timed.prn", kDocumentPages,
                               request.seconds);
    if (!ours.ok) {
      printf("%-22s %-7s| printing failed\n", "document", document.name);
      caseLines->push_back(std::string("case page=document mode=") + document.name + " failed");
      ++*failed;
      continue;
    }
    bool compared = ghostscript.ok;
    double ratio = compared ? ours.pagesPerSecond / ghostscript.pagesPerSecond : 0;
    bool speed = ratio >= document.goal;
    *missed += compared && !speed;
    char gsSpeed[16] = "-", gsBytes[24] = "-", gsPeak[16] = "-", ratioText[16] = "-";
    if (compared) {
      snprintf(gsSpeed, sizeof gsSpeed, "%.2f", ghostscript.pagesPerSecond);
      snprintf(gsBytes, sizeof gsBytes, "%lld", ghostscript.bytes);
      snprintf(gsPeak, sizeof gsPeak, "%.1f", ghostscript.peakMegabytes);
      snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    }
    printf("%-22s %-7s| %8.2f %8s %-6s | %9lld %9s %-6s | %8.1f %8s %-6s  %sx gs (goal %gx)\n",
           document.description, document.name, ours.pagesPerSecond, gsSpeed, Goal(compared, speed),
           ours.bytes, gsBytes, "-", ours.peakMegabytes, gsPeak, "-", ratioText, document.goal);
    fflush(stdout);
    char line[320];
    snprintf(line, sizeof line,
             "case page=document mode=%s pages_per_second=%.3f bytes=%lld peak_mb=%.1f "
             "gs_pages_per_second=%s gs_bytes=%s gs_peak_mb=%s ratio=%s",
             document.name, ours.pagesPerSecond, ours.bytes, ours.peakMegabytes, gsSpeed, gsBytes,
             gsPeak, ratioText);
    caseLines->push_back(line);
  }
}

int RunBench(const char* self, const BenchRequest& request) {
  tools::DriverSetRequest install;
  install.root = request.root;
  install.model = tools::kModelNames[0];
  install.portFile = request.outputDirectory + "/port.prn";
  install.quiet = true;
  if (int status = tools::InstallDriverSet(kProgram, install)) return status;

  printf(
      "Printing on \"%s\", Letter at 600 dpi, about %g s a case; Ghostscript's ljet4 device "
      "at -r600 on the same images.\n\n",
      Utf16ToUtf8(tools::kModelNames[0]).c_str(), request.seconds);
  printf("%-22s %-7s| %8s %8s %-6s | %9s %9s %-6s | %8s %8s %-6s\n", "page", "mode", "pages/s",
         "gs", "goal", "bytes", "gs", "goal", "peak MB", "gs", "goal");
  double memoryLimit = kBandBudgetMegabytes + kAllowanceMegabytes;
  int missed = 0, failed = 0;
  // A line per case for programs comparing runs, printed after the table.
  std::vector<std::string> caseLines;
  for (const BenchPageInfo& page : tools::kBenchPages) {
    Measure ghostscript;
    bool ghostscriptRun = false;
    for (const GraphicsMode& mode : kGraphicsModes) {
      CaseResult result =
          MeasureVelmar(self, page, mode, request.root, request.outputDirectory, request.seconds);
      if (!result.velmar.ok) {
        printf("%-22s %-7s| printing failed (see above)\n", page.description, mode.name);
        caseLines.push_back(std::string("case page=") + page.name + " mode=" + mode.name +
                            " failed");
        ++failed;
        continue;
      }
      if (request.ghostscript && !ghostscriptRun) {
        ghostscript = MeasureGhostscript(page, result, request.outputDirectory, request.seconds);
        ghostscriptRun = true;
      }
      const Measure& ours = result.velmar;
      bool compared = ghostscript.ok;
      bool speed = ours.pagesPerSecond >= ghostscript.pagesPerSecond;
      bool bytes = ours.bytes < ghostscript.bytes;
      bool memoryKnown = ours.peakMegabytes >= 0;
      bool memory = ours.peakMegabytes <= memoryLimit;
      missed += (compared && !speed) + (compared && !bytes) + (memoryKnown && !memory);
      char gsSpeed[16] = "-", gsBytes[24] = "-", gsPeak[16] = "-", peak[16] = "?";
      if (compared) {
        snprintf(gsSpeed, sizeof gsSpeed, "%.2f", ghostscript.pagesPerSecond);
        snprintf(gsBytes, sizeof gsBytes, "%lld", ghostscript.bytes);
        if (ghostscript.peakMegabytes >= 0)
          snprintf(gsPeak, sizeof gsPeak, "%.1f", ghostscript.peakMegabytes);
      }
      if (memoryKnown) snprintf(peak, sizeof peak, "%.1f", ours.peakMegabytes);
      printf("%-22s %-7s| %8.2f %8s %-6s | %9lld %9s %-6s | %8s %8s %-6s\n", page.description,
             mode.name, ours.pagesPerSecond, gsSpeed, Goal(compared, speed), ours.bytes, gsBytes,
             Goal(compared, bytes), peak, gsPeak, Goal(memoryKnown, memory));
      fflush(stdout);
      // Unknown figures are "-".
      char line[320];
      snprintf(line, sizeof line,
               "case page=%s mode=%s pages_per_second=%.3f bytes=%lld peak_mb=%s "
               "gs_pages_per_second=%s gs_bytes=%s gs_peak_mb=%s",
               page.name, mode.name, ours.pagesPerSecond, ours.bytes, memoryKnown ? peak : "-",
               gsSpeed, gsBytes, gsPeak);
      caseLines.push_back(line);
    }
  }
  RunDocumentCases(request, &caseLines, &missed, &failed);
  printf(
      "\n"
      "pages/s: pages of one document per second, from the device context's creation to the\n"
      "  port's last byte (Ghostscript: its whole run, start-up included, over as many pages).\n"
      "bytes: the port bytes of a one-page job (Ghostscript: its output file for one page).\n"
      "peak MB: the printing process's peak resident size beyond what it held with the\n"
      "  source image in memory, over both jobs; goal: at most the %g MB band budget plus\n"
      "  %g MB (Ghostscript: its whole peak resident size, for comparison only).\n"
      "Modes: raster renders each page into band bitmaps (iGraphicsMode 0); vector sends the\n"
      "  drawing calls as HP-GL/2 and PCL (iGraphicsMode 1).\n"
      "The photo goes to both as the 8-bit grey image; each halftones it its own way.\n"
      "Document: the print command's whole run on the %d metafiles, start-up, the driver's\n"
      "  finishing and the player's imposed job included, against Ghostscript's whole run on\n"
      "  the PDF; peak MB is the print command's whole peak resident size, with no goal.\n"
      "Port files and Ghostscript's output: %s\n",
      kBandBudgetMegabytes, kAllowanceMegabytes, kDocumentPages, request.outputDirectory.c_str());
  if (!request.ghostscript) printf("Ghostscript was not run (--no-ghostscript).\n");
  printf("%d goal(s) missed, %d case(s) failed.\n", missed, failed);
  printf("\nThe cases, a line each (\"-\": not measured):\n");
  for (const std::string& line : caseLines) printf("%s\n", line.c_str());
  return failed ? 1 : 0;
}

constexpr char kHelp[] =
    "usage: ./velmar bench [--seconds S] [--no-ghostscript]\n"
    "Prints three generated 600-dpi Letter pages in each graphics mode on the driver set and\n"
    "with Ghostscript's ljet4 device, and tables pages per second, port bytes per page and peak\n"
    "memory side by side; then a ten-page document of LibreOffice metafiles through the print\n"
    "command, one and two pages a sheet and as a booklet, beside Ghostscript on its PDF.\n"
    "  --seconds S        how long each case prints for its speed (default 2)\n"
    "  --no-ghostscript   leave the comparison out\n";

int Usage(const char* problem) {
  fprintf(stderr, "%s: %s\n%s", kProgram, problem, kHelp);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  BenchRequest bench;
  CaseRequest single;
  bool caseMode = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      fputs(kHelp, stdout);
      return 0;
    }
    if (option == "--no-ghostscript") {
      bench.ghostscript = false;
      continue;
    }
    if (i + 1 >= argc) return Usage(("no value after " + option).c_str());
    std::string value = argv[++i];
    if (option == "--case") {
      if (i + 1 >= argc) return Usage("--case takes a page and a mode");
      single.page = tools::FindBenchPage(value);
      single.mode = FindGraphicsMode(argv[++i]);
      if (!single.page || !single.mode) return Usage("unknown page or mode");
      caseMode = true;
    } else if (option == "--root") {
      bench.root = single.root = value;
    } else if (option == "--out-dir") {
      bench.outputDirectory = single.outputDirectory = value;
    } else if (option == "--seconds") {
      char* end = nullptr;
      double seconds = strtod(value.c_str(), &end);
      if (value.empty() || *end || !(seconds >= 0) || seconds > 600)
        return Usage("the seconds are a number from 0 to 600");
      bench.seconds = single.seconds = seconds;
    } else {
      return Usage(("unknown option " + option).c_str());
    }
  }
  if (bench.root.empty() || bench.outputDirectory.empty())
    return Usage("the root and the output directory are needed (--root DIR --out-dir DIR)");
  // The port and Ghostscript are given absolute paths.
  char resolved[PATH_MAX];
  MakeDirectories(bench.outputDirectory);
  if (!realpath(bench.outputDirectory.c_str(), resolved))
    return Fail("cannot use the output directory " + bench.outputDirectory);
  bench.outputDirectory = single.outputDirectory = resolved;
  if (caseMode) return RunCase(single);
  return RunBench("/proc/self/exe", bench);
}
