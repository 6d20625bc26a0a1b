#include "pcl/testing/command-decoder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace command_tests {

namespace {

constexpr char kEscape = 0x1B;
constexpr char kUniversalExit[] = "\x1b%-12345X";
constexpr char kPjlPrefix[] = "@PJL";

bool StartsWith(const std::string& stream, size_t at, const char* prefix) {
  return stream.compare(at, strlen(prefix), prefix) == 0;
}

bool IsValueByte(char byte) {
  return byte == '+' || byte == '-' || byte == '.' || (byte >= '0' && byte <= '9');
}

}  // namespace

size_t Command::DataSize() const {
  size_t size = 0;
  for (const Parameter& parameter : parameters) size += parameter.dataSize;
  return size;
}

std::string Command::Spelled() const {
  std::string spelled = "Esc";
  spelled += parameterised;
  if (group) spelled += group;
  for (const Parameter& parameter : parameters) spelled += parameter.value + parameter.letter;
  return spelled;
}

bool Command::Is(char parameterisedCharacter, char groupCharacter, char letter) const {
  return kind == kEscape && parameterised == parameterisedCharacter && group == groupCharacter &&
         !parameters.empty() && parameters.back().letter == letter;
}

int Command::Value(char letter) const {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const Parameter& parameter : parameters)
    if (std::tolower(static_cast<unsigned char>(parameter.letter)) == lower)
      return atoi(parameter.value.c_str());
  return 0;
}

bool CommandStream::Fail(size_t offset, const std::string& why) {
  if (error_.empty()) {
    error_ = why;
    errorOffset_ = offset;
  }
  return false;
}

bool CommandStream::Decode(const std::string& stream) {
  const size_t size = stream.size();
  size_t at = 0;
  bool inPjl = false;  // after a universal exit, until the first byte that starts no PJL line
  while (at < size) {
    Command command;
    command.offset = at;
    if (StartsWith(stream, at, kUniversalExit)) {
      command.kind = Command::kUniversalExit;
      at += strlen(kUniversalExit);
      commands.push_back(command);
      inPjl = true;
      continue;
    }
    if (inPjl && (stream[at] == '\r' || stream[at] == '\n')) {
      ++at;
      continue;
    }
    if (inPjl && StartsWith(stream, at, kPjlPrefix)) {
      size_t end = stream.find('\n', at);
      if (end == std::string::npos) end = size;
      command.kind = Command::kPjl;
      command.text = stream.substr(at, end - at);
      if (!command.text.empty() && command.text.back() == '\r') command.text.pop_back();
      at = end;
      commands.push_back(command);
      continue;
    }
    inPjl = false;
    if (stream[at] != kEscape) {
      size_t end = stream.find(kEscape, at);
      if (end == std::string::npos) end = size;
      command.text = stream.substr(at, end - at);
      at = end;
      commands.push_back(command);
      continue;
    }
    command.kind = Command::kEscape;
    if (++at >= size) return Fail(command.offset, "an escape character ends the stream");
    command.parameterised = stream[at++];
    if (command.parameterised < 0x21 || command.parameterised > 0x2F) {
      commands.push_back(command);  // a two-character escape
      continue;
    }
    if (at < size && stream[at] >= 0x60 && stream[at] <= 0x7E) command.group = stream[at++];
    // The parameters, each a value and a letter; an upper-case letter ends the sequence.
    bool last = false;
    while (!last) {
      Parameter parameter;
      size_t start = at;
      while (at < size && IsValueByte(stream[at])) ++at;
      parameter.value = stream.substr(start, at - start);
      if (at >= size) return Fail(command.offset, "an escape sequence ends the stream");
      char letter = stream[at++];
      if (letter >= 0x40 && letter <= 0x5E) {
        last = true;
      } else if (letter < 0x60 || letter > 0x7E) {
        return Fail(command.offset, "a malformed escape sequence");
      }
      parameter.letter = letter;
      char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
      // Data that follows the parameter: "\e...#W" of any group, and transparent print data.
      if (lower == 'w' || (command.parameterised == '&' && command.group == 'p' && lower == 'x')) {
        long value = atol(parameter.value.c_str());
        if (value < 0 || size - at < static_cast<size_t>(value))
          return Fail(command.offset, "the data of " + command.Spelled() + parameter.value +
                                          letter + " runs past the end of the stream");
        parameter.dataSize = static_cast<size_t>(value);
        parameter.dataOffset = at;
        at += parameter.dataSize;
      }
      command.parameters.push_back(parameter);
    }
    commands.push_back(command);
    // "\e%#B" enters HP-GL/2, which runs to the next escape ("\e%#A" or a universal exit).
    if (command.Is('%', 0, 'B')) {
      size_t end = stream.find(kEscape, at);
      if (end == std::string::npos) end = size;
      Command block;
      block.kind = Command::kHpgl;
      block.offset = at;
      block.text = stream.substr(at, end - at);
      at = end;
      commands.push_back(block);
    }
  }
  return true;
}

}  // namespace command_tests
