#pragma once
// Building steps. Every piece of element text goes through placeBuffer: straight into the
// working file, or, with building steps on, into the run's output buffer. fileWriteInstructions
// then writes the buffered lines grouped by orientation grid (5, 1, 2, 3, 4, 6), each group ordered
// by height, with "0 STEP" lines between the steps, and the landscape objects last.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// One line being ordered: its text (without the leading line break) and its key.
struct bufferT {
  std::string b;
  double y = 0;
};
using bufferTS = std::vector<bufferT>;

// Ascending key; NaN keys count as equal to each other and after every number, so the order
// is a strict weak ordering that a stable sort can use.
bool Less(const bufferT& a, const bufferT& b);
// A stable sort by Less: lines of equal keys keep their writing order.
void sortLines(bufferTS& lines);

// The step size rule: a step ends after line number `placed` when placed mod partsPerStep is
// partsPerStep - 1. A step size of 0 or below never ends a step by count.
bool countRuleHolds(long long placed, int partsPerStep);

// The key of a landscape object line: its fourth blank-separated field (the LDraw y) read as a
// decimal number, 0 when it is not one.
double objectLineKey(std::string_view line);

void placeBuffer(const Settings& s, RunOutput& output, std::string_view text);
void fileWriteInstructions(const Settings& s, RunOutput& output);

}  // namespace kelvaro
