// The printer-command scripts and the PCL core's model records as the model data holds them:
// the shape of every script reachable from the descriptor, the option command tables the PCL
// core indexes by settings, the rules that decide what a page repeats, and the rendering records.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "settings/model/command-scripts-private.h"
#include "settings/model/model-data.h"
#include "settings/testing/instance-fixture.h"

namespace {

using namespace command_scripts;

// The first model stands for the rest in these tests, which works because the sharing test below
// demands the same pointers from the other models' descriptors.
const ModelDescriptor* Descriptor() { return kModelTable[0].descriptor; }

// GetModelField yields the address of the field as an untyped pointer, so the cast goes to a
// pointer to the stored pointer and one dereference fetches it. Nothing checks the type: `fieldId`
// must name a field that holds a command sequence.
const CommandSequence* ModelSet(int fieldId) {
  return *static_cast<const CommandSequence* const*>(GetModelField(Descriptor(), fieldId));
}

const FontDownloadRecord* FontRecord() {
  return *static_cast<const FontDownloadRecord* const*>(
      GetModelField(Descriptor(), kModelFieldFontDownloadRecord));
}

// The text is cut by the stored length, not by a terminator, so a comparison with a literal also
// tests the length. Null bytes give an empty string.
std::string TextOf(const OptionCommand& command) {
  return command.bytes ? std::string(reinterpret_cast<const char*>(command.bytes), command.length)
                       : std::string();
}

// Every sequence, operand and command reachable from the top-level scripts, with the faults of
// shape it meets on the way.
struct ScriptGraph {
  // Faults are collected instead of asserted so that the recursion can go on past them and one run
  // lists them together, each with its path, such as "set…[3].then[0]: null command".
  std::vector<std::string> faults;
  // Holds one pointer per visit, not per distinct command: a table that two instructions name
  // contributes its entries twice, and entries of length zero count too.
  std::vector<const OptionCommand*> commands;
  std::vector<const EmitIndexedOperand*> indexed;
  std::vector<const ModelRuleStream*> rules;
  // Sequences already entered. Scripts share subsequences, and this set keeps their faults from
  // being reported again and a sequence that reaches itself from recursing forever.
  std::set<const CommandSequence*> seen;
  int deepestNesting = 0;

  // Walks a sequence that must end with `terminator`; `depth` is the return stack's use.
  void Walk(const CommandSequence* sequence, LONG terminator, int depth, const std::string& where) {
    // This also covers the arms of a branch: a branch with nothing to do on one side needs a
    // sequence holding just a return, not a null pointer.
    if (!sequence) {
      faults.push_back(where + ": null sequence");
      return;
    }
    // Recorded before the `seen` test, so a shared sequence that is reached again at a greater
    // depth still counts with that depth.
    if (depth > deepestNesting) deepestNesting = depth;
    // The sequence is marked before its instructions are read; marking it at the end would let a
    // cycle recurse without limit.
    if (!seen.insert(sequence).second) return;
    for (int i = 0;; ++i) {
      // Sequences carry no length, so a lost terminator would send the loop through unrelated
      // memory. Indices 0 to 200 are read; reaching 201 is reported as a fault.
      if (i > 200) {
        faults.push_back(where + ": no end");
        return;
      }
      const ScriptInstruction& instruction = sequence[i];
      std::string at = where + "[" + std::to_string(i) + "]";
      switch (instruction.opcode) {
        case kScriptReturn:
        case kScriptEnd:
          // Top-level scripts and job bodies must close with kScriptEnd, branch arms and called
          // sequences with kScriptReturn. Either opcode stops the walk, even the wrong one,
          // because what follows it is not part of the sequence.
          if (instruction.opcode != terminator) faults.push_back(at + ": wrong terminator");
          return;
        case kScriptBranch: {
          const BranchOperand* branch = instruction.operand.branch;
          Rule(branch->rule, at);
          // Both arms are followed whatever the rule would decide, since the walk has no settings
          // to evaluate it with. Each arm takes one more level of the return stack, and the walk
          // then resumes after the branch.
          Walk(branch->thenSequence, kScriptReturn, depth + 1, at + ".then");
          Walk(branch->elseSequence, kScriptReturn, depth + 1, at + ".else");
          break;
        }
        case kScriptModuleEvent:
          if (instruction.operand.moduleEvent->moduleId != kScriptEventModule)
            faults.push_back(at + ": module");
          break;
        case kScriptEmit:
          Command(*instruction.operand.command, at);
          break;
        case kScriptEmitIndexed: {
          const EmitIndexedOperand* operand = instruction.operand.emitIndexed;
          // Kept for TableBy, which finds a table through the setting that indexes it. The order
          // is that of the walk.
          indexed.push_back(operand);
          Variable(operand->region, operand->offset, at);
          if (!operand->table || operand->count == 0) faults.push_back(at + ": empty table");
          // The table pointer is tested again in the loop condition because the null case above is
          // recorded as a fault without leaving the case.
          for (ULONG entry = 0; operand->table && entry < operand->count; ++entry)
            Command(&operand->table[entry], at);
          break;
        }
        case kScriptEmitNumber:
        case kScriptEmitString:
        case kScriptEmitPclParameter: {
          const EmitValueOperand* operand = instruction.operand.emitValue;
          Command(operand->command, at);
          // Variable knows no size for the device region and would report any offset in it, so
          // such operands skip the bounds check.
          if (operand->region != kScriptRegionDevice)
            Variable(operand->region, operand->offset, at);
          // A parameterized PCL escape sequence opens with three bytes, ESC, a parameterized
          // character and a group character, as in ESC & l; the value and a closing letter follow.
          if (instruction.opcode == kScriptEmitPclParameter && operand->command->length != 3)
            faults.push_back(at + ": a PCL parameter takes three bytes");
          break;
        }
        // These opcodes have no operand that is checked here. They are listed so that they do not
        // reach the default case and count as unknown.
        case kScriptPictureFrame:
        case kScriptHostEvent:
        case kScriptSettingsCopyFlags:
          break;
        case kScriptJobOperation: {
          const JobOperation* operation = instruction.operand.jobOperation;
          // The check takes kJobOpSetStreamLevel as the highest job operation, so a type added
          // above it must move this limit.
          if (operation->type > kJobOpSetStreamLevel) faults.push_back(at + ": job operation");
          // A negative offset marks an operation that takes no variable, so it is not passed to
          // Variable, which would report it.
          if (operation->offset >= 0) Variable(operation->region, operation->offset, at);
          bool runsBody = operation->type == kJobOpSendSnapshot ||
                          operation->type == kJobOpSendFile;
          // A body is a script of its own: it ends with kScriptEnd and its depth counts from 0
          // again, unlike a branch or a call, which adds to the caller's depth. A body attached to
          // any other operation type is a fault, since it would never run.
          if (runsBody)
            Walk(operation->body, kScriptEnd, 0, at + ".body");
          else if (operation->body)
            faults.push_back(at + ": body never run");
          break;
        }
        case kScriptCall:
          Walk(instruction.operand.sequence, kScriptReturn, depth + 1, at + ".call");
          break;
        default:
          // The walk goes on with the next instruction, so one unknown opcode does not hide later
          // faults.
          faults.push_back(at + ": opcode " + std::to_string(instruction.opcode));
      }
    }
  }

  void Command(const OptionCommand* command, const std::string& at) {
    if (!command) {
      faults.push_back(at + ": null command");
      return;
    }
    commands.push_back(command);
    if (command->reserved != 0 || command->language > kCommandLanguageHpgl2)
      faults.push_back(at + ": command words");
    // The stored length must equal strlen of the bytes: "\x1b&l2A" needs 5. This also means that a
    // command with a zero byte inside it is reported. An entry of length zero sends nothing and
    // may have null bytes.
    if (command->length && (!command->bytes || strlen(reinterpret_cast<const char*>(
                                                   command->bytes)) != command->length))
      faults.push_back(at + ": length differs from the bytes \"" + TextOf(*command) + "\"");
  }

  void Rule(const ModelRuleStream* rule, const std::string& at) {
    if (!rule) {
      faults.push_back(at + ": null rule");
      return;
    }
    rules.push_back(rule);
    // The rule is neither decoded nor evaluated; the scan just requires kRuleEnd among its first
    // 64 elements.
    for (int i = 0; i < 64; ++i)
      if (rule[i] == kRuleEnd) return;
    faults.push_back(at + ": rule without end");
  }

  // A variable must lie inside its part of a record of this model.
  void Variable(LONG region, LONG offset, const std::string& at) {
    // An unknown region gets size 0, which makes any offset in it a fault.
    LONG size = region == kScriptRegionSettings      ? LONG(kModelDevmodeSize)
                : region == kScriptRegionPrinterPart ? LONG(kModelPrinterPartSize)
                : region == kScriptRegionRuntimePart ? LONG(kModelRuntimePartSize)
                                                     : 0;
    // The whole LONG must fit, not just its first byte: with a four-byte LONG and a part of 100
    // bytes, 96 is the last valid offset and 97 fails. The cast of sizeof keeps the comparison
    // signed.
    if (offset < 0 || offset + LONG(sizeof(LONG)) > size)
      faults.push_back(at + ": variable " + std::to_string(region) + "/" + std::to_string(offset));
  }
};

ScriptGraph WalkAll() {
  // One graph serves all the sets, so a sequence shared between them is walked once and its faults
  // carry the name of the set that reached it first.
  ScriptGraph graph;
  const int sets[] = {kModelFieldJobStartCommands, kModelFieldJobEndCommands,
                      kModelFieldCommandSet4, kModelFieldPageStartCommands,
                      kModelFieldPageEndCommands};
  for (int field : sets) graph.Walk(ModelSet(field), kScriptEnd, 0, "set" + std::to_string(field));
  for (int set = 0; set < kFontSequenceSetCount; ++set)
    graph.Walk(FontRecord()->sequences->sets[set], kScriptEnd, 0, "font" + std::to_string(set));
  return graph;
}

// The first table that the scripts index by a setting whose last entry starts with `prefix`, or
// null.
const EmitIndexedOperand* TableBy(const ScriptGraph& graph, SettingOffset setting,
                                  const std::string& prefix = "") {
  // A setting alone may not identify a table, because iPaperSource indexes both a PJL and a PCL
  // one; the prefix tells them apart. The last entry is compared because entry 0 can be a command
  // of length zero, as in the media table. The result points at the script's own operand, not into
  // the graph, so it outlives a temporary graph.
  Variable variable = SettingVariable(setting);
  for (const EmitIndexedOperand* operand : graph.indexed)
    if (operand->region == variable.region && operand->offset == variable.offset &&
        TextOf(operand->table[operand->count - 1]).compare(0, prefix.size(), prefix) == 0)
      return operand;
  return nullptr;
}

TEST(CommandScripts, EveryScriptIsWellFormed) {
  ScriptGraph graph = WalkAll();
  EXPECT_EQ(graph.faults, std::vector<std::string>());
  // Nesting is counted in levels of branches and calls within one script; a script that nests
  // deeper than 50 fails here.
  EXPECT_LE(graph.deepestNesting, 50);
  // A walk that found nothing would report no faults either, so a minimum number of commands shows
  // that the scripts were really traversed.
  EXPECT_GT(graph.commands.size(), 150u);
}

// Sharing is tested by address: a model with an equal copy of a script or record fails too.
// Checking for null first matters, as equal null pointers would otherwise pass.
TEST(CommandScripts, TheThreeModelsShareTheScriptsAndRecords) {
  const int fields[] = {kModelFieldJobStartCommands,   kModelFieldJobEndCommands,
                        kModelFieldCommandSet4,        kModelFieldPageStartCommands,
                        kModelFieldPageEndCommands,    kModelFieldRenderingRecords,
                        kModelFieldFontDownloadRecord, kModelFieldPclModelRecord};
  for (int field : fields) {
    const void* first = *static_cast<const void* const*>(GetModelField(Descriptor(), field));
    EXPECT_NE(first, nullptr) << field;
    for (int model = 1; model < kModelCount; ++model)
      EXPECT_EQ(
          *static_cast<const void* const*>(GetModelField(kModelTable[model].descriptor, field)),
          first)
          << field;
  }
}

TEST(CommandScripts, PaperCommandsFollowThePaperTable) {
  const EmitIndexedOperand* table = TableBy(WalkAll(), DEVMODE_SETTING(iPaperSize));
  ASSERT_NE(table, nullptr);
  // The table must have one row per paper, so a paper added to the model needs a command at the
  // same position here.
  ASSERT_EQ(table->count, ULONG(kPaperCount));
  struct Case {
    LONG paperCode;
    const char* command;
  };
  const Case cases[] = {
      {DMPAPER_LETTER, "\x1b&l2A"},  {DMPAPER_LEGAL, "\x1b&l3A"},
      {DMPAPER_TABLOID, "\x1b&l6A"}, {DMPAPER_EXECUTIVE, "\x1b&l1A"},
      {DMPAPER_A3, "\x1b&l27A"},     {DMPAPER_A4, "\x1b&l26A"},
      {DMPAPER_B4, "\x1b&l46A"},     {DMPAPER_B5, "\x1b&l45A"},
      {DMPAPER_A5, "\x1b&l2000A"},   {kUserDefinedPaperCode, "\x1b&l101A"},
  };
  for (const Case& c : cases) {
    int index = -1;
    // Rows follow the paper's position in the model's list, not its code: DMPAPER_A4 is code 9,
    // but its command stands at the index found here. The ASSERT stops the test before a failed
    // lookup is used as an index.
    ASSERT_NE(FindPaperByCode(Descriptor(), c.paperCode, &index), nullptr) << c.paperCode;
    EXPECT_EQ(TextOf(table->table[index]), c.command) << c.paperCode;
    EXPECT_EQ(table->table[index].language, ULONG(kCommandLanguagePcl));
  }
}

// The PCL media command "\e&n<count>Wd<name>" counts the operation byte 'd' with the name.
TEST(CommandScripts, MediaCommandsCountTheirNames) {
  ScriptGraph graph = WalkAll();
  const SettingOffset mediaFields[] = {DEVMODE_SETTING(MediaType), DEVMODE_SETTING(MediaType2B),
                                       DEVMODE_SETTING(MediaTypeOHP), DEVMODE_SETTING(MediaType6B)};
  const EmitIndexedOperand* first = TableBy(graph, mediaFields[0]);
  ASSERT_NE(first, nullptr);
  for (SettingOffset field : mediaFields) {
    const EmitIndexedOperand* table = TableBy(graph, field);
    ASSERT_NE(table, nullptr) << field;
    // The media settings must index the very same table, so the checks on the first one below hold
    // for the others.
    EXPECT_EQ(table->table, first->table);
  }
  ASSERT_EQ(first->count, 25u);
  // Value 0 sends no media command, which is why the loop below starts at 1.
  EXPECT_EQ(first->table[0].length, 0u);
  std::set<std::string> names;
  for (ULONG i = 1; i < first->count; ++i) {
    std::string text = TextOf(first->table[i]);
    ASSERT_EQ(text.substr(0, 3), "\x1b&n") << i;
    size_t w = text.find("Wd");
    ASSERT_NE(w, std::string::npos) << text;
    std::string name = text.substr(w + 2);
    // For "\x1b&n6WdPlain" the digits run from position 3 to the 'W' at 4 and give 6: five letters
    // of the name plus the 'd'.
    EXPECT_EQ(std::stoul(text.substr(3, w - 3)), name.size() + 1) << text;
    names.insert(name);
  }
  // Entries 1 to 24 must yield 24 different names; a duplicate would collapse in the set and lower
  // the count.
  EXPECT_EQ(names.size(), 24u);
  EXPECT_TRUE(names.count("Plain") && names.count("Transparency") && names.count("Gray"));
}

TEST(CommandScripts, TablesHaveOneEntryPerValue) {
  ScriptGraph graph = WalkAll();
  struct Case {
    SettingOffset setting;
    // Start of the table's last entry, needed where one setting indexes several tables: "@" picks
    // the PJL table and ESC the PCL one.
    const char* prefix;
    ULONG count;
    // Must be below `count`: the count is checked with EXPECT_EQ, which does not stop the test
    // before this entry is read.
    int entry;
    const char* text;
  };
  const Case cases[] = {
      {DEVMODE_SETTING(iStaple), "", 10, 9, "@PJL SET STAPLE=BOOKLET\r\n"},
      {DEVMODE_SETTING(iPunch), "@PJL SET PUNCH=", 13, 12, "@PJL SET PUNCH=RIGHTPORT\r\n"},
      {DEVMODE_SETTING(iPaperDest), "", 15, 14, "@PJL SET OUTBIN=OPTIONALOUTPUTBIN10\r\n"},
      {DEVMODE_SETTING(iPaperDest), "", 15, 0, ""},
      {DEVMODE_SETTING(iPaperSource), "@", 10, 0, "@PJL SET AUTOTRAYCHANGE=ON\r\n"},
      {DEVMODE_SETTING(PaperSource5B), "@", 10, 9, "@PJL SET AUTOTRAYCHANGE=OFF\r\n"},
      {DEVMODE_SETTING(iPaperSource), "\x1b", 10, 0, "\x1b&l7H"},
      {DEVMODE_SETTING(PaperSource6B), "\x1b", 10, 4, "\x1b&l30H"},
      {DEVMODE_SETTING(iDuplex), "", 3, 2, "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n"},
      {DEVMODE_SETTING(iFold), "", 4, 3, "@PJL SET FOLD=ZBOTTOM\r\n"},
      {DEVMODE_SETTING(iJobOffset), "", 3, 2, "@PJL SET JOBOFFSET=ROTATE\r\n"},
      {DEVMODE_SETTING(iTonerSaver), "", 2, 0, "@PJL SET ECONOMODE=ON\r\n"},
      {DEVMODE_SETTING(iOrientation), "\x1b", 4, 3, "\x1b&l3o6D"},
  };
  for (const Case& c : cases) {
    const EmitIndexedOperand* table = TableBy(graph, c.setting, c.prefix);
    ASSERT_NE(table, nullptr) << c.text;
    EXPECT_EQ(table->count, c.count) << c.text;
    EXPECT_EQ(TextOf(table->table[c.entry]), c.text);
  }
}

// The rules run over a record of the model's layout: record A the job, B the previous page.
class ScriptRules : public ::testing::Test {
 protected:
  // The default counter 0 is the first page to the rules that ask for it, as the test of
  // kFirstPage shows.
  LONG Evaluate(const ModelRuleStream* rule, LONG pageCounter = 0) {
    return EvaluateSettingExpression(fixture_.instance(), rule, a_, b_, pageCounter);
  }
  // Must stay declared before a_ and b_: members are initialised in declaration order, and both
  // records are made by this fixture.
  InstanceFixture fixture_;
  CompleteDevmode* a_ = fixture_.NewRecord();
  CompleteDevmode* b_ = fixture_.NewRecord();
};

TEST_F(ScriptRules, CopiesGoIntoTheJobHeaderForOneSetOfCopies) {
  struct Case {
    const char* what;
    LONG jobType, collate, duplex, staple, paperMode;
    LONG expected;
  };
  // JobType 1, collation, Duplex 3, stapling and paper modes 2 and 9 each suffice alone. Paper
  // mode 4 and JobType 8 win over them: the transparencies row has JobType 1 and collation set and
  // still expects 0.
  const Case cases[] = {
      {"plain job", 0, 0, 0, 0, 0, 0},      {"JobType 1", 1, 0, 0, 0, 0, 1},
      {"collated", 0, 1, 0, 0, 0, 1},       {"Duplex 3", 0, 0, 3, 0, 0, 1},
      {"stapled", 0, 0, 0, 4, 0, 1},        {"paper mode 2", 0, 0, 0, 0, 2, 1},
      {"paper mode 9", 0, 0, 0, 0, 9, 1},   {"paper mode 10", 0, 0, 0, 0, 10, 0},
      {"transparencies", 1, 1, 0, 0, 4, 0}, {"JobType 8", 8, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The records live through the whole loop, so each case writes all five settings; one left out
    // would keep the value of the case before.
    a_->JobType = c.jobType;
    a_->iCollate = c.collate;
    a_->Duplex = c.duplex;
    a_->iStaple = c.staple;
    a_->iPaperMode = c.paperMode;
    EXPECT_EQ(Evaluate(kCopiesInJobHeader), c.expected) << c.what;
  }
}

TEST_F(ScriptRules, ChangedComparesEverySettingWithThePreviousPage) {
  constexpr auto& changed = kChanged<DEVMODE_SETTING(iPaperSize), DEVMODE_SETTING(iOrientation),
                                     DEVMODE_SETTING(wRotation)>;
  // Two fresh records hold equal settings, so nothing has changed yet. The steps below alter one
  // setting at a time and put it back, so that each result comes from a single difference, on
  // either side.
  EXPECT_EQ(Evaluate(changed.data()), 0);
  b_->iOrientation = 1;
  EXPECT_EQ(Evaluate(changed.data()), 1);
  b_->iOrientation = 0;
  a_->wRotation = 90;
  EXPECT_EQ(Evaluate(changed.data()), 1);
  a_->wRotation = 0;
  a_->iPaperSize = 3;
  EXPECT_EQ(Evaluate(changed.data()), 1);
}

TEST_F(ScriptRules, OneOfAndFirstPage) {
  constexpr auto& oneOf = kIsOneOf<DEVMODE_SETTING(iPaperMode), 5, 6, 8>;
  // Indexed by paper mode. The 0 for mode 7, between 6 and 8, shows that the rule tests a list of
  // values and not a range.
  const LONG expected[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 0};
  for (LONG mode = 0; mode < 10; ++mode) {
    a_->iPaperMode = mode;
    EXPECT_EQ(Evaluate(oneOf.data()), expected[mode]) << mode;
  }
  EXPECT_EQ(Evaluate(kFirstPage.data(), 0), 1);
  EXPECT_EQ(Evaluate(kFirstPage.data(), 1), 0);
}

// The job operations that name the macro file read szMacro, and the file is only sent (type 5),
// never opened for writing (type 1), by the scripts that download a stored macro.
TEST(CommandScripts, StoredMacroIsSentNotRewritten) {
  // The test relies on the positions of the two instructions, so one inserted before them in
  // kSendStoredMacro shifts these indices. The opcode is asserted first because it decides which
  // operand member may be read.
  ASSERT_EQ(kSendStoredMacro[2].opcode, kScriptJobOperation);
  ASSERT_EQ(kSendStoredMacro[3].opcode, kScriptJobOperation);
  const JobOperation* name = kSendStoredMacro[2].operand.jobOperation;
  const JobOperation* send = kSendStoredMacro[3].operand.jobOperation;
  Variable macro = SettingVariable(DEVMODE_SETTING(szMacro));
  EXPECT_EQ(name->type, ULONG(kJobOpSetFileName));
  EXPECT_EQ(send->type, ULONG(kJobOpSendFile));
  // Naming the file and sending it must use the same variable, or the scripts would name one file
  // and send another.
  for (const JobOperation* operation : {name, send}) {
    EXPECT_EQ(operation->region, macro.region);
    EXPECT_EQ(operation->offset, macro.offset);
  }
  EXPECT_EQ(send->body, kMacroFileBody);
}

TEST(CommandScripts, FontDownloadRecord) {
  const FontDownloadRecord* record = FontRecord();
  EXPECT_EQ(record->kind, 3u);
  EXPECT_EQ(record->size, 40u);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  // The two values at byte offsets 8 and 10 are copied out with memcpy, which needs no alignment
  // and breaks no aliasing rule. The first is unsigned and the second signed.
  WORD value8;
  SHORT value10;
  memcpy(&value8, bytes + 8, sizeof(value8));
  memcpy(&value10, bytes + 10, sizeof(value10));
  EXPECT_EQ(value8, 101);
  EXPECT_EQ(value10, 46);
  EXPECT_STREQ(record->defaultFontName, "Courier");
  const FontSequenceTable* table = record->sequences;
  EXPECT_EQ(table->word0, 200u);
  EXPECT_EQ(table->word2, 1u);
  EXPECT_EQ(table->word11, 27000u);
}

TEST(CommandScripts, FontAliasGroupsTileTheNameList) {
  const FontDownloadRecord* record = FontRecord();
  const char* const firstNames[] = {"Albertus Xb (W1)",  "Albertus (W1)",      "Antique Olv (W1)",
                                    "Arial (W1)",        "CG Omega (W1)",      "CG Times (W1)",
                                    "Clarendon Cd (W1)", "Coronet (W1)",       "Courier (W1)",
                                    "Garamond (W1)",     "Letter Gothic (W1)", "LinePrinter",
                                    "Marigold (W1)",     "Symbol (AS)",        "Times New (W1)",
                                    "Univers Cd (W1)",   "Univers (W1)",       "Wingdings (L$)"};
  // An ASSERT, because the loop below indexes the groups by the length of this list.
  ASSERT_EQ(record->aliasGroupCount, std::size(firstNames));
  const char* const* next = kFontAliasNameList.names;
  for (size_t i = 0; i < std::size(firstNames); ++i) {
    const FontAliasGroup& group = record->aliasGroups[i];
    // Compares positions in the shared name list, not strings: a group must begin exactly where
    // the one before it ended.
    EXPECT_EQ(group.firstName, next) << firstNames[i];
    EXPECT_STREQ(*group.firstName, firstNames[i]);
    // A group owns its first name and the further ones. With 11 further names it covers 12
    // entries, so the next group starts 12 after its first.
    next = group.firstName + group.furtherNameCount + 1;
    EXPECT_EQ(group.laterName, next);
    // Allows the five values 0x10, 0x20, 0x30, 0x40 and 0x50; the low four bits must be zero.
    EXPECT_TRUE(group.family >= 0x10 && group.family <= 0x50 && group.family % 0x10 == 0);
  }
  // After the last group no name may be left over, so a name added to the list must also be
  // counted in a group.
  EXPECT_EQ(next, kFontAliasNameList.names + kFontAliasNameCount);
  const FontAliasGroup& times = record->aliasGroups[14];
  EXPECT_EQ(times.family, 0x10u);
  // Asserted before the names are read, since an index beyond the group's count would land in the
  // next group's names.
  ASSERT_EQ(times.furtherNameCount, 11u);
  EXPECT_STREQ(times.firstName[4], "Tms Rmn");
  EXPECT_STREQ(times.firstName[11], "Times New (US)");
}

TEST(CommandScripts, PclModelRecord) {
  const auto* record = *static_cast<const PclModelRecord* const*>(
      GetModelField(Descriptor(), kModelFieldPclModelRecord));
  EXPECT_EQ(record->kind, 5u);
  EXPECT_EQ(record->size, 76u);
  EXPECT_EQ(record->graphicsModeMap[0], 1);
  EXPECT_EQ(record->rasterCompression, 5u);
  EXPECT_EQ(record->fontAliasPrefix[0], 1u);
  EXPECT_EQ(record->fontAliasPrefix[1], 2u);
  // The two words stand right in front of the alias name list.
  EXPECT_EQ(static_cast<const void*>(record->fontAliasPrefix + 2),
            static_cast<const void*>(kFontAliasNameList.names));
  EXPECT_EQ(record->textToBlackMap[2], 4);
  // These fields hold the offset of a setting, not its value, so they are compared with
  // DEVMODE_SETTING.
  EXPECT_EQ(record->deviceFonts->useDeviceFonts, DEVMODE_SETTING(fUseDeviceFonts));
  EXPECT_EQ(record->deviceFonts->useHpglText, DEVMODE_SETTING(fUseHPGLText));
  ULONG_PTR weights = record->greyWeights;
  // Three weights are packed into the low three bytes. Because they add up to 256, three equal
  // components c give a weighted sum of 256 * c, and dividing by 256 returns c: white stays 255.
  EXPECT_EQ((weights & 0xFF) + (weights >> 8 & 0xFF) + (weights >> 16 & 0xFF), 256u);
  EXPECT_EQ(record->lineWidthRounding, 2u);
  EXPECT_EQ(record->bitmapFontCompression->value, DEVMODE_SETTING(fCompressBitmapFonts));
  EXPECT_EQ(record->bitmapFontCompression->map[1], 1);
}

const RenderingRecord* RenderingRecords() {
  return *static_cast<const RenderingRecord* const*>(
      GetModelField(Descriptor(), kModelFieldRenderingRecords));
}

TEST(RenderingRecords, PageProtection) {
  // Rows are resolutions and columns protection levels. The second row is twice the first, 869 to
  // 1738 and 1068 to 2136; level 0 reserves nothing and levels 1 and 2 share a size.
  const ULONG expected[kResolutionCount][kPageProtectionCount] = {{0, 869, 869, 1068},
                                                                  {0, 1738, 1738, 2136}};
  for (int resolution = 0; resolution < kResolutionCount; ++resolution)
    for (int level = 0; level < kPageProtectionCount; ++level)
      EXPECT_EQ(RenderingRecords()[resolution].pageProtectionKilobytes[level],
                expected[resolution][level]);
}

// Pattern 0 is white and the last black; each level keeps the black pixels of the level below
// and adds the same number, and the level map climbs from pattern 0 to the last.
void ExpectOrderedDither(const DitherRecord& record, int side, int levels) {
  // In this helper an ASSERT returns to the caller, which goes on with its next check. A record of
  // the wrong shape therefore never reaches the pixel reads below, which trust these sizes.
  ASSERT_EQ(record.cellWidth, side);
  ASSERT_EQ(record.cellHeight, side);
  // Patterns use one bit per pixel. A side of 8 gives 1 byte per row and 8 per pattern, so 65
  // patterns take 520 bytes; a side of 16 gives 2 and 32, so 129 take 4128.
  ASSERT_EQ(record.bytesPerRow, side / 8);
  ASSERT_EQ(record.bytesPerPattern, side * side / 8);
  ASSERT_EQ(record.patternCount, levels);
  ASSERT_EQ(record.totalPatternBytes, levels * record.bytesPerPattern);
  // Black pixels added per level: 64 / 64 = 1 for the 8 x 8 cell with 65 levels, 256 / 128 = 2 for
  // the 16 x 16 cell with 129.
  int step = side * side / (levels - 1);
  for (int level = 0; level < levels; ++level) {
    const BYTE* pattern = record.patterns + level * record.bytesPerPattern;
    int black = 0;
    for (int i = 0; i < record.bytesPerPattern; ++i) {
      black += __builtin_popcount(pattern[i]);
      // Level 0 has no pattern in front of it, and reading back from it would leave the array.
      if (level > 0) {
        BYTE below = pattern[i - record.bytesPerPattern];
        // The expression keeps the bits that are black in the level below and white in this one.
        // The result must be 0, so a pixel once black stays black as the darkness grows.
        EXPECT_EQ(below & ~pattern[i], 0) << level;
      }
    }
    EXPECT_EQ(black, level * step) << level;
  }
  EXPECT_EQ(record.levelMap[0], 0);
  EXPECT_EQ(record.levelMap[255], levels - 1);
  // The map may repeat a level but never step back, so a darker input cannot print lighter.
  for (int darkness = 1; darkness < 256; ++darkness)
    EXPECT_GE(record.levelMap[darkness], record.levelMap[darkness - 1]);
  // Half darkness is half the pixels, spread over the cell: each 2 x 2 block holds two.
  const BYTE* half = record.patterns + record.levelMap[128] * record.bytesPerPattern;
  auto pixel = [&](int x, int y) {
    // The highest bit of a byte is the leftmost pixel: x = 0 reads bit 7 of byte 0, and x = 9
    // reads bit 6 of byte 1.
    return half[y * record.bytesPerRow + x / 8] >> (7 - x % 8) & 1;
  };
  // Steps of two make the blocks tile the cell. Two pixels in each of the 16 blocks of an 8 x 8
  // cell make 32, so darkness 128 must map to level 32; in the 16 x 16 cell 64 blocks make 128
  // pixels, which is level 64.
  for (int y = 0; y < side; y += 2)
    for (int x = 0; x < side; x += 2)
      EXPECT_EQ(pixel(x, y) + pixel(x + 1, y) + pixel(x, y + 1) + pixel(x + 1, y + 1), 2);
}

TEST(RenderingRecords, HalftoneSets) {
  const RenderingRecord* records = RenderingRecords();
  for (int type = 0; type < kDitherTypeCount; ++type) {
    ExpectOrderedDither(*records[0].halftones[type], 8, 65);
    EXPECT_EQ(records[0].rasterScale, nullptr);
  }
  ExpectOrderedDither(*records[1].halftones[0], 16, 129);
  // The remaining two entries are compared by address: the second repeats the set just checked,
  // and the third reuses an 8 x 8 set of the first resolution, which the loop above has already
  // examined.
  EXPECT_EQ(records[1].halftones[1], records[1].halftones[0]);
  EXPECT_EQ(records[1].halftones[2], records[0].halftones[0]);
  EXPECT_EQ(records[1].rasterScale, nullptr);
}

}  // namespace
