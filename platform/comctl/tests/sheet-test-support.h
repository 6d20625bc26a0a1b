// The property-sheet tests' pages: templates built in memory and a page procedure that writes
// what the sheet tells it to a log and answers as each page's behaviour says.
#ifndef VELMAR_PLATFORM_COMCTL_TESTS_SHEET_TEST_SUPPORT_H
#define VELMAR_PLATFORM_COMCTL_TESTS_SHEET_TEST_SUPPORT_H

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

namespace sheet_test {

// The buttons every test page has, each doing one thing to the sheet when clicked.
enum PageButton : WORD {
  kPressButton = 100,     // PSM_PRESSBUTTON with the page's `press`
  kMarkChanged = 101,     // PSM_CHANGED
  kMarkUnchanged = 102,   // PSM_UNCHANGED
  kProbe = 103,           // the sheet's status written to the log
  kQuerySiblings = 104,   // PSM_QUERYSIBLINGS 7, 8 and its answer logged
  kCancelToClose = 105,   // PSM_CANCELTOCLOSE
  kSelectSecond = 106,    // PSM_SETCURSEL by index 1
  kSelectByHandle = 107,  // PSM_SETCURSEL by the handle `selectHandle`
  kReboot = 108,          // PSM_REBOOTSYSTEM
  kEdit = 110,            // an edit, the first control
};

// How a page answers; the refusals count down, one answer each.
struct PageBehaviour {
  int killActiveRefusals = 0;
  int queryCancelRefusals = 0;
  LRESULT applyAnswer = PSNRET_NOERROR;
  LRESULT querySiblingsAnswer = 0;
  WPARAM press = PSBTN_OK;
  HPROPSHEETPAGE selectHandle = nullptr;
  bool moveTabToTop = false;  // at WM_INITDIALOG: hide the tab control and move it up by 20
};

std::vector<std::string>& Log();
std::map<int, PageBehaviour>& Behaviours();  // by page number (PROPSHEETPAGEW.lParam)

// A DLGTEMPLATE of a page in "MS Shell Dlg" 8 with the buttons above, as a pop-up with a caption
// (the sheet makes it a child page).
std::vector<DWORD> PageTemplate(const std::u16string& caption, short cx, short cy);

// The log's page procedure: lines "N init", "N setactive", "N killactive", "N apply L",
// "N reset L", "N querycancel", "N help", "N querysiblings".
INT_PTR CALLBACK RecordingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// A page record for the recording procedure, page number `number`, from `pageTemplate`.
PROPSHEETPAGEW PageRecord(int number, const std::vector<DWORD>& pageTemplate, DWORD flags = 0);

}  // namespace sheet_test

#endif
