// The HTML view type: the outside module's loading, the view's state, the set-up and refresh
// traffic, values taken from the view's notifications and answers, the change test with its
// marker, and the elements' defaults. Everything the view sends is outside input: names and
// values are read bounded and the node tree is walked with every count and pointer checked.
#include "uiengine/controls/control-html-view-internal.h"

#include <windows.h>

#include <cstdio>
#include <new>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/argument-list-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/ref-string-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Resource id, in the module handed to LoadHtmlViewModule, of the file name to load from that
// module's own directory.
constexpr UINT kModuleNameString = 743;
// The window property that holds the HtmlViewState pointer. CreateState sets it, StateOf reads it
// and HtmlViewDestroy removes it, so all three must use the same name.
constexpr WCHAR kStateProperty[] = u"KrelHTML";
// Marks an element or record with no place in the value block, and also ends the list in
// pDependOffsets.
constexpr LONG_PTR kNoOffset = -1;
// More children than this in one node, or more host values, are taken as a broken tree.
constexpr LONG_PTR kMostChildren = 0x10000;
// The longest name or value read from the view.
constexpr size_t kLongestViewText = kLongestText;
// SetUp sends codes 120 to 125, one for each entry of codeTexts, so kCodeCount sets both the
// array's size and the last code.
constexpr int kFirstCode = 120;
constexpr int kCodeCount = 6;

// The numbers are the ones written in the element strings, so they can't be renumbered freely.
// ReadElement's range check also relies on kChoice being the lowest and kNoValue the highest.
enum ElementKind : LONG { kChoice = 0, kNumber = 1, kText = 2, kChoice2 = 3, kNoValue = 4 };

HMODULE viewModule = nullptr;

// One state exists per view window. CreateState builds it in core heap memory and the window
// property owns it; because of the placement new, it must be released by an explicit destructor
// call followed by CoreFree, never by delete.
struct HtmlViewState {
  HWND window;
  RefString defaultUrl;
  RefString searchUrl;
  RefString refreshText;
  RefString codeTexts[kCodeCount];
  // d and e come from the fourth configuration string, a, b and c from the start of the fifth.
  LONG a, b, c, d, e;
};

// ---- The node tree ----

LONG_PTR CountOf(const HtmlViewNode* node) {
  // A count over the limit gives 0 and not the limit, so a broken node is treated as having no
  // children at all.
  if (!node || !node->children || node->childCount <= 0 || node->childCount > kMostChildren)
    return 0;
  return node->childCount;
}

// Accepts a null node and returns null for a bad index, which lets callers chain calls such as
// Child(Child(node, 0), 0) and test only the final result.
const HtmlViewNode* Child(const HtmlViewNode* node, LONG_PTR index) {
  if (index < 0 || index >= CountOf(node)) return nullptr;
  return &static_cast<const HtmlViewNode*>(node->children)[index];
}

// Reads the same children pointer as Child does, but as string pairs. Nothing in the node tells
// the two apart, so the caller must know from the node's position in the tree which one it holds.
const UIListEntry* Pair(const HtmlViewNode* node, LONG_PTR index) {
  if (index < 0 || index >= CountOf(node)) return nullptr;
  return &static_cast<const UIListEntry*>(node->children)[index];
}

const HtmlViewNode* NodesOf(const UIControlRecord* record) {
  return static_cast<const HtmlViewNode*>(record->pEntries);
}

// The record's top-level list gets the same limits as CountOf. Entry 0 is the view's configuration
// and the elements start at entry 1.
LONG_PTR NodeCount(const UIControlRecord* record) {
  if (!record->pEntries || record->nEntries <= 0 || record->nEntries > kMostChildren) return 0;
  return record->nEntries;
}

RefString SheetText(UISheetState* state, const UIListEntry* pair) {
  if (!pair) return RefString();
  return RefString(
      LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(pair->stringId), 0));
}

RefString UIText(UISheetState* state, LONG_PTR id) {
  return RefString(LoadUIString(state, state->driverModule, state->languageModule,
                                static_cast<ULONG_PTR>(id), kMessageTextSlot));
}

// Works on a copy, so the owner's name stays as it was: "Size" and "Hide" give "Size.Hide".
RefString Joined(const RefString& owner, LPCWSTR word) {
  RefString name(owner);
  name.Append(u".");
  name.Append(word);
  return name;
}

// A parsed description of one element. The node pointer refers into the record's table and is not
// owned, while the two strings are the element's own.
struct Element {
  const HtmlViewNode* node = nullptr;
  LONG kind = kChoice;
  RefString name;
  RefString parameters;
  LONG_PTR choiceCount = 0;
  bool HasChoices() const { return kind == kChoice || kind == kChoice2; }
  bool ExchangesValue() const { return kind != kNoValue; }
};

// The header's first pair is "kind,name", the second the kind's parameters. Missing strings give
// an empty name and kind 0; a kind this view does not know exchanges no value.
Element ReadElement(UISheetState* state, const HtmlViewNode* node) {
  Element element;
  element.node = node;
  // The element's child 0 is its header, and the header's child 0 holds the pairs. Either may be
  // missing, and the null then passes through Pair and SheetText to an empty string.
  const HtmlViewNode* names = Child(Child(node, 0), 0);
  RefString head = SheetText(state, Pair(names, 0));
  LPCWSTR text = head.c_str();
  LPCWSTR comma = FindChar(text, u',');
  LPCWSTR cursor = text;
  LONG kind = comma ? ParseNumber(&cursor, u',') : ParseNumber(&cursor, 0);
  // Numbers outside 0 to 4 become kNoValue, so the element still gets its extra properties in
  // SendElementSetUp but no value is sent or taken.
  element.kind = kind >= kChoice && kind <= kNoValue ? kind : kNoValue;
  if (comma) element.name.Assign(comma + 1);
  element.parameters = SheetText(state, Pair(names, 1));
  // Child 0 is the header and the rest are choices, so a node with 4 children has 3 choices. Other
  // kinds keep 0, which lets loops over choiceCount run without testing the kind.
  if (element.HasChoices() && CountOf(node) > 1) element.choiceCount = CountOf(node) - 1;
  return element;
}

// Choice `index` from 0.
RefString ChoiceName(UISheetState* state, const Element& element, LONG_PTR index) {
  if (index < 0 || index >= element.choiceCount) return RefString();
  // Choice 0 is the element's child 1, because the header comes first. The name is the first pair
  // of that choice's own child 0.
  return SheetText(state, Pair(Child(Child(element.node, index + 1), 0), 0));
}

template <typename Visit>
void ForEachElement(UISheetState* state, const UIControlRecord* record, Visit visit) {
  // The loop starts at 1 to pass over the configuration node. Each element is parsed anew and
  // lives only for its visit, so a visitor must not keep a reference to it. There is no way to
  // stop early; a visitor that wants just the first match needs its own flag, as in
  // HtmlViewNotify.
  const HtmlViewNode* nodes = NodesOf(record);
  LONG_PTR count = NodeCount(record);
  for (LONG_PTR i = 1; i < count; ++i) visit(ReadElement(state, &nodes[i]));
}

// ---- Messages to the view ----

class ViewCall {
 public:
  // Arguments go into the list in call order, and that order is what the view receives.
  ViewCall& Text(LPCWSTR text) {
    list_.AddString(text);
    return *this;
  }
  ViewCall& Number(LONG value) {
    list_.AddInteger(value);
    return *this;
  }
  void Send(HWND view, UINT message) {
    // SendMessageW returns only after the view has handled the message, so a temporary ViewCall
    // lives long enough. The cast to ArgumentListBase comes first so that the address passed is
    // that of the base part.
    SendMessageW(view, message, 0,
                 reinterpret_cast<LPARAM>(static_cast<ArgumentListBase*>(&list_)));
  }
  // Gives access to the result the view left in the list; it is meaningful only after Send.
  const ArgumentList& list() const { return list_; }

 private:
  ArgumentList list_;
};

void SendProperty(HWND view, const RefString& name, LPCWSTR value) {
  ViewCall().Text(name.c_str()).Text(value).Send(view, UIHV_SETPROPERTY);
}

void SendNumberProperty(HWND view, const RefString& name, LONG value) {
  // The longest number, -2147483648, takes 11 characters and the terminator.
  WCHAR text[16];
  wsprintfW(text, u"%d", value);
  SendProperty(view, name, text);
}

LPCWSTR Truth(bool holds) { return holds ? u"True" : u"False"; }

bool ConditionSetAndHolds(LONG_PTR condition, UISheetState* state) {
  // Condition 0 means none is set and gives false without an evaluation, so an element with no
  // conditions is sent as neither disabled nor hidden.
  return condition != 0 && EvaluateCondition(condition, state);
}

// A text element's room in characters, its terminator included: 2 x length, nothing below
// length 2, and never past the value block (0 then).
size_t TextCapacity(UISheetState* state, const Element& element) {
  if (element.node->valueOffset == kNoOffset || element.node->length < 2) return 0;
  // A length of 10 gives 20 characters, or 40 bytes. ValueBytes is called here just to check that
  // this range lies inside the block.
  size_t capacity = static_cast<size_t>(element.node->length) * 2;
  if (!ValueBytes(state, WorkingValues(state), element.node->valueOffset, capacity * sizeof(WCHAR)))
    return 0;
  return capacity;
}

RefString StoredText(UISheetState* state, const Element& element, CompleteDevmode* block) {
  size_t capacity = TextCapacity(state, element);
  RefString text;
  // The capacity is measured against the working values, and the range is then looked up again in
  // the block asked for. Either failing gives an empty text.
  if (!capacity) return text;
  auto* stored = reinterpret_cast<const WCHAR*>(
      ValueBytes(state, block, element.node->valueOffset, capacity * sizeof(WCHAR)));
  if (!stored) return text;
  // The second character stays zero, so each Append adds a one-character string. The loop stops
  // before the last place, so a stored text with no terminator is not read past its room.
  WCHAR buffer[2] = {};
  for (size_t i = 0; i + 1 < capacity && stored[i]; ++i) {
    buffer[0] = stored[i];
    text.Append(buffer);
  }
  return text;
}

RefString ValueText(UISheetState* state, const Element& element) {
  if (element.node->valueOffset == kNoOffset) return RefString();
  if (element.kind == kText) return StoredText(state, element, WorkingValues(state));
  LONG value = ReadValue(state, element.node->valueOffset);
  // A stored number that matches no choice gives an empty name.
  if (element.HasChoices()) return ChoiceName(state, element, value);
  WCHAR text[16];
  wsprintfW(text, u"%d", value);
  return RefString(text);
}

void SendValue(HWND view, UISheetState* state, const Element& element) {
  SendProperty(view, element.name, ValueText(state, element).c_str());
}

void SendConditions(HWND view, UISheetState* state, const Element& element) {
  SendProperty(view, Joined(element.name, u"Disable"),
               Truth(ConditionSetAndHolds(element.node->disableCondition, state)));
  SendProperty(view, Joined(element.name, u"Hide"),
               Truth(ConditionSetAndHolds(element.node->condition, state)));
}

RefString ChoiceFullName(UISheetState* state, const Element& element, LONG_PTR index) {
  RefString choice = ChoiceName(state, element, index);
  return Joined(element.name, choice.c_str());
}

void SendChoiceShow(HWND view, UISheetState* state, const Element& element, LONG_PTR index) {
  const HtmlViewNode* choice = Child(element.node, index + 1);
  // The choice's own condition is evaluated here even when it is 0, unlike Disable and Hide, which
  // go through ConditionSetAndHolds.
  SendProperty(view, Joined(ChoiceFullName(state, element, index), u"Show"),
               Truth(EvaluateCondition(choice ? choice->condition : 0, state)));
}

// The extra properties of an owner: its nodes from `first` on, each a pair {name, value text}.
void SendExtraProperties(HWND view, UISheetState* state, const RefString& owner,
                         const HtmlViewNode* holder, LONG_PTR first) {
  // Starting at `first` lets the caller pass over the node that holds the owner's own name.
  for (LONG_PTR i = first; i < CountOf(holder); ++i) {
    const HtmlViewNode* property = Child(holder, i);
    RefString name = SheetText(state, Pair(property, 0));
    const UIListEntry* value = Pair(property, 1);
    SendProperty(view, Joined(owner, name.c_str()),
                 value ? UIText(state, value->stringId).c_str() : u"");
  }
}

void SendElementSetUp(HWND view, UISheetState* state, const Element& element) {
  if (element.ExchangesValue()) {
    SendValue(view, state, element);
    if (element.kind == kNumber) {
      // The parameters of a number are "minimum,maximum,step", read by one cursor that moves
      // along: "1,99,2" gives MinValue 1, MaxValue 99 and IncStep 2. Signed parsing allows
      // negative limits.
      LPCWSTR cursor = element.parameters.c_str();
      LONG minimum = ParseSignedNumber(&cursor, u',');
      LONG maximum = ParseSignedNumber(&cursor, u',');
      LONG step = ParseSignedNumber(&cursor, u',');
      SendNumberProperty(view, Joined(element.name, u"MinValue"), minimum);
      SendNumberProperty(view, Joined(element.name, u"MaxValue"), maximum);
      SendNumberProperty(view, Joined(element.name, u"IncStep"), step);
    } else if (element.kind == kText) {
      LPCWSTR cursor = element.parameters.c_str();
      // This is only the limit the view is told. What gets stored is cut separately in TakeValue,
      // by the node's own length.
      SendNumberProperty(view, Joined(element.name, u"MaxLength"), ParseNumber(&cursor, 0));
    }
    SendConditions(view, state, element);
    if (element.HasChoices()) {
      SendNumberProperty(view, Joined(element.name, u"Count"),
                         static_cast<LONG>(element.choiceCount));
      for (LONG_PTR j = 0; j < element.choiceCount; ++j) {
        WCHAR word[24];
        // Group names count from 1 while choices count from 0, so choice 0 is sent as Group1.
        wsprintfW(word, u"Group%d", static_cast<int>(j + 1));
        SendProperty(view, Joined(element.name, word), ChoiceName(state, element, j).c_str());
      }
      for (LONG_PTR j = 0; j < element.choiceCount; ++j) {
        // The properties of a choice are named by element and choice together, for example
        // "Size.A4.Show", so choice names need to differ within an element.
        SendChoiceShow(view, state, element, j);
        SendExtraProperties(view, state, ChoiceFullName(state, element, j),
                            Child(element.node, j + 1), 1);
      }
    }
  }
  // An element's extra properties lie in its header, after the name pair's node, whereas a
  // choice's lie directly among the choice's children. This also runs for elements that exchange
  // no value.
  SendExtraProperties(view, state, element.name, Child(element.node, 0), 1);
}

RefString ModulePath(HMODULE module) {
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut, so it is dropped and an empty one returned.
  if (length == 0 || length >= MAX_PATH) return RefString();
  return RefString(path);
}

// ---- The state ----

HtmlViewState* StateOf(HWND window) {
  // Null means that the window is absent or was not set up. The other slots use this as their test
  // for whether there is a view to work with.
  return window ? static_cast<HtmlViewState*>(GetPropW(window, kStateProperty)) : nullptr;
}

HWND ViewOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

HtmlViewState* CreateState(HWND window, const UIControlRecord* record, UISheetState* state) {
  void* memory = CoreAlloc(sizeof(HtmlViewState));
  if (!memory) return nullptr;
  auto* view = new (memory) HtmlViewState{};
  view->window = window;
  // With no configuration node the pointer is null, and each Pair lookup below then yields an
  // empty string.
  const HtmlViewNode* configuration = NodeCount(record) > 0 ? &NodesOf(record)[0] : nullptr;
  view->defaultUrl = SheetText(state, Pair(configuration, 0));
  view->searchUrl = SheetText(state, Pair(configuration, 1));
  view->refreshText = SheetText(state, Pair(configuration, 2));
  RefString numbers = SheetText(state, Pair(configuration, 3));
  LPCWSTR cursor = numbers.c_str();
  view->d = ParseNumber(&cursor, u',');
  view->e = ParseNumber(&cursor, u',');
  RefString options = SheetText(state, Pair(configuration, 4));
  // The fifth string holds a, b, c and then six string ids, all read by the same cursor.
  // "2,10,11,501,502" and so on gives a = 2, b = 10, c = 11 and UI text 501 as codeTexts[0]. The
  // reads must stay in this order.
  cursor = options.c_str();
  view->a = ParseNumber(&cursor, u',');
  view->b = ParseNumber(&cursor, u',');
  view->c = ParseNumber(&cursor, u',');
  for (RefString& text : view->codeTexts) {
    LONG id = ParseNumber(&cursor, u',');
    text = UIText(state, id);
  }
  // Without the property nothing could find or free the state later, so it is undone at once and
  // the caller gets null.
  if (!SetPropW(window, kStateProperty, view)) {
    view->~HtmlViewState();
    CoreFree(view);
    return nullptr;
  }
  return view;
}

void SetUp(HWND page, HtmlViewState* view, const UIControlRecord* record, UISheetState* state) {
  HWND window = view->window;
  // Both the view and the page stop painting over sibling and child windows; the other style bits
  // are kept.
  for (HWND styled : {window, page})
    SetWindowLongW(styled, GWL_STYLE,
                   GetWindowLongW(styled, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  ViewCall().Text(ModulePath(state->languageModule).c_str()).Send(window, UIHV_SETLANGMODULE);
  if (const HtmlViewHostValues* host = HostGetSheetHtmlViewValue(state);
      host && host->values && host->count > 0 && host->count <= kMostChildren) {
    // Host values go out before UIHV_START. A pair lacking its name or value is skipped, and the
    // rest are still sent.
    for (LONG_PTR i = 0; i < host->count; ++i) {
      const HtmlViewHostValue& pair = host->values[i];
      if (pair.name && pair.value)
        ViewCall().Text(pair.name).Text(pair.value).Send(window, UIHV_SETHOSTVALUE);
    }
  }
  ViewCall().Number(view->d).Send(window, UIHV_SETNUMBER1);
  ViewCall().Number(view->a).Send(window, UIHV_SETOPTION);
  // a chooses how much is sent: 0 skips the codes and the main module, 1 sends the codes with
  // empty texts, and 2 or more sends them with the texts from the configuration.
  if (view->a != 0) {
    for (int i = 0; i < kCodeCount; ++i)
      ViewCall()
          .Number(kFirstCode + i)
          .Text(view->a >= 2 ? view->codeTexts[i].c_str() : u"")
          .Send(window, UIHV_SETCODETEXT);
    ViewCall()
        .Text(ModulePath(state->driverModule).c_str())
        .Number(view->b)
        .Number(view->c)
        .Send(window, UIHV_SETMAINMODULE);
  }
  ViewCall().Number(view->e).Send(window, UIHV_SETNUMBER2);
  ViewCall().Text(view->defaultUrl.c_str()).Send(window, UIHV_START);
  for (auto [name, url] :
       {std::pair{u"defaultURL", &view->defaultUrl}, std::pair{u"searchURL", &view->searchUrl}}) {
    // An empty URL is sent as a name with no second argument, which SendProperty can't do because
    // it adds a value in every case.
    ViewCall call;
    call.Text(name);
    if (!url->empty()) call.Text(url->c_str());
    call.Send(window, UIHV_SETPROPERTY);
  }
  ForEachElement(state, record,
                 [&](const Element& element) { SendElementSetUp(window, state, element); });
}

// ---- Values from the view ----

// The view's text, read up to the longest text; null stays null.
bool ReadViewText(LPCWSTR text, RefString* read) {
  // False leaves *read untouched, so callers must check the result before using the text.
  if (!text) return false;
  size_t length = 0;
  while (length < kLongestViewText && text[length]) ++length;
  WCHAR buffer[kLongestViewText + 1];
  memcpy(buffer, text, length * sizeof(WCHAR));
  buffer[length] = 0;
  return read->Assign(buffer);
}

// The element takes the text as its value; true when the working copy changed.
bool TakeValue(UISheetState* state, const UIControlRecord* record, const Element& element,
               const RefString& text, bool marker) {
  LONG_PTR offset = element.node->valueOffset;
  // Returning false here and below means that nothing was written and the sheet is not marked as
  // changed.
  if (offset == kNoOffset || !element.ExchangesValue()) return false;
  bool changed = false;
  if (element.kind == kText) {
    size_t capacity = TextCapacity(state, element);
    if (!capacity) return false;
    RefString cut(text);
    // One place is kept for the terminator: a capacity of 20 keeps 19 characters. The buffer is
    // large enough because both callers pass text from ReadViewText, so a text longer than
    // capacity - 1 implies that capacity is at most kLongestViewText.
    if (static_cast<size_t>(cut.length()) > capacity - 1) {
      WCHAR buffer[kLongestViewText + 1];
      memcpy(buffer, text.c_str(), (capacity - 1) * sizeof(WCHAR));
      buffer[capacity - 1] = 0;
      cut.Assign(buffer);
    }
    // The comparison uses the cut text. Otherwise an overlong text would count as a change each
    // time it came back from the view.
    if (StoredText(state, element, WorkingValues(state)).Equals(cut.c_str())) return false;
    auto* value = reinterpret_cast<WCHAR*>(
        ValueBytes(state, WorkingValues(state), offset, capacity * sizeof(WCHAR)));
    if (!value) return false;
    // The whole room is cleared first so that no tail of a longer earlier text remains;
    // HtmlViewResetToDefault compares all of these bytes, not just those up to the terminator.
    memset(value, 0, capacity * sizeof(WCHAR));
    memcpy(value, cut.c_str(), static_cast<size_t>(cut.length()) * sizeof(WCHAR));
    changed = true;
  } else {
    // A text that names no choice leaves 0, the index of the first choice. If two choices share a
    // name, the earlier one wins.
    LONG number = 0;
    if (element.HasChoices()) {
      for (LONG_PTR j = 0; j < element.choiceCount; ++j) {
        if (ChoiceName(state, element, j).Equals(text.c_str())) {
          number = static_cast<LONG>(j);
          break;
        }
      }
    } else {
      LPCWSTR cursor = text.c_str();
      number = ParseSignedNumber(&cursor, 0);
    }
    if (ReadValue(state, offset) != number) {
      WriteValue(state, offset, number);
      changed = true;
    }
  }
  if (!changed) return false;
  state->flags |= kSheetChanged;
  // The record's own value remembers which offset the view has just changed, for HtmlViewIsChanged
  // to recognise. Only the notification path asks for this.
  if (marker && record->iValueOffset != kNoOffset)
    WriteValue(state, record->iValueOffset, static_cast<LONG>(offset));
  return true;
}

}  // namespace

// ---- The outside module ----

LONG_PTR LoadHtmlViewModule(HMODULE module, LPCWSTR) {
  // A repeated call keeps the module already loaded. Each failure below also returns 1 and leaves
  // viewModule null.
  if (viewModule) return 1;
  WCHAR name[MAX_PATH];
  int nameLength = LoadStringW(module, kModuleNameString, name, MAX_PATH);
  if (nameLength <= 0) return 1;
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  LPCWSTR cut = FindLastChar(path, u'\\');
  if (!cut) cut = FindLastChar(path, u'/');
  // Length of the directory part with its separator: for "C:\app\x.dll" it is 7, so the new name
  // starts right after the last backslash. With no separator it is 0 and the name stands alone.
  size_t directory = cut ? static_cast<size_t>(cut - path) + 1 : 0;
  // A path that does not fit is refused: a cut one would name another file.
  if (directory + static_cast<size_t>(nameLength) >= MAX_PATH) return 1;
  // The extra character copies the terminator, which ends the path even when the old file name was
  // longer.
  memcpy(path + directory, name, (static_cast<size_t>(nameLength) + 1) * sizeof(WCHAR));
  // The error mode applies to the whole process, so the earlier one is put back right after the
  // load.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE loaded = LoadLibraryW(path);
  SetErrorMode(oldMode);
  // Handles below 32, null included, count as a failed load.
  if (reinterpret_cast<ULONG_PTR>(loaded) >= 32) viewModule = loaded;
  return 1;
}

LONG_PTR FreeHtmlViewModule(HMODULE, LPCWSTR) {
  if (viewModule && !uiCoreProcess.processEnding) FreeLibrary(viewModule);
  // Cleared even when the library is not freed, so HtmlViewModule returns no handle after this
  // call.
  viewModule = nullptr;
  return 1;
}

HMODULE HtmlViewModule() { return viewModule; }

// ---- The slots ----

LONG_PTR HtmlViewRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  // The control's own conditions are applied even if the view has no state; only the traffic to
  // the view depends on it.
  ApplyControlConditions(page, record, state);
  HtmlViewState* view = StateOf(ViewOf(page, record));
  if (!view) return 1;
  HWND window = view->window;
  ForEachElement(state, record, [&](const Element& element) {
    // Elements without a value are skipped, because their extra properties were sent during set-up
    // and are not sent again.
    if (!element.ExchangesValue()) return;
    SendValue(window, state, element);
    SendConditions(window, state, element);
    for (LONG_PTR j = 0; j < element.choiceCount; ++j) SendChoiceShow(window, state, element, j);
  });
  // Sent last, when the view already has the new values and conditions.
  ViewCall().Text(view->refreshText.c_str()).Send(window, UIHV_REFRESH);
  return 1;
}

LONG_PTR HtmlViewInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first) {
  if (!first) return HtmlViewRefresh(page, record, state);
  HWND window = ViewOf(page, record);
  // Without the outside module the template's window was never made: nothing to talk to.
  if (!window || StateOf(window)) return 1;
  // If the state can't be made, set-up is skipped and the slot still returns 1; later slots find
  // no state and send nothing to the view.
  HtmlViewState* view = CreateState(window, record, state);
  if (view) SetUp(page, view, record, state);
  return 1;
}

LONG_PTR HtmlViewResetToDefault(HWND, const UIControlRecord* record, UISheetState* state,
                                LONG_PTR phase, const CompleteDevmode* source) {
  if (phase == 1) return 0;
  // The const is dropped only because ValueBytes takes a non-const block; the source is read and
  // not written.
  auto* block = const_cast<CompleteDevmode*>(source);
  if (!block) block = HostGetSheetDefaultSettings(state);
  if (!block) return 0;
  LONG_PTR changed = 0;
  ForEachElement(state, record, [&](const Element& element) {
    LONG_PTR offset = element.node->valueOffset;
    // Only elements marked with hasValue are restored, by the same test as in
    // HtmlViewDefaultOffsets. The two must stay in step.
    if (!element.ExchangesValue() || offset == kNoOffset || !element.node->hasValue) return;
    // A text covers its whole room, so length 10 compares and copies 40 bytes; other kinds use the
    // 4 bytes of a LONG.
    size_t bytes = element.kind == kText ? TextCapacity(state, element) * sizeof(WCHAR)
                                         : sizeof(LONG);
    if (!bytes) return;
    BYTE* from = ValueBytes(state, block, offset, bytes);
    BYTE* to = ValueBytes(state, WorkingValues(state), offset, bytes);
    if (!from || !to || memcmp(from, to, bytes) == 0) return;
    memcpy(to, from, bytes);
    // The change is reported through the return value only. The view is sent nothing here;
    // HtmlViewRefresh passes the new values on.
    changed = 1;
  });
  return changed;
}

LONG_PTR HtmlViewDestroy(HWND page, const UIControlRecord* record, UISheetState*) {
  HWND window = ViewOf(page, record);
  if (HtmlViewState* view = StateOf(window)) {
    // The property goes first, so that StateOf can't return a state that is being destroyed.
    RemovePropW(window, kStateProperty);
    view->~HtmlViewState();
    CoreFree(view);
  }
  return 1;
}

LONG_PTR HtmlViewNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                        NMHDR* header) {
  if (!header || header->code != UIHVN_VALUECHANGED || !StateOf(ViewOf(page, record))) return 0;
  // The cast is valid only for UIHVN_VALUECHANGED, so it must come after the check of the code.
  auto* notification = reinterpret_cast<const HtmlViewNotification*>(header);
  RefString name, value;
  if (!ReadViewText(notification->name, &name) || !ReadViewText(notification->value, &value))
    return 0;
  bool found = false, changed = false;
  ForEachElement(state, record, [&](const Element& element) {
    // The flag makes the first element with a matching name take the value; later ones of the same
    // name are left alone.
    if (found || !element.ExchangesValue() || !element.name.Equals(name.c_str())) return;
    found = true;
    changed = TakeValue(state, record, element, value, true);
  });
  return changed ? 1 : 0;
}

LONG_PTR HtmlViewIsChanged(const UIControlRecord* record, UISheetState* state) {
  // Looks for the first listed offset whose working value differs from the reference value. The
  // loop leaves the pointer on that offset or on the end mark.
  const LONG_PTR* offsets = record->pDependOffsets;
  for (; offsets && *offsets != kNoOffset; ++offsets)
    if (ReadValue(state, *offsets) != ReadReferenceValue(state, *offsets)) break;
  if (!offsets || *offsets == kNoOffset) return 0;
  LONG marker = record->iValueOffset != kNoOffset ? ReadValue(state, record->iValueOffset) : 0;
  // The marker works once. If the view changed the value at offset 120, the marker is 120; when
  // 120 is also the first difference, this call clears it and returns 0. A second call with the
  // same difference reads 0 and returns 1.
  if (record->iValueOffset != kNoOffset) WriteValue(state, record->iValueOffset, 0);
  return *offsets == marker ? 0 : 1;
}

LONG_PTR HtmlViewKillActive(HWND page, const UIControlRecord* record, UISheetState* state) {
  HtmlViewState* view = StateOf(ViewOf(page, record));
  if (!view) return 1;
  ForEachElement(state, record, [&](const Element& element) {
    if (!element.ExchangesValue()) return;
    // Each element gets a fresh call, so an answer can't be carried over from the one before.
    ViewCall call;
    call.Text(element.name.c_str()).Send(view->window, UIHV_GETVALUE);
    // A view that left the result as it was made (the integer 0) answered nothing.
    if (call.list().ResultKind() != ArgumentValue::kString) return;
    RefString value;
    if (ReadViewText(call.list().GetResultString(), &value))
      TakeValue(state, record, element, value, false);
  });
  return 1;
}

size_t HtmlViewElementCount(const UIControlRecord* record) {
  LONG_PTR count = NodeCount(record);
  // The configuration node is not counted: 4 entries give 3 elements.
  return count > 1 ? static_cast<size_t>(count - 1) : 0;
}

size_t HtmlViewDefaultOffsets(UISheetState* state, const UIControlRecord* record, LONG* at,
                              size_t room) {
  size_t used = 0;
  ForEachElement(state, record, [&](const Element& element) {
    // Once the room is used up, further offsets are dropped and the result counts only those
    // written. Each element adds at most one, so room for HtmlViewElementCount entries is enough.
    if (used < room && element.ExchangesValue() && element.node->valueOffset != kNoOffset &&
        element.node->hasValue)
      at[used++] = static_cast<LONG>(element.node->valueOffset);
  });
  return used;
}
