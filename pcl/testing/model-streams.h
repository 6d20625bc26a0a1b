// The bytes the model's scripts give a default job, written out command by command: the job
// header of set 0, the page start of set 2 (first and later pages), the page end of set 3 and the
// job end of set 1, and a whole job of empty pages as job and page control put them together.
// Shared by the tests of the scripts, of job control and of a job printed through the spooler.
#ifndef VELMAR_PCL_TESTING_MODEL_STREAMS_H
#define VELMAR_PCL_TESTING_MODEL_STREAMS_H

#include <string>

namespace model_streams {

// The duplex lines of the job header for iDuplex 0 and 1.
inline const std::string kSimplex = "@PJL SET DUPLEX=OFF\r\n";
inline const std::string kLongEdgeDuplex = "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n";

// Steps 3-21 of the job start for a default job, from raw mode; `duplex`, `outbin` and `qty` are
// the lines of steps 10, 17 and 18.
inline std::string ExpectedJobStart(const std::string& duplex, const std::string& qty,
                                    const std::string& outbin = "") {
  return "\x1b%-12345X"
         "@PJL COMMENT QPJL,WINNT4.0,PCL5E,1.3.0.0,GRAYSCALE\r\n"
         "@PJL COMMENT OTHER=\"03000101000000000001000100000000\"\r\n"
         "@PJL SET HOSTCHARSET=\"iso-8859-1\"\r\n"
         "@PJL SET DISPCHARSET=\"iso-8859-1\"\r\n"
         "@PJL SET TABPOSITION=OFF\r\n"
         "@PJL SET TABSTOCKSHIFTPRINT=OFF\r\n"
         "@PJL SET ORIENTATION=PORTRAIT\r\n" +
         duplex +
         "@PJL SET SMOOTHING=OFF\r\n"
         "@PJL SET RESOLUTION=600\r\n"
         "@PJL SET BITSPERDOT=1\r\n"
         "@PJL SET EDGETOEDGE=NO\r\n"
         "@PJL SET STAPLE=OFF\r\n"
         "@PJL SET PUNCH=OFF\r\n"
         "@PJL SET FOLD=OFF\r\n" +
         outbin + qty +
         "@PJL SET AUTOTRAYCHANGE=ON\r\n"
         "@PJL SET JOBOFFSET=OFF\r\n"
         "@PJL SET ECONOMODE=OFF\r\n"
         "@PJL SET MEDIATYPE = PLAINORRECYCLED\r\n"
         "@PJL ENTER LANGUAGE=PCL\n"
         "\x1b"
         "E";
}

// The page start of a default letter page at 600 dpi, from PCL; `copies` is the copies command
// of step 4. It ends in HP-GL/2.
inline std::string ExpectedFirstPageStart(const std::string& copies) {
  return "\x1b&u600D"
         "\x1b%0B"
         "INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,25"
         "UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TD1LO21TR0CF2"
         "\x1b%0A" +
         copies +
         "\x1b&l2A"
         "\x1b&l7H"
         "\x1b&l0o6D\x1b&l1E"
         "\x1b*t600R"
         "\x1b*v1onT"
         // printable 4800 x 6400 pixels: (4801 x 60) / 5 and (6401 x 60) / 5 tenths of a decipoint
         "\x1b*pxY\x1b*c5761.2x7681.2yT"
         "\x1b%0B"
         "SC0,1.693333,0,-1.693333,2IR0,100,0,100;";
}

// A later page with the settings of the page before, from PCL: only the copies, the orientation
// and the edge-to-edge commands (steps 4 and 8).
inline std::string ExpectedLaterPageStart(const std::string& copies) {
  return copies + "\x1b&l0o6D\x1b&l1E";
}

inline const std::string kPageEnd = "\f";
// The universal exit, once: the script writes it in raw mode, with no language switch before it.
inline const std::string kJobEnd = "\x1b%-12345X";

// A job of `pages` empty pages (at least one) with iMacroMode 0: the job header, raster graphics
// following the page's orientation, then for each page its start, source transparent and
// pattern opaque, and its end; then the job end.
inline std::string ExpectedEmptyPagesJob(const std::string& jobStart, const std::string& copies,
                                         int pages) {
  const std::string sourceTransparent = "\x1b*v0n1O";
  std::string job = jobStart + "\x1b*r0F" + ExpectedFirstPageStart(copies) + "\x1b%0A" +
                    sourceTransparent + kPageEnd;
  for (int page = 1; page < pages; ++page)
    job += ExpectedLaterPageStart(copies) + sourceTransparent + kPageEnd;
  return job + kJobEnd;
}

}  // namespace model_streams

#endif
