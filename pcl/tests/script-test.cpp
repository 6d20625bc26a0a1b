// The command-script interpreter on hand-made scripts: the bytes and stream records each opcode
// writes, branches over two records and the page counter, loops, the nesting bounds, the job
// operations, the snapshot stack and the picture frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pcl/script-private.h"
#include "pcl/tests/script-fixture.h"
#include "shared/rule-stream.h"

namespace {

using script_tests::Command;
using script_tests::Header;
using script_tests::kEnd;
using script_tests::kReturn;
using script_tests::Op;
using script_tests::ScriptDevice;

// Script operands name a variable by region and byte offset, so the tests pass offsets of real
// fields rather than pointers.
constexpr LONG kCopiesOffset = offsetof(CompleteDevmode, iCopies);
constexpr LONG kMacroOffset = offsetof(CompleteDevmode, szMacro);
// The device region is addressed from the start of the PclPdev, so the offset of the embedded pdev
// is added to that of the name within it.
constexpr LONG kDocumentNameOffset = offsetof(PclPdev, pdev) + offsetof(CorePdev, documentName);

// A rule's value decides a branch: nonzero takes the first sequence of a BranchOperand, 0 the
// second.
const ModelRuleStream kHolds[] = {1, kRuleEnd};
const ModelRuleStream kFails[] = {0, kRuleEnd};
// iResolution differs between the job's settings and the previous page's.
const ModelRuleStream kResolutionChanged[] = {DEVMODE_SETTING(iResolution), kRuleSelectB,
                                              DEVMODE_SETTING(iResolution), kRuleNotEqual,
                                              kRuleEnd};
// The interpreter passes the page counter as the rule's caller value, so this rule gives 1 while
// the counter is 0 and 0 after that.
const ModelRuleStream kFirstPage[] = {kRuleCallerValue, 0, kRuleEqual, kRuleEnd};

// Runs a script that must succeed and returns only its own bytes, since Forget flushes and drops
// what came before. The language mode is left as the last run set it, so a second script on the
// same device gets no switch sequence if it stays in that language.
std::string RunScript(ScriptDevice& device, const ScriptInstruction* script) {
  device.Forget();
  EXPECT_TRUE(RunCommandSequence(device.get(), script));
  return device.Written();
}

// The expected bytes include the switch sequence that the interpreter writes by itself when a
// command's language differs from the current mode.
TEST(ScriptInterpreter, EachEmitOpcodeWritesItsBytes) {
  OptionCommand pjl = Command("@PJL SET A=1\r\n", kCommandLanguagePjl);
  // kScriptEmit takes the address of a cell that points to the command, one level more than the
  // other emit operands, which point to their commands directly.
  const OptionCommand* pjlCell = &pjl;
  OptionCommand table[] = {Command("\x1b&l0O"), Command("\x1b&l1O")};
  OptionCommand lpx = Command("&lX");
  OptionCommand number = Command("", kCommandLanguagePjl);
  struct Case {
    const char* name;
    LONG copies;
    std::vector<ScriptInstruction> script;
    std::string expected;
  };
  // The last field is the number of table entries. A copies value of 1 picks table[1]; 2 and -1
  // lie outside 0 to 1 and write nothing.
  EmitIndexedOperand indexed{table, kScriptRegionSettings, kCopiesOffset, 2};
  // The command text has no escape character and no number. The interpreter adds the escape and
  // puts the value before the final letter: "&lX" with 3 becomes "\x1b&l3X". A value of 0 leaves
  // the number out.
  EmitValueOperand parameter{&lpx, kScriptRegionSettings, kCopiesOffset};
  // An empty command text adds no bytes of its own but still carries a language, so the output is
  // the switch to PJL followed by the bare digits.
  EmitValueOperand decimal{&number, kScriptRegionSettings, kCopiesOffset};
  Case cases[] = {
      {"emit in PJL from PCL",
       1,
       {Op(kScriptEmit, &pjlCell), kEnd},
       "\x1b%-12345X@PJL SET A=1\r\n"},
      {"emit indexed", 1, {Op(kScriptEmitIndexed, &indexed), kEnd}, "\x1b&l1O"},
      {"emit indexed beyond the table", 2, {Op(kScriptEmitIndexed, &indexed), kEnd}, ""},
      {"emit indexed below the table", -1, {Op(kScriptEmitIndexed, &indexed), kEnd}, ""},
      {"PCL parameter 3", 3, {Op(kScriptEmitPclParameter, &parameter), kEnd}, "\x1b&l3X"},
      {"PCL parameter 0", 0, {Op(kScriptEmitPclParameter, &parameter), kEnd}, "\x1b&lX"},
      {"number", -25, {Op(kScriptEmitNumber, &decimal), kEnd}, "\x1b%-12345X-25"},
      {"no-effect opcodes", 1, {Op(3), Op(11), Op(13), Op(16), Op(21), Op(99), kEnd}, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new device for each case starts in PCL mode. With a shared one, the second PJL case would
    // find PJL already current and lack the "\x1b%-12345X" it expects.
    ScriptDevice device;
    device.settings()->iCopies = test.copies;
    EXPECT_EQ(RunScript(device, test.script.data()), test.expected);
  }
}

// A text from the job must not close the quoted field it stands in or start a printer command. The
// quote, escape, carriage return, line feed and backslash each become '*', while tab and colon
// pass unchanged.
TEST(ScriptInterpreter, EmittedTextNeverEndsItsFieldOrStartsACommand) {
  ScriptDevice device;
  // The literal is split after \x1b because the E that follows is a hexadecimal digit and would be
  // read as part of the escape.
  const char name[] =
      "Re\"port\x1b"
      "E\r\n\tC:\\x";
  memcpy(device->pdev.documentName, name, sizeof name);
  OptionCommand hpgl = Command("", kCommandLanguageHpgl2);
  EmitValueOperand text{&hpgl, kScriptRegionDevice, kDocumentNameOffset};
  const ScriptInstruction script[] = {Op(kScriptEmitString, &text), kEnd};
  EXPECT_EQ(RunScript(device, script), "\x1b%0BRe*port*E**\tC:*x");

  // A text with no terminator stops at the length bound and at the end of its record.
  memset(device.settings(), 'B', device->pdev.cbSettings);
  // The expected text is 259 characters with no "\x1b%0B" in front, because the script before this
  // one left the device in HP-GL/2.
  EmitValueOperand long_{&hpgl, kScriptRegionSettings, 0};
  const ScriptInstruction whole[] = {Op(kScriptEmitString, &long_), kEnd};
  EXPECT_EQ(RunScript(device, whole), std::string(259, 'B'));
  // Back in PCL mode, the next script has to write the switch to HP-GL/2 again.
  device->pdev.languageMode = LANG_PCL;
  EmitValueOperand atEnd{&hpgl, kScriptRegionSettings,
                         static_cast<LONG>(device->pdev.cbSettings) - 3};
  const ScriptInstruction tail[] = {Op(kScriptEmitString, &atEnd), kEnd};
  EXPECT_EQ(RunScript(device, tail),
            "\x1b%0B"
            "BBB");
}

// A script variable is a four-byte value that must lie wholly inside its record. The second case
// starts two bytes before the end, so half of it would be outside; the last names a region that
// does not exist. All read as 0, which kScriptEmitNumber writes as "0", unlike the PCL parameter
// opcode.
TEST(ScriptInterpreter, VariablesOutsideTheirRecordReadAsZero) {
  ScriptDevice device;
  OptionCommand number = Command("");
  struct Case {
    LONG region;
    LONG offset;
  } cases[] = {{kScriptRegionSettings, -4},
               {kScriptRegionSettings, static_cast<LONG>(device->pdev.cbSettings) - 2},
               {kScriptRegionRuntimePart, 0x7FFFFFF0},
               {7, 0x1000}};
  for (const Case& test : cases) {
    EmitValueOperand value{&number, test.region, test.offset};
    const ScriptInstruction script[] = {Op(kScriptEmitNumber, &value), kEnd};
    EXPECT_EQ(RunScript(device, script), "0");
  }
}

// The outer rule gives 0, so the outer sequence runs: it writes a, takes the inner branch for b,
// returns to write c, and returns to the script for d. The instruction after kEnd would add
// another a if the end did not stop the run.
TEST(ScriptInterpreter, NestedBranchesReturnWhereTheyWereTaken) {
  ScriptDevice device;
  OptionCommand a = Command("a"), b = Command("b"), c = Command("c"), d = Command("d");
  const OptionCommand *aCell = &a, *bCell = &b, *cCell = &c, *dCell = &d;
  const ScriptInstruction inner[] = {Op(kScriptEmit, &bCell), kReturn};
  BranchOperand innerBranch{kHolds, inner, kEmptyCommandSequence};
  const ScriptInstruction outer[] = {Op(kScriptEmit, &aCell), Op(kScriptBranch, &innerBranch),
                                     Op(kScriptEmit, &cCell), kReturn};
  BranchOperand outerBranch{kFails, kEmptyCommandSequence, outer};
  const ScriptInstruction script[] = {Op(kScriptBranch, &outerBranch), Op(kScriptEmit, &dCell),
                                      kEnd, Op(kScriptEmit, &aCell)};
  EXPECT_EQ(RunScript(device, script), "abcd");
}

// In the rules a script runs, record A is the job's settings and record B the previous page's
// copy. This is how a later page can leave out the steps whose settings have not changed.
TEST(ScriptInterpreter, RulesCompareTheJobWithThePreviousPageAndSeeThePageCounter) {
  OptionCommand changed = Command("R"), first = Command("F");
  const OptionCommand *changedCell = &changed, *firstCell = &first;
  const ScriptInstruction emitChanged[] = {Op(kScriptEmit, &changedCell), kReturn};
  const ScriptInstruction emitFirst[] = {Op(kScriptEmit, &firstCell), kReturn};
  // The side of a branch with nothing to do gets kEmptyCommandSequence. It cannot be left null: a
  // branch whose sequences are null makes the run fail.
  BranchOperand onChange{kResolutionChanged, emitChanged, kEmptyCommandSequence};
  BranchOperand onFirst{kFirstPage, emitFirst, kEmptyCommandSequence};
  const ScriptInstruction script[] = {Op(kScriptBranch, &onChange), Op(kScriptBranch, &onFirst),
                                      kEnd};
  ScriptDevice device;
  // The previous copy starts as all 0xFF bytes: everything has changed on the first page.
  EXPECT_EQ(RunScript(device, script), "RF");
  // Equal copies and a page counter of 1 make both rules give 0, as on a later page with unchanged
  // settings.
  memcpy(device.previous(), device.settings(), device->pdev.cbSettings);
  device->pdev.pageCounter = 1;
  EXPECT_EQ(RunScript(device, script), "");
  // Flipping one bit is enough to make the job differ from the previous copy, whatever the default
  // resolution is.
  device.settings()->iResolution ^= 1;
  EXPECT_EQ(RunScript(device, script), "R");
}

// The loop variable is a settings field itself, so the body reads the current value through an
// ordinary operand. The end value is included, and the field gets its old value of 42 back even
// when the body never ran.
TEST(ScriptInterpreter, LoopsRunTheirBodyForEachValueAndRestoreTheVariable) {
  ScriptDevice device;
  device.settings()->iCopies = 42;
  // The empty PCL command writes no switch sequence and no separator, so the values of the turns
  // stand side by side, as in "123".
  OptionCommand number = Command("");
  EmitValueOperand value{&number, kScriptRegionSettings, kCopiesOffset};
  const ScriptInstruction body[] = {Op(kScriptEmitNumber, &value), kReturn};
  const ModelRuleStream one[] = {1, kRuleEnd}, three[] = {3, kRuleEnd};
  struct Case {
    const char* name;
    const ModelRuleStream* from;
    LONG step;
    const ModelRuleStream* to;
    std::string expected;
  } cases[] = {
      {"1 to 3", one, 1, three, "123"},
      {"3 down to 1", three, -1, one, "321"},
      {"1 to 3 by 2", one, 2, three, "13"},
      {"empty", three, 1, one, ""},
      {"step 0 that never starts", one, 0, three, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The start and end values are rules, not numbers, and are evaluated when the loop runs. A
    // step of 0 is tested like a downward one: 1 is already below 3, so that loop never starts,
    // while 3 down to 1 with step 0 would not stop.
    LoopOperation loop{kScriptRegionSettings, kCopiesOffset, test.from, test.step, test.to, body};
    const ScriptInstruction script[] = {Op(kScriptLoop, &loop), kEnd};
    EXPECT_EQ(RunScript(device, script), test.expected);
    EXPECT_EQ(device.settings()->iCopies, 42);
  }
}

// Scripts are data of the model, so the interpreter bounds loops and nesting itself and reports a
// script it cuts short by returning FALSE. The loop variable is restored on these paths too, or
// the job's settings would be left changed.
TEST(ScriptInterpreter, AScriptThatWouldNeverEndIsCutShort) {
  ScriptDevice device;
  device.settings()->iCopies = 42;
  OptionCommand x = Command("x");
  const OptionCommand* xCell = &x;
  const ModelRuleStream three[] = {3, kRuleEnd}, one[] = {1, kRuleEnd};
  const ScriptInstruction body[] = {Op(kScriptEmit, &xCell), kReturn};
  // A step of 0 from 3 down to 1 would repeat forever.
  LoopOperation endless{kScriptRegionSettings, kCopiesOffset, three, 0, one, body};
  // The emit after the loop shows that a failure ends the whole script: neither the body nor this
  // instruction writes anything.
  const ScriptInstruction loop[] = {Op(kScriptLoop, &endless), Op(kScriptEmit, &xCell), kEnd};
  EXPECT_FALSE(RunCommandSequence(device.get(), loop));
  EXPECT_EQ(device.Written(), "");
  EXPECT_EQ(device.settings()->iCopies, 42);

  // A loop over every positive value with nothing to do still ends.
  const ModelRuleStream largest[] = {kRuleLiteral, 0x7FFFFFFF, kRuleEnd};
  LoopOperation huge{kScriptRegionSettings, kCopiesOffset, one, 1, largest, nullptr};
  // This loop would take 2,147,483,647 turns. It is refused although its end could be reached, and
  // the copies value is still put back.
  const ScriptInstruction hugeLoop[] = {Op(kScriptLoop, &huge), kEnd};
  EXPECT_FALSE(RunCommandSequence(device.get(), hugeLoop));
  EXPECT_EQ(device.settings()->iCopies, 42);

  // A sequence that calls itself.
  ScriptInstruction recursive[] = {Op(kScriptEmit, &xCell), Op(kScriptCall), kReturn};
  // The operand is filled in after the array exists, because the sequence has to point to itself.
  recursive[1].operand.sequence = recursive;
  device.Forget();
  EXPECT_FALSE(RunCommandSequence(device.get(), recursive));
  // The outermost run and the 50 nested calls each write an x before they call again; the next
  // call is refused. Bytes written before the failure stay in the output.
  EXPECT_EQ(device.Written(), std::string(51, 'x'));

  // A loop whose body runs itself.
  LoopOperation nested{kScriptRegionSettings, kCopiesOffset, one, 1, three, nullptr};
  const ScriptInstruction nestedBody[] = {Op(kScriptLoop, &nested), kReturn};
  nested.body = nestedBody;
  device.Forget();
  EXPECT_FALSE(RunCommandSequence(device.get(), nestedBody));
  // Each nested loop saved the value it found, so the copies value comes back to 42 only if every
  // level restores its own on the way out.
  EXPECT_EQ(device.settings()->iCopies, 42);

  // A branch without its sequences.
  BranchOperand broken{kHolds, nullptr, nullptr};
  const ScriptInstruction branch[] = {Op(kScriptBranch, &broken), kEnd};
  EXPECT_FALSE(RunCommandSequence(device.get(), branch));
}

// The bound is checked on both sides. Each level calls first and writes its x afterwards, so 50
// calls give 51 letters, one for each level. With 51 calls the deepest one is refused before
// anything is written, and no level goes on after the failure, so the output is empty.
TEST(ScriptInterpreter, CallsNestFiftyDeep) {
  // Call chains of 50 calls run; 51 are refused.
  for (int calls : {50, 51}) {
    SCOPED_TRACE(calls);
    ScriptDevice device;
    OptionCommand x = Command("x");
    const OptionCommand* xCell = &x;
    // The outer vector has its full size from the start, and the levels are filled from the
    // deepest up, so each call can take the address of a sequence that already exists and will not
    // move.
    std::vector<std::vector<ScriptInstruction>> levels(calls + 1);
    levels[calls] = {Op(kScriptEmit, &xCell), kReturn};
    for (int i = calls - 1; i >= 0; --i)
      levels[i] = {Op(kScriptCall, levels[i + 1].data()), Op(kScriptEmit, &xCell),
                   i == 0 ? kEnd : kReturn};
    BOOL ok = RunCommandSequence(device.get(), levels[0].data());
    EXPECT_EQ(ok, calls == 50);
    EXPECT_EQ(device.Written(), calls == 50 ? std::string(51, 'x') : "");
  }
}

// Operations 0, 2 and 4 set the copy at page start, at job end and after a send; 1, 3 and 5 clear
// them in the same order; 7 leaves all three clear and 8 changes nothing.
TEST(ScriptInterpreter, SettingsCopyFlags) {
  ScriptDevice device;
  // The rows share one device and build on each other, so their order matters. The row for 7 comes
  // first because a new device starts with the page-start flag set.
  struct Case {
    ULONG_PTR operation;
    BOOL pageStart, jobEnd, afterSend;
  } cases[] = {
      {7, FALSE, FALSE, FALSE}, {0, TRUE, FALSE, FALSE},  {2, TRUE, TRUE, FALSE},
      {4, TRUE, TRUE, TRUE},    {1, FALSE, TRUE, TRUE},   {3, FALSE, FALSE, TRUE},
      {5, FALSE, FALSE, FALSE}, {8, FALSE, FALSE, FALSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.operation);
    const ScriptInstruction script[] = {Op(kScriptSettingsCopyFlags, test.operation), kEnd};
    RunScript(device, script);
    EXPECT_EQ(device->copyAtPageStart, test.pageStart);
    EXPECT_EQ(device->copyAtJobEnd, test.jobEnd);
    EXPECT_EQ(device->output.copyAfterSend, test.afterSend);
  }
  // Operation 6 is not a flag: it copies the job's settings over the previous page's copy at once.
  const ScriptInstruction copyNow[] = {Op(kScriptSettingsCopyFlags, 6), kEnd};
  RunScript(device, copyNow);
  EXPECT_EQ(memcmp(device.previous(), device.settings(), device->pdev.cbSettings), 0);
}

// The records a job operation writes in a tagged stream.
std::string JobOperationRecords(ScriptDevice& device, const JobOperation& operation) {
  // The script keeps only the address of the operation. Callers may still pass a braced list,
  // because that temporary lives until the whole call has finished.
  const ScriptInstruction script[] = {Op(kScriptJobOperation, &operation), kEnd};
  return RunScript(device, script);
}

// The name as the stream carries it, two bytes for each character in the machine's byte order.
// With `withNul` the length also takes in the terminator that c_str() guarantees.
std::string WideBytes(const std::u16string& text, bool withNul) {
  std::string bytes(reinterpret_cast<const char*>(text.c_str()),
                    (text.size() + (withNul ? 1 : 0)) * sizeof(char16_t));
  return bytes;
}

// The second header field is the number of data bytes that follow or, when there are none, the
// operation's own number, such as the snapshot index 2 of the drop. The file name has 18
// characters: with its terminator that makes 19 * 2 = 38 bytes, and without it but with a
// four-byte value 36 + 4 = 40.
TEST(ScriptJobOperations, RecordsOfEachType) {
  ScriptDevice device(0, true);
  const std::u16string macro = u"C:\\macros\\form.prn";
  memcpy(device.settings()->szMacro, macro.c_str(), (macro.size() + 1) * sizeof(char16_t));
  struct Case {
    const char* name;
    JobOperation operation;
    std::string expected;
  } cases[] = {
      {"file name",
       {kJobOpSetFileName, kScriptRegionSettings, kMacroOffset, 0, nullptr},
       Header(0, 38) + WideBytes(macro, true)},
      // A negative offset names no file: the record carries the offset and no data.
      {"no file name",
       {kJobOpSetFileName, kScriptRegionSettings, -1, 0, nullptr},
       Header(0, ULONG(-1))},
      {"no file size",
       {kJobOpFileNameRecord, kScriptRegionSettings, -2, 0, nullptr},
       Header(6, ULONG(-2))},
      {"file size",
       {kJobOpFileNameRecord, kScriptRegionSettings, kMacroOffset, 0, nullptr},
       Header(6, 38) + WideBytes(macro, true)},
      {"file size plus",
       {kJobOpFileNameAndValue, kScriptRegionSettings, kMacroOffset, 7, nullptr},
       Header(7, 40) + WideBytes(macro, false) + std::string("\x07\0\0\0", 4)},
      {"kept file size", {kJobOpKeptFileSize, 0, 0, -1, nullptr}, Header(9, ULONG(-1))},
      {"close", {kJobOpCloseFile, 0, 0, 0, nullptr}, Header(2, 0)},
      {"drop", {kJobOpDropSnapshot, 0, 0, 2, nullptr}, Header(3, 2)},
      {"send a missing snapshot", {kJobOpSendSnapshot, 0, 0, 3, nullptr}, Header(4, 3)},
      {"nothing", {kJobOpNothing, 0, 0, 0, nullptr}, ""},
      {"printer-state reset", {kJobOpResetPrinterState, 0, 0, 1, nullptr}, ""},
      {"a type of no job operation", {15, 0, 0, 5, nullptr}, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(JobOperationRecords(device, test.operation), test.expected);
  }
}

// These operations only set fields of the output state and write no record. Types 11, 12 and 13 go
// to slots 0, 1 and 2, so each value is ten times its type to show a mix-up.
TEST(ScriptJobOperations, StreamOptionsAndLevel) {
  ScriptDevice device(0, true);
  for (ULONG type : {kJobOpSetStreamOption11, kJobOpSetStreamOption12, kJobOpSetStreamOption13})
    EXPECT_EQ(JobOperationRecords(device, {type, 0, 0, LONG(type) * 10, nullptr}), "");
  EXPECT_EQ(device->output.streamOptions[0], 110);
  EXPECT_EQ(device->output.streamOptions[1], 120);
  EXPECT_EQ(device->output.streamOptions[2], 130);
  EXPECT_EQ(JobOperationRecords(device, {kJobOpSetStreamLevel, 0, 0, 2, nullptr}), "");
  EXPECT_EQ(device->output.streamLevel, 2);
}

// Opening a file keeps a copy of the settings as they are at that moment. The later change to 9
// must not reach the body of the send, which still prints 3.
TEST(ScriptJobOperations, OpenPushesASnapshotAndSendRunsItsBodyOverIt) {
  ScriptDevice device(0, true);
  device.settings()->iCopies = 3;
  EXPECT_EQ(JobOperationRecords(device, {kJobOpOpenFile, 0, 0, 0, nullptr}), Header(1, 0));
  EXPECT_TRUE(device->fileOpen);
  EXPECT_EQ(device->snapshots.count, 1u);
  device.settings()->iCopies = 9;

  // The body sees the snapshot's settings; the snapshot becomes the previous page's copy.
  OptionCommand number = Command("");
  EmitValueOperand copies{&number, kScriptRegionSettings, kCopiesOffset};
  const ScriptInstruction body[] = {Op(kScriptEmitNumber, &copies), kReturn};
  std::string written = JobOperationRecords(device, {kJobOpSendSnapshot, 0, 0, 0, body});
  // The body's output goes out first, as a record of type 15 with its length of 1; the record for
  // the send itself follows.
  EXPECT_EQ(written, Header(15, 1) + "3" + Header(4, 0));
  EXPECT_EQ(device.previous()->iCopies, 3);
  EXPECT_EQ(JobOperationRecords(device, {kJobOpCloseFile, 0, 0, 0, nullptr}), Header(2, 0));
  EXPECT_FALSE(device->fileOpen);
}

TEST(ScriptJobOperations, SendingAStoredMacroLeavesItsFileUnchanged) {
  // The macro download: the file name, then the send whose body opens a file for its comment.
  // The open must go to a temporary file: the reader would create (truncate) a named one.
  ScriptDevice device(0, true);
  const std::u16string macro = u"C:\\macros\\form.prn";
  memcpy(device.settings()->szMacro, macro.c_str(), (macro.size() + 1) * sizeof(char16_t));
  // Four bytes, so that the terminator is copied with the name.
  memcpy(device->pdev.documentName, "Doc", 4);
  JobOperation open{kJobOpOpenFile, 0, 0, 0, nullptr};
  OptionCommand comment = Command("COM\"", kCommandLanguageHpgl2);
  const OptionCommand* commentCell = &comment;
  // The empty HP-GL/2 command keeps the name in the language of the comment before it, so no
  // second switch comes between them.
  OptionCommand hpgl = Command("", kCommandLanguageHpgl2);
  EmitValueOperand documentName{&hpgl, kScriptRegionDevice, kDocumentNameOffset};
  const ScriptInstruction body[] = {Op(kScriptJobOperation, &open), Op(kScriptEmit, &commentCell),
                                    Op(kScriptEmitString, &documentName), kReturn};
  JobOperation name{kJobOpSetFileName, kScriptRegionSettings, kMacroOffset, 0, nullptr};
  // The send names the same settings field as the first operation, which is why the same 38 bytes
  // appear at both ends of the stream.
  JobOperation send{kJobOpSendFile, kScriptRegionSettings, kMacroOffset, 0, body};
  const ScriptInstruction script[] = {Op(kScriptJobOperation, &name),
                                      Op(kScriptJobOperation, &send), kEnd};
  std::string name16 = WideBytes(macro, true);
  // The open inside the body first writes a name record with -1, which takes the file name back,
  // and only then the open record. The data is 15 bytes: 4 for the switch to HP-GL/2, 4 for COM
  // and its quote, 3 for Doc and 4 for the return to PCL, which the send adds before its own
  // record.
  EXPECT_EQ(RunScript(device, script), Header(0, 38) + name16 + Header(0, ULONG(-1)) +
                                           Header(1, 0) + Header(15, 15) +
                                           "\x1b%0BCOM\"Doc\x1b%0A" + Header(5, 38) + name16);
}

// Without the spooler-side module the records would reach the printer as data, so an untagged
// buffer must get none of them.
TEST(ScriptJobOperations, UntaggedOutputCarriesNoRecords) {
  ScriptDevice device(0, false);
  EXPECT_EQ(JobOperationRecords(device, {kJobOpSetFileName, 0, -1, 0, nullptr}), "");
  EXPECT_EQ(JobOperationRecords(device, {kJobOpOpenFile, 0, 0, 0, nullptr}), "");
}

// The stack counts entries and nodes apart: entries are what scripts number, and nodes hold the
// settings, shared through a reference count. Entry 0 means the latest, while 1 and up count from
// the oldest, so with three entries both 0 and 3 give the newest copy.
TEST(SettingsSnapshotStack, EqualCopiesShareOneNode) {
  ScriptDevice device;
  CompleteDevmode* settings = device.settings();
  ASSERT_TRUE(pdlPushSnapshot(device.get(), settings));
  ASSERT_TRUE(pdlPushSnapshot(device.get(), settings));
  SettingsSnapshotStack& stack = device->snapshots;
  EXPECT_EQ(stack.count, 2u);
  ASSERT_NE(stack.head, nullptr);
  EXPECT_EQ(stack.head->next, nullptr);
  EXPECT_EQ(stack.head->referenceCount, 2);
  settings->iCopies = 7;
  ASSERT_TRUE(pdlPushSnapshot(device.get(), settings));
  // The changed settings get a node of their own at the head of the list; the shared one moves to
  // second place and keeps its two references.
  EXPECT_EQ(stack.head->referenceCount, 1);
  EXPECT_EQ(pdlGetSnapshot(device.get(), 0)->iCopies, 7);
  EXPECT_EQ(pdlGetSnapshot(device.get(), 3)->iCopies, 7);
  EXPECT_NE(pdlGetSnapshot(device.get(), 1)->iCopies, 7);
  EXPECT_EQ(pdlGetSnapshot(device.get(), 4), nullptr);

  // Dropping entry 1 moves the later entries down by one, so the next drop of entry 1 removes what
  // was entry 2.
  pdlDropSnapshot(device.get(), 1);  // the shared node stays for entry 2
  EXPECT_EQ(stack.count, 2u);
  EXPECT_EQ(stack.head->next->referenceCount, 1);
  pdlDropSnapshot(device.get(), 1);  // now it goes
  EXPECT_EQ(stack.count, 1u);
  EXPECT_EQ(stack.head->next, nullptr);
  EXPECT_EQ(pdlGetSnapshot(device.get(), 1)->iCopies, 7);
  // A number beyond the last entry is ignored, and so is the drop on the empty stack at the end of
  // the test.
  pdlDropSnapshot(device.get(), 5);  // nothing
  pdlDropSnapshot(device.get(), 0);
  EXPECT_EQ(stack.count, 0u);
  EXPECT_EQ(stack.head, nullptr);
  EXPECT_EQ(pdlGetSnapshot(device.get(), 0), nullptr);
  pdlDropSnapshot(device.get(), 0);
}

// A device reset hands the snapshots of the old device to the new one, with the same numbering and
// the same sharing of nodes.
TEST(SettingsSnapshotStack, GrowsAndIsCopiedAtReset) {
  ScriptDevice oldDevice;
  ScriptDevice newDevice;
  for (LONG i = 0; i < 30; ++i) {
    // The copies value repeats every ten pushes, so an equal copy is rarely the latest one. Ending
    // with ten nodes shows that a push looks through the whole list, not just at its head.
    oldDevice.settings()->iCopies = i % 10;
    ASSERT_TRUE(pdlPushSnapshot(oldDevice.get(), oldDevice.settings()));
  }
  EXPECT_EQ(oldDevice->snapshots.capacity, 50u);
  // The new device has an entry of its own before the copy. The count of 30 rather than 31 shows
  // that copying replaces the stack instead of adding to it.
  ASSERT_TRUE(pdlPushSnapshot(newDevice.get(), newDevice.settings()));
  pdlCopySnapshots(newDevice.get(), oldDevice.get());
  ASSERT_EQ(newDevice->snapshots.count, 30u);
  for (LONG n = 1; n <= 30; ++n)
    EXPECT_EQ(pdlGetSnapshot(newDevice.get(), n)->iCopies, (n - 1) % 10);
  LONG nodes = 0;
  for (SettingsSnapshot* node = newDevice->snapshots.head; node; node = node->next) {
    // Entries 1, 11 and 21, for example, hold equal settings and share a node. The count is 3 and
    // not 6 because the old device's entries are not counted in it.
    EXPECT_EQ(node->referenceCount, 3);
    ++nodes;
  }
  EXPECT_EQ(nodes, 10);
}

// An inch is 720 decipoints, so 7200 tenths. The frame takes the third and fourth numbers of the
// geometry plus one pixel: at 300 dpi (2399 + 1) * 7200 / 300 = 57600, and at 600 dpi (4800 + 1) *
// 12 = 57612. A resolution of 0 gives 0 for its own direction only.
TEST(PictureFrame, DecipointsOfThePrintableArea) {
  struct Case {
    LONG dpiX, dpiY;
    PageGeometry page;
    LONG width, height;  // tenths of a decipoint
  } cases[] = {
      {300, 300, {2550, 3300, 2399, 3199, 75, 50}, 57600, 76800},
      {600, 600, {5100, 6600, 4800, 6400, 150, 100}, 57612, 76812},
      {600, 600, {6600, 5100, 6400, 4800, 100, 150}, 76812, 57612},
      {300, 600, {2550, 6600, 2400, 6400, 75, 100}, 57624, 76812},
      {0, 300, {0, 0, 100, 100, 0, 0}, 0, 2424},
  };
  for (const Case& test : cases) {
    PictureFrame frame = pdlPictureFrameOf(test.dpiX, test.dpiY, test.page);
    EXPECT_EQ(frame.widthTenths, test.width);
    EXPECT_EQ(frame.heightTenths, test.height);
  }
}

TEST(PictureFrame, OpcodeTenWritesTheFrameOfTheRunsGeometry) {
  ScriptDevice device;
  device.settings()->iResolution = 0;  // 300 dpi
  // The fixture derived the geometry from the default settings, so it is replaced here to give
  // known numbers.
  device->pdev.pageGeometry = {2550, 3300, 2399, 3199, 75, 50};
  const ScriptInstruction script[] = {Op(kScriptPictureFrame), kEnd};
  EXPECT_EQ(RunScript(device, script), "\x1b*pxY\x1b*c5760.0x7680.0yT");
  PageGeometry landscape{3300, 2550, 3182, 2450, 59, 50};
  device.Forget();
  // Called directly, the interpreter takes the geometry as an argument, and that one counts, not
  // the device's: (3182 + 1) * 24 = 76392 tenths, written as 7639.2.
  CommandInterpreter(device.get(), script, device.settings(), &landscape);
  EXPECT_EQ(device.Written(), "\x1b*pxY\x1b*c7639.2x5882.4yT");
}

// The evaluator works on a stack: plain numbers are pushed, operators take their operands from the
// top, and the value left on top is the result. A missing operand counts as 0, so kRuleNot on an
// empty stack gives 1.
TEST(KernelRuleEvaluator, Tokens) {
  ScriptDevice device;
  DriverInstance* instance = device.instance();
  CompleteDevmode* a = device.settings();
  CompleteDevmode* b = device.previous();
  // The fixture fills the previous copy with 0xFF bytes; clearing it makes the byte, word and long
  // reads of B all give the same 9.
  memset(b, 0, device->pdev.cbSettings);
  a->iCopies = 5;
  b->iCopies = 9;
  memcpy(a->szMacro, u"ab", 6);
  const auto copies = static_cast<ModelRuleStream>(kCopiesOffset);
  const auto name = static_cast<ModelRuleStream>(offsetof(CompleteDevmode, dm.dmDeviceName));
  // The name is stored as single bytes although the field is wide, because token -32 counts bytes
  // up to a zero byte. kRuleWideLength counts wide characters, as in szMacro above.
  reinterpret_cast<char*>(a->dm.dmDeviceName)[0] = 'x';
  reinterpret_cast<char*>(a->dm.dmDeviceName)[1] = 'y';
  reinterpret_cast<char*>(a->dm.dmDeviceName)[2] = 0;
  // One literal more than the evaluator's stack holds.
  const ModelRuleStream fiftyOne[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                      27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                      40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, kRuleEnd};
  struct Case {
    const char* name;
    std::vector<ModelRuleStream> stream;
    LONG expected;
  } cases[] = {
      {"empty", {kRuleEnd}, 0},
      {"literal", {5, kRuleEnd}, 5},
      {"subtract", {5, 3, kRuleSubtract, kRuleEnd}, 2},
      {"divide", {7, 2, kRuleDivide, kRuleEnd}, 3},
      {"remainder", {7, 2, kRuleRemainder, kRuleEnd}, 1},
      {"divide by 0", {7, 0, kRuleDivide, kRuleEnd}, 0},
      {"greater", {1, 2, kRuleGreater, kRuleEnd}, 0},
      {"not of nothing", {kRuleNot, kRuleEnd}, 1},
      {"setting of A then B",
       {DEVMODE_SETTING(iCopies), kRuleSelectB, DEVMODE_SETTING(iCopies), kRuleSubtract, kRuleEnd},
       -4},
      {"caller value", {kRuleCallerValue, kRuleEnd}, 77},
      {"literal token", {kRuleLiteral, 0xC123, kRuleEnd}, 0xC123},
      {"one", {kRuleOne, kRuleEnd}, 1},
      {"wide length", {kRuleWideLength, DEVMODE_SETTING(szMacro), kRuleEnd}, 2},
      {"long of A", {-30, copies, kRuleEnd}, 5},
      {"long of B", {-26, copies, kRuleEnd}, 9},
      {"byte and word of B", {-24, copies, -25, copies, kRuleAdd, kRuleEnd}, 18},
      {"text length of A", {-32, name, kRuleEnd}, 2},
      {"default record", {-40, copies, kRuleEnd}, instance->defaultSettings->iCopies},
      {"offset beyond the record", {-30, 0x7FFFFFF0, kRuleEnd}, 0},
      {"negative offset", {-28, -8, kRuleEnd}, 0},
      {"store is not a kernel token", {6, kRuleStore, DEVMODE_SETTING(iCopies), 4, kRuleEnd}, 4},
      {"no operator", {3, -23, kRuleEnd}, 0},
      // An operand missing at the end: the operator reads 0, the end is not passed over.
      {"long of A without its offset", {3, -30, kRuleEnd}, 0},
      {"text length without its offset", {3, -32, kRuleEnd}, 0},
      {"store without its offset", {3, 4, -36, kRuleEnd}, 3},
      {"store token without its operand", {3, 4, kRuleStore, kRuleEnd}, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The stream alone in its block, so that a read past its end shows.
    std::unique_ptr<ModelRuleStream[]> stream(new ModelRuleStream[test.stream.size()]);
    std::copy(test.stream.begin(), test.stream.end(), stream.get());
    // The 77 is the caller value that kRuleCallerValue pushes; in a script run the page counter
    // takes its place.
    EXPECT_EQ(pdlEvaluateExpression(instance, stream.get(), a, b, 77), test.expected);
  }
  // None of the streams above may have changed record A, not even the one with kRuleStore.
  EXPECT_EQ(a->iCopies, 5);
  // The stack keeps 50 values and drops further ones, so the result is the fiftieth literal and
  // not the last.
  EXPECT_EQ(pdlEvaluateExpression(instance, fiftyOne, a, b, 0), 50);
  // A missing rule counts as one that holds.
  EXPECT_EQ(pdlEvaluateExpression(instance, nullptr, a, b, 0), 1);

  // Stores into record A, bounded by the record.
  const ModelRuleStream stores[] = {0x1234, -36, copies,     0x77, -34,     copies,
                                    0x5,    -36, 0x7FFFFFF0, 1,    kRuleEnd};
  // Each store takes its value off the stack. Token -36 writes 0x1234, then -34 replaces only the
  // low byte with 0x77, which makes 0x1277. The third store points beyond the record and is
  // dropped, and the final literal 1 is the result.
  EXPECT_EQ(pdlEvaluateExpression(instance, stores, a, b, 0), 1);
  EXPECT_EQ(a->iCopies, 0x1277);
  EXPECT_EQ(b->iCopies, 9);
}

// The kind is the index callers use: 0 job start, 1 job end, 2 page start, 3 page end and 4 the
// remaining set. Another kind gives null.
TEST(CommandSequences, SetsOfTheModelAndOfTheFontDownloadRecord) {
  std::unique_ptr<ModelDescriptor> descriptor = CopyOfDescriptor(0);
  // The five sets have equal contents, so only their addresses tell them apart, and the comparison
  // below is one of pointers.
  const ScriptInstruction sets[5][1] = {{kEnd}, {kEnd}, {kEnd}, {kEnd}, {kEnd}};
  descriptor->jobStartCommands = sets[0];
  descriptor->jobEndCommands = sets[1];
  descriptor->pageStartCommands = sets[2];
  descriptor->pageEndCommands = sets[3];
  descriptor->commandSet4 = sets[4];
  // The device gets a bare pointer to the descriptor. Being declared later, it is destroyed first,
  // so the descriptor outlives it.
  ScriptDevice device(0, false, descriptor.get());
  for (LONG kind = 0; kind < 5; ++kind)
    EXPECT_EQ(GetCommandSequence(device.instance(), kind), sets[kind]);
  EXPECT_EQ(GetCommandSequence(device.instance(), 5), nullptr);
  EXPECT_EQ(GetCommandSequence(device.instance(), -1), nullptr);
  // The model has no font download record for either number, and the lookup answers with null for
  // both.
  EXPECT_EQ(GetFontCommandSequence(device.instance(), 7), nullptr);
  EXPECT_EQ(GetFontCommandSequence(device.instance(), -1), nullptr);
}

}  // namespace
