// Registered data files in printer data, and the job-ticket binding at instance creation.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "settings/data-files-private.h"
#include "settings/job-ticket-private.h"
#include "printerui/testing/driver-fixture.h"

namespace {

using driver_tests::DriverInstances;
using driver_tests::OpenModelPrinter;

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";

class DataFiles : public DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
  }

  // A copy of the instance's defaults whose runtime part names `printer`.
  CompleteDevmode* RecordFor(HANDLE printer) {
    record_.assign(instance_->completeSize, 0);
    auto* record = reinterpret_cast<CompleteDevmode*>(record_.data());
    memcpy(record, instance_->defaultSettings, instance_->completeSize);
    RuntimePartOf(instance_, record)->hPrinter =
        static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer));
    return record;
  }

  // The registered count (with the read's error) and a registered path.
  DWORD ReadCount(DWORD* count) {
    DWORD type = 0, needed = 0;
    *count = 0;
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Krel_NumDataFiles"), &type,
                           reinterpret_cast<LPBYTE>(count), sizeof *count, &needed);
  }
  std::u16string ReadEntry(const char16_t* name) {
    WCHAR text[MAX_PATH + 1] = {};
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type,
                                  reinterpret_cast<LPBYTE>(text), MAX_PATH * sizeof(WCHAR),
                                  &needed);
    EXPECT_EQ(error, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(needed, (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR));
    return text;
  }

  std::vector<BYTE> record_;
};

struct RegistrationCase {
  const char16_t* name;
  const char16_t* stored;
};

TEST_F(DataFiles, FirstRegistrationIsIndexZeroAndCountsOne) {
  const RegistrationCase cases[] = {
      {u"D:\\Lists\\Marks.wml", u"D:\\Lists\\Marks.wml"},          // drive-qualified: unchanged
      {u"\\\\server\\share\\m.wml", u"\\\\server\\share\\m.wml"},  // from the root: unchanged
      {u"Marks.wml", u"C:\\WINDOWS\\Marks.wml"},                   // bare: in the Windows directory
      {u"sub\\Marks.wml", u"C:\\WINDOWS\\sub\\Marks.wml"},
  };
  for (const RegistrationCase& c : cases) {
    SCOPED_TRACE(&c - cases);
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Krel_NumDataFiles"));
    ASSERT_TRUE(instance_->registerDataFile(RecordFor(printer_), c.name)) << GetLastError();
    DWORD count = 0;
    ASSERT_EQ(ReadCount(&count), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ReadEntry(u"Krel_DataFile0"), c.stored);
  }
}

TEST_F(DataFiles, LaterFilesFollowAndTheSamePathInOtherCaseIsRefused) {
  CompleteDevmode* record = RecordFor(printer_);
  ASSERT_TRUE(RegisterDataFile(record, u"Marks.wml"));
  ASSERT_TRUE(RegisterDataFile(record, u"D:\\Lists\\Other.wml"));
  SetLastError(0);
  EXPECT_FALSE(RegisterDataFile(record, u"c:\\windows\\MARKS.WML"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_REGISTERED));
  SetLastError(0);
  EXPECT_FALSE(AddDataFileEntry(printer_, u"d:\\LISTS\\other.wml"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_REGISTERED));

  DWORD count = 0;
  ASSERT_EQ(ReadCount(&count), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ReadEntry(u"Krel_DataFile0"), u"C:\\WINDOWS\\Marks.wml");
  EXPECT_EQ(ReadEntry(u"Krel_DataFile1"), u"D:\\Lists\\Other.wml");
}

TEST_F(DataFiles, NothingToRegisterIsSuccess) {
  EXPECT_TRUE(RegisterDataFile(nullptr, u"Marks.wml"));
  EXPECT_TRUE(RegisterDataFile(RecordFor(printer_), nullptr));
  DWORD count = 0;
  EXPECT_EQ(ReadCount(&count), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(DataFiles, PathsBeyondMaxPathAreRefusedNotCut) {
  std::u16string bare(MAX_PATH - 11, u'a');  // "C:\WINDOWS\" is 11 characters: exactly 260
  std::u16string qualified = u"D:\\" + std::u16string(MAX_PATH - 3, u'b');
  std::u16string fitting = u"D:\\" + std::u16string(MAX_PATH - 4, u'c');
  const std::u16string* refused[] = {&bare, &qualified};
  for (const std::u16string* name : refused) {
    SetLastError(0);
    EXPECT_FALSE(RegisterDataFile(RecordFor(printer_), name->c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
  }
  DWORD count = 0;
  EXPECT_EQ(ReadCount(&count), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(RegisterDataFile(RecordFor(printer_), fitting.c_str())) << GetLastError();
  EXPECT_EQ(ReadEntry(u"Krel_DataFile0"), fitting);
}

TEST_F(DataFiles, ARecordWhoseRuntimeOffsetLiesOutsideItIsRefused) {
  CompleteDevmode* record = RecordFor(printer_);
  record->iOffsetSS = record->iPrivateDevmodeSize;
  SetLastError(0);
  EXPECT_FALSE(RegisterDataFile(record, u"Marks.wml"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(DataFiles, AWriteErrorIsReportedAndNoCountWritten) {
  HANDLE reader = OpenModelPrinter(kPrinter, PRINTER_READ);
  ASSERT_NE(reader, nullptr);
  SetLastError(0);
  EXPECT_FALSE(AddDataFileEntry(reader, u"D:\\Lists\\Marks.wml"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ClosePrinter(reader);
  DWORD count = 0;
  EXPECT_EQ(ReadCount(&count), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(DataFiles, AnUnreadableEntryStopsTheRegistration) {
  DWORD two = 2;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Krel_NumDataFiles"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(&two), sizeof two),
            DWORD(ERROR_SUCCESS));
  EXPECT_FALSE(AddDataFileEntry(printer_, u"D:\\First.wml"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));  // "Krel_DataFile0" is missing
  DWORD count = 0;
  ASSERT_EQ(ReadCount(&count), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(count, 2u);
}

TEST_F(DriverInstances, JobTicketModuleIsBoundOnlyAtTheFirstCreation) {
  EXPECT_EQ(JobTicketBindingCount(), 0);
  DriverInstance* first = CreateDriverInstance(0, FALSE);
  ASSERT_NE(first, nullptr);
  // This build's model data names no job-ticket module.
  EXPECT_EQ(JobTicketBindingCount(), 1);
  EXPECT_EQ(BoundJobTicketModule().module, nullptr);
  // Later creations only count, whatever they name.
  BindJobTicketModule(u"VelmarL.DLL");
  EXPECT_EQ(JobTicketBindingCount(), 2);
  EXPECT_EQ(BoundJobTicketModule().module, nullptr);
  FreeDriverInstance(first);
}

TEST_F(DriverInstances, AFirstBindingLoadsTheModuleAndLooksUpItsEntries) {
  BindJobTicketModule(u"VelmarL.DLL");
  JobTicketBinding binding = BoundJobTicketModule();
  EXPECT_NE(binding.module, nullptr);
  for (FARPROC entry : binding.entries) EXPECT_EQ(entry, nullptr);  // it exports none of them
}

}  // namespace
