// The printer-command script interpreter: runs the model's scripts (shared/command-script.h) at
// start and end of job and page and around soft-font downloads, writing every byte through the
// device's output buffer. A script is data, so the interpreter guards against malformed data:
// branches and calls nest at most 50 deep, bodies of loops and job operations at most 8, a run
// executes a bounded number of instructions, a loop that could never end is refused, and a
// variable outside its record reads as 0 and is never written. Such a script is cut short and the
// run reports it.
#include <cstring>

#include "pcl/script-private.h"

namespace {

constexpr int kReturnStackDepth = 50;
constexpr int kBodyNestingLimit = 8;
// Far more than the model's longest job: the set-up of every page runs a few hundred.
constexpr ULONG kInstructionBudget = 1u << 20;
// The longest text opcode 8 writes, and the longest file name a job operation sends.
constexpr ULONG kLongestScriptText = 259;
constexpr ULONG kLongestRecordName = 1024;
// Control bytes, quotes and backslashes of emitted text become this, so that text never ends its
// field, starts a command or names another file.
constexpr char kTextReplacement = '*';

// One interpreter run and the bodies it starts.
struct RunState {
  PclPdev* device;
  ULONG instructionsLeft = kInstructionBudget;
  int bodyDepth = 0;
  bool failed = false;
};

struct Frame {
  CompleteDevmode* settings;
  const PageGeometry* geometry;
};

BYTE* DeviceBytes(PclPdev* device) { return reinterpret_cast<BYTE*>(device); }

// The variable that {region, offset} names and the bytes available from it to its region's end;
// null when it lies outside. Regions other than 0-3 would be raw addresses, which no model data
// uses; they name nothing.
BYTE* Variable(PclPdev* device, const Frame& frame, LONG region, LONG offset, ULONG* available) {
  const CorePdev& pdev = device->pdev;
  BYTE* base;
  ULONG_PTR size;
  LONG partOffset = 0;
  if (region == kScriptRegionDevice) {
    base = DeviceBytes(device);
    size = ULONG_PTR{pdev.cbSettingsOffset} + 2 * ULONG_PTR{pdev.cbSettings};
  } else if (region >= kScriptRegionSettings && region <= kScriptRegionRuntimePart) {
    if (!frame.settings) return nullptr;
    base = reinterpret_cast<BYTE*>(frame.settings);
    size = pdev.cbSettings;
    if (region == kScriptRegionPrinterPart) partOffset = frame.settings->iOffsetPS;
    if (region == kScriptRegionRuntimePart) partOffset = frame.settings->iOffsetSS;
  } else {
    return nullptr;
  }
  LONGLONG at = LONGLONG{partOffset} + offset;
  if (at < 0 || ULONGLONG(at) >= size) return nullptr;
  *available = static_cast<ULONG>(size - ULONG_PTR(at));
  return base + at;
}

bool ReadVariable(PclPdev* device, const Frame& frame, LONG region, LONG offset, LONG* value) {
  ULONG available = 0;
  BYTE* at = Variable(device, frame, region, offset, &available);
  if (!at || available < sizeof(LONG)) return false;
  memcpy(value, at, sizeof *value);
  return true;
}

LONG VariableValue(PclPdev* device, const Frame& frame, LONG region, LONG offset) {
  LONG value = 0;
  ReadVariable(device, frame, region, offset, &value);
  return value;
}

void CopyToPreviousSettings(PclPdev* device, const CompleteDevmode* settings) {
  CompleteDevmode* previous = pdlPreviousSettingsCopy(device);
  if (settings && settings != previous) memcpy(previous, settings, device->pdev.cbSettings);
}

void WriteCommand(PclPdev* device, const OptionCommand* command) {
  if (!command) return;
  pdlWriteBytes(device, static_cast<LONG>(command->language), command->bytes,
                command->bytes ? command->length : 0);
}

// Opcode 8: the 8-bit text at the variable, no longer than its region and kLongestScriptText,
// with every byte that could end the field or start a command replaced.
void WriteText(PclPdev* device, const Frame& frame, const EmitValueOperand& operand) {
  if (!operand.command) return;
  ULONG available = 0;
  const BYTE* text = Variable(device, frame, operand.region, operand.offset, &available);
  char clean[kLongestScriptText];
  ULONG length = 0;
  if (text)
    while (length < available && length < kLongestScriptText && text[length]) {
      BYTE byte = text[length];
      bool unsafe = (byte < 0x20 && byte != '\t') || byte == 0x7F || byte == '"' || byte == '\\';
      clean[length++] = unsafe ? kTextReplacement : static_cast<char>(byte);
    }
  pdlWriteBytes(device, static_cast<LONG>(operand.command->language), clean, length);
}

// Opcode 9: ESC, the command's first two bytes, the value (none for 0), its third byte.
void WritePclParameter(PclPdev* device, const Frame& frame, const EmitValueOperand& operand) {
  const OptionCommand* command = operand.command;
  if (!command || !command->bytes || command->length < 3) return;
  const char characters[3] = {static_cast<char>(command->bytes[0]),
                              static_cast<char>(command->bytes[1]),
                              static_cast<char>(command->bytes[2])};
  pdlWriteEscape(device, characters, VariableValue(device, frame, operand.region, operand.offset));
}

// Opcode 4: the add-on module with that id, through its script-event hook (slot 16).
void SendModuleEvent(PclPdev* device, const Frame& frame, const ModuleEventOperand& operand) {
  DriverInstance* instance = device->pdev.pInstance;
  CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) {
    const AddOnFuncTable* addOn = records[i].addOn;
    if (!addOn || addOn->idAddOn != operand.moduleId) continue;
    if (!addOn->reserved16) return;
    auto hook = reinterpret_cast<AddOnScriptEventHook>(addOn->reserved16);
    BYTE* settings = reinterpret_cast<BYTE*>(frame.settings);
    hook(instance, device, frame.settings, operand.word, operand.moduleId, operand.event,
         device->pdev.pageCounter, settings + records[i].documentPartOffset,
         settings + records[i].printerPartOffset);
    return;
  }
}

void SendHostEvent(PclPdev* device, const Frame& frame, const HostEventOperand& operand) {
  DriverInstance* instance = device->pdev.pInstance;
  if (!instance->sendCancelJobMarker) return;
  instance->sendCancelJobMarker(instance, device, frame.settings, static_cast<int>(operand.eventId),
                                reinterpret_cast<void*>(static_cast<LONG_PTR>(operand.parameter)),
                                device->pdev.pageCounter);
}

// Opcode 20.
void SetCopyFlags(PclPdev* device, const Frame& frame, ULONG_PTR operation) {
  switch (operation) {
    case 0:
      device->copyAtPageStart = TRUE;
      break;
    case 1:
      device->copyAtPageStart = FALSE;
      break;
    case 2:
      device->copyAtJobEnd = TRUE;
      break;
    case 3:
      device->copyAtJobEnd = FALSE;
      break;
    case 4:
      device->output.copyAfterSend = TRUE;
      break;
    case 5:
      device->output.copyAfterSend = FALSE;
      break;
    case 6:
      CopyToPreviousSettings(device, frame.settings);
      break;
    case 7:
      device->copyAtPageStart = FALSE;
      device->copyAtJobEnd = FALSE;
      device->output.copyAfterSend = FALSE;
      break;
    default:
      break;
  }
}

bool Run(RunState& state, const CommandSequence* sequence, const Frame& frame);

// A body of a job operation or a loop: a run of its own, nested no deeper than the limit.
bool RunBody(RunState& state, const CommandSequence* body, const Frame& frame) {
  if (!body) return true;
  if (state.bodyDepth >= kBodyNestingLimit) return false;
  ++state.bodyDepth;
  bool ok = Run(state, body, frame);
  --state.bodyDepth;
  return ok;
}

// The record of job operations 0, 5, 6 and 7: the UTF-16 name at the variable (with its NUL, or
// for type 7 without it and followed by the parameter); a negative offset: the offset, no data.
void WriteNameRecord(PclPdev* device, const Frame& frame, const JobOperation& operation) {
  if (operation.offset < 0) {
    pdlWriteStreamRecord(device, operation.type, operation.offset, nullptr);
    return;
  }
  WCHAR name[kLongestRecordName + 2];
  ULONG available = 0;
  const BYTE* text = Variable(device, frame, operation.region, operation.offset, &available);
  ULONG characters = 0;
  if (text)
    for (; characters < kLongestRecordName && (characters + 1) * sizeof(WCHAR) <= available;
         ++characters) {
      memcpy(&name[characters], text + characters * sizeof(WCHAR), sizeof(WCHAR));
      if (!name[characters]) break;
    }
  LONG length;
  if (operation.type == kJobOpFileNameAndValue) {
    memcpy(&name[characters], &operation.parameter, sizeof operation.parameter);
    length = static_cast<LONG>(characters * sizeof(WCHAR) + sizeof operation.parameter);
  } else {
    name[characters] = 0;
    length = static_cast<LONG>((characters + 1) * sizeof(WCHAR));
  }
  pdlWriteStreamRecord(device, operation.type, length, name);
}

// Opcode 17.
bool RunJobOperation(RunState& state, const JobOperation& operation, const Frame& frame) {
  PclPdev* device = state.device;
  bool ok = true;
  switch (operation.type) {
    case kJobOpSetFileName:
    case kJobOpFileNameRecord:
    case kJobOpFileNameAndValue:
      WriteNameRecord(device, frame, operation);
      return true;
    case kJobOpOpenFile:
      pdlPushSnapshot(device, frame.settings);
      pdlDropSoftFontsAndReset(device, device->output.streamOptions[1]);
      pdlSetLanguage(device, LANG_PCL);
      device->fileOpen = TRUE;
      pdlWriteStreamRecord(device, operation.type, 0, nullptr);
      return true;
    case kJobOpCloseFile:
      pdlDropSoftFontsAndReset(device, device->output.streamOptions[0]);
      pdlSetLanguage(device, LANG_PCL);
      device->fileOpen = FALSE;
      pdlWriteStreamRecord(device, operation.type, 0, nullptr);
      return true;
    case kJobOpDropSnapshot:
      pdlDropSnapshot(device, operation.parameter);
      pdlWriteStreamRecord(device, operation.type, operation.parameter, nullptr);
      return true;
    case kJobOpSendSnapshot: {
      CompleteDevmode* snapshot = pdlGetSnapshot(device, operation.parameter);
      if (snapshot) {
        PageGeometry geometry{};
        pdlGetPageGeometry(device->pdev.pInstance, snapshot, &geometry);
        pdlDropSoftFontsAndReset(device, device->output.streamOptions[2]);
        ok = RunBody(state, operation.body, Frame{snapshot, &geometry});
        if (device->output.copyAfterSend) CopyToPreviousSettings(device, snapshot);
        pdlSetLanguage(device, LANG_PCL);
      }
      pdlWriteStreamRecord(device, operation.type, operation.parameter, nullptr);
      return ok;
    }
    case kJobOpSendFile:
      // The file sent is named by this operation's own record. The pending name is emptied
      // first, so that a file its body opens is a temporary one: opening the named file there
      // would truncate the very file about to be sent.
      pdlWriteStreamRecord(device, kJobOpSetFileName, -1, nullptr);
      ok = RunBody(state, operation.body, frame);
      pdlSetLanguage(device, LANG_PCL);
      WriteNameRecord(device, frame, operation);
      return ok;
    case kJobOpKeptFileSize:
      pdlWriteStreamRecord(device, operation.type, operation.parameter, nullptr);
      return true;
    case kJobOpResetPrinterState:
      pdlDropSoftFontsAndReset(device, operation.parameter);
      return true;
    case kJobOpSetStreamOption11:
    case kJobOpSetStreamOption12:
    case kJobOpSetStreamOption13:
      pdlSetStreamOption(device, static_cast<LONG>(operation.type), operation.parameter);
      return true;
    case kJobOpSetStreamLevel:
      pdlSetStreamLevel(device, operation.parameter);
      return true;
    default:
      // Type 8 does nothing; a type beyond 14 would write a record of an op the scripts do not
      // own (job or printer data), so it does nothing either.
      return true;
  }
}

// Opcode 18. A step of 0 that would run at all would never end.
bool RunLoop(RunState& state, const LoopOperation& loop, const Frame& frame) {
  PclPdev* device = state.device;
  ULONG available = 0;
  BYTE* variable = Variable(device, frame, loop.region, loop.offset, &available);
  if (!variable || available < sizeof(LONG)) return false;
  LONG saved;
  memcpy(&saved, variable, sizeof saved);
  LONGLONG from = EvaluateDeviceRule(device, loop.fromRule, frame.settings);
  LONGLONG to = EvaluateDeviceRule(device, loop.toRule, frame.settings);
  auto inRange = [&](LONGLONG value) { return loop.step > 0 ? value <= to : value >= to; };
  if (loop.step == 0 && inRange(from)) return false;
  bool ok = true;
  for (LONGLONG value = from; ok && inRange(value); value += loop.step) {
    // Every pass counts against the run's budget, so an empty body cannot spin for long either.
    if (state.instructionsLeft-- == 0) {
      ok = false;
      break;
    }
    LONG current = static_cast<LONG>(value);
    memcpy(variable, &current, sizeof current);
    ok = RunBody(state, loop.body, frame);
  }
  memcpy(variable, &saved, sizeof saved);
  return ok;
}

bool Run(RunState& state, const CommandSequence* sequence, const Frame& frame) {
  PclPdev* device = state.device;
  const ScriptInstruction* returnStack[kReturnStackDepth];
  int depth = 0;
  for (const ScriptInstruction* at = sequence; at;) {
    if (state.instructionsLeft-- == 0) return false;
    const ScriptOperand& operand = at->operand;
    const ScriptInstruction* next = at + 1;
    switch (at->opcode) {
      case kScriptReturn:
        // A return with nothing to return to ends a body or a called script.
        if (depth == 0) return true;
        next = returnStack[--depth] + 1;
        break;
      case kScriptEnd:
        return true;
      case kScriptBranch: {
        const BranchOperand* branch = operand.branch;
        if (!branch || depth == kReturnStackDepth) return false;
        returnStack[depth++] = at;
        next = EvaluateDeviceRule(device, branch->rule, frame.settings) ? branch->thenSequence
                                                                        : branch->elseSequence;
        if (!next) return false;
        break;
      }
      case kScriptModuleEvent:
        if (operand.moduleEvent) SendModuleEvent(device, frame, *operand.moduleEvent);
        break;
      case kScriptEmit:
        if (operand.command) WriteCommand(device, *operand.command);
        break;
      case kScriptEmitIndexed: {
        const EmitIndexedOperand* indexed = operand.emitIndexed;
        LONG index;
        if (indexed && indexed->table &&
            ReadVariable(device, frame, indexed->region, indexed->offset, &index) && index >= 0 &&
            ULONG(index) < indexed->count)
          WriteCommand(device, &indexed->table[index]);
        break;
      }
      case kScriptEmitNumber:
        if (operand.emitValue && operand.emitValue->command)
          pdlWriteFormat(device, static_cast<LONG>(operand.emitValue->command->language), "%d",
                         VariableValue(device, frame, operand.emitValue->region,
                                       operand.emitValue->offset));
        break;
      case kScriptEmitString:
        if (operand.emitValue) WriteText(device, frame, *operand.emitValue);
        break;
      case kScriptEmitPclParameter:
        if (operand.emitValue) WritePclParameter(device, frame, *operand.emitValue);
        break;
      case kScriptPictureFrame:
        pdlWritePictureFrame(device, frame.settings, frame.geometry);
        break;
      case kScriptHostEvent:
        if (operand.hostEvent) SendHostEvent(device, frame, *operand.hostEvent);
        break;
      case kScriptJobOperation:
        if (operand.jobOperation && !RunJobOperation(state, *operand.jobOperation, frame))
          return false;
        break;
      case kScriptLoop:
        if (operand.loop && !RunLoop(state, *operand.loop, frame)) return false;
        break;
      case kScriptCall:
        if (!operand.sequence || depth == kReturnStackDepth) return false;
        returnStack[depth++] = at;
        next = operand.sequence;
        break;
      case kScriptSettingsCopyFlags:
        SetCopyFlags(device, frame, operand.value);
        break;
      default:
        // Opcodes 3, 11, 13-16 and any above 20: no effect.
        break;
    }
    at = next;
  }
  return true;
}

}  // namespace

void pdlWritePictureFrame(PclPdev* device, CompleteDevmode* settings,
                          const PageGeometry* geometry) {
  DriverInstance* instance = device->pdev.pInstance;
  PictureFrame frame = pdlPictureFrameOf(pdlGetResolutionX(instance, settings),
                                         pdlGetResolutionY(instance, settings), *geometry);
  pdlWriteString(device, LANG_PCL, "\x1b*pxY");
  pdlWriteFormat(device, LANG_PCL, "\x1b*c%d.%dx%d.%dyT", frame.widthTenths / 10,
                 frame.widthTenths % 10, frame.heightTenths / 10, frame.heightTenths % 10);
}

PictureFrame pdlPictureFrameOf(LONG resolutionX, LONG resolutionY, const PageGeometry& geometry) {
  // Decipoints per dot, then tenths of a decipoint: (dots + 1) x unit x 10 / 50.
  auto tenths = [](LONG resolution, LONG printable) -> LONG {
    if (resolution <= 0) return 0;
    LONGLONG unit = 36000 / resolution;
    return static_cast<LONG>((LONGLONG{printable} + 1) * unit / 5);
  };
  return {tenths(resolutionX, geometry.printableWidth),
          tenths(resolutionY, geometry.printableHeight)};
}

BOOL RunCommandSequence(PclPdev* device, const CommandSequence* sequence) {
  return CommandInterpreter(device, sequence, device->pdev.pSettings, &device->pdev.pageGeometry);
}

BOOL CommandInterpreter(PclPdev* device, const CommandSequence* sequence, CompleteDevmode* settings,
                        const PageGeometry* geometry) {
  if (!device || !sequence) return TRUE;
  RunState state{device};
  return Run(state, sequence, Frame{settings, geometry}) ? TRUE : FALSE;
}

const CommandSequence* GetCommandSequence(DriverInstance* instance, LONG kind) {
  static constexpr int kSetFields[kCommandSequenceSetCount] = {
      kModelFieldJobStartCommands, kModelFieldJobEndCommands, kModelFieldPageStartCommands,
      kModelFieldPageEndCommands, kModelFieldCommandSet4};
  if (!instance || !instance->getModelField || kind < 0 || kind >= kCommandSequenceSetCount)
    return nullptr;
  auto* word = static_cast<const CommandSequence* const*>(
      instance->getModelField(instance->descriptor, kSetFields[kind]));
  return word ? *word : nullptr;
}

const FontSequenceTable* GetFontSequenceTable(DriverInstance* instance) {
  if (!instance || !instance->getModelField) return nullptr;
  auto* word = static_cast<const FontDownloadRecord* const*>(
      instance->getModelField(instance->descriptor, kModelFieldFontDownloadRecord));
  const FontDownloadRecord* record = word ? *word : nullptr;
  return record ? record->sequences : nullptr;
}

const CommandSequence* GetFontCommandSequence(DriverInstance* instance, LONG kind) {
  const FontSequenceTable* table = GetFontSequenceTable(instance);
  if (!table || kind < 0 || kind >= kFontSequenceSetCount) return nullptr;
  return table->sets[kind];
}

LONG EvaluateDeviceRule(PclPdev* device, const ModelRuleStream* rule, CompleteDevmode* settings) {
  return pdlEvaluateExpression(device->pdev.pInstance, rule, settings,
                               pdlPreviousSettingsCopy(device), device->pdev.pageCounter);
}
