// The command reader on small hand-written streams: each kind of command in order with its
// offset, the data a sequence carries skipped and counted, HP-GL/2 blocks to the next escape,
// and streams cut off inside a sequence or its data refused with the offset of the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl/testing/command-decoder.h"

namespace {

using command_tests::Command;
using command_tests::CommandStream;

// The commands of `stream`, each as "kind:what" ("PCL:Esc*b2M", "text:AB").
std::vector<std::string> Read(const std::string& stream) {
  CommandStream commands;
  EXPECT_TRUE(commands.Decode(stream)) << commands.error();
  std::vector<std::string> read;
  for (const Command& command : commands.commands) {
    switch (command.kind) {
      case Command::kUniversalExit:
        read.push_back("UEL");
        break;
      case Command::kPjl:
        read.push_back("PJL:" + command.text);
        break;
      case Command::kText:
        read.push_back("text:" + command.text);
        break;
      case Command::kHpgl:
        read.push_back("HPGL:" + command.text);
        break;
      case Command::kEscape: {
        std::string spelled = "PCL:" + command.Spelled();
        if (command.DataSize()) {
          spelled += '+';
          spelled += std::to_string(command.DataSize());
        }
        read.push_back(spelled);
        break;
      }
    }
  }
  return read;
}

TEST(CommandDecoder, ReadsEachKindOfCommandInOrder) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {"a job header",
       std::string("\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\n\x1b"
                   "E"),
       {"UEL", "PJL:@PJL JOB", "PJL:@PJL ENTER LANGUAGE=PCL", "PCL:EscE"}},
      {"text between commands",
       "\x1b*p300x400YAB\r\n\x1b&l0H",
       {"PCL:Esc*p300x400Y", "text:AB\r\n", "PCL:Esc&l0H"}},
      {"data carried",
       std::string("\x1b*b3W\x1b\x00\x01\x1b*b2m1W\x7fZ", 17),
       {"PCL:Esc*b3W+3", "PCL:Esc*b2m1W+1", "text:Z"}},
      {"transparent print data",
       "\x1b&p2X\x1b"
       "Eok",
       {"PCL:Esc&p2X+2", "text:ok"}},
      {"an HP-GL/2 block",
       "\x1b%1BIN;PD1,2;\x1b%1A",
       {"PCL:Esc%1B", "HPGL:IN;PD1,2;", "PCL:Esc%1A"}},
      {"PJL only after a universal exit", "@PJL not a command", {"text:@PJL not a command"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.stream), c.commands) << c.what;
}

TEST(CommandDecoder, RefusesAStreamCutOffWithTheOffsetOfTheFault) {
  struct Case {
    const char* what;
    std::string stream;
    size_t offset;
  };
  const Case cases[] = {
      {"an escape character last", "AB\x1b", 2},
      {"a sequence without its letter", "A\x1b*p300", 1},
      {"data past the end",
       "\x1b"
       "E\x1b*b10Wshort",
       2},
      {"a byte no sequence has", "\x1b*p3\x01", 0},
  };
  for (const Case& c : cases) {
    CommandStream commands;
    EXPECT_FALSE(commands.Decode(c.stream)) << c.what;
    EXPECT_FALSE(commands.error().empty()) << c.what;
    EXPECT_EQ(commands.errorOffset(), c.offset) << c.what;
  }
}

}  // namespace
