// The rest of the property-sheet half of VelmarU, used only inside it: the callback table's
// services shared with the UI core's table, the loading of a printer's settings, the hand-off
// import, the print-time answers' areas, the job-control values and checks, the item-event entries
// and the window classes.
#ifndef VELMAR_PRINTERUI_PRINTERUI_PRIVATE_H
#define VELMAR_PRINTERUI_PRINTERUI_PRIVATE_H

#include <windows.h>

#include <cstddef>

#include "printerui/printerui.h"
#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/job-control.h"
#include "shared/ui-page.h"

// Writes the table's nine host services into slots 0-8 of the instance's UI table; 1.
LONG_PTR FillVelmarCCallbacks(DriverInstance* instance);

// The instance's defaults, the printer's stored printer part when it has the instance's size,
// and the printer's own DEVMODE when it is this driver's; the handle goes into `hPrinter`. 1.
BOOL ReadPrinterSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings);
// GetPrinterSettingsOrDefaults with the printer's stored defaults allowed.
BOOL LoadPrinterSettingsByName(DriverInstance* instance, LPCWSTR printerName,
                               CompleteDevmode* settings, ULONG_PTR size, LONG_PTR ignored);
// Copies the instance's default record into `buffer`; its size.
ULONG_PTR CopyDefaultSettings(DriverInstance* instance, CompleteDevmode* buffer);

// The printer-initialisation step's import: with `filePresent`, the settings file is applied as
// the printer's stored defaults (its result is the result) and `ShipRight` of the instance's
// default record becomes 1, else 0 (result 0); then the printer's section of the hand-off file
// is read into the instance's default record and emptied.
LONG ImportHandOffSettings(DriverInstance* instance, LPCWSTR settingsFilePath, BOOL filePresent,
                           LPCWSTR printerName);
// Reads the printer's section of the hand-off file "QPCL.ini" in the system directory into
// `settings` (laid out by `instance`) and the job-control values, then empties the section so
// that each value is taken once. With `keepMissing`, a missing or invalid value leaves its target
// as it is; without it, the target is cleared. 1 when the section was read and emptied.
LONG ReadHandOffFile(DriverInstance* instance, LPCWSTR printerName, CompleteDevmode* settings,
                     BOOL keepMissing);

// The text areas of the print-time answers in a settings record: runs of 32-bit fields holding
// one wide text each, from a field to the next one's start.
struct AnswerArea {
  size_t offset;
  size_t bytes;
};
constexpr AnswerArea kUserIdArea{offsetof(CompleteDevmode, UserID),
                                 offsetof(CompleteDevmode, SecurePassword) -
                                     offsetof(CompleteDevmode, UserID)};
constexpr AnswerArea kSecurePasswordArea{offsetof(CompleteDevmode, SecurePassword),
                                         offsetof(CompleteDevmode, FileName) -
                                             offsetof(CompleteDevmode, SecurePassword)};
constexpr AnswerArea kFileNameArea{offsetof(CompleteDevmode, FileName),
                                   offsetof(CompleteDevmode, OwnerID) -
                                       offsetof(CompleteDevmode, FileName)};
constexpr AnswerArea kOwnerIdArea{offsetof(CompleteDevmode, OwnerID),
                                  offsetof(CompleteDevmode, Duplex) -
                                      offsetof(CompleteDevmode, OwnerID)};
constexpr AnswerArea kUserCodeArea{offsetof(CompleteDevmode, UserCode),
                                   offsetof(CompleteDevmode, UserID) -
                                       offsetof(CompleteDevmode, UserCode)};

// Stores `text` as the printer's job-control value `valueId` (shared/job-control.h).
void SetJobControlValue(LPCWSTR text, DWORD valueId, LPCWSTR printerName);
// The printer's job-control value into `destination` (`chars` characters with the terminator),
// cut to it; FALSE, the destination unchanged, when the value is missing or cannot be read.
BOOL GetJobControlValue(LPWSTR destination, size_t chars, DWORD valueId, LPCWSTR printerName);
// Tells the job-control module about the printer.
void RegisterPrinterWithJobControl(LPCWSTR printerName);
// The name of the printer a record's `hPrinter` names (kPrinterNameChars characters); FALSE when
// the record has no printer or its name cannot be read.
constexpr size_t kPrinterNameChars = MAX_PATH + 1;
BOOL RecordPrinterName(const DriverInstance* instance, const CompleteDevmode* settings,
                       LPWSTR name);

// The runtime part's text areas that the authentication checks read.
constexpr AnswerArea kAuthLogNameArea{offsetof(RuntimeSettings, AuthLogName),
                                      offsetof(RuntimeSettings, AuthPassword) -
                                          offsetof(RuntimeSettings, AuthLogName)};
constexpr AnswerArea kAuthPasswordArea{offsetof(RuntimeSettings, AuthPassword),
                                       offsetof(RuntimeSettings, AuthNetkey) -
                                           offsetof(RuntimeSettings, AuthPassword)};
constexpr AnswerArea kAuthNetkeyArea{offsetof(RuntimeSettings, AuthNetkey),
                                     offsetof(RuntimeSettings, InvalidUserCode) -
                                         offsetof(RuntimeSettings, AuthNetkey)};
constexpr AnswerArea kAuthConfirmPasswordArea{offsetof(RuntimeSettings, AuthConfirmPasswordEditBox),
                                              offsetof(RuntimeSettings, InvalidLogName) -
                                                  offsetof(RuntimeSettings,
                                                           AuthConfirmPasswordEditBox)};
constexpr AnswerArea kNetworkKeyConfirmArea{offsetof(RuntimeSettings, NetworkkeyConfirmEditBox),
                                            offsetof(RuntimeSettings, InvalidNetworkkey) -
                                                offsetof(RuntimeSettings,
                                                         NetworkkeyConfirmEditBox)};
// Characters a copy of any answer area's text needs, its terminator included.
constexpr size_t kAnswerTextChars = kAuthLogNameArea.bytes / sizeof(WCHAR) + 1;

// The text of an area of `record` into `text` (`chars` characters, at least 1), always ended;
// FALSE when the area holds no terminator (the copy is then cut).
BOOL ReadAnswerText(const void* record, AnswerArea area, LPWSTR text, size_t chars);
// Stores `text` into an area of `record`, cut so that a terminator fits, the rest zeroed.
void WriteAnswerText(void* record, AnswerArea area, LPCWSTR text);
// Zeroes a block that held a password or user code, before it is freed or reused.
void ZeroSecret(void* block, size_t bytes);
// Zeroes the authentication password, the network key and their confirmations in the runtime
// part of a record laid out by `instance`.
void WipeRuntimeSecrets(const DriverInstance* instance, CompleteDevmode* settings);

// The job dialogs' entry checks, each TRUE for a valid text. Alphanumeric is ASCII a-z, A-Z and
// 0-9. A user ID is alphanumeric, and not empty for job types 1-7.
BOOL IsValidUserId(LPCWSTR text, LONG jobType);
// A password is free for job types 0, 1 and 3, may be empty for 4-8, else 4 to 8 digits.
BOOL IsValidJobPassword(LPCWSTR text, LONG jobType);
// A file name is free for job types 0-2, alphanumeric for 3-7, without double quotes, control
// characters but the tab, or characters from U+0100 for 8 (the document box), else empty.
BOOL IsValidJobFileName(LPCWSTR text, LONG jobType);
// An owner name follows the document box's file-name rule for job type 8; free otherwise.
BOOL IsValidOwnerId(LPCWSTR text, LONG jobType);
// A user code is digits only (or empty).
BOOL IsValidUserCode(LPCWSTR text);
// A network key has at most 32 characters, each from 32 to 126.
BOOL IsValidNetworkKey(LPCWSTR text);
// A number field: leading zeros skipped, then at most 10 digits up to 4294967295 (empty: 0).
// FALSE, with 0, for anything else.
BOOL ParseDigitString(DWORD* value, LPCWSTR text);
// Sets InvalidUserID, InvalidSecurePassword, InvalidFileName and InvalidOwnerID to 1 where the
// settings' field fails its check for the job type (or holds no terminator), else 0.
void CheckJobEntryFields(const CompleteDevmode* settings, RuntimeSettings* runtime);
// Sets InvalidLogName (1 unless the log-on name has 1 to 128 characters) and
// PasswordConfirmpass (1 when the password and its confirmation are the same).
void CheckLoginFields(RuntimeSettings* runtime);
// Sets InvalidNetworkkey (1 when the key fails its check) and NetworkkeyConfirmpass (1 when the
// key and its confirmation are the same).
void CheckNetworkKeyFields(RuntimeSettings* runtime);
// Stores the logged-on user's name, in the ANSI code page, at byte 1153 of the authentication
// add-on's (5151) document part of `settings` (`size` bytes), when that part reaches its 257
// bytes: at most 256 bytes and a terminator.
void StoreLogonUserName(CompleteDevmode* settings, ULONG size, const DriverInstance* instance);

// The macro (overlay) page's share of the item events: `handled` tells whether the event was
// the page's.
LONG_PTR MacroPageDispatch(int eventId, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings, BOOL* handled);
// The model's item handlers: the result of the handler that took the event, else 0.
LONG_PTR ModelUIEventHook(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                          CompleteDevmode* settings);

// The media of the user-defined pages' trays as the printer reports them, read through the
// printer information module when the printer is one of the supported models (user-def-media.cpp):
// 1, with `UserDefList` = -1, when a list's medium was set from what the printer reports.
LONG_PTR ReadUserDefMediaFromPrinter(UIHostEvent* event, DriverInstance* instance,
                                     CompleteDevmode* settings);

// The driver's own window classes, registered at process attach and removed at detach.
BOOL RegisterDriverWindowClasses(HINSTANCE module);
void UnregisterDriverWindowClasses(HINSTANCE module);
// At the paper page's start: its paper picture (the control whose value is `PrinterMimic`) moves
// into its container (the control whose value is `CustomControl`), whose command then reports the
// picture's notifications; when the picture was the page's own child, a forwarder with its id
// stays on the page in its place. A page without either, or without their windows, is left as
// it is.
void HostPaperPicture(const UIHostEvent* event);

#endif
