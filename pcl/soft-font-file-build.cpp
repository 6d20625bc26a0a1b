// The font-file build of FMESC_BUILD_FONT_FILE: the selected TrueType font downloaded whole in
// the font download record's sequences (header in sets 1 and 2, each character in sets 3 and
// 4), and the FontFileRecord that describes it: a DeviceFontResource with its selection
// templates, width table, metrics, run table and height metrics, which later jobs load as a
// font file. The record is laid out once, after the cmap walk has counted the codes.
#include <cstdio>
#include <cstring>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/truetype-private.h"

namespace {

constexpr DWORD kFontFileMagic = 0xE1110235;
constexpr DWORD kFontFileVersion = 3;
constexpr WORD kWidthUnits = 7200;
// Room after each template's NUL for the size the text output fills in.
constexpr ULONG kTemplateSlack = 15;
constexpr WORD kNoCode = 0xFFFF;
constexpr ULONG kLargestCode = 0xFFFF;
constexpr ULONG kLastBoundPosition = 255;
constexpr ULONG kSpaceCode = 32;

// The font download record's sequences around the header and each character.
constexpr LONG kHeaderSequence = 1;
constexpr LONG kAfterHeaderSequence = 2;
constexpr LONG kCharacterSequence = 3;
constexpr LONG kAfterCharacterSequence = 4;

// The header of a font-file record, then the resource.
struct FontFilePrefix {
  DWORD magic;
  DWORD size;
};
constexpr ULONG kPrefixSize = sizeof(FontFilePrefix);

// The height-metrics block in front of the VDMX group.
constexpr DWORD kHeightMetricsVersion = 1;

ULONG AlignUp(ULONG value, ULONG alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// One code of the cmap walk: relative to the character bias, with its glyph.
struct WalkCode {
  WORD code;
  WORD glyph;
};

// The font being built.
struct Build {
  PclPdev* device;
  SoftFontRecord* record;
  const IFIMETRICS* metrics;
  ULONG bias;
  WalkCode* codes;
  ULONG codeCount;
  ULONG capacity;  // entries of `codes`; 0 while counting
  ULONG runCount;
  BOOL bound;
  ULONG breakPosition;  // positions of the break and default characters in the walk
  ULONG defaultPosition;
  ULONG downloadSize;
  TrueTypeReverseMap reverse;  // the walk's first code of each glyph, for composites' components
  BYTE* bytes;                 // scratch for one header or character
  ULONG byteCapacity;
};

// A character as the cmap holds it: the bias added to a code not above it (any code when the
// bias is 0), as the glyph lookup takes it.
ULONG CmapCode(ULONG bias, ULONG code) { return bias == 0 || code <= bias ? code + bias : code; }

BOOL VisitCode(void* context, ULONG code, ULONG glyph) {
  auto* build = static_cast<Build*>(context);
  // A code below the bias cannot be addressed relative to it.
  if (code < build->bias || code - build->bias > kLargestCode) return TRUE;
  ULONG relative = code - build->bias;
  if (build->capacity) {
    if (build->codeCount >= build->capacity) return FALSE;
    build->codes[build->codeCount] = {WORD(relative), WORD(glyph)};
    if (relative == build->metrics->wcBreakChar) build->breakPosition = build->codeCount;
    if (relative == build->metrics->wcDefaultChar) build->defaultPosition = build->codeCount;
  }
  ++build->codeCount;
  return TRUE;
}

BOOL WalkCodes(Build* build) {
  build->codeCount = 0;
  return WalkTrueTypeCodes(build->record->trueType,
                           CmapCode(build->bias, build->metrics->wcDefaultChar),
                           CmapCode(build->bias, build->metrics->wcBreakChar), VisitCode, build);
}

// The walk's codes in a core-heap array, and the number of runs of consecutive codes.
BOOL CollectCodes(Build* build) {
  if (!WalkCodes(build) || build->codeCount == 0 || build->codeCount > kLargestCode) return FALSE;
  build->capacity = build->codeCount;
  build->codes = static_cast<WalkCode*>(pdlAlloc(build->capacity * ULONG(sizeof(WalkCode))));
  if (!build->codes) return FALSE;
  build->breakPosition = build->defaultPosition = kLargestCode + 1;
  if (!WalkCodes(build) || build->codeCount != build->capacity) return FALSE;
  build->runCount = 0;
  for (ULONG i = 0; i < build->codeCount; ++i)
    if (i == 0 || build->codes[i].code != build->codes[i - 1].code + 1) ++build->runCount;
  return build->runCount <= kLargestCode &&
         BuildTrueTypeReverseMap(build->record->trueType,
                                 CmapCode(build->bias, build->metrics->wcDefaultChar),
                                 CmapCode(build->bias, build->metrics->wcBreakChar),
                                 &build->reverse);
}

// A position of the walk as one byte (a position beyond 255 is kept as 255).
BYTE RecordedPosition(ULONG position) {
  return position > kLastBoundPosition ? BYTE(kLastBoundPosition) : BYTE(position);
}

// The code a character at `position` of the walk is downloaded with.
ULONG BoundCodeOfPosition(ULONG position) {
  return position == 0 || position > kLastBoundPosition ? kNoCode : position;
}
ULONG DownloadCode(const Build& build, ULONG position, ULONG code) {
  if (!build.bound) return code == 0 ? kNoCode : code;
  ULONG breakCode = BoundCodeOfPosition(build.breakPosition);
  if (position == build.breakPosition) return kSpaceCode;
  ULONG download = BoundCodeOfPosition(position);
  return download == kSpaceCode ? breakCode : download;
}

CorePdev& Core(const Build& build) { return build.device->pdev; }

void RunFontSequence(const Build& build, LONG kind) {
  if (const CommandSequence* sequence = GetFontCommandSequence(Core(build).pInstance, kind))
    RunCommandSequence(build.device, sequence);
}

// Room for `size` bytes in the scratch buffer.
BOOL Reserve(Build* build, ULONG size) {
  if (size <= build->byteCapacity) return TRUE;
  pdlFree(build->bytes);
  build->bytes = static_cast<BYTE*>(pdlAlloc(size));
  build->byteCapacity = build->bytes ? size : 0;
  return build->bytes != nullptr;
}

// One character: its bytes between sequences 3 and 4 under `code`. A glyph without outline data
// sends nothing and does not fail.
BOOL SendCharacter(Build* build, ULONG glyph, ULONG code) {
  ULONG size = BuildTrueTypeCharacter(build->record, glyph, nullptr, 0);
  if (size == 0) return TRUE;
  if (!Reserve(build, size) ||
      BuildTrueTypeCharacter(build->record, glyph, build->bytes, size) != size)
    return FALSE;
  CorePdev& pdev = Core(*build);
  *pdlGetSoftFontSize(pdev.pInstance, pdev.pSettings) = LONG(size);
  *pdlGetSoftFontChar(pdev.pInstance, pdev.pSettings) = LONG(code);
  RunFontSequence(*build, kCharacterSequence);
  pdlWriteBytes(build->device, LANG_PCL, build->bytes, size);
  RunFontSequence(*build, kAfterCharacterSequence);
  build->downloadSize += size;
  return TRUE;
}

// The first code from `code` on that no run of the walk covers (the walk's codes ascend).
ULONG PastRuns(const Build& build, ULONG code) {
  ULONG low = 0;
  ULONG high = build.codeCount;
  while (low < high) {
    ULONG middle = (low + high) / 2;
    if (build.codes[middle].code < code)
      low = middle + 1;
    else
      high = middle;
  }
  for (; low < build.codeCount && build.codes[low].code == code; ++low) ++code;
  return code;
}

// The code of a composite's component: that of the first code whose glyph it is, else a code
// past every code the font has.
ULONG ComponentCode(Build* build, ULONG component) {
  ULONG code = 0;
  ULONG position = 0;
  if (LookupTrueTypeReverseMap(build->reverse, component, &code, &position) && code >= build->bias)
    return DownloadCode(*build, position, code - build->bias);
  SoftFontRecord* record = build->record;
  record->addedCodes = PastRuns(*build, record->addedCodes + 1);
  return build->bound || record->addedCodes > kLargestCode ? kNoCode : record->addedCodes;
}

struct ComponentWalk {
  Build* build;
  BOOL sent;
};

BOOL SendComponent(void* context, ULONG component, ULONG) {
  auto* walk = static_cast<ComponentWalk*>(context);
  walk->sent = SendCharacter(walk->build, component, ComponentCode(walk->build, component));
  return walk->sent;
}

// Every code of the walk, each followed by the components of a composite glyph.
BOOL SendCharacters(Build* build) {
  for (ULONG position = 0; position < build->codeCount; ++position) {
    const WalkCode& entry = build->codes[position];
    if (!SendCharacter(build, entry.glyph, DownloadCode(*build, position, entry.code)))
      return FALSE;
    ComponentWalk walk{build, TRUE};
    WalkTrueTypeComponents(build->record->trueType, entry.glyph, SendComponent, &walk);
    if (!walk.sent) return FALSE;
  }
  return TRUE;
}

// The font header between sequences 1 and 2; its bytes stay in the scratch buffer for the
// templates. Returns the header size, 0 when it cannot be made.
ULONG SendHeader(Build* build, const WCHAR* familyName) {
  PclPdev* device = build->device;
  const SymbolSetEntry* symbolSet = device->fonts.defaultSymbolSets;
  TrueTypeHeaderRequest request = {kTrueTypeBuildForm, FontFileTypeface(familyName), !build->bound,
                                   USHORT(symbolSet ? symbolSet->value : 0),
                                   (device->featureFlags & kFeatureLargeFontHeaders) != 0};
  ULONG size = BuildTrueTypeHeader(build->record, &request, nullptr, 0);
  if (size == 0 || !Reserve(build, size) ||
      BuildTrueTypeHeader(build->record, &request, build->bytes, size) != size)
    return 0;
  CorePdev& pdev = device->pdev;
  *pdlGetSoftFontSize(pdev.pInstance, pdev.pSettings) = LONG(size);
  RunFontSequence(*build, kHeaderSequence);
  pdlWriteBytes(device, LANG_PCL, build->bytes, size);
  RunFontSequence(*build, kAfterHeaderSequence);
  build->downloadSize = size;
  device->text.pclHeight = 0;
  device->text.hpglHeight = 0;
  return size;
}

// The two selection templates from the header's spacing, style, stroke weight and typeface.
struct Templates {
  char pcl[64];
  char hpgl[64];
};
void FormatTemplates(const BYTE* header, Templates* templates) {
  bool proportional = header[13] != 0;
  ULONG style = ULONG(header[4]) << 8 | header[23];
  LONG weight = static_cast<signed char>(header[24]);
  ULONG typeface = ULONG(header[25]) | ULONG(header[26]) << 8;
  ULONG posture = header[23] & 3;
  snprintf(templates->pcl, sizeof templates->pcl,
           proportional ? "\x1b(s%dp%%d.%%d%%dv%lus%ldb%luT" : "\x1b(s%dp%%d.%%d%%dh%lus%ldb%luT",
           proportional ? 1 : 0, static_cast<unsigned long>(style), static_cast<long>(weight),
           static_cast<unsigned long>(typeface));
  snprintf(templates->hpgl, sizeof templates->hpgl,
           proportional ? "SD2,%d,4,%%d.%%d%%d,6,%ld,7,%lu,5,%lu"
                        : "SD2,%d,3,%%d.%%d%%d,6,%ld,7,%lu,5,%lu",
           proportional ? 1 : 0, static_cast<long>(weight), static_cast<unsigned long>(typeface),
           static_cast<unsigned long>(posture));
}

// Where the resource keeps its parts.
struct Layout {
  ULONG pclTemplate;
  ULONG hpglTemplate;
  ULONG widthTable;
  ULONG metrics;
  ULONG runTable;
  ULONG heightMetrics;  // 0 without a usable VDMX
  ULONG heightData;
  ULONG size;
};

Layout LayOut(const Build& build, const Templates& templates, ULONG vdmxSize) {
  Layout layout{};
  ULONG at = sizeof(DeviceFontResource);
  layout.pclTemplate = at;
  at += ULONG(strlen(templates.pcl)) + 1 + kTemplateSlack;
  layout.hpglTemplate = at;
  at += ULONG(strlen(templates.hpgl)) + 1 + kTemplateSlack;
  layout.widthTable = at = AlignUp(at, sizeof(WORD));
  at += build.codeCount * ULONG(sizeof(WORD));
  layout.metrics = at = AlignUp(at, alignof(ULONGLONG));
  at += build.metrics->cjThis;
  layout.runTable = at = AlignUp(at, sizeof(DWORD));
  at += ULONG(sizeof(WORD)) + build.runCount * ULONG(sizeof(GlyphRun));
  if (vdmxSize) {
    layout.heightMetrics = at = AlignUp(at, sizeof(DWORD));
    layout.heightData = at + ULONG(sizeof(HeightMetricsTable));
    at = layout.heightData + vdmxSize;
  }
  layout.size = at;
  return layout;
}

template <class T>
void PutAt(BYTE* resource, ULONG offset, const T& value) {
  memcpy(resource + offset, &value, sizeof value);
}

bool IsFixedPitch(const IFIMETRICS* metrics) {
  return (metrics->jWinPitchAndFamily & 3) == FIXED_PITCH;
}

// The advance of each code: the average width for a fixed-pitch font, else the glyph's.
void FillWidths(const Build& build, BYTE* resource, ULONG offset) {
  bool fixed = IsFixedPitch(build.metrics);
  for (ULONG i = 0; i < build.codeCount; ++i) {
    USHORT advance = 0;
    if (fixed)
      advance = USHORT(build.metrics->fwdAveCharWidth);
    else if (!TrueTypeGlyphAdvance(build.record->trueType, build.codes[i].glyph, &advance))
      advance = 0;
    PutAt(resource, offset + i * ULONG(sizeof(WORD)), WORD(advance));
  }
}

void FillRuns(const Build& build, BYTE* resource, ULONG offset) {
  PutAt(resource, offset, WORD(build.runCount));
  ULONG at = offset + ULONG(sizeof(WORD));
  GlyphRun run{};
  for (ULONG i = 0; i < build.codeCount; ++i) {
    WORD code = build.codes[i].code;
    if (i && code == run.lastUnicode + 1) {
      run.lastUnicode = code;
      continue;
    }
    if (i) {
      PutAt(resource, at, run);
      at += ULONG(sizeof run);
    }
    run = {code, code, WORD(i)};
  }
  PutAt(resource, at, run);
}

// The resource of the build laid out after its download: header fields, templates, widths,
// metrics, runs and height metrics. Null when no memory.
FontFileBuild* MakeRecord(const Build& build, const Templates& templates, ULONG softFontId) {
  TrueTypeFont* font = build.record->trueType;
  ULONG vdmxSize = ReadTrueTypeVdmxGroup(font, nullptr, 0);
  Layout layout = LayOut(build, templates, vdmxSize);
  ULONG total = kPrefixSize + layout.size;
  auto* result = static_cast<FontFileBuild*>(pdlAlloc(sizeof(FontFileBuild)));
  BYTE* bytes = static_cast<BYTE*>(pdlAlloc(total));
  if (!result || !bytes) {
    pdlFree(result);
    pdlFree(bytes);
    return nullptr;
  }
  memset(bytes, 0, total);
  *result = {total, bytes};
  PutAt(bytes, 0, FontFilePrefix{kFontFileMagic, total});
  BYTE* resource = bytes + kPrefixSize;

  const IFIMETRICS* metrics = build.metrics;
  DeviceFontResource header{};
  header.size = layout.size;
  header.version = kFontFileVersion;
  if (IsFixedPitch(metrics)) header.flags |= kDeviceFontFixedPitch;
  if (build.bound) header.flags |= kDeviceFontOwnCodes;
  header.symbolSetMaskLow = 0;
  header.symbolSetMaskHigh = kSymbolSetMaskUseDefault;
  header.designResolution = WORD(build.device->resolutionX);
  header.widthUnits = kWidthUnits;
  header.pclTemplate = layout.pclTemplate;
  header.hpglTemplate = layout.hpglTemplate;
  header.widthTable = layout.widthTable;
  header.metrics = layout.metrics;
  header.runTable = layout.runTable;
  header.widthCount = WORD(build.codeCount);
  header.softFontId = WORD(softFontId);
  header.downloadSize = build.downloadSize;
  if (build.bound) {
    // The text output prints a character of an installed font by its position in the walk and
    // swaps the space and the break character's position: the positions are recorded.
    header.breakCode = RecordedPosition(build.breakPosition);
    header.defaultCode = RecordedPosition(build.defaultPosition);
  }
  header.heightMetrics = layout.heightMetrics;
  PutAt(resource, 0, header);

  memcpy(resource + layout.pclTemplate, templates.pcl, strlen(templates.pcl));
  memcpy(resource + layout.hpglTemplate, templates.hpgl, strlen(templates.hpgl));
  FillWidths(build, resource, layout.widthTable);
  memcpy(resource + layout.metrics, metrics, metrics->cjThis);
  auto* copy = reinterpret_cast<IFIMETRICS*>(resource + layout.metrics);
  copy->dpFontSim = 0;
  copy->fwdTypoLineGap = 0;
  copy->fwdSuperscriptXSize = 0;
  copy->fwdSuperscriptYSize = 0;
  copy->fwdSuperscriptYOffset = 0;
  FillRuns(build, resource, layout.runTable);
  if (vdmxSize) {
    PutAt(resource, layout.heightMetrics,
          HeightMetricsTable{0, kHeightMetricsVersion, vdmxSize, sizeof(HeightMetricsTable)});
    ReadTrueTypeVdmxGroup(font, resource + layout.heightData, vdmxSize);
  }
  return result;
}

const WCHAR* NameAt(const IFIMETRICS* metrics, PTRDIFF32 offset) {
  if (offset <= 0 || ULONG(offset) + sizeof(WCHAR) > metrics->cjThis) return u"";
  return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + offset);
}

// Whether the font download record asks for every build to be bound (the third word of its
// sequence table).
bool BoundFontsAsked(DriverInstance* instance) {
  const FontSequenceTable* table = GetFontSequenceTable(instance);
  return table && table->word2 != 0;
}

}  // namespace

FontFileBuild* BuildFontFile(PclPdev* device, FONTOBJ* fontObject, ULONG destination) {
  ULONG fileSize = 0;
  const void* file = FONTOBJ_pvTrueTypeFontFile(fontObject, &fileSize);
  const IFIMETRICS* metrics = FONTOBJ_pifi(fontObject);
  if (!file || !fileSize || !metrics) return nullptr;
  // A fixed-pitch font's widths are its average width.
  if (IsFixedPitch(metrics) && metrics->fwdAveCharWidth <= 0) return nullptr;
  // The names must end inside the metrics: they are copied with them.
  const WCHAR* faceName = NameAt(metrics, metrics->dpwszFaceName);
  const WCHAR* familyName = NameAt(metrics, metrics->dpwszFamilyName);

  CorePdev& pdev = device->pdev;
  ULONG softFontId = ChooseInstalledFontId(device, faceName);
  *pdlGetSoftFontDest(pdev.pInstance, pdev.pSettings) = LONG(destination);
  *pdlGetSoftFontId(pdev.pInstance, pdev.pSettings) = LONG(softFontId);
  *pdlGetSoftFontSize(pdev.pInstance, pdev.pSettings) = 0;
  *pdlGetSoftFontChar(pdev.pInstance, pdev.pSettings) = 0;
  StoreSoftFontName(device, faceName);

  ULONG glyphCount = FONTOBJ_cGetAllGlyphHandles(fontObject, nullptr);
  SoftFontRecord* record = CreateSoftFontRecord(device, glyphCount, fontObject, TRUE, nullptr);
  if (!record) return nullptr;
  Build build{};
  build.device = device;
  build.record = record;
  build.metrics = metrics;
  build.bias = ULONG(metrics->lCharBias);
  build.bound = !record->unbound || BoundFontsAsked(pdev.pInstance);
  FontFileBuild* result = nullptr;
  Templates templates{};
  if (!(record->flags & kSoftFontBitmapOnly) && record->trueType && CollectCodes(&build) &&
      SendHeader(&build, familyName)) {
    FormatTemplates(build.bytes, &templates);
    if (SendCharacters(&build)) result = MakeRecord(build, templates, softFontId);
  }
  pdlFree(build.codes);
  FreeTrueTypeReverseMap(&build.reverse);
  pdlFree(build.bytes);
  // The font lives on as an installed font; its record served only the build.
  FreeSoftFontRecord(device, record);
  // The rest of the job prints with it at once.
  if (result &&
      !AddLoadedFont(device,
                     reinterpret_cast<const DeviceFontResource*>(result->bytes + kPrefixSize),
                     result->size - kPrefixSize, TRUE)) {
    pdlFree(result->bytes);
    pdlFree(result);
    result = nullptr;
  }
  return result;
}
