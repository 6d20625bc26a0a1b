// The tree view: a hierarchy of items with text, images and state, expanded and collapsed,
// selected by mouse, keyboard or program, painted only in WM_PAINT.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comctl/comctl-private.h"
#include "user/user-internal.h"

namespace platform::comctl {

namespace {

// One item of the tree. The parent and children pointers don't own anything; the items map in
// TreeState does, so an item has to leave its parent's children list before its map entry goes.
struct TreeItem {
  ULONG_PTR id = 0;  // the item's handle; never reused while the tree lives
  // Set to the root for top-level items. Only the root itself has null here, and the loops that
  // climb the tree stop on that.
  TreeItem* parent = nullptr;
  std::vector<TreeItem*> children;
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  // TVIS_ bits. Selected, expanded, bold and drop-highlighted are read from here when rows are
  // collected and painted.
  UINT state = 0;
  int childrenFlag = 0;  // cChildren: 1 says there are children even before they are inserted
  LPARAM data = 0;
};

// Everything one tree window remembers between messages. The caret, dropTarget and pressed
// pointers refer to items owned by the map, so DeleteSubtree clears whichever of them points to
// the item it removes.
struct TreeState {
  // Not in the items map and without an id, so no handle leads to it. Having a real parent for
  // top-level items lets sibling and delete code treat all levels alike.
  TreeItem root;  // the invisible parent of the top-level items
  // Owns the items, keyed by handle. The unique_ptr keeps an item's address fixed, which the raw
  // pointers elsewhere depend on.
  std::map<ULONG_PTR, std::unique_ptr<TreeItem>> items;
  // Starts at 1 because a handle of 0 would be the same as a null HTREEITEM, which means no item.
  ULONG_PTR nextId = 1;
  TreeItem* caret = nullptr;
  TreeItem* dropTarget = nullptr;
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  HFONT font = nullptr;
  // Made by MakeBoldFont from the current font and owned by the tree; null when it could not be
  // made, in which case bold items use the plain font.
  HFONT boldFont = nullptr;
  int indent = 19;
  int itemHeight = 0;  // 0: from the font and the image list
  int top = 0;         // the first visible row shown
  bool focused = false;
  bool leftDown = false;        // the left button went down on the tree (not as a double click)
  TreeItem* pressed = nullptr;  // and on this item
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }

// The handle is the id rather than the address, so a handle kept by the application after a delete
// simply fails the lookup.
HTREEITEM HandleOf(const TreeItem* item) {
  return item ? reinterpret_cast<HTREEITEM>(item->id) : nullptr;
}

// Searches the map instead of treating the handle as a pointer: a stale, null or made-up handle
// gives null and is never dereferenced.
TreeItem* Lookup(TreeState& state, HTREEITEM handle) {
  auto found = state.items.find(reinterpret_cast<ULONG_PTR>(handle));
  return found == state.items.end() ? nullptr : found->second.get();
}

// True also for an item that only promises children. I_CHILDRENCALLBACK is negative, so the test
// for a positive flag would miss it and it needs its own comparison.
bool HasChildren(const TreeItem& item) {
  return !item.children.empty() || item.childrenFlag > 0 || item.childrenFlag == I_CHILDRENCALLBACK;
}
bool IsExpanded(const TreeItem& item) { return (item.state & TVIS_EXPANDED) != 0; }

// Counts ancestors below the invisible root: a top-level item is at level 0, its child at level 1.
int LevelOf(const TreeItem& item) {
  int level = 0;
  for (const TreeItem* at = item.parent; at && at->parent; at = at->parent) ++level;
  return level;
}

// ---- Rows: the items whose ancestors are all expanded, in order ----

void CollectRows(const TreeItem& parent, std::vector<TreeItem*>* rows) {
  for (TreeItem* child : parent.children) {
    rows->push_back(child);
    // Depth first, parent before children, which is the order on screen. An item marked expanded
    // that has no children adds nothing more.
    if (IsExpanded(*child)) CollectRows(*child, rows);
  }
}

// Built anew on each call, so there is no cached list to keep in step with inserts, deletes and
// expansions. The price is a walk over the whole expanded tree, so callers in a loop should fetch
// it once.
std::vector<TreeItem*> Rows(const TreeState& state) {
  std::vector<TreeItem*> rows;
  CollectRows(state.root, &rows);
  return rows;
}

// The index counts from the top of the tree, not from the first row shown. The answer is -1 for
// null and for an item hidden under a collapsed ancestor.
int RowOf(const TreeState& state, const TreeItem* item) {
  std::vector<TreeItem*> rows = Rows(state);
  auto found = std::find(rows.begin(), rows.end(), item);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

HFONT FontOf(const TreeState& state) { return ControlFont(state.font); }

int ItemHeight(const TreeState& state) {
  // A height set by TVM_SETITEMHEIGHT wins over the measured one.
  if (state.itemHeight > 0) return state.itemHeight;
  // Measured in a memory DC, so no window is needed. The old font is selected back before the DC
  // is deleted, because a DC should not be destroyed with a foreign object still in it.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(state));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  // A font 16 pixels high gives 19. With 16-pixel icons the row stays at 19, since 17 is less;
  // with 32-pixel icons it grows to 33.
  int height = metrics.tmHeight + 3;
  int cx = 0, cy = 0;
  if (state.images && ImageList_GetIconSize(state.images, &cx, &cy))
    height = std::max(height, cy + 1);
  return height;
}

// Counts whole rows: a client area 100 pixels high with rows of 19 gives 5, and the cut-off sixth
// is not counted. The minimum of 1 keeps page sizes and scroll ranges usable in a very small
// window.
int VisibleRows(HWND window, const TreeState& state) {
  RECT client = {};
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom) / ItemHeight(state));
}

// Where an item's parts lie in its row.
struct ItemLayout {
  RECT row;
  RECT button;  // the expand button's box (in the indent of the item's own level)
  int imageLeft = 0;
  RECT text;
};

// TVS_LINESATROOT has an effect only together with lines or buttons. When this is true all items
// shift right by one indent to make room for the top level's own buttons.
bool HasRootLines(HWND window) {
  DWORD style = StyleOf(window);
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Must choose the font the same way Paint does, or the highlight and the label's hit area would
// not fit the drawn text.
int TextWidth(const TreeState& state, const TreeItem& item) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old =
      SelectObject(dc, (item.state & TVIS_BOLD) && state.boldFont ? state.boldFont : FontOf(state));
  SIZE size = {};
  GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

// The single source of positions for painting, hit-testing and TVM_GETITEMRECT, so that what is
// clicked agrees with what is drawn. The row counts from the top of the tree, and rows above the
// first one shown get a negative top.
ItemLayout LayOutItem(HWND window, const TreeState& state, const TreeItem& item, int row) {
  RECT client = {};
  GetClientRect(window, &client);
  int height = ItemHeight(state);
  int top = (row - state.top) * height;
  ItemLayout layout = {};
  layout.row = RECT{0, top, client.right, top + height};
  int level = LevelOf(item) + (HasRootLines(window) ? 1 : 0);
  // With root lines and an indent of 19, a top-level item has level 1 and slot 0, its button spans
  // x from 5 to 14 and its image starts at 19. Without root lines the slot is -19 and the button
  // falls outside the window, so callers check for that case before using it.
  int slot = (level - 1) * state.indent;  // the indent of the item's own level holds its button
  int middle = top + height / 2;
  layout.button =
      RECT{slot + state.indent / 2 - 4, middle - 4, slot + state.indent / 2 + 5, middle + 5};
  int x = level * state.indent;
  layout.imageLeft = x;
  int cx = 0, cy = 0;
  // The image takes its width and a gap of 3 pixels; without an image list the text starts where
  // the image would have.
  if (state.images && ImageList_GetIconSize(state.images, &cx, &cy)) x += cx + 3;
  // The 4 extra pixels are the margin that Paint splits into 2 on each side of the text.
  layout.text = RECT{x, top, x + TextWidth(state, item) + 4, top + height};
  return layout;
}

// ---- Notifications ----

void FillNotifyItem(const TreeItem* item, TVITEMW* out) {
  *out = TVITEMW{};
  // A null item leaves the structure zeroed, which tells the parent there is no old or no new
  // item.
  if (!item) return;
  out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  out->hItem = HandleOf(item);
  out->state = item->state;
  out->stateMask = 0xFFFF;
  // The application's own value travels with the notification, so the parent can find its data
  // without asking for the item. The text is not sent.
  out->lParam = item->data;
}

// Returns the parent's answer. Expand and Select read a nonzero answer to their "-ING"
// notifications as a refusal.
LRESULT NotifyTree(HWND window, UINT code, UINT action, const TreeItem* oldItem,
                   const TreeItem* newItem) {
  NMTREEVIEWW notification = {};
  notification.action = action;
  FillNotifyItem(oldItem, &notification.itemOld);
  FillNotifyItem(newItem, &notification.itemNew);
  return NotifyParent(window, code, &notification.hdr);
}

// After a change of the rows or the scroll position: the first row shown kept in range, the
// vertical bar (shown while the rows do not fit) and the picture brought up to date.
void Repaint(HWND window) {
  auto* state = ControlState<TreeState>(window);
  // With TVS_NOSCROLL neither the bar nor the first row is touched, so readers of top must check
  // it against the number of rows themselves.
  if (state && !(GetWindowLongPtrW(window, GWL_STYLE) & TVS_NOSCROLL)) {
    int rows = static_cast<int>(Rows(*state).size());
    int shown = VisibleRows(window, *state);
    // With 12 rows, 5 of them shown and top at 10, top becomes 7, so the last page is full. With 3
    // rows and 5 shown, the difference is -2 and the outer max brings it back to 0.
    state->top = std::max(0, std::min(state->top, rows - shown));
    // The range ends at the last row's index. With a maximum of 11 and a page of 5 the thumb stops
    // at 7, the same limit as the clamp above.
    SCROLLINFO info = {sizeof info,
                       SIF_RANGE | SIF_PAGE | SIF_POS,
                       0,
                       std::max(0, rows - 1),
                       static_cast<UINT>(shown),
                       state->top,
                       0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
  }
  InvalidateRect(window, nullptr, TRUE);
}

// Declared ahead because the functions call each other in a ring: Expand may call Select, which
// calls EnsureVisible, which calls Expand. The ring ends because EnsureVisible only ever expands,
// and only a collapse leads back to Select.
bool Select(HWND window, TreeState& state, TreeItem* item, UINT action);

// Expands, collapses or toggles an item; a user's change (and TVM_SELECTITEM's) is announced
// with TVN_ITEMEXPANDINGW, which may refuse it, and TVN_ITEMEXPANDEDW. True when it changed.
bool Expand(HWND window, TreeState& state, TreeItem& item, UINT action, bool notify) {
  // The low two bits hold the action: collapse, expand or toggle. Higher bits are dropped.
  UINT code = action & 0x3;
  bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !IsExpanded(item));
  if (code != TVE_EXPAND && code != TVE_COLLAPSE && code != TVE_TOGGLE) return false;
  if (expand && item.children.empty()) return false;
  // An item already in the wanted state is left alone, without notifications or repainting.
  if (expand == IsExpanded(item)) return false;
  // The parent is told the direction actually taken, so a toggle arrives as an expand or a
  // collapse.
  UINT notified = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (notify && NotifyTree(window, TVN_ITEMEXPANDINGW, notified, nullptr, &item)) return false;
  if (expand) {
    // TVIS_EXPANDEDONCE is not cleared on collapse; it records that the item has been open at some
    // time.
    item.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    item.state &= ~TVIS_EXPANDED;
  }
  if (notify) NotifyTree(window, TVN_ITEMEXPANDEDW, notified, nullptr, &item);
  // A caret inside what collapsed moves up to the item: as a selection change when the user
  // collapsed it, silently for TVM_EXPAND.
  bool caretInside = false;
  // Starts at the caret's parent, so collapsing the caret item itself does not count as having the
  // caret inside.
  for (TreeItem* at = state.caret ? state.caret->parent : nullptr; at; at = at->parent)
    caretInside = caretInside || at == &item;
  if (!expand && caretInside) {
    if (notify) {
      // The expanded bit is already cleared here, so the row lookup that Select triggers sees the
      // tree as collapsed.
      Select(window, state, &item, TVC_UNKNOWN);
    } else {
      state.caret->state &= ~TVIS_SELECTED;
      state.caret = &item;
      item.state |= TVIS_SELECTED;
    }
  }
  Repaint(window);
  return true;
}

void EnsureVisible(HWND window, TreeState& state, TreeItem& item, bool notify) {
  // The collapsed ancestors open from the top down.
  std::vector<TreeItem*> ancestors;
  // Collected from the nearest ancestor outwards, leaving out the root, which has no row and
  // nothing to expand.
  for (TreeItem* at = item.parent; at && at->parent; at = at->parent) ancestors.push_back(at);
  for (auto at = ancestors.rbegin(); at != ancestors.rend(); ++at)
    if (!IsExpanded(**at)) Expand(window, state, **at, TVE_EXPAND, notify);
  int row = RowOf(state, &item);
  // The item can still be hidden when the parent refused to expand one of its ancestors; the
  // scroll position then stays as it is.
  if (row < 0) return;
  // Scrolls by as little as possible. With 5 rows shown from top 0, row 7 gives top 3, making it
  // the last row shown; a row above the window becomes the first.
  int shown = VisibleRows(window, state);
  if (row < state.top)
    state.top = row;
  else if (row >= state.top + shown)
    state.top = row - shown + 1;
  Repaint(window);
}

// Moves the selection: TVN_SELCHANGINGW (a nonzero answer keeps the old one), the parents of
// the new item expanded, TVN_SELCHANGEDW.
bool Select(HWND window, TreeState& state, TreeItem* item, UINT action) {
  // Selecting the current item again succeeds without notifying. Null is a valid item and clears
  // the selection.
  if (item == state.caret) return true;
  TreeItem* old = state.caret;
  if (NotifyTree(window, TVN_SELCHANGINGW, action, old, item)) return false;
  if (old) old->state &= ~TVIS_SELECTED;
  // The caret and the selected bits are updated before EnsureVisible, because that can send expand
  // notifications and the parent should find the new selection in place.
  state.caret = item;
  if (item) {
    item->state |= TVIS_SELECTED;
    EnsureVisible(window, state, *item, true);
  }
  Repaint(window);
  NotifyTree(window, TVN_SELCHANGEDW, action, old, item);
  return true;
}

// ---- Inserting and deleting ----

TreeItem* Insert(HWND window, TreeState& state, const TVINSERTSTRUCTW& insert) {
  // A null parent handle and TVI_ROOT both mean the top level; an unknown handle fails the insert.
  TreeItem* parent = &state.root;
  if (insert.hParent && insert.hParent != TVI_ROOT) {
    parent = Lookup(state, insert.hParent);
    if (!parent) return nullptr;
  }
  std::vector<TreeItem*>& siblings = parent->children;
  auto item = std::make_unique<TreeItem>();
  const TVITEMW& source = insert.item;
  // A text pointer of -1 is the callback marker, not an address, so it must not be read as a
  // string.
  if ((source.mask & TVIF_TEXT) && source.pszText && source.pszText != reinterpret_cast<LPWSTR>(-1))
    item->text = source.pszText;
  if (source.mask & TVIF_IMAGE) item->image = source.iImage;
  if (source.mask & TVIF_SELECTEDIMAGE) item->selectedImage = source.iSelectedImage;
  // Only the bits named in the mask are taken over; the rest start cleared.
  if (source.mask & TVIF_STATE) item->state = source.state & source.stateMask;
  if (source.mask & TVIF_CHILDREN) item->childrenFlag = source.cChildren;
  if (source.mask & TVIF_PARAM) item->data = source.lParam;
  // The default is the end of the list, which also serves TVI_LAST and a null insert-after handle.
  size_t at = siblings.size();
  HTREEITEM after = insert.hInsertAfter;
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // Before the first sibling whose text sorts after the new one's.
    at = 0;
    // Equal texts are passed over, so a new "b" among "a", "b", "c" goes to index 2, behind the
    // existing "b". The result is sorted only if the siblings already were.
    while (at < siblings.size() && lstrcmpiW(siblings[at]->text.c_str(), item->text.c_str()) <= 0)
      ++at;
  } else if (after && after != TVI_LAST) {
    TreeItem* sibling = Lookup(state, after);
    auto found = std::find(siblings.begin(), siblings.end(), sibling);
    // The item to insert after must be under the same parent. Nothing has been linked yet, so the
    // failed insert leaves the tree as it was.
    if (!sibling || found == siblings.end()) return nullptr;
    at = static_cast<size_t>(found - siblings.begin()) + 1;
  }
  item->id = state.nextId++;
  item->parent = parent;
  // The plain pointer is taken first, because the unique_ptr is empty once it has moved into the
  // map.
  TreeItem* inserted = item.get();
  state.items.emplace(item->id, std::move(item));
  siblings.insert(siblings.begin() + static_cast<long>(at), inserted);
  Repaint(window);
  return inserted;
}

// Deletes the item and what hangs under it, children first, each announced with
// TVN_DELETEITEMW. The selection goes without a notification.
void DeleteSubtree(HWND window, TreeState& state, TreeItem* item) {
  while (!item->children.empty()) DeleteSubtree(window, state, item->children.back());
  // Sent while the item is still linked and in the map, so its handle still works for a parent
  // that queries it or frees the data behind it.
  NotifyTree(window, TVN_DELETEITEMW, 0, item, nullptr);
  if (state.caret == item) state.caret = nullptr;
  if (state.dropTarget == item) state.dropTarget = nullptr;
  if (state.pressed == item) state.pressed = nullptr;
  // Each call takes its own item out of the parent's list; the loop over the children in the
  // caller ends because of this.
  std::vector<TreeItem*>& siblings = item->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), item));
  // Destroys the item, so it has to be the last step: the pointer is dead afterwards.
  state.items.erase(item->id);
}

bool Delete(HWND window, TreeState& state, HTREEITEM handle) {
  // A null handle clears the whole tree, just like TVI_ROOT.
  if (!handle || handle == TVI_ROOT) {
    while (!state.root.children.empty()) DeleteSubtree(window, state, state.root.children.back());
  } else {
    TreeItem* item = Lookup(state, handle);
    if (!item) return false;
    DeleteSubtree(window, state, item);
  }
  // One repaint after the whole deletion rather than one per item; it also pulls the scroll
  // position back if the tree became shorter.
  Repaint(window);
  return true;
}

// ---- Items' fields ----

bool GetItem(TreeState& state, TVITEMW* out) {
  TreeItem* item = out ? Lookup(state, out->hItem) : nullptr;
  if (!item) return false;
  if (out->mask & TVIF_TEXT) {
    if (out->pszText && out->cchTextMax > 0) {
      // The buffer size includes the closing zero: with a size of 4, "Folder" comes back as "Fol".
      // A size of zero or less writes nothing.
      size_t length = std::min(item->text.size(), static_cast<size_t>(out->cchTextMax - 1));
      std::copy_n(item->text.data(), length, out->pszText);
      out->pszText[length] = 0;
    }
  }
  if (out->mask & TVIF_IMAGE) out->iImage = item->image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->selectedImage;
  if (out->mask & TVIF_STATE) out->state = item->state & out->stateMask;
  // A callback flag is handed back unchanged; otherwise the answer is 1 or 0 and also counts
  // children that were inserted without the flag being set.
  if (out->mask & TVIF_CHILDREN)
    out->cChildren = item->childrenFlag == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK
                                                              : (HasChildren(*item) ? 1 : 0);
  if (out->mask & TVIF_PARAM) out->lParam = item->data;
  return true;
}

// Changes only the fields named in the mask. State bits are merged: with selected and expanded
// set, a mask of TVIS_EXPANDED and a state of 0 clears the expansion and keeps the selection.
bool SetItem(HWND window, TreeState& state, const TVITEMW* in) {
  TreeItem* item = in ? Lookup(state, in->hItem) : nullptr;
  if (!item) return false;
  if ((in->mask & TVIF_TEXT) && in->pszText && in->pszText != reinterpret_cast<LPWSTR>(-1))
    item->text = in->pszText;
  if (in->mask & TVIF_IMAGE) item->image = in->iImage;
  if (in->mask & TVIF_SELECTEDIMAGE) item->selectedImage = in->iSelectedImage;
  // The state's bits are the item's marks only: TVIS_SELECTED draws the item selected without
  // moving the caret, TVIS_EXPANDED opens or closes it without a notification.
  if (in->mask & TVIF_STATE)
    item->state = (item->state & ~in->stateMask) | (in->state & in->stateMask);
  if (in->mask & TVIF_CHILDREN) item->childrenFlag = in->cChildren;
  if (in->mask & TVIF_PARAM) item->data = in->lParam;
  Repaint(window);
  return true;
}

// Finds the neighbour under the same parent whether or not it is shown. The parent pointer is not
// null for items found by handle, since the root is not in the map.
TreeItem* Sibling(TreeItem* item, int step) {
  if (!item) return nullptr;
  const std::vector<TreeItem*>& siblings = item->parent->children;
  auto found = std::find(siblings.begin(), siblings.end(), item);
  // Signed arithmetic, so that one step before the first item gives -1 and then null instead of
  // wrapping round.
  long index = (found - siblings.begin()) + step;
  return index >= 0 && index < static_cast<long>(siblings.size()) ? siblings[index] : nullptr;
}

// The row `step` rows before or after the item's, or null.
TreeItem* VisibleNeighbour(const TreeState& state, TreeItem* item, int step) {
  std::vector<TreeItem*> rows = Rows(state);
  auto found = std::find(rows.begin(), rows.end(), item);
  if (found == rows.end()) return nullptr;
  long index = (found - rows.begin()) + step;
  return index >= 0 && index < static_cast<long>(rows.size()) ? rows[index] : nullptr;
}

// An unknown handle gives null for the relations between items; the first and last row, the caret
// and the drop target ignore the handle.
TreeItem* NextItem(TreeState& state, UINT flag, HTREEITEM handle) {
  TreeItem* item = Lookup(state, handle);
  std::vector<TreeItem*> rows;
  switch (flag) {
    case TVGN_ROOT:
      return state.root.children.empty() ? nullptr : state.root.children.front();
    case TVGN_NEXT:
      return Sibling(item, 1);
    case TVGN_PREVIOUS:
      return Sibling(item, -1);
    case TVGN_PARENT:
      // The parent of a top-level item is the internal root, which must not get out, so the answer
      // is null.
      return item && item->parent != &state.root ? item->parent : nullptr;
    case TVGN_CHILD: {
      // A null handle asks for the first top-level item, while a handle that is set but unknown
      // gives null.
      const TreeItem* parent = item ? item : (handle ? nullptr : &state.root);
      return parent && !parent->children.empty() ? parent->children.front() : nullptr;
    }
    case TVGN_FIRSTVISIBLE:
      rows = Rows(state);
      // The bound is checked because top can lie beyond the last row when Repaint does not clamp
      // it.
      return state.top < static_cast<int>(rows.size()) ? rows[state.top] : nullptr;
    case TVGN_NEXTVISIBLE:
      return VisibleNeighbour(state, item, 1);
    case TVGN_PREVIOUSVISIBLE:
      return VisibleNeighbour(state, item, -1);
    case TVGN_DROPHILITE:
      return state.dropTarget;
    case TVGN_CARET:
      return state.caret;
    case TVGN_LASTVISIBLE:
      rows = Rows(state);
      return rows.empty() ? nullptr : rows.back();
  }
  return nullptr;
}

// ---- Hit-testing ----

TreeItem* HitTest(HWND window, TreeState& state, POINT point, UINT* flags) {
  RECT client = {};
  GetClientRect(window, &client);
  *flags = 0;
  // Outside the window the flags can combine, such as above and to the left, and no item is
  // returned.
  if (point.x < 0) *flags |= TVHT_TOLEFT;
  if (point.x >= client.right) *flags |= TVHT_TORIGHT;
  if (point.y < 0) *flags |= TVHT_ABOVE;
  if (point.y >= client.bottom) *flags |= TVHT_BELOW;
  if (*flags) return nullptr;
  std::vector<TreeItem*> rows = Rows(state);
  // The division picks the row within the window: with top 3 and rows of 19, a y of 40 is the
  // third row shown, which is row 5.
  int row = state.top + point.y / ItemHeight(state);
  if (row >= static_cast<int>(rows.size())) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  TreeItem* item = rows[row];
  ItemLayout layout = LayOutItem(window, state, *item, row);
  int cx = 0, cy = 0;
  bool hasImages = state.images && ImageList_GetIconSize(state.images, &cx, &cy);
  // The button is tested first because it lies within the indent, and under the same conditions as
  // Paint draws it. Only x is compared, so the column counts over the full height of the row. The
  // gap between image and text falls through to the label.
  if ((StyleOf(window) & TVS_HASBUTTONS) && HasChildren(*item) && point.x >= layout.button.left &&
      point.x < layout.button.right && (LevelOf(*item) > 0 || HasRootLines(window)))
    *flags = TVHT_ONITEMBUTTON;
  else if (point.x < layout.imageLeft)
    *flags = TVHT_ONITEMINDENT;
  else if (hasImages && point.x < layout.imageLeft + cx)
    *flags = TVHT_ONITEMICON;
  else if (point.x < layout.text.right)
    *flags = TVHT_ONITEMLABEL;
  else
    *flags = TVHT_ONITEMRIGHT;
  return item;
}

// ---- Painting ----

void DrawDottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  if (x1 == x2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      if ((x1 + y) % 2 == 0) SetPixel(dc, x1, y, colour);
  } else {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
      if ((x + y1) % 2 == 0) SetPixel(dc, x, y1, colour);
  }
}

void DrawButton(HDC dc, const RECT& box, bool expanded) {
  RECT inner = box;
  FillRect(dc, &inner, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &inner, GetSysColorBrush(COLOR_GRAYTEXT));
  // For a box from 5 to 14 the middle is 9 and the bars run from 7 up to 12, five pixels long and
  // centred on pixel 9. The box has an odd size so that a true middle exists.
  int middleY = (box.top + box.bottom) / 2, middleX = (box.left + box.right) / 2;
  RECT minus = {box.left + 2, middleY, box.right - 2, middleY + 1};
  FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (!expanded) {
    RECT plus = {middleX, box.top + 2, middleX + 1, box.bottom - 2};
    FillRect(dc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

// Draws the background, then each row from back to front: lines, button, image, highlight, text
// and focus frame. It reads the state and sends no notifications.
void Paint(HWND window, HDC dc, TreeState& state) {
  RECT client = {};
  GetClientRect(window, &client);
  bool enabled = IsWindowEnabled(window) != FALSE;
  FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  DWORD style = StyleOf(window);
  std::vector<TreeItem*> rows = Rows(state);
  // One more than the whole rows, so that the row cut off at the bottom edge is painted too.
  int shown = VisibleRows(window, state) + 1;
  HGDIOBJ oldFont = SelectObject(dc, FontOf(state));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF lineColour = GetSysColor(COLOR_GRAYTEXT);
  int height = ItemHeight(state);
  for (int row = state.top; row < static_cast<int>(rows.size()) && row < state.top + shown; ++row) {
    TreeItem& item = *rows[row];
    ItemLayout layout = LayOutItem(window, state, item, row);
    int middle = (layout.row.top + layout.row.bottom) / 2;
    // Top-level items without root lines have no column for a branch or button.
    bool lined = LevelOf(item) > 0 || HasRootLines(window);
    int lineX = (layout.button.left + layout.button.right) / 2;
    if ((style & TVS_HASLINES) && lined) {
      // The item's branch, and the lines of its ancestors that go on below it.
      bool last = Sibling(&item, 1) == nullptr;
      DrawDottedLine(dc, lineX, layout.row.top, lineX, last ? middle : layout.row.bottom - 1,
                     lineColour);
      DrawDottedLine(dc, lineX, middle, layout.imageLeft - 2, middle, lineColour);
      // Each step up moves one indent left, which is where that ancestor's own branch was drawn.
      // Its line passes through this row only when it has a later sibling further down to connect
      // to.
      int ancestorX = lineX - state.indent;
      for (TreeItem* at = item.parent; at && at->parent; at = at->parent, ancestorX -= state.indent)
        if ((LevelOf(*at) > 0 || HasRootLines(window)) && Sibling(at, 1))
          DrawDottedLine(dc, ancestorX, layout.row.top, ancestorX, layout.row.bottom - 1,
                         lineColour);
    }
    if ((style & TVS_HASBUTTONS) && lined && HasChildren(item))
      DrawButton(dc, layout.button, IsExpanded(item));
    bool selected = (item.state & TVIS_SELECTED) != 0;
    if (state.images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(state.images, &cx, &cy);
      int image = selected ? item.selectedImage : item.image;
      // A negative index draws nothing, but the text keeps its place because the layout has
      // already reserved the image's width.
      if (image >= 0)
        ImageList_Draw(state.images, image, dc, layout.imageLeft,
                       layout.row.top + (height - cy) / 2, ILD_TRANSPARENT);
    }
    // Without the focus a selected item loses its highlight, and gets the grey background only
    // with TVS_SHOWSELALWAYS. A drop target is highlighted in either case.
    bool highlighted = (selected && state.focused) || (item.state & TVIS_DROPHILITED);
    bool shownSelected = selected && !state.focused && (style & TVS_SHOWSELALWAYS);
    RECT text = layout.text;
    if (highlighted || shownSelected)
      FillRect(dc, &text, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_3DFACE));
    SetTextColor(dc, GetSysColor(!enabled      ? COLOR_GRAYTEXT
                                 : highlighted ? COLOR_HIGHLIGHTTEXT
                                               : COLOR_WINDOWTEXT));
    HGDIOBJ plain = nullptr;
    // Remembers the plain font only when it was swapped, so the next row starts with the plain
    // font again.
    if ((item.state & TVIS_BOLD) && state.boldFont) plain = SelectObject(dc, state.boldFont);
    RECT inner = {text.left + 2, text.top, text.right - 2, text.bottom};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &inner,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (plain) SelectObject(dc, plain);
    // Drawn after the background and the text, because the focus frame inverts the pixels already
    // there.
    if (selected && state.focused) DrawFocusRect(dc, &text);
  }
  SetBkMode(dc, oldMode);
  // The caller gets its DC back as it was, and the tree's font is no longer selected if it is
  // replaced later.
  SelectObject(dc, oldFont);
}

// Must run again whenever the font changes, because the bold one is a copy of it with another
// weight.
void MakeBoldFont(TreeState& state) {
  if (state.boldFont) DeleteObject(state.boldFont);
  // Cleared before the attempt, so a failure below leaves null and not a deleted handle.
  state.boldFont = nullptr;
  LOGFONTW font = {};
  if (!GetObjectW(FontOf(state), sizeof font, &font)) return;
  font.lfWeight = FW_BOLD;
  state.boldFont = CreateFontIndirectW(&font);
}

// ---- A user's mouse and keys ----

void Click(HWND window, TreeState& state, POINT point) {
  UINT flags = 0;
  TreeItem* item = HitTest(window, state, point, &flags);
  // The button acts on the press itself and leaves the selection alone. A press on an item is only
  // remembered here; the selection moves on the release.
  if (item && (flags & TVHT_ONITEMBUTTON)) {
    Expand(window, state, *item, TVE_TOGGLE, true);
    return;
  }
  state.pressed = item && (flags & TVHT_ONITEM) ? item : nullptr;
}

// Most keys choose a target that is selected at the end. A null target, as for the up arrow on the
// first row, leaves the selection alone.
void KeyDown(HWND window, TreeState& state, WPARAM key) {
  TreeItem* caret = state.caret;
  std::vector<TreeItem*> rows = Rows(state);
  if (rows.empty()) return;
  TreeItem* target = nullptr;
  switch (key) {
    case VK_UP:
      target = caret ? VisibleNeighbour(state, caret, -1) : rows.front();
      break;
    case VK_DOWN:
      target = caret ? VisibleNeighbour(state, caret, 1) : rows.front();
      break;
    case VK_HOME:
      target = rows.front();
      break;
    case VK_END:
      target = rows.back();
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      int row = caret ? RowOf(state, caret) : 0;
      // A page is one row less than what is shown, so one row stays in view. With 5 rows shown,
      // page down from row 2 goes to row 6, or to the last row if there are fewer.
      int page = std::max(1, VisibleRows(window, state) - 1);
      row = std::clamp(row + (key == VK_NEXT ? page : -page), 0, static_cast<int>(rows.size()) - 1);
      target = rows[row];
      break;
    }
    case VK_LEFT:
      // The first press closes an open item; the next one moves to its parent. A closed top-level
      // item has nowhere to go.
      if (caret && IsExpanded(*caret))
        Expand(window, state, *caret, TVE_COLLAPSE, true);
      else if (caret && caret->parent != &state.root)
        target = caret->parent;
      break;
    case VK_RIGHT:
      // The mirror of the left key: a closed item with children opens, an open one passes the
      // selection to its first child.
      if (caret && !IsExpanded(*caret) && !caret->children.empty())
        Expand(window, state, *caret, TVE_EXPAND, true);
      else if (caret && !caret->children.empty())
        target = caret->children.front();
      break;
    case VK_ADD:
      if (caret) Expand(window, state, *caret, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (caret) Expand(window, state, *caret, TVE_COLLAPSE, true);
      break;
  }
  if (target) Select(window, state, target, TVC_BYKEYBOARD);
}

// The rows scrolled by a scroll code (WM_VSCROLL of the tree's own bar).
void Scroll(HWND window, TreeState& state, int code, int thumb) {
  int rows = static_cast<int>(Rows(state).size());
  int page = std::max(1, VisibleRows(window, state) - 1);
  switch (code) {
    case SB_LINEUP:
      --state.top;
      break;
    case SB_LINEDOWN:
      // May run past the end here; Repaint brings top back to the last full page.
      ++state.top;
      break;
    case SB_PAGEUP:
      state.top -= page;
      break;
    case SB_PAGEDOWN:
      state.top += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      state.top = thumb;
      break;
    case SB_TOP:
      state.top = 0;
      break;
    case SB_BOTTOM:
      // Deliberately too far: with 12 rows and 5 shown, Repaint turns 12 into 7.
      state.top = rows;
      break;
    default:
      // Other codes, such as the end of a scroll, change nothing and need no repaint.
      return;
  }
  state.top = std::max(0, state.top);
  Repaint(window);
}

}  // namespace

LRESULT CALLBACK TreeViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The tree's own painting, refresh and font change, handed to the message handling that it
  // shares with other controls.
  static const ControlDrawing kDrawing{
      [](HWND w, HDC dc) { Paint(w, dc, *ControlState<TreeState>(w)); }, Repaint,
      [](HWND w, BOOL) { MakeBoldFont(*ControlState<TreeState>(w)); }, true};
  TreeState* state = nullptr;
  LRESULT answer = 0;
  // Runs before the switch and receives the address of state; the cases below that use state rely
  // on it being filled in here.
  if (SharedControlMessage(window, message, wParam, lParam, kDrawing, &state, &answer))
    return answer;
  switch (message) {
    case WM_VSCROLL:
      Scroll(window, *state, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SIZE:
      Repaint(window);
      return 0;
    case WM_NCCREATE:
      // Creates the state at the start of the window's life, ahead of WM_CREATE, which already
      // uses it.
      CreateControlState<TreeState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      // The bold variant of the font the tree starts with; WM_SETFONT makes it anew.
      MakeBoldFont(*state);
      return 0;
    case WM_NCDESTROY:
      platform::user::ForgetWindowScrollBars(window);
      // The bold font's handle is stored in the state, so it has to be deleted before the state
      // is.
      if (state->boldFont) DeleteObject(state->boldFont);
      DestroyControlState<TreeState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
      // WM_DESTROY comes before WM_NCDESTROY, so the state still exists and the parent gets
      // TVN_DELETEITEMW for each remaining item.
      Delete(window, *state, TVI_ROOT);
      return 0;
    case WM_GETDLGCODE:
      // Without this answer a dialog would use the arrow keys to move between its controls and the
      // tree would not see them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      Repaint(window);
      NotifyParent(window, NM_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      Repaint(window);
      NotifyParent(window, NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != window) SetFocus(window);
      state->leftDown = true;
      Click(window, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP: {
      // NM_CLICK comes first, while the old item is still selected; a nonzero answer keeps it.
      TreeItem* pressed = state->pressed;
      state->pressed = nullptr;
      if (!state->leftDown) return 0;  // the release of a double click
      state->leftDown = false;
      if (NotifyParent(window, NM_CLICK)) return 0;
      if (pressed && Lookup(*state, HandleOf(pressed)) == pressed)
        Select(window, *state, pressed, TVC_BYMOUSE);
      return 0;
    }
    // Windows sends this in place of the second button-down, so leftDown stays false and the
    // release that follows is ignored. A nonzero answer to NM_DBLCLK suppresses the toggle.
    case WM_LBUTTONDBLCLK: {
      if (NotifyParent(window, NM_DBLCLK)) return 0;
      UINT flags = 0;
      TreeItem* item =
          HitTest(window, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      if (item && (flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)))
        Expand(window, *state, *item, TVE_TOGGLE, true);
      return 0;
    }
    case WM_RBUTTONDOWN:
      // The right button takes the focus but does not move the selection.
      if (GetFocus() != window) SetFocus(window);
      return 0;
    case WM_RBUTTONUP:
      NotifyParent(window, NM_RCLICK);
      return 0;
    case WM_KEYDOWN:
      KeyDown(window, *state, wParam);
      return 0;
    case TVM_INSERTITEMW: {
      const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
      // A failed insert comes out as 0, since HandleOf turns null into a null handle.
      return insert ? reinterpret_cast<LRESULT>(HandleOf(Insert(window, *state, *insert))) : 0;
    }
    case TVM_DELETEITEM:
      return Delete(window, *state, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMW:
      return GetItem(*state, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
      return SetItem(window, *state, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(HandleOf(
          NextItem(*state, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_EXPAND: {
      TreeItem* item = Lookup(*state, reinterpret_cast<HTREEITEM>(lParam));
      if (!item) return FALSE;
      // The final false makes a programmed expansion silent: the parent is neither asked nor told.
      return Expand(window, *state, *item, static_cast<UINT>(wParam), false);
    }
    case TVM_SELECTITEM: {
      HTREEITEM handle = reinterpret_cast<HTREEITEM>(lParam);
      TreeItem* item = Lookup(*state, handle);
      // A null handle is allowed and clears the selection or the drop target; a handle that is set
      // but unknown is an error.
      if (handle && !item) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET:
          return Select(window, *state, item, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          // The old target loses its mark before the new one gets it, so choosing the same item
          // again leaves it marked.
          if (state->dropTarget) state->dropTarget->state &= ~TVIS_DROPHILITED;
          state->dropTarget = item;
          if (item) item->state |= TVIS_DROPHILITED;
          Repaint(window);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          int row = item ? RowOf(*state, item) : -1;
          if (row < 0) return FALSE;
          // A request only: Repaint limits it to the last full page, so with 12 rows and 5 shown,
          // asking for row 10 gives top 7.
          state->top = row;
          Repaint(window);
          return TRUE;
        }
      }
      return FALSE;
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      // The rectangle comes in holding the item's handle.
      HTREEITEM handle = nullptr;
      // Copied as bytes because a RECT need not be aligned for a pointer, and read before the
      // result overwrites the same memory.
      std::memcpy(&handle, rect, sizeof handle);
      TreeItem* item = Lookup(*state, handle);
      int row = item ? RowOf(*state, item) : -1;
      // An item hidden under a collapsed ancestor has no rectangle.
      if (row < 0) return FALSE;
      ItemLayout layout = LayOutItem(window, *state, *item, row);
      *rect = wParam ? layout.text : layout.row;
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = HandleOf(HitTest(window, *state, info->pt, &info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETCOUNT:
      // Counts all items, including those hidden under collapsed parents.
      return static_cast<LRESULT>(state->items.size());
    case TVM_GETVISIBLECOUNT:
      return VisibleRows(window, *state);
    case TVM_ENSUREVISIBLE: {
      TreeItem* item = Lookup(*state, reinterpret_cast<HTREEITEM>(lParam));
      if (!item) return FALSE;
      EnsureVisible(window, *state, *item, false);
      return TRUE;
    }
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = wParam == TVSIL_STATE ? state->stateImages : state->images;
      // Nothing has been written at this point; the line above only picks which list would be
      // replaced.
      if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE) return 0;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      Repaint(window);
      // The previous list goes back to the caller; the tree does not destroy it.
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE    ? state->stateImages
                                       : wParam == TVSIL_NORMAL ? state->images
                                                                : nullptr);
    case TVM_GETITEMHEIGHT:
      return ItemHeight(*state);
    case TVM_SETITEMHEIGHT: {
      // Reports the height in effect, so a tree with automatic height answers with the measured
      // value and not 0.
      int old = ItemHeight(*state);
      // Read as a signed 16-bit number, so 0xFFFF becomes -1, which like 0 returns to the
      // automatic height.
      int height = static_cast<short>(LOWORD(wParam));
      state->itemHeight = height <= 0 ? 0 : height;
      Repaint(window);
      return old;
    }
    case TVM_GETINDENT:
      return state->indent;
    case TVM_SETINDENT:
      // The indent leaves room for the button at least.
      state->indent = std::max(static_cast<int>(wParam), 12);
      Repaint(window);
      return TRUE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::comctl
