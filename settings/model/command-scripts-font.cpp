// The soft-font download scripts (font sets 0-6), the font sequence table, the font alias groups
// and the font download record (model field 56). iSoftFontDest above 1 sends the font to the
// printer's file system; otherwise it is made a permanent font in the printer's memory.
#include "settings/model/command-scripts-private.h"

using namespace command_scripts;

namespace {

constexpr SettingOffset kFontDest = RUNTIME_SETTING(iSoftFontDest);
constexpr SettingOffset kFontId = RUNTIME_SETTING(iSoftFontID);
constexpr SettingOffset kFontSize = RUNTIME_SETTING(iSoftFontSize);
constexpr Variable kFontName = SettingVariable(RUNTIME_SETTING(szFontName));

constexpr auto& kToFileSystem = kIsAbove<kFontDest, 1>;

// Set 0: job start while a font is downloaded.
constexpr CommandSequence kFontJobStart[] = {
    kEmitUniversalExit,
    kModuleEvent<kScriptEventModule, 0>,
    kReturn,
};
constexpr CommandSequence kFontSet0[] = {kCall<kFontJobStart>, kEnd};

// Set 1: the font header.
constexpr CommandSequence kHeaderToFileSystem[] = {
    kEmitPjl<"@PJL FSMKDIR NAME=\"0:\\pcl\\fonts\"\r\n">,
    kEmitNoLanguage,
    kEmitPcl<"">,
    kJobOperation<kJobOpSetFileName, kNoName, -1>,
    kJobOperation<kJobOpOpenFile>,
    kReturn,
};
constexpr CommandSequence kHeaderToMemory[] = {
    kEmitPclParameter<"*cD", kFontId>,
    kEmitPcl<"\x1b*c2F">,
    kEmitPclParameter<"*cD", kFontId>,
    kReturn,
};
constexpr CommandSequence kFontSet1[] = {
    kBranch<kToFileSystem, kHeaderToFileSystem, kHeaderToMemory>,
    kEmitPclParameter<")sW", kFontSize>,
    kEnd,
};

// Sets 2 and 5 in memory: the font made permanent.
constexpr CommandSequence kMakePermanent[] = {
    kEmitPclParameter<"*cD", kFontId>,
    kEmitPcl<"\x1b*c5F">,
    kReturn,
};

// Set 2: after the header.
constexpr CommandSequence kFontSet2[] = {
    kBranch<kToFileSystem, kEmptyCommandSequence, kMakePermanent>,
    kEnd,
};

// Set 3: each character.
constexpr CommandSequence kFontSet3[] = {
    kEmitPclParameter<"*cE", RUNTIME_SETTING(iSoftFontChar)>,
    kEmitPclParameter<"(sW", kFontSize>,
    kEnd,
};

constexpr CommandSequence kFontSet4[] = {kEnd};

// Set 5: page end while a font is downloaded; to the file system the kept font file is sent
// with the size and name of a PJL file download.
constexpr CommandSequence kEmptyBody[] = {kEnd};
constexpr CommandSequence kDownloadToFileSystem[] = {
    kJobOperation<kJobOpCloseFile>,
    kEmitNoLanguage,
    kEmitPjl<"@PJL FSDOWNLOAD FORMAT:BINARY SIZE=">,
    kJobOperation<kJobOpKeptFileSize, kNoName, -1>,
    kEmitNoLanguage,
    kEmitPcl<" NAME=\"0:\\pcl\\fonts\\">,
    kEmitString<kCommandLanguagePcl, kFontName>,
    kEmitPcl<"\"\r\n">,
    kJobOperation<kJobOpSendSnapshot, kNoName, -1, kEmptyBody>,
    kEmitClosingUniversalExit,
    kEmitNoLanguage,
    kEmitPjl<"">,
    kReturn,
};
constexpr CommandSequence kFontSet5[] = {
    kBranch<kToFileSystem, kDownloadToFileSystem, kMakePermanent>,
    kEnd,
};

// Set 6: end of the font job.
constexpr CommandSequence kResetPrinter[] = {kEmitPcl<"\x1b"
                                                      "E">,
                                             kReturn};
constexpr ModelRuleStream kToMemory[] = {kFontDest, 1, kRuleLessOrEqual, kRuleEnd};
constexpr CommandSequence kDeleteFromFileSystem[] = {
    kEmitPjl<"@PJL FSDELETE NAME=\"0:\\pcl\\fonts\\">,
    kEmitString<kCommandLanguagePjl, kFontName>,
    kEmitPjl<"\"\r\n">,
    kEmitUniversalExit,
    kEmitPjl<"@PJL COMMENT ">,
    kReturn,
};
constexpr CommandSequence kMakeTemporary[] = {
    kEmitPclParameter<"*cD", kFontId>,
    kEmitPcl<"\x1b*c2F">,
    kReturn,
};
constexpr CommandSequence kFontSet6[] = {
    kEmitPjl<"">,
    kWhen<kToMemory, kResetPrinter>,
    kBranch<kToFileSystem, kDeleteFromFileSystem, kMakeTemporary>,
    kEnd,
};

constexpr FontSequenceTable kFontSequences = {
    200, 2,     1, {kFontSet0, kFontSet1, kFontSet2, kFontSet3, kFontSet4, kFontSet5, kFontSet6},
    0,   27000,
};

// The font families of the alias groups.
constexpr ULONG_PTR kFamilyRoman = 0x10;
constexpr ULONG_PTR kFamilySwiss = 0x20;
constexpr ULONG_PTR kFamilyModern = 0x30;
constexpr ULONG_PTR kFamilyScript = 0x40;
constexpr ULONG_PTR kFamilyDecorative = 0x50;

}  // namespace

// Each group is the printer's resident font name, then the face names that map to it.
constinit const FontAliasNameList kFontAliasNameList = {
    {1, 2},
    {
        // 0
        "Albertus Xb (W1)",
        "Albertus Extra Bold",
        "Albertus Xb",
        // 3
        "Albertus (W1)",
        "Albertus Medium",
        "Albertus",
        // 6
        "Antique Olv (W1)",
        "Antique Olive",
        "Antique Olv",
        // 9
        "Arial (W1)",
        "Arial",
        "Helvetica",
        "Helv",
        "MS Sans Serif",
        "Arial (WN)",
        "Arial (US)",
        // 16
        "CG Omega (W1)",
        "CG Omega",
        "Omega",
        // 19
        "CG Times (W1)",
        "CG Times",
        "Times New Roman PS",
        // 22
        "Clarendon Cd (W1)",
        "Clarendon Condensed",
        "Clarendon Cd",
        // 25
        "Coronet (W1)",
        "Coronet",
        "CG Coronet",
        // 28
        "Courier (W1)",
        "Courier New",
        "Courier",
        "Courier (WN)",
        "Courier (US)",
        // 33
        "Garamond (W1)",
        "Garamond Antiqua",
        "Garamond",
        // 36
        "Letter Gothic (W1)",
        "Letter Gothic",
        "LetterGothic",
        // 39
        "LinePrinter",
        "Line Printer",
        "Lineprinter",
        // 42
        "Marigold (W1)",
        "Marigold",
        // 44
        "Symbol (AS)",
        "Symbol",
        // 46
        "Times New (W1)",
        "Times New Roman",
        "Times New (W1)",
        "Times New Roman",
        "Tms Rmn",
        "MS Serif",
        "Times Roman",
        "Times New",
        "Times",
        "TmsRmn",
        "Times New (WN)",
        "Times New (US)",
        // 58
        "Univers Cd (W1)",
        "Univers Condensed",
        "Univers Cd",
        "Univers Medium Condensed",
        // 62
        "Univers (W1)",
        "Univers",
        "Univers Medium",
        "Univers (WN)",
        "Univers (US)",
        // 67
        "Wingdings (L$)",
        "Wingdings",
        "Wingding",
        "WingDings",
        "Wingdings (WN)",
        "Wingdings (US)",
    },
};

namespace {

// The group whose names are the entries first to first + further of the name list; the second
// pointer marks the entry after the group.
constexpr FontAliasGroup Group(ULONG_PTR family, int first, int further) {
  return {family, static_cast<ULONG_PTR>(further), &kFontAliasNameList.names[first],
          &kFontAliasNameList.names[first + further + 1]};
}

constexpr int kFontAliasGroupCount = 18;
constexpr FontAliasGroup kFontAliasGroups[kFontAliasGroupCount] = {
    Group(kFamilySwiss, 0, 2),        // Albertus Xb (W1)
    Group(kFamilySwiss, 3, 2),        // Albertus (W1)
    Group(kFamilySwiss, 6, 2),        // Antique Olv (W1)
    Group(kFamilySwiss, 9, 6),        // Arial (W1)
    Group(kFamilySwiss, 16, 2),       // CG Omega (W1)
    Group(kFamilyRoman, 19, 2),       // CG Times (W1)
    Group(kFamilyRoman, 22, 2),       // Clarendon Cd (W1)
    Group(kFamilyScript, 25, 2),      // Coronet (W1)
    Group(kFamilyModern, 28, 4),      // Courier (W1)
    Group(kFamilyRoman, 33, 2),       // Garamond (W1)
    Group(kFamilyModern, 36, 2),      // Letter Gothic (W1)
    Group(kFamilyModern, 39, 2),      // LinePrinter
    Group(kFamilyScript, 42, 1),      // Marigold (W1)
    Group(kFamilyDecorative, 44, 1),  // Symbol (AS)
    Group(kFamilyRoman, 46, 11),      // Times New (W1)
    Group(kFamilySwiss, 58, 3),       // Univers Cd (W1)
    Group(kFamilySwiss, 62, 4),       // Univers (W1)
    Group(kFamilyDecorative, 67, 5),  // Wingdings (L$)
};

}  // namespace

constinit const FontDownloadRecord kFontDownloadRecord = {
    kFontDownloadRecordKind,
    kFontDownloadRecordSize,
    101,
    46,
    10,
    32767,
    "Courier",
    kFontAliasGroupCount,
    kFontAliasGroups,
    &kFontSequences,
    0,
    0,
};
