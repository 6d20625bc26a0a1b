// The player's command line, read in the ANSI code page and wide by the same rules, and its
// texts from the language module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/player-private.h"

namespace {

// Each command line goes through both the ANSI and the wide parser, which must give the same
// verdict and, for a line that parses, the same journal and language names. Two further tests look
// up texts in a loaded language module, including codes and ids that have no text, and put a count
// into a prompt. The lookup test resets the message state before it loads the module and again at
// its end; the other two work on literals alone.
struct LineCase {
  const char* line;
  bool parsed;
  const char* journal;  // when parsed
  const char* language;
  bool deleteJournal;
};

// The accepted lines vary letter case, switch order, quoting and tabs; the refused ones lack -j or
// -l, leave -j empty, or hold a stray word or an unknown switch.
const LineCase kLines[] = {
    {"VelmarQ.EXE -j\"C:\\Temp dir\\KRL1.tmp\" -lVelmarL.DLL -d", true, "C:\\Temp dir\\KRL1.tmp",
     "VelmarL.DLL", true},
    {"\"C:\\Program Files\\VelmarQ.EXE\" -jC:\\KRL2.tmp -lVelmarL.DLL", true, "C:\\KRL2.tmp",
     "VelmarL.DLL", false},
    {"VelmarQ.EXE\t-J\"C:\\a b.tmp\"\t-LVelmarL.DLL -P -D", true, "C:\\a b.tmp", "VelmarL.DLL",
     true},
    {"VelmarQ.EXE -p -lVelmarL.DLL -jC:\\KRL3.tmp", true, "C:\\KRL3.tmp", "VelmarL.DLL", false},
    {"VelmarQ.EXE -lVelmarL.DLL -d", false, nullptr, nullptr, false},
    {"VelmarQ.EXE -jC:\\KRL4.tmp", false, nullptr, nullptr, false},
    {"VelmarQ.EXE -jC:\\KRL5.tmp x -lVelmarL.DLL", false, nullptr, nullptr, false},
    {"VelmarQ.EXE -x -jC:\\KRL6.tmp -lVelmarL.DLL", false, nullptr, nullptr, false},
    {"VelmarQ.EXE -j -lVelmarL.DLL", false, nullptr, nullptr, false},
    {"-jC:\\KRL7.tmp -lVelmarL.DLL", false, nullptr, nullptr, false},  // the program name first
};

TEST(PlayerCommandLine, AnsiAndWideAlike) {
  for (const LineCase& test : kLines) {
    SCOPED_TRACE(test.line);
    std::string ansi = test.line;
    char* journal = nullptr;
    char* language = nullptr;
    EXPECT_EQ(player::ParseCommandLine(ansi.data(), &journal, &language), test.parsed);
    // Widens char by char, which is right only while the lines stay ASCII: a negative char would
    // not become the character it stands for.
    std::u16string wide(test.line, test.line + strlen(test.line));
    char16_t* wideJournal = nullptr;
    char16_t* wideLanguage = nullptr;
    bool deleteJournal = false;
    EXPECT_EQ(player::ParseCommandLineWide(wide.data(), &wideJournal, &wideLanguage,
                                           &deleteJournal),
              test.parsed);
    // A refused line has no names to compare, and a u16string must not be built from a null
    // pointer.
    if (!test.parsed) continue;
    EXPECT_STREQ(journal, test.journal);
    EXPECT_STREQ(language, test.language);
    EXPECT_EQ(std::u16string(wideJournal),
              std::u16string(test.journal, test.journal + strlen(test.journal)));
    EXPECT_EQ(deleteJournal, test.deleteJournal);
  }
}

TEST(PlayerStrings, TheLanguageModulesTextsAndTheMissingOnes) {
  player::PlayerContext context;
  player::ResetPlayerMessages();
  context.languageModule =
      LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL");
  ASSERT_NE(context.languageModule, nullptr);
  EXPECT_EQ(std::u16string(player::GetPlayerString(&context, player::kMessageTitle, 1)),
            u"Job Finishing Player");
  EXPECT_EQ(std::u16string(player::GetPlayerString(&context, player::kMessageClassName, 0)),
            u"VelmarQ");
  EXPECT_EQ(player::GetPlayerString(&context, player::kMessageTitle, 4), nullptr);
  // A code outside the table, and an id the module lacks.
  EXPECT_EQ(std::u16string(player::GetPlayerString(&context, 77, 2)), u"String 77 not found");
  // The number in the fallback text is the message code, 203, not the id 65000 that was looked up.
  EXPECT_EQ(std::u16string(player::GetPlayerMessage(&context, player::kMessageManualDuplex, 65000)),
            u"String 203 not found");
  // The result is not compared; the call only has to return for a negative code.
  player::GetPlayerString(&context, -1, 0);
  FreeLibrary(context.languageModule);
  player::ResetPlayerMessages();
}

TEST(PlayerPrompt, CountsInPlaceOfTheFirstPercentD) {
  // Only the first %d takes the count, %% becomes a single %, and other percent signs stay as they
  // are, even a lone one at the end.
  const struct {
    const char16_t* text;
    const char16_t* shown;
  } kTexts[] = {
      {u"Printed %d sheets", u"Printed 7 sheets"},
      {u"%d of %d", u"7 of %d"},
      {u"100%% done, %s %x %", u"100% done, %s %x %"},
      {u"no count", u"no count"},
  };
  for (const auto& text : kTexts) EXPECT_EQ(player::FormatPromptText(text.text, 7), text.shown);
}

}  // namespace
