/*
 * Builds a driver instance by hand in one zeroed block: the header comes first and the default
 * settings record follows it. The constructor fills the header, lets the settings code fill the
 * record, then snapshots the finished block so that Reset can restore it without building again.
 * The stored printer part lives outside the instances, in state the whole process shares, so
 * constructing or resetting one instance clears it for the others too.
 */
#include "pcl/testing/kernel-instance-fixture.h"

#include <winddi.h>

#include <cstring>

#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/settings.h"

namespace {

constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";
constexpr char16_t kVelmarX[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarX.DLL";

std::vector<BYTE> storedPart;
bool partStored = false;

// Slot 55: the stored printer part; a null buffer asks for its size only.
BOOL ReadStoredPrinterPart(HANDLE printer, DWORD* size, void* buffer, DWORD capacity) {
  if (!partStored) {
    if (size) *size = 0;
    EngSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (size) *size = static_cast<DWORD>(storedPart.size());
  if (!buffer) return TRUE;
  // The needed size has already been reported, so a caller whose buffer is too small can retry; no
  // last error is set here.
  if (storedPart.size() > capacity) return FALSE;
  memcpy(buffer, storedPart.data(), storedPart.size());
  return TRUE;
}

// Whole words keep the block aligned for the structures laid over it. The size rounds up: with
// 8-byte words, 9 bytes take (9 + 7) / 8 = 2 words.
std::vector<ULONG_PTR> ZeroedWords(size_t bytes) {
  return std::vector<ULONG_PTR>((bytes + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR), 0);
}

}  // namespace

KernelInstance::KernelInstance(int modelIndex, const ModelDescriptor* descriptor)
    : language_(EngLoadModule(const_cast<LPWSTR>(kVelmarL))),
      fontResources_(EngLoadModule(const_cast<LPWSTR>(kVelmarX))) {
  // A replacement descriptor changes the sizes and offsets below, while modelRow still points to
  // the table's row for modelIndex.
  if (!descriptor) descriptor = kModelTable[modelIndex].descriptor;
  size_t headerBytes = sizeof(DriverInstance);
  block_ = ZeroedWords(headerBytes + descriptor->completeSize);
  instance_ = reinterpret_cast<DriverInstance*>(block_.data());
  instance_->kind = kDriverInstanceKind;
  instance_->headerSize = sizeof(DriverInstance);
  instance_->osLevel = kOsLevelWindowsXp;
  instance_->languageModule = reinterpret_cast<HMODULE>(language_);
  instance_->resourceModule = reinterpret_cast<HMODULE>(fontResources_);
  instance_->modelIndex = modelIndex;
  instance_->printerClass = descriptor->printerClass;
  instance_->runtimeOffset = descriptor->runtimeOffset;
  instance_->completeSize = descriptor->completeSize;
  instance_->devmodeSize = descriptor->devmodeSize;
  instance_->descriptor = descriptor;
  instance_->modelRow = &kModelTable[modelIndex];
  instance_->defaultSettings =
      reinterpret_cast<CompleteDevmode*>(reinterpret_cast<BYTE*>(block_.data()) + headerBytes);
  instance_->getModelField = GetModelField;
  instance_->mergeDevmode = MergeDevmode;
  instance_->initModelSettings = InitModelSettings;
  instance_->validateModelSettings = ValidateModelSettings;
  instance_->itemIdToSettingOffset = ItemIdToSettingOffset;
  instance_->readChunkedPrinterData = ReadStoredPrinterPart;
  // The default record as the kernel-mode driver builds it, with the model's derived fields.
  InitDefaultSettings(instance_, modelIndex);
  InitModelSettings(instance_, instance_->defaultSettings);
  StoreNoPrinterPart();
  // Taken last, so that the snapshot holds the initialised settings as well as the header.
  made_ = block_;
}

void KernelInstance::Reset() {
  // The resource module may have been replaced since: the header keeps the one in use.
  HMODULE resources = instance_->resourceModule;
  // Copying in place keeps instance_ and the restored defaultSettings pointer valid, as both point
  // into block_.
  memcpy(block_.data(), made_.data(), block_.size() * sizeof(ULONG_PTR));
  instance_->resourceModule = resources;
  StoreNoPrinterPart();
}

KernelInstance::~KernelInstance() {
  if (language_) EngFreeModule(language_);
  if (fontResources_) EngFreeModule(fontResources_);
}

// Takes over the caller's reference to `module`: the destructor, or the next call, frees it.
void KernelInstance::UseFontResources(HANDLE module) {
  if (fontResources_) EngFreeModule(fontResources_);
  fontResources_ = module;
  instance_->resourceModule = reinterpret_cast<HMODULE>(module);
}

// The record stays owned by records_, so the caller must not free it; later changes to the
// defaults do not reach it.
CompleteDevmode* KernelInstance::CopyOfDefaults() {
  records_.push_back(ZeroedWords(instance_->completeSize));
  auto* record = reinterpret_cast<CompleteDevmode*>(records_.back().data());
  memcpy(record, instance_->defaultSettings, instance_->completeSize);
  return record;
}

// The bytes are copied. A size of 0 still counts as a stored part: reading it succeeds and reports
// 0 bytes.
void KernelInstance::StorePrinterPart(const void* data, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  storedPart.assign(bytes, bytes + size);
  partStored = true;
}

void KernelInstance::StoreNoPrinterPart() {
  storedPart.clear();
  partStored = false;
}

void KeepInstanceModulesLoaded() {
  // The references are never given back: the modules stay loaded until the process ends.
  static const bool kept = EngLoadModule(const_cast<LPWSTR>(kVelmarL)) &&
                           EngLoadModule(const_cast<LPWSTR>(kVelmarX));
  (void)kept;
}

// Each call hands out the same object, so settings changed through an earlier reference are undone
// here.
KernelInstance& ReusedKernelInstance() {
  // Never destroyed: its modules stay loaded for the rest of the process.
  static KernelInstance* const kept = new KernelInstance(0);
  kept->Reset();
  return *kept;
}

// Lets a caller alter fields without touching the shared table. An instance made with the copy
// keeps its pointer, so the copy must outlive that use.
std::unique_ptr<ModelDescriptor> CopyOfDescriptor(int modelIndex) {
  return std::make_unique<ModelDescriptor>(*kModelTable[modelIndex].descriptor);
}
