// The benchmark's pages, drawn by program so that every run prints the same bits: a page of
// text-like raster, a continuous-tone photo and a nearly white page, each as large as the
// printable area it is given.
#ifndef VELMAR_TOOLS_BENCH_PAGES_H
#define VELMAR_TOOLS_BENCH_PAGES_H

#include <string>

#include "tools/pnm-image.h"

namespace tools {

enum class BenchPage { Text, Photo, NearlyWhite };

struct BenchPageInfo {
  BenchPage page;
  const char* name;         // the page's name on the command line and in file names
  const char* description;  // what the page holds, for the benchmark's table
};
inline constexpr int kBenchPageCount = 3;
extern const BenchPageInfo kBenchPages[kBenchPageCount];

// The page's entry, or null when `name` names none.
const BenchPageInfo* FindBenchPage(const std::string& name);

// Draws a page of `width` by `height` pixels at 600 dots per inch. Text and the nearly white
// page are bitmaps (1 for black); the photo is a greymap (0 black to 255 white) that the printing
// path halftones. The same arguments always give the same samples.
PnmImage DrawBenchPage(BenchPage page, int width, int height);

// The image as a raw PBM (P4), PGM (P5) or PPM (P6) file, the form another program reads it in.
std::string WritePnmImage(const PnmImage& image);

}  // namespace tools

#endif
