// The option list type. Each option entry whose condition holds is one tree item: its item
// string gives the id, the kind and the parent, its label the icons, the text and the embedded
// control group, and its value (formatted, a value string's text or the host's) stands between
// the label's "<" and ">". A build inserts, updates in place and removes items, keeps the chosen
// id as the control's value and shows the chosen option's group.
#include "uiengine/controls/control-option-list-private.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/number-text-internal.h"
#include "uiengine/core/system-module-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Ends a list of value offsets; OffsetsChanged stops at it, so each list it is given must finish
// with -1.
constexpr LONG_PTR kNoOffset = -1;
constexpr LONG kNoId = -1;
// The id has the 14 bits from bit 18 of the item data and is read back with a signed shift. 8191
// is the largest that stays positive: 8192 << 18 sets bit 31 and would read back as -8192.
constexpr LONG kLargestItemId = 8191;
constexpr int kRemovalLimit = 256;
// The widest positions the item data can hold, 8 bits for "<" and 9 for ">". Changing either means
// changing the shifts in ItemData and the masks in the private header too.
constexpr size_t kLargestOpenPosition = 255;
constexpr size_t kLargestClosePosition = 511;
// Icon id n is resource 32000 + n in the language or driver module and 64000 + n in the printer UI
// resources. With ids below 1024 the highest is 65023, which still fits a 16-bit resource id.
constexpr UINT kOwnIconBase = 32000;
constexpr UINT kPrinterUiIconBase = 64000;
constexpr int kImageGrowth = 5;
constexpr size_t kItemTextChars = 1024;
// The kinds of item: a leaf, and items with children (kind 2 may stand at the root).
constexpr LONG kRootKind = 2;

// Null for an empty record, which is why the loops over options test the pointer before the count.
const OptionEntry* OptionsOf(const UIControlRecord* record) {
  return record->nEntries > 0 ? static_cast<const OptionEntry*>(record->pEntries) : nullptr;
}

bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

// The tree and its page from either of them.
struct Windows {
  HWND page;
  HWND tree;
};
// A window that has a child with the record's control id is taken as the page. The tree itself has
// no such child, so then the window is the tree and its parent the page.
Windows WindowsOf(HWND window, const UIControlRecord* record) {
  HWND child = GetDlgItem(window, static_cast<int>(record->iCtrlId));
  if (child) return {window, child};
  return {GetParent(window), window};
}

// Returns 0 without sending when the record has no event id, so to a caller a record without host
// events looks the same as a host that answered 0.
LONG_PTR SendTreeEvent(HWND tree, const UIControlRecord* record, UISheetState* state, LONG_PTR code,
                       LONG_PTR value = 0, void* extra = nullptr) {
  if (!HasHostEvents(record)) return 0;
  return SendHostEvent(tree, state, record->iCtrlId, value, record->iEventId, code, record, extra);
}

// Null for a null tree, before the first build and after Destroy.
OptionListState* StateOf(HWND tree) {
  return tree ? static_cast<OptionListState*>(GetPropW(tree, kOptionListProperty)) : nullptr;
}

// ---- The option's strings ----

struct ItemString {
  LONG id = 0;
  LONG kind = 0;
  LONG parent = 0;
};

// Reads "id,kind,parent;" so that "12,1,3;" gives id 12, kind 1 under item 3. When the string is
// absent all three stay 0, and ValidId then rejects the id, so the option gets no item.
ItemString ReadItemString(UISheetState* state, const OptionEntry& option) {
  ItemString item;
  if (option.stringCount < 1 || !option.strings) return item;
  LPCWSTR text = LoadSheetString(state, state->driverModule,
                                 static_cast<ULONG_PTR>(option.strings[0].stringId), 0);
  if (!text) return item;
  item.id = ParseNumber(&text, u',');
  item.kind = ParseNumber(&text, u',');
  item.parent = ParseNumber(&text, u';');
  return item;
}

// Returns an own copy, so the caller can go on loading other strings while it still takes this one
// apart. A string that cannot be loaded becomes empty text.
std::u16string LoadCopy(UISheetState* state, ULONG_PTR id) {
  LPCWSTR text =
      LoadUIString(state, state->driverModule, state->languageModule, id, kMessageTextSlot);
  return text ? std::u16string(text) : std::u16string();
}

// The number of a field, as ParseNumber reads it.
LONG FieldNumber(const std::u16string& field) {
  LPCWSTR cursor = field.c_str();
  return ParseNumber(&cursor, 0);
}

struct Label {
  LONG icon = 0;
  LONG selectedIcon = 0;
  std::u16string text;
  LONG group = 0;  // 1-based; 0 none
};

// "icon,selected icon,text,group": the text keeps its own commas; one starting with a digit is
// the id of the text.
bool ReadLabel(UISheetState* state, const OptionEntry& option, Label* label) {
  // Example: "3,4,Paper: <%d>,2" gives icon 3, selected icon 4, text "Paper: <%d>" and group 2.
  // Strings 0 and 1 of an option are the item string and the label, so fewer than two strings
  // means no label and, in the build, no item.
  if (option.stringCount < 2 || !option.strings) return false;
  std::u16string raw = LoadCopy(state, static_cast<ULONG_PTR>(option.strings[1].stringId));
  size_t first = raw.find(u',');
  size_t second = first == std::u16string::npos ? first : raw.find(u',', first + 1);
  // With fewer than two commas the whole string is the text; the icons stay at id 0 and there is
  // no group.
  if (second == std::u16string::npos) {
    label->text = raw;
    return true;
  }
  label->icon = FieldNumber(raw.substr(0, first));
  label->selectedIcon = FieldNumber(raw.substr(first + 1, second - first - 1));
  std::u16string rest = raw.substr(second + 1);
  // The last comma always separates the group, so a text that has commas of its own needs the
  // group field after it: "3,4,Size, colour,0" keeps "Size, colour", but without ",0" the part "
  // colour" would be read as the group.
  size_t last = rest.rfind(u',');
  if (last != std::u16string::npos) {
    label->group = FieldNumber(rest.substr(last + 1));
    rest.resize(last);
  }
  // Just the first character is tested, so a literal text cannot begin with a digit: "12 pages"
  // would load string 12.
  if (!rest.empty() && rest[0] >= u'0' && rest[0] <= u'9')
    rest = LoadCopy(state, static_cast<ULONG_PTR>(FieldNumber(rest)));
  label->text = rest;
  return true;
}

// The value strings follow the item string and the label. An option with 5 strings has 3 of them,
// for the values 0 to 2.
LONG ValueStringCount(const OptionEntry& option) {
  return option.stringCount > 2 ? static_cast<LONG>(option.stringCount - 2) : 0;
}

// Value string `value`: "icon,selected icon,text".
void ReadValueString(UISheetState* state, const OptionEntry& option, LONG value, LONG* icon,
                     LONG* selectedIcon, std::u16string* text) {
  // The caller must keep the value between 0 and ValueStringCount - 1; there is no range check
  // here.
  std::u16string raw = LoadCopy(state, static_cast<ULONG_PTR>(option.strings[2 + value].stringId));
  size_t first = raw.find(u',');
  size_t second = first == std::u16string::npos ? first : raw.find(u',', first + 1);
  // Without both commas the two icons are left as the caller set them: the label's icons in
  // BuildText, -1 in LoadNamedIcons.
  if (second == std::u16string::npos) {
    *text = raw;
    return;
  }
  *icon = FieldNumber(raw.substr(0, first));
  *selectedIcon = FieldNumber(raw.substr(first + 1, second - first - 1));
  *text = raw.substr(second + 1);
}

// ---- The value text ----

std::u16string Digits(ULONG value, ULONG base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string text;
  // The loop body runs before the test so that 0 gives "0" and not an empty text. The digits come
  // lowest first, hence the insertion at the front.
  do {
    text.insert(text.begin(), static_cast<char16_t>(digits[value % base]));
    value /= base;
  } while (value);
  return text;
}

// The value by the label's "%" form; false when the form is no integer conversion.
bool FormatByForm(const std::u16string& form, LONG value, std::u16string* text) {
  // A form of digits and points after the "%" shows a decimal number. A lone "%" counts as one
  // too, so when the switch below is reached the form has at least two characters and form[1] can
  // be read.
  bool digitsForm = true;
  for (size_t i = 1; i < form.size() && digitsForm; ++i)
    digitsForm = (form[i] >= u'0' && form[i] <= u'9') || form[i] == u'.';
  if (digitsForm) {
    // The digit after the first point is the number of decimals, so "%.2" gives 2 while "%" and
    // "%." give 0. A second point in that place would give a negative count, hence the pass
    // through ClampDecimals.
    size_t point = form.find(u'.');
    LONG_PTR decimals = 0;
    if (point != std::u16string::npos && point + 1 < form.size()) decimals = form[point + 1] - u'0';
    *text = FormatSignedNumber(value, ClampDecimals(decimals));
    return true;
  }
  // Any other form is cut after its second character: one conversion, no width or flags, so
  // resource text never becomes a format for arbitrary arguments.
  auto bits = static_cast<ULONG>(value);
  // The unsigned forms show the bit pattern of a negative value: -1 by "%x" is "ffffffff". What
  // follows the second character is dropped, so "%dpt" acts as "%d", whereas "%5d" has "5" in
  // second place and is refused.
  switch (form[1]) {
    case u'd':
    case u'i':
      *text = FormatSignedNumber(value, 0);
      return true;
    case u'u':
      *text = Digits(bits, 10, false);
      return true;
    case u'x':
      *text = Digits(bits, 16, false);
      return true;
    case u'X':
      *text = Digits(bits, 16, true);
      return true;
    case u'o':
      *text = Digits(bits, 8, false);
      return true;
    default:
      return false;
  }
}

struct ShownOption {
  std::u16string text;
  size_t open = 0;  // "<" and ">" in the text; both 0 without a value part
  size_t close = 0;
  LONG icon = 0;
  LONG selectedIcon = 0;
};

// Rebuilds the text with one space inside each bracket and notes where the brackets stand. For
// "Copies: " and "12" the text is "Copies: < 12 >" with open = 8 and close = 8 + 3 + 2 = 13; the 3
// covers "<" and the two spaces.
void ShowValue(const std::u16string& before, const std::u16string& value,
               const std::u16string& suffix, ShownOption* shown) {
  shown->text = before + u"< " + value + u" >" + suffix;
  shown->open = before.size();
  shown->close = before.size() + 3 + value.size();
}

// Tries the sources of the value in a fixed order: a "%" form between the brackets, then the
// option's value strings, then the host. When none gives a text, the label is shown as it was
// loaded with both positions 0, so painting gives it no coloured part.
ShownOption BuildText(HWND tree, const UIControlRecord* record, UISheetState* state,
                      const OptionEntry& option, const Label& label) {
  ShownOption shown;
  shown.text = label.text;
  shown.icon = label.icon;
  shown.selectedIcon = label.selectedIcon;
  size_t open = label.text.find(u'<');
  size_t close = open == std::u16string::npos ? open : label.text.find(u'>', open + 1);
  if (close == std::u16string::npos) return shown;
  std::u16string before = label.text.substr(0, open);
  std::u16string inner = label.text.substr(open + 1, close - open - 1);
  std::u16string suffix = label.text.substr(close + 1);
  LONG value = ReadValue(state, option.valueOffset);
  size_t start = inner.find_first_not_of(u' ');
  // A "%" form settles the matter even when it is refused: neither the value strings nor the host
  // are asked afterwards.
  if (start != std::u16string::npos && inner[start] == u'%') {
    std::u16string form = inner.substr(start);
    while (!form.empty() && form.back() == u' ') form.pop_back();
    std::u16string text;
    if (FormatByForm(form, value, &text)) ShowValue(before, text, suffix, &shown);
    return shown;
  }
  LONG count = ValueStringCount(option);
  // A value string can bring its own icons, which replace the label's; one without icon fields
  // leaves the label's in place.
  if (value >= 0 && value < count) {
    std::u16string text;
    ReadValueString(state, option, value, &shown.icon, &shown.selectedIcon, &text);
    ShowValue(before, text, suffix, &shown);
    return shown;
  }
  if (!HasHostEvents(record)) return shown;
  // The host may offer more values than the record has strings. It is asked for an entry's text
  // only when the value lies within the number it offers.
  LONG offered = HostQueryProviderOption(state, WorkingValues(state),
                                         static_cast<LONG>(option.valueOffset), count);
  if (value < 0 || value >= offered) return shown;
  UIOptionValueEntry answer{};
  if (!SendListEntryEvent(tree, record, state, option.valueOffset, &answer) || !answer.text)
    return shown;
  // The host's icons are taken over only once it has also given a text, so a refused event leaves
  // the label's icons untouched.
  shown.icon = static_cast<LONG>(answer.icon);
  shown.selectedIcon = static_cast<LONG>(answer.selectedIcon);
  ShowValue(before, answer.text, suffix, &shown);
  return shown;
}

// ---- Icons ----

HICON LoadSmallIcon(HMODULE module, UINT id) {
  if (!module) return nullptr;
  return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
}

// The image index of icon `id`, loaded at its first use; -1 for none.
int ImageOfIcon(OptionListState* list, UISheetState* state, LONG id) {
  // The bounds check protects the map, since ids come from resource text and from the host.
  // Without an image list the answer is -1 for each id.
  if (id < 0 || id >= kOptionIconMapSize || !list->images) return -1;
  int& known = list->iconMap[id];
  // The map stores index + 1 so that the zero-filled memory means "not yet asked for": image 0 is
  // kept as 1. A failed search is kept as -1 and not repeated.
  if (known) return known > 0 ? known - 1 : -1;
  UINT own = kOwnIconBase + static_cast<UINT>(id);
  HICON icon = LoadSmallIcon(state->languageModule, own);
  if (!icon) icon = LoadSmallIcon(state->driverModule, own);
  if (!icon) icon = LoadSmallIcon(PrinterUiResources(), kPrinterUiIconBase + static_cast<UINT>(id));
  int index = icon ? ImageList_AddIcon(list->images, icon) : -1;
  // The image list keeps its own copy of the picture, so the loaded icon is released whether or
  // not it was added.
  if (icon) DestroyIcon(icon);
  known = index >= 0 ? index + 1 : -1;
  return index;
}

// Every icon the labels and value strings name, into the image list once.
void LoadNamedIcons(OptionListState* list, const UIControlRecord* record, UISheetState* state) {
  const OptionEntry* options = OptionsOf(record);
  for (LONG_PTR e = 0; options && e < record->nEntries; ++e) {
    const OptionEntry& option = options[e];
    Label label;
    if (!ReadLabel(state, option, &label)) continue;
    ImageOfIcon(list, state, label.icon);
    ImageOfIcon(list, state, label.selectedIcon);
    for (LONG v = 0; v < ValueStringCount(option); ++v) {
      // Starting at -1 makes ImageOfIcon ignore a value string that names no icons.
      LONG icon = -1, selected = -1;
      std::u16string text;
      ReadValueString(state, option, v, &icon, &selected, &text);
      ImageOfIcon(list, state, icon);
      ImageOfIcon(list, state, selected);
    }
  }
}

// ---- The item table ----

OptionRow* FindRow(OptionListState* list, LONG_PTR id) {
  for (int r = 0; r < kOptionRowCount; ++r)
    if (list->rows[r].id == id) return &list->rows[r];
  return nullptr;
}

OptionRow* FindRowOfItem(OptionListState* list, HTREEITEM item) {
  for (int r = 0; r < kOptionRowCount; ++r)
    if (list->rows[r].id != kNoId && list->rows[r].item == item) return &list->rows[r];
  return nullptr;
}

// Frees the row of `item` and those of the items under it.
void ForgetRows(OptionListState* list, HTREEITEM item) {
  for (int r = 0; r < kOptionRowCount; ++r) {
    OptionRow& row = list->rows[r];
    if (row.id != kNoId && row.parent == item && row.item != item) ForgetRows(list, row.item);
  }
  if (OptionRow* row = FindRowOfItem(list, item)) {
    row->id = kNoId;
    row->item = row->parent = nullptr;
    --list->rowCount;
  }
}

// Returns null with nothing left allocated when a step before the property is set fails; Build
// then gives up and a later build tries again. The zero-filled memory already means "not
// subclassed" and "no icon asked for yet".
OptionListState* CreateState(HWND tree, UISheetState* state, const UIControlRecord* record) {
  auto* list = static_cast<OptionListState*>(LocalAlloc(LPTR, sizeof(OptionListState)));
  if (!list) return nullptr;
  list->rows = static_cast<OptionRow*>(LocalAlloc(LPTR, kOptionRowCount * sizeof(OptionRow)));
  if (!list->rows || !SetPropW(tree, kOptionListProperty, list)) {
    if (list->rows) LocalFree(list->rows);
    LocalFree(list);
    return nullptr;
  }
  // Zero-filled rows would have id 0, which does not mean free, so each one is marked before the
  // table is used.
  for (int r = 0; r < kOptionRowCount; ++r) list->rows[r].id = kNoId;
  // Taken once here; painting goes by this copy and not by the sheet's current flags.
  list->systemColours = (state->flags & kSheetReadOnly) ? FALSE : TRUE;
  SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_HASBUTTONS | TVS_HASLINES);
  list->images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR4, 0, kImageGrowth);
  // The tree still works when no image list can be made: ImageOfIcon then answers -1 throughout.
  if (list->images) {
    LoadNamedIcons(list, record, state);
    ImageList_SetBkColor(list->images, CLR_NONE);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list->images));
  }
  return list;
}

void Subclass(HWND tree, OptionListState* list) {
  // A second call must not store OptionListWndProc as its own previous procedure, which would make
  // it call itself without end.
  if (list->previous) return;
  list->previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OptionListWndProc)));
}

// Puts the tree's procedure back when it is still ours.
void Unsubclass(HWND tree, OptionListState* list) {
  if (!list->previous) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree, GWLP_WNDPROC)) == &OptionListWndProc)
    SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list->previous));
  list->previous = nullptr;
}

// ---- The build ----

LPARAM ItemData(bool changed, const ShownOption& shown, LONG id) {
  // Example: a changed option 12 with brackets at 8 and 13 gives 1 + (8 << 1) + (13 << 9) + (12 <<
  // 18) = 3152401, from which OptionItemId gets 12 back.
  size_t open = shown.open, close = shown.close;
  // A position that does not fit would spill into the neighbouring bits and spoil the id. Both are
  // dropped together, so the item keeps its full text and loses just the separate colour of its
  // value.
  if (open > kLargestOpenPosition || close > kLargestClosePosition) open = close = 0;
  auto data = static_cast<ULONG>(changed ? kOptionChangedMark : 0) |
              (static_cast<ULONG>(open) << 1) | (static_cast<ULONG>(close) << 9) |
              (static_cast<ULONG>(id) << 18);
  return static_cast<LPARAM>(static_cast<LONG>(data));
}

// The item after which a new item of `id` goes under `parent`: the sibling with the highest id
// below its own, or first.
HTREEITEM InsertAfter(OptionListState* list, HTREEITEM parent, LONG id) {
  // Keeps siblings in ascending id order whatever the order of the record. With 3, 7 and 9
  // present, a new 8 goes after 7 and a new 2 goes first.
  HTREEITEM after = TVI_FIRST;
  LONG_PTR best = 0;
  for (int r = 0; r < kOptionRowCount; ++r) {
    const OptionRow& row = list->rows[r];
    if (row.id == kNoId || row.parent != parent || row.id >= id || row.id <= best) continue;
    best = row.id;
    after = row.item;
  }
  return after;
}

void PutItem(HWND tree, OptionListState* list, UISheetState* state, HTREEITEM parent,
             const ItemString& item, const ShownOption& shown, bool changed) {
  TVITEMW wanted{};
  wanted.pszText = const_cast<LPWSTR>(shown.text.c_str());
  wanted.iImage = ImageOfIcon(list, state, shown.icon);
  wanted.iSelectedImage = ImageOfIcon(list, state, shown.selectedIcon);
  wanted.cChildren = item.kind > 0 ? 1 : 0;
  wanted.lParam = ItemData(changed, shown, item.id);
  // An existing item is compared with what is wanted and only the fields that differ are set, so
  // an unchanged item is not redrawn. Its state is left out, so a branch the user has collapsed
  // stays collapsed.
  if (OptionRow* row = FindRow(list, item.id)) {
    WCHAR text[kItemTextChars] = {};
    TVITEMW current{};
    current.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    current.hItem = row->item;
    current.pszText = text;
    current.cchTextMax = static_cast<int>(kItemTextChars);
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&current))) return;
    wanted.hItem = row->item;
    if (shown.text != std::u16string(text)) wanted.mask |= TVIF_TEXT;
    if (current.iImage != wanted.iImage) wanted.mask |= TVIF_IMAGE;
    if (current.iSelectedImage != wanted.iSelectedImage) wanted.mask |= TVIF_SELECTEDIMAGE;
    if (current.cChildren != wanted.cChildren) wanted.mask |= TVIF_CHILDREN;
    if (current.lParam != wanted.lParam) wanted.mask |= TVIF_PARAM;
    if (wanted.mask) SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&wanted));
    return;
  }
  // An item without a row could not be found again for an update or a removal, so nothing is
  // inserted once the table is full.
  if (list->rowCount >= kOptionRowCount) return;
  TVINSERTSTRUCTW insert{};
  // The table keeps null as the parent of a root item while the tree wants TVI_ROOT. InsertAfter
  // and the rows must go on using null, or root siblings would not match.
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = InsertAfter(list, parent, item.id);
  insert.item = wanted;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM |
                     TVIF_STATE;
  // An item that may have children starts expanded, so options inserted under it later in the same
  // build are visible at once.
  insert.item.state = item.kind > 0 ? TVIS_EXPANDED : 0;
  insert.item.stateMask = TVIS_EXPANDED;
  auto handle = reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  if (!handle) return;
  // There is a free row here, because rowCount counts the used ones and was checked against the
  // table's size above.
  OptionRow* row = FindRow(list, kNoId);
  *row = {parent, item.id, handle};
  ++list->rowCount;
}

// Rules out 0, which a missing item string gives, -1, which marks a free row, and ids too large
// for the item data.
bool ValidId(LONG id) { return id >= 1 && id <= kLargestItemId; }

// The groups of the options: each option's named group wanted when the option is `chosen`, the
// others not, then shown and hidden.
void SwitchGroups(HWND page, const UIControlRecord* record, UISheetState* state, LONG chosen) {
  const OptionEntry* options = OptionsOf(record);
  if (!options) return;
  // OptionsOf has already excluded an empty record, so the sizes are above zero. If either
  // allocation fails, the groups stay as they are.
  auto* named = static_cast<LONG_PTR*>(LocalAlloc(LPTR, record->nEntries * sizeof(LONG_PTR)));
  auto* selected = static_cast<bool*>(LocalAlloc(LPTR, record->nEntries * sizeof(bool)));
  if (named && selected) {
    size_t count = 0;
    for (LONG_PTR e = 0; e < record->nEntries; ++e) {
      Label label;
      if (!ReadLabel(state, options[e], &label) || label.group <= 0) continue;
      // Labels number groups from 1 and the page from 0, so group 2 in a label is index 1 here.
      // Options without a group take no place in the arrays.
      named[count] = label.group - 1;
      selected[count] = ReadItemString(state, options[e]).id == chosen;
      ++count;
    }
    SelectGroups(page, state, named, selected, count);
  }
  if (named) LocalFree(named);
  if (selected) LocalFree(selected);
}

// Works in passes: insert or update items in record order, remove those whose condition failed,
// settle the selection, then switch the groups and store the value. It must run with
// kSheetUpdating set, as OptionListToControl does, or the tree's notifications would run the
// selection step in the middle of it.
void Build(HWND page, HWND tree, const UIControlRecord* record, UISheetState* state) {
  LONG stored = ReadRecordValue(state, record);
  LONG chosen = kNoId;
  OptionListState* list = StateOf(tree);
  if (!list) list = CreateState(tree, state, record);
  if (!list) return;
  // While the build runs, messages go straight to the tree's own procedure and no value parts are
  // painted over half-built items. Subclass at the end takes the tree over again.
  Unsubclass(tree, list);
  HTREEITEM removals[kRemovalLimit];
  int removalCount = 0;
  const OptionEntry* options = OptionsOf(record);
  for (LONG_PTR e = 0; options && e < record->nEntries; ++e) {
    const OptionEntry& option = options[e];
    ItemString item = ReadItemString(state, option);
    if (!ValidId(item.id)) continue;
    // The parent is looked up among the items already present, so in the record a parent has to
    // come before its children. An option whose parent has no item is passed over.
    OptionRow* parentRow = item.parent ? FindRow(list, item.parent) : nullptr;
    if (EvaluateCondition(option.condition, state)) {
      if (item.parent && !parentRow) continue;
      Label label;
      if (!ReadLabel(state, option, &label)) continue;
      ShownOption shown = BuildText(tree, record, state, option, label);
      // The mark compares with the session's value, whereas OptionListIsChanged compares with the
      // reference value, so the two can differ.
      bool changed = ReadValue(state, option.valueOffset) !=
                     ReadSessionValue(state, option.valueOffset);
      PutItem(tree, list, state, parentRow ? parentRow->item : nullptr, item, shown, changed);
      if (item.id == stored) chosen = item.id;
    } else if (OptionRow* row = FindRow(list, item.id)) {
      // The item is only noted here and deleted after the loop, so the handles that later options
      // use as parents stay valid throughout the pass.
      if (removalCount < kRemovalLimit) removals[removalCount++] = row->item;
      // Matters when two entries share an id: an earlier one may have chosen the item that this
      // one removes.
      if (chosen == item.id) chosen = kNoId;
    }
  }
  // Runs backwards so that children, which come later in the record, go before their parents.
  for (int r = removalCount - 1; r >= 0; --r) {
    if (!FindRowOfItem(list, removals[r])) continue;  // gone with an item above it
    // The rows are freed first, so the table no longer names these handles when the tree sends its
    // notifications about the deletion.
    ForgetRows(list, removals[r]);
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(removals[r]));
  }
  // Looked up again because the chosen item may have gone along with a removed parent. The
  // fallback below then takes options in record order, not in tree order.
  OptionRow* chosenRow = chosen != kNoId ? FindRow(list, chosen) : nullptr;
  if (!chosenRow) {
    // The first option that still has its item.
    chosen = kNoId;
    for (LONG_PTR e = 0; options && e < record->nEntries && !chosenRow; ++e) {
      LONG id = ReadItemString(state, options[e]).id;
      if (ValidId(id)) chosenRow = FindRow(list, id);
    }
  }
  if (chosenRow) {
    chosen = static_cast<LONG>(chosenRow->id);
    // The selection step ignores the notification this causes, so the groups and the stored value
    // are set explicitly below. If no item is left, the value becomes -1.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(chosenRow->item));
  }
  SwitchGroups(page, record, state, chosen);
  StoreRecordValue(state, record, chosen);
  state->flags |= kSheetRefreshAgain;
  Subclass(tree, list);
  InvalidateRect(tree, nullptr, TRUE);
}

// The selection step: the new item's option becomes the value and shows its group.
LONG_PTR SelectionStep(HWND page, const UIControlRecord* record, UISheetState* state,
                       const NMHDR* header, LONG_PTR result) {
  // TVN_SELCHANGING comes before the tree moves its selection, so the new item is taken from the
  // notification and not asked of the tree. Other notifications, and those caused by a build,
  // return the caller's result unchanged.
  if (!header || static_cast<int>(header->code) != static_cast<int>(TVN_SELCHANGINGW) ||
      (state->flags & kSheetUpdating))
    return result;
  HideTooltip(state);
  const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
  LONG id = OptionItemId(change->itemNew.lParam);
  // The groups are switched before the comparison, so they are brought into line even when the id
  // is already the value.
  SwitchGroups(page, record, state, id);
  if (id == ReadRecordValue(state, record)) return result;
  StoreRecordValue(state, record, id);
  return 1;
}

// ---- Painting the value parts ----

struct ValueColours {
  // The first and third colours stand on the highlight of a selected item in the focused tree; the
  // second and fourth serve the other items, including a selection without focus.
  COLORREF changedFocusedSelection;
  COLORREF changed;
  COLORREF unchangedFocusedSelection;
  COLORREF unchanged;
  // On a read-only sheet changed and unchanged values look alike; this colour serves all but the
  // focused selection, which uses kReadOnlySelectedText.
  COLORREF readOnly;
};
constexpr ValueColours kOnLightWindow = {RGB(255, 0, 255), RGB(255, 0, 0), RGB(0, 255, 255),
                                         RGB(0, 0, 255), RGB(0, 0, 127)};
constexpr ValueColours kOnBlackWindow = {RGB(0, 0, 255), RGB(0, 255, 255), RGB(255, 0, 0),
                                         RGB(255, 0, 255), RGB(192, 0, 192)};
constexpr COLORREF kReadOnlySelectedText = RGB(192, 192, 192);
constexpr COLORREF kReadOnlyText = RGB(127, 127, 127);
constexpr COLORREF kUnfocusedSelection = RGB(192, 192, 192);

int TextWidth(HDC dc, const WCHAR* text, size_t length) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
  return size.cx;
}

// Paints straight onto the window after the tree has finished its own WM_PAINT. For each visible
// item touched by `update` it refills the text rectangle, draws the whole text again and then
// draws the value over it in its colour.
void PaintValueParts(HWND tree, OptionListState* list, const RECT& update) {
  HDC dc = GetDC(tree);
  if (!dc) return;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tree, WM_GETFONT, 0, 0)));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  bool focused = GetFocus() == tree;
  bool readOnly = !list->systemColours;
  const ValueColours& colours = GetSysColor(COLOR_WINDOW) == RGB(0, 0, 0) ? kOnBlackWindow
                                                                          : kOnLightWindow;
  RECT client{};
  GetClientRect(tree, &client);
  auto item =
      reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  while (item) {
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    // The message expects the item's handle at the start of the rectangle it is to fill. TRUE asks
    // for the text part alone, so lines, buttons and icons stay as the tree drew them.
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect))) break;
    // Visible items come from top to bottom, so the first one below the client area ends the walk.
    if (rect.top >= client.bottom) break;
    RECT overlap{};
    WCHAR text[kItemTextChars] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    data.stateMask = TVIS_SELECTED | TVIS_DROPHILITED;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = static_cast<int>(kItemTextChars);
    if (IntersectRect(&overlap, &rect, &update) &&
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) {
      // A drop target is drawn like a selected item.
      bool selected = (data.state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
      bool focusedSelection = selected && focused;
      COLORREF fill = focusedSelection ? GetSysColor(COLOR_HIGHLIGHT)
                      : selected       ? kUnfocusedSelection
                                       : GetSysColor(COLOR_WINDOW);
      COLORREF ink = focusedSelection
                         ? (readOnly ? kReadOnlySelectedText : GetSysColor(COLOR_HIGHLIGHTTEXT))
                         : (readOnly ? kReadOnlyText : GetSysColor(COLOR_WINDOWTEXT));
      HBRUSH brush = CreateSolidBrush(fill);
      FillRect(dc, &rect, brush);
      DeleteObject(brush);
      size_t length = lstrlenW(text);
      RECT inner = {rect.left + 2, rect.top, rect.right, rect.bottom};
      SetTextColor(dc, ink);
      DrawTextW(dc, text, static_cast<int>(length), &inner,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      auto open = static_cast<size_t>(OptionOpenPosition(data.lParam));
      auto close = static_cast<size_t>(OptionClosePosition(data.lParam));
      // Two zero positions fail the first test, so items without a value part stop here. The
      // second guards against a position beyond the text actually fetched.
      if (close > open + 1 && close < length) {
        bool changed = (data.lParam & kOptionChangedMark) != 0;
        COLORREF value;
        if (!readOnly)
          value = focusedSelection ? (changed ? colours.changedFocusedSelection
                                              : colours.unchangedFocusedSelection)
                                   : (changed ? colours.changed : colours.unchanged);
        else
          value = focusedSelection ? kReadOnlySelectedText : colours.readOnly;
        RECT part = inner;
        // For "Copies: < 12 >" the part starts after the 9 characters up to and including "<" and
        // covers the 13 - 8 - 1 = 4 characters of " 12 ". Both draws use the same inset rectangle,
        // so the coloured text lies exactly over the plain one.
        part.left += TextWidth(dc, text, open + 1);
        SetTextColor(dc, value);
        DrawTextW(dc, text + open + 1, static_cast<int>(close - open - 1), &part,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
    }
    item = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
  }
  // The mode and the font go back before the device context is released, so the tree's font is no
  // longer selected into it.
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  ReleaseDC(tree, dc);
}

// A null list counts as unchanged, and the first differing offset ends the search.
bool OffsetsChanged(const LONG_PTR* offsets, UISheetState* state) {
  for (; offsets && *offsets != kNoOffset; ++offsets)
    if (ReadValue(state, *offsets) != ReadReferenceValue(state, *offsets)) return true;
  return false;
}

}  // namespace

LRESULT CALLBACK OptionListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OptionListState* list = StateOf(window);
  WNDPROC previous = list ? list->previous : nullptr;
  // Without a record or a stored procedure there is nothing to pass the message on to, so the
  // system's default handles it.
  if (!previous) return DefWindowProcW(window, message, wParam, lParam);
  if (message != WM_PAINT) return CallWindowProcW(previous, window, message, wParam, lParam);
  RECT update{};
  // The rectangle has to be read before the tree paints, because painting validates the area and
  // leaves it empty.
  bool painting = GetUpdateRect(window, &update, FALSE) != FALSE;
  LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
  // Fetched again because the tree's painting can run other code, and the record may have gone
  // meanwhile.
  list = StateOf(window);
  // A disabled tree keeps the look it gave itself.
  if (painting && list && IsWindowEnabled(window)) PaintValueParts(window, list, update);
  return result;
}

LONG_PTR OptionListInit(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR first) {
  HWND tree = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  // The first call only announces the control to the host and activates the groups the labels
  // name. The tree is filled by a call with another value, such as the 0 from OptionListRefresh.
  if (first == 1) {
    SendTreeEvent(tree, record, state, UIEV_INIT);
    const OptionEntry* options = OptionsOf(record);
    for (LONG_PTR e = 0; options && e < record->nEntries; ++e) {
      Label label;
      if (ReadLabel(state, options[e], &label) && label.group > 0)
        SetGroupActive(page, state, label.group - 1, TRUE);
    }
    return 0;
  }
  ApplyControlConditions(page, record, state);
  if (!tree) return 0;
  // A host that answers the query with a nonzero value fills the tree itself, and the build is
  // skipped.
  if (HasHostEvents(record) && SendTreeEvent(tree, record, state, UIEV_QUERYFILL)) {
    SendTreeEvent(tree, record, state, UIEV_FILL);
    return 0;
  }
  OptionListToControl(tree, record, state, 0);
  return 0;
}

LONG_PTR OptionListRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return OptionListInit(page, record, state, 0);
}

LONG_PTR OptionListResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                                  LONG_PTR phase, const CompleteDevmode*) {
  // Phase 1 alone does anything: without host events the answer is 1, otherwise it is the host's.
  if (phase != 1) return 0;
  if (!HasHostEvents(record)) return 1;
  return SendTreeEvent(GetDlgItem(page, static_cast<int>(record->iCtrlId)), record, state,
                       UIEV_DEFAULT);
}

LONG_PTR OptionListDestroy(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND tree = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (OptionListState* list = StateOf(tree)) {
    // Comes first because the subclass procedure reads the record that is freed below.
    Unsubclass(tree, list);
    if (list->images) {
      // The tree does not own its normal image list, so it is detached before being destroyed
      // here.
      SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
      ImageList_Destroy(list->images);
    }
    LocalFree(list->rows);
    LocalFree(list);
    RemovePropW(tree, kOptionListProperty);
  }
  // Sent even when the tree was never built and so has no record.
  return SendTreeEvent(tree, record, state, UIEV_DESTROY);
}

LONG_PTR OptionListNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                          NMHDR* header) {
  // Without host events the selection step runs directly. Otherwise the notification goes out as
  // UIEV_CHANGED, and a nonzero answer marks the sheet as changed.
  if (!HasHostEvents(record)) return SelectionStep(page, record, state, header, 0);
  // Tree notification codes are negative numbers kept in an unsigned field. Going through int
  // keeps the sign when the code is widened to 64 bits.
  LONG_PTR code = header ? static_cast<LONG_PTR>(static_cast<int>(header->code)) : 0;
  LONG_PTR result = SendTreeEvent(GetDlgItem(page, static_cast<int>(record->iCtrlId)), record,
                                  state, UIEV_CHANGED, code, header);
  if (result) state->flags |= kSheetChanged;
  return result;
}

LONG_PTR OptionListIsChanged(const UIControlRecord* record, UISheetState* state) {
  if (DependentsChanged(record, state)) return 1;
  const OptionEntry* options = OptionsOf(record);
  // The lists of all entries are checked, whether or not an option's condition holds and it has an
  // item at the moment.
  for (LONG_PTR e = 0; options && e < record->nEntries; ++e)
    if (OffsetsChanged(options[e].dependentOffsets, state) ||
        OffsetsChanged(options[e].furtherOffsets, state))
      return 1;
  return 0;
}

LONG_PTR OptionListToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                             LONG_PTR result) {
  Windows windows = WindowsOf(window, record);
  if (!windows.tree) return result;
  // The tree notifies the page of the build's own selection and removals: the page leaves them
  // to this type, whose selection step does nothing while the sheet is updating.
  LONG_PTR updating = state->flags & kSheetUpdating;
  state->flags |= kSheetUpdating;
  Build(windows.page, windows.tree, record, state);
  // Puts the flag back as it was instead of clearing it, so a build started inside an outer update
  // does not end that update.
  state->flags = (state->flags & ~kSheetUpdating) | updating;
  return result;
}

LONG_PTR OptionListFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                               LONG_PTR value, void* extra, LONG_PTR result) {
  Windows windows = WindowsOf(window, record);
  auto* header = static_cast<NMHDR*>(extra);
  // The code is narrowed to int on both sides, so it matches whether or not it arrived
  // sign-extended.
  if (!header || static_cast<int>(value) != static_cast<int>(TVN_SELCHANGINGW)) return result;
  return SelectionStep(windows.page, record, state, header, result);
}
