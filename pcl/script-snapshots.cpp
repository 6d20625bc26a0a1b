// The settings-snapshot stack of the command scripts: reference-counted copies of the settings
// record, shared between equal pushes, freed when their last entry is dropped.
#include <cstring>

#include "pcl/pcl-private.h"

namespace {

constexpr ULONG kSnapshotGrowth = 25;

// The settings copy sits directly behind its node header in one allocation, so freeing the node
// also ends every pointer handed out to the copy.
CompleteDevmode* CopyOf(SettingsSnapshot* node) {
  return reinterpret_cast<CompleteDevmode*>(node + 1);
}

// The index in the entry array of entry n, or -1 when there is none.
LONG EntryIndex(const SettingsSnapshotStack& stack, LONG n) {
  // Entries are numbered from 1 at the oldest, and zero or a negative n means the newest. With
  // three entries, 1 gives index 0, 0 and 3 both give index 2, and 4 gives -1.
  if (stack.count == 0) return -1;
  if (n <= 0) return static_cast<LONG>(stack.count) - 1;
  if (static_cast<ULONG>(n) > stack.count) return -1;
  return n - 1;
}

void Unlink(SettingsSnapshotStack& stack, SettingsSnapshot* node) {
  if (node->previous)
    node->previous->next = node->next;
  else
    stack.head = node->next;
  if (node->next) node->next->previous = node->previous;
}

// Pushes `size` bytes of settings (the rest of a larger device's copy zeroed).
BOOL PushBytes(PclPdev* device, const void* settings, DWORD size) {
  SettingsSnapshotStack& stack = device->snapshots;
  DWORD settingsSize = device->pdev.cbSettings;
  DWORD copied = size < settingsSize ? size : settingsSize;
  SettingsSnapshot* node = nullptr;
  // Only a push that fills the whole record can share a node; a shorter one gets its own, with the
  // tail zeroed.
  if (copied == settingsSize)
    for (SettingsSnapshot* at = stack.head; at; at = at->next)
      if (memcmp(CopyOf(at), settings, settingsSize) == 0) {
        node = at;
        break;
      }
  // Growing the array comes before any node is counted or linked, so a failed allocation here or
  // below leaves the entries and reference counts as they were.
  if (stack.count == stack.capacity) {
    ULONG capacity = stack.capacity + kSnapshotGrowth;
    auto* entries = static_cast<SettingsSnapshot**>(pdlAlloc(capacity * sizeof(SettingsSnapshot*)));
    if (!entries) return FALSE;
    if (stack.count) memcpy(entries, stack.entries, stack.count * sizeof(SettingsSnapshot*));
    pdlFree(stack.entries);
    stack.entries = entries;
    stack.capacity = capacity;
  }
  if (node) {
    ++node->referenceCount;
  } else {
    node = static_cast<SettingsSnapshot*>(pdlAlloc(sizeof(SettingsSnapshot) + settingsSize));
    if (!node) return FALSE;
    memcpy(CopyOf(node), settings, copied);
    memset(reinterpret_cast<BYTE*>(CopyOf(node)) + copied, 0, settingsSize - copied);
    node->referenceCount = 1;
    node->previous = nullptr;
    node->next = stack.head;
    if (stack.head) stack.head->previous = node;
    stack.head = node;
  }
  stack.entries[stack.count++] = node;
  return TRUE;
}

}  // namespace

BOOL pdlPushSnapshot(PclPdev* device, const CompleteDevmode* settings) {
  if (!settings) return FALSE;
  return PushBytes(device, settings, device->pdev.cbSettings);
}

// The pointer leads into the shared copy itself: a write through it would show in every equal
// entry, and it lasts only until the last of them is dropped.
CompleteDevmode* pdlGetSnapshot(PclPdev* device, LONG n) {
  LONG index = EntryIndex(device->snapshots, n);
  return index < 0 ? nullptr : CopyOf(device->snapshots.entries[index]);
}

void pdlDropSnapshot(PclPdev* device, LONG n) {
  SettingsSnapshotStack& stack = device->snapshots;
  LONG index = EntryIndex(stack, n);
  if (index < 0) return;
  SettingsSnapshot* node = stack.entries[index];
  if (--node->referenceCount <= 0) {
    Unlink(stack, node);
    pdlFree(node);
  }
  // Later entries move down one place and are renumbered: dropping entry 2 of 4 moves two
  // pointers, and the old entry 3 becomes 2.
  memmove(stack.entries + index, stack.entries + index + 1,
          (stack.count - ULONG(index) - 1) * sizeof(SettingsSnapshot*));
  --stack.count;
}

void pdlFreeSnapshots(PclPdev* device) {
  SettingsSnapshotStack& stack = device->snapshots;
  // Walking the node list rather than the entries frees a node once even when several entries
  // share it.
  for (SettingsSnapshot* node = stack.head; node;) {
    SettingsSnapshot* next = node->next;
    pdlFree(node);
    node = next;
  }
  pdlFree(stack.entries);
  stack = {};
}

// The devices must differ, because the target's stack is emptied first. Pushing from the oldest up
// keeps the numbering, and a failed push leaves just the older entries copied. Records are cut or
// zero-extended to the new device's settings size.
void pdlCopySnapshots(PclPdev* newDevice, PclPdev* oldDevice) {
  pdlFreeSnapshots(newDevice);
  const SettingsSnapshotStack& source = oldDevice->snapshots;
  for (ULONG i = 0; i < source.count; ++i)
    if (!PushBytes(newDevice, CopyOf(source.entries[i]), oldDevice->pdev.cbSettings)) break;
}
