// String objects: the glyphs of one text output call, handed out in batches of GLYPHPOS, each
// with its glyph's image when the string's font is an engine font.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include "engine/bitmap-private.h"
#include "engine/font-private.h"

namespace platform::engine {

struct StringObject::State {
  STROBJ object{};  // first, so that a STROBJ* leads back to its state
  std::vector<GLYPHPOS> glyphs;
  std::u16string text;  // with a terminator
  DWORD codePage = 0;
  ULONG batch = 0;  // glyphs per batch
  size_t next = 0;  // the first glyph of the batch STROBJ_bEnum gives next
  FONTOBJ* font = nullptr;
  bool dataGiven = false;  // the glyphs of pgp carry their images or outlines
};

namespace {

StringObject::State* StateOf(STROBJ* string) {
  return LiveStates<StringObject::State>::Find(string);
}

// The next batch; false when it is the last one (or there is none).
BOOL NextBatch(StringObject::State* state, bool withImages, ULONG* count, PGLYPHPOS* glyphs) {
  size_t total = state->glyphs.size();
  size_t first = std::min(state->next, total);
  size_t size = std::min<size_t>(state->batch, total - first);
  *count = static_cast<ULONG>(size);
  *glyphs = size ? state->glyphs.data() + first : nullptr;
  state->next = first + size;
  if (!withImages) return state->next < total;
  FontObject::State* font = FontStateOf(state->font);
  ULONG mode = IsEngineFont(font) ? StringGlyphMode(font) : FO_HGLYPHS;
  for (size_t at = first; at < first + size; ++at) {
    GLYPHPOS& glyph = state->glyphs[at];
    glyph.pgdf = nullptr;
    if (mode == FO_HGLYPHS) continue;
    bool bits = mode == FO_GLYPHBITS;
    std::lock_guard<std::mutex> guard(font->lock);
    if (GlyphEntry* entry = EngineGlyph(font, glyph.hg, bits, !bits))
      glyph.pgdf = bits ? &entry->withBits.gdf : &entry->withPath.gdf;
  }
  return state->next < total;
}

BOOL Enumerate(STROBJ* string, ULONG* count, PGLYPHPOS* glyphs, bool withImages) {
  if (count) *count = 0;
  if (glyphs) *glyphs = nullptr;
  StringObject::State* state = StateOf(string);
  if (!state || !count || !glyphs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return DDI_ERROR;
  }
  return NextBatch(state, withImages, count, glyphs);
}

}  // namespace

StringObject::StringObject(const StringDescription& description, FONTOBJ* font)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  size_t count = description.glyphs.size();
  state.glyphs.resize(count);
  for (size_t at = 0; at < count; ++at) {
    state.glyphs[at].hg = description.glyphs[at];
    if (at < description.positions.size()) state.glyphs[at].ptl = description.positions[at];
  }
  state.text = description.text;
  state.codePage = description.codePage;
  state.font = font;
  bool oneBatch = description.batch == 0 || description.batch >= count;
  state.batch = oneBatch ? static_cast<ULONG>(std::max<size_t>(count, 1)) : description.batch;
  STROBJ& string = state.object;
  string.cGlyphs = static_cast<ULONG>(count);
  string.flAccel = description.accelerators;
  string.ulCharInc = description.charInc;
  string.rclBkGround = description.background;
  string.pgp = oneBatch && count ? state.glyphs.data() : nullptr;
  string.pwszOrg = state.text.empty() ? nullptr : state.text.data();
  // The glyphs of a string given whole carry their images from the start when the font's
  // device has a driver that said how it takes them; else they get them once the string
  // reaches a driver (GiveGlyphData), and a string the engine draws itself makes none but
  // those of the glyphs it draws.
  FontObject::State* fontState = FontStateOf(font);
  if (string.pgp && IsEngineFont(fontState) && HasGlyphModeDriver(fontState)) {
    NextBatch(&state, true, &string.cGlyphs, &string.pgp);
    state.next = 0;
    state.dataGiven = true;
  }
  LiveStates<State>::Add(state_.get());
}

void GiveGlyphData(STROBJ* string) {
  StringObject::State* state = StateOf(string);
  if (!state || state->dataGiven || !string->pgp) return;
  state->dataGiven = true;
  size_t next = state->next;
  state->next = 0;
  ULONG count = 0;
  PGLYPHPOS glyphs = nullptr;
  NextBatch(state, true, &count, &glyphs);
  state->next = next;
}

bool DescribeString(STROBJ* string, StringDescription* description) {
  *description = StringDescription{};
  if (!string) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  description->accelerators = string->flAccel;
  description->charInc = string->ulCharInc;
  description->background = string->rclBkGround;
  auto add = [&](const GLYPHPOS* glyphs, ULONG count) {
    for (ULONG at = 0; at < count; ++at) {
      description->glyphs.push_back(glyphs[at].hg);
      description->positions.push_back(glyphs[at].ptl);
    }
    return true;
  };
  if (StateOf(string)) {
    if (!ForEachGlyphBatch(string, true, add)) return false;
    STROBJ_vEnumStart(string);
    description->codePage = STROBJ_dwGetCodePage(string);
  } else if (string->pgp || string->cGlyphs == 0) {
    add(string->pgp, string->cGlyphs);
    description->codePage = 0;
  } else {
    // A string of someone else's that is enumerated only its maker can read.
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if (string->pwszOrg)
    description->text.assign(string->pwszOrg, string->pwszOrg + description->glyphs.size());
  return true;
}

StringObject::~StringObject() { LiveStates<State>::Remove(state_.get()); }

STROBJ* StringObject::Get() { return &state_->object; }

}  // namespace platform::engine

using namespace platform::engine;

extern "C" VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
  if (StringObject::State* state = StateOf(pstro)) state->next = 0;
}

extern "C" BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return Enumerate(pstro, pc, ppgpos, true);
}

extern "C" BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return Enumerate(pstro, pc, ppgpos, false);
}

extern "C" DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ* pstro) {
  StringObject::State* state = StateOf(pstro);
  return state ? state->codePage : 0;
}
