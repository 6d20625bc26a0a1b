// The page scripts: the page set-up that writes only what changed since the previous page, the
// macro modes (set 2), and the page end (set 3).
#include "settings/model/command-scripts-private.h"

using namespace command_scripts;

namespace {

constexpr SettingOffset kMacroMode = DEVMODE_SETTING(iMacroMode);
constexpr SettingOffset kMacroId = DEVMODE_SETTING(iMacroID);
constexpr SettingOffset kPaperMode = DEVMODE_SETTING(iPaperMode);
constexpr SettingOffset kPaperSize = DEVMODE_SETTING(iPaperSize);
constexpr SettingOffset kOrientation = DEVMODE_SETTING(iOrientation);
constexpr SettingOffset kResolution = DEVMODE_SETTING(iResolution);

// Option command tables of the page set-up.
constexpr OptionCommand kUnitOfMeasure[] = {
    kPcl<"\x1b&u300D">,
    kPcl<"\x1b&u600D">,
};
// By iPaperSize, in the order of the paper table.
constexpr OptionCommand kPaperSizeCommands[kPaperCount] = {
    kPcl<"\x1b&l2043A">,  // 12 x 18 in
    kPcl<"\x1b&l6A">,     // 11 x 17 in
    kPcl<"\x1b&l3A">,     // Legal
    kPcl<"\x1b&l2A">,     // Letter
    kPcl<"\x1b&l1A">,     // Executive
    kPcl<"\x1b&l2008A">,  // 5.5 x 8.5 in
    kPcl<"\x1b&l27A">,    // A3
    kPcl<"\x1b&l26A">,    // A4
    kPcl<"\x1b&l2000A">,  // A5
    kPcl<"\x1b&l2001A">,  // A6
    kPcl<"\x1b&l46A">,    // B4 JIS
    kPcl<"\x1b&l45A">,    // B5 JIS
    kPcl<"\x1b&l2020A">,  // B6
    kPcl<"\x1b&l2011A">,  // 8 x 13 in
    kPcl<"\x1b&l2012A">,  // 8.25 x 13 in
    kPcl<"\x1b&l2007A">,  // 8.5 x 13 in
    kPcl<"\x1b&l2030A">,  // 8K
    kPcl<"\x1b&l2031A">,  // 16K
    kPcl<"\x1b&l101A">,   // user-defined size
};
// By the source field of the paper mode, source values 0-9.
constexpr OptionCommand kPaperSourceCommands[kPaperSourceCount] = {
    kPcl<"\x1b&l7H">,  kPcl<"\x1b&l8H">,  kPcl<"\x1b&l1H">,  kPcl<"\x1b&l4H">, kPcl<"\x1b&l30H">,
    kPcl<"\x1b&l23H">, kPcl<"\x1b&l24H">, kPcl<"\x1b&l25H">, kPcl<"\x1b&l5H">, kPcl<"\x1b&l2H">,
};
constexpr OptionCommand kOrientationPage[] = {
    kPcl<"\x1b&l0o6D">,
    kPcl<"\x1b&l1o6D">,
    kPcl<"\x1b&l2o6D">,
    kPcl<"\x1b&l3o6D">,
};
constexpr OptionCommand kRotatedOrientationPage[] = {
    kPcl<"\x1b&l2o6D">,
    kPcl<"\x1b&l3o6D">,
};
constexpr OptionCommand kEdgeToEdgePage[] = {
    kPcl<"\x1b&l1E">,
    kPcl<"\x1b&l0E">,
};
// By the media field of the paper mode: 25 media types, nothing for 0.
constexpr OptionCommand kMediaTypeCommands[] = {
    kPcl<"">,
    kPcl<"\x1b&n6WdPlain">,
    kPcl<"\x1b&n9WdRecycled">,
    kPcl<"\x1b&n8WdSpecial">,
    kPcl<"\x1b&n6WdThick">,
    kPcl<"\x1b&n13WdTransparency">,
    kPcl<"\x1b&n12WdTranslucent">,
    kPcl<"\x1b&n7WdColor1">,
    kPcl<"\x1b&n7WdColor2">,
    kPcl<"\x1b&n11WdLetterhead">,
    kPcl<"\x1b&n11WdPreprinted">,
    kPcl<"\x1b&n7WdLabels">,
    kPcl<"\x1b&n11WdPrepunched">,
    kPcl<"\x1b&n10WdCardstock">,
    kPcl<"\x1b&n5WdBond">,
    kPcl<"\x1b&n9WdTabstock">,
    kPcl<"\x1b&n7WdYellow">,
    kPcl<"\x1b&n6WdGreen">,
    kPcl<"\x1b&n5WdBlue">,
    kPcl<"\x1b&n7WdPurple">,
    kPcl<"\x1b&n6WdIvory">,
    kPcl<"\x1b&n7WdOrange">,
    kPcl<"\x1b&n5WdPink">,
    kPcl<"\x1b&n4WdRed">,
    kPcl<"\x1b&n5WdGray">,
};
constexpr OptionCommand kResolutionPage[] = {
    kPcl<"\x1b*t300R">,
    kPcl<"\x1b*t600R">,
};
constexpr OptionCommand kScaling[] = {
    kHpgl<"SC0,3.386667,0,-3.386667,2IR0,100,0,100;">,
    kHpgl<"SC0,1.693333,0,-1.693333,2IR0,100,0,100;">,
};

// The unit of measure by the resolution.
constexpr CommandSequence kSetUnitOfMeasure[] = {kEmitBy<kUnitOfMeasure, kResolution>, kReturn};

// The HP-GL/2 state of the job, on the first page.
constexpr CommandSequence kHpglInitialState[] = {
    kEmitHpgl<"INWU0PW0,0PW0,1UL1,60,40UL2,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5UL3,40,25,10,"
              "25UL4,35,15,10,15,10,15LT0,10,1LTLA1,4,2,1SP1TD1LO21TR0CF2">,
    kReturn,
};

// The printer makes the copies when the job header does not (see the job header's
// quantity), for transparencies and for JobType 8.
constexpr ModelRuleStream kTransparencyOrJobType8[] = {
    kPaperMode, 4, kRuleEqual, DEVMODE_SETTING(JobType), 8, kRuleEqual, kRuleOr, kRuleEnd};
constexpr CommandSequence kOneCopy[] = {kEmitPcl<"\x1b&l1X">, kReturn};
constexpr CommandSequence kCopies[] = {kEmitPclParameter<"&lX", DEVMODE_SETTING(iCopies)>, kReturn};
constexpr CommandSequence kCopiesUnlessOne[] = {kBranch<kTransparencyOrJobType8, kOneCopy, kCopies>,
                                                kReturn};

// The paper size, when it changed.
constexpr CommandSequence kSelectPaperSize[] = {kEmitBy<kPaperSizeCommands, kPaperSize>, kReturn};

// A setting changed, for any paper mode but 9.
template <SettingOffset S>
constexpr ModelRuleStream kChangedBelowPaperMode9[] = {
    kPaperMode, 9, kRuleNotEqual, S, kRuleSelectB, S, kRuleNotEqual, kRuleAnd, kRuleEnd};

// The tray by the source field of the paper mode.
template <SettingOffset Source>
constexpr CommandSequence kSelectSourceBy[] = {kEmitBy<kPaperSourceCommands, Source>, kReturn};
constexpr CommandSequence kSelectPaperSource[] = {
    kWhen<kIs<kPaperMode, 0>, kSelectSourceBy<DEVMODE_SETTING(iPaperSource)>>,
    kWhen<kIsOneOf<kPaperMode, 1, 2, 3>, kSelectSourceBy<DEVMODE_SETTING(PaperSource2B)>>,
    kWhen<kIs<kPaperMode, 4>, kSelectSourceBy<DEVMODE_SETTING(PaperSourceOHP)>>,
    kWhen<kIsOneOf<kPaperMode, 5, 6, 7, 8>, kSelectSourceBy<DEVMODE_SETTING(PaperSource6B)>>,
    kReturn,
};

// The orientation, unrotated or rotated.
constexpr CommandSequence kOrientationUnrotated[] = {kEmitBy<kOrientationPage, kOrientation>,
                                                     kReturn};
constexpr CommandSequence kOrientationRotated[] = {kEmitBy<kRotatedOrientationPage, kOrientation>,
                                                   kReturn};

// The media by the media field of the paper mode.
template <SettingOffset Media>
constexpr CommandSequence kSelectMediaBy[] = {kEmitBy<kMediaTypeCommands, Media>, kReturn};
constexpr CommandSequence kSelectMediaType[] = {
    kWhen<kIs<kPaperMode, 0>, kSelectMediaBy<DEVMODE_SETTING(MediaType)>>,
    kWhen<kIsOneOf<kPaperMode, 1, 2, 3>, kSelectMediaBy<DEVMODE_SETTING(MediaType2B)>>,
    kWhen<kIs<kPaperMode, 4>, kSelectMediaBy<DEVMODE_SETTING(MediaTypeOHP)>>,
    kWhen<kIsOneOf<kPaperMode, 5, 6, 7, 8>, kSelectMediaBy<DEVMODE_SETTING(MediaType6B)>>,
    kReturn,
};

// Resolution, transparency mode, picture frame and HP-GL/2 scaling.
constexpr CommandSequence kSetResolution[] = {kEmitBy<kResolutionPage, kResolution>, kReturn};
constexpr CommandSequence kFirstPageTransparency[] = {kEmitPcl<"\x1b*v1onT">, kReturn};
constexpr CommandSequence kSetPictureFrame[] = {kPictureFrame, kReturn};
constexpr CommandSequence kSetScaling[] = {kEmitBy<kScaling, kResolution>, kReturn};

// The page set-up of a job without macro mode.
constexpr CommandSequence kPageSetUp[] = {
    kWhen<kChanged<kResolution>, kSetUnitOfMeasure>,
    kWhen<kFirstPage, kHpglInitialState>,
    kBranch<kCopiesInJobHeader, kOneCopy, kCopiesUnlessOne>,
    kModuleEvent<kScriptEventModule, 1>,
    kWhen<kChanged<kPaperSize>, kSelectPaperSize>,
    kWhen<kChangedBelowPaperMode9<DEVMODE_SETTING(iPaperSource)>, kSelectPaperSource>,
    kBranch<kIs<DEVMODE_SETTING(iRotated), 0>, kOrientationUnrotated, kOrientationRotated>,
    kEmitBy<kEdgeToEdgePage, DEVMODE_SETTING(fEdge2Edge)>,
    kWhen<kChangedBelowPaperMode9<DEVMODE_SETTING(MediaType)>, kSelectMediaType>,
    kWhen<kChanged<kResolution>, kSetResolution>,
    kWhen<kFirstPage, kFirstPageTransparency>,
    kWhen<kChanged<kPaperSize, kOrientation, DEVMODE_SETTING(wRotation)>, kSetPictureFrame>,
    kWhen<kChanged<kPaperSize, kOrientation, kResolution>, kSetScaling>,
    kReturn,
};

// The macro modes. Mode 1 records the job into the file named by szMacro, opened on the
// first page (later pages reopen it without a name).
constexpr ModelRuleStream kRecordsFirstPage[] = {
    kMacroMode, 1, kRuleEqual, kRuleCallerValue, 0, kRuleEqual, kRuleAnd, kRuleEnd};
constexpr ModelRuleStream kRecordsLaterPage[] = {
    kMacroMode, 1, kRuleEqual, kRuleCallerValue, 0, kRuleNotEqual, kRuleAnd, kRuleEnd};
constexpr CommandSequence kRecordFirstPage[] = {
    kJobOperation<kJobOpSetFileName, SettingVariable(DEVMODE_SETTING(szMacro))>,
    kSetStreamValue<kJobOpSetStreamLevel, 0>,
    kSetStreamValue<kJobOpSetStreamOption11, 0>,
    kSetStreamValue<kJobOpSetStreamOption12, 0>,
    kSetStreamValue<kJobOpSetStreamOption13, 0>,
    kJobOperation<kJobOpOpenFile>,
    kCall<kDocumentComment>,
    kReturn,
};
constexpr CommandSequence kRecordLaterPage[] = {
    kJobOperation<kJobOpSetFileName, kNoName, -1>,
    kJobOperation<kJobOpOpenFile>,
    kReturn,
};
// Mode 2 runs the macro iMacroID, mode 3 downloads the stored macro and runs it as an overlay,
// mode 4 ends the overlay.
constexpr CommandSequence kRunMacro[] = {
    kEmitPclParameter<"&fY", kMacroId>,
    kEmitPcl<"\x1b&f8X">,
    kReturn,
};
constexpr CommandSequence kStoredMacroOverlay[] = {
    kCall<kSendStoredMacro>,
    kEmitPcl<"\x1b&f10X">,
    kReturn,
};
constexpr CommandSequence kEndOverlay[] = {kEmitPcl<"\x1b&f6X">, kReturn};
constexpr CommandSequence kMacroPage[] = {
    kWhen<kRecordsFirstPage, kRecordFirstPage>, kWhen<kRecordsLaterPage, kRecordLaterPage>,
    kWhen<kIs<kMacroMode, 2>, kRunMacro>,       kWhen<kIs<kMacroMode, 3>, kStoredMacroOverlay>,
    kWhen<kIs<kMacroMode, 4>, kEndOverlay>,     kReturn,
};

// The macro iMacroID as the page's overlay.
constexpr ModelRuleStream kUsesOverlay[] = {kMacroMode,    0,        kRuleEqual, kMacroId, 0,
                                            kRuleNotEqual, kRuleAnd, kRuleEnd};
constexpr CommandSequence kEnableOverlay[] = {
    kEmitPclParameter<"&fY", kMacroId>,
    kEmitPcl<"\x1b&f3X">,
    kReturn,
};

// Set 3.
constexpr CommandSequence kEjectPage[] = {kEmitPcl<"">, kEmitPcl<"\f">, kReturn};
constexpr CommandSequence kCloseMacroFile[] = {kJobOperation<kJobOpCloseFile>, kReturn};

}  // namespace

// Set 2: the start of a page.
constinit const CommandSequence kPageStartCommands[] = {
    kBranch<kIs<kMacroMode, 0>, kPageSetUp, kMacroPage>,
    kWhen<kUsesOverlay, kEnableOverlay>,
    kEnd,
};

// Set 3: the end of a page.
constinit const CommandSequence kPageEndCommands[] = {
    kBranch<kIs<kMacroMode, 0>, kEjectPage, kCloseMacroFile>,
    kEnd,
};
