#include "engine/run/steps.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "engine/base/fatal.h"
#include "engine/base/numbers.h"
#include "engine/run/result_file.h"

namespace kelvaro {
namespace {

constexpr double kNoKey = -1.452;  // a value no height key takes
constexpr std::string_view kStep = "\n0 STEP";

WorkingFile& workingFile(RunOutput& output) {
  if (!output.f) fatal("The working file is not open for writing.");
  return *output.f;
}

// the pieces of a text cut at every line break, without the piece before the first break
template <class F>
void forEachLine(std::string_view text, F&& f) {
  std::size_t start = text.find('\n');
  while (start != std::string_view::npos) {
    std::size_t next = text.find('\n', start + 1);
    f(text.substr(start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1));
    start = next;
  }
}

}  // namespace

bool Less(const bufferT& a, const bufferT& b) {
  if (std::isnan(a.y)) return false;
  return std::isnan(b.y) || a.y < b.y;
}

void sortLines(bufferTS& lines) { std::stable_sort(lines.begin(), lines.end(), Less); }

bool countRuleHolds(long long placed, int partsPerStep) {
  if (partsPerStep <= 0) return false;  // 0 would divide by zero; negatives can never match
  return placed % partsPerStep == partsPerStep - 1;
}

double objectLineKey(std::string_view line) {
  std::size_t start = 0;
  for (int field = 0; field < 3; ++field) {
    std::size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) return 0;
    start = blank + 1;
  }
  std::size_t end = line.find(' ', start);
  return decimalOrZero(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void placeBuffer(const Settings& s, RunOutput& output, std::string_view text) {
  if (s.instructions) output.outputBuffer.append(text);
  else workingFile(output).write(text);
}

void fileWriteInstructions(const Settings& s, RunOutput& output) {
  WorkingFile& f = workingFile(output);
  const int partsPerStep = s.partsPerStep;

  // the buffered lines, grouped by grid id with their keys
  std::array<bufferTS, 6> groups;
  std::size_t k = 0;
  forEachLine(output.outputBuffer, [&](std::string_view line) {
    if (k < output.outputSNOT.size() && k < output.outputRelativeY.size()) {
      int g = output.outputSNOT[k];
      if (g >= 1 && g <= 6)
        groups[static_cast<std::size_t>(g - 1)].push_back({std::string(line), output.outputRelativeY[k]});
    }
    ++k;
  });
  for (auto& group : groups) sortLines(group);

  long long placed = 0;
  double lastY = kNoKey;
  auto writeLine = [&](const std::string& line) {
    f.write("\n");
    f.write(line);
    ++placed;
  };
  // every grid's group, the upward grid's first; an empty group too ends a step
  for (int g : gridsInUse(true, true, GridOrder::upwardFirst)) {
    for (const bufferT& line : groups[static_cast<std::size_t>(g - 1)]) {
      writeLine(line.b);
      // a step ends after the first line of each new height (a NaN key always differs)
      if (countRuleHolds(placed, partsPerStep) || !(line.y == lastY)) f.write(kStep);
      lastY = line.y;
    }
    if (!countRuleHolds(placed, partsPerStep)) f.write(kStep);
  }
  if (!s.landscape) return;

  if (!countRuleHolds(placed, partsPerStep)) f.write(kStep);
  // the objects, the last one produced first; each object from the bottom up (LDraw's y points
  // down), so that a builder sets a trunk before its crown
  for (auto it = output.outputLSBuffer.rbegin(); it != output.outputLSBuffer.rend(); ++it) {
    bufferTS lines;
    forEachLine(it->b, [&](std::string_view line) { lines.push_back({std::string(line), objectLineKey(line)}); });
    std::stable_sort(lines.begin(), lines.end(), [](const bufferT& a, const bufferT& b) { return a.y > b.y; });
    for (const bufferT& line : lines) {
      writeLine(line.b);
      if (countRuleHolds(placed, partsPerStep)) f.write(kStep);
    }
    if (!countRuleHolds(placed, partsPerStep)) f.write(kStep);
  }
}

}  // namespace kelvaro
