// Single printer-data values read whole into global memory.
#include <cstring>

#include "settings/testing/storage-fixture.h"

using namespace storage_tests;

namespace {

using PrinterDataAlloc = PrinterStorage;

TEST_F(PrinterDataAlloc, ReadsAValueIntoAZeroEndedBlock) {
  // A name stored without its terminator still reads as a terminated text.
  const char16_t name[] = {u'C', u':', u'\\', u'm', u'.', u'p', u'r', u'n'};
  // The size is 16 bytes, eight characters with no terminator, so the zero that ends the text
  // below has to come from the reader.
  ASSERT_EQ(SetValue(u"MacroCreateName", REG_SZ, name, sizeof name), DWORD(ERROR_SUCCESS));
  DWORD size = 0;
  void* block = ReadMacroCreateName(printer_, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, sizeof name);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(block)), u"C:\\m.prn");
  // The block is one WCHAR larger than the value, 16 + 2 = 18 bytes, while the size reported above
  // leaves the added terminator out.
  EXPECT_EQ(GlobalSize(block), sizeof name + sizeof(WCHAR));
  FreeGlobalBuffer(block);

  // The zero in second place would cut a text comparison short, hence the check by size and
  // memcmp.
  const BYTE binary[] = {1, 0, 2, 0xFF};
  ASSERT_EQ(SetValue(u"Other", REG_BINARY, binary, sizeof binary), DWORD(ERROR_SUCCESS));
  block = ReadPrinterDataAlloc(printer_, u"Other", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, sizeof binary);
  EXPECT_EQ(memcmp(block, binary, sizeof binary), 0);
  FreeGlobalBuffer(block);
}

TEST_F(PrinterDataAlloc, EmptyMissingOrUnreachableValuesGiveNull) {
  // This value exists but holds no bytes, which must read the same as a missing one.
  ASSERT_EQ(SetValue(u"MacroCreateName", REG_BINARY, nullptr, 0), DWORD(ERROR_SUCCESS));
  const struct {
    const char* what;
    HANDLE printer;
    const char16_t* name;
  } cases[] = {
      {"empty", printer_, u"MacroCreateName"},
      {"missing", printer_, u"Missing"},
      {"no printer", nullptr, u"MacroCreateName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts non-zero so that the check for 0 proves the failing read wrote the size.
    DWORD size = 99;
    EXPECT_EQ(ReadPrinterDataAlloc(c.printer, c.name, &size), nullptr);
    EXPECT_EQ(size, 0u);
  }
  // The size pointer may be null, and freeing a null block is accepted.
  EXPECT_EQ(ReadMacroCreateName(nullptr, nullptr), nullptr);
  FreeGlobalBuffer(nullptr);
}

}  // namespace
