// The player's texts: its message codes mapped to the language module's string ids, loaded into
// a buffer of four slots.
#include <cstdio>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

// Message codes go through a table to string ids, and the text is loaded from the language module
// into one slot of a buffer allocated on first use. Table and buffer are shared globals. A
// returned pointer holds until its slot is loaded again or the buffer is freed, so a text needed
// longer has to be copied.
constexpr int kSlots = 4;
constexpr int kSlotCharacters = 512;  // 2,048 bytes in all

struct MessageRow {
  int code;
  UINT id;
};
constexpr MessageRow kFirstMessages[] = {
    {kMessageTitle, 800},        {kMessageClassName, 801},    {kMessageError, 802},
    {kMessagePrintingFile, 803}, {kMessagePrintingPage, 804}, {kMessageManualDuplex, 805},
};
// A writable copy of the defaults, because GetPlayerMessage changes ids in it.
MessageRow g_messages[std::size(kFirstMessages)];
bool g_messagesSet = false;
char16_t* g_strings = nullptr;

MessageRow* FindMessage(int code) {
  if (!g_messagesSet) ResetPlayerMessages();
  for (MessageRow& row : g_messages)
    if (row.code == code) return &row;
  return nullptr;
}

void FreeStrings() {
  delete[] g_strings;
  g_strings = nullptr;
}

}  // namespace

void ResetPlayerMessages() {
  memcpy(g_messages, kFirstMessages, sizeof g_messages);
  g_messagesSet = true;
}

const char16_t* GetPlayerString(PlayerContext* context, int code, int slot) {
  // Tested before the allocation, so that a release never creates the buffer it is meant to free.
  if (code == -1) {
    FreeStrings();
    return nullptr;
  }
  if (!g_strings) {
    g_strings = new (std::nothrow) char16_t[kSlots * kSlotCharacters]();
    if (!g_strings) {
      context->error = kPlayFailed;
      return nullptr;
    }
  }
  if (slot < 0 || slot >= kSlots) return nullptr;
  char16_t* text = g_strings + slot * kSlotCharacters;
  const MessageRow* row = FindMessage(code);
  UINT id = row ? row->id : 0;
  if (LoadStringW(context->languageModule, id, text, kSlotCharacters) <= 0) {
    char missing[64];
    snprintf(missing, sizeof missing, "String %d not found", code);
    size_t i = 0;
    for (; missing[i] && i + 1 < kSlotCharacters; ++i) text[i] = char16_t(missing[i]);
    text[i] = 0;
  }
  return text;
}

const char16_t* GetPlayerMessage(PlayerContext* context, int code, UINT id) {
  MessageRow* row = FindMessage(code);
  if (row && row->id != id) {
    // The new id stays for later GetPlayerString calls with this code, and the freed buffer ends
    // pointers into all slots.
    row->id = id;
    FreeStrings();
  }
  return GetPlayerString(context, code, 0);
}

}  // namespace player
