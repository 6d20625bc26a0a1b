// The extended-device-settings module's description file and the application of settings files.
#include "settings/ext-dev-settings.h"

#include <cstring>
#include <string>

#include "settings/instance.h"
#include "settings/model/model-data.h"
#include "settings/settings.h"
#include "shared/model-descriptor.h"
#include "shared/ui-page.h"

namespace {

// Model fields of the description file.
constexpr int kDriverVersionField = 1;
// These numbers are the keys GetModelField looks up; each caller has to know the type behind its
// field, since the query returns an untyped pointer.
constexpr int kDialogListField = 22;

// The description file's bytes, built in memory and written at once.
class DescriptionWriter {
 public:
  // Copies the value's own memory, so the file's little-endian order is simply the byte order of
  // the Windows machine that writes it.
  void Word(WORD value) { Bytes(&value, sizeof value); }
  void Dword(DWORD value) { Bytes(&value, sizeof value); }
  // A counted text in the ANSI code page; a null or empty text is the count 0 alone.
  void Text(LPCWSTR text) {
    std::string ansi;
    if (text && text[0]) {
      // The length -1 makes the count include the terminator, so 0 is a failed conversion and 1 an
      // empty result; both leave the text absent. For "PCL" the call returns 4, the string is
      // filled at 4 bytes and then cut to 3, and the file gets the count 3 and three bytes.
      int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
      if (size > 1) {
        ansi.resize(static_cast<size_t>(size));
        WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
        ansi.resize(static_cast<size_t>(size - 1));
      }
    }
    // The count is in bytes, not characters: a character that takes two bytes in the code page
    // counts as 2.
    Dword(static_cast<DWORD>(ansi.size()));
    Bytes(ansi.data(), ansi.size());
  }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  void Bytes(const void* data, size_t size) {
    const BYTE* first = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }
  std::vector<BYTE> bytes_;
};

// The model's dialog list (the layout of a page list), through the model queries; null while
// the model has none.
const PageList* ModelDialogList(const ModelDescriptor* descriptor) {
  // The query returns the field's address, not its value, and the field itself holds the list
  // pointer, hence the extra dereference.
  const void* field = GetModelField(descriptor, kDialogListField);
  return field ? static_cast<const PageList*>(*static_cast<const void* const*>(field)) : nullptr;
}

void WriteDialogs(DescriptionWriter& writer, const PageList* dialogs) {
  // A missing list or a list without a page array becomes count 0, so the loop never touches a
  // null pointer.
  ULONG_PTR count = dialogs && dialogs->pages ? dialogs->count : 0;
  writer.Word(static_cast<WORD>(count));
  for (ULONG_PTR i = 0; i < count; ++i) {
    const UIPageDefinition& dialog = dialogs->pages[i].page;
    // The same corrected value is written as the control count and bounds the loop below, so a
    // dialog without controls is three words with a 0 at the end. A dialog with 2 controls takes 3
    // + 2 * 2 words, 14 bytes.
    LONG_PTR controlCount = dialog.controls ? dialog.controlCount : 0;
    if (controlCount < 0) controlCount = 0;
    writer.Word(static_cast<WORD>(dialog.flags));
    writer.Word(static_cast<WORD>(dialog.templateId));
    writer.Word(static_cast<WORD>(controlCount));
    for (LONG_PTR k = 0; k < controlCount; ++k) {
      writer.Word(static_cast<WORD>(dialog.controls[k].iType));
      writer.Word(static_cast<WORD>(dialog.controls[k].iCtrlId));
    }
  }
}

// Deletes the temporary description file whatever step the application ends at.
struct TemporaryFile {
  WCHAR path[MAX_PATH] = {};
  ~TemporaryFile() {
    // An empty path means that no file was created, so there is nothing to delete.
    if (path[0]) DeleteFileW(path);
  }
};

// The module stays loaded only for this one call. A module that does not load, one without the
// entry point and one that returns nonzero all give kExtDevModuleFailed.
LONG CallExtDevSettingsModule(LPCWSTR modulePath, LPCWSTR descriptionPath, LPCWSTR printerName) {
  HMODULE module = LoadLibraryW(modulePath);
  if (!module) return kExtDevModuleFailed;
  auto entry = reinterpret_cast<KrelSetExDevSettings32Entry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "KrelSetExDevSettings32")));
  int result = entry ? entry(descriptionPath, printerName) : -1;
  FreeLibrary(module);
  return result == 0 ? kExtDevApplied : kExtDevModuleFailed;
}

}  // namespace

std::vector<BYTE> DescribeDriver(const ModelDescriptor* model, LPCWSTR sourceText,
                                 LPCWSTR modelText) {
  DescriptionWriter writer;
  // The field is stored as a ULONG_PTR; only its low 16 bits go into the file.
  writer.Word(
      static_cast<WORD>(*static_cast<const ULONG_PTR*>(GetModelField(model, kDriverVersionField))));
  writer.Text(sourceText);
  writer.Text(modelText);
  // The format has no offsets, so a reader finds each part only by walking the ones before it.
  // This count must therefore match the number of names the loop writes.
  writer.Word(static_cast<WORD>(kModelCount));
  for (const ModelTableRow& row : kModelTable) writer.Text(row.name);
  writer.Text(ModuleFileName(model, kLanguageModuleRow));
  WriteDialogs(writer, ModelDialogList(model));
  return writer.bytes();
}

int WriteExtDevSettingsFile(LPCWSTR path, LPCWSTR sourceText, LPCWSTR modelText) {
  if (!path) return 0;
  std::vector<BYTE> bytes = DescribeDriver(kModelTable[0].descriptor, sourceText, modelText);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  // Nothing was created at this point, so there is no file to delete.
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  // A successful call that wrote fewer bytes than asked still counts as a failure.
  BOOL whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
  BOOL closed = CloseHandle(file);
  if (whole && closed) return 1;
  // The handle must be closed before this: the file was opened without sharing, and deleting it
  // while open would fail.
  DeleteFileW(path);
  return 0;
}

int KrelCreateExDevSettings(LPCSTR path) {
  if (!path) return 0;
  WCHAR widePath[MAX_PATH];
  // The conversion fails when the path and its terminator need more than MAX_PATH units, so a
  // longer path is refused rather than cut.
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0) return 0;
  return WriteExtDevSettingsFile(widePath, nullptr, nullptr);
}

LONG ApplyExtDevSettingsFile(DriverInstance* instance, LPCWSTR settingsFilePath,
                             LPCWSTR printerName) {
  if (!instance || !instance->descriptor || !instance->descriptor->moduleFiles)
    return kExtDevNoInstance;
  const ModelDescriptor* descriptor = instance->descriptor;
  LPCWSTR moduleName = ModuleFileName(descriptor, kExtDevSettingsRow);
  if (!settingsFilePath || !settingsFilePath[0] || !printerName || !printerName[0] || !moduleName ||
      !moduleName[0])
    return kExtDevMissingArgument;

  // Opened only to prove that the file is readable and to get its size. The handle is closed
  // before the module is called, as the module receives the path and not the handle.
  HANDLE settingsFile = CreateFileW(settingsFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (settingsFile == INVALID_HANDLE_VALUE) return kExtDevCannotOpenSettings;
  DWORD sizeHigh = 0;
  DWORD sizeLow = GetFileSize(settingsFile, &sizeHigh);
  CloseHandle(settingsFile);
  // Both halves must be 0: a file of exactly 4 GiB has a low half of 0 but a high half of 1 and is
  // not empty.
  if (sizeLow == 0 && sizeHigh == 0) return kExtDevEmptySettings;

  WCHAR tempDirectory[MAX_PATH];
  DWORD tempLength = GetTempPathW(MAX_PATH, tempDirectory);
  // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small, so
  // either end of the range means there is no usable path.
  if (tempLength == 0 || tempLength >= MAX_PATH) return kExtDevNoTempDirectory;
  TemporaryFile description;
  // With 0 as the unique number the call also creates an empty file under the name it finds. From
  // here on every return deletes it through the destructor of `description`.
  if (GetTempFileNameW(tempDirectory, u"EXD", 0, description.path) == 0) {
    // Keeps the destructor from deleting anything when no file was made.
    description.path[0] = 0;
    return kExtDevNoTempFileName;
  }
  LPCWSTR modelName = instance->modelRow ? instance->modelRow->name : nullptr;
  if (!WriteExtDevSettingsFile(description.path, settingsFilePath, modelName))
    return kExtDevCannotWriteDescription;

  // The module path must fit whole; a truncated path could name another file.
  WCHAR modulePath[kDriverDirectoryChars];
  if (!GetDriverDirectory(modulePath)) return kExtDevNoModule;
  int directoryLength = lstrlenW(modulePath);
  int nameLength = lstrlenW(moduleName);
  // The sum leaves out the terminator: 259 characters still fit into MAX_PATH, 260 do not.
  if (directoryLength + nameLength >= MAX_PATH) return kExtDevNoModule;
  // GetDriverDirectory ends its result with a backslash, so the name follows directly; the extra
  // unit copies the terminator.
  memcpy(modulePath + directoryLength, moduleName, (nameLength + 1) * sizeof(WCHAR));
  DWORD attributes = GetFileAttributesW(modulePath);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return kExtDevNoModule;

  LONG called = CallExtDevSettingsModule(modulePath, description.path, printerName);
  if (called != kExtDevApplied) return called;

  // This record is only a probe: it is loaded to see whether the defaults the module left can be
  // read, then thrown away. Its size comes from the instance, because the full layout varies by
  // model.
  auto* record = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, instance->completeSize));
  if (!record) return kExtDevNoMemory;
  BOOL loaded = LoadPrinterDefaultSettings(instance, printerName, record);
  GlobalFree(record);
  return loaded ? kExtDevApplied : kExtDevDefaultsDoNotLoad;
}
