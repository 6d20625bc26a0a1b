// The last error of each thread and FormatMessageW over the system's message table.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/base-internal.h"

namespace {

// Keeps one error code per thread and turns system codes or caller-supplied templates into UTF-16
// text. FormatMessageW picks the text, either the caller's string or a row of the constant table,
// and passes it to ExpandMessage, which builds the result in a std::u16string and formats each
// insert through AppendInsert. The finished string is then copied into the caller's buffer or a
// new block. The helpers signal failure with false or null, and FormatMessageW turns that into a
// last error and a return of 0. A caller must read the code on the thread that failed, before
// another call there replaces it.
thread_local DWORD lastError = ERROR_SUCCESS;

// One row of the message table. The text is a template that goes through ExpandMessage, so a
// percent sign in it starts an insert or an escape, as %1 does in the row for
// ERROR_BAD_EXE_FORMAT.
struct SystemMessage {
  DWORD code;
  // Points at a string literal, so it stays valid for the whole run and is not to be freed.
  const char16_t* text;
};

// The system's English message texts, each ending in CR LF as the platform's do.
constexpr SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough storage is available to process this command.\r\n"},
    {ERROR_INVALID_BLOCK, u"The storage control block address is invalid.\r\n"},
    {ERROR_BAD_FORMAT, u"An attempt was made to load a program with an incorrect format.\r\n"},
    {ERROR_INVALID_ACCESS, u"The access code is invalid.\r\n"},
    {ERROR_INVALID_DATA, u"The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough storage is available to complete this operation.\r\n"},
    {ERROR_INVALID_DRIVE, u"The system cannot find the drive specified.\r\n"},
    {ERROR_NO_MORE_FILES, u"There are no more files.\r\n"},
    {ERROR_WRITE_PROTECT, u"The media is write protected.\r\n"},
    {ERROR_NOT_READY, u"The device is not ready.\r\n"},
    {ERROR_BAD_LENGTH, u"The program issued a command but the command length is incorrect.\r\n"},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device.\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_LOCK_VIOLATION,
     u"The process cannot access the file because another process has locked a portion of the "
     u"file.\r\n"},
    {ERROR_HANDLE_EOF, u"Reached the end of the file.\r\n"},
    {ERROR_HANDLE_DISK_FULL, u"The disk is full.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_BAD_NETPATH, u"The network path was not found.\r\n"},
    {ERROR_PRINTQ_FULL, u"The printer queue is full.\r\n"},
    {ERROR_NO_SPOOL_SPACE,
     u"Space to store the file waiting to be printed is not available on the "
     u"server.\r\n"},
    {ERROR_PRINT_CANCELLED, u"Your file waiting to be printed was deleted.\r\n"},
    {ERROR_BAD_NET_NAME, u"The network name cannot be found.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_CANNOT_MAKE, u"The directory or file cannot be created.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended.\r\n"},
    {ERROR_OPEN_FAILED, u"The system cannot open the device or file specified.\r\n"},
    {ERROR_BUFFER_OVERFLOW, u"The file name is too long.\r\n"},
    {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
    {ERROR_INVALID_TARGET_HANDLE, u"The target internal file identifier is incorrect.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system.\r\n"},
    {ERROR_SEM_TIMEOUT, u"The semaphore timeout period has expired.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_INVALID_LEVEL, u"The system call level is not correct.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_WAIT_NO_CHILDREN, u"There are no child processes to wait for.\r\n"},
    {ERROR_NEGATIVE_SEEK,
     u"An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {ERROR_SEEK_ON_DEVICE, u"The file pointer cannot be set on the specified device or file.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty.\r\n"},
    {ERROR_DISCARDED, u"The segment is already discarded and cannot be locked.\r\n"},
    {ERROR_NOT_LOCKED, u"The segment is already unlocked.\r\n"},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid.\r\n"},
    {ERROR_BUSY, u"The requested resource is in use.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_BAD_EXE_FORMAT, u"%1 is not a valid Win32 application.\r\n"},
    {ERROR_ENVVAR_NOT_FOUND,
     u"The system could not find the environment option that was "
     u"entered.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
    {ERROR_BAD_PIPE, u"The pipe state is invalid.\r\n"},
    {ERROR_PIPE_BUSY, u"All pipe instances are busy.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {WAIT_TIMEOUT, u"The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_DIRECTORY, u"The directory name is invalid.\r\n"},
    {ERROR_NOT_OWNER, u"Attempt to release mutex not owned by caller.\r\n"},
    {ERROR_TOO_MANY_POSTS, u"Too many posts were made to a semaphore.\r\n"},
    {ERROR_PARTIAL_COPY,
     u"Only part of a ReadProcessMemory or WriteProcessMemory request was "
     u"completed.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     u"The system cannot find message text for message number 0x%1 in the "
     u"message file for %2.\r\n"},
    {ERROR_INVALID_ADDRESS, u"Attempt to access invalid address.\r\n"},
    {ERROR_ARITHMETIC_OVERFLOW, u"Arithmetic result exceeded 32 bits.\r\n"},
    {ERROR_OPERATION_ABORTED,
     u"The I/O operation has been aborted because of either a thread exit "
     u"or an application request.\r\n"},
    {ERROR_IO_INCOMPLETE, u"Overlapped I/O event is not in a signaled state.\r\n"},
    {ERROR_IO_PENDING, u"Overlapped I/O operation is in progress.\r\n"},
    {ERROR_NOACCESS, u"Invalid access to memory location.\r\n"},
    {ERROR_CAN_NOT_COMPLETE, u"Cannot complete this function.\r\n"},
    {ERROR_INVALID_FLAGS, u"Invalid flags.\r\n"},
    {ERROR_FILE_INVALID,
     u"The volume for a file has been externally altered so that the opened "
     u"file is no longer valid.\r\n"},
    {ERROR_BADDB, u"The configuration registry database is corrupt.\r\n"},
    {ERROR_BADKEY, u"The configuration registry key is invalid.\r\n"},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened.\r\n"},
    {ERROR_CANTREAD, u"The configuration registry key could not be read.\r\n"},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written.\r\n"},
    {ERROR_REGISTRY_CORRUPT,
     u"One of the files containing the system's Registry data had to be "
     u"recovered by use of a log or alternate copy. The recovery was "
     u"successful.\r\n"},
    {ERROR_REGISTRY_IO_FAILED,
     u"An I/O operation initiated by the registry failed unrecoverably. "
     u"The registry could not read in, or write out, or flush, one of "
     u"the files that contain the system's image of the registry.\r\n"},
    {ERROR_KEY_DELETED,
     u"Illegal operation attempted on a registry key that has been marked for "
     u"deletion.\r\n"},
    {ERROR_KEY_HAS_CHILDREN,
     u"Cannot create a symbolic link in a registry key that already has "
     u"subkeys or values.\r\n"},
    {ERROR_SERVICE_EXISTS, u"The specified service already exists.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION,
     u"No mapping for the Unicode character exists in the target "
     u"multi-byte code page.\r\n"},
    {ERROR_DLL_INIT_FAILED, u"A dynamic link library (DLL) initialization routine failed.\r\n"},
    {ERROR_NOT_FOUND, u"Element not found.\r\n"},
    {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
    {ERROR_ALREADY_REGISTERED, u"The service has already been registered.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle.\r\n"},
    {ERROR_INVALID_MENU_HANDLE, u"Invalid menu handle.\r\n"},
    {ERROR_INVALID_CURSOR_HANDLE, u"Invalid cursor handle.\r\n"},
    {ERROR_CANNOT_FIND_WND_CLASS, u"Cannot find window class.\r\n"},
    {ERROR_WINDOW_OF_OTHER_THREAD, u"Invalid window; it belongs to other thread.\r\n"},
    {ERROR_CLASS_ALREADY_EXISTS, u"Class already exists.\r\n"},
    {ERROR_CLASS_DOES_NOT_EXIST, u"Class does not exist.\r\n"},
    {ERROR_CLASS_HAS_WINDOWS, u"Class still has open windows.\r\n"},
    {ERROR_INVALID_INDEX, u"Invalid index.\r\n"},
    {ERROR_INVALID_ICON_HANDLE, u"Invalid icon handle.\r\n"},
    {ERROR_RESOURCE_NOT_FOUND,
     u"The specified resource name cannot be found in the image "
     u"file.\r\n"},
    {ERROR_NO_SYSTEM_RESOURCES,
     u"Insufficient system resources exist to complete the requested "
     u"service.\r\n"},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired.\r\n"},
    {ERROR_INVALID_MONITOR_HANDLE, u"Invalid monitor handle.\r\n"},
    {ERROR_INVALID_USER_BUFFER,
     u"The supplied user buffer is not valid for the requested "
     u"operation.\r\n"},
    {ERROR_UNRECOGNIZED_MEDIA, u"The disk media is not recognized. It may not be formatted.\r\n"},
    {ERROR_PRINTER_DRIVER_ALREADY_INSTALLED,
     u"The specified printer driver is already "
     u"installed.\r\n"},
    {ERROR_UNKNOWN_PORT, u"The specified port is unknown.\r\n"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown.\r\n"},
    {ERROR_UNKNOWN_PRINTPROCESSOR, u"The print processor is unknown.\r\n"},
    {ERROR_INVALID_SEPARATOR_FILE, u"The specified separator file is invalid.\r\n"},
    {ERROR_INVALID_PRIORITY, u"The specified priority is invalid.\r\n"},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid.\r\n"},
    {ERROR_PRINTER_ALREADY_EXISTS, u"The printer already exists.\r\n"},
    {ERROR_INVALID_PRINTER_COMMAND, u"The printer command is invalid.\r\n"},
    {ERROR_INVALID_DATATYPE, u"The specified datatype is invalid.\r\n"},
    {ERROR_INVALID_ENVIRONMENT, u"The environment specified is invalid.\r\n"},
    {ERROR_RESOURCE_DATA_NOT_FOUND,
     u"The specified image file did not contain a resource "
     u"section.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     u"The specified resource type cannot be found in the image "
     u"file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     u"The specified resource name cannot be found in the image "
     u"file.\r\n"},
    {ERROR_RESOURCE_LANG_NOT_FOUND,
     u"The specified resource language ID cannot be found in the "
     u"image file.\r\n"},
    {ERROR_NOT_ENOUGH_QUOTA, u"Not enough quota is available to process this command.\r\n"},
    {ERROR_INVALID_TIME, u"The specified time is invalid.\r\n"},
    {ERROR_INVALID_FORM_NAME, u"The specified form name is invalid.\r\n"},
    {ERROR_INVALID_FORM_SIZE, u"The specified form size is invalid.\r\n"},
    {ERROR_ALREADY_WAITING, u"The specified printer handle is already being waited on\r\n"},
    {ERROR_PRINTER_DELETED, u"The specified printer has been deleted.\r\n"},
    {ERROR_INVALID_PRINTER_STATE, u"The state of the printer is invalid.\r\n"},
    {ERROR_INVALID_PIXEL_FORMAT, u"The pixel format is invalid.\r\n"},
    {ERROR_BAD_DRIVER, u"The specified driver is invalid.\r\n"},
    {ERROR_METAFILE_NOT_SUPPORTED, u"The requested metafile operation is not supported.\r\n"},
    {ERROR_SPL_NO_STARTDOC, u"A StartDocPrinter call was not issued.\r\n"},
    {ERROR_SPL_NO_ADDJOB, u"An AddJob call was not issued.\r\n"},
    {ERROR_PRINTER_NOT_FOUND, u"The printer driver was not found.\r\n"},
};

// Scans from the top and stops at the first match, so rows need no particular order, and if a code
// were listed twice the earlier row would win.
const char16_t* FindSystemMessage(DWORD code) {
  for (const SystemMessage& message : kSystemMessages)
    if (message.code == code) return message.text;
  // Null marks an unknown code, which FormatMessageW reports as ERROR_MR_MID_NOT_FOUND.
  return nullptr;
}

// The table holds English texts only, so the neutral id 0, the two defaults and US English all
// lead to the same text. Another id, such as 0x0407 for German, is refused rather than answered in
// English.
bool IsSupportedLanguage(DWORD languageId) {
  return languageId == 0 || languageId == LANG_USER_DEFAULT || languageId == LANG_SYSTEM_DEFAULT ||
         languageId == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

// Reads the next insert argument: from the argument array, or from the caller's va_list.
struct InsertArguments {
  // Points at the caller's own va_list, so copies of this struct share one reading position, and
  // each va_arg moves it on for the next insert.
  va_list* list;
  // Used in preference to the list when set. Its length is not known here, so it must hold at
  // least as many values as the highest insert number in the text.
  const DWORD_PTR* array;
};

// Needs the array or the list to be set, which ExpandMessage checks before it expands an insert.
// Values arrive as pointer-sized integers without a type; AppendInsert decides whether one is an
// address or a number.
DWORD_PTR InsertArgument(const InsertArguments& args, unsigned number) {
  // Inserts count from 1, so %1 reads array[0]. The index cannot go below zero, because
  // ExpandMessage accepts an insert only when its first digit is 1 to 9.
  if (args.array) return args.array[number - 1];
  // A va_list can only be read in order; the platform reads inserts the same way.
  return va_arg(*args.list, DWORD_PTR);
}

// Fetches one value and lets the conversion decide how to read it: as a pointer to terminated
// text, as a 32-bit number or as a single character. Nothing can check the value against the
// conversion, so a number passed for a string conversion would be followed as an address.
void AppendInsert(std::u16string& out, const InsertArguments& args, unsigned number,
                  const std::u16string& conversion) {
  DWORD_PTR value = InsertArgument(args, number);
  std::string conversionText(conversion.begin(), conversion.end());
  if (conversionText == "s" || conversionText == "ls" || conversionText == "ws" ||
      conversionText == "S" || conversionText == "hs") {
    // S and hs take narrow text; s, ls and ws take UTF-16, and s is also what an insert without a
    // conversion gets.
    if (conversionText == "hs" || conversionText == "S") {
      const char* text = reinterpret_cast<const char*>(value);
      if (!text) text = "(null)";
      // ANSI inserts are in the ANSI code page, as every narrow string of the platform.
      int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
      // The length includes the terminator, because the input length was given as -1. For "abc" it
      // is 4, so 4 units are allotted and 3 appended. An empty string gives 1 and a failed
      // conversion 0, and both add nothing.
      if (length > 1) {
        std::u16string wide(length, u'\0');
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
        out.append(wide.data(), length - 1);
      }
    } else {
      const char16_t* text = reinterpret_cast<const char16_t*>(value);
      // A null pointer prints as "(null)", as in the narrow branch, instead of being read.
      out += text ? text : u"(null)";
    }
    return;
  }
  // Ample for one 32-bit value: the longest, -2147483648, takes 11 characters and a terminator.
  char buffer[64];
  // The last character alone picks the format, so "lu" counts as u. An empty conversion, as in
  // %1!!, counts as u too.
  char type = conversionText.empty() ? 'u' : conversionText.back();
  // Keeps the low 32 bits: on a 64-bit build 0x100000005 prints as 5.
  DWORD number32 = static_cast<DWORD>(value);
  switch (type) {
    case 'd':
    case 'i':
      // The cast restores the sign: 0xFFFFFFFF prints as -1 here and as 4294967295 under u.
      snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(number32));
      break;
    case 'x':
      snprintf(buffer, sizeof buffer, "%x", number32);
      break;
    case 'X':
      snprintf(buffer, sizeof buffer, "%X", number32);
      break;
    case 'c':
      // The value is appended as one UTF-16 unit. This case must return rather than break, since
      // buffer has not been filled and the append below would read it.
      out += static_cast<char16_t>(number32);
      return;
    default:
      snprintf(buffer, sizeof buffer, "%u", number32);
      break;
  }
  // The buffer holds only ASCII digits, hex letters or a minus sign, so widening it byte by byte
  // loses nothing.
  out += platform::Latin1ToUtf16(buffer);
}

// Expands a message text: the %n inserts and the escapes %0 %% %n %r %t %space %. %!.
bool ExpandMessage(const char16_t* text, DWORD flags, InsertArguments args, std::u16string& out) {
  bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
  DWORD maxWidth = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
  for (const char16_t* p = text; *p; ++p) {
    char16_t c = *p;
    // With the full mask set, "Access is denied.\r\n" ends in one space instead of a line break.
    // Only breaks written in the text itself are replaced: %n and %r are handled further down and
    // still add theirs.
    if (maxWidth == FORMAT_MESSAGE_MAX_WIDTH_MASK && (c == u'\r' || c == u'\n')) {
      // Ignore regular line breaks: a CR LF pair or a lone break reads as one space.
      if (c == u'\r' && p[1] == u'\n') ++p;
      out += u' ';
      continue;
    }
    if (c != u'%') {
      out += c;
      continue;
    }
    char16_t next = p[1];
    // A lone percent sign at the end of the text is dropped. Stopping here also keeps the steps
    // below from moving p past the terminator.
    if (next == 0) break;
    if (next >= u'1' && next <= u'9') {
      // Remembers where the insert begins, so that it can be copied out unchanged when inserts are
      // ignored.
      const char16_t* start = p;
      unsigned number = next - u'0';
      p += 2;
      // Takes at most one more digit: %12 gives 1 * 10 + 2 = 12, while in %123 the 3 is left as
      // ordinary text.
      if (*p >= u'0' && *p <= u'9') number = number * 10 + (*p++ - u'0');
      std::u16string conversion = u"s";
      if (*p == u'!') {
        const char16_t* end = p + 1;
        while (*end && *end != u'!') ++end;
        // A conversion without its closing mark fails the whole message, so "%1!" at the end of a
        // text is an error. A literal exclamation mark after an insert has to be written as %1%!.
        if (*end != u'!') return false;
        // Takes what stands between the marks: %1!d! gives "d", and p moves to just after the
        // second mark.
        conversion.assign(p + 1, end);
        p = end + 1;
      }
      // The insert stays in the output as written, conversion included, so %1!d! comes out as
      // %1!d!. No argument is read, and the caller may pass none.
      if (ignoreInserts) {
        out.append(start, p);
      } else {
        // Without arguments an insert cannot be filled. Asking for ERROR_BAD_EXE_FORMAT, whose
        // text starts with %1, therefore fails unless FORMAT_MESSAGE_IGNORE_INSERTS or arguments
        // are given.
        if (!args.list && !args.array) return false;
        AppendInsert(out, args, number, conversion);
      }
      // p already stands on the first character after the insert; stepping back makes up for the
      // ++p of the loop. Without it, "%1 is" would lose the space.
      --p;
      continue;
    }
    // Moves onto the escape character, so that the loop's own ++p continues after it.
    ++p;
    switch (next) {
      case u'0':
        // %0 ends the message at once and drops the rest, so "Name: %0\r\n" gives "Name: " without
        // a line break.
        return true;
      case u'n':
        out += u"\r\n";
        break;
      case u'r':
        out += u'\r';
        break;
      case u't':
        out += u'\t';
        break;
      default:  // %% %space %. %! and any other character stand for themselves
        out += next;
        break;
    }
  }
  return true;
}

}  // namespace

extern "C" DWORD WINAPI GetLastError(void) { return lastError; }

extern "C" void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

// Returns the number of UTF-16 units written, without the terminator, or 0 after setting the last
// error. The whole message is built before anything is stored, so a failure leaves lpBuffer as it
// was.
extern "C" DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                                       DWORD dwLanguageId, LPWSTR lpBuffer, DWORD nSize,
                                       va_list* Arguments) {
  const char16_t* text = nullptr;
  // The caller's string wins when both source flags are set, and then neither the message id nor
  // the language is looked at.
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    text = static_cast<const char16_t*>(lpSource);
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    if (!IsSupportedLanguage(dwLanguageId)) {
      SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
      return 0;
    }
    text = FindSystemMessage(dwMessageId);
    if (!text) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
  }
  // The text is null here when FORMAT_MESSAGE_FROM_STRING came with a null source, or when neither
  // source flag was set. lpBuffer is needed in both output modes, since with
  // FORMAT_MESSAGE_ALLOCATE_BUFFER it receives the new block's address.
  if (!text || !lpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  // At most one of the two is set. With FORMAT_MESSAGE_ARGUMENT_ARRAY the Arguments parameter is
  // really the address of a DWORD_PTR array, hence the cast. Null Arguments leave both null, which
  // is an error only if the text has an insert to fill.
  InsertArguments args{nullptr, nullptr};
  if (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY)
    args.array = reinterpret_cast<const DWORD_PTR*>(Arguments);
  else
    args.list = Arguments;
  std::u16string message;
  if (!ExpandMessage(text, dwFlags, args, message)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  DWORD length = static_cast<DWORD>(message.size());
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // nSize is a minimum here, not a limit. "Access is denied.\r\n" has 19 units and needs 20 with
    // the terminator: nSize 0 allocates 20, nSize 256 allocates 256.
    SIZE_T chars = length + 1 > nSize ? length + 1 : nSize;
    // The block passes to the caller, who releases it with LocalFree. LMEM_FIXED makes the
    // returned handle the memory's address, so it can be written to directly.
    auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // Copies one unit more than length, to bring the terminator along. lpBuffer is then treated as
    // the address of the caller's pointer, not as a text buffer.
    memcpy(block, message.c_str(), (length + 1) * sizeof(WCHAR));
    *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
    return length;
  }
  // The terminator must fit too: a message of 19 units fails with nSize 19 and succeeds with 20.
  // Nothing is truncated; a buffer that is too small gets no text at all.
  if (length + 1 > nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpBuffer, message.c_str(), (length + 1) * sizeof(WCHAR));
  return length;
}
