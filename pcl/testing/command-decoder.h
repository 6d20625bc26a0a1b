// A small reader of a printer stream's commands, for tests and for people reading port files: it
// splits the stream into the universal exits, the PJL lines, the PCL escape sequences (each with
// its parameters and the size of the data it carries), the HP-GL/2 blocks and the text between
// them, in stream order. It interprets nothing; the raster, HP-GL/2 and text readers do that.
#ifndef VELMAR_PCL_TESTING_COMMAND_DECODER_H
#define VELMAR_PCL_TESTING_COMMAND_DECODER_H

#include <cstddef>
#include <string>
#include <vector>

namespace command_tests {

// One parameter of an escape sequence: its value as written ("+120", "2", empty for none) and
// its letter, upper case for the one that ends the sequence.
struct Parameter {
  std::string value;
  char letter = 0;
  size_t dataSize = 0;    // the bytes of data that follow it ("\e*b#W", "\e&p#X", ...)
  size_t dataOffset = 0;  // where they start in the stream
};

struct Command {
  enum Kind {
    kUniversalExit,  // "\e%-12345X"
    kPjl,            // one "@PJL" line, its line end left off
    kEscape,         // a PCL escape sequence
    kHpgl,           // an HP-GL/2 block: what lies between "\e%#B" and the next escape
    kText,           // bytes printed as text, control codes included
  };
  Kind kind = kText;
  size_t offset = 0;  // where it starts in the stream
  // kEscape: the parameterised character ("&", "*", "(", ...) and the group character (0 for
  // none), or for a two-character escape ("\eE") that character alone in `parameterised`.
  char parameterised = 0;
  char group = 0;
  std::vector<Parameter> parameters;
  std::string text;  // kPjl: the line; kHpgl: the block; kText: the bytes

  // The bytes of data the sequence carries, all its parameters together.
  size_t DataSize() const;
  // The sequence as written without its data, the escape character as "Esc": "Esc*b2m120W".
  std::string Spelled() const;
  // Whether it is "\e" `parameterised` `group` ... ending in `letter` (upper case).
  bool Is(char parameterised, char group, char letter) const;
  // The value of its parameter `letter` (either case) as a whole number; 0 without one.
  int Value(char letter) const;
};

class CommandStream {
 public:
  // Reads `stream`; false with a description in error() (and the commands read until then) when
  // it is not well formed: an escape sequence or the data it announces cut off by the end.
  bool Decode(const std::string& stream);
  const std::string& error() const { return error_; }
  // Where the fault lies.
  size_t errorOffset() const { return errorOffset_; }

  std::vector<Command> commands;

 private:
  bool Fail(size_t offset, const std::string& why);

  std::string error_;
  size_t errorOffset_ = 0;
};

}  // namespace command_tests

#endif
