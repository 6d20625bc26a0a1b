// A settings export file as any user may hand the load button: the input is the file's bytes,
// loaded into a record of the second model with the page-list add-on's part. A refused file
// leaves the record as it was; a loaded one leaves texts ended within their areas and page lists
// that the page-list checks accept.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "printerui/printerui-private.h"
#include "printerui/settings-export-private.h"
#include "settings/model/model-settings.h"
#include "settings/testing/instance-fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 13) return 0;
  static InstanceFixture fixture({.modelIndex = 1, .addOns = {PageListLikeAddOn()}});
  DriverInstance* instance = fixture.instance();
  static std::vector<BYTE> record(instance->completeSize);
  memcpy(record.data(), instance->defaultSettings, record.size());
  auto* settings = reinterpret_cast<CompleteDevmode*>(record.data());
  settings->iPrinterIndex = 1;
  // A copy of exactly the input's size, so that any overread shows.
  auto* bytes = static_cast<BYTE*>(malloc(size ? size : 1));
  memcpy(bytes, data, size);
  std::vector<BYTE> before(reinterpret_cast<BYTE*>(settings),
                           reinterpret_cast<BYTE*>(settings) + instance->completeSize);
  ExportLoadResult result = ApplySettingsExport(instance, settings, bytes, size);
  free(bytes);
  if (result != ExportLoadResult::Loaded) {
    if (memcmp(before.data(), settings, before.size()) != 0) abort();
    return 0;
  }
  WCHAR text[kAnswerTextChars];
  for (AnswerArea area : {kUserIdArea, kFileNameArea, kOwnerIdArea})
    if (!ReadAnswerText(settings, area, text, kAnswerTextChars)) abort();
  const BYTE* part = GetModelDocPart(instance, settings);
  if (!part || !CheckPageListBlocks(part, part + 708)) abort();
  return 0;
}
