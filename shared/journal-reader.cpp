/*
 * Turns the bytes of a print journal into a Journal: a header record, drawing records grouped into
 * pages, a page index, surfaces and finishing settings. ParseJournal reads the header at the front
 * first, then looks for a trailer at the back, whose offsets say where the pages, the index and
 * the finishing record begin. RecordSize drives the walk over the drawing records, since each one
 * starts where the previous one ends. The page index is then compared with the pages that walk
 * produced. Each step relies on what earlier ones left in the Journal, so their order matters, and
 * readThrough records the last part that was read successfully.
 */
#include "shared/journal-reader.h"

#include <cstring>

#include "shared/journal-reader-private.h"

namespace journal_reader {

namespace {

// The size of the record at `at`, type byte included; 0 with `why` set when it cannot be sized.
// Surfaces are sized through the document's surface-size table.
ULONG RecordSize(const Bytes& bytes, size_t at, const std::vector<ULONG>& surfaceSizes,
                 std::string* why) {
  // Callers pass an `at` below the end of their range, so the type byte can be read without a
  // check.
  BYTE type = bytes.At<BYTE>(at);
  // The lengths computed below count from here, without the type byte; the last line adds it.
  size_t body = at + 1;
  // The fixed part of the body that the length fields need.
  auto needs = [&](size_t count) {
    if (bytes.Has(body, count)) return true;
    *why = "record type " + std::to_string(type) + " at " + std::to_string(at) + " is cut short";
    return false;
  };
  ULONG length = 0;
  switch (type) {
    case JR_SKIP:
      if (!needs(4)) return 0;
      // Two WORD counts are followed by that many bytes: counts of 3 and 5 give a body of 12 and a
      // record of 13.
      length = 4 + bytes.At<WORD>(body) + bytes.At<WORD>(body + 2);
      break;
    case JR_DOCHEADER:
    case JR_DEVMODE:
    case JR_PAGEINDEX:
    case JR_FINISHING:
      *why = "document record type " + std::to_string(type) + " among the pages at " +
             std::to_string(at);
      return 0;
    case JR_FONT: {
      if (!needs(kJournalFontHeadSize)) return 0;
      // The bytes at 41, 44 and 45 count two-byte units, while the one at 43 is a switch for a
      // 16-byte block. With 5, 0, 0 and a set switch the body is the head plus 10 plus 16.
      length = kJournalFontHeadSize + 2 * bytes.At<BYTE>(body + 41) +
               2 * bytes.At<BYTE>(body + 44) + (bytes.At<BYTE>(body + 43) ? 16 : 0) +
               2 * bytes.At<BYTE>(body + 45);
      break;
    }
    case JR_SKIP4:
    case JR_SKIP4 + 1:
    case kJournalSkip4Last:
      // Bodies of fixed size skip needs(), as nothing in them is read here; the check after the
      // switch finds a truncated one.
      length = 4;
      break;
    case JR_BRUSH: {
      if (!needs(6)) return 0;
      WORD kind = bytes.At<WORD>(body + 4);
      // The kind decides the layout: 1 is the bare 6 bytes, 2 has a fixed size, and 3 carries its
      // own byte count at offset 6. Another kind ends the walk, because the next record could not
      // be found.
      if (kind == 1) {
        length = 6;
      } else if (kind == 2) {
        length = kJournalHatchedBrushSize;
      } else if (kind == 3) {
        if (!needs(10)) return 0;
        length = 10 + bytes.At<DWORD>(body + 6);
      } else {
        *why = "brush of kind " + std::to_string(kind) + " at " + std::to_string(at);
        return 0;
      }
      break;
    }
    case JR_PENOLD:
      length = kJournalPenOldSize;
      break;
    case JR_PEN:
      if (!needs(kJournalPenHeadSize)) return 0;
      length = kJournalPenHeadSize + 4 * bytes.At<DWORD>(body + 21) +
               (bytes.At<BYTE>(body + 20) ? 24 : 0);
      break;
    case JR_TEXT: {
      if (!needs(kJournalTextHeadSize)) return 0;
      DWORD glyphs = bytes.At<DWORD>(body + 12);
      BYTE flags = bytes.At<BYTE>(body + 30);
      // The optional parts are added in the order they are stored, because the 0x04 part is
      // located through the length reached so far. With 3 glyphs, a nonzero first DWORD and flags
      // 0x05, the parts before it take 6 + 12 bytes, so its count stands at head + 18; a count of
      // 2 then adds 4 + 32, making head + 54.
      length = kJournalTextHeadSize;
      if (flags & 0x08) length += 16;
      // The two bytes per glyph depend on the record's first DWORD and not on a flag bit.
      if (bytes.At<DWORD>(body) && glyphs) length += 2 * glyphs;
      if (flags & 0x01) length += 4 * glyphs;
      if (flags & 0x02) length += 4;
      if (flags & 0x04) {
        if (!bytes.Has(body + length, 4)) {
          *why = "text record at " + std::to_string(at) + " is cut short";
          return 0;
        }
        length += 4 + 16 * bytes.At<DWORD>(body + length);
      }
      break;
    }
    case JR_PALETTE:
      if (!needs(6)) return 0;
      // Six bytes are enough to reach the entry count, but the entries are counted on top of 10:
      // two entries make a body of 18.
      length = 10 + 4 * bytes.At<WORD>(body + 4);
      break;
    case JR_FONTFILE:
      if (!needs(8)) return 0;
      length = 8 + bytes.At<DWORD>(body + 4);
      break;
    case JR_ESCAPE:
      if (!needs(sizeof(EscapeRecordHead))) return 0;
      // The head has the same layout as in the header's pre-document escapes, with the data size
      // behind the two-byte escape number.
      length = sizeof(EscapeRecordHead) + bytes.At<DWORD>(body + 2);
      break;
    case JR_CLIP: {
      if (!needs(5)) return 0;
      BYTE kind = bytes.At<BYTE>(body);
      if (kind == 1) {
        length = 5 + 16;
      } else if (kind == 3 || kind == 5) {
        if (!needs(9)) return 0;
        DWORD count = bytes.At<DWORD>(body + 5);
        // The count means 16-byte items for kind 3 but plain bytes for kind 5: a count of 2 gives
        // 41 for the former and 11 for the latter.
        length = 9 + (kind == 3 ? 16 * count : count);
      } else {
        *why = "clip of kind " + std::to_string(kind) + " at " + std::to_string(at);
        return 0;
      }
      break;
    }
    case JR_BITBLT:
      if (!needs(kJournalBitBltHeadSize)) return 0;
      length = BitBltBodySize(bytes, body, surfaceSizes, why);
      // A 0 must be returned here; falling through would turn the failure into a valid record of
      // one byte.
      if (!length) return 0;
      break;
    case JR_PATH:
      // This takes the offset of the type byte instead of the body, and its result is returned as
      // it is, without the range check and the added 1 below.
      return PathRecordSize(bytes.all(), at, why);
      *why = "record type " + std::to_string(type) + " cannot be sized yet";
      return 0;
    default:
      // A length of 0 is no failure here: the record is its type byte alone and the function
      // returns 1, so the walk steps over it.
      length = 0;  // JR_ENDPAGE, JR_FONTOLD, JR_NOP39, JR_NOP42 and unknown types
      break;
  }
  if (!bytes.Has(body, length)) {
    *why = "record type " + std::to_string(type) + " at " + std::to_string(at) +
           " runs past the end";
    return 0;
  }
  return 1 + length;
}

// Record 1 and its parts; `end` becomes the offset behind it.
ReadResult ReadDocHeader(const Bytes& bytes, Journal* journal, size_t* end) {
  // The size is tested first, so that an empty or short input fails before its first byte is read.
  if (!bytes.Has(0, 1 + sizeof(DocumentHeader)) || bytes.At<BYTE>(0) != JR_DOCHEADER)
    return ReadFailure() << "the journal does not begin with record 1";
  DocumentHeader& header = journal->header;
  header = bytes.At<DocumentHeader>(1);
  if (header.wVersion != kDocumentHeaderVersion || header.bMajor != kDocumentHeaderMajor ||
      header.bMinor != kDocumentHeaderMinor)
    return ReadFailure() << "record 1 has version " << Value(header.wVersion) << " "
                         << int(header.bMajor) << "." << int(header.bMinor);
  if (header.cbLeadingPart != 0)
    return ReadFailure() << "record 1 has a leading part of " << Value(header.cbLeadingPart);
  size_t at = 1 + sizeof(DocumentHeader);
  // One sum covers all six variable parts, so the single range check after it holds for each read
  // that follows. The parts lie back to back in this order, and `at` moves past each in turn.
  size_t total = size_t(header.cbDeviceName) + header.cbPortName + header.cbOutputPort +
                 header.cbDocumentName + header.cbDevmode + header.cbPreDocumentEscapes;
  if (!bytes.Has(at, total)) return ReadFailure() << "record 1's parts run past the end";
  journal->deviceName = bytes.Text(at, header.cbDeviceName);
  at += header.cbDeviceName;
  journal->portName = bytes.Text(at, header.cbPortName);
  at += header.cbPortName;
  journal->outputPort = bytes.Text(at, header.cbOutputPort);
  at += header.cbOutputPort;
  journal->documentName = bytes.Text(at, header.cbDocumentName);
  at += header.cbDocumentName;
  journal->devmode = bytes.Block(at, header.cbDevmode);
  at += header.cbDevmode;
  if (!CarriesReplayMarker(journal->devmode))
    return ReadFailure() << "record 1's DEVMODE lacks the replay marker";

  size_t escapesEnd = at + header.cbPreDocumentEscapes;
  // Set when the escape just read announces an inline font. The next entry is then a bare font
  // record with no escape head, and has to be read differently.
  bool rawNext = false;
  while (at < escapesEnd) {
    PreDocumentEscape entry{};
    if (rawNext) {
      // The inline font record of a DOWNLOADFACE entry.
      std::string why;
      // The surface table is left empty because sizing a font does not use it. For another record
      // type the size is 0 and `why` stays empty.
      ULONG size = bytes.At<BYTE>(at) == JR_FONT ? RecordSize(bytes, at, {}, &why) : 0;
      if (!size || at + size > escapesEnd)
        return ReadFailure() << "the raw entry at " << at << " is no font record " << why;
      entry.raw = true;
      entry.data = bytes.Slice(at, size);
      at += size;
      rawNext = false;
    } else {
      if (at + sizeof(EscapeRecordHead) > escapesEnd)
        return ReadFailure() << "an escape head at " << at << " runs past the block";
      auto head = bytes.At<EscapeRecordHead>(at);
      at += sizeof head;
      // Comparing with the space left avoids adding an unchecked size to `at`; the test above has
      // made sure that `at` is not beyond escapesEnd.
      if (head.cbData > escapesEnd - at)
        return ReadFailure() << "escape " << Value(head.wEscape) << "'s data runs past the block";
      entry.escape = head.wEscape;
      entry.data = bytes.Slice(at, head.cbData);
      at += head.cbData;
      // The size has to match exactly before the data is copied into the struct. A DOWNLOADFACE
      // entry of another size is kept like other escapes, but no font is expected after it.
      if (head.wEscape == kEscapeDownloadFace && head.cbData == sizeof(DownloadFaceEscapeData)) {
        DownloadFaceEscapeData face;
        memcpy(&face, entry.data.data(), sizeof face);
        rawNext = face.dwFontReference == 0 && face.cbInlineFont != 0;
      }
    }
    journal->preDocumentEscapes.push_back(entry);
  }
  // The block may end right after an entry that announced a font; the loop alone would not notice.
  if (rawNext) return ReadFailure() << "a DOWNLOADFACE entry lacks its inline font";
  *end = at;
  return ReadSuccess();
}

// The records from `at` to `end`.
ReadResult ReadRecords(const Bytes& bytes, size_t at, size_t end,
                       const std::vector<ULONG>& surfaceSizes,
                       std::vector<JournalRecord>* records) {
  while (at < end) {
    std::string why;
    ULONG size = RecordSize(bytes, at, surfaceSizes, &why);
    // Stopping on 0 also keeps the loop from standing still, as `at` advances by the size.
    if (!size) return ReadFailure() << why;
    // A record can lie within the file and still cross into the index or offset table, which
    // RecordSize does not know about.
    if (size > end - at)
      return ReadFailure() << "the record at " << at << " runs past the pages' end " << end;
    // Offsets count from the start of the journal, not of the pages, so they can be compared
    // directly with those in the page index.
    records->push_back({bytes.At<BYTE>(at), ULONG(at), size});
    at += size;
  }
  return ReadSuccess();
}

// The page index from the trailer's offset up to record 4, checked against the pages walked.
ReadResult ReadPageIndex(const Bytes& bytes, Journal* journal) {
  // The pages as the records show them: each closed by JR_ENDPAGE.
  std::vector<std::vector<JournalRecord>> walked(1);
  for (const JournalRecord& record : journal->records) {
    walked.back().push_back(record);
    // Each JR_ENDPAGE belongs to the page it closes and opens a new empty group. Records A, END,
    // B, END give {A, END}, {B, END} and {}; the empty group at the back shows that the last page
    // was closed, and is dropped below.
    if (record.type == JR_ENDPAGE) walked.emplace_back();
  }
  if (!walked.back().empty()) return ReadFailure() << "the last page has no JR_ENDPAGE";
  walked.pop_back();

  size_t at = journal->trailer.dwPageIndexOffset;
  size_t end = journal->trailer.dwFinishingOffset;
  std::vector<BYTE> devmode;
  // The trailer's page count ends the loop, not the index's end, so a count of 0 reads nothing.
  while (journal->pages.size() < journal->trailer.cPages) {
    if (at >= end) return ReadFailure() << "the page index ends before its last page";
    BYTE type = bytes.At<BYTE>(at);
    if (type == JR_DEVMODE) {
      if (!bytes.Has(at + 1, 2)) return ReadFailure() << "record 2 at " << at << " cut short";
      WORD size = bytes.At<WORD>(at + 1);
      if (!bytes.Has(at + 3, size) || at + 3 + size > end)
        return ReadFailure() << "record 2 at " << at << " runs into record 4";
      // Held until the next record 3. If two of these records follow each other, the later one
      // replaces the earlier.
      devmode = bytes.Block(at + 3, size);
      if (!CarriesReplayMarker(devmode))
        return ReadFailure() << "record 2 at " << at << " lacks the replay marker";
      at += 3 + size;
    } else if (type == JR_PAGEINDEX) {
      if (at + 1 + sizeof(PageIndexEntry) > end)
        return ReadFailure() << "record 3 at " << at << " runs into record 4";
      JournalPage page;
      page.entry = bytes.At<PageIndexEntry>(at + 1);
      page.devmode = devmode;
      // A DEVMODE applies to one page: without this, a page that has no record 2 of its own would
      // inherit the previous page's.
      devmode.clear();
      at += 1 + sizeof(PageIndexEntry);
      size_t index = journal->pages.size();
      const PageIndexEntry& entry = page.entry;
      if (entry.wPageNumber != index + 1)
        return ReadFailure() << "page " << index + 1 << " is numbered " << Value(entry.wPageNumber);
      if (entry.bPageFlags != kPageIndexFlags || entry.bReserved != 0)
        return ReadFailure() << "page " << index + 1 << " has flags " << int(entry.bPageFlags)
                             << " " << int(entry.bReserved);
      for (BYTE zero : entry.abReserved)
        if (zero) return ReadFailure() << "page " << index + 1 << "'s zero bytes are not 0";
      // This has to come before walked[index]. The groups themselves are never empty, since each
      // holds at least its JR_ENDPAGE, so front() and back() are valid.
      if (index >= walked.size())
        return ReadFailure() << "the index names page " << index + 1 << " of " << walked.size();
      const std::vector<JournalRecord>& records = walked[index];
      ULONG first = records.front().offset;
      // The page reaches to the end of its last record: a first record at 100 and a one-byte
      // JR_ENDPAGE at 250 give 151 bytes.
      ULONG bytesOfPage = records.back().offset + records.back().size - first;
      if (entry.dwFirstRecord != first || entry.cbPage != bytesOfPage)
        return ReadFailure() << "page " << index + 1 << " is indexed at "
                             << Value(entry.dwFirstRecord) << " with " << Value(entry.cbPage)
                             << " bytes; it stands at " << first << " with " << bytesOfPage;
      page.records = records;
      journal->pages.push_back(page);
    } else {
      at += 1;  // a reader skips the type byte of anything else in the index
    }
  }
  // Nothing may stand between the last page's entry and record 4, not even a further record 2.
  if (at != end)
    return ReadFailure() << "the page index ends at " << at << ", record 4 stands at " << end;
  // An index with too many pages has already failed in the loop; this finds one with too few.
  if (journal->pages.size() != walked.size())
    return ReadFailure() << "the index has " << journal->pages.size() << " pages, the journal "
                         << walked.size();
  return ReadSuccess();
}

// Record 4 and its tails, which must end where the trailer begins.
ReadResult ReadFinishing(const Bytes& bytes, Journal* journal) {
  size_t at = journal->trailer.dwFinishingOffset;
  size_t end = bytes.size() - sizeof(JournalTrailer);
  // Claims the next `count` bytes, or leaves `at` alone if they would reach into the trailer.
  // Since `at` moves on success, `field` is set beforehand to remember where the claimed bytes
  // begin.
  auto take = [&](size_t count) {
    if (at + count > end) return false;
    at += count;
    return true;
  };
  if (at >= end || bytes.At<BYTE>(at) != JR_FINISHING)
    return ReadFailure() << "no record 4 at " << at;
  ++at;
  size_t field = at;
  if (!take(sizeof(FinishingSettings))) return ReadFailure() << "record 4 is cut short";
  FinishingSettings& finishing = journal->finishing;
  finishing = bytes.At<FinishingSettings>(field);
  WORD flags = finishing.wFlags;
  field = at;
  // The tails carry no tags of their own. The flags tell which are present, so they must be read
  // in exactly this order, and a skipped one would shift all that follow.
  if (flags & kFinishingCopyCount) {
    if (!take(4)) return ReadFailure() << "record 4 lacks its copy count";
    journal->copies = bytes.At<DWORD>(field);
  }
  if ((flags & kFinishingMultiplePages) && finishing.wPageLayout == kPageLayoutCustom) {
    // Each map holds one DWORD per cell: 2 columns by 3 rows take 24 bytes per map.
    size_t cells = size_t(finishing.wColumns) * finishing.wRows;
    for (std::vector<ULONG>& map : journal->cellMaps) {
      field = at;
      if (!take(4 * cells)) return ReadFailure() << "record 4 lacks its cell maps";
      for (size_t cell = 0; cell < cells; ++cell) map.push_back(bytes.At<DWORD>(field + 4 * cell));
    }
  }
  field = at;
  // The id takes precedence: with both message flags set, no text is read.
  if (flags & kFinishingMessageId) {
    if (!take(4)) return ReadFailure() << "record 4 lacks its message id";
    journal->messageId = bytes.At<DWORD>(field);
  } else if (flags & kFinishingMessageText) {
    if (!take(4)) return ReadFailure() << "record 4 lacks its message size";
    DWORD size = bytes.At<DWORD>(field);
    field = at;
    if (!take(size)) return ReadFailure() << "record 4 lacks its message text";
    journal->messageText = bytes.Text(field, size);
  }
  field = at;
  if (flags & kFinishingRepeatCount) {
    if (!take(2)) return ReadFailure() << "record 4 lacks its repeat count";
    journal->repeatCount = bytes.At<WORD>(field);
  }
  field = at;
  // The insert count is required whatever the flags say. When it is 0 the record ends here,
  // without the entry size that otherwise follows.
  if (!take(2)) return ReadFailure() << "record 4 lacks its insert table";
  WORD count = bytes.At<WORD>(field);
  if (count) {
    field = at;
    if (!take(2) || bytes.At<WORD>(field) != sizeof(InsertEntry))
      return ReadFailure() << "the insert table's entry size is not 16";
    // The limit is tested before the first entry is stored.
    if (count > kInsertEntryMax) return ReadFailure() << count << " inserts";
    for (WORD entry = 0; entry < count; ++entry) {
      field = at;
      if (!take(sizeof(InsertEntry))) return ReadFailure() << "an insert is cut short";
      journal->inserts.push_back(bytes.At<InsertEntry>(field));
    }
  }
  if (at != end)
    return ReadFailure() << "record 4 ends at " << at << ", the trailer stands at " << end;
  return ReadSuccess();
}

}  // namespace

// Tells whether a DEVMODE has the marker's fields, flags and frequency and is exactly as long as
// it claims. One with a dmSize of 220 and a dmDriverExtra of 36 must have 256 bytes; extra bytes
// at the end fail as well. An empty or short block gives false.
bool CarriesReplayMarker(const std::vector<BYTE>& devmode) {
  DEVMODEW dm{};
  if (devmode.size() < sizeof dm) return false;
  // Copied out because the bytes of the vector need not be aligned for a DEVMODEW.
  memcpy(&dm, devmode.data(), sizeof dm);
  return (dm.dmFields & kReplayMarkerFields) == kReplayMarkerFields &&
         dm.dmDisplayFlags == kReplayMarkerFlags &&
         dm.dmDisplayFrequency == kReplayMarkerFrequency &&
         devmode.size() == size_t(dm.dmSize) + dm.dmDriverExtra;
}

// Reads just the front record and ignores whatever follows it, so it also works on the beginning
// of a journal. The Journal is reset first; after a failure it may hold some of the header's
// parts, but readThrough has not advanced.
ReadResult ParseDocumentHeader(const std::string& bytes, Journal* journal) {
  *journal = Journal();
  size_t end = 0;
  ReadResult header = ReadDocHeader(Bytes(bytes), journal, &end);
  if (header) journal->readThrough = Journal::Part::kDocumentHeader;
  return header;
}

// Reads the whole journal and moves readThrough forward after each part that succeeds. After a
// failure it tells which parts can be relied on; the part that failed may be partly filled in.
ReadResult ParseJournal(const std::string& journalBytes, Journal* journal,
                        const ReadOptions& options) {
  *journal = Journal();
  Bytes bytes(journalBytes);
  size_t pagesStart = 0;
  ReadResult header = ReadDocHeader(bytes, journal, &pagesStart);
  if (!header) return header;
  journal->readThrough = Journal::Part::kDocumentHeader;

  size_t size = bytes.size();
  // The size test comes first so that the magic is not looked for inside the header record or
  // before the start of the bytes.
  journal->hasTrailer = size >= pagesStart + sizeof(JournalTrailer) &&
                        bytes.At<DWORD>(size - sizeof(JournalTrailer)) == kJournalTrailerMagic;
  // Without a trailer there are no offsets: the records run to the end of the input, the surface
  // table is empty, and pages and finishing settings are left unread.
  if (!journal->hasTrailer) {
    ReadResult records =
        ReadRecords(bytes, pagesStart, size, journal->surfaceSizes, &journal->records);
    if (!records) return records;
    ReadResult drawing = CheckDrawingReferences(journalBytes, journal->records);
    if (drawing) journal->readThrough = Journal::Part::kWhole;
    return drawing;
  }

  JournalTrailer& trailer = journal->trailer;
  trailer = bytes.At<JournalTrailer>(size - sizeof trailer);
  // A length of 0 stands for the whole file: the journal then begins at the file's first byte.
  if (trailer.cbJournal != size && trailer.cbJournal != 0)
    return ReadFailure() << "the trailer counts " << Value(trailer.cbJournal) << " bytes of "
                         << size;
  // Packed fields go by value (Value) into conditionals and messages, which would bind
  // references to them, unaligned.
  size_t pagesEnd = trailer.dwOffsetTableOffset ? Value(trailer.dwOffsetTableOffset)
                                                : Value(trailer.dwPageIndexOffset);
  // Fixes the layout as header, pages, optional offset table, page index, record 4, trailer. The
  // later readers depend on this order when they take these offsets as their limits. Pages may be
  // empty at this point, but record 4 must start before the trailer.
  if (pagesEnd < pagesStart || trailer.dwPageIndexOffset < pagesEnd ||
      trailer.dwFinishingOffset < trailer.dwPageIndexOffset ||
      trailer.dwFinishingOffset >= size - sizeof trailer)
    return ReadFailure() << "the trailer's offsets are out of order: table "
                         << Value(trailer.dwOffsetTableOffset) << ", index "
                         << Value(trailer.dwPageIndexOffset) << ", record 4 "
                         << Value(trailer.dwFinishingOffset) << ", pages from " << pagesStart;
  // The table has to be loaded before the records are walked, because bitmap records are sized
  // through it.
  if (trailer.dwOffsetTableOffset) {
    size_t at = trailer.dwOffsetTableOffset;
    DWORD count = bytes.At<DWORD>(at);
    // The table must fill the gap up to the index exactly: at 400 with a count of 3, the index has
    // to start at 416.
    if (at + 4 + 4 * size_t(count) != trailer.dwPageIndexOffset)
      return ReadFailure() << "the offset table of " << count << " does not end at the index";
    for (DWORD entry = 0; entry < count; ++entry)
      journal->surfaceSizes.push_back(bytes.At<DWORD>(at + 4 + 4 * entry));
  }
  ReadResult records =
      ReadRecords(bytes, pagesStart, pagesEnd, journal->surfaceSizes, &journal->records);
  if (!records) return records;
  ReadResult drawing = CheckDrawingReferences(journalBytes, journal->records);
  if (!drawing) return drawing;
  journal->readThrough = Journal::Part::kRecords;
  ReadResult index = ReadPageIndex(bytes, journal);
  if (!index) return index;
  // A page count of 0 passes ReadPageIndex if no records were walked either, so it is refused
  // here.
  if (journal->pages.empty()) return ReadFailure() << "a trailer for no pages";
  journal->readThrough = Journal::Part::kPageIndex;
  ReadResult surfaces = ReadSurfaces(bytes, options, journal);
  if (!surfaces) return surfaces;
  journal->readThrough = Journal::Part::kSurfaces;
  ReadResult finishing = ReadFinishing(bytes, journal);
  // kWhole is set last, once record 4 has been found to end right at the trailer.
  if (finishing) journal->readThrough = Journal::Part::kWhole;
  return finishing;
}

}  // namespace journal_reader
