// Dialog templates: frame-only copies for the system, and the controls created by the UI core from
// the full template, every read bounded by the resource's size.
#include <windows.h>

#include <cstring>
#include <iterator>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// A DLGTEMPLATE is packed to two bytes: 4 for style, 4 for extended style, 2 for the item count
// and four 2-byte coordinates make 18. The menu field follows at once, with no padding.
constexpr size_t kPlainHeaderSize = 18;  // DLGTEMPLATE
constexpr WORD kOrdinalMark = 0xFFFF;
constexpr size_t kItemTextChars = 256;

// The standard classes by their ordinals 0x80-0x85.
constexpr const WCHAR* kOrdinalClasses[] = {u"button",  u"edit",      u"static",
                                            u"listbox", u"scrollbar", u"combobox"};
constexpr WORD kFirstClassOrdinal = 0x80;

// Reads a resource's fields, never past its size.
class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}
  // at_ never passes size_, so size_ - at_ cannot wrap, while at_ + count could. A failed call
  // leaves the position where it was. With 10 bytes in all and at_ at 8, a count of 2 passes and 3
  // fails.
  bool Skip(size_t count) {
    if (count > size_ - at_) return false;
    at_ += count;
    return true;
  }
  bool Read(void* to, size_t count) {
    if (count > size_ - at_) return false;
    memcpy(to, bytes_ + at_, count);
    at_ += count;
    return true;
  }
  bool Word(WORD* value) { return Read(value, 2); }
  bool Dword(DWORD* value) { return Read(value, 4); }
  // A name-or-ordinal field: 4 bytes from 0xFFFF, else a zero-ended wide string. Its ordinal in
  // *ordinal (0 for a string), its string's start in *text.
  bool Field(WORD* ordinal = nullptr, LPCWSTR* text = nullptr) {
    // Kept so that *text can point back at the first character once the scan has moved on. The
    // string is not copied, so it lives only as long as the resource bytes.
    size_t start = at_;
    WORD first = 0;
    if (!Word(&first)) return false;
    if (first == kOrdinalMark) {
      WORD number = 0;
      if (!Word(&number)) return false;
      if (ordinal) *ordinal = number;
      if (text) *text = nullptr;
      return true;
    }
    // The scan starts from the word already read, so an empty string takes just its 2-byte zero
    // and "OK" takes 6 bytes. An empty string still gives a non-null *text; null there means an
    // ordinal.
    for (WORD c = first; c;)
      if (!Word(&c)) return false;
    if (ordinal) *ordinal = 0;
    if (text) *text = reinterpret_cast<LPCWSTR>(bytes_ + start);
    return true;
  }
  // Counted from the start of the resource: at 18 it skips 2 bytes, at 20 the outer % 4 turns 4
  // into 0. Padding that would pass the end fails the read.
  bool AlignToDword() { return Skip((4 - at_ % 4) % 4); }
  size_t at() const { return at_; }
  const BYTE* here() const { return bytes_ + at_; }

 private:
  const BYTE* bytes_;
  size_t size_;
  size_t at_ = 0;
};

// A loaded template resource, freed at the end of the scope.
class TemplateResource {
 public:
  TemplateResource(HMODULE module, LPCWSTR name) {
    // A null module would make FindResourceW search the program's own executable, so it counts as
    // not found. Callers test bytes() for null, which covers a failure at each of the steps below.
    HRSRC found = module ? FindResourceW(module, name, RT_DIALOG) : nullptr;
    loaded_ = found ? LoadResource(module, found) : nullptr;
    bytes_ = loaded_ ? static_cast<const BYTE*>(LockResource(loaded_)) : nullptr;
    size_ = bytes_ ? SizeofResource(module, found) : 0;
  }
  ~TemplateResource() {
    if (loaded_) FreeResource(loaded_);
  }
  // A copy would free the same loaded resource a second time.
  TemplateResource(const TemplateResource&) = delete;
  TemplateResource& operator=(const TemplateResource&) = delete;
  const BYTE* bytes() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  HGLOBAL loaded_ = nullptr;
  const BYTE* bytes_ = nullptr;
  size_t size_ = 0;
};

// Where a template's header fields lie.
struct HeaderLayout {
  bool extended;
  DWORD style, extendedStyle;
  WORD itemCount;
  // x, y, width and height in dialog units, in the template's own order; MapDialogRect turns them
  // into pixels later.
  short place[4];
  size_t fieldsAt, fieldsEnd;  // the menu, class and title fields
  // Points into the resource, as faceName does; null when the title is an ordinal.
  LPCWSTR caption;
  bool hasFont;
  WORD pointSize;
  LPCWSTR faceName;
  size_t faceLength;  // characters
  size_t end;         // where the first item may begin
};

bool ReadHeader(TemplateReader* reader, HeaderLayout* layout) {
  *layout = {};
  WORD version = 0, signature = 0;
  if (!reader->Word(&version) || !reader->Word(&signature)) return false;
  // In a plain template these two words are the low and high halves of the style, so a high half
  // of 0xFFFF is what tells the extended form apart.
  layout->extended = signature == kOrdinalMark;
  if (layout->extended) {
    // An extended template of another version is not read.
    if (version != 1 || !reader->Skip(4) || !reader->Dword(&layout->extendedStyle) ||
        !reader->Dword(&layout->style))
      return false;
  } else {
    layout->style = MAKELONG(version, signature);
    if (!reader->Dword(&layout->extendedStyle)) return false;
  }
  if (!reader->Word(&layout->itemCount) || !reader->Read(layout->place, sizeof layout->place))
    return false;
  layout->fieldsAt = reader->at();
  WORD ordinal = 0;
  // Menu, class and title must be read in this order even though only the title is kept, because
  // each one's length is known only by scanning it.
  if (!reader->Field() || !reader->Field() || !reader->Field(&ordinal, &layout->caption))
    return false;
  layout->fieldsEnd = reader->at();
  // The font block is there only with DS_SETFONT.
  if (layout->style & DS_SETFONT) {
    layout->hasFont = true;
    if (!reader->Word(&layout->pointSize)) return false;
    if (layout->extended && !reader->Skip(4)) return false;  // weight, italic, charset
    size_t faceAt = reader->at();
    if (!reader->Field(&ordinal, &layout->faceName)) return false;
    // The field's bytes halved, less the ending zero: "Tahoma" takes 14 bytes, so 14 / 2 - 1 = 6.
    // A face given as an ordinal counts as no name and length 0.
    layout->faceLength = layout->faceName ? (reader->at() - faceAt) / 2 - 1 : 0;
  }
  layout->end = reader->at();
  return true;
}

// A template item's fields.
struct ItemLayout {
  DWORD style, extendedStyle, id;
  short place[4];
  WORD classOrdinal;
  LPCWSTR className;
  WORD textOrdinal;
  LPCWSTR text;
};

bool ReadItem(TemplateReader* reader, bool extended, ItemLayout* item) {
  *item = {};
  // Each item starts on a 4-byte boundary, but the strings and creation data before it may end
  // anywhere.
  if (!reader->AlignToDword()) return false;
  if (extended) {
    if (!reader->Skip(4) || !reader->Dword(&item->extendedStyle) || !reader->Dword(&item->style) ||
        !reader->Read(item->place, sizeof item->place) || !reader->Dword(&item->id))
      return false;
  } else {
    WORD id = 0;
    if (!reader->Dword(&item->style) || !reader->Dword(&item->extendedStyle) ||
        !reader->Read(item->place, sizeof item->place) || !reader->Word(&id))
      return false;
    // Only the plain form has a 16-bit id, so its 0xFFFF arrives here as 0x0000FFFF, while an
    // extended item can hold 0xFFFFFFFF.
    item->id = id;
  }
  WORD creationData = 0;
  // The order of the && chain is the order of the fields. The creation data is stepped over and
  // not passed on to the control, yet it has to be skipped to reach the next item.
  return reader->Field(&item->classOrdinal, &item->className) &&
         reader->Field(&item->textOrdinal, &item->text) && reader->Word(&creationData) &&
         reader->Skip(creationData);
}

// An item's class: its name, or the standard class of its ordinal; null for an unknown ordinal.
LPCWSTR ItemClassName(const ItemLayout& item) {
  if (item.className) return item.className;
  WORD index = static_cast<WORD>(item.classOrdinal - kFirstClassOrdinal);
  // Ordinal 0x82 gives index 2, "static"; 0x85 gives 5, the last entry; 0x86 gives 6 and so null.
  if (item.classOrdinal < kFirstClassOrdinal || index >= std::size(kOrdinalClasses)) return nullptr;
  return kOrdinalClasses[index];
}

// Reads every item before anything is created, so that a truncated template creates nothing.
bool ItemsAreWhole(TemplateReader reader, const HeaderLayout& header) {
  // The reader is taken by value, so this pass moves a copy and the caller's reader still stands
  // at the first item. The creating loops can therefore ignore ReadItem's result: the same reads
  // have already succeeded here.
  for (WORD i = 0; i < header.itemCount; ++i) {
    ItemLayout item;
    if (!ReadItem(&reader, header.extended, &item)) return false;
  }
  return true;
}

// The control record a template item belongs to, for the style flips: the current record, or the
// next one when its id is the item's; the first item searches the records up to its id.
class RecordMatcher {
 public:
  // The records are borrowed, not copied, so they must outlive the matcher. A null array counts as
  // empty, and Match then returns null.
  RecordMatcher(const UIControlRecord* records, LONG_PTR count)
      : records_(records), count_(records ? count : 0) {}
  const UIControlRecord* Match(DWORD itemId) {
    if (count_ <= 0) return nullptr;
    // Without a hit, current_ stays 0 and the first record serves. With record ids 10, 11, 12 and
    // items 11, 50, 12, the matches are records 11, 11 and 12: item 50 is taken as part of the
    // record before it. Items must come in template order, since the matcher only moves forward by
    // one.
    if (first_) {
      first_ = false;
      for (LONG_PTR i = 0; i < count_; ++i)
        if (records_[i].iCtrlId == static_cast<LONG_PTR>(itemId)) {
          current_ = i;
          break;
        }
    } else if (current_ + 1 < count_ &&
               records_[current_ + 1].iCtrlId == static_cast<LONG_PTR>(itemId)) {
      ++current_;
    }
    return &records_[current_];
  }

 private:
  const UIControlRecord* records_;
  LONG_PTR count_;
  LONG_PTR current_ = 0;
  bool first_ = true;
};

// An item's text: a string of the module by ordinal, a "#N" text through the sheet's lookup, or
// the text as it is.
LPCWSTR ItemText(const ItemLayout& item, HMODULE module, UISheetState* state, WCHAR* buffer) {
  if (!item.text) {
    buffer[0] = 0;
    // LoadStringW writes at most 255 characters and a zero. The buffer is emptied first, so a
    // missing string gives empty text; the buffer must hold kItemTextChars.
    if (item.textOrdinal) LoadStringW(module, item.textOrdinal, buffer, kItemTextChars);
    return buffer;
  }
  ULONG number = HashTextNumber(item.text);
  // No number means ordinary text, returned as a pointer into the resource. The result may also
  // lie in the caller's buffer, so it should be used before the next item is read.
  if (!number) return item.text;
  if (state) return LoadSheetString(state, module, number, 0);
  buffer[0] = 0;
  LoadStringW(module, number, buffer, kItemTextChars);
  return buffer;
}

}  // namespace

ULONG HashTextNumber(LPCWSTR text) {
  // Returning 0 means "not a number reference". The digit check keeps captions such as "#" or "#x"
  // as plain text, and the && and || order stops at the ending zero before reading past it.
  if (!text || text[0] != u'#' || text[1] < u'0' || text[1] > u'9') return 0;
  LPCWSTR digits = text + 1;
  return static_cast<ULONG>(ParseNumber(&digits, 0));
}

TemplateCopy* LoadTemplateCopy(TemplateCopy* record, HMODULE module, LPCWSTR name, bool keep) {
  *record = {nullptr, nullptr, keep};
  TemplateResource resource(module, name);
  // The record is returned on each failure too, with copy and memory null, so callers tell success
  // by copy.
  if (!resource.bytes()) return record;
  TemplateReader reader(resource.bytes(), resource.size());
  HeaderLayout header;
  if (!ReadHeader(&reader, &header)) return record;
  size_t fields = header.fieldsEnd - header.fieldsAt;
  // Point size, face name and its zero: "Tahoma" needs 2 + 7 * 2 = 16 bytes. With three empty
  // fields of 2 bytes each, the whole block is 18 + 6 + 16 = 40.
  size_t font = header.hasFont ? 2 + (header.faceLength + 1) * sizeof(WCHAR) : 0;
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kPlainHeaderSize + fields + font);
  auto* bytes = static_cast<BYTE*>(memory ? GlobalLock(memory) : nullptr);
  if (!bytes) {
    if (memory) GlobalFree(memory);
    return record;
  }
  DLGTEMPLATE copy{};
  copy.style = header.style;
  copy.dwExtendedStyle = header.extendedStyle;
  // The block ends after the font, so a count above zero would send the system reading items past
  // its end.
  copy.cdit = 0;
  copy.x = header.place[0];
  copy.y = header.place[1];
  copy.cx = header.place[2];
  copy.cy = header.place[3];
  memcpy(bytes, &copy, kPlainHeaderSize);
  // Menu, class and title have the same form in both kinds of template, so an extended one's
  // fields fit behind the plain header byte for byte. The extended font's weight, italic and
  // charset have no place there and are dropped.
  memcpy(bytes + kPlainHeaderSize, resource.bytes() + header.fieldsAt, fields);
  if (header.hasFont) {
    // Only the point size's low byte is kept.
    WORD points = header.pointSize & 0xFF;
    memcpy(bytes + kPlainHeaderSize + fields, &points, 2);
    // The name's ending zero is not copied; it comes from GMEM_ZEROINIT, which also leaves an
    // empty name when there is no face string.
    if (header.faceName)
      memcpy(bytes + kPlainHeaderSize + fields + 2, header.faceName,
             header.faceLength * sizeof(WCHAR));
  }
  record->copy = reinterpret_cast<DLGTEMPLATE*>(bytes);
  record->memory = memory;
  // A kept copy is entered in the handle registry, and FreeTemplateCopy then leaves it alone.
  if (keep) RegisterHandle(kHandleTypeGlobalMemory, memory);
  return record;
}

void FreeTemplateCopy(TemplateCopy* record) {
  // Clearing the pointers below makes a second call on the same record harmless.
  if (!record->memory || record->keep) return;
  GlobalUnlock(record->memory);
  GlobalFree(record->memory);
  record->memory = nullptr;
  record->copy = nullptr;
}

bool ReadTemplateHeader(HMODULE module, LPCWSTR name, TemplateHeader* header) {
  *header = {};
  TemplateResource resource(module, name);
  if (!resource.bytes()) return false;
  TemplateReader reader(resource.bytes(), resource.size());
  HeaderLayout layout;
  if (!ReadHeader(&reader, &layout)) return false;
  header->extended = layout.extended;
  header->style = layout.style;
  header->extendedStyle = layout.extendedStyle;
  header->x = layout.place[0];
  header->y = layout.place[1];
  header->cx = layout.place[2];
  header->cy = layout.place[3];
  // Not a copy: a caption from the template points into the module's resource and must not be used
  // after the module is unloaded. An ordinal title gives an empty caption.
  header->caption = layout.caption ? layout.caption : u"";
  header->hasFont = layout.hasFont;
  header->pointSize = layout.pointSize;
  // Longer face names are cut to 31 characters, leaving the 32nd for the zero.
  size_t length = layout.faceLength < 31 ? layout.faceLength : 31;
  if (layout.faceName) memcpy(header->faceName, layout.faceName, length * sizeof(WCHAR));
  header->faceName[length] = 0;
  return true;
}

LONG_PTR CreateTemplateControls(HWND window, LPCWSTR name, HMODULE module, LONG_PTR,
                                UISheetState* state, const UIPageDefinition* page) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  TemplateResource resource(module, name);
  if (!resource.bytes()) return 0;
  TemplateReader reader(resource.bytes(), resource.size());
  HeaderLayout header;
  // ItemsAreWhole runs before the window is touched, so a bad template leaves both its styles and
  // its children as they were.
  if (!ReadHeader(&reader, &header) || !ItemsAreWhole(reader, header)) return 0;
  if (header.extendedStyle)
    SetWindowLongW(window, GWL_EXSTYLE,
                   GetWindowLongW(window, GWL_EXSTYLE) | static_cast<LONG>(header.extendedStyle));

  ScopedRightToLeft rightToLeft(window);
  // With native mirroring the system itself lays the window out from the right, so moving items by
  // hand as well would turn them back.
  bool flip = rightToLeft.get() && !rightToLeft.get()->nativeMirroring;
  RECT client{};
  GetClientRect(window, &client);
  const UIControlRecord* records = nullptr;
  LONG_PTR recordCount = page && state ? GetPageControlRecords(window, state, page, &records) : 0;
  RecordMatcher matcher(records, recordCount);

  LPCWSTR previousClass = nullptr;
  WCHAR previousClassName[64] = {};
  for (WORD i = 0; i < header.itemCount; ++i) {
    ItemLayout item;
    ReadItem(&reader, header.extended, &item);
    LPCWSTR className = ItemClassName(item);
    if (!className) {
      // An unknown ordinal takes the class of the item before; the first item has none.
      className = previousClass;
      // The item's bytes are already consumed by ReadItem, so skipping it does not upset the
      // reading of the next one.
      if (!className) continue;
    }
    // The pointers are equal only when the class was taken over from the item before; copying the
    // buffer onto itself is then needless. Names are remembered up to 63 characters.
    if (className != previousClassName) {
      size_t length = 0;
      while (className[length] && length < std::size(previousClassName) - 1) ++length;
      memcpy(previousClassName, className, length * sizeof(WCHAR));
      previousClassName[length] = 0;
      previousClass = previousClassName;
    }
    DWORD style = item.style;
    DWORD extendedStyle = item.extendedStyle | WS_EX_NOPARENTNOTIFY;
    if (style & WS_BORDER) {
      style &= ~static_cast<DWORD>(WS_BORDER);
      extendedStyle |= WS_EX_CLIENTEDGE;
    }
    RECT place = {item.place[0], item.place[1], item.place[0] + item.place[2],
                  item.place[1] + item.place[3]};
    // Maps both edges rather than a width, so that items sharing an edge in dialog units still
    // share it after rounding to pixels.
    MapDialogRect(window, &place);
    int x = place.left;
    int cx = place.right - place.left;
    if (flip) {
      // Mirrors within the client area, in pixels: in a 400 wide window, an item at 10 and 100
      // wide goes to 400 - 100 - 10 = 290. The width stays the same.
      x = client.right - cx - x;
      // The mask catches both the 16-bit and the 32-bit form of id -1. Such items go without a
      // record and do not reach the matcher, so they cannot use up its first search.
      if ((item.id & 0xFFFF) == 0xFFFF)
        FlipItemStyles(0, -1, item.id, &style, &extendedStyle);
      else if (const UIControlRecord* record = matcher.Match(item.id))
        FlipItemStyles(record->iType, record->iCtrlId, item.id, &style, &extendedStyle);
    }
    WCHAR buffer[kItemTextChars];
    LPCWSTR text = ItemText(item, module, state, buffer);
    HWND control = CreateWindowExW(extendedStyle, className, text, style, x, place.top, cx,
                                   place.bottom - place.top, window,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), module,
                                   nullptr);
    // CreateWindowExW gives a control no font of the dialog's, so the window's own is handed on. A
    // control that failed to be created is passed over, and the function still returns 1.
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  return 1;
}

EmbeddedControl* CreateSubTemplateControls(HWND page, LPCWSTR name, HMODULE module,
                                           UISheetState* state, bool disabled, LONG_PTR* count) {
  *count = 0;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0));
  TemplateResource resource(module, name);
  if (!resource.bytes()) return nullptr;
  TemplateReader reader(resource.bytes(), resource.size());
  HeaderLayout header;
  if (!ReadHeader(&reader, &header) || !ItemsAreWhole(reader, header)) return nullptr;
  // The template's own place is the group's origin on the page.
  RECT origin = {header.place[0], header.place[1], header.place[0], header.place[1]};
  MapDialogRect(page, &origin);
  // At least one entry is allocated, so that an empty template returns a non-null array with a
  // count of 0, while null means failure. The array passes to the caller.
  auto* controls = static_cast<EmbeddedControl*>(
      CoreAlloc((header.itemCount ? header.itemCount : 1) * sizeof(EmbeddedControl)));
  if (!controls) return nullptr;
  memset(controls, 0, (header.itemCount ? header.itemCount : 1) * sizeof(EmbeddedControl));

  ScopedRightToLeft rightToLeft(page);
  bool flip = rightToLeft.get() && !rightToLeft.get()->nativeMirroring;
  RECT client{};
  GetClientRect(page, &client);
  for (WORD i = 0; i < header.itemCount; ++i) {
    ItemLayout item;
    ReadItem(&reader, header.extended, &item);
    // An item of an unknown ordinal class is left out of the group.
    LPCWSTR className = ItemClassName(item);
    if (!className) continue;
    DWORD style = item.style;
    DWORD extendedStyle = item.extendedStyle | WS_EX_NOPARENTNOTIFY;
    // A pop-up item becomes a child with a sunken edge.
    if (style & WS_POPUP) {
      style &= ~static_cast<DWORD>(WS_POPUP);
      extendedStyle |= WS_EX_CLIENTEDGE;
    }
    style |= WS_CHILD;
    RECT place = {item.place[0], item.place[1], item.place[0] + item.place[2],
                  item.place[1] + item.place[3]};
    MapDialogRect(page, &place);
    // The items' places are relative to the group, so the shift must come before the mirroring
    // below, which works in the page's coordinates.
    OffsetRect(&place, origin.left, origin.top);
    int x = place.left;
    int cx = place.right - place.left;
    if (flip) {
      x = client.right - cx - x;
      // No control records are matched for a group, so each item is flipped with type 0 and record
      // id -1, as items without a record are in CreateTemplateControls.
      FlipItemStyles(0, -1, item.id, &style, &extendedStyle);
    }
    WCHAR buffer[kItemTextChars];
    LPCWSTR text = ItemText(item, module, state, buffer);
    HWND control = CreateWindowExW(extendedStyle, className, text, style, x, place.top, cx,
                                   place.bottom - place.top, page,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), module,
                                   nullptr);
    // Stored at the item's own index, even when null. Items left out above keep their zeroed
    // entry, so indexes here and in the template agree.
    controls[i].window = control;
    // A read-only sheet's group controls stay disabled whenever the group shows.
    controls[i].enabled = !(item.style & WS_DISABLED) && !disabled;
    controls[i].wasVisible = (style & WS_VISIBLE) != 0;
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (disabled) EnableWindow(control, FALSE);
  }
  *count = header.itemCount;
  // The count is the template's item count, not the number of windows made, so users of the array
  // must expect null windows in it.
  return controls;
}

void ReplaceHashText(HWND window, UISheetState* state) {
  WCHAR text[16] = {};
  // At most 15 characters are read, which is enough for a "#N" reference; longer text is seen only
  // by its beginning.
  GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  ULONG number = HashTextNumber(text);
  if (!number || !state) return;
  if (LPCWSTR replacement = LoadSheetString(state, state->languageModule, number, 0))
    SetWindowTextW(window, replacement);
}

void ReadTemplateFont(HMODULE module, LPCWSTR name, LONG_PTR* pointSize, WCHAR faceName[32]) {
  TemplateHeader header;
  // Both results are set on either path: from the template when it has a font block, otherwise
  // from the system font.
  if (ReadTemplateHeader(module, name, &header) && header.hasFont) {
    *pointSize = header.pointSize;
    memcpy(faceName, header.faceName, sizeof header.faceName);
    return;
  }
  LOGFONTW system{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
  HDC screen = GetDC(nullptr);
  int perInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // A LOGFONT height may be negative, meaning character rather than cell height; only its size
  // counts here. A height of 16 at 96 dots per inch gives 16 * 72 / 96 = 12 points.
  LONG height = system.lfHeight < 0 ? -system.lfHeight : system.lfHeight;
  *pointSize = perInch ? MulDiv(height, 72, perInch) : height;
  memcpy(faceName, system.lfFaceName, 31 * sizeof(WCHAR));
  faceName[31] = 0;
}
