#pragma once
// The lines of a text held whole, as the desktop program reads every text file: a line ends at a
// line feed, a carriage return and a line feed, or a lone carriage return (as older programs
// write them), and each line keeps the end it had.
#include <string_view>
#include <vector>

namespace kelvaro::frontend {

struct TextLine {
  std::string_view content;
  std::string_view end;  // "\n", "\r\n", "\r", or empty for a last line without an end
};

// The lines of `text`, which must outlive them.
std::vector<TextLine> splitTextLines(std::string_view text);

}  // namespace kelvaro::frontend
