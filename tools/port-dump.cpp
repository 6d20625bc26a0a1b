/*
 * Turns a printer byte stream into a readable listing with one line per command or folded run of
 * commands, followed by a line of totals. The stream is decoded twice up front: once into a flat
 * command list that drives the listing, and once by the raster reader, whose graphics are matched
 * to the raster starts in that list by order. The loop over the commands passes each to a handler,
 * and handlers that fold a run return the index of the last command they used. All handlers append
 * to one output string and add to shared counters, so an object serves a single dump.
 */
#include "tools/port-dump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pcl/testing/command-decoder.h"
#include "pcl/testing/hpgl-decoder.h"
#include "pcl/testing/raster-decoder.h"

namespace tools {

namespace {

using command_tests::Command;

// Text at most this long is shown whole; longer text is cut, its length given.
constexpr size_t kShownText = 72;

// The cut is measured in input bytes, not in what is shown: 100 bytes of text give the first 72,
// escaped, then " ... (100 bytes)". Bytes from 0x7F up are written as hex, so UTF-8 text does not
// appear as letters.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size() && i < kShownText; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r')
      quoted += "\\r";
    else if (byte == '\n')
      quoted += "\\n";
    else if (byte == '\f')
      quoted += "\\f";
    else if (byte == '"' || byte == '\\')
      quoted += std::string("\\") + static_cast<char>(byte);
    else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(byte);
    }
  }
  quoted += "\"";
  if (text.size() > kShownText) quoted += " ... (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

// "1 row", "2 rows".
std::string Count(size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// The HP-GL/2 instructions in order, a run of the same one as "PD x4".
std::string Instructions(const std::vector<std::string>& commands) {
  std::string line;
  for (size_t i = 0; i < commands.size();) {
    // Instructions are compared as whole strings, so PU, PD, PD, PD gives "PU PD x3".
    size_t run = 1;
    while (i + run < commands.size() && commands[i + run] == commands[i]) ++run;
    if (!line.empty()) line += ' ';
    line += commands[i];
    if (run > 1) line += " x" + std::to_string(run);
    i += run;
  }
  return line;
}

class Dumper {
 public:
  explicit Dumper(const std::string& bytes) : bytes_(bytes) {}

  bool Dump(std::string* dump, std::string* error) {
    command_tests::CommandStream stream;
    // The result is only acted on at the end, so that the commands read before a fault are still
    // listed and counted.
    bool wellFormed = stream.Decode(bytes_);
    const std::vector<Command>& commands = stream.commands;
    // The raster reader gives every graphic's rows; it reads the whole stream at once.
    raster_tests::RasterPage raster(1, 1);
    raster.Decode(bytes_);
    size_t graphic = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
      const Command& command = commands[i];
      switch (command.kind) {
        case Command::kUniversalExit:
          Line(command, "UEL", "Esc%-12345X");
          break;
        case Command::kPjl:
          Line(command, "PJL", command.text);
          break;
        case Command::kText:
          Line(command, "text", Quoted(command.text));
          break;
        case Command::kHpgl:
          Hpgl(command);
          break;
        case Command::kEscape:
          if (command.Is('*', 'r', 'A')) {
            // The handler returns the last index it consumed and the loop's own increment then
            // moves past it; returning the next index instead would skip a command.
            i = Raster(commands, i,
                       graphic < raster.graphics.size() ? &raster.graphics[graphic] : nullptr);
            ++graphic;
          } else if (command.Is('*', 'c', 'E') || command.Is('(', 's', 'W')) {
            i = Characters(commands, i);
          } else {
            Escape(command);
          }
          break;
      }
    }
    // The count, built piece by piece (GCC 12 warns wrongly of overlapping copies where a text
    // is put before a temporary string).
    const std::string counts[] = {
        Count(pjlLines_, "PJL line"),
        Count(escapes_, "PCL command"),
        Count(hpglInstructions_, "HP-GL/2 instruction"),
        Count(graphic, "raster graphic") + " (" + Count(rasterRows_, "row") + ")",
        Count(fonts_, "font") + " downloaded (" + Count(characters_, "character") + ")",
        Count(formFeeds_, "form feed")};
    out_ += "\n";
    out_ += Count(bytes_.size(), "byte");
    out_ += ":";
    for (const std::string& count : counts) {
      // The first count is recognised by its address, which works only while the loop variable is
      // a reference.
      out_ += &count == &counts[0] ? " " : ", ";
      out_ += count;
    }
    out_ += "\n";
    *dump = out_;
    if (!wellFormed) {
      *error = stream.error() + " at byte " + std::to_string(stream.errorOffset());
      return false;
    }
    return true;
  }

 private:
  void Line(const Command& command, const char* kind, const std::string& what) {
    char head[32];
    // The widest head just fits: a 20-digit offset, 2 spaces, a kind of 8 and a space make 31
    // characters plus the terminator. A longer kind could be truncated.
    snprintf(head, sizeof head, "%8zu  %-8s ", command.offset, kind);
    out_ += head + what + "\n";
    if (command.kind == Command::kPjl) ++pjlLines_;
    // Counts one command per line printed; a handler that folds several commands into a line adds
    // the others itself.
    if (command.kind == Command::kEscape) ++escapes_;
    if (command.kind == Command::kText)
      for (char byte : command.text) formFeeds_ += byte == '\f';
  }

  void Escape(const Command& command) {
    std::string what = command.Spelled();
    if (command.DataSize()) what += " + " + Count(command.DataSize(), "byte");
    // The font ID is taken only when the command carries that parameter, so other commands of the
    // group leave the current ID alone.
    if (command.group == 'c' && command.parameterised == '*')
      for (const command_tests::Parameter& parameter : command.parameters)
        if (parameter.letter == 'd' || parameter.letter == 'D') font_ = command.Value('D');
    if (command.Is(')', 's', 'W')) {
      ++fonts_;
      what += ": font " + std::to_string(font_) + "'s header";
      Line(command, "font", what);
      return;
    }
    Line(command, "PCL", what);
  }

  // A raster graphic from its start to its end, as one line; the index of its last command.
  size_t Raster(const std::vector<Command>& commands, size_t first,
                const raster_tests::DecodedGraphic* graphic) {
    size_t last = first, transfers = 0, bytes = 0;
    // Only directly following "\e*b" commands belong to the graphic; any other command ends the
    // run, and without an end command the line shows the start alone.
    while (last + 1 < commands.size() && commands[last + 1].kind == Command::kEscape &&
           commands[last + 1].parameterised == '*' && commands[last + 1].group == 'b') {
      ++last;
      if (commands[last].DataSize()) ++transfers;
      bytes += commands[last].DataSize();
    }
    bool ended = last + 1 < commands.size() &&
                 (commands[last + 1].Is('*', 'r', 'B') || commands[last + 1].Is('*', 'r', 'C'));
    if (ended) ++last;
    std::string what = commands[first].Spelled() + (ended ? " .. " + commands[last].Spelled() : "");
    if (graphic) {
      std::vector<int> seen;
      std::string methods;
      // Lists each method once, in order of first use: 2, 3, 2 becomes "2,3".
      for (int method : graphic->methods) {
        if (std::find(seen.begin(), seen.end(), method) != seen.end()) continue;
        seen.push_back(method);
        if (!methods.empty()) methods += ',';
        methods += std::to_string(method);
      }
      what += ": at ";
      what += std::to_string(graphic->x) + "," + std::to_string(graphic->y) + ", " +
              Count(graphic->width, "dot") + " wide, " + Count(graphic->rows, "row");
      if (!methods.empty()) what += " (methods " + methods + ")";
      rasterRows_ += graphic->rows;
    }
    what += ", " + Count(transfers, "transfer") + " of " + Count(bytes, "byte");
    // The printed line counts the start command, so this adds the rest: a start, three row
    // commands and an end give 4 here and 5 in all.
    escapes_ += last - first;
    Line(commands[first], "raster", what);
    return last;
  }

  // Consecutive character downloads ("\e*c#E" and "\e(s#W"), as one line; the index of the last.
  size_t Characters(const std::vector<Command>& commands, size_t first) {
    size_t last = first, count = 0, bytes = 0;
    // -1 means no character code seen yet, in which case the range is left out.
    int lowest = -1, highest = -1;
    for (size_t i = first; i < commands.size(); ++i) {
      const Command& command = commands[i];
      if (command.Is('*', 'c', 'E')) {
        int code = command.Value('E');
        if (lowest < 0 || code < lowest) lowest = code;
        if (code > highest) highest = code;
      } else if (command.Is('(', 's', 'W')) {
        // Only the data commands count as characters; a code without data widens the range but not
        // the count.
        ++count;
        bytes += command.DataSize();
      } else {
        break;
      }
      last = i;
    }
    characters_ += count;
    escapes_ += last - first;
    std::string what = Count(count, "character") + " of font " + std::to_string(font_);
    if (lowest >= 0)
      what += " (codes " + std::to_string(lowest) + ".." + std::to_string(highest) + ")";
    what += ", " + Count(bytes, "byte");
    Line(commands[first], "chars", what);
    return last;
  }

  void Hpgl(const Command& block) {
    hpgl_tests::HpglPage page(1, 1);
    // The block's text lacks the command that enters HP-GL/2, so it is put in front for the
    // reader. Each block gets a fresh page, and one that cannot be read is listed as such without
    // failing the dump or adding to the instruction count.
    if (!page.Decode("\x1b%1B" + block.text)) {
      Line(block, "HP-GL/2", "unreadable (" + page.error() + "): " + Quoted(block.text));
      return;
    }
    hpglInstructions_ += page.commands.size();
    Line(block, "HP-GL/2",
         Count(page.commands.size(), "instruction") + ": " + Instructions(page.commands));
    for (const hpgl_tests::HpglPage::Label& label : page.labels)
      out_ += std::string(20, ' ') + "LB " + Quoted(label.text) + "\n";
  }

  // A reference, so the caller's string must outlive the object.
  const std::string& bytes_;
  std::string out_;
  int font_ = 0;  // the font ID "\e*c#D" gave last
  size_t pjlLines_ = 0, escapes_ = 0, hpglInstructions_ = 0, rasterRows_ = 0, fonts_ = 0,
         characters_ = 0, formFeeds_ = 0;
};

}  // namespace

bool DumpPortBytes(const std::string& bytes, std::string* dump, std::string* error) {
  return Dumper(bytes).Dump(dump, error);
}

}  // namespace tools
