// The windows a script finds: by class, id, text and owner, and the tree under a window.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include <platform/text.h>

#include "user/dialog-private.h"
#include "user/script-private.h"

namespace platform::user {
namespace {

// Finds windows for a script, and describes windows and dialog templates as plain values.
// FindWindows takes the top-level windows that CollectTopLevel gathers into the vector behind its
// LPARAM, walks each with CollectDescendants and keeps what passes Matches; FindControl walks a
// single window the same way. WindowTree takes a snapshot of such a hierarchy, which
// DescribeWindowTree prints through DescribeNode. The template functions read a module's dialog
// template instead and need no window.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// The window's descendants, each followed by its own, in z-order.
void CollectDescendants(HWND window, std::vector<HWND>* windows, int depth = 0) {
  // Bounds the recursion: children found at depths 0 to 64 are taken, deeper ones left out.
  if (depth > 64) return;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    windows->push_back(child);
    CollectDescendants(child, windows, depth + 1);
  }
}

// A field at its neutral value tests nothing: an empty class, a negative id, matchText false, a
// null owner. matchText is separate so that an empty text can be asked for. GetParent gives a
// popup's owner but a child's parent, so controls directly inside the owner window pass too.
bool Matches(HWND window, const WindowQuery& query) {
  if (!query.className.empty() && !EqualNoCase(ClassNameOf(window), query.className)) return false;
  if (query.id >= 0 && GetDlgCtrlIdOf(window) != query.id) return false;
  if (query.matchText && WindowTextOf(window) != query.text) return false;
  if (query.owner && GetParent(window) != query.owner) return false;
  return true;
}

}  // namespace

std::u16string WindowTextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  // GetWindowTextLengthW can overstate the length, so the buffer has room for it and the closing
  // null, then is cut to what was copied: "OK" takes 3, then 2.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

std::u16string ClassNameOf(HWND window) {
  WCHAR name[256] = {};
  int length = GetClassNameW(window, name, 256);
  return std::u16string(name, static_cast<size_t>(std::max(length, 0)));
}

int GetDlgCtrlIdOf(HWND window) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)
             ? static_cast<int>(GetWindowLongPtrW(window, GWLP_ID))
             : 0;
}

std::vector<HWND> FindWindows(const WindowQuery& query) {
  std::vector<HWND> topLevel, found;
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&topLevel));
  for (HWND window : topLevel) {
    // The window itself heads the list, so a top-level window can match as well as its
    // descendants.
    std::vector<HWND> tree{window};
    CollectDescendants(window, &tree);
    for (HWND candidate : tree)
      if (Matches(candidate, query)) found.push_back(candidate);
  }
  return found;
}

HWND FindControl(HWND window, int id) {
  std::vector<HWND> descendants;
  CollectDescendants(window, &descendants);
  HWND hidden = nullptr;
  for (HWND candidate : descendants) {
    if (GetDlgCtrlIdOf(candidate) != id) continue;
    // An id can occur more than once among the descendants, so a visible match wins and the first
    // hidden one is the fallback. IsWindowVisible asks the ancestors too: a control in a hidden
    // page counts as hidden.
    if (IsWindowVisible(candidate)) return candidate;
    if (!hidden) hidden = candidate;
  }
  return hidden;
}

WindowNode WindowTree(HWND window) {
  WindowNode node;
  node.window = window;
  node.className = ClassNameOf(window);
  node.text = WindowTextOf(window);
  node.id = GetDlgCtrlIdOf(window);
  node.style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  node.exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  GetWindowRect(window, &node.rect);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    node.children.push_back(WindowTree(child));
  return node;
}

namespace {

void DescribeNode(const WindowNode& node, int depth, std::string* out) {
  char numbers[160];
  snprintf(numbers, sizeof numbers, " style=0x%08X exstyle=0x%08X rect=(%d,%d)-(%d,%d)\n",
           static_cast<unsigned>(node.style), static_cast<unsigned>(node.exStyle),
           static_cast<int>(node.rect.left), static_cast<int>(node.rect.top),
           static_cast<int>(node.rect.right), static_cast<int>(node.rect.bottom));
  std::string text;
  for (char c : Utf16ToUtf8(node.text)) {
    // The same two escapes as in a script's text. Going byte by byte works because UTF-8 uses
    // neither byte inside a longer character.
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  *out += std::string(static_cast<size_t>(depth) * 2, ' ') + Utf16ToUtf8(node.className) +
          " id=" + std::to_string(node.id) + " \"" + text + "\"" + numbers;
  for (const WindowNode& child : node.children) DescribeNode(child, depth + 1, out);
}

}  // namespace

bool ReadDialogTemplate(HINSTANCE module, LPCWSTR templateName, DialogTemplateInfo* info) {
  std::optional<DialogTemplate> dialog = LoadDialogTemplate(module, templateName);
  // On failure `info` keeps what it held; on success it is reset first, so items do not add to an
  // earlier call's.
  if (!dialog) return false;
  *info = DialogTemplateInfo{};
  info->extended = dialog->extended;
  info->style = dialog->style;
  info->extendedStyle = dialog->extendedStyle;
  info->x = dialog->x;
  info->y = dialog->y;
  info->cx = dialog->cx;
  info->cy = dialog->cy;
  info->title = dialog->title;
  if (dialog->font) {
    info->hasFont = true;
    info->pointSize = dialog->font->pointSize;
    info->faceName = dialog->font->faceName;
  }
  for (const DialogItemTemplate& item : dialog->items) {
    DialogTemplateItemInfo out;
    out.id = item.id;
    out.className = ItemClassName(item.className);
    out.namedClass = !item.className.isOrdinal;
    // A text given as an ordinal has no characters to copy, so 101 is written as "#101".
    if (item.text.isOrdinal) {
      out.text.assign(1, u'#');
      out.text += Utf8ToUtf16(std::to_string(item.text.ordinal));
    } else {
      out.text = item.text.text;
    }
    out.style = item.style;
    out.extendedStyle = item.extendedStyle;
    out.x = item.x;
    out.y = item.y;
    out.cx = item.cx;
    out.cy = item.cy;
    info->items.push_back(out);
  }
  return true;
}

std::vector<std::u16string> DialogTemplateClassNames(HINSTANCE module, LPCWSTR templateName) {
  std::vector<std::u16string> names;
  DialogTemplateInfo dialog;
  if (!ReadDialogTemplate(module, templateName, &dialog)) return names;
  // One name per item in template order, repeats kept. A template that cannot be loaded gives the
  // same empty list as one without named classes.
  for (const DialogTemplateItemInfo& item : dialog.items)
    if (item.namedClass && !item.className.empty()) names.push_back(item.className);
  return names;
}

std::string DescribeWindowTree(HWND window) {
  std::string text;
  if (IsWindow(window)) DescribeNode(WindowTree(window), 0, &text);
  return text;
}

}  // namespace platform::user
