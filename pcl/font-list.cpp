// Font lists: the container of font files, of the font database and of font cartridges. A list
// comes from outside (a resource, an escape's buffer), so every offset is checked against the
// list's size and every entry must lie behind the one before.
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"

namespace {

constexpr char kFontTag[4] = {'F', 'O', 'N', 'T'};
constexpr char kExtendedFontTag[4] = {'F', 'N', 'T', 'X'};
constexpr ULONG kExtendedListMinimum = 24;

}  // namespace

BOOL WalkFontList(const void* data, ULONG size, FontListVisitor visit, void* context) {
  const auto* bytes = static_cast<const BYTE*>(data);
  if (!bytes || size < sizeof(FontListHeader)) return FALSE;
  FontListHeader header;
  memcpy(&header, bytes, sizeof header);
  bool plain = memcmp(header.tag, kFontTag, sizeof kFontTag) == 0;
  bool extended = memcmp(header.tag, kExtendedFontTag, sizeof kExtendedFontTag) == 0;
  if (!plain && !(extended && size >= kExtendedListMinimum)) return FALSE;

  ULONG offset = header.firstEntry;
  while (offset) {
    if (!RangeInside(size, offset, sizeof(FontListEntry))) return FALSE;
    FontListEntry entry;
    memcpy(&entry, bytes + offset, sizeof entry);
    ULONG record = offset + ULONG(sizeof(FontListEntry));
    if (!RangeInside(size, record, entry.recordSize)) return FALSE;
    // The record's own size word is at least the entry's size and its version 1 to 3; any other
    // entry is passed over.
    DWORD words[2];
    if (entry.recordSize >= sizeof words) {
      memcpy(words, bytes + record, sizeof words);
      if (words[0] >= entry.recordSize && words[1] >= 1 && words[1] <= 3 &&
          !visit(reinterpret_cast<const DeviceFontResource*>(bytes + record), entry.recordSize,
                 context))
        return FALSE;
    }
    if (entry.nextEntry && entry.nextEntry <= offset) return FALSE;
    offset = entry.nextEntry;
  }
  return TRUE;
}
