// The paper page's own events and the About dialog's list of the driver's identity.
#include <windows.h>

#include <iterator>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "settings/settings.h"

namespace {

// The About list's lines.
constexpr const char16_t* kModelDisplayNames[] = {u"Tavelle 40 PCL 5e", u"Tavelle 45 PCL 5e",
                                                  u"Tavelle 55 PCL 5e"};
constexpr char16_t kDriverVersionFormat[] =
    u"Driver Version                                               %s";
constexpr char16_t kDriverVersion[] = u"1.3.0.0";
constexpr char16_t kKitVersionFormat[] = u"Corvane DDK version:                        %s";
constexpr char16_t kKitVersion[] = u"3.7.3.48";
constexpr char16_t kConfiguredLabel[] = u"Configured driver flag:";

void AddLine(HWND list, LPCWSTR line) {
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
}

}  // namespace

// Only the page's UIEV_INIT is taken, and any other code returns 0 untouched. On init the page's
// paper picture is hosted first, then UserDefList in the runtime part is cleared.
LONG_PTR PaperPageItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_INIT) return 0;
  HostPaperPicture(event);
  RuntimePartOf(instance, settings)->UserDefList = 0;
  return 1;
}

LONG_PTR AboutListItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code == UIEV_FILL) {
    HWND list = event->window;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    LONG model = settings->iPrinterIndex;
    // iPrinterIndex comes from the settings record, so it is checked against the table first: 0 to
    // 2 add a model line, while -1 or 3 just leaves that line out.
    if (model >= 0 && model < LONG(std::size(kModelDisplayNames)))
      AddLine(list, kModelDisplayNames[model]);
    // One buffer serves three lines in turn. wsprintfW is not told its size, so a longer label or
    // format must still fit 128 characters with its terminator.
    WCHAR line[128];
    wsprintfW(line, kDriverVersionFormat, kDriverVersion);
    AddLine(list, line);
    wsprintfW(line, kKitVersionFormat, kKitVersion);
    AddLine(list, line);
    AddLine(list, u"");
    wsprintfW(line, u"%s %s", kConfiguredLabel,
              CheckStoredSettings(instance, settings) ? u"Configured" : u"UnConfigured");
    AddLine(list, line);
  }
  // The return value is 1 for every code, but result is set just for the fill and its query.
  if (event->code == UIEV_FILL || event->code == UIEV_QUERYFILL) event->result = 1;
  return 1;
}
