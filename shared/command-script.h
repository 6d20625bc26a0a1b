// The printer-command scripts of the model data and the PCL core's model records. Every PJL, PCL
// and HP-GL/2 command that depends on the model or on an option is data: an option command (the
// bytes and the language they are written in), gathered into scripts of instructions that emit
// commands, test rules and run job operations. The PCL core interprets the scripts at start and
// end of job, start and end of page and around soft-font downloads. All of it is constant,
// in-memory data shared by the three models.
#ifndef VELMAR_SHARED_COMMAND_SCRIPT_H
#define VELMAR_SHARED_COMMAND_SCRIPT_H

#include <windows.h>

#include <cstddef>

#include "shared/driver-instance.h"

// The language an option command is written in (the output's language modes). None selects no
// language, so that the next command writes its full language switch.
enum CommandLanguage : ULONG {
  kCommandLanguageNone = 0,
  kCommandLanguagePjl = 1,
  kCommandLanguagePcl = 2,
  kCommandLanguageHpgl2 = 3,
};

// One command: exactly `length` bytes (`bytes` may be null when the length is 0; a command of
// length 0 writes nothing but still selects its language).
struct OptionCommand {
  ULONG reserved;  // 0
  const BYTE* bytes;
  ULONG length;
  ULONG language;  // CommandLanguage
};

// An option command table is an array of OptionCommand indexed by the value of one setting.

enum ScriptOpcode : LONG {
  kScriptReturn = 0,              // ends a branch or called sequence
  kScriptEnd = 1,                 // ends a top-level script
  kScriptBranch = 2,              // operand: BranchOperand
  kScriptModuleEvent = 4,         // operand: ModuleEventOperand
  kScriptEmit = 5,                // operand: a cell holding the address of an OptionCommand
  kScriptEmitIndexed = 6,         // operand: EmitIndexedOperand
  kScriptEmitNumber = 7,          // operand: EmitValueOperand; the value in decimal
  kScriptEmitString = 8,          // operand: EmitValueOperand; the NUL-terminated 8-bit string
  kScriptEmitPclParameter = 9,    // operand: EmitValueOperand; ESC, two bytes, value, third byte
  kScriptPictureFrame = 10,       // no operand
  kScriptHostEvent = 12,          // operand: HostEventOperand
  kScriptJobOperation = 17,       // operand: JobOperation
  kScriptLoop = 18,               // operand: LoopOperation
  kScriptCall = 19,               // operand: the sequence to call
  kScriptSettingsCopyFlags = 20,  // operand: the sub-operation number itself (0-7)
};

struct ScriptInstruction;
struct BranchOperand;
struct ModuleEventOperand;
struct EmitIndexedOperand;
struct EmitValueOperand;
struct HostEventOperand;
struct JobOperation;
struct LoopOperation;

// An instruction's operand: one pointer-sized word, read as the member its opcode names.
union ScriptOperand {
  ULONG_PTR value;  // opcode 20's sub-operation; 0 for opcodes 0, 1 and 10
  const BranchOperand* branch;
  const ModuleEventOperand* moduleEvent;
  const OptionCommand* const* command;  // opcode 5
  const EmitIndexedOperand* emitIndexed;
  const EmitValueOperand* emitValue;
  const HostEventOperand* hostEvent;
  const JobOperation* jobOperation;
  const LoopOperation* loop;
  const ScriptInstruction* sequence;  // opcode 19
};
static_assert(sizeof(ScriptOperand) == sizeof(void*));

struct ScriptInstruction {
  LONG opcode;  // ScriptOpcode
  ScriptOperand operand;
};

// A CommandSequence is an array of ScriptInstruction ended by kScriptEnd (a top-level script) or
// kScriptReturn (a branch or called sequence).
using CommandSequence = ScriptInstruction;

// Where a variable of an operand record lives.
enum ScriptRegion : LONG {
  kScriptRegionDevice = 0,       // the device record + offset
  kScriptRegionSettings = 1,     // the settings record + offset (public and private part)
  kScriptRegionPrinterPart = 2,  // the settings record + iOffsetPS + offset
  kScriptRegionRuntimePart = 3,  // the settings record + iOffsetSS + offset
  // any other region: the offset itself is the address
};

// Both sequences are always present; a side with nothing to do is kEmptyCommandSequence.
struct BranchOperand {
  const ModelRuleStream* rule;
  const CommandSequence* thenSequence;
  const CommandSequence* elseSequence;
};

struct ModuleEventOperand {
  ULONG word;  // 1
  ULONG moduleId;
  ULONG event;
};

// Writes command i of `table`, i being the variable's value; `count` is the table's length, so
// that an index outside it writes nothing.
struct EmitIndexedOperand {
  const OptionCommand* table;
  LONG region;
  LONG offset;
  ULONG count;
};

// Opcodes 7, 8 and 9: the command gives the language (for 9 its three bytes).
struct EmitValueOperand {
  const OptionCommand* command;
  LONG region;
  LONG offset;
};

struct HostEventOperand {
  ULONG word;  // 0
  ULONG eventId;
  LONG parameter;
};

// The job operations' types; each but 8 and 10-14 ends by writing a tagged stream record whose
// op is the type.
enum JobOperationType : ULONG {
  kJobOpSetFileName = 0,       // the wide string at the variable (offset < 0: no name)
  kJobOpOpenFile = 1,          // push a snapshot, apply stream option 12
  kJobOpCloseFile = 2,         // apply stream option 11
  kJobOpDropSnapshot = 3,      // drop snapshot number `parameter`
  kJobOpSendSnapshot = 4,      // run the body over snapshot number `parameter`
  kJobOpSendFile = 5,          // run the body; the wide string at the variable
  kJobOpFileNameRecord = 6,    // as type 0
  kJobOpFileNameAndValue = 7,  // the string's characters and `parameter`
  kJobOpNothing = 8,
  kJobOpKeptFileSize = 9,        // `parameter`
  kJobOpResetPrinterState = 10,  // apply `parameter` to the printer-state cache
  kJobOpSetStreamOption11 = 11,
  kJobOpSetStreamOption12 = 12,
  kJobOpSetStreamOption13 = 13,
  kJobOpSetStreamLevel = 14,
};

struct JobOperation {
  ULONG type;  // JobOperationType
  LONG region;
  LONG offset;
  LONG parameter;
  const CommandSequence* body;  // may be null
};

// Sets the variable to each value from `fromRule` to `toRule` by `step`, runs the body, and
// restores the variable.
struct LoopOperation {
  LONG region;
  LONG offset;
  const ModelRuleStream* fromRule;
  LONG step;
  const ModelRuleStream* toRule;
  const CommandSequence* body;
};

// The sequence sets of the model (descriptor words 9, 10, 12, 13 and 11) and of the font
// download record.
constexpr int kCommandSequenceSetCount = 5;
constexpr int kFontSequenceSetCount = 7;

// The shared empty sequence of a branch side with nothing to do.
inline constexpr CommandSequence kEmptyCommandSequence[] = {{kScriptReturn, {0}}};

// {200, 2, 1, font sets 0-6, 0, 27000}; the third word is read by the soft-font download.
struct FontSequenceTable {
  ULONG_PTR word0;  // 200
  ULONG_PTR word1;  // 2
  ULONG_PTR word2;  // 1
  const CommandSequence* sets[kFontSequenceSetCount];
  ULONG_PTR word10;  // 0
  ULONG_PTR word11;  // 27000
};

// A printer-resident font and the face names that map to it: the `furtherNameCount` + 1 entries
// of the name list from `firstName` on, the first being the resident font's name.
struct FontAliasGroup {
  ULONG_PTR family;  // FF_ROMAN, FF_SWISS, FF_MODERN, FF_SCRIPT or FF_DECORATIVE
  ULONG_PTR furtherNameCount;
  const char* const* firstName;
  const char* const* laterName;  // a later position in the same name list
};

// Model field 56. The value readers use it only with kind 3 and size 40.
struct FontDownloadRecord {
  ULONG kind;                   // 3
  ULONG size;                   // 40
  WORD firstResidentFontId;     // 8: 101, the resource id of the first resident font
  SHORT residentFontCount;      // 10: 46, the number of resident fonts
  ULONG_PTR word3;              // 10
  ULONG_PTR word4;              // 32767
  const char* defaultFontName;  // "Courier"
  ULONG_PTR aliasGroupCount;    // 18
  const FontAliasGroup* aliasGroups;
  const FontSequenceTable* sequences;
  ULONG_PTR word9;   // 0
  ULONG_PTR word10;  // 0
};
static_assert(offsetof(FontDownloadRecord, firstResidentFontId) == 8 &&
              offsetof(FontDownloadRecord, residentFontCount) == 10);
constexpr ULONG kFontDownloadRecordKind = 3;
constexpr ULONG kFontDownloadRecordSize = 40;

// A word read as a literal when its bits 14 and 15 are clear, else as the 32-bit setting its
// SettingOffset addresses.
using ValueOrSetting = ULONG_PTR;

// PCL model record word 9: the maps of fUseDeviceFonts and fUseHPGLText. Like the PCL model
// record itself, its sub-records are made of pointer-sized words.
struct DeviceFontRecord {
  ULONG_PTR kind;                 // 1
  ULONG_PTR size;                 // 24
  ULONG_PTR useDeviceFonts;       // SettingOffset of fUseDeviceFonts
  ULONG_PTR useHpglText;          // SettingOffset of fUseHPGLText
  const LONG* useDeviceFontsMap;  // {0, 1}
  const LONG* useHpglTextMap;     // {0, 1}
};

// PCL model record words 15 and 16: a value-or-setting mapped through its map.
struct MappedValueRecord {
  ULONG_PTR kind;  // 1
  ULONG_PTR size;  // 20
  ValueOrSetting value;
  ULONG_PTR valueCount;  // entries of the map
  const LONG* map;       // may be null
};

// Model field 59: 19 words.
struct PclModelRecord {
  ULONG_PTR kind;                       // 5
  ULONG_PTR size;                       // 76
  const LONG* class6Memory;             // 2: printer class 6: {count, values in KB}
  const LONG* classMemory;              // 3: printer classes 1-4: {count, values in KB}
  const LONG* graphicsModeMap;          // 4: by iGraphicsMode; 1 marks raster graphics
  ULONG_PTR rasterCompression;          // 5: 0, 3 or 5
  const ULONG_PTR* fontAliasPrefix;     // 6: the two words {1, 2} before the alias name list
  ULONG_PTR textToBlackLimit;           // 7: 256
  const LONG* textToBlackMap;           // 8: by fAllTextToBlack
  const DeviceFontRecord* deviceFonts;  // 9
  ValueOrSetting halftoneKind;          // 10: 0 gives 6
  const LONG* halftoneKindMap;          // 11: may be null
  ValueOrSetting greyWeights;           // 12: red bits 0-7, green 8-15, blue 16-23
  const LONG* greyWeightsMap;           // 13: may be null
  ULONG_PTR lineWidthRounding;          // 14: copied into the device record at creation
  const MappedValueRecord* value15;     // 15: may be null
  const MappedValueRecord* bitmapFontCompression;  // 16: fCompressBitmapFonts, tested for 1
  ValueOrSetting complexClipAllowed;               // 17: zero refuses complex clip regions
  ValueOrSetting restrictFontRotations;  // 18: non-zero restricts transformed device fonts
};
static_assert(sizeof(PclModelRecord) == 19 * sizeof(void*));
constexpr ULONG_PTR kPclModelRecordKind = 5;

// One halftone set: `patternCount` patterns of cellHeight x cellWidth pixels (a set bit is black,
// the most significant bit leftmost); pattern 0 is all white and the last all black, and the level
// map sends darkness 0 to pattern 0 and 255 to the last pattern.
struct DitherRecord {
  BYTE cellHeight;
  BYTE cellWidth;
  BYTE bytesPerRow;
  BYTE bytesPerPattern;
  const BYTE* levelMap;    // 256 entries: darkness to pattern index
  WORD totalPatternBytes;  // patternCount x bytesPerPattern
  WORD reserved;
  LONG patternCount;
  const BYTE* patterns;
};

// {horizontal dpi, vertical dpi, horizontal scale, vertical scale}.
struct RasterScaleRecord {
  LONG xDpi;
  LONG yDpi;
  LONG xScale;
  LONG yScale;
};

// Model field 47: one record per resolution. The page-protection table gives the printer memory
// each iPageProtection value reserves (KB); the halftone table gives the set of each iDitherType.
constexpr int kPageProtectionCount = 4;
constexpr int kDitherTypeCount = 3;
struct RenderingRecord {
  const ULONG* pageProtectionKilobytes;  // kPageProtectionCount entries
  const DitherRecord* const* halftones;  // kDitherTypeCount entries
  const RasterScaleRecord* rasterScale;  // null: dpi / 150 from the resolution
};

#endif
