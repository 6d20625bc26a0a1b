// The sheet plan: the recorded pages of the journal turned into the chain of sides the second job
// prints (held-back instruction pages, covers, repeats, booklet signatures, N-up breaks, poster
// tiles, duplex blanks and breaks, output order, uncollated and collated copies, manual duplex).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

// The most pages and sides a plan may hold: repeats and copies multiply what the journal
// holds, and a plan beyond this fails the job instead of exhausting memory.
size_t g_maxPlanEntries = 200000;

bool IsBlank(const LogicalPage* page) { return page->cellFlags & kCellBlank; }

// Copies the leading part of a devmode into the caller's zeroed struct and hands that struct back.
// A buffer shorter than DEVMODEW leaves the remaining fields at zero, and driver data behind the
// struct is left out. The result is valid as long as the caller's copy is.
const DEVMODEW* PublicPart(const std::vector<BYTE>& devmode, DEVMODEW* copy) {
  *copy = DEVMODEW{};
  memcpy(copy, devmode.data(), std::min(devmode.size(), sizeof *copy));
  return copy;
}

// Sets the error itself, so callers just return false. A count equal to the bound still passes.
bool Overfull(PlayerContext* context, size_t entries) {
  if (entries <= g_maxPlanEntries) return false;
  context->error = kPlayFailed;
  return true;
}

// The first entry with this position wins. The pointer leads into context->inserts, so it must not
// be kept across ReadInsertTable, which clears that vector.
const InsertEntry* FindInsert(const PlayerContext* context, LONG position) {
  for (const InsertEntry& entry : context->inserts)
    if (entry.iPosition == position) return &entry;
  return nullptr;
}

// False, the play failed, when the blanks would take the plan past its bound: a journal's
// cells per side are its own, up to 65535 x 65535.
bool AppendBlanks(PlayerContext* context, std::vector<LogicalPage*>* pages, size_t count) {
  // The bound is checked before the first blank is made, so a refused request allocates nothing.
  if (Overfull(context, pages->size() + count)) return false;
  // Blanks take entry, devmode and paper from the last page. With an empty list there is nothing
  // to follow and they keep a new page's defaults.
  const LogicalPage* like = pages->empty() ? nullptr : pages->back();
  for (size_t i = 0; i < count; ++i) pages->push_back(NewBlankPage(context, like));
  return true;
}

// Rounds up to a multiple of unit: 5 with unit 4 gives 8 / 4 * 4 = 8. A unit of 0 returns the
// value unchanged, which OrderBooklet meets when there are no pages and signatures are asked for.
size_t RoundUp(size_t value, size_t unit) {
  return unit ? (value + unit - 1) / unit * unit : value;
}

// Booklet order: filled, reversed for right-to-left, cut into signatures and each signature
// ordered from both ends, so that each sheet carries the outer pages on its front.
bool OrderBooklet(PlayerContext* context, std::vector<LogicalPage*>* pages) {
  FinishingSettings& finishing = context->finishing;
  size_t b = pages->size();
  size_t s = finishing.wBookletC;
  // A signature below 4 pages is none; others are whole sheets of four pages.
  s = s < 4 ? 0 : RoundUp(s, 4);
  // Without a signature size the whole booklet is one signature: 6 pages store 8 in wBookletC.
  // 0xFFFC is the largest multiple of 4 that a WORD holds.
  if (s == 0) {
    finishing.wBookletC = WORD(std::min<size_t>(RoundUp(b, 4), 0xFFFC));
  } else {
    finishing.wBookletC = WORD(std::min<size_t>(s, 0xFFFC));
    s = finishing.wBookletC;
  }
  // With kFinishingSignatures the list is filled to whole signatures, otherwise just to whole
  // sheets of four pages. 10 pages with a signature of 8 become 16 or 12.
  size_t unit = (finishing.wFlags & kFinishingSignatures) ? finishing.wBookletC : 4;
  size_t count = RoundUp(b, unit);
  if (!AppendBlanks(context, pages, count - b)) return false;
  bool rightToLeft = finishing.wFlags & kFinishingRightToLeft;
  // Blanks are appended before the reversal, so right-to-left they stand at the head of the list.
  // The nesting below then works the same for both directions.
  if (rightToLeft) std::reverse(pages->begin(), pages->end());

  std::vector<size_t> signatures;
  if (s == 0 || count == 0) {
    signatures.push_back(count);
  } else {
    size_t remaining = count;
    // A short signature holds the last pages of the document, and the reversed list has those in
    // front, so it is cut first. 12 pages in signatures of 8 give 4 and 8 here, and 8 and 4
    // left-to-right.
    if (rightToLeft && count % s) {
      signatures.push_back(count % s);
      remaining -= count % s;
    }
    for (; remaining; remaining -= std::min(remaining, s))
      signatures.push_back(std::min(remaining, s));
  }
  std::vector<LogicalPage*> ordered;
  size_t start = 0;
  for (size_t k : signatures) {
    size_t low = start, high = start + k;  // high is one past the last
    bool lastFirst = true;
    size_t placed = 0;
    // Takes a pair from the two ends of the signature and swaps which end leads after each pair.
    // Eight pages come out as 8, 1, 2, 7, 6, 3, 4, 5, so sides of two cells give 8-1 on the front
    // of the first sheet and 2-7 on its back.
    while (low < high) {
      LogicalPage* pair[2];
      if (lastFirst) {
        pair[0] = (*pages)[--high];
        pair[1] = low < high ? (*pages)[low++] : nullptr;
      } else {
        pair[0] = (*pages)[low++];
        pair[1] = low < high ? (*pages)[--high] : nullptr;
      }
      for (LogicalPage* page : pair) {
        if (!page) continue;
        // Four pages make a sheet, and the value falls to 0 at the last sheet placed. In a
        // signature of 8 the first four pages get 1 and the next four get 0.
        LONG sheets = LONG((k + 3) / 4);
        page->sheetsOutside = sheets - 1 - LONG(placed / 4);
        page->signaturePages = LONG(k);
        ordered.push_back(page);
        ++placed;
      }
      lastFirst = !lastFirst;
    }
    start += k;
  }
  *pages = ordered;
  return true;
}

// Blank cells that start a new N-up side where the paper size or the orientation changes.
bool BreakSidesAtChanges(PlayerContext* context, std::vector<LogicalPage*>* pages) {
  // Used as a divisor below, so it must not be zero; CellsPerSide returns at least 1.
  size_t cells = size_t(CellsPerSide(context));
  WORD change = context->finishing.wPageChange;
  std::vector<LogicalPage*> broken;
  for (size_t i = 0; i < pages->size(); ++i) {
    LogicalPage* page = (*pages)[i];
    // A page that already starts a side needs no break. The position is counted in the output
    // list, because blanks added earlier have moved it.
    if (i > 0 && broken.size() % cells) {
      // Compared with the recorded page before it, not with a blank that may now stand in between.
      const LogicalPage* before = (*pages)[i - 1];
      bool paper = (change & kPageChangeSidePaperSize) &&
                   page->entry.sPaperSize != before->entry.sPaperSize;
      bool orientation = (change & kPageChangeSideOrientation) &&
                         page->entry.sOrientation != before->entry.sOrientation;
      // Fills the open side: with 4 cells per side and 2 taken, two blanks follow and the changed
      // page starts the next side.
      if ((paper || orientation) && !AppendBlanks(context, &broken, cells - broken.size() % cells))
        return false;
    }
    broken.push_back(page);
  }
  // The last side is filled as well, so the list leaves here as whole sides.
  if (broken.size() % cells && !AppendBlanks(context, &broken, cells - broken.size() % cells))
    return false;
  *pages = broken;
  return true;
}

// Poster tiles across and down for one page: the count grows until the tiles, overlapping by
// `overlapPercent` of the page, cover `scale` percent of it.
void PosterTileCount(LONG scale, LONG overlapPercent, LONG* tiles, LONG* extra) {
  // The count without overlap, rounded up: 150 percent needs 2 tiles. What the loop adds to it is
  // returned as extra.
  LONG first = (scale + 99) / 100;
  LONG count = first;
  // More tiles mean more overlaps to make good, so the need is worked out again until it stops
  // growing. Scale 200 with overlap 10 starts at 2, needs (200 + 10 + 99) / 100 = 3, then (200 +
  // 20 + 99) / 100 = 3 and stops with one extra tile. The step limit ends the loop in any case.
  for (int step = 0; step < 1000; ++step) {
    LONG needed = (scale + overlapPercent * (count - 1) + 99) / 100;
    if (needed <= count) break;
    count = needed;
  }
  *tiles = count;
  *extra = count - first;
}

bool CutPosterTiles(PlayerContext* context, std::vector<LogicalPage*>* pages) {
  const FinishingSettings& finishing = context->finishing;
  std::vector<LogicalPage*> tiles;
  for (LogicalPage* page : *pages) {
    // A blank page stays a single entry however large the poster is, and its metrics are not asked
    // for.
    if (IsBlank(page)) {
      tiles.push_back(page);
      continue;
    }
    // Stored in the page before the tiles are copied from it, so the copies carry the same
    // metrics.
    if (!GetDeviceMetrics(context, ReadPageDevmode(context, page), 0, &page->metrics)) return false;
    LONG across = 1, down = 1;
    LONG overlap[2];
    for (int axis = 0; axis < 2; ++axis) {
      LONG size = axis ? page->metrics.printable.cy : page->metrics.printable.cx;
      LONG resolution = axis ? page->metrics.resolution.cy : page->metrics.resolution.cx;
      LONG length = finishing.wPosterOverlap;
      // Turns the overlap into device units: 127 at 254 units and a resolution of 600 becomes 300.
      // With wSizeUnits at 0 the number is used as it stands.
      if (finishing.wSizeUnits) length = MulDiv(length, resolution, finishing.wSizeUnits);
      // An overlap of half the page or more would never cover it: it is held at half.
      length = std::clamp<LONG>(length, 0, size / 2);
      overlap[axis] = length;
      // PosterTileCount works in percent of the page. A zero size gives 0 instead of a division by
      // zero.
      LONG percent = size > 0 ? MulDiv(100, length, size) : 0;
      LONG extra = 0;
      PosterTileCount(finishing.wScalePercent, percent, axis ? &down : &across, &extra);
      if (axis)
        page->extraDown = extra;
      else
        page->extraAcross = extra;
    }
    page->overlapX = overlap[0];
    page->overlapY = overlap[1];
    // Tested before the tiles of this page are made, since the scale alone decides how many there
    // will be.
    if (Overfull(context, tiles.size() + size_t(across) * size_t(down))) return false;
    for (LONG t = 0; t < across * down; ++t) {
      // Tile 0 is the page itself and the others are copies of it. The overlaps and extra counts
      // must therefore be set before this loop, and tileIndex after the copy, which would
      // overwrite it.
      LogicalPage* tile = t ? NewPage(context) : page;
      if (t) *tile = *page;
      tile->tileIndex = t;
      tiles.push_back(tile);
    }
  }
  *pages = tiles;
  return true;
}

// The vector holds the true order, and the links are derived from it. They are stale after an
// insertion, removal or reordering until this runs again.
void LinkChain(PlayerContext* context) {
  std::vector<SheetSide*>& chain = context->chain;
  for (size_t i = 0; i < chain.size(); ++i) {
    chain[i]->previous = i ? chain[i - 1] : nullptr;
    chain[i]->next = i + 1 < chain.size() ? chain[i + 1] : nullptr;
  }
}

// A side without cells on the same paper as the given one: entry and devmode stay, while the copy
// and prompt marks go, so that a filler neither counts as a copy nor stops the job for a prompt.
SheetSide* BlankCopy(PlayerContext* context, const SheetSide* like) {
  SheetSide* side = NewSide(context, like);
  side->cells.clear();
  side->flags = (side->flags | kSideBlank) & ~(kSideCopy | kSidePrompt);
  return side;
}

// Covers and instruction pages come through here. They join the chain after PlanSideGeometry has
// run, so the caller has to measure the side and place its cell itself.
SheetSide* SideOfOnePage(PlayerContext* context, LogicalPage* page, DWORD flags) {
  SheetSide* side = NewSide(context, nullptr);
  side->cells.push_back(page);
  side->entry = page->entry;
  side->devmode = page->devmode;
  side->flags = flags;
  return side;
}

// The order escape 15206 (kind 8) asks the driver for; the plan stays as it is unless the driver
// answers.
bool ApplyDriverOrder(PlayerContext* context) {
  // Asks twice through ExtEscape: first for the number of positions, then for the list with a
  // buffer of that size. The chain is rebuilt from the answer, so a side the driver doesn't name
  // drops out of it.
  std::vector<SheetSide*>& chain = context->chain;
  if (chain.empty()) return true;
  // An information context is enough for the questions. It stays in context->printerDC, and
  // FinishSheetPlan takes it over at its end, also after a failure.
  if (!context->printerDC) {
    std::vector<BYTE> devmode = ReadSideDevmode(context, chain.front());
    context->printerDC = CreateICW(u"winspool", context->deviceName.c_str(), nullptr,
                                   reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (!context->printerDC) {
      context->error = kPlayFailed;
      return false;
    }
  }
  // The query is packed without padding: the kind in bytes 0 and 1, the side count in bytes 2 to
  // 5, zeros after that. The memcpy calls avoid unaligned access.
  BYTE query[10] = {};
  WORD kind = kDeviceQuerySideOrder;
  DWORD sides = DWORD(chain.size());
  memcpy(query, &kind, 2);
  memcpy(query + 2, &sides, 4);
  BYTE answer[10] = {};
  // A driver that doesn't know the escape is no failure: the plan keeps its order and the job goes
  // on.
  if (ExtEscape(context->printerDC, JFESC_DEVICEQUERY, sizeof query,
                reinterpret_cast<LPCSTR>(query), sizeof answer,
                reinterpret_cast<LPSTR>(answer)) <= 0)
    return true;
  DWORD asked = 0;
  memcpy(&asked, answer + 6, 4);
  if (asked == 0) return true;
  // The driver's number sizes the two buffers below, so it is held to the plan's bound first.
  if (asked > g_maxPlanEntries) asked = DWORD(g_maxPlanEntries);
  // Ten bytes of header and four for each position. The buffer starts zeroed, so positions the
  // driver leaves unwritten read as 0 and become blanks.
  std::vector<BYTE> in(10 + 4 * size_t(asked), 0), out(in.size(), 0);
  memcpy(in.data(), query, sizeof query);
  if (ExtEscape(context->printerDC, JFESC_DEVICEQUERY, int(in.size()),
                reinterpret_cast<LPCSTR>(in.data()), int(out.size()),
                reinterpret_cast<LPSTR>(out.data())) <= 0)
    return true;
  DWORD known = 0, positions = 0;
  memcpy(&known, out.data() + 2, 4);
  memcpy(&positions, out.data() + 6, 4);
  // The answer may name at most the positions asked for.
  positions = std::min(positions, asked);
  std::vector<SheetSide*> ordered;
  std::vector<bool> used(chain.size(), false);
  for (DWORD i = 0; i < positions; ++i) {
    DWORD number = 0;
    memcpy(&number, out.data() + 10 + 4 * size_t(i), 4);
    // Side numbers count from 1; 0 or a number beyond the chain stands for a blank side. For three
    // sides the answer 3, 0, 1, 3 gives side 3, a blank, side 1 and a copy of side 3.
    if (number == 0 || number > known || number > chain.size()) {
      SheetSide* blank = BlankCopy(context, chain.front());
      blank->flags &= ~kSideCopy;
      ordered.push_back(blank);
    } else if (!used[number - 1]) {
      used[number - 1] = true;
      ordered.push_back(chain[number - 1]);
    } else {
      // A side has a single pair of links and can stand in the chain once, so a repeated number
      // gets a side of its own.
      SheetSide* copy = NewSide(context, chain[number - 1]);
      copy->flags |= kSideCopy;
      copy->repeatNumber = 0;
      ordered.push_back(copy);
    }
  }
  chain = ordered;
  context->sideCount = context->pageCount = DWORD(chain.size());
  // The driver's order may have an odd length, so the evenness rule of FinishSheetPlan is applied
  // again. A lone side, printed once and uncollated, stays without a back.
  if (IsDuplex(context) && chain.size() % 2 &&
      (chain.size() > 1 || context->copies > 1 ||
       (context->finishing.wFlags & kFinishingCollate))) {
    chain.push_back(BlankCopy(context, chain.back()));
    ++context->sideCount;
    ++context->pageCount;
  }
  LinkSheets(context);
  return true;
}

}  // namespace

// Can lower the bound but not raise it: a larger value leaves it as it was.
void LimitPlanEntries(size_t entries) { g_maxPlanEntries = std::min(g_maxPlanEntries, entries); }

// Booklets come first and have two cells whatever the N-up fields say. A zero column or row count
// is taken as 1, so the result is at least 1 and can be divided by.
int CellsPerSide(const PlayerContext* context) {
  const FinishingSettings& finishing = context->finishing;
  if (finishing.fBooklet == 1) return 2;
  // Up to 65535 x 65535, past an int: held to the largest, which no plan's bound reaches.
  if (finishing.wFlags & kFinishingMultiplePages)
    return int(std::min<int64_t>(INT_MAX, int64_t(finishing.wColumns ? finishing.wColumns : 1) *
                                              (finishing.wRows ? finishing.wRows : 1)));
  return 1;
}

bool IsDuplex(const PlayerContext* context) { return context->sheetState & kStateDuplex; }

// The pool owns the page, and the pointer stays good while the pool grows because the pool holds
// pointers, not pages. FreeSheetPlan ends its life.
LogicalPage* NewPage(PlayerContext* context) {
  context->pagePool.push_back(std::make_unique<LogicalPage>());
  return context->pagePool.back().get();
}

LogicalPage* NewBlankPage(PlayerContext* context, const LogicalPage* like) {
  LogicalPage* page = NewPage(context);
  if (like) {
    page->entry = like->entry;
    page->devmode = like->devmode;
    page->paperSize = like->paperSize;
    page->defaultSource = like->defaultSource;
    page->orientation = like->orientation;
    page->copies = like->copies;
  }
  // Blanks carry -1 like held-back pages, so they take no number from the body.
  page->bodyPageNumber = -1;
  page->cellFlags = kCellBlank;
  return page;
}

SheetSide* NewSide(PlayerContext* context, const SheetSide* copyOf) {
  context->sidePool.push_back(std::make_unique<SheetSide>());
  SheetSide* side = context->sidePool.back().get();
  // The copy shares the LogicalPage pointers in its cells with the original; no page is
  // duplicated.
  if (copyOf) *side = *copyOf;
  // The neighbours copied from the original would be wrong here. The links stay null until
  // LinkChain runs.
  side->next = side->previous = nullptr;
  return side;
}

// Returns a copy, empty when the index is out of range, so a caller may change the bytes without
// touching the shared table.
std::vector<BYTE> ReadPageDevmode(const PlayerContext* context, const LogicalPage* page) {
  if (page->devmode < 0 || size_t(page->devmode) >= context->devmodes.size()) return {};
  return context->devmodes[size_t(page->devmode)];
}

std::vector<BYTE> ReadSideDevmode(const PlayerContext* context, const SheetSide* side) {
  if (side->devmode < 0 || size_t(side->devmode) >= context->devmodes.size()) return {};
  std::vector<BYTE> devmode = context->devmodes[size_t(side->devmode)];
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  // The paper size of the side's own entry replaces the one in the devmode, in the returned copy
  // alone.
  dm->dmPaperSize = side->entry.sPaperSize;
  return devmode;
}

bool ReadFinishingRecord(PlayerContext* context) {
  const journal_reader::Journal& journal = context->journal;
  context->finishing = journal.finishing;
  // These fields are reset first because the flags below fill just what the journal holds.
  // Otherwise values of an earlier journal would stay in force.
  context->copies = 1;
  context->cellMaps[0].clear();
  context->cellMaps[1].clear();
  context->messageId = 0;
  context->messageText.clear();
  context->hasMessageText = false;
  WORD flags = journal.finishing.wFlags;
  if (flags & kFinishingCopyCount) context->copies = journal.copies;
  if ((flags & kFinishingMultiplePages) && journal.finishing.wPageLayout == kPageLayoutCustom) {
    context->cellMaps[0] = journal.cellMaps[0];
    context->cellMaps[1] = journal.cellMaps[1];
  }
  // With both flags set, the message id wins and the text is not taken.
  if (flags & kFinishingMessageId) {
    context->messageId = journal.messageId;
  } else if (flags & kFinishingMessageText) {
    context->messageText = journal.messageText;
    context->hasMessageText = true;
  }
  if (flags & kFinishingRepeatCount) context->repeatValue = journal.repeatCount;
  return ReadInsertTable(context, false);
}

bool ReadInsertTable(PlayerContext* context, bool skip) {
  context->inserts.clear();
  if (!skip) context->inserts = context->journal.inserts;
  return true;
}

bool ReadOffsetTable(PlayerContext* context) {
  context->offsetTable = context->journal.surfaceSizes;
  return true;
}

bool ReadPageIndex(PlayerContext* context, std::vector<LogicalPage*>* pages) {
  const journal_reader::Journal& journal = context->journal;
  context->devmodes.clear();
  // Index 0 is the devmode of the whole journal, in force until a page brings its own.
  context->devmodes.push_back(journal.devmode);
  DEVMODEW dm;
  const DEVMODEW* header = PublicPart(journal.devmode, &dm);
  // 2 and 3 are DMDUP_VERTICAL and DMDUP_HORIZONTAL. Duplex is decided here for the whole job; the
  // devmodes of single pages don't change it.
  if (header->dmDuplex == 2 || header->dmDuplex == 3)
    context->sheetState |= kStateDuplex;
  else
    context->sheetState &= ~kStateDuplex;
  int inForce = 0;
  LONG body = 0;
  size_t held = context->finishing.bHeldPages;
  for (size_t index = 0; index < journal.pages.size(); ++index) {
    const journal_reader::JournalPage& recorded = journal.pages[index];
    // A page's devmode also holds for the pages after it until another one comes. If page 3 is the
    // first to bring one, pages 1 and 2 use index 0 and page 3 onward uses index 1.
    if (!recorded.devmode.empty()) {
      context->devmodes.push_back(recorded.devmode);
      inForce = int(context->devmodes.size() - 1);
    }
    LogicalPage* page = NewPage(context);
    page->entry = recorded.entry;
    page->devmode = inForce;
    const DEVMODEW* pageDevmode = PublicPart(context->devmodes[size_t(inForce)], &dm);
    page->paperSize = pageDevmode->dmPaperSize;
    page->defaultSource = pageDevmode->dmDefaultSource;
    page->orientation = pageDevmode->dmOrientation;
    page->copies = pageDevmode->dmCopies;
    // Body numbers start at 1 after the held-back pages: with two held, the third recorded page is
    // page 1.
    page->bodyPageNumber = index < held ? -1 : ++body;
    pages->push_back(page);
  }
  // The recorded count is a starting value; FinishSheetPlan replaces it with the number of sides
  // once the order is settled.
  context->sideCount = context->pageCount = journal.trailer.cPages;
  context->sheetsPrinted = 0;
  return true;
}

bool BuildPagePlan(PlayerContext* context, std::vector<LogicalPage*>* pages) {
  FinishingSettings& finishing = context->finishing;
  // Held-back pages: printed as instruction sides before the body.
  size_t held = std::min<size_t>(finishing.bHeldPages, pages->size());
  // Held-back pages leave the list before the covers are chosen, so a cover comes from the body.
  // FinishSheetPlan turns them into sides.
  context->heldPages.assign(pages->begin(), pages->begin() + long(held));
  pages->erase(pages->begin(), pages->begin() + long(held));

  // Covers.
  if (!context->inserts.empty()) {
    const InsertEntry* front = FindInsert(context, kInsertFront);
    const InsertEntry* back = FindInsert(context, kInsertBack);
    std::vector<LogicalPage*> removed;
    for (const InsertEntry* entry : {front, back}) {
      if (!entry || pages->empty()) continue;
      // -1 means the last page, and other values take the first.
      LogicalPage* source = entry->iSourcePage == -1 ? pages->back() : pages->front();
      // The cover is a copy, so the recorded page can stay in the body when fKeepInBody asks for
      // it.
      LogicalPage* cover = NewPage(context);
      *cover = *source;
      cover->listFlags |= kPageIsCover;
      (entry == front ? context->frontCover : context->backCover) = cover;
      // Removal waits until both covers are taken, so that taking the front cover does not shift
      // the source of the back cover.
      if (!entry->fKeepInBody) removed.push_back(source);
    }
    pages->erase(std::remove_if(pages->begin(), pages->end(),
                                [&](LogicalPage* page) {
                                  return std::find(removed.begin(), removed.end(), page) !=
                                         removed.end();
                                }),
                 pages->end());
    // A back cover with a blank side needs a sheet of its own, so the front cover and the body
    // together must fill whole sheets. With one cell per side, a front cover without blank and
    // four pages make 5 sides, and one blank is added.
    if (IsDuplex(context) && back && back->fBlankBack) {
      size_t cells = size_t(CellsPerSide(context)), sheet = 2 * cells;
      size_t frontCells = front ? (front->fBlankBack ? sheet : cells) : 0;
      size_t r = (frontCells + pages->size()) % sheet;
      if (r && !AppendBlanks(context, pages, sheet - r)) return false;
    }
  }

  // Repeats.
  if (context->repeatValue > 1) {
    // Checked on the product before any copy is made.
    if (Overfull(context, pages->size() * context->repeatValue)) return false;
    std::vector<LogicalPage*> repeated;
    for (LogicalPage* page : *pages) {
      repeated.push_back(page);
      // Copies follow their page directly: two pages repeated three times give 1, 1, 1, 2, 2, 2.
      // This comes before the booklet and N-up steps, so repeats fill neighbouring cells.
      for (WORD copy = 1; copy < context->repeatValue; ++copy) {
        LogicalPage* again = NewPage(context);
        *again = *page;
        repeated.push_back(again);
      }
    }
    *pages = repeated;
  }
  if (finishing.fBooklet == 1 && !OrderBooklet(context, pages)) return false;
  bool multiple = finishing.fBooklet != 1 && (finishing.wFlags & kFinishingMultiplePages);
  if (multiple && CellsPerSide(context) > 1 &&
      (finishing.wPageChange & (kPageChangeSidePaperSize | kPageChangeSideOrientation)) &&
      !BreakSidesAtChanges(context, pages))
    return false;
  if (finishing.wJFMode == kJFModePoster && finishing.wScalePercent > 100 &&
      !CutPosterTiles(context, pages))
    return false;

  // Sides, each taking the next cells-per-side pages.
  size_t cells = size_t(CellsPerSide(context));
  context->chain.clear();
  // The last side may hold fewer pages than it has cells.
  for (size_t at = 0; at < pages->size(); at += cells) {
    SheetSide* side = NewSide(context, nullptr);
    size_t end = std::min(pages->size(), at + cells);
    side->cells.assign(pages->begin() + long(at), pages->begin() + long(end));
    // A side made of nothing but blank cells becomes a blank side with no cells. A side with one
    // real page keeps its blanks, which hold the positions of the others.
    if (std::all_of(side->cells.begin(), side->cells.end(), IsBlank)) {
      side->flags |= kSideBlank;
      side->cells.clear();
    }
    context->chain.push_back(side);
  }
  return !Overfull(context, context->chain.size());
}

// Rebuilds the links, the sheets and the back flags from the chain, so it must follow each change
// that moves sides before sheets are read again. It pairs neighbours, which is right only while
// front and back stand side by side.
void LinkSheets(PlayerContext* context) {
  LinkChain(context);
  context->sheets.clear();
  bool duplex = IsDuplex(context);
  std::vector<SheetSide*>& chain = context->chain;
  for (size_t at = 0; at < chain.size(); at += duplex ? 2 : 1) {
    Sheet sheet;
    sheet.index = LONG(context->sheets.size());
    sheet.front = chain[at];
    sheet.front->flags &= ~kSideBack;
    sheet.front->sheetIndex = sheet.index;
    // An odd last side makes a sheet without a back, and users of a sheet test for that.
    if (duplex && at + 1 < chain.size()) {
      sheet.back = chain[at + 1];
      sheet.back->flags |= kSideBack;
      sheet.back->sheetIndex = sheet.index;
    }
    context->sheets.push_back(sheet);
  }
}

// Runs on the chain BuildPagePlan left. The steps depend on their order: evenness and breaks
// settle the sheets, the output order moves them, numbers are given, and then copies, manual
// duplex and instruction sides are added.
bool FinishSheetPlan(PlayerContext* context) {
  FinishingSettings& finishing = context->finishing;
  std::vector<SheetSide*>& chain = context->chain;
  bool duplex = IsDuplex(context);
  // The steps sit in a lambda so that an early failure still reaches the release of the device
  // contexts and the metrics cache below.
  bool finished = [&] {
    LinkSheets(context);
    if (!PlanSideGeometry(context)) return false;

    // Cover sides.
    const InsertEntry* frontEntry = FindInsert(context, kInsertFront);
    const InsertEntry* backEntry = FindInsert(context, kInsertBack);
    if (context->frontCover) {
      SheetSide* side = SideOfOnePage(context, context->frontCover, 0);
      side->marks |= kSideMarkCover;
      if (!MeasureSide(context, side)) return false;
      PlaceCoverCell(context, side, context->frontCover);
      std::vector<SheetSide*> head = {side};
      // Without the blank, the first body side is printed on the back of the front cover.
      if (duplex && frontEntry && frontEntry->fBlankBack) head.push_back(BlankCopy(context, side));
      chain.insert(chain.begin(), head.begin(), head.end());
    }
    if (context->backCover) {
      SheetSide* side = SideOfOnePage(context, context->backCover, 0);
      side->marks |= kSideMarkCover;
      if (!MeasureSide(context, side)) return false;
      PlaceCoverCell(context, side, context->backCover);
      // The blank goes before the cover here, so the cover lands on the back of the last sheet,
      // the outside of the finished job.
      if (duplex && backEntry && backEntry->fBlankBack) chain.push_back(BlankCopy(context, side));
      chain.push_back(side);
    }
    LinkSheets(context);

    // Duplex evenness.
    if (duplex && !chain.empty() &&
        !(chain.size() == 1 && context->copies == 1 && !(finishing.wFlags & kFinishingCollate)) &&
        chain.size() % 2)
      chain.push_back(BlankCopy(context, chain.back()));
    LinkSheets(context);

    // Duplex breaks where the back needs other paper than its front.
    WORD change = finishing.wPageChange;
    if (finishing.fBooklet != 1 && duplex && context->pageCount > 1 &&
        (change & (kPageChangeSheetPaperSize | kPageChangeSheetPaperSource))) {
      // The inserted blank becomes the back of the current front, and the old back becomes the
      // front of the next pair. If side 2 needs other paper than side 1, then 1, 2, 3, 4 turns
      // into 1, blank, 2, 3, 4, and the next step compares 2 with 3.
      for (size_t at = 0; at + 1 < chain.size(); at += 2) {
        const SheetSide* front = chain[at];
        const SheetSide* back = chain[at + 1];
        if (((change & kPageChangeSheetPaperSize) && back->paperSize != front->paperSize) ||
            ((change & kPageChangeSheetPaperSource) && back->defaultSource != front->defaultSource))
          chain.insert(chain.begin() + long(at) + 1, BlankCopy(context, front));
      }
      // An odd number of insertions leaves an odd chain. A blank at the end is then no longer
      // needed as a back and goes; otherwise one is added.
      if (chain.size() % 2) {
        if (chain.back()->flags & kSideBlank)
          chain.pop_back();
        else
          chain.push_back(BlankCopy(context, chain.back()));
      }
      LinkSheets(context);
    }

    // Output order.
    if (finishing.wOutputOrder == kOutputOrderReverseSheets) {
      std::vector<SheetSide*> reversed;
      // Sheets are reversed but a front stays ahead of its back: sides 1, 2, 3, 4 become 3, 4, 1,
      // 2. Reversing sides instead gives 4, 3, 2, 1, and LinkSheets below assigns fronts and backs
      // anew.
      for (auto sheet = context->sheets.rbegin(); sheet != context->sheets.rend(); ++sheet) {
        reversed.push_back(sheet->front);
        if (sheet->back) reversed.push_back(sheet->back);
      }
      chain = reversed;
    } else if (finishing.wOutputOrder == kOutputOrderReverseSides) {
      std::reverse(chain.begin(), chain.end());
    } else if (finishing.wOutputOrder == kOutputOrderAskAtPlay) {
      if (!ApplyDriverOrder(context)) return false;
    }
    LinkSheets(context);

    // Side numbers.
    for (size_t i = 0; i < chain.size(); ++i) chain[i]->sideNumber = LONG(i + 1);
    context->sideCount = context->pageCount = DWORD(chain.size());

    // Uncollated copies: each sheet printed c times in a row.
    DWORD copies = context->copies;
    if (copies > 1) {
      if (Overfull(context, chain.size() * size_t(copies))) return false;
      std::vector<SheetSide*> copied;
      // Reads the sheets linked just above, so front and back are copied together: two copies of
      // sides 1 to 4 give 1, 2, 1, 2, 3, 4, 3, 4.
      for (const Sheet& sheet : context->sheets) {
        copied.push_back(sheet.front);
        if (sheet.back) copied.push_back(sheet.back);
        for (DWORD c = 1; c < copies; ++c) {
          for (SheetSide* original : {sheet.front, sheet.back}) {
            if (!original) continue;
            SheetSide* copy = NewSide(context, original);
            copy->flags |= kSideCopy;
            copy->repeatNumber = original->repeatNumber + LONG(c);
            copied.push_back(copy);
          }
        }
      }
      chain = copied;
      LinkSheets(context);
      // sideCount grows with the copies while pageCount stays at the sides of one copy.
      context->sideCount *= copies;
    }

    // Collated copies from the DEVMODE's copy count.
    if ((finishing.wFlags & kFinishingCollate) && !chain.empty()) {
      DEVMODEW dm;
      // The devmode of the first side decides for the whole job.
      SHORT n = PublicPart(ReadSideDevmode(context, chain.front()), &dm)->dmCopies;
      if (n != 1) {
        // The chain itself now carries the copies, so the sides must not ask for them again. A
        // count of 0 or less ends here, with the job printed once.
        for (SheetSide* side : chain) side->copies = 1;
        if (n > 1) {
          if (Overfull(context, chain.size() * size_t(n))) return false;
          // A snapshot of one copy, because the chain grows while it is being read. Two sides in
          // three copies come out as 1, 2, 1, 2, 1, 2.
          std::vector<SheetSide*> whole = chain;
          for (SHORT c = 1; c < n; ++c) {
            for (const SheetSide* original : whole) {
              SheetSide* copy = NewSide(context, original);
              copy->flags |= kSideCopy;
              copy->copyIndex = c;
              chain.push_back(copy);
            }
          }
          LinkSheets(context);
          context->sideCount *= DWORD(n);
        }
      }
    }

    // Manual duplex: the odd sides, the prompt, then the even sides.
    bool manual = (finishing.wFlags & kFinishingManualDuplex) && context->pageCount >= 2;
    if (manual) {
      std::vector<SheetSide*> odd, even;
      // The index counts from 0, so odd indexes are the second, fourth and later sides.
      for (size_t i = 0; i < chain.size(); ++i) (i % 2 ? even : odd).push_back(chain[i]);
      if (finishing.wFlags & kFinishingManualDuplexReverse) std::reverse(even.begin(), even.end());
      // Set after the possible reversal, because the prompt belongs to whichever even side is
      // printed first.
      if (!even.empty()) even.front()->flags |= kSidePrompt;
      chain = odd;
      chain.insert(chain.end(), even.begin(), even.end());
      // LinkChain and not LinkSheets: fronts and backs are no longer neighbours, and pairing would
      // make sheets of sides 1 and 3 and overwrite the back flags.
      LinkChain(context);
    }

    // Instruction sides at the head.
    std::vector<SheetSide*> instructions;
    for (LogicalPage* page : context->heldPages) {
      SheetSide* side = SideOfOnePage(context, page, kSideInstruction);
      side->sideNumber = 0;
      if (!MeasureSide(context, side)) return false;
      PlaceNaturalCell(context, side, page);
      instructions.push_back(side);
    }
    // A blank after an odd number of instruction sides lets the body start on the front of a
    // sheet.
    if (duplex && !manual && instructions.size() % 2) {
      SheetSide* blank = BlankCopy(context, instructions.back());
      blank->flags |= kSideInstruction;
      instructions.push_back(blank);
    }
    chain.insert(chain.begin(), instructions.begin(), instructions.end());
    // Instruction sides count as sides to print but are not added to pageCount.
    context->sideCount += DWORD(instructions.size());
    LinkChain(context);

    // A trailing blank side dropped.
    if ((finishing.wFlags & kFinishingDropBlankBack) && !manual &&
        finishing.wOutputOrder != kOutputOrderAskAtPlay && duplex && context->pageCount != 1 &&
        !chain.empty() && (chain.back()->flags & kSideBlank)) {
      chain.pop_back();
      --context->sideCount;
      --context->pageCount;
      LinkChain(context);
    }
    return true;
  }();
  // The information context of the measures is never the printer's DC; it is deleted once the
  // printer's DC is made.
  if (context->printerDC) {
    DeleteMeasuresDC(context);
    context->measuresDC = context->printerDC;
    context->printerDC = nullptr;
  }
  FreeDeviceMetricsCache(context);
  // Keeps a more exact error set by a step and covers steps that failed without one.
  if (!finished && !context->error) context->error = kPlayFailed;
  return finished;
}

void DeleteMeasuresDC(PlayerContext* context) {
  if (context->measuresDC) DeleteDC(context->measuresDC);
  context->measuresDC = nullptr;
}

// The pools own the pages and sides that everything else points to. The pointers are cleared first
// and the pools last, so none of those cleared here is left dangling.
void FreeSheetPlan(PlayerContext* context) {
  context->chain.clear();
  context->sheets.clear();
  context->heldPages.clear();
  context->frontCover = context->backCover = nullptr;
  context->currentSide = nullptr;
  context->currentCell = nullptr;
  context->sidePool.clear();
  context->pagePool.clear();
}

// True as well when no side or cell is current, so a caller finds nothing left to wait for on the
// side.
bool IsLastCellOfSide(const PlayerContext* context) {
  const SheetSide* side = context->currentSide;
  if (!side || !context->currentCell) return true;
  return context->currentCellIndex + 1 >= side->cells.size();
}

bool LoadJournalIndex(PlayerContext* context) {
  // The journal from its base offset to the end, taken apart and checked whole by the reader.
  LONG here = TellJournal(context->journalFile, nullptr);
  LONG end = 0;
  // The end is found first and compared with the base offset, since a smaller end would give a
  // negative size for the buffer below. The last seek puts the file at the start of the journal
  // for the read.
  if (!SeekJournal(context->journalFile, nullptr, 0, FILE_END) ||
      (end = TellJournal(context->journalFile, nullptr)) < context->baseOffset ||
      !SeekJournal(context->journalFile, context, 0, FILE_BEGIN)) {
    context->error = kPlayFailed;
    return false;
  }
  std::string bytes(size_t(end - context->baseOffset), '\0');
  bool read = ReadJournal(context->journalFile, bytes.data(), DWORD(bytes.size()));
  // The file position found on entry is restored before the result of the read is looked at, so a
  // failure leaves it restored too.
  SeekJournal(context->journalFile, nullptr, here, FILE_BEGIN);
  // The surfaces are checked here and decoded again as they are played: none is kept.
  journal_reader::ReadOptions options;
  options.keepSurfacePixels = false;
  options.maxSurfaceBytes = SurfaceByteLimit();
  if (!read || !journal_reader::ParseJournal(bytes, &context->journal, options) ||
      !context->journal.hasTrailer) {
    context->error = kPlayFailed;
    return false;
  }
  std::vector<LogicalPage*> pages;
  // The order matters: the finishing record brings the number of held-back pages that
  // ReadPageIndex needs, and ReadPageIndex sets the duplex state that BuildPagePlan asks for.
  if (!ReadFinishingRecord(context) || !ReadOffsetTable(context) ||
      !ReadPageIndex(context, &pages) || !BuildPagePlan(context, &pages)) {
    if (!context->error) context->error = kPlayFailed;
    return false;
  }
  // No cell is printed before the document has started.
  context->cellOpen = 1;
  context->selectedClipKey = context->builtClipKey = 0;
  context->graphicsMode = 0;
  ResetDrawingObjects(context);
  // Leaves the file at the journal's start for playing. If the seek fails, the comma expression
  // sets the error and yields false.
  return SeekJournal(context->journalFile, context, 0, FILE_BEGIN) || (context->error = 1, false);
}

}  // namespace player
