// Glyph sets: the device's list of the resource module's sets, the module-wide merged sets built
// from them for the masks a font asks for, and the printer codes of a set's glyphs.
#include <algorithm>
#include <bit>
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"

namespace {

constexpr ULONG kTwoByteCapability = 0x100000;  // model feature flag
constexpr ULONG kUnicodeValues = 0x10000;
// A merged set's size is a 16-bit quantity in its users' eyes; a larger merge is refused.
constexpr ULONG kLargestMergedGlyphSet = 0xFFFF;
constexpr ULONG kNoGlyph = 0xFFFFFFFF;

// The module's merged glyph sets, shared by every device; read and changed only under the
// glyph-set semaphore, as is the count of enabled devices.
GlyphSetResource** sharedGlyphSets = nullptr;
ULONG sharedGlyphSetCount = 0;
LONG enabledDeviceCount = 0;

class GlyphSetListLock {
 public:
  GlyphSetListLock() : semaphore_(pdlGlyphSetListSemaphore()) {
    if (semaphore_) EngAcquireSemaphore(semaphore_);
  }
  ~GlyphSetListLock() {
    if (semaphore_) EngReleaseSemaphore(semaphore_);
  }
  GlyphSetListLock(const GlyphSetListLock&) = delete;
  GlyphSetListLock& operator=(const GlyphSetListLock&) = delete;

 private:
  HSEMAPHORE semaphore_;
};

const BYTE* BytesOf(const GlyphSetResource* set) { return reinterpret_cast<const BYTE*>(set); }
const GlyphRun* RunsOf(const GlyphSetResource* set) {
  return reinterpret_cast<const GlyphRun*>(BytesOf(set) + set->runs);
}
const SymbolSetEntry* SymbolSetsOf(const GlyphSetResource* set) {
  return reinterpret_cast<const SymbolSetEntry*>(BytesOf(set) + set->symbolSets);
}
const GlyphCodeEntry* CodeEntriesOf(const GlyphSetResource* set) {
  return reinterpret_cast<const GlyphCodeEntry*>(BytesOf(set) + set->codeEntries);
}

// Whether a glyph set of `size` bytes (what the resource lookup gave) holds every table its
// header names: its size word is the size, and each array lies inside it.
bool GlyphSetIsSound(const GlyphSetResource* set, ULONG size) {
  if (size < sizeof(GlyphSetResource) || set->size != size) return false;
  if (!RangeInside(size, set->runs, ULONGLONG(set->runCount) * sizeof(GlyphRun))) return false;
  if (!RangeInside(size, set->symbolSets, ULONGLONG(set->symbolSetCount) * sizeof(SymbolSetEntry)))
    return false;
  switch (set->kind) {
    case kGlyphSetSingleByte:
      return RangeInside(size, set->byteCodes, set->glyphCount);
    case kGlyphSetMerged:
      return RangeInside(size, set->codeEntries,
                         ULONGLONG(set->glyphCount) * sizeof(GlyphCodeEntry));
    case kGlyphSetTwoByte:
      return RangeInside(size, set->wordCodes, ULONGLONG(set->glyphCount) * sizeof(WORD));
    default:
      return true;  // no code table is read for another kind
  }
}

bool MasksEqual(const GlyphSetResource* set, DWORD maskLow, DWORD maskHigh) {
  return set->maskLow == maskLow && set->maskHigh == maskHigh;
}

// A merge source by Unicode value, built once per merge so that the merge reads each value at
// once instead of searching the source's runs for it: the glyph index the runs give the value
// (the first run holding it decides; an index past the set's glyphs is none) and, for a merged
// source, its first code entry of the value.
struct SourceIndex {
  WORD glyphOfUnicode[kUnicodeValues];
  WORD entryOfUnicode[kUnicodeValues];
};
// A set's glyph count is a WORD, so no glyph or entry has this index.
constexpr WORD kNoIndex = 0xFFFF;

void IndexSource(const GlyphSetResource* set, SourceIndex* index) {
  memset(index->glyphOfUnicode, 0xFF, sizeof index->glyphOfUnicode);
  const GlyphRun* runs = RunsOf(set);
  // From the last run to the first, so that the first run holding a value writes it last.
  for (ULONG i = set->runCount; i-- > 0;) {
    const GlyphRun& run = runs[i];
    for (ULONG unicode = run.firstUnicode; unicode <= run.lastUnicode; ++unicode) {
      ULONG glyph = run.firstGlyph + (unicode - run.firstUnicode);
      index->glyphOfUnicode[unicode] = glyph < set->glyphCount ? WORD(glyph) : kNoIndex;
    }
  }
  if (set->kind != kGlyphSetMerged) return;
  memset(index->entryOfUnicode, 0xFF, sizeof index->entryOfUnicode);
  const GlyphCodeEntry* entries = CodeEntriesOf(set);
  for (ULONG i = set->glyphCount; i-- > 0;) index->entryOfUnicode[entries[i].unicode] = WORD(i);
}

// What a merge source says about one character: its code and the symbol sets holding it there.
struct SourceCode {
  BYTE code;
  DWORD maskLow;
  DWORD maskHigh;
};

bool FindSourceCode(const GlyphSetResource* set, const SourceIndex& index, ULONG unicode,
                    SourceCode* out) {
  WORD glyph = index.glyphOfUnicode[unicode];
  if (set->kind == kGlyphSetMerged) {
    const GlyphCodeEntry* entries = CodeEntriesOf(set);
    // A merged set's entries follow its runs, so the runs find the entry at once.
    if (glyph == kNoIndex || entries[glyph].unicode != unicode)
      glyph = index.entryOfUnicode[unicode];
    if (glyph == kNoIndex) return false;
    *out = {entries[glyph].code, entries[glyph].maskLow, entries[glyph].maskHigh};
    return true;
  }
  if (glyph == kNoIndex) return false;
  *out = {BytesOf(set)[set->byteCodes + glyph], set->maskLow, set->maskHigh};
  return true;
}

// One bit per Unicode value.
constexpr ULONG kCoverageWords = kUnicodeValues / 64;

bool Covered(const ULONGLONG* coverage, ULONG unicode) {
  return (coverage[unicode / 64] >> (unicode % 64)) & 1;
}

// Marks every Unicode value reached by glyph index 0, 1, 2, ... of `set`, up to the first index
// that maps to nothing; the first run holding an index gives its value. False when memory is
// short.
bool MarkCoverage(const GlyphSetResource* set, ULONGLONG* coverage) {
  if (set->glyphCount == 0) return true;
  auto* unicodes = static_cast<ULONG*>(pdlAlloc(set->glyphCount * ULONG(sizeof(ULONG))));
  if (!unicodes) return false;
  memset(unicodes, 0xFF, set->glyphCount * sizeof(ULONG));  // kNoGlyph
  const GlyphRun* runs = RunsOf(set);
  for (ULONG i = set->runCount; i-- > 0;) {
    const GlyphRun& run = runs[i];
    if (run.lastUnicode < run.firstUnicode) continue;
    ULONG end =
        std::min<ULONG>(run.firstGlyph + (run.lastUnicode - run.firstUnicode) + 1, set->glyphCount);
    for (ULONG glyph = run.firstGlyph; glyph < end; ++glyph)
      unicodes[glyph] = run.firstUnicode + (glyph - run.firstGlyph);
  }
  for (ULONG glyph = 0; glyph < set->glyphCount && unicodes[glyph] != kNoGlyph; ++glyph)
    coverage[unicodes[glyph] / 64] |= ULONGLONG(1) << (unicodes[glyph] % 64);
  pdlFree(unicodes);
  return true;
}

// Calls visit(unicode, startsRun) for every covered value in increasing order.
template <class Visit>
void ForEachCovered(const ULONGLONG* coverage, Visit visit) {
  for (ULONG word = 0; word < kCoverageWords; ++word) {
    for (ULONGLONG bits = coverage[word]; bits; bits &= bits - 1) {
      ULONG unicode = word * 64 + ULONG(std::countr_zero(bits));
      visit(unicode, unicode == 0 || !Covered(coverage, unicode - 1));
    }
  }
}

// The source's SymbolSetEntry for mask bit `bit` (0-63), or null.
const SymbolSetEntry* SymbolSetOfBit(const GlyphSetResource* set, ULONG bit) {
  DWORD low = bit < 32 ? 1u << bit : 0;
  DWORD high = bit >= 32 ? 1u << (bit - 32) : 0;
  const SymbolSetEntry* entries = SymbolSetsOf(set);
  for (ULONG i = 0; i < set->symbolSetCount; ++i)
    if ((entries[i].maskLow & low) || (entries[i].maskHigh & high)) return &entries[i];
  return nullptr;
}

bool BitSet(DWORD low, DWORD high, ULONG bit) {
  return bit < 32 ? (low >> bit) & 1 : (high >> (bit - 32)) & 1;
}

// The union of two glyph sets as a merged set (kind 1) in a block of its own size; null when
// memory is short or the result would be larger than a merged set may be.
GlyphSetResource* MergeGlyphSets(const GlyphSetResource* first, const GlyphSetResource* second) {
  constexpr ULONG kCoverageBytes = kCoverageWords * ULONG(sizeof(ULONGLONG));
  auto* coverage = static_cast<ULONGLONG*>(pdlAlloc(kCoverageBytes));
  if (!coverage) return nullptr;
  memset(coverage, 0, kCoverageBytes);
  if (!MarkCoverage(first, coverage) || !MarkCoverage(second, coverage)) {
    pdlFree(coverage);
    return nullptr;
  }

  ULONG runCount = 0;
  ULONG glyphCount = 0;
  ForEachCovered(coverage, [&](ULONG, bool startsRun) {
    runCount += startsRun;
    ++glyphCount;
  });
  DWORD maskLow = first->maskLow | second->maskLow;
  DWORD maskHigh = first->maskHigh | second->maskHigh;
  ULONG symbolSetCount = 0;
  for (ULONG bit = 0; bit < 64; ++bit)
    if (BitSet(maskLow, maskHigh, bit) &&
        (SymbolSetOfBit(first, bit) || SymbolSetOfBit(second, bit)))
      ++symbolSetCount;

  // Computed in 32 bits: glyph and run counts of 65,536 characters do not fit a merged set.
  ULONG size = kMergedGlyphSetHeaderSize + ULONG(sizeof(GlyphRun)) * runCount +
               ULONG(sizeof(GlyphCodeEntry)) * glyphCount +
               ULONG(sizeof(SymbolSetEntry)) * symbolSetCount;
  auto* merged = size <= kLargestMergedGlyphSet ? static_cast<BYTE*>(pdlAlloc(size)) : nullptr;
  auto* indexes = merged ? static_cast<SourceIndex*>(pdlAlloc(2 * sizeof(SourceIndex))) : nullptr;
  if (!indexes) {
    pdlFree(merged);
    pdlFree(coverage);
    return nullptr;
  }
  const GlyphSetResource* const sources[] = {first, second};
  for (int i = 0; i < 2; ++i) IndexSource(sources[i], &indexes[i]);
  memset(merged, 0, size);
  auto* header = reinterpret_cast<GlyphSetResource*>(merged);
  header->kind = kGlyphSetMerged;
  header->format = kMergedGlyphSetFormat;
  header->size = size;
  header->symbolSetCount = WORD(symbolSetCount);
  header->maskLow = maskLow;
  header->maskHigh = maskHigh;
  header->runCount = WORD(runCount);
  header->runs = kMergedGlyphSetHeaderSize;
  header->glyphCount = WORD(glyphCount);
  header->codeEntries = header->runs + ULONG(sizeof(GlyphRun)) * runCount;
  header->symbolSets = header->codeEntries + ULONG(sizeof(GlyphCodeEntry)) * glyphCount;

  auto* runs = reinterpret_cast<GlyphRun*>(merged + header->runs);
  auto* entries = reinterpret_cast<GlyphCodeEntry*>(merged + header->codeEntries);
  ULONG run = 0;
  ULONG glyph = 0;
  ForEachCovered(coverage, [&](ULONG u, bool startsRun) {
    if (startsRun) runs[run++] = {WORD(u), WORD(u), WORD(glyph)};
    runs[run - 1].lastUnicode = WORD(u);
    GlyphCodeEntry& entry = entries[glyph++];
    entry.unicode = WORD(u);
    // The first set's code wins; a later set adds its symbol sets only where its code agrees.
    for (int i = 0; i < 2; ++i) {
      SourceCode found;
      if (!FindSourceCode(sources[i], indexes[i], u, &found)) continue;
      if (entry.code == 0) entry.code = found.code;
      if (entry.code != found.code) continue;
      entry.maskLow |= found.maskLow;
      entry.maskHigh |= found.maskHigh;
    }
  });
  pdlFree(indexes);
  pdlFree(coverage);

  auto* symbolSets = reinterpret_cast<SymbolSetEntry*>(merged + header->symbolSets);
  ULONG written = 0;
  for (ULONG bit = 64; bit-- > 0;) {
    if (!BitSet(maskLow, maskHigh, bit)) continue;
    const SymbolSetEntry* entry = SymbolSetOfBit(second, bit);
    if (!entry) entry = SymbolSetOfBit(first, bit);
    if (entry) symbolSets[written++] = *entry;
  }
  return header;
}

GlyphSetResource* CopyGlyphSet(const GlyphSetResource* set) {
  auto* copy = static_cast<GlyphSetResource*>(pdlAlloc(set->size));
  if (copy) memcpy(copy, set, set->size);
  return copy;
}

// Appends a set to the device's list (a new array one longer); the set with exactly the default
// masks becomes the device's default.
bool AppendDeviceGlyphSet(PclPdev* device, const GlyphSetResource* set) {
  PclFontState& fonts = device->fonts;
  auto* grown = static_cast<const GlyphSetResource**>(
      pdlAlloc((fonts.glyphSetCount + 1) * ULONG(sizeof(GlyphSetResource*))));
  if (!grown) return false;
  if (fonts.glyphSetCount)
    memcpy(grown, fonts.glyphSets, fonts.glyphSetCount * sizeof(GlyphSetResource*));
  grown[fonts.glyphSetCount] = set;
  pdlFree(fonts.glyphSets);
  fonts.glyphSets = grown;
  ++fonts.glyphSetCount;
  if (MasksEqual(set, kDefaultSymbolSetMaskLow, kDefaultSymbolSetMaskHigh)) {
    fonts.defaultGlyphSet = set;
    fonts.defaultSymbolSets = SymbolSetsOf(set);
  }
  return true;
}

// Moves a merged set into the module's shared list. When another device put a set of the same
// masks there meanwhile, that one is kept and `set` freed. Null when memory is short.
const GlyphSetResource* ShareGlyphSet(GlyphSetResource* set) {
  GlyphSetListLock lock;
  for (ULONG i = 0; i < sharedGlyphSetCount; ++i) {
    if (!MasksEqual(sharedGlyphSets[i], set->maskLow, set->maskHigh)) continue;
    pdlFree(set);
    return sharedGlyphSets[i];
  }
  auto* grown = static_cast<GlyphSetResource**>(
      pdlAlloc((sharedGlyphSetCount + 1) * ULONG(sizeof(GlyphSetResource*))));
  if (!grown) {
    pdlFree(set);
    return nullptr;
  }
  if (sharedGlyphSetCount)
    memcpy(grown, sharedGlyphSets, sharedGlyphSetCount * sizeof(GlyphSetResource*));
  grown[sharedGlyphSetCount] = set;
  pdlFree(sharedGlyphSets);
  sharedGlyphSets = grown;
  ++sharedGlyphSetCount;
  return set;
}

// The merge of every single-symbol-set glyph set of the device that shares a mask bit with
// (maskLow, maskHigh); kept (shared and on the device's list) only when it has exactly those
// masks.
const GlyphSetResource* BuildMergedGlyphSet(PclPdev* device, DWORD maskLow, DWORD maskHigh) {
  PclFontState& fonts = device->fonts;
  GlyphSetResource* result = nullptr;
  for (ULONG i = 0; i < fonts.glyphSetCount; ++i) {
    const GlyphSetResource* set = fonts.glyphSets[i];
    // Single-symbol-set sets of the kinds whose codes a merge reads.
    if (set->kind != kGlyphSetSingleByte && set->kind != kGlyphSetMerged) continue;
    if (set->symbolSetCount != 1) continue;
    if (!(set->maskLow & maskLow) && !(set->maskHigh & maskHigh)) continue;
    GlyphSetResource* next = result ? MergeGlyphSets(result, set) : CopyGlyphSet(set);
    pdlFree(result);
    result = next;
    if (!result) return nullptr;
  }
  if (!result) return nullptr;
  if (!MasksEqual(result, maskLow, maskHigh)) {
    pdlFree(result);
    return nullptr;
  }
  const GlyphSetResource* shared = ShareGlyphSet(result);
  if (!shared || !AppendDeviceGlyphSet(device, shared)) return nullptr;
  return shared;
}

// Frees the shared list's sets after the first `kept`, and the list when none is kept; the
// caller holds the glyph-set semaphore.
void FreeSharedGlyphSetsLocked(ULONG kept = 0) {
  for (ULONG i = kept; i < sharedGlyphSetCount; ++i) pdlFree(sharedGlyphSets[i]);
  if (kept < sharedGlyphSetCount) sharedGlyphSetCount = kept;
  if (sharedGlyphSetCount) return;
  pdlFree(sharedGlyphSets);
  sharedGlyphSets = nullptr;
}

}  // namespace

BOOL LoadGlyphSets(PclPdev* device) {
  PclFontState& fonts = device->fonts;
  pdlFree(fonts.glyphSets);
  fonts.glyphSets = nullptr;
  fonts.glyphSetCount = 0;
  fonts.defaultGlyphSet = nullptr;
  fonts.defaultSymbolSets = nullptr;

  HMODULE module = device->pdev.pInstance->resourceModule;
  bool twoByte = device->featureFlags & kTwoByteCapability;
  for (int id = 1; module; ++id) {
    ULONG size = 0;
    const auto* set = static_cast<const GlyphSetResource*>(
        EngFindResource(module, id, kGlyphSetResourceType, &size));
    if (!set) break;
    if (!GlyphSetIsSound(set, size)) continue;
    if (set->kind == kGlyphSetTwoByte && !twoByte) continue;
    if (!AppendDeviceGlyphSet(device, set)) return FALSE;
  }
  {
    GlyphSetListLock lock;
    for (ULONG i = 0; i < sharedGlyphSetCount; ++i)
      if (!AppendDeviceGlyphSet(device, sharedGlyphSets[i])) return FALSE;
  }
  if (!fonts.defaultGlyphSet && fonts.glyphSetCount)
    BuildMergedGlyphSet(device, kDefaultSymbolSetMaskLow, kDefaultSymbolSetMaskHigh);
  return fonts.defaultGlyphSet != nullptr;
}

const GlyphSetResource* FindGlyphSet(PclPdev* device, DWORD maskLow, DWORD maskHigh) {
  const PclFontState& fonts = device->fonts;
  if (!fonts.glyphSetCount) return nullptr;
  if ((maskHigh & kSymbolSetMaskUseDefault) || (maskLow == 0x07FFFFFF && maskHigh == 0)) {
    maskLow = kDefaultSymbolSetMaskLow;
    maskHigh = kDefaultSymbolSetMaskHigh;
  } else if (maskLow == 0 && maskHigh == 0) {
    return nullptr;
  }
  for (ULONG i = 0; i < fonts.glyphSetCount; ++i)
    if (MasksEqual(fonts.glyphSets[i], maskLow, maskHigh)) return fonts.glyphSets[i];
  return BuildMergedGlyphSet(device, maskLow, maskHigh);
}

ULONG GlyphSetCode(PclPdev* device, const GlyphSetResource* glyphSet, ULONG glyphIndex, BOOL hpgl,
                   const SymbolSetEntry** symbolSet) {
  const SymbolSetEntry* entries = SymbolSetsOf(glyphSet);
  *symbolSet = glyphSet->symbolSetCount ? &entries[0] : nullptr;
  if (glyphIndex >= glyphSet->glyphCount) return 0;
  switch (glyphSet->kind) {
    case kGlyphSetSingleByte:
      return BytesOf(glyphSet)[glyphSet->byteCodes + glyphIndex];
    case kGlyphSetTwoByte: {
      WORD code;
      memcpy(&code, BytesOf(glyphSet) + glyphSet->wordCodes + glyphIndex * sizeof(WORD),
             sizeof code);
      return code;
    }
    case kGlyphSetMerged: {
      const GlyphCodeEntry& glyph = CodeEntriesOf(glyphSet)[glyphIndex];
      WORD selected = device->fonts.selectedSymbolSet[hpgl ? 1 : 0];
      const SymbolSetEntry* firstSharing = nullptr;
      for (ULONG i = 0; i < glyphSet->symbolSetCount; ++i) {
        if (!(entries[i].maskLow & glyph.maskLow) && !(entries[i].maskHigh & glyph.maskHigh))
          continue;
        if (selected && entries[i].value == selected) {
          firstSharing = &entries[i];
          break;
        }
        if (!firstSharing) firstSharing = &entries[i];
      }
      if (firstSharing) *symbolSet = firstSharing;
      return glyph.code;
    }
    default:
      return 0;
  }
}

void CountEnabledDevice(LONG change) {
  GlyphSetListLock lock;
  enabledDeviceCount += change;
  if (enabledDeviceCount < 0) enabledDeviceCount = 0;
  if (enabledDeviceCount == 0) FreeSharedGlyphSetsLocked();
}

void FreeSharedGlyphSets(ULONG kept) {
  GlyphSetListLock lock;
  FreeSharedGlyphSetsLocked(kept);
}

ULONG SharedGlyphSetCount() {
  GlyphSetListLock lock;
  return sharedGlyphSetCount;
}
