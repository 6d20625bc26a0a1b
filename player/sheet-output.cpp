// Sheet output and job control: the document header played into the second print job on the
// same printer, side by side and cell by cell along the plan, with the DC reset when a side needs
// other paper, the private escapes that tell the driver about totals, sides, copies and
// instruction pages, the manual-duplex prompt, and the end of the document.
#include <algorithm>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

// PlayDocHeader reads the header, has the sheet plan finished, creates the printer DC and starts
// the job. From then on AdvanceToNextCell moves along the chain of sides and their cells and opens
// one, and EndCurrentCell closes it and, after a side's last cell, the page. The cellOpen field
// tells the dispatcher which of the two is due, while currentSide, currentCell and
// currentCellIndex hold the position. EndPlayerDoc closes what is open, ends the job and deletes
// the DC. Failures are left in context->error.
void FailWithLastError(PlayerContext* context) {
  context->error = GetLastError() == ERROR_PRINT_CANCELLED ? kPlayCancelled : kPlayFailed;
}

// Kind 0 carries the copy number and kind 1 whether sides are blank, as SendSideEscapes uses them.
// The driver's answer in out is dropped.
void SendCopyState(PlayerContext* context, DWORD kind, DWORD value) {
  DWORD data[2] = {kind, value};
  DWORD out[2] = {kind, value};
  ExtEscape(context->printerDC, JFESC_SETCOPYSTATE, sizeof data, reinterpret_cast<LPCSTR>(data),
            sizeof out, reinterpret_cast<LPSTR>(out));
}

void SendValue(PlayerContext* context, int escape, DWORD value) {
  DWORD out = 0;
  ExtEscape(context->printerDC, escape, sizeof value, reinterpret_cast<LPCSTR>(&value), sizeof out,
            reinterpret_cast<LPSTR>(&out));
}

bool IsBlankSide(const SheetSide* side) { return side->flags & kSideBlank; }

// The next side to print: the chain's first at the start.
SheetSide* NextSide(const PlayerContext* context) {
  // This only looks ahead; AdvanceToNextCell stores the result as the current side.
  if (context->currentSide) return context->currentSide->next;
  return context->chain.empty() ? nullptr : context->chain.front();
}

}  // namespace

bool PlayDocHeader(PlayerContext* context) {
  DocumentHeader header{};
  if (!ReadJournal(context->journalFile, &header, sizeof header) ||
      header.wVersion != kDocumentHeaderVersion || header.bMajor != kDocumentHeaderMajor ||
      header.bMinor != kDocumentHeaderMinor) {
    context->error = kPlayFailed;
    return false;
  }
  context->header = header;
  auto readText = [&](WORD bytes, std::u16string* text) {
    // An odd byte count is still read in full, which keeps the file aligned, but its last byte is
    // dropped: 7 bytes give 3 characters.
    std::u16string part(bytes / 2, u'\0');
    std::string raw(bytes, '\0');
    if (bytes && !ReadJournal(context->journalFile, raw.data(), bytes)) return false;
    memcpy(part.data(), raw.data(), part.size() * 2);
    *text = part;
    return true;
  };
  // Read only to move the file past it; the text is not used afterwards.
  std::u16string leading;
  context->headerDevmode.assign(header.cbDevmode, 0);
  // The order of these reads is the order of the parts in the file, so they cannot be rearranged.
  if (!readText(header.cbLeadingPart, &leading) ||
      !readText(header.cbDeviceName, &context->deviceName) ||
      !readText(header.cbPortName, &context->portName) ||
      !readText(header.cbOutputPort, &context->outputPort) ||
      !readText(header.cbDocumentName, &context->documentName) ||
      (header.cbDevmode &&
       !ReadJournal(context->journalFile, context->headerDevmode.data(), header.cbDevmode))) {
    context->error = kPlayFailed;
    return false;
  }
  context->documentFlags = header.wFlags;
  context->escapeBlockSize = header.cbPreDocumentEscapes;
  context->escapeBlockPosition = TellJournal(context->journalFile, context);
  // Taken before the index is loaded, so that the seek below does not depend on where the load
  // leaves the file.
  LONG here = TellJournal(context->journalFile, nullptr);
  if (!LoadJournalIndex(context)) return false;
  // Steps over the pre-document escapes; StartPlayerDoc has them played later from the saved block
  // position.
  if (!SeekJournal(context->journalFile, nullptr, here + LONG(header.cbPreDocumentEscapes),
                   FILE_BEGIN)) {
    context->error = kPlayFailed;
    return false;
  }
  // The header's DEVMODE has to hold a whole DEVMODEW, because its fields are written through a
  // cast pointer below.
  if (!FinishSheetPlan(context) || context->chain.empty() ||
      context->headerDevmode.size() < sizeof(DEVMODEW)) {
    DeleteMeasuresDC(context);
    context->error = kPlayFailed;
    return false;
  }
  const SheetSide* first = context->chain.front();
  auto* dm = reinterpret_cast<DEVMODEW*>(context->headerDevmode.data());
  dm->dmOrientation = first->orientation;
  dm->dmCopies = first->copies;
  dm->dmPaperSize = first->entry.sPaperSize;
  // The journal's DEVMODE carries the replay marker (the reader refuses one without), so the
  // driver prints the second job directly.
  context->printerDC = CreateDCW(u"winspool", context->deviceName.c_str(), nullptr, dm);
  DeleteMeasuresDC(context);
  if (!context->printerDC) {
    context->error = kPlayFailed;
    return false;
  }
  SetAbortProc(context->printerDC, PlayerAbortProc);
  context->abortProc = PlayerAbortProc;
  // A job that did not start loses its DC here, so that EndPlayerDoc later returns at once and
  // calls no EndDoc for it.
  if (!StartPlayerDoc(context)) {
    DeleteDC(context->printerDC);
    context->printerDC = nullptr;
    return false;
  }
  return true;
}

bool PlayDocEscapes(PlayerContext* context) {
  if (!context->escapeBlockSize) return true;
  LONG here = TellJournal(context->journalFile, nullptr);
  // Each entry is played as an escape record; an inline font's raw entry is passed over by the
  // font download escape before it.
  LONG end = context->escapeBlockPosition + LONG(context->escapeBlockSize);
  if (!SeekJournal(context->journalFile, context, context->escapeBlockPosition, FILE_BEGIN)) {
    context->error = kPlayFailed;
    return false;
  }
  while (!context->error) {
    LONG at = TellJournal(context->journalFile, context);
    // PlayEscapeRecord itself moves the file on, so the position decides the end: a block at 300
    // with 120 bytes stops the loop at 420. A negative position is a failed tell.
    if (at < 0 || at >= end) break;
    PlayEscapeRecord(context);
  }
  // Puts the file back behind the block, where PlayDocHeader had left it.
  SeekJournal(context->journalFile, nullptr, here, FILE_BEGIN);
  return !context->error;
}

bool StartPlayerDoc(PlayerContext* context) {
  context->inlineFontBase = 0;
  // The escapes go to the DC before StartDocW opens the job, and a failure among them keeps the
  // job from starting.
  if (!PlayDocEscapes(context)) return false;
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = context->documentName.c_str();
  // A null output lets GDI print to the DC's own device, which an empty string would not express.
  info.lpszOutput = context->outputPort.empty() ? nullptr : context->outputPort.c_str();
  info.lpszDatatype = u"Raw";
  if (StartDocW(context->printerDC, &info) <= 0) {
    FailWithLastError(context);
    return false;
  }
  // With the DC set and no cell open, the next DispatchRecord call goes to AdvanceToNextCell
  // first.
  context->cellOpen = 0;
  SendValue(context, JFESC_SETSIDECOUNT, context->sideCount);
  SendValue(context, JFESC_SETPAGECOUNT, context->pageCount);
  return true;
}

// Skips the reset if the side before has the same DEVMODE, paper, orientation and copies. The
// first side has none before it and is always reset. GDI refuses ResetDC between StartPage and
// EndPage, so this has to run before StartSide.
bool ResetSideDC(PlayerContext* context, SheetSide* side) {
  const SheetSide* before = side->previous;
  if (before && before->devmode == side->devmode &&
      before->entry.sPaperSize == side->entry.sPaperSize &&
      before->orientation == side->orientation && before->copies == side->copies)
    return true;
  std::vector<BYTE> devmode = ReadSideDevmode(context, side);
  if (devmode.size() < sizeof(DEVMODEW)) {
    context->error = kPlayFailed;
    return false;
  }
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmOrientation = side->orientation;
  dm->dmPaperSize = side->paperSize;
  dm->dmCopies = side->copies;
  HDC dc = ResetDCW(context->printerDC, dm);
  if (!dc) {
    context->error = kPlayFailed;
    return false;
  }
  context->printerDC = dc;
  SetAbortProc(dc, PlayerAbortProc);
  return true;
}

// Copy number and blank state are sent only when they differ from the side before, the sheet
// information for each side. Copy indexes count from 0 here but are sent from 1, so copyIndex 2
// goes out as 3.
void SendSideEscapes(PlayerContext* context, SheetSide* side) {
  const SheetSide* before = side->previous;
  if (!before || before->copyIndex != side->copyIndex)
    SendCopyState(context, 0, DWORD(side->copyIndex + 1));
  if (!before || IsBlankSide(before) != IsBlankSide(side))
    SendCopyState(context, 1, IsBlankSide(side) ? 1 : 0);
  DWORD sheet[2] = {DWORD(side->repeatNumber + 1), DWORD(side->sideNumber)};
  DWORD out[2] = {};
  ExtEscape(context->printerDC, JFESC_SHEETINFO, sizeof sheet, reinterpret_cast<LPCSTR>(sheet),
            sizeof out, reinterpret_cast<LPSTR>(out));
  bool instruction = side->flags & kSideInstruction;
  // The state bit remembers whether a run of instruction sides is under way, so the flag is sent
  // only at its borders. Starting from a clear bit, the sides plain, instruction, instruction,
  // plain send 1 at the second and 0 at the fourth.
  if (instruction != bool(context->sheetState & kStateInstructionRun)) {
    context->sheetState ^= kStateInstructionRun;
    SendValue(context, JFESC_SIDEFLAG, instruction ? 1 : 0);
  }
  // Comes before the side's StartPage, so the user answers before the page begins.
  if (side->flags & kSidePrompt) ShowManualDuplexPrompt(context, context->sheetsPrinted);
}

void StartSide(PlayerContext* context, SheetSide* side) {
  // EndCurrentCell leaves out EndPage under the same flag; the two tests must stay alike or pages
  // open and close unpaired.
  if (!(context->documentFlags & kDocumentBeganWithPassThrough)) StartPage(context->printerDC);
  ResetSideMapping(context, side);
  SendSidePageMark(context, side, kPageMarkSideStart);
}

// The first mark goes out under the side's mapping and the second under the cell's, so the order
// of these calls matters. EndCurrentCell mirrors it.
void StartCell(PlayerContext* context, LogicalPage* cell) {
  ResetSideMapping(context, context->currentSide);
  SendPageMark(context, cell, kPageMarkCellStartWithBorders);
  StartCellMapping(context, cell);
  SendPageMark(context, cell, kPageMarkCellStart);
}

int PlayBlankSide(PlayerContext* context) {
  StartSide(context, context->currentSide);
  // EndCurrentCell returns at once unless a cell counts as open, and then the page would never be
  // ended.
  context->cellOpen = 1;
  EndCurrentCell(context);
  return 0;
}

// Returns 1 with a cell open and the file at its first record, or 0 when the plan is finished or a
// step failed; context->error tells which.
int AdvanceToNextCell(PlayerContext* context) {
  // A loop, not recursion: blank sides and blank cells are passed one after the other.
  while (!context->error && !context->done) {
    SheetSide* side = context->currentSide;
    bool newSide = false;
    // On a side with two cells, index 0 moves to 1; at index 1 the test 1 + 1 < 2 fails and the
    // next side is taken.
    if (side && context->currentCell && context->currentCellIndex + 1 < side->cells.size()) {
      ++context->currentCellIndex;
    } else {
      context->cellNumber = 1;
      side = NextSide(context);
      if (!side) {
        context->done = 1;
        return 0;
      }
      context->currentSide = side;
      context->currentCellIndex = 0;
      newSide = true;
    }
    context->currentCell = side->cells.empty() ? nullptr : side->cells[context->currentCellIndex];
    if (newSide) {
      // Reset, escapes and prompt all belong between the previous side's EndPage and this side's
      // StartPage.
      if (!ResetSideDC(context, side)) {
        context->done = 1;
        return 0;
      }
      SendSideEscapes(context, side);
    }
    if (IsBlankSide(side) || !context->currentCell) {
      PlayBlankSide(context);
      continue;
    }
    LogicalPage* cell = context->currentCell;
    // Stays null if no page begins at the cell's first record; SkipRecordBody then fails, as it
    // has no index to search.
    context->cellPage = nullptr;
    for (const journal_reader::JournalPage& page : context->journal.pages)
      if (page.entry.dwFirstRecord == cell->entry.dwFirstRecord) context->cellPage = &page;
    // Cells are played in the plan's order, not the file's, so each one needs its own seek.
    if (!SeekJournal(context->journalFile, context, LONG(cell->entry.dwFirstRecord), FILE_BEGIN)) {
      context->error = kPlayFailed;
      return 0;
    }
    context->cellOpen = 1;
    // Bits 1 to 3 of the cell's flags replace the low three bits: 0x0A becomes 5. The other bits
    // must survive, because the same field carries kPlayDeleteJournal to ClosePlayer.
    context->cellFlags = (context->cellFlags & ~DWORD(0x07)) | ((cell->cellFlags >> 1) & 0x07);
    context->rotationExtent = cell->rotationExtent;
    context->cellScaleX = cell->scaleX;
    context->cellScaleY = cell->scaleY;
    // Runs before the blank test, so that a side whose first cell is blank still gets its page.
    if (newSide) StartSide(context, side);
    if (cell->cellFlags & kCellBlank) {
      EndCurrentCell(context);
      continue;
    }
    StartCell(context, cell);
    return 1;
  }
  return 0;
}

// Does nothing when no cell is open, so EndPlayerDoc can call it whether or not the page's end
// record was played.
void EndCurrentCell(PlayerContext* context) {
  SheetSide* side = context->currentSide;
  if (!context->cellOpen || !context->printerDC || !side) return;
  LogicalPage* cell = context->currentCell;
  bool blank = IsBlankSide(side) || !cell || (cell->cellFlags & kCellBlank);
  HDC dc = context->printerDC;
  context->selectedClipKey = context->builtClipKey = 0;
  // The clip region is taken out of the DC before it is deleted, and the cell's own clip is put
  // back after it.
  if (context->clipRegion) {
    SelectClipRgn(dc, nullptr);
    DeleteObject(context->clipRegion);
    context->clipRegion = nullptr;
  }
  if (context->cellClip) SelectClipRgn(dc, context->cellClip);
  // This mark has to precede the reset of transform, clip and mapping, the other one has to follow
  // it.
  if (!blank) SendPageMark(context, cell, kPageMarkCellEnd);
  SendCellTransform(context, nullptr, {0, 0});
  SendCellClip(context, nullptr);
  ResetSideMapping(context, side);
  if (!blank) SendPageMark(context, cell, kPageMarkCellEndAfterReset);
  ++context->cellNumber;
  bool last = IsBlankSide(side) || !cell || IsLastCellOfSide(context);
  if (last) {
    // Instruction sides are left out of the count that the prompt shows; another side adds its
    // copies, so one with 3 copies adds 3.
    if (!(side->flags & kSideInstruction)) context->sheetsPrinted += side->copies;
    SendSidePageMark(context, side, kPageMarkSideEnd);
    if (!(context->documentFlags & kDocumentBeganWithPassThrough) && EndPage(dc) <= 0)
      FailWithLastError(context);
  }
  context->cellOpen = 0;
}

bool PlayEndOfPage(PlayerContext* context) {
  EndCurrentCell(context);
  return !context->error;
}

void EndPlayerDoc(PlayerContext* context) {
  if (!context->printerDC) return;
  // Closes a cell left open by a stopped play. If it is not its side's last cell, no EndPage is
  // called for it.
  EndCurrentCell(context);
  // The job ends with what was printed so far, also after a failed play; the exit code tells the
  // failure. An end the spooler refuses fails a play that had not failed, so that the exit code
  // never reports a job that did not print as printed.
  if (EndDoc(context->printerDC) <= 0 && !context->error && PlayerAbortProc(context->printerDC, 0))
    FailWithLastError(context);
  DeleteRealizedObjects(context);
  if (context->cellClip) {
    DeleteObject(context->cellClip);
    context->cellClip = nullptr;
  }
  DeleteDC(context->printerDC);
  context->printerDC = nullptr;
}

// Replaces the first %d and turns %% into %; anything else stays as written. With count 4, "Sheet
// %d of %d, 100%%" becomes "Sheet 4 of %d, 100%".
std::u16string FormatPromptText(const std::u16string& text, LONG count) {
  std::u16string result;
  bool counted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size()) {
      if (text[i + 1] == u'%') {
        result += u'%';
        ++i;
        continue;
      }
      if (text[i + 1] == u'd' && !counted) {
        for (char c : std::to_string(count)) result += char16_t(c);
        counted = true;
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

void ShowManualDuplexPrompt(PlayerContext* context, LONG sheetsPrinted) {
  const FinishingSettings& finishing = context->finishing;
  std::u16string text;
  // A message id wins over a text from the journal, and the module's default text is the last
  // resort.
  if (finishing.wFlags & kFinishingMessageId) {
    // The id is stored in the message table, so the default branch below would load it too from
    // then on.
    const char16_t* loaded = GetPlayerMessage(context, kMessageManualDuplex, context->messageId);
    text = loaded ? loaded : u"";
  } else if ((finishing.wFlags & kFinishingMessageText) && context->hasMessageText) {
    text = context->messageText;
  } else {
    const char16_t* loaded = GetPlayerString(context, kMessageManualDuplex, 0);
    text = loaded ? loaded : u"";
  }
  std::u16string shown = FormatPromptText(text, sheetsPrinted);
  ExtEscape(context->printerDC, JFESC_MANUALDUPLEX, 0, nullptr, 0, nullptr);
  // Blocks the worker, and with it the play, until the user answers; the window's own thread goes
  // on handling messages.
  MessageBoxW(context->window, shown.c_str(), context->documentName.c_str(), MB_OK);
}

}  // namespace player
