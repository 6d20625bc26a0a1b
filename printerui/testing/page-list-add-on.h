// The tests' stand-in for the page-list add-on (VelmarZU.DLL beside VelmarU, module id 5151),
// whose document part holds the user-defined page lists, the chapter pages and the printer's name
// and whose printer part holds the trays' paper assignment. It is not part of the driver set: a
// test links the built module into its root's driver directory before the printer's driver
// instance is built.
#ifndef VELMAR_PRINTERUI_TESTING_PAGE_LIST_ADD_ON_H
#define VELMAR_PRINTERUI_TESTING_PAGE_LIST_ADD_ON_H

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include <platform/testing.h>

namespace page_list_add_on {

inline constexpr ULONG_PTR kModuleId = 5151;
// The document part reaches past the printer's name (128 bytes from byte 1752).
inline constexpr ULONG_PTR kDocumentPartBytes = 1880;
// The printer part: the assignment's ten bytes from byte 1, and room after it.
inline constexpr ULONG_PTR kPrinterPartBytes = 16;

inline constexpr char16_t kModulePath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarZU.DLL";

// Links the built stand-in (its host path) into the root's driver directory; false when that
// fails.
inline bool Install(const char* builtModule) {
  std::string target = platform::testing::HostPathOf(kModulePath);
  mkdir(target.substr(0, target.rfind('/')).c_str(), 0755);
  unlink(target.c_str());
  return symlink(builtModule, target.c_str()) == 0;
}

}  // namespace page_list_add_on

#endif
