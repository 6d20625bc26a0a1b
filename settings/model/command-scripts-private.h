// The building blocks of the model's printer-command scripts: option commands written as their
// quoted text, rules over the settings, and instructions with their operand records, all constant
// data. Each block is a variable template, so that a script reads as the list of its steps and
// every record it points to exists once.
#ifndef VELMAR_SETTINGS_MODEL_COMMAND_SCRIPTS_PRIVATE_H
#define VELMAR_SETTINGS_MODEL_COMMAND_SCRIPTS_PRIVATE_H

#include <windows.h>

#include <array>
#include <cstddef>
#include <iterator>

#include "settings/model/model-tables-private.h"
#include "shared/command-script.h"
#include "shared/complete-devmode.h"
#include "shared/core-pdev.h"

// The sequence sets of the model data.
extern const CommandSequence kJobStartCommands[];
extern const CommandSequence kJobEndCommands[];
extern const CommandSequence kCommandSet4[];
extern const CommandSequence kPageStartCommands[];
extern const CommandSequence kPageEndCommands[];
extern const FontDownloadRecord kFontDownloadRecord;
// The font alias name list, behind the two words that the PCL model record points to.
constexpr int kFontAliasNameCount = 73;
struct FontAliasNameList {
  ULONG_PTR prefix[2];
  const char* names[kFontAliasNameCount];
};
extern const FontAliasNameList kFontAliasNameList;
extern const PclModelRecord kPclModelRecord;
extern const RenderingRecord kRenderingRecords[kResolutionCount];

// Sequences shared by the job and the page scripts.
extern const CommandSequence kDocumentComment[];
extern const CommandSequence kMacroFileBody[];
extern const CommandSequence kSendStoredMacro[];

namespace command_scripts {

// A command's text as a template argument; its bytes live in the template parameter object.
template <size_t N>
struct Text {
  BYTE bytes[N];
  consteval Text(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<BYTE>(text[i]);
  }
};

// The command writing `T` (without its terminating NUL) in language `L`.
template <Text T, ULONG L>
inline constexpr OptionCommand kCommand = {0, T.bytes, sizeof(T.bytes) - 1, L};
template <Text T>
inline constexpr OptionCommand kPjl = kCommand<T, kCommandLanguagePjl>;
template <Text T>
inline constexpr OptionCommand kPcl = kCommand<T, kCommandLanguagePcl>;
template <Text T>
inline constexpr OptionCommand kHpgl = kCommand<T, kCommandLanguageHpgl2>;

// A variable of an operand record.
struct Variable {
  LONG region;
  LONG offset;
};
// The variable of a setting, by its SettingOffset.
constexpr Variable SettingVariable(SettingOffset setting) {
  LONG offset = setting & kSettingOffsetMask;
  switch (setting & kSettingRegionMask) {
    case kSettingPrinterPart:
      return {kScriptRegionPrinterPart, offset};
    case kSettingRuntimePart:
      return {kScriptRegionRuntimePart, offset};
    default:
      return {kScriptRegionSettings, offset};
  }
}
// The device record's narrow copy of the document name.
inline constexpr Variable kDocumentName = {kScriptRegionDevice, offsetof(CorePdev, documentName)};
// No variable: a job operation with a negative offset writes no string.
inline constexpr Variable kNoName = {kScriptRegionDevice, -1};

// Rules: arrays of rule tokens (or std::array for the generated ones), evaluated over the job's
// settings (record A), the previous page's settings (record B) and the page counter (the caller
// value).
template <size_t N>
using Rule = std::array<ModelRuleStream, N>;

// Record A's setting compared with a value.
template <SettingOffset S, LONG V>
inline constexpr Rule<4> kIs = {S, V, kRuleEqual, kRuleEnd};
template <SettingOffset S, LONG V>
inline constexpr Rule<4> kIsAbove = {S, V, kRuleGreater, kRuleEnd};

// Whether record A's setting is one of the values.
template <SettingOffset S, LONG... V>
constexpr Rule<sizeof...(V) * 4> IsOneOfRule() {
  constexpr LONG values[] = {V...};
  Rule<sizeof...(V) * 4> rule{};
  size_t at = 0;
  for (size_t i = 0; i < sizeof...(V); ++i) {
    rule[at++] = S;
    rule[at++] = values[i];
    rule[at++] = kRuleEqual;
    if (i > 0) rule[at++] = kRuleOr;
  }
  rule[at] = kRuleEnd;
  return rule;
}
template <SettingOffset S, LONG... V>
inline constexpr auto kIsOneOf = IsOneOfRule<S, V...>();

// Whether any of the settings differs between record A and record B.
template <SettingOffset... S>
constexpr Rule<sizeof...(S) * 6> ChangedRule() {
  constexpr SettingOffset settings[] = {S...};
  Rule<sizeof...(S) * 6> rule{};
  size_t at = 0;
  for (size_t i = 0; i < sizeof...(S); ++i) {
    rule[at++] = kRuleSelectA;
    rule[at++] = settings[i];
    rule[at++] = kRuleSelectB;
    rule[at++] = settings[i];
    rule[at++] = kRuleNotEqual;
    if (i > 0) rule[at++] = kRuleOr;
  }
  rule[at] = kRuleEnd;
  return rule;
}
template <SettingOffset... S>
inline constexpr auto kChanged = ChangedRule<S...>();

// The first page of the job: the page counter is 0.
inline constexpr Rule<4> kFirstPage = {kRuleCallerValue, 0, kRuleEqual, kRuleEnd};

// Instructions.
template <const auto& Rule, const auto& Then, const auto& Else>
inline constexpr BranchOperand kBranchOperand = {std::data(Rule), Then, Else};
// Runs `Then` when the rule holds, else `Else`; both end with kReturn.
template <const auto& Rule, const auto& Then, const auto& Else>
inline constexpr ScriptInstruction kBranch = {kScriptBranch,
                                              {.branch = &kBranchOperand<Rule, Then, Else>}};
// Runs `Then` when the rule holds.
template <const auto& Rule, const auto& Then>
inline constexpr ScriptInstruction kWhen = kBranch<Rule, Then, kEmptyCommandSequence>;

template <ULONG Module, ULONG Event>
inline constexpr ModuleEventOperand kModuleEventOperand = {1, Module, Event};
template <ULONG Module, ULONG Event>
inline constexpr ScriptInstruction kModuleEvent = {
    kScriptModuleEvent, {.moduleEvent = &kModuleEventOperand<Module, Event>}};

template <const OptionCommand& C>
inline constexpr const OptionCommand* kCommandCell = &C;
// Writes one command.
template <const OptionCommand& C>
inline constexpr ScriptInstruction kEmitCommand = {kScriptEmit, {.command = &kCommandCell<C>}};
template <Text T>
inline constexpr ScriptInstruction kEmitPjl = kEmitCommand<kPjl<T>>;
template <Text T>
inline constexpr ScriptInstruction kEmitPcl = kEmitCommand<kPcl<T>>;
template <Text T>
inline constexpr ScriptInstruction kEmitHpgl = kEmitCommand<kHpgl<T>>;
// An empty command in language 0: selects no language.
inline constexpr ScriptInstruction kEmitNoLanguage =
    kEmitCommand<kCommand<"", kCommandLanguageNone>>;

template <const auto& Table, SettingOffset S>
inline constexpr EmitIndexedOperand kEmitIndexedOperand = {
    Table, SettingVariable(S).region, SettingVariable(S).offset,
    static_cast<ULONG>(sizeof(Table) / sizeof(Table[0]))};
// Writes the entry of `Table` for the setting's value.
template <const auto& Table, SettingOffset S>
inline constexpr ScriptInstruction kEmitBy = {kScriptEmitIndexed,
                                              {.emitIndexed = &kEmitIndexedOperand<Table, S>}};

template <const OptionCommand& C, Variable V>
inline constexpr EmitValueOperand kEmitValueOperand = {&C, V.region, V.offset};
// Writes the setting's value in decimal in language `L`.
template <ULONG L, SettingOffset S>
inline constexpr ScriptInstruction kEmitNumber = {
    kScriptEmitNumber, {.emitValue = &kEmitValueOperand<kCommand<"", L>, SettingVariable(S)>}};
// Writes the NUL-terminated 8-bit string of the variable in language `L`.
template <ULONG L, Variable V>
inline constexpr ScriptInstruction kEmitString = {
    kScriptEmitString, {.emitValue = &kEmitValueOperand<kCommand<"", L>, V>}};
// Writes ESC, the first two bytes of `T`, the setting's value (nothing for 0) and `T`'s third
// byte, in PCL.
template <Text T, SettingOffset S>
inline constexpr ScriptInstruction kEmitPclParameter = {
    kScriptEmitPclParameter, {.emitValue = &kEmitValueOperand<kPcl<T>, SettingVariable(S)>}};

inline constexpr ScriptInstruction kPictureFrame = {kScriptPictureFrame, {0}};

template <ULONG Event>
inline constexpr HostEventOperand kHostEventOperand = {0, Event, 0};
template <ULONG Event>
inline constexpr ScriptInstruction kHostEvent = {kScriptHostEvent,
                                                 {.hostEvent = &kHostEventOperand<Event>}};

template <ULONG Type, Variable V, LONG Parameter, const CommandSequence* Body>
inline constexpr JobOperation kJobOperationRecord = {Type, V.region, V.offset, Parameter, Body};
template <ULONG Type, Variable V = kNoName, LONG Parameter = 0,
          const CommandSequence* Body = nullptr>
inline constexpr ScriptInstruction kJobOperation = {
    kScriptJobOperation, {.jobOperation = &kJobOperationRecord<Type, V, Parameter, Body>}};
// Sets the parameter as stream option 11, 12 or 13 or as the stream level.
template <ULONG Type, LONG Parameter>
inline constexpr ScriptInstruction kSetStreamValue = kJobOperation<Type, kNoName, Parameter>;

template <const CommandSequence* Sequence>
inline constexpr ScriptInstruction kCall = {kScriptCall, {.sequence = Sequence}};

inline constexpr ScriptInstruction kReturn = {kScriptReturn, {0}};
inline constexpr ScriptInstruction kEnd = {kScriptEnd, {0}};

// The universal exit of PJL, which also begins every job.
inline constexpr ScriptInstruction kEmitUniversalExit = kEmitPjl<"\x1b%-12345X">;
// The universal exit that ends the current language: written as it stands in language 0, since
// switching from PCL to PJL first would write the same exit once more.
inline constexpr ScriptInstruction kEmitClosingUniversalExit =
    kEmitCommand<kCommand<"\x1b%-12345X", kCommandLanguageNone>>;

// The copy count goes into the job header, and the printer makes one copy of each page, when
// the job is printed as one set of copies: not for transparencies (paper mode 4) or JobType 8;
// for JobType 1, collation, Duplex 3, stapling or any paper mode 1-9.
inline constexpr ModelRuleStream kCopiesInJobHeader[] = {DEVMODE_SETTING(iPaperMode),
                                                         4,
                                                         kRuleNotEqual,
                                                         DEVMODE_SETTING(JobType),
                                                         8,
                                                         kRuleNotEqual,
                                                         kRuleAnd,
                                                         DEVMODE_SETTING(JobType),
                                                         1,
                                                         kRuleEqual,
                                                         DEVMODE_SETTING(iCollate),
                                                         1,
                                                         kRuleEqual,
                                                         kRuleOr,
                                                         DEVMODE_SETTING(Duplex),
                                                         3,
                                                         kRuleEqual,
                                                         kRuleOr,
                                                         DEVMODE_SETTING(iStaple),
                                                         0,
                                                         kRuleNotEqual,
                                                         kRuleOr,
                                                         DEVMODE_SETTING(iPaperMode),
                                                         0,
                                                         kRuleGreater,
                                                         DEVMODE_SETTING(iPaperMode),
                                                         9,
                                                         kRuleLessOrEqual,
                                                         kRuleAnd,
                                                         kRuleOr,
                                                         kRuleAnd,
                                                         kRuleEnd};

// The module whose events the job scripts raise.
constexpr ULONG kScriptEventModule = 5151;

}  // namespace command_scripts

#endif
