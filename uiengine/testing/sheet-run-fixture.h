// Sheets run through UI slot 10 with the host double: the sheet tests' language module with its
// paper and finishing pages, control records of a check-box type registered at run time (its
// value in the working copy, its conditions applied at each Init and Refresh), and a script of
// what the user does.
#ifndef VELMAR_UIENGINE_TESTING_SHEET_RUN_FIXTURE_H
#define VELMAR_UIENGINE_TESTING_SHEET_RUN_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <platform/user.h>

#include "shared/rule-stream.h"
#include "shared/ui-page.h"
#include "uiengine/testing/control-records.h"
#include "uiengine/testing/host-double.h"

constexpr char16_t kSheetLanguagePath[] = u"C:\\WINDOWS\\system32\\UITestSheetLanguage.DLL";
constexpr char16_t kHelpLanguagePath[] = u"C:\\WINDOWS\\system32\\UITestHelpLanguage.DLL";
constexpr char16_t kDriverPath[] = u"C:\\WINDOWS\\system32\\UITestDriver.DLL";
// The prefix of the UI core's window classes in the sheet module's templates.
constexpr char16_t kTemplateClassPrefix[] = u"VelmarC_1_3_0_0";
constexpr char16_t kVelmarCPath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarC.DLL";

// The values of the check boxes (region 10: byte offsets into the settings record).
constexpr LONG kDuplexValue = 0x8100;
constexpr LONG kStapleValue = 0x8104;
constexpr LONG kBookletValue = 0x8108;
constexpr LONG kCoverValue = 0x810C;
constexpr size_t ByteOf(LONG offset) { return static_cast<size_t>(offset & 0x3FFF); }

// The check-box type and how its commands answer.
constexpr LONG_PTR kCheckBoxType = 1001;
// Types whose Refresh writes the inverse (or a copy) of their first dependent value into their
// own value and marks the sheet changed.
constexpr LONG_PTR kInvertingType = 1002;
constexpr LONG_PTR kCopyingType = 1003;

struct CheckBoxBehaviour {
  LONG_PTR commandAnswer = 1;
  int inits = 0;      // Init calls with first = 0
  int refreshes = 0;  // Refresh calls of the inverting and copying types
  std::vector<size_t> boxesAtReinit;
  size_t boxesBefore = 0;              // message boxes shown so far at each Init with first = 0
  std::vector<HANDLE> contextsAtInit;  // the current activation context at each first Init
};
extern CheckBoxBehaviour checkBoxBehaviour;

class SheetRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The paper page (number 1, template 100) and the finishing page (number 2, template 200).
  void UsePages(LONG_PTR paperFlags = 0, LONG_PTR finishingFlags = 0);
  // The sheet module's pages whose controls are the UI core's own window classes and built-in
  // types, each page with the records the module gives it, and the module's embedded groups
  // and its answers to the host's paper queries.
  void UseModulePages(std::initializer_list<LONG_PTR> templateIds);
  // Runs the script through slot 10; what it returned.
  LONG_PTR RunSheet(const std::string& script);
  // Called as the sheet ends, while its windows show.
  void AtSheetEnd(std::function<void(HWND frame)> look);
  // The message boxes the last RunSheet showed.
  std::vector<platform::user::RecordedMessageBox> NewMessageBoxes() const;

  LONG SessionValue(LONG offset) { return HostDouble::ValueAt(host_.settings(), ByteOf(offset)); }
  void SetSessionValue(LONG offset, LONG value) {
    HostDouble::SetValueAt(host_.settings(), ByteOf(offset), value);
  }

  HostDouble host_;
  HMODULE language_ = nullptr;
  HMODULE driver_ = nullptr;
  std::vector<UIControlRecord> paperRecords_;
  std::vector<UIControlRecord> finishingRecords_;
  std::vector<PageDescriptor> pages_;
  UIControlType checkBox_{};
  UIControlType inverting_{};
  UIControlType copying_{};
  size_t boxesBefore_ = 0;
};

UIControlRecord CheckBoxRecord(LONG_PTR controlId, LONG valueOffset, LONG_PTR eventId = 0);

// The staple box hides while printing on both sides.
extern const ModelRuleStream kDuplexOnRule[];

#endif
