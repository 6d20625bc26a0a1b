// Building the driver instance from the installed modules, and the cache that resolves printers,
// printer names and DEVMODEs to it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <platform/root-settings.h>
#include <platform/system-info.h>

#include "printerui/printerui.h"
#include "settings/model/model-settings.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/add-on.h"
#include "shared/ui-func-table.h"

namespace {

using driver_tests::AddModelPrinter;
using driver_tests::DriverInstances;
using driver_tests::OpenModelPrinter;
using driver_tests::RemoveDriverFile;

// Builds driver instances directly and through the cache, and checks their layout, their services
// and how printers, names and DEVMODEs lead to them. An instance from Create belongs to the test
// and is freed by this deleter. One from GetDriverInstance belongs to the cache, which
// FreeAllDriverInstances empties, so it must not be put into an OwnedInstance. Windows version,
// country and removed files are set before an instance is built, because its contents follow from
// them. Tests without the fixture cover lookups and refusals that need no attached module.
struct InstanceDeleter {
  void operator()(DriverInstance* instance) const { FreeDriverInstance(instance); }
};
using OwnedInstance = std::unique_ptr<DriverInstance, InstanceDeleter>;

// A failed creation gives an empty owner. unique_ptr does not call its deleter for null, so
// callers need only check the result.
OwnedInstance Create(int modelIndex) {
  return OwnedInstance(CreateDriverInstance(modelIndex, FALSE));
}

TEST_F(DriverInstances, EachModelHasItsTwoAddOnRecordsAndTheWatermarkPartInItsLayout) {
  for (int model = 0; model < kModelCount; ++model) {
    SCOPED_TRACE(model);
    OwnedInstance instance = Create(model);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->kind, 105u);
    EXPECT_EQ(instance->headerSize, sizeof(DriverInstance));
    EXPECT_EQ(instance->modelIndex, ULONG_PTR(model));
    EXPECT_EQ(instance->descriptor, kModelTable[model].descriptor);
    EXPECT_EQ(instance->modelRow, &kModelTable[model]);
    EXPECT_EQ(instance->printerClass, 1u);
    EXPECT_EQ(instance->printTimeSwitch, 1u);
    EXPECT_EQ(instance->ownModule, module_);
    EXPECT_NE(instance->uiCoreModule, nullptr);
    EXPECT_NE(instance->languageModule, nullptr);
    EXPECT_NE(instance->resourceModule, nullptr);  // VelmarX, the font resource module
    EXPECT_EQ(lstrcmpW(instance->kernelDriverFileName, u"VelmarK.DLL"), 0);

    // The layout with VelmarWU's 28 document bytes.
    EXPECT_EQ(instance->devmodeSize, 2408u);
    EXPECT_EQ(instance->runtimeOffset, 4012u);
    EXPECT_EQ(instance->completeSize, 7044u);
    ASSERT_EQ(instance->coreModuleCount, 2u);
    const CoreModuleRecord* records = CoreModuleRecords(instance.get());
    // VelmarZU, outside the set, is missing: its record stays without a module or a part.
    EXPECT_EQ(records[0].kind, 104u);
    EXPECT_EQ(records[0].size, sizeof(CoreModuleRecord));
    EXPECT_EQ(records[0].module, nullptr);
    EXPECT_EQ(records[0].addOn, nullptr);
    EXPECT_EQ(records[0].descriptionId, 20100);
    EXPECT_EQ(records[1].kind, 104u);
    EXPECT_NE(records[1].module, nullptr);
    ASSERT_NE(records[1].addOn, nullptr);
    EXPECT_EQ(records[1].addOn->idAddOn, 6969u);
    EXPECT_EQ(records[1].descriptionId, 10100);
    EXPECT_EQ(records[1].addOnRule, kModuleFileTable[33].addOnRule);
    // An add-on's part goes at the end of a region: 2380 + 28 = 2408. The offsets 4012 and 7044
    // are already the ends of the printer and runtime regions, so this add-on takes no bytes in
    // either.
    EXPECT_EQ(records[1].documentPartOffset, 2380u);
    EXPECT_EQ(records[1].printerPartOffset, 4012u);
    EXPECT_EQ(records[1].runtimePartOffset, 7044u);

    const CompleteDevmode* defaults = instance->defaultSettings;
    // The defaults start directly behind the second record, so another number of records would
    // move them.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(defaults), reinterpret_cast<const BYTE*>(records + 2));
    // The public and driver parts together must make up the document region: 220 + 2188 = 2408.
    EXPECT_EQ(defaults->dm.dmSize, 220);
    EXPECT_EQ(defaults->dm.dmDriverExtra, 2188);
    EXPECT_EQ(defaults->iOffsetPS, 2408);
    EXPECT_EQ(defaults->iOffsetSS, 4012);
    EXPECT_EQ(defaults->iPrivateDevmodeSize, 7044);
    EXPECT_EQ(defaults->iPrinterIndex, model);
    EXPECT_EQ(lstrcmpW(defaults->dm.dmDeviceName, kModelTable[model].name), 0);
    // The watermark's default document part sits at its offset.
    EXPECT_EQ(memcmp(reinterpret_cast<const BYTE*>(defaults) + 2380,
                     records[1].addOn->pDefaultDevmodePart, 28),
              0);

    // The tables and the service slots.
    EXPECT_EQ(instance->callbackTable, GetDriverCallbackTable());
    ASSERT_NE(instance->uiFuncTable, nullptr);
    EXPECT_EQ(instance->uiFuncTable->hostServices.loadPrinterSettings, LoadPrinterSettings);
    // The page functions carry the same host services as the callback table, byte for byte, so a
    // slot filled in only one of them fails here.
    EXPECT_EQ(memcmp(&instance->uiFuncTable->hostServices, &GetDriverCallbackTable()->hostServices,
                     sizeof(HostServices)),
              0);
    EXPECT_EQ(instance->getModelField, GetModelField);
    EXPECT_EQ(instance->itemIdToSettingOffset, ItemIdToSettingOffset);
    EXPECT_EQ(instance->reloadSettingsFromPrinter, ReloadSettingsFromPrinter);
    EXPECT_EQ(instance->dispatchItemEvent, DispatchItemEvent);
    EXPECT_EQ(instance->handleModelHostEvent, HandleModelHostEvent);
    EXPECT_NE(instance->writeChunkedPrinterData, nullptr);
    EXPECT_NE(instance->readChunkedPrinterData, nullptr);
    EXPECT_EQ(instance->settingsProvider, nullptr);
    EXPECT_EQ(instance->ruleEvaluatorOverride, nullptr);
  }
}

TEST_F(DriverInstances, AMissingAddOnFileAddsNoPart) {
  RemoveDriverFile(u"VelmarWU.DLL");
  OwnedInstance instance = Create(0);
  ASSERT_NE(instance, nullptr);
  // Each boundary is 28 lower than with the add-on: 2408, 4012 and 7044 become 2380, 3984 and
  // 7016. The add-on's document bytes shift all that follows them, so a record of one layout
  // cannot be read by the offsets of the other.
  EXPECT_EQ(instance->devmodeSize, 2380u);
  EXPECT_EQ(instance->runtimeOffset, 3984u);
  EXPECT_EQ(instance->completeSize, 7016u);
  // The missing module still has its record, though an empty one, so the indexes of the records do
  // not depend on which files are installed.
  ASSERT_EQ(instance->coreModuleCount, 2u);
  EXPECT_EQ(CoreModuleRecords(instance.get())[1].module, nullptr);
  EXPECT_EQ(CoreModuleRecords(instance.get())[1].addOn, nullptr);
  EXPECT_EQ(instance->defaultSettings->dm.dmDriverExtra, 2160);
}

TEST_F(DriverInstances, WithoutTheUICoreThereIsNoInstance) {
  // Unlike an add-on, this module is required: without it both direct creation and the lookup by
  // printer name give null.
  RemoveDriverFile(u"VelmarC.DLL");
  EXPECT_EQ(CreateDriverInstance(1, FALSE), nullptr);
  AddModelPrinter(u"Office", u"Tavelle 45 PCL 5e");
  EXPECT_EQ(GetDriverInstance(u"Office", nullptr, nullptr), nullptr);
}

// The property-sheet half's services come with the module's attach: a process that has not
// attached gets no instance rather than one whose services are missing.
TEST(DriverInstanceWithoutAttach, ThereIsNoInstance) {
  // Cleared first, so the error found afterwards must come from the creation. This test does not
  // use the fixture, and so nothing has attached the module.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateDriverInstance(0, FALSE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(AttachedPrinterUI(), nullptr);
}

TEST_F(DriverInstances, TheOperatingSystemLevelFollowsTheVersion) {
  struct Case {
    DWORD major, minor;
    ULONG_PTR level;
  };
  // The level holds the major version in its high byte and the minor in its low byte: 5.1 gives
  // 0x501.
  const Case cases[] = {{4, 0, 0x400}, {5, 0, 0x500}, {5, 1, 0x501}};
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::SelectWindowsVersion(c.major, c.minor));
    // The level is recorded when the instance is built, so the version has to be selected before
    // this. The same number is also put in the runtime part of the defaults.
    OwnedInstance instance = Create(2);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->osLevel, c.level) << c.major << "." << c.minor;
    EXPECT_EQ(ULONG_PTR(RuntimePartOf(instance.get(), instance->defaultSettings)->iWinVersion),
              c.level);
  }
}

TEST_F(DriverInstances, TheDefaultPaperFollowsTheUsersCountry) {
  struct Case {
    DWORD country;
    short paper;
  };
  const Case cases[] = {{1, DMPAPER_LETTER},
                        {52, DMPAPER_LETTER},
                        {555, DMPAPER_LETTER},
                        {39, DMPAPER_A4}};
  for (const Case& c : cases) {
    // The paper is fixed in the defaults as the instance is built, so each country needs an
    // instance of its own, made after the setting.
    ASSERT_TRUE(platform::SetRootSettingNumber("LocaleCountry", c.country));
    OwnedInstance instance = Create(0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->defaultSettings->dm.dmPaperSize, c.paper) << c.country;
  }
}

TEST_F(DriverInstances, PrintersResolveByHandleAndByNameToOneInstancePerModel) {
  AddModelPrinter(u"Front", u"Tavelle 40 PCL 5e");
  AddModelPrinter(u"Back", u"Tavelle 45 PCL 5e");
  AddModelPrinter(u"Annex", u"Tavelle 55 PCL 5e");
  DriverInstance* front = GetDriverInstance(u"Front", nullptr, nullptr);
  DriverInstance* back = GetDriverInstance(u"Back", nullptr, nullptr);
  DriverInstance* annex = GetDriverInstance(u"Annex", nullptr, nullptr);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(annex, nullptr);
  EXPECT_EQ(front->modelIndex, 0u);
  EXPECT_EQ(back->modelIndex, 1u);
  EXPECT_EQ(annex->modelIndex, 2u);
  EXPECT_NE(front, back);
  EXPECT_NE(back, annex);
  // A repeated lookup must give the same pointer, not merely an instance of the same model.
  EXPECT_EQ(GetDriverInstance(u"Front", nullptr, nullptr), front);

  // A handle decides before a name.
  HANDLE printer = OpenModelPrinter(u"Annex", PRINTER_ACCESS_USE);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetDriverInstance(u"Front", nullptr, printer), annex);
  ClosePrinter(printer);

  // The instance's default DEVMODE resolves to the same instance.
  EXPECT_EQ(GetDriverInstance(nullptr, &back->defaultSettings->dm, nullptr), back);
}

TEST_F(DriverInstances, OtherDriversAndUnknownPrintersHaveNoInstance) {
  AddModelPrinter(u"Foreign", u"Tavelle 55 PCL 6");
  // This differs from the first model's name only in the case of one letter, so an installed
  // printer's driver name has to match exactly.
  AddModelPrinter(u"Lower", u"tavelle 40 PCL 5e");
  EXPECT_EQ(GetDriverInstance(u"Foreign", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetDriverInstance(u"Lower", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetDriverInstance(u"Nowhere", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetDriverInstance(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DriverInstances, ADevmodeNamesItsModelOnlyWithItsHeaderAndItsModelName) {
  OwnedInstance model2 = Create(2);
  ASSERT_NE(model2, nullptr);
  struct Case {
    const char* what;
    WORD driverExtra;
    LONG printerIndex;
    int nameOfModel;
    bool resolves;
  };
  // The size is dmSize plus the driver's extra bytes: 220 + 336 = 556 is still enough, and one
  // byte less is refused. Indexes run from 0 to 2, so 3 and -1 are just outside on either side.
  const Case cases[] = {
      {"whole record", 2188, 2, 2, true},
      {"556 bytes", 336, 2, 2, true},
      {"555 bytes", 335, 2, 2, false},
      {"another model's name", 2188, 2, 1, false},
      {"index outside the models", 2188, 3, 2, false},
      {"negative index", 2188, -1, 2, false},
  };
  for (const Case& c : cases) {
    // The whole record is copied in each case, so a smaller dmDriverExtra changes only the size
    // the DEVMODE claims, not the memory behind it.
    auto record = std::make_unique<BYTE[]>(model2->completeSize);
    memcpy(record.get(), model2->defaultSettings, model2->completeSize);
    auto* devmode = reinterpret_cast<CompleteDevmode*>(record.get());
    devmode->dm.dmDriverExtra = c.driverExtra;
    devmode->iPrinterIndex = c.printerIndex;
    // Only the name in the driver's own part is changed. dm.dmDeviceName still names the third
    // model, so the refusal of another model's name shows that the private one is compared.
    memcpy(devmode->szDeviceName, kModelTable[c.nameOfModel].name, sizeof devmode->szDeviceName);
    DriverInstance* resolved = GetDriverInstance(nullptr, &devmode->dm, nullptr);
    if (c.resolves) {
      ASSERT_NE(resolved, nullptr) << c.what;
      EXPECT_EQ(resolved->modelIndex, 2u) << c.what;
    } else {
      EXPECT_EQ(resolved, nullptr) << c.what;
    }
  }
}

TEST_F(DriverInstances, FreeingAllInstancesEmptiesTheCache) {
  AddModelPrinter(u"Front", u"Tavelle 40 PCL 5e");
  DriverInstance* first = GetDriverInstance(u"Front", nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  // After this, first points to freed memory. The new instance may get the same address, so the
  // test checks the model of second instead of comparing the pointers.
  FreeAllDriverInstances();
  DriverInstance* second = GetDriverInstance(u"Front", nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->modelIndex, 0u);
}

TEST(DriverInstanceModels, ModelNamesAreMatchedExactly) {
  EXPECT_EQ(FindModelIndex(u"Tavelle 40 PCL 5e"), 0);
  EXPECT_EQ(FindModelIndex(u"Tavelle 45 PCL 5e"), 1);
  EXPECT_EQ(FindModelIndex(u"Tavelle 55 PCL 5e"), 2);
  EXPECT_EQ(FindModelIndex(u"Tavelle 55 PCL 5e "), -1);
  EXPECT_EQ(FindModelIndex(u"TAVELLE 55 PCL 5E"), -1);
  EXPECT_EQ(FindModelIndex(u""), -1);
  // An empty or null name gives the same -1 as an unknown one, so callers can pass on a name they
  // have not checked.
  EXPECT_EQ(FindModelIndex(nullptr), -1);
  EXPECT_TRUE(IsSupportedModel(u"Tavelle 45 PCL 5e"));
  EXPECT_FALSE(IsSupportedModel(u"Tavelle 45"));
}

TEST_F(DriverInstances, SiblingModulesComeFromTheDriversOwnDirectory) {
  HMODULE language = LoadSiblingModule(u"VelmarL.DLL");
  ASSERT_NE(language, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(language, path, MAX_PATH), 0u);
  // Windows file names ignore case, and so does this comparison. It shows which directory the
  // module really came from, which a successful load by name would not.
  EXPECT_EQ(lstrcmpiW(path, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL"), 0);
  // The caller holds a reference to the loaded module and has to give it back.
  FreeLibrary(language);

  EXPECT_EQ(LoadSiblingModule(nullptr), nullptr);
  EXPECT_EQ(LoadSiblingModule(u""), nullptr);
  EXPECT_EQ(LoadSiblingModule(u"VelmarZU.DLL"), nullptr);
  // The driver's path is 56 characters: a name of 203 would reach 259.
  std::u16string longName(203, u'a');
  EXPECT_EQ(LoadSiblingModule(longName.c_str()), nullptr);
}

TEST(DriverDirectory, EndsInTheVersionsSubdirectory) {
  struct Case {
    DWORD major, minor;
    const char16_t* directory;
  };
  // Versions 5.0 and 5.1 share subdirectory 3, and 4.0 has 2. The text ends in a backslash, so a
  // file name can be appended as it is.
  const Case cases[] = {
      {5, 1, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\"},
      {5, 0, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\"},
      {4, 0, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::SelectWindowsVersion(c.major, c.minor));
    WCHAR directory[kDriverDirectoryChars];
    ASSERT_TRUE(GetDriverDirectory(directory));
    EXPECT_EQ(lstrcmpiW(directory, c.directory), 0) << c.major;
  }
}

}  // namespace

namespace {

TEST_F(DriverInstances, ThreadsAskingAtOnceShareOneInstance) {
  AddModelPrinter(u"Shared", u"Tavelle 55 PCL 5e");
  DriverInstance* found[4] = {};
  std::vector<std::thread> threads;
  // slot refers to an element of found, so capturing it by reference stays valid after the loop
  // has moved on. Each thread writes its own element, which needs no lock.
  for (DriverInstance*& slot : found)
    threads.emplace_back([&slot] { slot = GetDriverInstance(u"Shared", nullptr, nullptr); });
  // All threads must have ended before found is read, both for the pointers to be set and for
  // their writes to be visible here.
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(found[0], nullptr);
  for (DriverInstance* instance : found) EXPECT_EQ(instance, found[0]);
}

TEST(VelmarU, ItsModuleRecordByNameAndItsEntryAttachAndDetach) {
  HMODULE module = LoadLibraryW(driver_tests::kVelmarU);
  ASSERT_NE(module, nullptr) << GetLastError();
  using ModuleInfoEntry = const char* const* (*)();
  auto moduleInfo = reinterpret_cast<ModuleInfoEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "ModuleInfo")));
  ASSERT_NE(moduleInfo, nullptr);
  const char* const* record = moduleInfo();
  EXPECT_STREQ(record[0], "Module: Printer interface DLL static library");
  EXPECT_STREQ(record[1],
               "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Mini Driver Libraries: ER 3.0.0.16 Time "
               "Stamp: 15:23:33 May 18 2005");
  // A null pointer ends the list of texts, so a reader needs no count.
  EXPECT_EQ(record[2], nullptr);
  // Only the named entry points are exported.
  EXPECT_EQ(GetProcAddress(module, "GetDriverInstance"), nullptr);
  // Pointers to the module's entries become invalid once it is unloaded, so this has to come last.
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
