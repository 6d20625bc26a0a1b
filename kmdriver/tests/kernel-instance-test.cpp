// Building the kernel instance of a model from the installed cores and finding its model.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine.h>

#include "kmdriver/tests/model-devmode-fixture.h"
#include "shared/add-on.h"

using namespace kernel_tests;

namespace {

// Resolves a model from a DEVMODE or a printer handle, builds its instance from the core files in
// the driver directory and inspects the result. Tests that acquire an instance start the driver
// first, because the engine version given there sets the instance's OS level. An acquire either
// returns the cached instance with a higher use count or loads the cores and lays out a new one.
// The tests that remove a core file do so before the acquire, since that is when the cores are
// loaded. Most end with the driver's teardown, which also frees instances that were never
// released.
TEST(KernelInstance, ADevmodeNamesItsModelOnlyWithTheWholeHeaderAndTheRightName) {
  // The index and the name go into the block separately, and both must point to the same row.
  // Index 1 with the name of row 0 fails although its 600 bytes are enough, while 556 is the
  // smallest size accepted.
  struct Case {
    const char* name;
    size_t size;
    LONG index;
    int nameOf;
    int expected;
  } cases[] = {
      {"556 bytes, index 2 with the third name", 556, 2, 2, 2},
      {"555 bytes", 555, 2, 2, -1},
      {"index 1 with the first model's name", 600, 1, 0, -1},
      {"index 0 with its name", 556, 0, 0, 0},
      {"index outside the table", 556, 3, 2, -1},
      {"negative index", 556, -1, 0, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The name is looked up by nameOf and not by index, so the cases with index 3 and -1 do not
    // read outside the table themselves.
    auto block = ModelDevmode(test.size, test.index, kModelTable[test.nameOf].name);
    EXPECT_EQ(ModelIndexOfDevmode(AsDevmode(block)), test.expected);
  }
  EXPECT_EQ(ModelIndexOfDevmode(nullptr), -1);
}

// The short block carries a matching index and name, so its size of 555 bytes is the one reason
// for the refusal. The empty list afterwards shows that a refused acquire caches nothing.
TEST(KernelInstance, NoModelGivesNoInstance) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto shortBlock = ModelDevmode(555, 2, kModelTable[2].name);
  EXPECT_EQ(AcquireKernelDriverInstance(nullptr, AsDevmode(shortBlock), nullptr), nullptr);
  EXPECT_EQ(AcquireKernelDriverInstance(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(FirstKernelDriverInstance(), nullptr);
  RunDriverTeardown();
}

// The versions sit on both sides of the steps: 0x2FFFF still gives 0x400 and 0x30000 gives 0x500,
// then 0x300FF still gives 0x500 and 0x30100 gives 0x501.
TEST(KernelInstance, TheOsLevelFollowsTheEngineVersion) {
  struct Case {
    ULONG engineVersion;
    ULONG_PTR osLevel;
  } cases[] = {{0x20000, 0x400}, {0x2FFFF, 0x400}, {0x30000, 0x500},
               {0x300FF, 0x500}, {0x30100, 0x501}, {0x50000, 0x501}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.engineVersion);
    ASSERT_TRUE(StartKernelDriver(test.engineVersion));
    EXPECT_EQ(KernelOsLevel(), test.osLevel);
    auto block = ModelDevmode(0);
    DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->osLevel, test.osLevel);
    // The level is stored in the instance, so the cached one has to go before the next version is
    // tried; otherwise the acquire could return it with the old level.
    RunDriverTeardown();
  }
}

TEST(KernelInstance, AnInstanceHoldsThePclCoreTheResourcesAndTheKernelSlots) {
  ASSERT_TRUE(StartKernelDriver(0x30100));
  auto block = ModelDevmode(1);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
  ASSERT_NE(instance, nullptr);
  const ModelDescriptor* descriptor = kModelTable[1].descriptor;
  EXPECT_EQ(instance->kind, kDriverInstanceKind);
  EXPECT_EQ(instance->headerSize, sizeof(DriverInstance));
  EXPECT_EQ(instance->modelIndex, 1u);
  EXPECT_EQ(instance->descriptor, descriptor);
  EXPECT_EQ(instance->modelRow, &kModelTable[1]);
  EXPECT_EQ(instance->useCount, 1u);
  EXPECT_NE(instance->pclCoreImage, nullptr);
  EXPECT_NE(instance->pclCoreModule, nullptr);
  ASSERT_NE(instance->pclCoreTable, nullptr);
  // The slot is filled as well, so the core's table was really obtained and not just its file
  // loaded.
  EXPECT_NE(instance->pclCoreTable->slots[kCoreEnablePdev], nullptr);
  EXPECT_NE(instance->languageModule, nullptr);
  // Every model names the job-finishing record of row 8: VelmarJ is loaded with it.
  EXPECT_NE(instance->jobFinishingImage, nullptr);
  ASSERT_NE(instance->jobFinishingTable, nullptr);
  EXPECT_NE(static_cast<CoreFunctionTable*>(instance->jobFinishingTable)->slots[kCoreEnablePdev],
            nullptr);
  EXPECT_EQ(instance->jobFinishingModelRecord,
            descriptor->moduleFiles[kJobFinishingRow].modelData[1]);
  // VelmarZK, outside the set, is missing: its record stays empty. VelmarWK appends the
  // watermark's 28 document bytes, so the layout is the user-mode side's with VelmarWU.
  ASSERT_EQ(instance->coreModuleCount, 2u);
  const CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i)
    EXPECT_EQ(records[i].kind, kCoreModuleRecordKind);
  // A record whose module did not load is still counted and still has its kind set. Code that
  // walks the records must therefore test addOn before using it.
  EXPECT_EQ(records[0].addOn, nullptr);
  ASSERT_NE(records[1].addOn, nullptr);
  EXPECT_EQ(records[1].addOn->idAddOn, 6969u);
  EXPECT_EQ(records[1].addOn->cbDevmodePart, 28u);
  // The 28 bytes lengthen the DEVMODE and so push back what follows it: the runtime offset and the
  // complete size grow by the same amount. For this model 2380 + 28 = 2408 and 7016 + 28 = 7044.
  EXPECT_EQ(instance->devmodeSize, descriptor->devmodeSize + 28);
  EXPECT_EQ(instance->runtimeOffset, descriptor->runtimeOffset + 28);
  EXPECT_EQ(instance->completeSize, descriptor->completeSize + 28);
  EXPECT_EQ(instance->devmodeSize, 2408u);
  EXPECT_EQ(instance->completeSize, 7044u);
  // The default settings begin right behind the last module record, so their place depends on
  // coreModuleCount.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(instance->defaultSettings),
            reinterpret_cast<const BYTE*>(records + instance->coreModuleCount));
  // 220 is the size of the public DEVMODEW part, which dmDriverExtra leaves out: 2408 - 220 =
  // 2188. The added 28 bytes must be in this count too.
  EXPECT_EQ(instance->defaultSettings->dm.dmDriverExtra, instance->devmodeSize - 220);
  EXPECT_EQ(std::u16string(instance->kernelDriverFileName), u"VelmarK.DLL");
  // Kernel slots filled, user-mode-only slots empty.
  EXPECT_NE(instance->getModelField, nullptr);
  EXPECT_NE(instance->mergeDevmode, nullptr);
  EXPECT_NE(instance->itemIdToSettingOffset, nullptr);
  EXPECT_NE(instance->onSheetSessionStart, nullptr);
  EXPECT_NE(instance->duplexFromDevmode, nullptr);
  EXPECT_NE(instance->sendCancelJobMarker, nullptr);
  EXPECT_NE(instance->bandHook, nullptr);
  EXPECT_NE(instance->handleModelHostEvent, nullptr);
  ASSERT_NE(instance->callModelHook, nullptr);
  // The hook has to cope with null arguments here and answers 0 for the value 7.
  EXPECT_EQ(instance->callModelHook(instance, nullptr, nullptr, 7, nullptr, 0), 0);
  EXPECT_NE(instance->writeChunkedPrinterData, nullptr);
  EXPECT_NE(instance->readChunkedPrinterData, nullptr);
  EXPECT_EQ(instance->uiCoreModule, nullptr);
  EXPECT_EQ(instance->uiFuncTable, nullptr);
  EXPECT_EQ(instance->callbackTable, nullptr);
  EXPECT_EQ(instance->reloadSettingsFromPrinter, nullptr);
  EXPECT_EQ(instance->dispatchItemEvent, nullptr);
  EXPECT_EQ(instance->addDataFileEntry, nullptr);
  EXPECT_EQ(instance->registerDataFile, nullptr);
  EXPECT_EQ(instance->printTimeSwitch, 0u);
  RunDriverTeardown();
}

// The second acquire for a model must hand back the same pointer and only raise the count, here
// from 1 to 2.
TEST(KernelInstance, EachModelIsBuiltOnceAndCached) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  DriverInstance* instances[kModelCount] = {};
  for (int model = 0; model < kModelCount; ++model) {
    auto block = ModelDevmode(model);
    instances[model] = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
    ASSERT_NE(instances[model], nullptr);
    EXPECT_EQ(AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr), instances[model]);
    EXPECT_EQ(instances[model]->useCount, 2u);
  }
  EXPECT_NE(instances[0], instances[1]);
  EXPECT_NE(instances[1], instances[2]);
  // The instance built first stays at the head of the list when the later models are added.
  EXPECT_EQ(FirstKernelDriverInstance(), instances[0]);
  EXPECT_FALSE(NoDeviceEnabled());
  // Each instance still has a count of 2 here; the driver's teardown does not wait for the
  // releases.
  RunDriverTeardown();
}

// With a handle, the model is found by comparing the printer's driver name with the names in the
// model table. That is why the first acquire works without a DEVMODE.
TEST(KernelInstance, APrinterHandleNamesItsModelByItsDriver) {
  driver_tests::AddModelPrinter(u"Fifty-five", kModelTable[2].name);
  driver_tests::AddModelPrinter(u"Other", u"Another driver");
  ASSERT_TRUE(StartKernelDriver(0x50000));
  HANDLE printer = driver_tests::OpenModelPrinter(u"Fifty-five", PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, nullptr, printer);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->modelIndex, 2u);
  HANDLE other = driver_tests::OpenModelPrinter(u"Other", PRINTER_ALL_ACCESS);
  ASSERT_NE(other, nullptr);
  // The handle decides even when a DEVMODE names a model.
  auto block = ModelDevmode(0);
  // The DEVMODE alone would give model 0. The unknown driver behind the handle makes the acquire
  // fail, with no fallback to the DEVMODE.
  EXPECT_EQ(AcquireKernelDriverInstance(nullptr, AsDevmode(block), other), nullptr);
  ClosePrinter(other);
  ClosePrinter(printer);
  RunDriverTeardown();
}

// Data is split into chunks of 1024 bytes, with the total size stored under a name of its own. The
// 1500 bytes used here become a chunk of 1024 and a second one of 1500 - 1024 = 476.
TEST(KernelInstance, ItsPrinterDataSlotsKeepTheUserModeChunks) {
  driver_tests::AddModelPrinter(u"Stored", kModelTable[0].name);
  HANDLE printer = driver_tests::OpenModelPrinter(u"Stored", PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto block = ModelDevmode(0);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
  ASSERT_NE(instance, nullptr);
  // Counted after the instance is built, so that the comparison at the end covers just the writing
  // and reading, including the read that fails.
  size_t blocks = LiveDriverBlocks();
  std::vector<BYTE> data(1500);
  for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 7);
  ASSERT_TRUE(instance->writeChunkedPrinterData(printer, data.data(), DWORD(data.size())));
  // The spooler sees the chunks under the names user mode reads.
  DWORD size = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"PrinterDataSize"), nullptr,
                            reinterpret_cast<LPBYTE>(&size), sizeof size, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(size, 1500u);
  BYTE second[476] = {};
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"PrinterData_1"), nullptr, second,
                            sizeof second, &needed),
            DWORD(ERROR_SUCCESS));
  // The spooler reports the stored length, which shows that the last chunk is not padded to 1024
  // bytes.
  EXPECT_EQ(needed, 476u);
  EXPECT_EQ(second[0], data[1024]);
  std::vector<BYTE> read(1500);
  DWORD readSize = 0;
  ASSERT_TRUE(instance->readChunkedPrinterData(printer, &readSize, read.data(), 1500));
  EXPECT_EQ(readSize, 1500u);
  EXPECT_EQ(read, data);
  // One byte too few makes the read fail instead of returning the part that would fit.
  EXPECT_FALSE(instance->readChunkedPrinterData(printer, &readSize, read.data(), 1499));
  EXPECT_EQ(LiveDriverBlocks(), blocks);
  ClosePrinter(printer);
  RunDriverTeardown();
}

// The PCL core is required: without its file the acquire returns null, puts nothing in the cache
// and gives back the blocks it had allocated on the way.
TEST(KernelInstance, AMissingPclCoreFailsTheCreationAndLeavesNothing) {
  std::u16string core = std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarP.DLL";
  ASSERT_TRUE(DeleteFileW(core.c_str())) << GetLastError();
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto block = ModelDevmode(0);
  EXPECT_EQ(AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr), nullptr);
  EXPECT_EQ(FirstKernelDriverInstance(), nullptr);
  // Calling the creation directly shows that the failure comes from there and not from the lookup
  // of the model.
  EXPECT_EQ(CreateKernelDriverInstance(0, nullptr, FALSE, nullptr), nullptr);
  EXPECT_EQ(LiveDriverBlocks(), 0u);
  RunDriverTeardown();
}

// The same instance yields both kinds of device, so the choice is made for each device from its
// settings. A null DEVMODE gives the direct mode, and a zoom to 150 gives the recording mode.
TEST(KernelInstance, VelmarJRecordsOnlyTheJobsThatNeedFinishing) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto block = ModelDevmode(0);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
  ASSERT_NE(instance, nullptr);
  // The copy takes the instance's completeSize, which includes the bytes appended by add-ons. The
  // size of CompleteDevmode alone need not cover them.
  std::vector<BYTE> zoomed(instance->completeSize);
  memcpy(zoomed.data(), instance->defaultSettings, zoomed.size());
  auto* settings = reinterpret_cast<CompleteDevmode*>(zoomed.data());
  settings->fZoom = 1;
  settings->iScaleFactor = 150;
  struct Case {
    const char* name;
    DEVMODEW* devmode;
    ULONG mode;
  } cases[] = {{"the defaults", nullptr, kCorePdevDirect},
               {"a zoom", &settings->dm, kCorePdevRecording}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CorePdev* device = EnablePdevOnInstance(instance, test.devmode,
                                            const_cast<LPWSTR>(u"TESTFILE:"), 0, nullptr, 0,
                                            nullptr, 0, nullptr, nullptr,
                                            const_cast<LPWSTR>(u"Office Printer"), nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->iPdevMode, test.mode);
    EXPECT_EQ(device->jobFinishingState != nullptr, test.mode == kCorePdevRecording);
    // A direct device works on the PCL core's own table, while a recording one has another table
    // and a job-finishing state.
    EXPECT_EQ(device->pFuncTable == instance->pclCoreTable, test.mode == kCorePdevDirect);
    // The disable function is taken from the device's table, because in recording mode that is not
    // the PCL core's. It runs in each pass, so no device is left when the teardown comes.
    SlotOf<CoreDisablePdevFunction>(device->pFuncTable, kCoreDisablePdev)(device);
  }
  RunDriverTeardown();
}

// Unlike the PCL core, this one is optional. The image, the table and the model record all stay
// null together, so the absence can be told from any of them.
TEST(KernelInstance, AMissingJobFinishingCoreLeavesThePclCoreToPrintAlone) {
  std::u16string core = std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarJ.DLL";
  ASSERT_TRUE(DeleteFileW(core.c_str())) << GetLastError();
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto block = ModelDevmode(0);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance->pclCoreTable, nullptr);
  EXPECT_EQ(instance->jobFinishingImage, nullptr);
  EXPECT_EQ(instance->jobFinishingTable, nullptr);
  EXPECT_EQ(instance->jobFinishingModelRecord, nullptr);
  RunDriverTeardown();
}

// Follows the directory through its states: the initial one, the one taken from the first device's
// DLL path, and the same one after the teardown. The module of the driver's own file is loaded
// along the way and freed at the end.
TEST(KernelInstance, TheFirstDeviceNamesTheDirectoryOfTheSiblingFiles) {
  // An engine device of a graphics DLL installed in the driver directory.
  platform::engine::Device::Request request;
  request.driverPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineFixtureKX.DLL";
  request.deviceName = u"Office Printer";
  request.logicalAddress = u"TESTFILE:";
  std::unique_ptr<platform::engine::Device> engine = platform::engine::Device::Enable(request);
  ASSERT_NE(engine, nullptr);
  WCHAR directory[kKernelPathChars];
  CopyKernelDriverDirectory(directory);
  EXPECT_EQ(std::u16string(directory), kInitialDriverDirectory);
  // A null device counts as success but changes nothing: the directory stays the initial one and
  // no module is loaded.
  EXPECT_TRUE(RememberDriverDirectory(nullptr));
  EXPECT_EQ(KernelDriverFileModule(), nullptr);

  ASSERT_TRUE(StartKernelDriver(0x50000));
  ASSERT_TRUE(RememberDriverDirectory(engine->Handle()));
  HANDLE own = KernelDriverFileModule();
  EXPECT_NE(own, nullptr);
  CopyKernelDriverDirectory(directory);
  // The file name is cut off behind the last backslash, which stays, so a sibling's name can be
  // appended directly.
  EXPECT_EQ(std::u16string(directory), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\");
  // Loaded once: a later device keeps the module.
  EXPECT_TRUE(RememberDriverDirectory(engine->Handle()));
  EXPECT_EQ(KernelDriverFileModule(), own);
  auto block = ModelDevmode(0);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
  ASSERT_NE(instance, nullptr);
  // The instance holds the same handle and not a second load, so the handle is not valid beyond
  // the teardown.
  EXPECT_EQ(static_cast<HANDLE>(instance->ownModule), own);
  // The teardown frees the DLL's own file and keeps the directory.
  ReleaseKernelDriverInstance(instance);
  // This was the only device, so its release already ran the teardown and no separate call is
  // needed.
  EXPECT_EQ(KernelDriverFileModule(), nullptr);
  CopyKernelDriverDirectory(directory);
  EXPECT_EQ(std::u16string(directory), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\");
}

// With a buffer of 260 characters, 44 + 215 = 259 leaves room for the terminator and loads. 44 +
// 216 = 260 does not, and must give null instead of the path of some shorter name.
TEST(KernelInstance, SiblingPathsOverTheBufferFailInsteadOfBeingCut) {
  // The initial directory is 44 characters: a 215-character name fills the buffer to its
  // terminator, one more does not fit.
  constexpr size_t kDirectory = sizeof kInitialDriverDirectory / sizeof(WCHAR) - 1;
  ASSERT_EQ(kDirectory, 44u);
  for (size_t length : {kKernelPathChars - 1 - kDirectory, kKernelPathChars - kDirectory}) {
    // Four characters are kept free for ".DAT", so the whole name has exactly the wanted length.
    std::u16string name(length - 4, u'a');
    name += u".DAT";
    std::u16string path = std::u16string(kInitialDriverDirectory) + name;
    // The file is created for both lengths, so the longer name cannot fail merely because nothing
    // is there.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "data", 4, &written, nullptr));
    CloseHandle(file);
    SCOPED_TRACE(length);
    HANDLE module = LoadKernelSiblingModule(name.c_str());
    if (kDirectory + length < kKernelPathChars) {
      EXPECT_NE(module, nullptr);
      if (module) EngFreeModule(module);
    } else {
      EXPECT_EQ(module, nullptr);
    }
  }
  // A null name and an empty one are refused too; an empty one would otherwise leave just the
  // directory as the path.
  EXPECT_EQ(LoadKernelSiblingModule(nullptr), nullptr);
  EXPECT_EQ(LoadSiblingImage(u""), nullptr);
}

}  // namespace
