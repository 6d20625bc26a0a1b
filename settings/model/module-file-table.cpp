// The module file table: every file of the driver set by row, shared by the three models, and
// the two rules read from it: which rows give an instance's core-module records, and which rows
// the About box lists.
#include "settings/model/model-data.h"
#include "shared/finishing-model.h"
#include "shared/rule-stream.h"
#include "shared/watermark-model.h"

namespace {

// The watermark add-on applies when the job is not being finished as a whole.
constexpr ModelRuleStream kWatermarkRule[] = {RUNTIME_SETTING(iJobFinishType), 0, kRuleEqual,
                                              kRuleEnd};

// The job-finishing recorder's record of each model: one description for the three.
constexpr const void* kFinishingModels[] = {&kFinishingModel, &kFinishingModel, &kFinishingModel};

// The watermark add-on's record of each model: one description for the three.
constexpr const void* kWatermarkModels[] = {&kWatermarkModelData, &kWatermarkModelData,
                                            &kWatermarkModelData};

}  // namespace

constinit const ModuleFileTable kModuleFileTable = {
    {u"", nullptr, kFirstAddOnRow, 760, nullptr},  // the driver as a whole
    {u"VelmarL.DLL", nullptr, 1, 764, nullptr},
    {u"VelmarX.DLL", nullptr, 2, 765, nullptr},
    {u"VelmarC.DLL", nullptr, 3, 762, nullptr},
    {u"", nullptr, 4, 763, nullptr},  // the printer interface DLL itself
    {u"VelmarP.DLL", nullptr, 5, 761, nullptr},
    {u"Velmar.HLP", nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},  // an optional extra core module
    {u"VelmarJ.DLL", kFinishingModels, 8, 768, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {u"VelmarQ.EXE", nullptr, 13, 771, nullptr},
    {u"VelmarS.DLL", nullptr, 14, 770, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    {u"VelmarKX.DLL", nullptr, 24, 777, nullptr},
    {u"VelmarNT.QCF", nullptr, 25, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},  // the job-ticket module, none in this build
    {nullptr, nullptr, 0, -1, nullptr},
    {u"VelmarCF.DLL", nullptr, 28, -1, nullptr},
    {nullptr, nullptr, 0, -1, nullptr},
    // Add-on pairs: the kernel-mode file, then the user-mode file.
    {u"VelmarZK.DLL", nullptr, 5151, 20100, nullptr},
    {u"VelmarZU.DLL", nullptr, 5151, 20100, nullptr},
    {u"VelmarWK.DLL", kWatermarkModels, 6969, 10100, kWatermarkRule},
    {u"VelmarWU.DLL", kWatermarkModels, 6969, 10100, kWatermarkRule},
};

int ListCoreModuleRows(const ModuleFileEntry* table, int rowCount, ModuleMode mode, int* fileRows,
                       int capacity) {
  if (!table || rowCount <= 0) return 0;
  int first = table[0].index;
  if (first < 0 || first > rowCount) return 0;
  bool extra = rowCount > kExtraCoreModuleRow && table[kExtraCoreModuleRow].name != nullptr;
  int records = (rowCount - first + 1 + (extra ? 2 : 0)) / 2;
  int row = extra ? kExtraCoreModuleRow : first;
  for (int record = 0; record < records; ++record) {
    int fileRow = row == kExtraCoreModuleRow ? row : mode == ModuleMode::User ? row + 1 : row;
    if (record < capacity) fileRows[record] = fileRow < rowCount ? fileRow : -1;
    row = row == kExtraCoreModuleRow ? first : row + 2;
  }
  return records;
}

bool IsAboutBoxModuleRow(const ModuleFileEntry* table, int rowCount, int row) {
  if (!table || row < 0 || row >= rowCount || row >= kAboutBoxPlainRows || row == kInterfaceDllRow)
    return false;
  const ModuleFileEntry& entry = table[row];
  return entry.name && entry.name[0] && entry.descriptionId != -1;
}

bool IsKernelModeModuleRow(int row) { return row == 2 || row == 5 || row == 8 || row == 12; }
