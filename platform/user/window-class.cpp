// Window classes: registration, lookup (the instance's own class, then a global one, then a
// system class; names compared case-insensitively), their values, and the atom table that class
// names and registered messages share.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include <platform/fault-injection.h>
#include <platform/text.h>
#include <platform/user.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

// Guarded by LockUser().
std::vector<std::shared_ptr<WindowClass>> classes;  // in registration order
// Names are only ever appended, so a name's position, and with it its atom, stays fixed for the
// life of the process. Removing or reordering entries would change atoms already handed out as
// class atoms and message numbers. The first name gets 0xC000, the third 0xC002.
std::vector<std::u16string> atomNames;              // atom 0xC000 + i
bool systemClassesRegistered = false;

constexpr ATOM kFirstStringAtom = 0xC000;

// A string atom (0xC000-0xFFFF) of a name, added when `add`; 0 when absent or the table is full.
ATOM StringAtomLocked(std::u16string_view name, bool add) {
  for (size_t i = 0; i < atomNames.size(); ++i)
    if (EqualNoCase(atomNames[i], name)) return ATOM(kFirstStringAtom + i);
  // The table holds 0x10000 - 0xC000 = 16384 names; one more would wrap around when narrowed to a
  // 16-bit ATOM. A name already present is found above, so it still gets its atom when the table
  // is full.
  if (!add || atomNames.size() >= 0x10000 - kFirstStringAtom) return 0;
  atomNames.emplace_back(name);
  return ATOM(kFirstStringAtom + atomNames.size() - 1);
}

// "#123": the integer atom 123; 0 for any other text.
ATOM IntegerAtomOf(std::u16string_view name) {
  if (name.size() < 2 || name[0] != u'#') return 0;
  unsigned value = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    // The bound on value is tested before the multiplication, so value never exceeds 0xFFFF * 10 +
    // 9 = 655359 and a long run of digits cannot overflow it.
    if (name[i] < u'0' || name[i] > u'9' || value > 0xFFFF) return 0;
    value = value * 10 + (name[i] - u'0');
  }
  // Text outside 1 to 0xBFFF is no integer atom: "#0" and "#49152" both give 0, and NameAtomLocked
  // then treats them as ordinary names with string atoms.
  return value > 0 && value < kFirstStringAtom ? ATOM(value) : 0;
}

ATOM AtomOfLocked(LPCWSTR name, bool add) {
  if (IS_INTRESOURCE(name)) return ATOM(reinterpret_cast<ULONG_PTR>(name));
  return NameAtomLocked(name, add);
}

// A class is matched by atom when the name is an atom or has the "#123" form, so MAKEINTATOM(123)
// and "#123" find the same class. Other text is compared with the stored name, ignoring case.
bool Matches(const WindowClass& windowClass, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return windowClass.atom == ATOM(reinterpret_cast<ULONG_PTR>(name));
  if (ATOM atom = IntegerAtomOf(name)) return windowClass.atom == atom;
  return EqualNoCase(windowClass.name, name);
}

// Declared ahead because the two functions call each other: RegisterLocked brings in the system
// classes first, and they are registered through RegisterLocked.
void RegisterSystemClassesLocked();

// Adds one class to the list and returns its atom, or returns 0 with the last error set. The
// caller holds the user lock. The record is appended only once it is complete, so a failure leaves
// no partial class in the list.
ATOM RegisterLocked(const WNDCLASSEXW& description, bool system) {
  if (!description.lpfnWndProc || !description.lpszClassName || description.cbClsExtra < 0 ||
      description.cbWndExtra < 0 || description.cbClsExtra > 0x10000 ||
      description.cbWndExtra > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Skipped for system classes, because those calls come from RegisterSystemClassesLocked itself.
  if (!system) RegisterSystemClassesLocked();
  bool global = (description.style & CS_GLOBALCLASS) != 0;
  for (const auto& existing : classes) {
    // System classes are passed over, so a program may register its own class under a system
    // class's name; FindClassLocked then prefers it.
    if (existing->system || !Matches(*existing, description.lpszClassName)) continue;
    bool existingGlobal = (existing->style & CS_GLOBALCLASS) != 0;
    // One instance cannot hold two classes of the same name, whether global or not. Different
    // instances clash only when both classes are global: A's local "View" and B's local "View"
    // coexist, but two global ones do not.
    if (existing->instance == description.hInstance || (global && existingGlobal)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  // Comes after the parameter and duplicate checks, so an injected failure replaces only a
  // registration that passed them. System classes are exempt.
  if (!system && InjectedFault(FaultSite::ClassRegistration)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto windowClass = std::make_shared<WindowClass>();
  if (IS_INTRESOURCE(description.lpszClassName)) {
    windowClass->atom = AtomOfLocked(description.lpszClassName, false);
    // A class registered by number gets a printable name, so GetClassNameW has text to return:
    // atom 123 becomes "#123".
    windowClass->name = u"#" + Utf8ToUtf16(std::to_string(windowClass->atom));
  } else {
    windowClass->name = description.lpszClassName;
    // The text "#123" yields integer atom 123 here and takes no place in the atom table; other
    // names are added to it or reuse the atom they already have.
    windowClass->atom = NameAtomLocked(windowClass->name, true);
  }
  if (!windowClass->atom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  windowClass->style = description.style;
  windowClass->procedure = description.lpfnWndProc;
  windowClass->instance = description.hInstance;
  windowClass->icon = description.hIcon;
  windowClass->smallIcon = description.hIconSm;
  windowClass->cursor = description.hCursor;
  windowClass->background = description.hbrBackground;
  // A menu name is kept either as a number or as copied text. A null pointer counts as a number,
  // giving menuId 0, which together with an empty menuName means that the class has no menu.
  if (IS_INTRESOURCE(description.lpszMenuName))
    windowClass->menuId = WORD(reinterpret_cast<ULONG_PTR>(description.lpszMenuName));
  else
    windowClass->menuName = description.lpszMenuName;
  windowClass->windowExtraBytes = description.cbWndExtra;
  windowClass->extraBytes.assign(size_t(description.cbClsExtra), 0);
  windowClass->system = system;
  classes.push_back(windowClass);
  return windowClass->atom;
}

// The system's classes, registered through the one path every class takes.
void RegisterSystemClassesLocked() {
  if (systemClassesRegistered) return;
  // Set before the tables are walked, so the work is done at most once and any nested call returns
  // at once.
  systemClassesRegistered = true;
  struct Table {
    const SystemClass* rows;
    size_t count;
  };
  const Table tables[] = {{kSystemClasses, kSystemClassCount},
                          {kCommonControlClasses, kCommonControlClassCount}};
  for (const Table& table : tables) {
    for (size_t i = 0; i < table.count; ++i) {
      const SystemClass& row = table.rows[i];
      WNDCLASSEXW description{};
      description.cbSize = sizeof description;
      // No instance is set, so hInstance stays null. FindClassLocked recognises these rows by the
      // system flag, which it tests before the global style.
      description.style = row.style | CS_GLOBALCLASS;
      description.lpfnWndProc = row.procedure;
      description.cbWndExtra = row.windowExtraBytes;
      if (row.cursor) description.hCursor = LoadCursorW(nullptr, row.cursor);
      // The row holds a colour index plus one, which WNDCLASSEXW accepts in place of a brush
      // handle; 0 becomes a null brush.
      description.hbrBackground = reinterpret_cast<HBRUSH>(row.background);
      description.lpszClassName = row.name;
      RegisterLocked(description, true);
    }
  }
}

std::shared_ptr<WindowClass> FindForInfoLocked(HINSTANCE instance, LPCWSTR name) {
  std::shared_ptr<WindowClass> found = FindClassLocked(name, instance);
  if (!found) SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return found;
}

}  // namespace

// The integer form is tried first, so "#123" never takes a string atom through this path. Empty
// text has no atom.
ATOM NameAtomLocked(std::u16string_view name, bool add) {
  if (ATOM atom = IntegerAtomOf(name)) return atom;
  if (name.empty()) return 0;
  return StringAtomLocked(name, add);
}

// Returns a shared pointer, so a class found here stays alive in the caller's hands even if it is
// unregistered later. The caller holds the user lock. A null name finds nothing.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  RegisterSystemClassesLocked();
  // The instance's own class, then a global class, then a system class.
  for (const auto& c : classes)
    if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && Matches(*c, name))
      return c;
  // Each rank needs its own pass over the list: in a single pass the order of registration, not
  // the rank, would decide between classes of the same name.
  for (const auto& c : classes)
    if (!c->system && (c->style & CS_GLOBALCLASS) && Matches(*c, name)) return c;
  for (const auto& c : classes)
    if (c->system && Matches(*c, name)) return c;
  return nullptr;
}

size_t RegisteredClassCount() {
  auto lock = LockUser();
  return static_cast<size_t>(
      std::count_if(classes.begin(), classes.end(), [](const auto& c) { return !c->system; }));
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

// A structure of any other size is refused before its remaining fields are read.
extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpWndClass) {
  if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto lock = LockUser();
  return RegisterLocked(*lpWndClass, false);
}

// Widens the description to the extended form with a null small icon, so both entry points share
// RegisterLocked's checks.
extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW description{sizeof(WNDCLASSEXW),       lpWndClass->style,
                          lpWndClass->lpfnWndProc,   lpWndClass->cbClsExtra,
                          lpWndClass->cbWndExtra,    lpWndClass->hInstance,
                          lpWndClass->hIcon,         lpWndClass->hCursor,
                          lpWndClass->hbrBackground, lpWndClass->lpszMenuName,
                          lpWndClass->lpszClassName, nullptr};
  auto lock = LockUser();
  return RegisterLocked(description, false);
}

extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  auto lock = LockUser();
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    const WindowClass& c = **it;
    // The instance must match exactly, even for a global class that other instances can find.
    // System classes cannot be unregistered.
    if (c.system || c.instance != hInstance || !lpClassName || !Matches(c, lpClassName)) continue;
    // The count is raised by CreateWindowExW and lowered by FreeWindow, so the class can go only
    // after its last window has been freed.
    if (c.windows) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    // The name stays in the atom table, so registering it again later yields the same atom.
    classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

extern "C" BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass,
                                       LPWNDCLASSEXW lpwcx) {
  if (!lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = LockUser();
  std::shared_ptr<WindowClass> c = FindForInfoLocked(hInstance, lpszClass);
  if (!c) return FALSE;
  lpwcx->cbSize = sizeof(WNDCLASSEXW);
  lpwcx->style = c->style;
  lpwcx->lpfnWndProc = c->procedure;
  lpwcx->cbClsExtra = int(c->extraBytes.size());
  lpwcx->cbWndExtra = c->windowExtraBytes;
  lpwcx->hInstance = c->instance;
  lpwcx->hIcon = c->icon;
  lpwcx->hCursor = c->cursor;
  lpwcx->hbrBackground = c->background;
  // This pointer and lpszClassName below point into the class record, not to copies, so they are
  // good only while the class stays registered.
  lpwcx->lpszMenuName = c->menuName.empty() ? MAKEINTRESOURCEW(c->menuId) : c->menuName.c_str();
  lpwcx->lpszClassName = c->name.c_str();
  lpwcx->hIconSm = c->smallIcon;
  // The class atom serves as the TRUE result, since no registered class has atom 0.
  return c->atom;
}

extern "C" BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName,
                                     LPWNDCLASSW lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WNDCLASSEXW ex{};
  // Called without the lock, which GetClassInfoExW takes itself. It does not read cbSize, so the
  // zeroed structure is enough.
  BOOL atom = GetClassInfoExW(hInstance, lpClassName, &ex);
  if (!atom) return FALSE;
  *lpWndClass = WNDCLASSW{ex.style,        ex.lpfnWndProc,  ex.cbClsExtra, ex.cbWndExtra,
                          ex.hInstance,    ex.hIcon,        ex.hCursor,    ex.hbrBackground,
                          ex.lpszMenuName, ex.lpszClassName};
  return atom;
}

extern "C" int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpClassName || nMaxCount <= 0) {
    // For a bad handle CheckWindow has already set the last error, which must not be overwritten
    // here.
    if (window) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto lock = LockUser();
  const std::u16string& name = window->windowClass->name;
  // One place is kept for the terminator: "Button" with nMaxCount 4 is copied as "But" and 3 is
  // returned.
  int count = std::min<int>(int(name.size()), nMaxCount - 1);
  std::copy(name.begin(), name.begin() + count, lpClassName);
  lpClassName[count] = 0;
  return count;
}

namespace {

// The class value at an index: a slot of the class's extra bytes for index >= 0.
bool ClassValue(const WindowClass& c, int index, LONG_PTR* value) {
  // The named indexes are all negative, so they cannot collide with byte offsets into the extra
  // bytes, which start at 0.
  switch (index) {
    case GCW_ATOM:
      *value = c.atom;
      return true;
    case GCL_STYLE:
      *value = LONG_PTR(c.style);
      return true;
    case GCLP_WNDPROC:
      *value = reinterpret_cast<LONG_PTR>(c.procedure);
      return true;
    case GCL_CBWNDEXTRA:
      *value = c.windowExtraBytes;
      return true;
    case GCL_CBCLSEXTRA:
      *value = LONG_PTR(c.extraBytes.size());
      return true;
    case GCLP_HMODULE:
      *value = reinterpret_cast<LONG_PTR>(c.instance);
      return true;
    case GCLP_HICON:
      *value = reinterpret_cast<LONG_PTR>(c.icon);
      return true;
    case GCLP_HICONSM:
      *value = reinterpret_cast<LONG_PTR>(c.smallIcon);
      return true;
    case GCLP_HCURSOR:
      *value = reinterpret_cast<LONG_PTR>(c.cursor);
      return true;
    case GCLP_HBRBACKGROUND:
      *value = reinterpret_cast<LONG_PTR>(c.background);
      return true;
    case GCLP_MENUNAME:
      *value = c.menuName.empty() ? LONG_PTR(c.menuId)
                                  : reinterpret_cast<LONG_PTR>(c.menuName.c_str());
      return true;
  }
  // The whole LONG_PTR must fit. With 8 extra bytes and an 8-byte LONG_PTR, index 0 is accepted (0
  // + 8 = 8) and index 1 is refused. Unknown negative indexes end here too.
  if (index < 0 || size_t(index) + sizeof(LONG_PTR) > c.extraBytes.size()) return false;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  std::memcpy(value, c.extraBytes.data() + index, sizeof(LONG_PTR));
  return true;
}

}  // namespace

extern "C" ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return 0;
  auto lock = LockUser();
  LONG_PTR value = 0;
  if (!ClassValue(*window->windowClass, nIndex, &value)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return ULONG_PTR(value);
}

extern "C" ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return 0;
  auto lock = LockUser();
  WindowClass& c = *window->windowClass;
  LONG_PTR old = 0;
  // Reading the old value also validates the index, which the default branch below relies on for
  // its bounds. The atom, both sizes and the menu name can be read but not changed.
  if (!ClassValue(c, nIndex, &old) || nIndex == GCW_ATOM || nIndex == GCL_CBWNDEXTRA ||
      nIndex == GCL_CBCLSEXTRA || nIndex == GCLP_MENUNAME) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  switch (nIndex) {
    case GCL_STYLE:
      c.style = UINT(dwNewLong);
      break;
    case GCLP_WNDPROC:
      // Affects only windows created afterwards, because CreateWindowExW copies the procedure into
      // each window.
      c.procedure = reinterpret_cast<WNDPROC>(dwNewLong);
      break;
    case GCLP_HMODULE:
      // The instance takes part in FindClassLocked and UnregisterClassW, so changing it changes
      // who can find and remove the class.
      c.instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      break;
    case GCLP_HICON:
      c.icon = reinterpret_cast<HICON>(dwNewLong);
      break;
    case GCLP_HICONSM:
      c.smallIcon = reinterpret_cast<HICON>(dwNewLong);
      break;
    case GCLP_HCURSOR:
      c.cursor = reinterpret_cast<HCURSOR>(dwNewLong);
      break;
    case GCLP_HBRBACKGROUND:
      c.background = reinterpret_cast<HBRUSH>(dwNewLong);
      break;
    default:
      std::memcpy(c.extraBytes.data() + nIndex, &dwNewLong, sizeof dwNewLong);
  }
  // An old value of 0 looks like a failure, so the last error is cleared to let the caller tell
  // them apart.
  SetLastError(0);
  return ULONG_PTR(old);
}

// The same text, in any case, gives the same number each time. The table is shared with class
// names, so a message named like a registered class gets that class's atom.
extern "C" UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
  if (!lpString || !*lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto lock = LockUser();
  // Registered messages take string atoms only (0xC000-0xFFFF), "#123" included.
  ATOM atom = StringAtomLocked(lpString, true);
  if (!atom) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return atom;
}
