// The printer data of the administrator's limitations: which job type, duplex mode, tray, layout,
// paper mode and media type are locked, as the lock editor and the property sheets keep them.
#ifndef VELMAR_PRINTERUI_LIMITATIONS_PRIVATE_H
#define VELMAR_PRINTERUI_LIMITATIONS_PRIVATE_H

#include <windows.h>

#include "printerui/printerui-private.h"
#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// The values (REG_DWORD). "LimitationFlag": the editor's locks; "LimitationFlagNoEditor": the
// locks the sheets remember for users; "LockDuplex": duplex locked (0 or 1); the Last values:
// the tray that was the last input tray when its option went away, and whether a stored-shared
// job type was the last locked one.
inline constexpr char16_t kLimitationFlag[] = u"LimitationFlag";
inline constexpr char16_t kLimitationFlagNoEditor[] = u"LimitationFlagNoEditor";
inline constexpr char16_t kLockDuplex[] = u"LockDuplex";
inline constexpr char16_t kLastSaveDocP[] = u"LastSaveDocP";
inline constexpr char16_t kLastSaveNormalP[] = u"LastSaveNormalP";

// The fields of the two flag values: the job type, the duplex lock index ("LimitationFlag" only),
// the layout, paper mode and media type indexes ("LimitationFlagNoEditor" only) and the tray.
constexpr DWORD kJobTypeBits = 0x0000000F;
constexpr DWORD kLayoutBits = 0x00000F00;
constexpr DWORD kDuplexBits = 0x0000F000;
constexpr DWORD kPaperModeBits = 0x000F0000;
constexpr DWORD kTrayBits = 0x00F00000;
constexpr DWORD kMediaBits = 0xFF000000;

// The values of the printer a record's `hPrinter` names. They are read with use access and
// written with administer access, so a user who may not administer the printer reads the locks
// and changes none; a value that cannot be read counts as absent.
class LimitationData {
 public:
  LimitationData(const DriverInstance* instance, const CompleteDevmode* settings);

  // The value; false, with 0, when it is absent or no REG_DWORD.
  bool Read(LPCWSTR valueName, DWORD* value) const;
  DWORD ReadOrZero(LPCWSTR valueName) const;
  // False when it could not be written; nothing else changes then.
  bool Write(LPCWSTR valueName, DWORD value) const;
  // "LimitationFlag" with only the bits of `mask` replaced by `field` (shifted into them).
  bool MergeLimitationFlag(DWORD mask, DWORD field) const;

  // The field of `mask` in a value, shifted down.
  static DWORD Field(DWORD value, DWORD mask);

 private:
  static int LowestBit(DWORD mask);

  WCHAR name_[kPrinterNameChars];
  bool named_;
};

#endif
