// The model table, the descriptors and the model-field service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/model/model-data.h"
#include "settings/settings-field-list.h"
#include "shared/macro-descriptor.h"

namespace {

// Copying the bytes lets one helper read whole words, pointers and 16-bit halves from an untyped
// address, without relying on its alignment or on the type stored there.
template <class T>
T WordAt(const void* address) {
  T value;
  memcpy(&value, address, sizeof value);
  return value;
}

TEST(ModelTable, NamesTheThreeModels) {
  EXPECT_EQ(std::u16string(kModelTable[0].name), u"Tavelle 40 PCL 5e");
  EXPECT_EQ(std::u16string(kModelTable[1].name), u"Tavelle 45 PCL 5e");
  EXPECT_EQ(std::u16string(kModelTable[2].name), u"Tavelle 55 PCL 5e");
  // The name has 17 characters, so this looks well past its terminator: position 31 must be zero
  // too.
  EXPECT_EQ(kModelTable[0].name[31], 0);
}

TEST(ModelDescriptor, DescriptorsDifferOnlyInThePrintRate) {
  // The descriptors are compared as arrays of pointer-sized words, so a difference in any field is
  // noticed, including fields that no other test reads.
  for (int model = 1; model < kModelCount; ++model) {
    auto first = reinterpret_cast<const ULONG_PTR*>(kModelTable[0].descriptor);
    auto other = reinterpret_cast<const ULONG_PTR*>(kModelTable[model].descriptor);
    int differing = 0, word = -1;
    for (size_t i = 0; i < kModelDescriptorWords; ++i)
      if (first[i] != other[i]) ++differing, word = static_cast<int>(i);
    EXPECT_EQ(differing, 1);
    // word keeps the last differing index, which is conclusive only together with the count of 1
    // above. Word 75 is the printRate pointer, and GetModelField reaches it under id 77, so an id
    // is not always a word number.
    EXPECT_EQ(word, 75);
  }
  const LONG rates[] = {90, 110, 135};
  for (int model = 0; model < kModelCount; ++model) {
    const PrintRateRecord* rate = kModelTable[model].descriptor->printRate;
    EXPECT_EQ(rate->gate.value, 1u);
    EXPECT_EQ(rate->rate, ULONG_PTR(rates[model]));
    EXPECT_EQ(rate->ratePerMinute, ULONG_PTR(rates[model]));
    EXPECT_EQ(rate->unit, 1u);
  }
}

TEST(ModelDescriptor, FieldIdsAddressTheirWords) {
  const ModelDescriptor* descriptor = kModelTable[1].descriptor;
  // Ids inside the range can lack a field too, 6, 7 and 69 for instance. They give null just like
  // ids past the end or below zero.
  for (int id : {6, 7, 69, 82, 1000, -1}) EXPECT_EQ(GetModelField(descriptor, id), nullptr) << id;
  EXPECT_EQ(GetModelField(nullptr, 1), nullptr);

  struct Word {
    int id;
    ULONG_PTR value;
  };
  // Several of these values return in the query tests: 34 is the module file count, 300 the paper
  // units per inch, 19 the paper count, and 3900 and 1182 are the first values of the largest and
  // smallest extent.
  const Word words[] = {
      {0, 1},
      {1, 0x11E},
      {2, 2380},
      {3, 3984},
      {4, 7016},
      {9, 34},
      {37, 0x4240},
      {38, 300},
      {39, 19},
      {41, 3900},
      {42, 1182},
      {43, 10},
      {45, 2},
      {52, 0x103},
      {53, 1},
      {54, 2},
      {57, ULONG_PTR(-1)},
      {60, 1},
      {61, 1},
      {63, 1},
      {64, sizeof(PaperRecord)},
      {65, 75},
      {68, 33},
      {70, 1},
      {71, 1},
      {72, 6},
      {74, 1},
      {76, 0},
      {79, 0},
      {80, 0},
      {81, 0},
  };
  for (const Word& word : words) {
    const void* address = GetModelField(descriptor, word.id);
    // The read that follows goes through this address, so a null has to end the test here.
    ASSERT_NE(address, nullptr) << word.id;
    EXPECT_EQ(WordAt<ULONG_PTR>(address), word.value) << word.id;
  }
  // Id 41 is a pair of words; id 48 the low half of word 48, id 49 its high half.
  EXPECT_EQ(WordAt<ULONG_PTR>(static_cast<const ULONG_PTR*>(GetModelField(descriptor, 41)) + 1),
            5409u);
  // Ids 48 and 49 share one word and must be read as 16-bit values. A 32-bit read at id 48 would
  // give 90 * 65536 + 11 = 5898251.
  EXPECT_EQ(WordAt<WORD>(GetModelField(descriptor, 48)), 11);
  EXPECT_EQ(static_cast<const BYTE*>(GetModelField(descriptor, 49)),
            static_cast<const BYTE*>(GetModelField(descriptor, 48)) + 2);
  EXPECT_EQ(WordAt<WORD>(GetModelField(descriptor, 49)), 90);

  // Tables.
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 5)), kDefaultDevmodeRegion.data());
  // For a table the field is a word that holds a pointer. GetModelField returns the address of
  // that word, so the pointer must be read out before it is compared.
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 8)), kDefaultPrinterPart.data());
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 10)), kModuleFileTable);
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 16)), &kSettingsItemNameTable);
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 36)), kSettingsFieldTable.data());
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 40)), descriptor->papers);
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 77)), descriptor->printRate);
  const auto* types = WordAt<const DataTypeEntry*>(GetModelField(descriptor, 55));
  EXPECT_STREQ(types[0].name, "RAW");
  EXPECT_STREQ(types[1].name, "EMF");
  const auto* personalities = WordAt<const PersonalityEntry*>(GetModelField(descriptor, 75));
  EXPECT_EQ(std::u16string(personalities[0].name), u"PCL 5e");
  EXPECT_EQ(personalities[0].gate.value, 1u);
  const auto* nup = WordAt<const NupChoice*>(GetModelField(descriptor, 73));
  const LONG pages[] = {1, 2, 4, 6, 9, 16};
  for (int i = 0; i < kNupChoiceCount; ++i) EXPECT_EQ(nup[i].pagesPerSheet, pages[i]);
  // The property sheets' lists and checks (user-mode layer); no final consistency rule.
  for (int id : {17, 18, 19, 20, 22})
    EXPECT_NE(WordAt<const void*>(GetModelField(descriptor, id)), nullptr) << id;
  // Id 21 has a field whose content is null. That differs from an id without a field, where
  // GetModelField itself returns null and there would be no address to read from.
  EXPECT_EQ(WordAt<const void*>(GetModelField(descriptor, 21)), nullptr);
  // The macro manager's descriptor.
  const auto* macro = WordAt<const MacroDescriptor*>(GetModelField(descriptor, 67));
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->itemCount, 1u);
  EXPECT_EQ(macro->storageCount, 2u);
}

}  // namespace
