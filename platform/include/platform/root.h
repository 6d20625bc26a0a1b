// The platform root: the host directory that holds one machine (drive_c/ for C:\, the registry
// database) and the mapping of Windows paths onto it. Every process works on one root, which it
// hands to its child processes through an environment variable.
#ifndef VELMAR_PLATFORM_ROOT_H
#define VELMAR_PLATFORM_ROOT_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <string_view>

namespace platform {

// The environment variable that names the root for a process and its children.
inline constexpr char kRootVariable[] = "VELMAR_ROOT";

inline constexpr char16_t kWindowsDirectory[] = u"C:\\WINDOWS";
inline constexpr char16_t kSystemDirectory[] = u"C:\\WINDOWS\\system32";
inline constexpr char16_t kPrinterDriverDirectory[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";

// Lays out a machine in hostDirectory (created when missing): the Windows directory tree on C:.
// Returns false with a message in *error when the directory cannot be made.
bool CreateRoot(const std::string& hostDirectory, std::string* error);

// Makes hostDirectory, which must exist, the root of this process and of the processes it starts.
bool OpenRoot(const std::string& hostDirectory, std::string* error);

// The root of this process: the one opened, else the one the variable names; empty when none.
std::string RootDirectory();

// A Windows path resolved against the root. `error` is ERROR_SUCCESS or the error number that a
// file service reports for the path. `windowsPath` is the full, normalised Windows path;
// `hostPath` is the host file it stands for, each existing component in the case it has on disk.
struct MappedPath {
  DWORD error = ERROR_SUCCESS;
  std::u16string windowsPath;
  std::string hostPath;
};

// Normalises a Windows path the way GetFullPathNameW does: relative paths against the current
// directory, drive-relative and rooted forms, '/' read as '\', "." and ".." folded (never above a
// drive's root), trailing dots and spaces of a component dropped, "\SystemRoot" read as the
// Windows directory. Keeps a trailing backslash. Returns false with *error set for forms the
// platform does not serve (network paths) or an empty path.
bool NormalizeWindowsPath(std::u16string_view path, std::u16string* full, DWORD* error);

// Normalises and maps a path for a file service: checks the characters and lengths a file name
// may have, then finds each component case-insensitively on the host.
MappedPath MapWindowsPath(std::u16string_view path);

// The Windows path of a host file inside the root; empty when the file is outside it.
std::u16string WindowsPathFromHostPath(const std::string& hostPath);

}  // namespace platform
#endif  // RC_INVOKED

#endif
