// Property-sheet pages: the records CreatePropertySheetPageW copies, their callbacks and
// activation contexts, their templates (copied and restyled as child pages) and their dialogs.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <map>
#include <optional>

#include <platform/handle-table.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

// A template in memory has no size of its own; it is read no further than this.
constexpr size_t kMemoryTemplateLimit = 64 * 1024;

// WS_VISIBLE is cleared so that creating the page does not also show it, and WS_DISABLED so that a
// template cannot produce a page that takes no input. WS_POPUP has to go because kPageStyleSet
// adds WS_CHILD, and the two exclude each other.
constexpr DWORD kPageStyleCleared = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DISABLED | WS_BORDER |
                                    WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE;
constexpr DWORD kPageStyleSet = WS_CHILD | DS_CONTROL | DS_3DLOOK;
constexpr DWORD kPageExStyleCleared = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE |
                                      WS_EX_STATICEDGE;

// Reads a template's fields as far as `limit` bytes allow.
class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, size_t limit) : bytes_(bytes), limit_(limit) {}
  bool Skip(size_t count) {
    // at_ never passes limit_, so the subtraction cannot wrap, whereas at_ + count could overflow
    // for a large count.
    if (count > limit_ - at_) return false;
    at_ += count;
    return true;
  }
  bool Word(WORD* value) {
    if (limit_ - at_ < 2) return false;
    std::memcpy(value, bytes_ + at_, 2);
    at_ += 2;
    return true;
  }
  // A name-or-number field; its text, when it is one, in *text.
  bool NameOrOrdinal(std::u16string* text = nullptr) {
    // The first word decides the form: 0xFFFF means one ordinal word follows, 0 is an empty field,
    // and anything else is already the first character of a zero-terminated string. For an
    // ordinal, *text is left untouched.
    WORD first = 0;
    if (!Word(&first)) return false;
    if (first == 0xFFFF) return Skip(2);
    for (WORD c = first; c;) {
      if (text) text->push_back(static_cast<char16_t>(c));
      if (!Word(&c)) return false;
    }
    return true;
  }
  // Alignment counts from the start of the template, not from the memory address: at offset 30 it
  // skips 2 bytes, at offset 32 none.
  bool AlignToDword() { return Skip((4 - at_ % 4) % 4); }
  size_t at() const { return at_; }

 private:
  const BYTE* bytes_;
  size_t limit_;
  size_t at_ = 0;
};

struct TemplateLayout {
  size_t size = 0;
  // Byte offsets rather than values, because the two template forms store these fields in opposite
  // order and LoadPageTemplate patches them in its copy.
  size_t styleAt = 0, exStyleAt = 0;
  short cx = 0, cy = 0;
  std::u16string caption;
};

// The fields of a DLGTEMPLATE or DLGTEMPLATEEX and its whole size, or nothing when it runs past
// `limit`.
std::optional<TemplateLayout> ReadTemplateLayout(const BYTE* bytes, size_t limit) {
  TemplateReader reader(bytes, limit);
  TemplateLayout layout;
  WORD version = 0, signature = 0;
  if (!reader.Word(&version) || !reader.Word(&signature)) return std::nullopt;
  bool extended = version == 1 && signature == 0xFFFF;
  DWORD style = 0;
  WORD count = 0;
  short place[4] = {};
  // Both branches leave the reader at the item count: offset 16 in the extended form (4 read, 12
  // skipped), offset 8 in the plain one (4 read, 4 skipped).
  if (extended) {
    layout.exStyleAt = 8;
    layout.styleAt = 12;
    if (!reader.Skip(12)) return std::nullopt;
  } else {
    layout.styleAt = 0;
    layout.exStyleAt = 4;
    if (!reader.Skip(4)) return std::nullopt;
  }
  if (!reader.Word(&count) || !reader.Skip(8)) return std::nullopt;
  // The reader has already passed the style and the four coordinates, so these direct copies stay
  // within the limit. The coordinates are x, y, cx and cy, the 8 bytes just behind the reader.
  std::memcpy(&style, bytes + layout.styleAt, 4);
  std::memcpy(place, bytes + reader.at() - 8, 8);
  layout.cx = place[2];
  layout.cy = place[3];
  // Menu, window class and title, in that order; only the title is kept.
  if (!reader.NameOrOrdinal() || !reader.NameOrOrdinal() || !reader.NameOrOrdinal(&layout.caption))
    return std::nullopt;
  // Font fields exist only with DS_SETFONT. The plain form has a 2-byte point size before the
  // typeface name; the extended form adds weight, italic and character set, 6 bytes in all.
  if (style & DS_SETFONT) {
    if (!reader.Skip(extended ? 6 : 2) || !reader.NameOrOrdinal()) return std::nullopt;
  }
  // Items must be walked even though nothing in them is kept, since the template's size is known
  // only where the last one ends. Each starts on a DWORD boundary, so padding is skipped before an
  // item and never counted after the last.
  for (WORD item = 0; item < count; ++item) {
    WORD extra = 0;
    if (!reader.AlignToDword() || !reader.Skip(extended ? 24 : 18) || !reader.NameOrOrdinal() ||
        !reader.NameOrOrdinal() || !reader.Word(&extra) || !reader.Skip(extra))
      return std::nullopt;
  }
  layout.size = reader.at();
  return layout;
}

// The page being made on this thread, for its dialog procedure's first messages, and the pages
// whose dialog procedure runs inside their activation context.
thread_local HPROPSHEETPAGE pageBeingCreated = nullptr;
// Per thread without a lock, because a window's procedure runs on the thread that created the
// window. The page pointers are not owned: a page must outlive its window.
thread_local std::map<HWND, HPROPSHEETPAGE> contextPages;

// A page with an activation context: the context is active around each call of its procedure.
INT_PTR CALLBACK ContextPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = contextPages.find(window);
  HPROPSHEETPAGE page = nullptr;
  if (found != contextPages.end()) {
    page = found->second;
  } else if (pageBeingCreated) {
    // The first message arrives before CreateDialogIndirectParamW has returned a handle, so the
    // window is tied to its page here; later messages find it in the map.
    page = pageBeingCreated;
    contextPages[window] = page;
  }
  if (!page) return FALSE;
  ULONG_PTR cookie = 0;
  bool active = ActivateActCtx(page->activationContext, &cookie);
  INT_PTR result =
      page->record->pfnDlgProc ? page->record->pfnDlgProc(window, message, wParam, lParam) : FALSE;
  if (active) DeactivateActCtx(0, cookie);
  // WM_NCDESTROY is the last message, and window handles are reused, so a stale entry could give a
  // new window the wrong page. It erases by key, as the procedure just called may have changed the
  // map.
  if (message == WM_NCDESTROY) contextPages.erase(window);
  return result;
}

// FALSE leaves every message to the default dialog handling. The caller's procedure is not used
// for the empty page, whose controls it would not find.
INT_PTR CALLBACK EmptyPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A DLGTEMPLATE of a child page with no controls, for a page whose template cannot be used.
std::vector<DWORD> EmptyPageTemplate(const std::u16string& title) {
  // Built as 16-bit words, then copied into DWORDs for the alignment a template needs. With the
  // title "A" there are 9 header words, menu, class, one letter and the terminator: 13 words or 26
  // bytes, rounded up to 7 DWORDs.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / 2, 0);
  DLGTEMPLATE header{};
  header.style = kPageStyleSet;
  std::memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  for (char16_t c : title) words.push_back(c);
  words.push_back(0);
  std::vector<DWORD> bytes((words.size() * 2 + 3) / 4, 0);
  std::memcpy(bytes.data(), words.data(), words.size() * 2);
  return bytes;
}

}  // namespace

// On any failure the result has empty bytes, which CreatePageWindow takes as the signal to build
// an empty page instead.
PageTemplate LoadPageTemplate(const PROPSHEETPAGEW& page) {
  PageTemplate result;
  const BYTE* bytes = nullptr;
  size_t limit = 0;
  if (page.dwFlags & PSP_DLGINDIRECT) {
    bytes = reinterpret_cast<const BYTE*>(page.pResource);
    limit = kMemoryTemplateLimit;
  } else if (HRSRC found = FindResourceW(page.hInstance, page.pszTemplate, RT_DIALOG)) {
    bytes = static_cast<const BYTE*>(LockResource(LoadResource(page.hInstance, found)));
    limit = SizeofResource(page.hInstance, found);
  }
  if (!bytes) return result;
  std::optional<TemplateLayout> layout = ReadTemplateLayout(bytes, limit);
  if (!layout) return result;
  // The restyling is done on a copy, so the resource or the caller's memory stays unchanged. A
  // 50-byte template takes 13 DWORDs, the last 2 bytes zero.
  result.bytes.assign((layout->size + 3) / 4, 0);
  std::memcpy(result.bytes.data(), bytes, layout->size);
  BYTE* copy = reinterpret_cast<BYTE*>(result.bytes.data());
  DWORD style = 0, exStyle = 0;
  std::memcpy(&style, copy + layout->styleAt, 4);
  std::memcpy(&exStyle, copy + layout->exStyleAt, 4);
  style = (style & ~kPageStyleCleared) | kPageStyleSet;
  // WS_EX_CONTROLPARENT lets keyboard navigation in the frame descend into the page's controls.
  exStyle = (exStyle & ~kPageExStyleCleared) | WS_EX_CONTROLPARENT;
  std::memcpy(copy + layout->styleAt, &style, 4);
  std::memcpy(copy + layout->exStyleAt, &exStyle, 4);
  // These are dialog units as the template states them, not pixels.
  result.cx = layout->cx;
  result.cy = layout->cy;
  result.caption = layout->caption;
  return result;
}

std::u16string PageTitle(const PROPSHEETPAGEW& page, const PageTemplate& pageTemplate) {
  if (!(page.dwFlags & PSP_USETITLE) || !page.pszTitle) return pageTemplate.caption;
  if (!IS_INTRESOURCE(page.pszTitle)) return page.pszTitle;
  // A string that fails to load gives an empty title, not the template's caption; a longer one is
  // cut to 255 characters.
  WCHAR text[256] = {};
  LoadStringW(page.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(page.pszTitle)), text,
              256);
  return text;
}

HWND CreatePageWindow(HPROPSHEETPAGE page, const PageTemplate& pageTemplate,
                      const std::u16string& title, HWND frame) {
  PROPSHEETPAGEW* record = page->record;
  // A callback that returns zero refuses the page: the result is null and no empty page replaces
  // it, unlike a template that fails below.
  if ((record->dwFlags & PSP_USECALLBACK) && record->pfnCallback &&
      !record->pfnCallback(nullptr, PSPCB_CREATE, record))
    return nullptr;
  ULONG_PTR cookie = 0;
  bool active = page->activationContext && ActivateActCtx(page->activationContext, &cookie);
  DLGPROC procedure = page->activationContext ? ContextPageProc : record->pfnDlgProc;
  // The page's own procedure may create another page on this thread while it is being initialised,
  // so the previous value is saved and put back rather than cleared.
  HPROPSHEETPAGE outer = pageBeingCreated;
  pageBeingCreated = page;
  HWND window = nullptr;
  if (!pageTemplate.bytes.empty())
    window = CreateDialogIndirectParamW(
        record->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(pageTemplate.bytes.data()), frame,
        procedure, reinterpret_cast<LPARAM>(record));
  pageBeingCreated = outer;
  if (active) DeactivateActCtx(0, cookie);
  if (!window) {
    std::vector<DWORD> empty = EmptyPageTemplate(title);
    window = CreateDialogIndirectParamW(record->hInstance,
                                        reinterpret_cast<LPCDLGTEMPLATEW>(empty.data()), frame,
                                        EmptyPageProc, reinterpret_cast<LPARAM>(record));
  }
  return window;
}

}  // namespace platform::comctl

using namespace platform::comctl;

extern "C" HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW source) {
  if (!source || source->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* page = new _PSP;
  // The block holds at least a full PROPSHEETPAGEW, so newer fields can be read from a page made
  // with an older, smaller one. A larger dwSize is kept whole, with whatever the caller appended.
  size_t size = std::max<size_t>(source->dwSize, sizeof(PROPSHEETPAGEW));
  // Whole max_align_t units keep the record aligned: with 16-byte units, 120 bytes take 8 units,
  // or 128 bytes. The record points into this storage, which must therefore not be resized later.
  page->storage.assign((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                       std::max_align_t{});
  std::memset(page->storage.data(), 0, page->storage.size() * sizeof(std::max_align_t));
  std::memcpy(page->storage.data(), source, source->dwSize);
  page->record = reinterpret_cast<PROPSHEETPAGEW*>(page->storage.data());
  PROPSHEETPAGEW* record = page->record;
  // Fields beyond the caller's size were never given: they stay zero. A handle that is no
  // activation context (INVALID_HANDLE_VALUE from a failed CreateActCtxW, one released already)
  // leaves the page without one, which the debugger's output records.
  if (page->Covers(PROPSHEETPAGEW_V3_SIZE) && (record->dwFlags & PSP_USEFUSIONCONTEXT) &&
      record->hActCtx) {
    if (platform::LookupHandle(platform::HandleValue(record->hActCtx),
                               platform::HandleKind::ActivationContext)) {
      // The page holds its own reference, so the caller may release its handle;
      // DestroyPropertySheetPage gives this one back.
      AddRefActCtx(record->hActCtx);
      page->activationContext = record->hActCtx;
    } else {
      OutputDebugStringW(
          u"CreatePropertySheetPageW: the page's hActCtx is no activation context; the page "
          u"has none\n");
    }
  }
  // DestroyPropertySheetPage reads the same flag and pointer from the record to undo this, so they
  // must not change in between or the count goes out of balance.
  if ((record->dwFlags & PSP_USEREFPARENT) && record->pcRefParent) ++*record->pcRefParent;
  if ((record->dwFlags & PSP_USECALLBACK) && record->pfnCallback)
    record->pfnCallback(nullptr, PSPCB_ADDREF, record);
  return page;
}

extern "C" BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PROPSHEETPAGEW* record = page->record;
  // The release callback runs first, while the record, the parent's count and the activation
  // context are all still held. Deleting the page comes last because it frees the storage the
  // record lies in.
  if ((record->dwFlags & PSP_USECALLBACK) && record->pfnCallback)
    record->pfnCallback(nullptr, PSPCB_RELEASE, record);
  if ((record->dwFlags & PSP_USEREFPARENT) && record->pcRefParent) --*record->pcRefParent;
  if (page->activationContext) ReleaseActCtx(page->activationContext);
  delete page;
  return TRUE;
}
