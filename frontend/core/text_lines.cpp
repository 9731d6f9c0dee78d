/*
 * Cuts a text into views of its lines, one CR-or-LF search per line; an empty text gives no lines,
 * and a final line end adds no empty line.
 */
#include "frontend/core/text_lines.h"

namespace kelvaro::frontend {

std::vector<TextLine> splitTextLines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      lines.push_back({text.substr(start), {}});
      break;
    }
    // A CR pairs only with an LF right after it: "a\r\rb" gives "a", an empty line, then "b", the
    // first two ending "\r".
    std::size_t endLength = text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(start, stop - start), text.substr(stop, endLength)});
    start = stop + endLength;
  }
  return lines;
}

}  // namespace kelvaro::frontend
