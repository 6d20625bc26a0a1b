// The built-in control types, ordered by id, with their names, the suffixes of their own window
// classes and the form of their change events' extra field. Ids 15-18 and 34 are records with
// every slot empty.
#include <windows.h>

#include "uiengine/controls/control-animation-private.h"
#include "uiengine/controls/control-button-private.h"
#include "uiengine/controls/control-condition-group-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/controls/control-html-view-internal.h"
#include "uiengine/controls/control-hyperlink-private.h"
#include "uiengine/controls/control-icon-private.h"
#include "uiengine/controls/control-list-private.h"
#include "uiengine/controls/control-module-list-private.h"
#include "uiengine/controls/control-multi-select-internal.h"
#include "uiengine/controls/control-number-private.h"
#include "uiengine/controls/control-option-list-private.h"
#include "uiengine/controls/control-scroll-private.h"
#include "uiengine/controls/control-picture-private.h"
#include "uiengine/classes/class-animation-internal.h"
#include "uiengine/classes/class-hyperlink-internal.h"
#include "uiengine/classes/class-image-internal.h"
#include "uiengine/classes/class-owner-button-internal.h"
#include "uiengine/classes/class-paper-internal.h"
#include "uiengine/classes/class-spinner-internal.h"
#include "uiengine/classes/class-tab-internal.h"
#include "uiengine/classes/class-tooltip-internal.h"
#include "uiengine/controls/control-tab-private.h"
#include "uiengine/controls/control-text-internal.h"

namespace {

// The push buttons' slots; the count button and the bitmap button add theirs.
constexpr UIControlType PushButtonType(LONG_PTR id) {
  // Only the id is given here; a slot that is not assigned below stays empty, and its dispatcher
  // then gives the slot's default. The four button types 19, 20, 24 and 25 all start from this
  // set, so a slot added here reaches each of them.
  UIControlType type{id};
  type.init = &ButtonInit;
  type.refresh = &ButtonRefresh;
  type.command = &ButtonCommand;
  // ButtonApply also fills the apply slot of the option list, type 35, so a change to it must suit
  // that type as well as the buttons.
  type.apply = &ButtonApply;
  type.resetToDefault = &ButtonResetToDefault;
  type.destroy = &ButtonDestroy;
  return type;
}

// The id is fixed because this builder makes a single entry. BitmapButtonType copies the result,
// so what is added here passes on to type 25.
constexpr UIControlType CountButtonType() {
  UIControlType type = PushButtonType(24);
  // Just the control-to-value direction is filled: the press is handled through this slot, while
  // valueToControl stays empty and keeps its default.
  type.controlToValue = &ButtonCountPress;
  return type;
}

// Built in three steps: push button slots, then the count button's controlToValue, then the
// replacements below. The command, apply, resetToDefault and destroy handlers remain those of the
// plain push button.
constexpr UIControlType BitmapButtonType() {
  UIControlType type = CountButtonType();
  // The copy still carries 24 from CountButtonType. Without this line the entry at index 25 would
  // bear the count button's id, and two entries would share one id.
  type.id = 25;
  // These two replace the ButtonInit and ButtonRefresh taken over with the copy; the assignments
  // further down fill slots that were still empty.
  type.init = &BitmapButtonInit;
  type.refresh = &BitmapButtonRefresh;
  // Measuring and drawing are shared with the bitmap lists 26 and 27, so both handlers are reached
  // for records of a button type as well as of list types.
  type.measureItem = &ListMeasureItem;
  type.drawItem = &ListDrawItem;
  // The two class slots belong together: slot 13 runs over the table at registration and slot 14
  // at detach. A 0 from this handler ends the registration pass, so the types after 25 would not
  // get their turn.
  type.registerWindowClass = &RegisterOwnerButtonClass;
  type.unregisterWindowClass = &UnregisterOwnerButtonClass;
  return type;
}

// The list and combo boxes: 5 and 6 of the record's entries (and the host's), 26 and 27 drawn
// with a bitmap strip, 28 and 29 of a profile file.
constexpr UIControlType ProfileListType(LONG_PTR id) {
  // This is the base of all six list types: 28 and 29 use it as it stands, 5 and 6 add the help
  // text, and 26 and 27 add drawing on top of that. A slot set here therefore changes six table
  // entries.
  UIControlType type{id};
  type.init = &ListInit;
  type.refresh = &ListRefresh;
  type.command = &ListCommand;
  type.apply = &ListApply;
  type.resetToDefault = &ListResetToDefault;
  type.destroy = &ListDestroy;
  // The two directions are set as a pair: valueToControl and controlToValue have to agree on how a
  // value maps to an entry, or a selection would not survive being stored and shown again.
  type.valueToControl = &ListToControl;
  type.controlToValue = &ListFromControl;
  return type;
}

// The help text handler is the sole difference from the profile lists; 28 and 29 leave that slot
// empty and get the dispatcher's default.
constexpr UIControlType ListType(LONG_PTR id) {
  UIControlType type = ProfileListType(id);
  type.getHelpText = &ListGetHelpText;
  return type;
}

// Takes over the nine slots of ListType and adds three, so for example type 26 has the same
// selection handling and help text as type 5 and differs in measuring, drawing and colour.
constexpr UIControlType BitmapListType(LONG_PTR id) {
  UIControlType type = ListType(id);
  type.measureItem = &ListMeasureItem;
  type.drawItem = &ListDrawItem;
  // No other builder here fills ctlColor; the plain lists 5 and 6 and the profile lists leave it
  // to the default.
  type.ctlColor = &ListCtlColor;
  return type;
}

// The paper size ranges: 32 of the custom width, 30 of the custom height.
constexpr UIControlType SizeRangeType(LONG_PTR id) {
  // Ids 30 and 32 get identical slots, so whatever separates width from height has to be decided
  // inside the handlers. The command, notify and both value slots stay empty.
  UIControlType type{id};
  type.init = &SizeRangeInit;
  type.refresh = &SizeRangeRefresh;
  // The same ownership test serves the file name type, 10. A change to which ids count as a pair
  // affects that type too.
  type.ownsControl = &OwnsControlPair;
  type.disable = &SizeRangeDisable;
  return type;
}

// The numeric fields over an edit and its spinner: 9 the number as shown, 33 and 31 the custom
// paper width and height in the model's unit.
constexpr UIControlType NumberType(LONG_PTR id) {
  // The three ids 9, 31 and 33 share every slot, so the difference in units cannot come from this
  // table and must be made within the handlers. Apply and destroy are left empty.
  UIControlType type{id};
  type.init = &NumberInit;
  type.refresh = &NumberRefresh;
  type.command = &NumberCommand;
  // Numbers have their own ownership test rather than the OwnsControlPair used by the size ranges
  // and the file name type.
  type.ownsControl = &NumberOwnsControl;
  type.resetToDefault = &NumberResetToDefault;
  // Besides command, these types also take notifications; this matches their rows in
  // kControlTypeNames, where the change event's extra field is a notification header.
  type.notify = &NumberNotify;
  type.disable = &NumberDisable;
  type.valueToControl = &NumberToControl;
  type.controlToValue = &NumberFromControl;
  return type;
}

// The positions: 11 the scroll bar, 39 the trackbar, 22 and 40 with a value text and companions.
constexpr UIControlType ScrollType(LONG_PTR id) {
  // Base of all four position types, 11, 22, 39 and 40. The handlers are the same for scroll bar
  // and trackbar, so a change to one of them must hold for both kinds of control.
  UIControlType type{id};
  type.init = &ScrollInit;
  type.refresh = &ScrollRefresh;
  type.command = &ScrollCommand;
  type.destroy = &ScrollDestroy;
  type.valueToControl = &ScrollToControl;
  type.controlToValue = &ScrollFromControl;
  return type;
}

// Adds the disable handler for 22 and 40; types 11 and 39 leave that slot empty and fall back on
// the default.
constexpr UIControlType ScrollValueType(LONG_PTR id) {
  UIControlType type = ScrollType(id);
  type.disable = &ScrollDisable;
  return type;
}

// Type 39 is ScrollType plus class registration. Type 40 comes from ScrollValueType and has no
// registration slots of its own, so the trackbar class is registered once, through this entry.
constexpr UIControlType TrackbarType() {
  UIControlType type = ScrollType(39);
  type.registerWindowClass = &RegisterTrackbarClass;
  type.unregisterWindowClass = &UnregisterTrackbarClass;
  return type;
}

}  // namespace

// Entry n carries id n, and the entries without slots keep it so: dropping {34} would move type 35
// to index 34. Order also matters for registration, which runs from the top and stops at the first
// 0. If type 23 fails, 25 and those after it are not registered, and a 0 from LoadHtmlViewModule
// at 45 keeps 46 from its turn. Designators must follow the order of the struct's members, which
// is why registerWindowClass stands before getHelpText and killActive before valueToControl.
const UIControlType kBuiltInControlTypes[kBuiltInControlTypeCount] = {
    {.id = 0, .init = &StaticInit, .refresh = &StaticRefresh, .destroy = &StaticDestroy},
    {.id = 1,
     .init = &PictureInit,
     .refresh = &PictureRefresh,
     .command = &ImageControlCommand,
     .destroy = &ImageControlDestroy},
    {.id = 2,
     .init = &IconInit,
     .refresh = &IconRefresh,
     .command = &ImageControlCommand,
     .destroy = &ImageControlDestroy},
    {.id = 3, .init = &StaticInit, .refresh = &StaticRefresh, .destroy = &StaticDestroy},
    {.id = 4,
     .init = &RadioInit,
     .refresh = &RadioRefresh,
     .command = &RadioCommand,
     .ownsControl = &RadioOwnsControl,
     .getHelpText = &RadioGetHelpText,
     .controlToValue = &RadioChange},
    ListType(5),
    ListType(6),
    {.id = 7,
     .init = &CheckBoxInit,
     .refresh = &CheckBoxRefresh,
     .command = &CheckBoxCommand,
     .controlToValue = &CheckBoxChange},
    {.id = 8,
     .init = &TextInit,
     .refresh = &TextRefresh,
     .command = &TextCommand,
     .resetToDefault = &TextResetToDefault,
     .isChanged = &TextIsChanged,
     .valueToControl = &TextToControl,
     .controlToValue = &TextFromControl},
    NumberType(9),
    {.id = 10,
     .init = &FileNameInit,
     .refresh = &FileNameRefresh,
     .command = &TextCommand,
     .ownsControl = &OwnsControlPair,
     .resetToDefault = &TextResetToDefault,
     .disable = &FileNameDisable,
     .valueToControl = &TextToControl,
     .controlToValue = &TextFromControl},
    ScrollType(11),
    {.id = 12,
     .init = &ImageListInit,
     .refresh = &ImageListRefresh,
     .notify = &ImageListNotify,
     .isChanged = &ImageListIsChanged,
     .registerWindowClass = &RegisterImageClass,
     .unregisterWindowClass = &UnregisterImageClass,
     .getHelpText = &ImageListGetHelpText},
    {.id = 13,
     .init = &PaperInit,
     .refresh = &PaperRefresh,
     .command = &PaperCommand,
     .registerWindowClass = &RegisterPaperClass,
     .unregisterWindowClass = &UnregisterPaperClass},
    {.id = 14,
     .init = &MultiSelectInit,
     .refresh = &MultiSelectRefresh,
     .command = &MultiSelectCommand,
     .resetToDefault = &MultiSelectResetToDefault},
    {15},  // no type: every slot empty
    {16},  // no type: every slot empty
    {17},  // no type: every slot empty
    {18},  // no type: every slot empty
    PushButtonType(19),
    PushButtonType(20),
    {.id = 21,
     .init = &SpinEditInit,
     .refresh = &SpinEditRefresh,
     .command = &SpinEditCommand,
     .registerWindowClass = &RegisterSpinnerClass,
     .unregisterWindowClass = &UnregisterSpinnerClass},
    ScrollValueType(22),
    {.id = 23,
     .init = &PagePreviewInit,
     .refresh = &PagePreviewRefresh,
     .registerWindowClass = &RegisterPageClass,
     .unregisterWindowClass = &UnregisterPageClass},
    CountButtonType(),
    BitmapButtonType(),
    BitmapListType(26),
    BitmapListType(27),
    ProfileListType(28),
    ProfileListType(29),
    SizeRangeType(30),
    NumberType(31),
    SizeRangeType(32),
    NumberType(33),
    {34},  // no type: every slot empty
    {.id = 35,
     .init = &OptionListInit,
     .refresh = &OptionListRefresh,
     .apply = &ButtonApply,
     .resetToDefault = &OptionListResetToDefault,
     .destroy = &OptionListDestroy,
     .notify = &OptionListNotify,
     .isChanged = &OptionListIsChanged,
     .valueToControl = &OptionListToControl,
     .controlToValue = &OptionListFromControl},
    {.id = 36,
     .init = &TabInit,
     .refresh = &TabRefresh,
     .command = &TabCommand,
     .apply = &TabApply,
     .resetToDefault = &TabResetToDefault,
     .destroy = &TabDestroy,
     .notify = &TabNotify,
     .registerWindowClass = &RegisterTabControlClass,
     .unregisterWindowClass = &UnregisterTabControlClass,
     .valueToControl = &TabToControl,
     .controlToValue = &TabFromControl},
    {.id = 37,
     .registerWindowClass = &RegisterTooltipClass,
     .unregisterWindowClass = &UnregisterTooltipClass},
    {.id = 38,
     .init = &AnimationInit,
     .refresh = &AnimationRefresh,
     .command = &AnimationCommand,
     .apply = &AnimationApply,
     .resetToDefault = &AnimationResetToDefault,
     .destroy = &AnimationDestroy,
     .registerWindowClass = &RegisterAnimationClass,
     .unregisterWindowClass = &UnregisterAnimationClass,
     .killActive = &AnimationKillActive,
     .valueToControl = &AnimationValueToControl},
    TrackbarType(),
    ScrollValueType(40),
    {.id = 41,
     .init = &ModuleListInit,
     .refresh = &ModuleListRefresh,
     .valueToControl = &ModuleListValueToControl},
    {.id = 42,
     .init = &ModuleComboInit,
     .refresh = &ModuleListRefresh,
     .valueToControl = &ModuleListValueToControl},
    {.id = 43, .init = &HostTextInit, .refresh = &HostTextRefresh},
    {.id = 44, .init = &AboutTextInit, .refresh = &AboutTextRefresh},
    {.id = 45,
     .init = &HtmlViewInit,
     .refresh = &HtmlViewRefresh,
     .resetToDefault = &HtmlViewResetToDefault,
     .destroy = &HtmlViewDestroy,
     .notify = &HtmlViewNotify,
     .isChanged = &HtmlViewIsChanged,
     .registerWindowClass = &LoadHtmlViewModule,
     .unregisterWindowClass = &FreeHtmlViewModule,
     .killActive = &HtmlViewKillActive},
    {.id = 46,
     .init = &HyperlinkInit,
     .refresh = &HyperlinkRefresh,
     .notify = &HyperlinkNotify,
     .registerWindowClass = &RegisterHyperlinkClass,
     .unregisterWindowClass = &UnregisterHyperlinkClass},
    kConditionGroupType,
};

// Rows run parallel to kBuiltInControlTypes, so a new or changed type needs both tables edited.
// The name is null for 15 to 18 and 34 and must be tested before use as a string. A row without a
// fourth value gets kChangeExtraNone from the member's default, as 35 and 36 do. The form has to
// match what the type's handlers really pass: 4 gives the id itself, 5 a pointer to it, and
// confusing them would turn a number into an address.
const UIControlTypeName kControlTypeNames[kBuiltInControlTypeCount] = {
    {0, "UICT_STATIC", u""},
    {1, "UICT_PICTURE", u""},
    {2, "UICT_ICON", u""},
    {3, "UICT_GROUPBOX", u""},
    {4, "UICT_RADIOGROUP", u"", kChangeExtraControlId},
    {5, "UICT_COMBOBOX", u"", kChangeExtraControlIdPointer},
    {6, "UICT_LISTBOX", u"", kChangeExtraControlIdPointer},
    {7, "UICT_CHECKBOX", u"", kChangeExtraControlIdPointer},
    {8, "UICT_EDIT", u"", kChangeExtraControlId},
    {9, "UICT_NUMBER", u"", kChangeExtraNotifyHeader},
    {10, "UICT_FILENAME", u"", kChangeExtraControlId},
    {11, "UICT_SCROLLBAR", u"", kChangeExtraThumbPointer},
    {12, "UICT_IMAGELIST", u"_Image"},
    {13, "UICT_PAPER", u"_Paper"},
    {14, "UICT_MULTISELECT", u""},
    {15, nullptr, u""},
    {16, nullptr, u""},
    {17, nullptr, u""},
    {18, nullptr, u""},
    {19, "UICT_BUTTON", u"", kChangeExtraControlId},
    {20, "UICT_BUTTON2", u"", kChangeExtraControlId},
    {21, "UICT_SPINEDIT", u"_Spinner"},
    {22, "UICT_SCROLLVALUE", u"", kChangeExtraThumbPointer},
    {23, "UICT_PAGEICON", u"_Page"},
    {24, "UICT_COUNTBUTTON", u"", kChangeExtraControlId},
    {25, "UICT_BITMAPBUTTON", u"_OwnerButton", kChangeExtraControlId},
    {26, "UICT_BITMAPLIST", u"", kChangeExtraControlIdPointer},
    {27, "UICT_BITMAPCOMBO", u"", kChangeExtraControlIdPointer},
    {28, "UICT_PROFILELIST", u"", kChangeExtraControlIdPointer},
    {29, "UICT_PROFILECOMBO", u"", kChangeExtraControlIdPointer},
    {30, "UICT_SIZERANGE2", u""},
    {31, "UICT_HEIGHTNUMBER", u"", kChangeExtraNotifyHeader},
    {32, "UICT_SIZERANGE", u""},
    {33, "UICT_WIDTHNUMBER", u"", kChangeExtraNotifyHeader},
    {34, nullptr, u""},
    {35, "UICT_OPTIONLIST", u""},
    {36, "UICT_TAB", u"_TabControl"},
    {37, "UICT_TOOLTIP", u"_Tooltip"},
    {38, "UICT_ANIMATION", u"_Animation"},
    {39, "UICT_TRACKBAR", u"_Trackbar", kChangeExtraThumbPointer},
    {40, "UICT_TRACKVALUE", u"", kChangeExtraThumbPointer},
    {41, "UICT_MODULELIST", u""},
    {42, "UICT_MODULECOMBO", u""},
    {43, "UICT_HOSTTEXT", u""},
    {44, "UICT_ABOUTTEXT", u""},
    {45, "UICT_HTMLVIEW", u""},
    {46, "UICT_HYPERLINK", u"_Hyperlink"},
    {47, "UICT_CONDGROUP", u""},
};
