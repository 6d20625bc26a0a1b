// The rules the property pages' tables name (pages/*.page): the disable, hide and entry
// conditions of the control records and the conditions of the dependent dialogs. The UI core
// evaluates them over the sheet's working values (record A) and, for the dialogs, its reference
// values (record B). A list entry or record condition of 0 holds; a rule giving 0 never does.
#include "settings/model/model-tables-private.h"
#include "shared/complete-devmode.h"

// Postfix helpers: push a field, compare it with a literal.
#define D(field) DEVMODE_SETTING(field)
#define P(field) PRINTER_SETTING(field)
#define R(field) RUNTIME_SETTING(field)
#define IS(offset, value) offset, value, kRuleEqual
#define ISNT(offset, value) offset, value, kRuleNotEqual
#define AT_LEAST(offset, value) offset, value, kRuleGreaterOrEqual
#define AT_MOST(offset, value) offset, value, kRuleLessOrEqual
// Whether a button was pressed since the sheet last committed: its press count differs between
// the working and the reference values.
#define PRESSED(field) R(field), kRuleSelectB, R(field), kRuleNotEqual, kRuleSelectA

// Gives 0: the list entry or dialog it guards is never offered (a value without a choice keeps
// its place in the list).
extern constexpr ModelRuleStream kNeverRule[] = {0, kRuleEnd};

// --- The settings page ---

// Several pages to a sheet is out with a booklet, zoom, print-on or a chapter or user-defined
// page mode; the commit sets the layout, its order and its border back then.
extern constexpr ModelRuleStream kNoLayoutRule[] = {IS(D(Duplex), 3), IS(D(fZoom), 1),
                                                    kRuleOr,          IS(D(fPrintOn), 1),
                                                    kRuleOr,          AT_LEAST(D(iPaperMode), 5),
                                                    kRuleOr,          kRuleEnd};
// One page to a sheet (or no layout at all): the page order and the border mean nothing.
extern constexpr ModelRuleStream kSinglePageRule[] = {IS(D(iMultiImage), 0),
                                                      IS(D(Duplex), 3),
                                                      kRuleOr,
                                                      IS(D(fZoom), 1),
                                                      kRuleOr,
                                                      IS(D(fPrintOn), 1),
                                                      kRuleOr,
                                                      AT_LEAST(D(iPaperMode), 5),
                                                      kRuleOr,
                                                      kRuleEnd};
// A booklet, and anything but a booklet: which page order list shows.
extern constexpr ModelRuleStream kBookletRule[] = {IS(D(Duplex), 3), kRuleEnd};
extern constexpr ModelRuleStream kNotBookletRule[] = {ISNT(D(Duplex), 3), kRuleEnd};
// Duplex is out for the Filebay and for transparencies.
extern constexpr ModelRuleStream kNoDuplexRule[] = {IS(D(JobType), 8), IS(D(iPaperMode), 4),
                                                    kRuleOr, kRuleEnd};
// Stapling needs a finisher, the booklet finishers staple no booklet, and neither the Filebay
// nor transparencies are stapled (as the staple capability, kStapleRule).
extern constexpr ModelRuleStream kNoStapleRule[] = {IS(P(OptBookletFinisher), 1),
                                                    IS(P(OptFinisherAFE), 1),
                                                    kRuleOr,
                                                    IS(P(OptBookletProcessor), 1),
                                                    kRuleOr,
                                                    kRuleNot,
                                                    IS(P(OptBookletFinisher), 1),
                                                    IS(P(OptBookletProcessor), 1),
                                                    kRuleOr,
                                                    IS(D(Duplex), 3),
                                                    kRuleAnd,
                                                    kRuleOr,
                                                    IS(D(JobType), 8),
                                                    kRuleOr,
                                                    IS(D(iPaperMode), 4),
                                                    kRuleOr,
                                                    kRuleEnd};
// Punching needs the finisher's punch unit and is out for booklets, the Filebay and
// transparencies.
extern constexpr ModelRuleStream kNoPunchRule[] = {IS(P(OptFinisherAFE), 1),
                                                   ISNT(P(PunchUnit), 0),
                                                   kRuleAnd,
                                                   kRuleNot,
                                                   IS(D(Duplex), 3),
                                                   kRuleOr,
                                                   IS(D(JobType), 8),
                                                   kRuleOr,
                                                   IS(D(iPaperMode), 4),
                                                   kRuleOr,
                                                   kRuleEnd};
// The holes the installed units punch, each a group of the punch values (left, top and right
// edge): two holes with the two-and-three-hole unit (1) or the two-and-four-hole unit (2), three
// with the first, four with the second or the four-hole unit (5), and the multiple punch unit's.
extern constexpr ModelRuleStream kTwoHolePunchRule[] = {IS(P(PunchUnit), 1), IS(P(PunchUnit), 2),
                                                        kRuleOr, kRuleEnd};
extern constexpr ModelRuleStream kThreeHolePunchRule[] = {IS(P(PunchUnit), 1), kRuleEnd};
extern constexpr ModelRuleStream kFourHolePunchRule[] = {IS(P(PunchUnit), 2), IS(P(PunchUnit), 5),
                                                         kRuleOr, kRuleEnd};
extern constexpr ModelRuleStream kMultiplePunchRule[] = {IS(P(OptGBCPunchUnit), 1), kRuleEnd};
// Z-folding needs its unit.
extern constexpr ModelRuleStream kNoZFoldRule[] = {ISNT(P(OptZFolding), 1), kRuleEnd};
// The sets between separators mean nothing without separators.
extern constexpr ModelRuleStream kNoSeparationRule[] = {IS(D(Separation), 0), kRuleEnd};
// The application's collation is ignored or taken only where the printer collates the copies
// itself (the collate feature); without a collator the page shows the box's stand-in, which holds
// nothing, in its place.
extern constexpr ModelRuleStream kNoCollatorRule[] = {ISNT(P(HWCollator), 1), kRuleEnd};
extern constexpr ModelRuleStream kCollatorRule[] = {IS(P(HWCollator), 1), kRuleEnd};
// A sample or Filebay job, stapling and every paper mode but the same paper for all pages ignore
// the application's collation: the job type, staple and paper mode items set it at each refresh.
extern constexpr ModelRuleStream kAppCollateIgnoredRule[] = {
    IS(D(JobType), 1), IS(D(JobType), 8),          kRuleOr, ISNT(D(iStaple), 0),
    kRuleOr,           AT_LEAST(D(iPaperMode), 1), kRuleOr, kRuleEnd};

// --- The paper page ---

// Zoom and print-on exclude each other and pages side by side or a booklet.
extern constexpr ModelRuleStream kNoZoomRule[] = {
    ISNT(D(iMultiImage), 0), IS(D(Duplex), 3), kRuleOr, IS(D(fPrintOn), 1), kRuleOr, kRuleEnd};
extern constexpr ModelRuleStream kNoZoomValueRule[] = {IS(D(fZoom), 0), kRuleEnd};
extern constexpr ModelRuleStream kNoPrintOnRule[] = {
    ISNT(D(iMultiImage), 0), IS(D(Duplex), 3), kRuleOr, IS(D(fZoom), 1), kRuleOr, kRuleEnd};
extern constexpr ModelRuleStream kNoPrintOnSizeRule[] = {IS(D(fPrintOn), 0), kRuleEnd};
// The Filebay takes the paper as it is: the paper mode stays normal.
extern constexpr ModelRuleStream kFilebayRule[] = {IS(D(JobType), 8), kRuleEnd};
// The trays an option brings: trays 4-6 with either large-capacity tray, tray 7, and the cover
// interposer's two trays.
extern constexpr ModelRuleStream kLargeCapacityTraysRule[] = {
    ISNT(P(OptLCTTAVRIK), 0), ISNT(P(OptLCTMOLVENA), 0), kRuleOr, kRuleEnd};
extern constexpr ModelRuleStream kTray7Rule[] = {ISNT(P(OptTray7), 0), kRuleEnd};
extern constexpr ModelRuleStream kInterposerRule[] = {ISNT(P(Opt2trayInterposer), 0), kRuleEnd};
// The outer back cover is printed only on two-sided jobs.
extern constexpr ModelRuleStream kNoOuterCoverRule[] = {IS(D(Duplex), 0), kRuleEnd};
// The tab stock shift belongs to tab stock printing.
extern constexpr ModelRuleStream kNoTabPositionRule[] = {IS(D(TabPosition), 0), kRuleEnd};

// The parts of the paper modes (normal 0, front cover 1, back cover 2, both covers 3,
// transparencies 4, chapters 5, with a front cover 6, a back cover 7 or both 8, user-defined
// pages 9), one entry each of the parts list, which is also the panel set it shows.
#define CHAPTER_MODES AT_LEAST(D(iPaperMode), 5), AT_MOST(D(iPaperMode), 8), kRuleAnd
#define FRONT_COVER_MODES                                                             \
  IS(D(iPaperMode), 1), IS(D(iPaperMode), 3), kRuleOr, IS(D(iPaperMode), 6), kRuleOr, \
      IS(D(iPaperMode), 8), kRuleOr
#define BACK_COVER_MODES                                                              \
  IS(D(iPaperMode), 2), IS(D(iPaperMode), 3), kRuleOr, IS(D(iPaperMode), 7), kRuleOr, \
      IS(D(iPaperMode), 8), kRuleOr
#define COVER_MODES AT_LEAST(D(iPaperMode), 1), AT_MOST(D(iPaperMode), 3), kRuleAnd
#define PART_0 CHAPTER_MODES         // the chapter pages
#define PART_1 IS(D(iPaperMode), 9)  // the user-defined pages
#define PART_2 IS(D(iPaperMode), 9)  // their main tray
#define PART_3 IS(D(iPaperMode), 0)  // the same paper for every page
#define PART_4 IS(D(iPaperMode), 4)  // the transparencies
#define PART_5 FRONT_COVER_MODES     // the front cover
#define PART_6 BACK_COVER_MODES      // the back cover
#define PART_7 IS(D(iPaperMode), 4)  // the slip sheets between transparencies
#define PART_8 COVER_MODES           // the other pages of a cover mode
#define PART_9 CHAPTER_MODES         // the other pages of a chapter mode
// Set N of the panel hides unless the parts list selects part N of the current mode.
#define SET_HIDDEN(n) IS(R(PaperSubTabs), n), PART_##n, kRuleAnd, kRuleNot, kRuleEnd
extern constexpr ModelRuleStream kPaperPart0Offered[] = {PART_0, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet0Hidden[] = {SET_HIDDEN(0)};
extern constexpr ModelRuleStream kPaperPart1Offered[] = {PART_1, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet1Hidden[] = {SET_HIDDEN(1)};
extern constexpr ModelRuleStream kPaperPart2Offered[] = {PART_2, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet2Hidden[] = {SET_HIDDEN(2)};
extern constexpr ModelRuleStream kPaperPart3Offered[] = {PART_3, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet3Hidden[] = {SET_HIDDEN(3)};
extern constexpr ModelRuleStream kPaperPart4Offered[] = {PART_4, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet4Hidden[] = {SET_HIDDEN(4)};
extern constexpr ModelRuleStream kPaperPart5Offered[] = {PART_5, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet5Hidden[] = {SET_HIDDEN(5)};
extern constexpr ModelRuleStream kPaperPart6Offered[] = {PART_6, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet6Hidden[] = {SET_HIDDEN(6)};
extern constexpr ModelRuleStream kPaperPart7Offered[] = {PART_7, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet7Hidden[] = {SET_HIDDEN(7)};
extern constexpr ModelRuleStream kPaperPart8Offered[] = {PART_8, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet8Hidden[] = {SET_HIDDEN(8)};
extern constexpr ModelRuleStream kPaperPart9Offered[] = {PART_9, kRuleEnd};
extern constexpr ModelRuleStream kPaperSet9Hidden[] = {SET_HIDDEN(9)};

// --- The print quality page ---

// Edge smoothing is off at 300 dpi.
extern constexpr ModelRuleStream kLowResolutionRule[] = {IS(D(iResolution), 0), kRuleEnd};

// --- The paper size settings page ---

// List N of the tray sizes hides unless the tray selector names tray N.
extern constexpr ModelRuleStream kTrayPanel0Hidden[] = {ISNT(R(AvailableInputTrays), 0), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel1Hidden[] = {ISNT(R(AvailableInputTrays), 1), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel2Hidden[] = {ISNT(R(AvailableInputTrays), 2), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel3Hidden[] = {ISNT(R(AvailableInputTrays), 3), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel4Hidden[] = {ISNT(R(AvailableInputTrays), 4), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel5Hidden[] = {ISNT(R(AvailableInputTrays), 5), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel6Hidden[] = {ISNT(R(AvailableInputTrays), 6), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel7Hidden[] = {ISNT(R(AvailableInputTrays), 7), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel8Hidden[] = {ISNT(R(AvailableInputTrays), 8), kRuleEnd};
extern constexpr ModelRuleStream kTrayPanel9Hidden[] = {ISNT(R(AvailableInputTrays), 9), kRuleEnd};

// --- The dependent dialogs: each opens once a press of its button ---

// The details button opens the dialog of the job type.
#define DETAILS(jobType) PRESSED(DetailsButton), IS(D(JobType), jobType), kRuleAnd, kRuleEnd
extern constexpr ModelRuleStream kNormalDetailsRule[] = {DETAILS(0)};            // dialog 3500
extern constexpr ModelRuleStream kSampleDetailsRule[] = {DETAILS(1)};            // dialog 5500
extern constexpr ModelRuleStream kSecureDetailsRule[] = {DETAILS(2)};            // dialog 4500
extern constexpr ModelRuleStream kPausedDetailsRule[] = {DETAILS(3)};            // dialog 10500
extern constexpr ModelRuleStream kSavedDetailsRule[] = {DETAILS(4)};             // dialog 11500
extern constexpr ModelRuleStream kSavedPublicDetailsRule[] = {DETAILS(5)};       // dialog 12500
extern constexpr ModelRuleStream kSaveNormalDetailsRule[] = {DETAILS(6)};        // dialog 13500
extern constexpr ModelRuleStream kSaveNormalPublicDetailsRule[] = {DETAILS(7)};  // dialog 14500
extern constexpr ModelRuleStream kFilebayDetailsRule[] = {DETAILS(8)};           // dialog 6500
extern constexpr ModelRuleStream kCustomSizeDialogRule[] = {PRESSED(CustomSizeButton), kRuleEnd};
extern constexpr ModelRuleStream kAuthenticationDialogRule[] = {PRESSED(AuthenticationButton),
                                                                kRuleEnd};
extern constexpr ModelRuleStream kNetworkKeyDialogRule[] = {PRESSED(NetworkkeyButton), kRuleEnd};
extern constexpr ModelRuleStream kAboutDialogRule[] = {PRESSED(AboutButton), kRuleEnd};
// The limitation settings button's handler toggles its value.
extern constexpr ModelRuleStream kLimitationDialogRule[] = {PRESSED(LimitationSettings), kRuleEnd};
// The warning opens when the paper mode changes into a chapter or user-defined page mode, until
// its "do not show again" box is checked.
extern constexpr ModelRuleStream kPaperModeAlertRule[] = {D(iPaperMode), kRuleSelectB,
                                                          D(iPaperMode), kRuleNotEqual,
                                                          kRuleSelectA,  AT_LEAST(D(iPaperMode), 5),
                                                          kRuleAnd,      IS(D(iCheck), 0),
                                                          kRuleAnd,      kRuleEnd};

// --- The job settings' checks: shown after a change and on leaving a page while a job
// dialog's field check has marked a value invalid ---

extern constexpr ModelRuleStream kInvalidUserCodeRule[] = {ISNT(R(InvalidUserCode), 0), kRuleEnd};
extern constexpr ModelRuleStream kInvalidUserIdRule[] = {ISNT(R(InvalidUserID), 0), kRuleEnd};
extern constexpr ModelRuleStream kInvalidPasswordRule[] = {ISNT(R(InvalidSecurePassword), 0),
                                                           kRuleEnd};
extern constexpr ModelRuleStream kInvalidFileNameRule[] = {ISNT(R(InvalidFileName), 0), kRuleEnd};
extern constexpr ModelRuleStream kInvalidOwnerIdRule[] = {ISNT(R(InvalidOwnerID), 0), kRuleEnd};
extern constexpr ModelRuleStream kInvalidNetworkKeyRule[] = {ISNT(R(InvalidNetworkkey), 0),
                                                             kRuleEnd};
