// The fonts a journal carries: each font file installed once per document under a tilde name
// no other font has, from two temporary files (the TrueType data and its font resource), and
// removed with both files when the player ends.
#include <algorithm>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

DWORD BigEndian16(const BYTE* at) { return DWORD(at[0]) << 8 | at[1]; }
DWORD BigEndian32(const BYTE* at) {
  return DWORD(at[0]) << 24 | DWORD(at[1]) << 16 | DWORD(at[2]) << 8 | at[3];
}

// One name of the name table that is renamed: where its text lies and how it is coded.
struct RenamedName {
  BYTE* record;  // the 12-byte name record
  BYTE* text;
  DWORD length;  // in bytes
  bool wide;     // platform 3: UTF-16 big-endian; platform 1: one byte a character
};

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Whether a font of the printer DC or one the player installed has the face `name`.
bool FaceTaken(PlayerContext* context, const std::u16string& name) {
  bool found = false;
  if (context->printerDC)
    EnumFontsW(context->printerDC, reinterpret_cast<LPCWSTR>(name.c_str()), NoteFace,
               reinterpret_cast<LPARAM>(&found));
  CacheEnumerate<InstalledFontEntry>(context->objects, [&](InstalledFontEntry& entry) {
    if (entry.installed && std::u16string(entry.faceName) == name) found = true;
    return !found;
  });
  return found;
}

// The next candidate after a clash: the character at `position` advances through B to Z and 1
// to 9; after 9 the position moves left and that character starts again from B. False when no
// position is left (the tilde is never changed).
bool NextCandidate(std::u16string* name, size_t* position) {
  char16_t& c = (*name)[*position];
  if (c >= u'A' && c < u'Z') {
    ++c;
    return true;
  }
  if (c == u'Z') {
    c = u'1';
    return true;
  }
  if (c >= u'1' && c < u'9') {
    ++c;
    return true;
  }
  if (--*position == 0) return false;
  (*name)[*position] = u'B';
  return true;
}

void DeleteTempFile(std::string* path) {
  if (!path->empty()) {
    DeleteFileA(path->c_str());
    path->clear();
  }
}

bool WriteTempFile(const std::string& path, const BYTE* data, DWORD length) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = WriteJournalFile(file, data, length);
  return CloseHandle(file) && written;
}

}  // namespace

bool RenameEmbeddedFont(PlayerContext* context, BYTE* data, DWORD length, LOGFONTW* logFont) {
  if (length < 12) return false;
  DWORD tables = BigEndian16(data + 4);
  BYTE* nameTable = nullptr;
  DWORD nameLength = 0;
  for (DWORD at = 0; at < tables && 12 + 16 * (at + 1) <= length; ++at) {
    BYTE* record = data + 12 + 16 * at;
    if (memcmp(record, "name", 4) != 0) continue;
    DWORD offset = BigEndian32(record + 8), size = BigEndian32(record + 12);
    if (offset > length || size > length - offset || size < 6) return false;
    nameTable = data + offset;
    nameLength = size;
    break;
  }
  if (!nameTable) return false;
  DWORD count = BigEndian16(nameTable + 2), storage = BigEndian16(nameTable + 4);
  if (6 + 12 * count > nameLength || storage > nameLength) return false;
  std::vector<RenamedName> names;
  DWORD shortest = 0xFFFFFFFF;
  for (DWORD at = 0; at < count; ++at) {
    BYTE* record = nameTable + 6 + 12 * at;
    DWORD platform = BigEndian16(record), nameId = BigEndian16(record + 6);
    DWORD size = BigEndian16(record + 8), offset = BigEndian16(record + 10);
    if ((nameId != 1 && nameId != 4) || (platform != 1 && platform != 3)) continue;
    // The text must lie inside the name table.
    if (offset > nameLength - storage || size > nameLength - storage - offset) return false;
    RenamedName name{record, nameTable + storage + offset, size, platform == 3};
    DWORD characters = name.wide ? size / 2 : size;
    if (characters < shortest) shortest = characters;
    names.push_back(name);
  }
  if (names.empty() || shortest == 0) return false;
  std::u16string candidate(shortest, u'A');
  candidate[0] = u'~';
  size_t position = shortest - 1;
  while (FaceTaken(context, candidate.substr(0, std::min<size_t>(shortest, LF_FACESIZE - 1)))) {
    if (position == 0 || !NextCandidate(&candidate, &position)) return false;
  }
  for (RenamedName& name : names) {
    // Each record keeps its place and takes the candidate's length, inside its own length.
    DWORD bytes = name.wide ? 2 * shortest : shortest;
    for (DWORD at = 0; at < shortest; ++at) {
      if (name.wide) {
        name.text[2 * at] = 0;
        name.text[2 * at + 1] = BYTE(candidate[at]);
      } else {
        name.text[at] = BYTE(candidate[at]);
      }
    }
    name.record[8] = BYTE(bytes >> 8);
    name.record[9] = BYTE(bytes);
  }
  size_t face = std::min<size_t>(shortest, LF_FACESIZE - 1);
  std::copy_n(candidate.data(), face, logFont->lfFaceName);
  logFont->lfFaceName[face] = 0;
  return true;
}

void InstallEmbeddedFont(PlayerContext* context, DWORD key, LOGFONTW* logFont) {
  HANDLE file = context->journalFile;
  LONG here = TellJournal(file, context);
  InstalledFontEntry* entry = CacheInsert<InstalledFontEntry>(context->objects, key);
  BYTE type = 0;
  DWORD head[2] = {};
  if (!entry || here < 0 || !SeekJournal(file, context, LONG(key), FILE_BEGIN) ||
      !ReadJournal(file, &type, 1) || type != JR_FONTFILE ||
      !ReadJournal(file, head, sizeof head)) {
    if (here >= 0) SeekJournal(file, context, here, FILE_BEGIN);
    context->error = kPlayFailed;
    return;
  }
  // The record's bytes must be in the journal before any is allocated.
  std::vector<BYTE> data;
  bool read = head[1] >= 1 && head[1] <= RemainingJournalBytes(context);
  if (read) {
    data.resize(head[1]);
    read = ReadJournal(file, data.data(), head[1]) && (data[0] & kFontFileTrueType);
  }
  SeekJournal(file, context, here, FILE_BEGIN);
  if (!read) {
    context->error = kPlayFailed;
    return;
  }
  BYTE* font = data.data() + 1;
  DWORD length = head[1] - 1;
  RenameEmbeddedFont(context, font, length, logFont);

  if (!MakeTempFileName("TTR", &entry->dataFile) ||
      !MakeTempFileName("FOR", &entry->resourceFile) ||
      !WriteTempFile(entry->dataFile, font, length)) {
    DeleteTempFile(&entry->dataFile);
    DeleteTempFile(&entry->resourceFile);
    return;
  }
  // The resource file is made new: it may not exist.
  DeleteFileA(entry->resourceFile.c_str());
  if (!CreateScalableFontResourceA(1, entry->resourceFile.c_str(), entry->dataFile.c_str(),
                                   nullptr) ||
      !AddFontResourceA(entry->resourceFile.c_str())) {
    // The face stays uninstalled; the mapper substitutes a font for its name.
    DeleteTempFile(&entry->resourceFile);
    DeleteTempFile(&entry->dataFile);
    return;
  }
  std::copy_n(logFont->lfFaceName, LF_FACESIZE, entry->faceName);
  entry->installed = true;
  ForgetFontAnswers(context);
}

void RemoveInstalledFonts(PlayerContext* context) {
  for (int pass = 0; pass < 5; ++pass) {
    bool all = true;
    CacheEnumerate<InstalledFontEntry>(context->objects, [&](InstalledFontEntry& entry) {
      if (entry.installed) {
        if (RemoveFontResourceA(entry.resourceFile.c_str())) {
          entry.installed = false;
          ForgetFontAnswers(context);
        } else {
          all = false;
        }
      }
      if (!entry.installed) {
        for (std::string* path : {&entry.resourceFile, &entry.dataFile}) {
          if (path->empty()) continue;
          if (DeleteFileA(path->c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
            path->clear();
          else
            all = false;
        }
      }
      return true;
    });
    if (all) break;
  }
}

}  // namespace player
