// Enhanced metafiles as files: opening, checking, reading back and enumerating.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "metafile-fixture.h"

namespace {

using metafile_fixture::MetafileBuilder;

int CALLBACK CollectTypes(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  reinterpret_cast<std::vector<DWORD>*>(data)->push_back(record->iType);
  return 1;
}

TEST(EnhMetaFile, RecordsAreEnumeratedInOrderFromHeaderToEnd) {
  MetafileBuilder builder;
  builder.Add(EMRSAVEDC{{EMR_SAVEDC, 0}}).Add(EMRRESTOREDC{{EMR_RESTOREDC, 0}, -1});
  HENHMETAFILE metafile = builder.Open();
  ASSERT_NE(metafile, nullptr);
  metafile_fixture::Canvas canvas(4, 4);
  std::vector<DWORD> types;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, CollectTypes, &types, nullptr));
  EXPECT_EQ(types, (std::vector<DWORD>{EMR_HEADER, EMR_SAVEDC, EMR_RESTOREDC, EMR_EOF}));
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
}

}  // namespace
