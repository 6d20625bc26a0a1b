// The job scripts: the PJL job header with its option settings and the stored-macro download
// (set 0), the job end (set 1), set 4, and the body that sends a macro file.
#include "settings/model/command-scripts-private.h"

using namespace command_scripts;

// The document's comment at the head of a macro file: COM"<document> (<dpi> dpi)".
namespace {
constexpr OptionCommand kDpiText[] = {kHpgl<"300">, kHpgl<"600">};
}
constinit const CommandSequence kDocumentComment[] = {
    kEmitHpgl<"COM\"">,   kEmitString<kCommandLanguageHpgl2, kDocumentName>,
    kEmitHpgl<" (">,      kEmitBy<kDpiText, DEVMODE_SETTING(iResolution)>,
    kEmitHpgl<" dpi)\"">, kReturn,
};

// Run while a macro file is sent: opens the file and writes the document's comment.
constinit const CommandSequence kMacroFileBody[] = {
    kSetStreamValue<kJobOpSetStreamOption13, 0>,
    kJobOperation<kJobOpOpenFile>,
    kCall<kDocumentComment>,
    kEnd,
};

// Sends the file named by szMacro as the macro iMacroID: the macro's definition is opened, the
// file sent, the definition closed; the caller then says what becomes of the macro.
constinit const CommandSequence kSendStoredMacro[] = {
    kEmitPclParameter<"&fY", DEVMODE_SETTING(iMacroID)>,
    kEmitPcl<"\x1b&f0X">,
    kJobOperation<kJobOpSetFileName, SettingVariable(DEVMODE_SETTING(szMacro))>,
    kJobOperation<kJobOpSendFile, SettingVariable(DEVMODE_SETTING(szMacro)), 0, kMacroFileBody>,
    kEmitPcl<"\x1b&f1X">,
    kReturn,
};

namespace {

constexpr SettingOffset kMacroMode = DEVMODE_SETTING(iMacroMode);
constexpr SettingOffset kPaperMode = DEVMODE_SETTING(iPaperMode);
constexpr SettingOffset kStaple = DEVMODE_SETTING(iStaple);
constexpr SettingOffset kPunch = DEVMODE_SETTING(iPunch);
constexpr SettingOffset kResolution = DEVMODE_SETTING(iResolution);

// Option command tables of the job header.
constexpr OptionCommand kOrientationJob[] = {
    kPjl<"@PJL SET ORIENTATION=PORTRAIT\r\n">,
    kPjl<"@PJL SET ORIENTATION=LANDSCAPE\r\n">,
};
constexpr OptionCommand kDuplexJob[] = {
    kPjl<"@PJL SET DUPLEX=OFF\r\n">,
    kPjl<"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n">,
    kPjl<"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n">,
};
constexpr OptionCommand kSmoothing[] = {
    kPjl<"@PJL SET SMOOTHING=ON\r\n">,
    kPjl<"@PJL SET SMOOTHING=OFF\r\n">,
};
constexpr OptionCommand kResolutionJob[] = {
    kPjl<"@PJL SET RESOLUTION=300\r\n">,
    kPjl<"@PJL SET RESOLUTION=600\r\n">,
};
constexpr OptionCommand kEdgeToEdgeJob[] = {
    kPjl<"@PJL SET EDGETOEDGE=NO\r\n">,
    kPjl<"@PJL SET EDGETOEDGE=YES\r\n">,
};
constexpr OptionCommand kStapleJob[] = {
    kPjl<"@PJL SET STAPLE=OFF\r\n">,
    kPjl<"@PJL SET STAPLE=LEFTTOPSLANTPORT\r\n">,
    kPjl<"@PJL SET STAPLE=RIGHTTOPSLANTPORT\r\n">,
    kPjl<"@PJL SET STAPLE=LEFTTOP\r\n">,
    kPjl<"@PJL SET STAPLE=RIGHTTOP\r\n">,
    kPjl<"@PJL SET STAPLE=TOP2PORT\r\n">,
    kPjl<"@PJL SET STAPLE=LEFT2PORT\r\n">,
    kPjl<"@PJL SET STAPLE=RIGHT2PORT\r\n">,
    kPjl<"@PJL SET STAPLE=BOOKLET\r\n">,
    kPjl<"@PJL SET STAPLE=BOOKLET\r\n">,
};
constexpr OptionCommand kPunchJob[] = {
    kPjl<"@PJL SET PUNCH=OFF\r\n">,       kPjl<"@PJL SET PUNCH=LEFTPORT\r\n">,
    kPjl<"@PJL SET PUNCH=TOPPORT\r\n">,   kPjl<"@PJL SET PUNCH=RIGHTPORT\r\n">,
    kPjl<"@PJL SET PUNCH=LEFTPORT\r\n">,  kPjl<"@PJL SET PUNCH=TOPPORT\r\n">,
    kPjl<"@PJL SET PUNCH=RIGHTPORT\r\n">, kPjl<"@PJL SET PUNCH=LEFTPORT\r\n">,
    kPjl<"@PJL SET PUNCH=TOPPORT\r\n">,   kPjl<"@PJL SET PUNCH=RIGHTPORT\r\n">,
    kPjl<"@PJL SET PUNCH=LEFTPORT\r\n">,  kPjl<"@PJL SET PUNCH=TOPPORT\r\n">,
    kPjl<"@PJL SET PUNCH=RIGHTPORT\r\n">,
};
// The hole kind by iPunch, for each punch unit; the other values write nothing.
constexpr OptionCommand kNoHoleKind = kPjl<"">;
constexpr OptionCommand kUs2 = kPjl<"@PJL SET PUNCHHOLE=US2\r\n">;
constexpr OptionCommand kUs3 = kPjl<"@PJL SET PUNCHHOLE=US3\r\n">;
constexpr OptionCommand kJp2 = kPjl<"@PJL SET PUNCHHOLE=JP2\r\n">;
constexpr OptionCommand kEu4 = kPjl<"@PJL SET PUNCHHOLE=EU4\r\n">;
constexpr OptionCommand kNeu4 = kPjl<"@PJL SET PUNCHHOLE=NEU4\r\n">;
constexpr OptionCommand kMulti = kPjl<"@PJL SET PUNCHHOLE=MULTI\r\n">;
constexpr OptionCommand kPunchHoleUnit1[] = {
    kNoHoleKind, kUs2, kUs2, kUs2, kUs3, kUs3, kUs3,
};
constexpr OptionCommand kPunchHoleUnit2[] = {
    kNoHoleKind, kJp2, kJp2, kJp2, kNoHoleKind, kNoHoleKind, kNoHoleKind, kEu4, kEu4, kEu4,
};
constexpr OptionCommand kPunchHoleUnit5[] = {
    kNoHoleKind, kNoHoleKind, kNoHoleKind, kNoHoleKind, kNoHoleKind,
    kNoHoleKind, kNoHoleKind, kNeu4,       kNeu4,       kNeu4,
};
constexpr OptionCommand kPunchHoleMultiUnit[] = {
    kNoHoleKind, kNoHoleKind, kNoHoleKind, kNoHoleKind, kNoHoleKind, kNoHoleKind, kNoHoleKind,
    kNoHoleKind, kNoHoleKind, kNoHoleKind, kMulti,      kMulti,      kMulti,
};
constexpr OptionCommand kFold[] = {
    kPjl<"@PJL SET FOLD=OFF\r\n">,
    kPjl<"@PJL SET FOLD=ZRIGHT\r\n">,
    kPjl<"@PJL SET FOLD=ZLEFT\r\n">,
    kPjl<"@PJL SET FOLD=ZBOTTOM\r\n">,
};
constexpr OptionCommand kOutputBin[] = {
    kPjl<"">,
    kPjl<"@PJL SET OUTBIN=FINISHERPROOF\r\n">,
    kPjl<"@PJL SET OUTBIN=FINISHERSHIFT\r\n">,
    kPjl<"@PJL SET OUTBIN=FINISHERBOOKLET\r\n">,
    kPjl<"@PJL SET OUTBIN=FINISHERSHIFT\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN1\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN2\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN3\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN4\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN5\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN6\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN7\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN8\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN9\r\n">,
    kPjl<"@PJL SET OUTBIN=OPTIONALOUTPUTBIN10\r\n">,
};
constexpr OptionCommand kAutoTrayChangeOff = kPjl<"@PJL SET AUTOTRAYCHANGE=OFF\r\n">;
constexpr OptionCommand kAutoTrayChange[] = {
    kPjl<"@PJL SET AUTOTRAYCHANGE=ON\r\n">,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
    kAutoTrayChangeOff,
};
constexpr OptionCommand kJobOffset[] = {
    kPjl<"@PJL SET JOBOFFSET=OFF\r\n">,
    kPjl<"@PJL SET JOBOFFSET=SHIFT\r\n">,
    kPjl<"@PJL SET JOBOFFSET=ROTATE\r\n">,
};
constexpr OptionCommand kEconomode[] = {
    kPjl<"@PJL SET ECONOMODE=ON\r\n">,
    kPjl<"@PJL SET ECONOMODE=OFF\r\n">,
};

// The tab settings.
constexpr CommandSequence kTabRight[] = {kEmitPjl<"@PJL SET TABPOSITION=RIGHT\r\n">, kReturn};
constexpr CommandSequence kTabOff[] = {kEmitPjl<"@PJL SET TABPOSITION=OFF\r\n">, kReturn};
constexpr CommandSequence kTabShiftOn[] = {kEmitPjl<"@PJL SET TABSTOCKSHIFTPRINT=ON\r\n">, kReturn};
constexpr CommandSequence kTabShiftOff[] = {kEmitPjl<"@PJL SET TABSTOCKSHIFTPRINT=OFF\r\n">,
                                            kReturn};

// The hole kind by the punch units installed.
constexpr CommandSequence kHoleKindUnit1[] = {kEmitBy<kPunchHoleUnit1, kPunch>, kReturn};
constexpr CommandSequence kHoleKindUnit2[] = {kEmitBy<kPunchHoleUnit2, kPunch>, kReturn};
constexpr CommandSequence kHoleKindUnit5[] = {kEmitBy<kPunchHoleUnit5, kPunch>, kReturn};
constexpr CommandSequence kHoleKindMultiUnit[] = {kEmitBy<kPunchHoleMultiUnit, kPunch>, kReturn};

// The copy count in the job header (kCopiesInJobHeader).
constexpr CommandSequence kQuantity[] = {
    kEmitPjl<"@PJL SET QTY=">,
    kEmitNumber<kCommandLanguagePjl, DEVMODE_SETTING(iCopies)>,
    kEmitPjl<"\r\n">,
    kReturn,
};

// The tray change by the source field of the paper mode (none for modes 2 and 7).
template <SettingOffset Source>
constexpr CommandSequence kTrayChangeBy[] = {kEmitBy<kAutoTrayChange, Source>, kReturn};

// Plain paper when the media field of the paper mode is 0 (never for modes 4 and 9).
constexpr CommandSequence kPlainMedia[] = {kEmitPjl<"@PJL SET MEDIATYPE = PLAINORRECYCLED\r\n">,
                                           kReturn};
template <SettingOffset Media>
constexpr CommandSequence kPlainMediaWhenZero[] = {kWhen<kIs<Media, 0>, kPlainMedia>, kReturn};

// The job header.
constexpr CommandSequence kJobHeader[] = {
    kHostEvent<2722>,
    kEmitUniversalExit,
    kEmitPjl<"@PJL COMMENT QPJL,WINNT4.0,PCL5E,1.3.0.0,GRAYSCALE\r\n">,
    kEmitPjl<"@PJL COMMENT OTHER=\"03000101000000000001000100000000\"\r\n">,
    kModuleEvent<kScriptEventModule, 0>,
    kEmitPjl<"@PJL SET HOSTCHARSET=\"iso-8859-1\"\r\n">,
    kEmitPjl<"@PJL SET DISPCHARSET=\"iso-8859-1\"\r\n">,
    kBranch<kIs<DEVMODE_SETTING(TabPosition), 1>, kTabRight, kTabOff>,
    kBranch<kIs<DEVMODE_SETTING(TabstockShift), 1>, kTabShiftOn, kTabShiftOff>,
    kEmitBy<kOrientationJob, DEVMODE_SETTING(iOrientation)>,
    kEmitBy<kDuplexJob, DEVMODE_SETTING(iDuplex)>,
    kEmitBy<kSmoothing, DEVMODE_SETTING(iETech)>,
    kEmitBy<kResolutionJob, kResolution>,
    kEmitPjl<"@PJL SET BITSPERDOT=1\r\n">,
    kEmitBy<kEdgeToEdgeJob, DEVMODE_SETTING(fEdge2Edge)>,
    kEmitBy<kStapleJob, kStaple>,
    kEmitBy<kPunchJob, kPunch>,
    kWhen<kIs<PRINTER_SETTING(PunchUnit), 1>, kHoleKindUnit1>,
    kWhen<kIs<PRINTER_SETTING(PunchUnit), 2>, kHoleKindUnit2>,
    kWhen<kIs<PRINTER_SETTING(PunchUnit), 5>, kHoleKindUnit5>,
    kWhen<kIs<PRINTER_SETTING(OptGBCPunchUnit), 1>, kHoleKindMultiUnit>,
    kEmitBy<kFold, DEVMODE_SETTING(iFold)>,
    kEmitBy<kOutputBin, DEVMODE_SETTING(iPaperDest)>,
    kWhen<kCopiesInJobHeader, kQuantity>,
    kWhen<kIs<kPaperMode, 0>, kTrayChangeBy<DEVMODE_SETTING(iPaperSource)>>,
    kWhen<kIsOneOf<kPaperMode, 1, 3>, kTrayChangeBy<DEVMODE_SETTING(PaperSource2B)>>,
    kWhen<kIs<kPaperMode, 4>, kTrayChangeBy<DEVMODE_SETTING(PaperSourceOHP)>>,
    kWhen<kIsOneOf<kPaperMode, 5, 6, 8>, kTrayChangeBy<DEVMODE_SETTING(PaperSource6B)>>,
    kWhen<kIs<kPaperMode, 9>, kTrayChangeBy<DEVMODE_SETTING(PaperSource5B)>>,
    kEmitBy<kJobOffset, DEVMODE_SETTING(iJobOffset)>,
    kEmitBy<kEconomode, DEVMODE_SETTING(iTonerSaver)>,
    kWhen<kIs<kPaperMode, 0>, kPlainMediaWhenZero<DEVMODE_SETTING(MediaType)>>,
    kWhen<kIsOneOf<kPaperMode, 1, 2, 3>, kPlainMediaWhenZero<DEVMODE_SETTING(MediaType2B)>>,
    kWhen<kIsOneOf<kPaperMode, 5, 6, 7, 8>, kPlainMediaWhenZero<DEVMODE_SETTING(MediaType6B)>>,
    kEmitPcl<"\x1b"
             "E">,
    kReturn,
};

// On the first page, a stored macro named by szMacro is downloaded under iMacroID.
constexpr ModelRuleStream kDownloadsStoredMacro[] = {kRuleCallerValue,
                                                     0,
                                                     kRuleEqual,
                                                     kMacroMode,
                                                     0,
                                                     kRuleEqual,
                                                     kRuleAnd,
                                                     DEVMODE_SETTING(iMacroID),
                                                     0,
                                                     kRuleNotEqual,
                                                     kRuleAnd,
                                                     DEVMODE_SETTING(szMacro),
                                                     0,
                                                     kRuleNotEqual,
                                                     kRuleAnd,
                                                     DEVMODE_SETTING(iMacroDest),
                                                     0,
                                                     kRuleEqual,
                                                     kRuleAnd,
                                                     kRuleEnd};

constexpr CommandSequence kStoredMacroDownload[] = {
    kCall<kSendStoredMacro>,
    kEmitPcl<"\x1b&f9X">,
    kReturn,
};

constexpr CommandSequence kJobEnd[] = {
    kModuleEvent<kScriptEventModule, 3>,
    kEmitClosingUniversalExit,
    kReturn,
};
constexpr CommandSequence kMacroJobEnd[] = {kEmitPcl<"">, kReturn};

constexpr CommandSequence kSet4Body[] = {
    kModuleEvent<kScriptEventModule, 4>,
    kEmitClosingUniversalExit,
    kReturn,
};

}  // namespace

// Set 0: the job header unless the job records a macro (iMacroMode 1), then the download of a
// stored macro.
constinit const CommandSequence kJobStartCommands[] = {
    kBranch<kIs<kMacroMode, 1>, kEmptyCommandSequence, kJobHeader>,
    kWhen<kDownloadsStoredMacro, kStoredMacroDownload>,
    kEnd,
};

// Set 1: the job end.
constinit const CommandSequence kJobEndCommands[] = {
    kBranch<kIs<kMacroMode, 1>, kMacroJobEnd, kJobEnd>,
    kEnd,
};

// Set 4 (offered to the UI side).
constinit const CommandSequence kCommandSet4[] = {
    kBranch<kIs<kMacroMode, 1>, kEmptyCommandSequence, kSet4Body>,
    kEnd,
};
