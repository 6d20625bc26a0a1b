// The escapes of a recording device: the job's strings that the user-interface side hands over
// around the start and the end of a document and the question whether the device records; the
// settings escapes every device of the driver answers; the escapes whose effect belongs to the
// printed output, recorded as JR_ESCAPE records (or, before the document starts, as entries of
// record 1's pre-document block); the page steering of 15230 and 15231; and font management,
// which records a successful DOWNLOADFACE.
#include <cstring>

#include "recorder/recorder-private.h"
#include "shared/model-descriptor.h"
#include "shared/model-tables.h"
#include "shared/private-escapes.h"

namespace {

constexpr ULONG kEscapeFailed = ULONG(-1);
constexpr LONG kErrorInvalidParameter = 87;
constexpr LONG kErrorOutOfMemory = 14;

// The platform's escape numbers the recorder answers (the system's own are shared).
enum RecorderEscapeNumber : ULONG {
  kEscQuerySupport = 8,              // QUERYESCSUPPORT
  kEscSetCopyCount = 17,             // SETCOPYCOUNT
  kEscPassThrough = 19,              // PASSTHROUGH
  kEscGetTechnology = 20,            // GETTECHNOLOGY
  kEscEpsPrinting = 33,              // EPSPRINTING
  kEscPostScriptData = 37,           // POSTSCRIPT_DATA
  kEscPostScriptIgnore = 38,         // POSTSCRIPT_IGNORE
  kEscDownloadFace = 514,            // DOWNLOADFACE
  kEscBeginPath = 4096,              // BEGIN_PATH
  kEscClipToPath = 4097,             // CLIP_TO_PATH
  kEscEndPath = 4098,                // END_PATH
  kEscOpenChannel = 4111,            // the channel escape the core answers
  kEscPostScriptPassThrough = 4115,  // POSTSCRIPT_PASSTHROUGH
  kEscPostScriptIdentify = 4117,     // POSTSCRIPT_IDENTIFY
  kEscGetPsFeatureSetting = 4121,    // GET_PS_FEATURESETTING
  kEscSpecialPassThrough2 = 4568,    // SPCLPASSTHROUGH2
  kEscCoreQuery30001 = 30001,
};

// The bytes of the input a recorded escape keeps.
constexpr ULONG kEpsPrintingBytes = 2;
constexpr ULONG kClipToPathBytes = 4;
constexpr ULONG kDrawOverrideBytes = 12;
constexpr ULONG kSpecialPassThroughHead = 6;  // its count is the u16 at +4

// Host query 2: whether the host lets the device support an escape; asked with the escape and the
// PCL core's answer, answered in the second word.
constexpr int kQueryEscapeSupport = 2;
struct EscapeSupportQuery {
  ULONG escape;
  ULONG answer;
};

// The escape-15010 list's entries.
constexpr ULONG kFontQueryEntryBytes = sizeof(FontFamilyEntry);
// bHeldPages is a byte.
constexpr ULONG kMostHeldPages = 255;

struct StoredString {
  BYTE** string;
  ULONG* size;
};

// The string an escape of 15220-15228 reads or writes; none for 15226.
bool StringOfEscape(JobFinishingState* state, ULONG escape, StoredString* out) {
  switch (escape) {
    case JFESC_GETJOURNALPATH:
    case JFESC_SETJOURNALPATH:
      *out = {&state->journalPath, &state->journalPathBytes};
      return true;
    case JFESC_GETOUTPUTPORT:
    case JFESC_SETOUTPUTPORT:
      *out = {&state->outputPort, &state->outputPortBytes};
      return true;
    case JFESC_GETDOCNAME:
    case JFESC_SETDOCNAME:
      *out = {&state->documentName, &state->documentNameBytes};
      return true;
    case JFESC_GETDEVICENAME:
    case JFESC_SETDEVICENAME:
      *out = {&state->deviceName, &state->deviceNameBytes};
      return true;
    default:
      return false;
  }
}

bool IsSetEscape(ULONG escape) {
  return escape == JFESC_SETJOURNALPATH || escape == JFESC_SETOUTPUTPORT ||
         escape == JFESC_SETDOCNAME || escape == JFESC_SETDEVICENAME;
}

ULONG PclEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  auto forward = jfPclSlot<CoreEscapeFunction>(jfDeviceOf(surface), kCoreEscape);
  return forward ? forward(surface, escape, inSize, in, outSize, out) : kEscapeFailed;
}

ULONG PclSupports(SURFOBJ* surface, ULONG escape) {
  ULONG answer = PclEscape(surface, kEscQuerySupport, sizeof escape, &escape, 0, nullptr);
  return answer == kEscapeFailed ? 0 : answer;
}

ULONG Failed(LONG error) {
  EngSetLastError(ULONG(error));
  return kEscapeFailed;
}

// Records `length` bytes of the input and answers `answer`; a record that could not be written
// fails the escape.
ULONG RecordAndAnswer(CorePdev* device, ULONG escape, const void* in, ULONG length, ULONG answer) {
  if (!jfWriteEscapeRecord(device, escape, length, in, FALSE)) return kEscapeFailed;
  return answer;
}

// The 15231 steering after the page was sent: the job page number lowered by the pages held back
// (at least page 1), the instruction page number set to it and the held pages noted.
void HoldPages(CorePdev* device, JobFinishingState* state, ULONG held) {
  if (held > state->pagesEnded) held = state->pagesEnded;
  if (held > kMostHeldPages) held = kMostHeldPages;
  LONG page = state->jobPageNumber - LONG(held);
  if (page < 1) page = 1;
  state->jobPageNumber = page;
  state->instructionPageNumber = page;
  jfFinishingOf(state)->bHeldPages = BYTE(held);
  DriverInstance* instance = device->pInstance;
  CompleteDevmode* settings = device->pSettings;
  pdlSetInstructionPageNumber(instance, settings, state->instructionPageNumber);
  pdlSetJobPageNumber(instance, settings, state->jobPageNumber);
  pdlSetPhysicalPageNumber(instance, settings, state->physicalPageNumber);
}

ULONG SendPage(SURFOBJ* surface, CorePdev* device, JobFinishingState* state, ULONG inSize,
               const void* in) {
  jfSendPage(surface);
  if (in && inSize == sizeof(ULONG)) {
    ULONG held;
    memcpy(&held, in, sizeof held);
    HoldPages(device, state, held);
  }
  return 0;
}

// PASSTHROUGH and its kin: a u16 count and that many bytes, which start the document when it has
// not started yet.
ULONG PassThrough(CorePdev* device, JobFinishingState* state, ULONG escape, ULONG inSize,
                  const void* in) {
  WORD count = 0;
  if (in && inSize >= sizeof count) memcpy(&count, in, sizeof count);
  if (!in || inSize < sizeof count || inSize < ULONG(count) + sizeof count)
    return Failed(kErrorInvalidParameter);
  if (!(state->documentFlags & kJournalDocumentStarted) && !jfStartPageBody(device, TRUE))
    return kEscapeFailed;
  return RecordAndAnswer(device, escape, in, ULONG(count) + sizeof count, count);
}

ULONG SpecialPassThrough(CorePdev* device, ULONG escape, ULONG inSize, const void* in) {
  WORD count = 0;
  if (in && inSize >= kSpecialPassThroughHead)
    memcpy(&count, static_cast<const BYTE*>(in) + 4, sizeof count);
  ULONG length = ULONG(count) + kSpecialPassThroughHead;
  if (!in || inSize < kSpecialPassThroughHead || inSize < length)
    return Failed(kErrorInvalidParameter);
  return RecordAndAnswer(device, escape, in, length, length);
}

// An escape that records a fixed number of its input's bytes and answers 1.
ULONG RecordFixed(CorePdev* device, ULONG escape, ULONG inSize, const void* in, ULONG length) {
  if (length && (!in || inSize < length)) return Failed(kErrorInvalidParameter);
  return RecordAndAnswer(device, escape, in, length, 1);
}

ULONG ReplaceFontQueryList(JobFinishingState* state, ULONG inSize, const void* in) {
  ULONG entries = in ? inSize / kFontQueryEntryBytes : 0;
  ULONG bytes = entries * kFontQueryEntryBytes;
  BYTE* copy = nullptr;
  if (bytes) {
    copy = static_cast<BYTE*>(pdlAlloc(bytes));
    if (!copy) return Failed(kErrorOutOfMemory);
    memcpy(copy, in, bytes);
  }
  pdlFree(state->fontQueryData);
  state->fontQueryData = copy;
  state->fontQueryEntryCount = entries;
  return 1;
}

// The font record of a successful DOWNLOADFACE: inside the document a journal record that the
// escape entry names; before it, the record built in memory and carried inline behind the entry.
BOOL RecordDownloadFace(CorePdev* device, JobFinishingState* state, FONTOBJ* font) {
  DownloadFaceEscapeData data = {0, 1, 0};
  if (state->documentFlags & kJournalDocumentStarted) {
    ULONG reference = 0;
    if (!jfWriteFont(device, font, nullptr, &reference)) return FALSE;
    data.dwFontReference = reference;
    return jfWriteEscapeRecord(device, kEscDownloadFace, sizeof data, &data, FALSE);
  }
  state->memoryMode = TRUE;
  state->memoryBytes = 0;
  ULONG reference = 0;
  BOOL recorded = FALSE;
  if (jfWriteFont(device, font, nullptr, &reference) && state->memoryBytes) {
    data.cbInlineFont = state->memoryBytes;
    recorded =
        jfWriteEscapeRecord(device, kEscDownloadFace, sizeof data, &data, FALSE) &&
        jfWriteEscapeRecord(device, kEscDownloadFace, state->memoryBytes, state->memoryBlock, TRUE);
  }
  state->memoryMode = FALSE;
  pdlFree(state->memoryBlock);
  state->memoryBlock = nullptr;
  state->memoryBytes = 0;
  return recorded;
}

}  // namespace

ULONG jfSetStoredString(BYTE** string, ULONG* size, const void* data, ULONG length) {
  pdlFree(*string);
  *string = nullptr;
  *size = 0;
  if (length == 0 || !data) return length;
  auto* copy = static_cast<BYTE*>(pdlAlloc(length));
  if (!copy) return 0;
  memcpy(copy, data, length);
  *string = copy;
  *size = length;
  return length;
}

ULONG jfGetStoredString(const BYTE* string, ULONG size, void* out, ULONG outSize) {
  if (!out || !string) return size;
  ULONG count = outSize < size ? outSize : size;
  if (count == 0) return size;
  memcpy(out, string, count);
  return count;
}

ULONG jfIsEscapeSupported(SURFOBJ* surface, ULONG escape) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  ULONG pclAnswer = PclSupports(surface, escape);
  if (!state || state->escapeSupportUnanswerable || pclAnswer == 0) return pclAnswer;
  if (ObjectHashEntry* cached = jfHashFind(state, escape, nullptr, kObjectEscapeSupport))
    return cached->value;
  EscapeSupportQuery query = {escape, pclAnswer};
  if (!jfHostQuery(device, kQueryEscapeSupport, &query)) {
    state->escapeSupportUnanswerable = TRUE;
    return pclAnswer;
  }
  // An answer that cannot be kept is asked again next time.
  jfHashInsert(state, escape, query.answer, kObjectEscapeSupport);
  return query.answer;
}

ULONG jfQueryEscapeSupport(SURFOBJ* surface, ULONG inSize, const void* in) {
  ULONG asked = 0;
  if (!in || inSize < sizeof asked) return 0;
  memcpy(&asked, in, sizeof asked);
  if (asked == JFESC_RECORDDATA || (asked >= JFESC_GETJOURNALPATH && asked <= JFESC_SETDEVICENAME))
    return TRUE;
  switch (asked) {
    case kEscSetCopyCount:
    case kEscPassThrough:
    case kEscGetTechnology:
    case kEscEpsPrinting:
    case kEscPostScriptData:
    case kEscPostScriptIgnore:
    case kEscDownloadFace:
    case kEscBeginPath:
    case kEscClipToPath:
    case kEscEndPath:
    case kEscOpenChannel:
    case kEscPostScriptPassThrough:
    case kEscPostScriptIdentify:
    case kEscGetPsFeatureSetting:
    case kEscSpecialPassThrough2:
    case ESC_FORWARDED_EPSPRINTING:
      return jfIsEscapeSupported(surface, asked);
    default:
      return FALSE;
  }
}

namespace {

// The table a model field's slot holds (the model layer gives the slot's address), or null.
template <class Entry>
const Entry* ModelFieldTable(DriverInstance* instance, int field) {
  const void* slot = instance->getModelField(instance->descriptor, field);
  if (!slot) return nullptr;
  const Entry* table;
  memcpy(&table, slot, sizeof table);
  return table;
}

}  // namespace

LONG jfMaxCopies(CorePdev* device) {
  DriverInstance* instance = device->pInstance;
  CompleteDevmode* settings = device->pSettings;
  if (!instance || !instance->getModelField || !instance->descriptor) return 1;
  LONG copies = 1;
  for (auto* rules = ModelFieldTable<CopiesRuleEntry>(instance, kModelFieldCopiesRules);
       rules && rules->highestCopyCount != kValueMapEnd; ++rules) {
    // An entry without a rule holds, as the model layer reads its tables.
    if (!rules->rule || jfRuleHolds(instance, rules->rule, settings)) {
      copies = rules->highestCopyCount;
      break;
    }
  }
  for (auto* sources = ModelFieldTable<ValueMapEntry>(instance, kModelFieldSourceCopyLimits);
       sources && sources->key != kValueMapEnd; ++sources) {
    if (sources->key == settings->dm.dmDefaultSource) {
      if (sources->value < copies) copies = sources->value;
      break;
    }
  }
  return copies < 1 ? 1 : copies;
}

ULONG jfSetCopyCount(CorePdev* device, ULONG inSize, const void* in, ULONG outSize, void* out) {
  JobFinishingState* state = jfStateOf(device);
  bool inputFits = inSize == sizeof(WORD) || inSize == sizeof(ULONG);
  bool outputFits = outSize == 0 || ((outSize == sizeof(WORD) || outSize == sizeof(ULONG)) && out);
  if (!in || !inputFits || !outputFits) return Failed(kErrorInvalidParameter);
  LONG count = 0;
  if (inSize == sizeof(WORD)) {
    WORD small;
    memcpy(&small, in, sizeof small);
    count = small;
  } else {
    memcpy(&count, in, sizeof count);
  }
  LONG most = jfMaxCopies(device);
  if (count <= 0) count = 1;
  if (count > most) count = most;

  CompleteDevmode* settings = device->pSettings;
  if (count != settings->dm.dmCopies) {
    bool recording = state && (state->documentFlags & kJournalDocumentStarted);
    if (recording && !state->pendingDevmode) {
      state->pendingDevmode = static_cast<CompleteDevmode*>(pdlAlloc(device->cbSettings));
      if (!state->pendingDevmode) return Failed(kErrorOutOfMemory);
    }
    settings->dm.dmCopies = SHORT(count);
    if (device->pInstance && device->pInstance->copiesFromDevmode)
      device->pInstance->copiesFromDevmode(device->pInstance, settings);
    // The next page's index entry carries the settings with the new count.
    if (recording) memcpy(state->pendingDevmode, settings, device->cbSettings);
  }
  if (outSize == sizeof(WORD)) {
    WORD small = WORD(count);
    memcpy(out, &small, sizeof small);
  } else if (outSize == sizeof(ULONG)) {
    memcpy(out, &count, sizeof count);
  }
  return 1;
}

BOOL jfWriteEscapeRecord(CorePdev* device, ULONG escape, ULONG size, const void* data, BOOL raw) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) return FALSE;
  if (size && !data) size = 0;
  if (state->documentFlags & kJournalDocumentStarted) {
    if (state->stickyError) return FALSE;
    EscapeRecordHead head = {WORD(escape), size};
    if (jfWriteRecordType(device, JR_ESCAPE)) return FALSE;
    if (!raw) jfWriteBytes(device, &head, sizeof head);
    jfWriteBytes(device, data, size);
    return state->stickyError == 0;
  }
  ULONG bytes = size + (raw ? 0 : ULONG(sizeof(EscapeRecordHead)));
  ULONG total = state->preDocumentEscapeBytes + bytes;
  if (bytes < size || total < bytes || sizeof(PendingEscape) + bytes < bytes) {
    EngSetLastError(kErrorInvalidParameter);
    return FALSE;
  }
  auto* entry = static_cast<PendingEscape*>(pdlAlloc(ULONG(sizeof(PendingEscape)) + bytes));
  if (!entry) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }
  entry->next = nullptr;
  entry->bytes = bytes;
  entry->raw = raw;
  BYTE* at = reinterpret_cast<BYTE*>(entry + 1);
  if (!raw) {
    EscapeRecordHead head = {WORD(escape), size};
    memcpy(at, &head, sizeof head);
    at += sizeof head;
  }
  if (size) memcpy(at, data, size);
  PendingEscape** tail = &state->preDocumentEscapes;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  state->preDocumentEscapeBytes = total;
  return TRUE;
}

ULONG jfEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!state) return PclEscape(surface, escape, inSize, in, outSize, out);
  StoredString string;
  if (StringOfEscape(state, escape, &string)) {
    if (IsSetEscape(escape)) return jfSetStoredString(string.string, string.size, in, inSize);
    return jfGetStoredString(*string.string, *string.size, out, outSize);
  }
  switch (escape) {
    case kEscQuerySupport:
      return jfQueryEscapeSupport(surface, inSize, in);
    case kEscSetCopyCount:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return jfSetCopyCount(device, inSize, in, outSize, out);
    case kEscPassThrough:
    case kEscPostScriptData:
    case kEscPostScriptPassThrough:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return PassThrough(device, state, escape, inSize, in);
    case kEscGetTechnology:
    case kEscGetPsFeatureSetting:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return PclEscape(surface, escape, inSize, in, outSize, out);
    case kEscEpsPrinting:
    case kEscPostScriptIgnore:
    case ESC_FORWARDED_EPSPRINTING:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return RecordFixed(device, escape, inSize, in, kEpsPrintingBytes);
    case kEscBeginPath:
    case kEscEndPath:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return RecordFixed(device, escape, inSize, in, 0);
    case kEscClipToPath:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return RecordFixed(device, escape, inSize, in, kClipToPathBytes);
    case kEscOpenChannel:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      if (!jfWriteEscapeRecord(device, escape, 0, nullptr, FALSE)) return kEscapeFailed;
      return PclEscape(surface, escape, inSize, in, outSize, out);
    case kEscPostScriptIdentify:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      if (!jfWriteEscapeRecord(device, escape, in ? inSize : 0, in, FALSE)) return kEscapeFailed;
      return PclEscape(surface, escape, inSize, in, outSize, out);
    case kEscSpecialPassThrough2:
      if (!jfIsEscapeSupported(surface, escape)) return 0;
      return SpecialPassThrough(device, escape, inSize, in);
    // The settings escapes are the PCL core's own: the recording device is one of its devices.
    case ESC_GET_JOB_SETTINGS:
    case ESC_SET_JOB_SETTINGS:
    case ESC_GET_JOB_SETTINGS_SIZE:
    case JFESC_ABORTJOB:
    case kEscCoreQuery30001:
      return PclEscape(surface, escape, inSize, in, outSize, out);
    case JFESC_GETPAGECOUNT:
      return ULONG(state->physicalPageNumber);
    case ESC_SET_DRAW_OVERRIDE:
      return RecordFixed(device, escape, inSize, in, kDrawOverrideBytes);
    case JFESC_RECORDDATA:
      return ReplaceFontQueryList(state, inSize, in);
    case JFESC_STARTPAGE:
      jfStartPage(surface);
      return 0;
    case JFESC_SENDPAGE:
      return SendPage(surface, device, state, inSize, in);
    default:
      return kEscapeFailed;  // 15226 among them: it is only ever asked about
  }
}

ULONG jfFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                       ULONG outSize, PVOID out) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return 0;
  auto manage = jfPclSlot<CoreFontManagementFunction>(device, kCoreFontManagement);
  ULONG answer = manage ? manage(surface, font, mode, inSize, in, outSize, out) : 0;
  if (mode != kEscDownloadFace || answer == 0 || answer == kEscapeFailed) return answer;
  return RecordDownloadFace(device, state, font) ? answer : 0;
}
