// The data behind LoadMenuW, LoadBitmapW, LoadIconW and LoadCursorW: the menu template, the
// bitmap, and the image of an icon or cursor group that best fits a size.
//
// A group (RT_GROUP_ICON, RT_GROUP_CURSOR) is a header {reserved, type, count} and `count`
// 14-byte entries naming the RT_ICON or RT_CURSOR images by id: for icons {BYTE width, BYTE
// height, BYTE colours, BYTE reserved, WORD planes, WORD bit count, DWORD bytes, WORD id}, for
// cursors {WORD width, WORD height (twice the image's, with its mask), WORD planes, WORD bit
// count, DWORD bytes, WORD id}.
#include <cstdlib>
#include <cstring>

#include "loader/loader-private.h"

namespace platform {
namespace {

constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr int kSystemIconSize = 32;

struct GroupImage {
  int width;
  int height;
  int bitCount;
  WORD id;
};

GroupImage ReadGroupEntry(const BYTE* entry, bool cursor) {
  if (cursor)
    return {ReadWord(entry), ReadWord(entry + 2) / 2, ReadWord(entry + 6), ReadWord(entry + 12)};
  // A width or height of 0 stands for 256.
  int width = entry[0] ? entry[0] : 256;
  int height = entry[1] ? entry[1] : 256;
  return {width, height, ReadWord(entry + 6), ReadWord(entry + 12)};
}

ResourceBytes GroupImageBytes(HMODULE handle, LPCWSTR name, bool cursor, int width, int height) {
  auto module = ModuleFromHandle(handle);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  const ResourceEntry* group =
      FindModuleResource(*module, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, name, LANG_NEUTRAL);
  if (!group) return {};
  if (width <= 0) width = kSystemIconSize;
  if (height <= 0) height = kSystemIconSize;
  WORD count = group->size >= kGroupHeaderSize ? ReadWord(group->data + 4) : 0;
  if (count == 0 || group->size < kGroupHeaderSize + count * kGroupEntrySize) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return {};
  }
  // The closest size wins; among equal sizes, the deepest colours.
  GroupImage best{};
  long bestDistance = -1;
  for (WORD i = 0; i < count; ++i) {
    GroupImage image = ReadGroupEntry(group->data + kGroupHeaderSize + i * kGroupEntrySize, cursor);
    long distance = labs(static_cast<long>(image.width) - width) +
                    labs(static_cast<long>(image.height) - height);
    if (bestDistance < 0 || distance < bestDistance ||
        (distance == bestDistance && image.bitCount > best.bitCount)) {
      best = image;
      bestDistance = distance;
    }
  }
  const ResourceEntry* image = FindModuleResource(*module, cursor ? RT_CURSOR : RT_ICON,
                                                  MAKEINTRESOURCEW(best.id), group->language);
  return image ? ResourceBytes{image->data, image->size} : ResourceBytes{};
}

}  // namespace

ResourceBytes MenuTemplateBytes(HMODULE module, LPCWSTR name) {
  return FindResourceBytes(module, name, RT_MENU);
}

ResourceBytes BitmapBytes(HMODULE module, LPCWSTR name) {
  return FindResourceBytes(module, name, RT_BITMAP);
}

ResourceBytes IconImageBytes(HMODULE module, LPCWSTR name, int width, int height) {
  return GroupImageBytes(module, name, false, width, height);
}

ResourceBytes CursorImageBytes(HMODULE module, LPCWSTR name, int width, int height) {
  return GroupImageBytes(module, name, true, width, height);
}

}  // namespace platform
