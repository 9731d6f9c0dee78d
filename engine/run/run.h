#pragma once
// One generation from the preferences to the result line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/memory.h"
#include "engine/base/model.h"

namespace kelvaro {

// Runs the whole generation on `run`. Fatal errors are thrown as FatalError.
void runGeneration(RunState& run, const std::vector<std::string>& args);

// The steps of a generation up to the domain, each as the run performs it (for tests too):
// the banner; the model import with the material and picture loading, which sets how the cells
// take their colours (`colorsFromModel`, `colorsFromMTL`); the domain size from the imported
// extents.
void printBanner(const Settings& s, const RunServices& services, const RunOutput& output);
void importModel(const Settings& s, Console& out, MeshAndPictures& mesh, const RunOutput& output);
void sizeDomain(const Settings& s, const MeshAndPictures& mesh, DomainAndGrids& domain, const RunOutput& output);

// Why the run cannot have the memory it needs beside what the process holds, in one sentence
// naming the domain, the need that does not fit and the room; empty when it fits.
std::string memoryRefusal(const DomainAndGrids& domain, const MemoryNeed& need, const MemoryRoom& room);

// Allocates the grids for the domain in the run's settings, in the order the run needs them;
// fatal, before allocating anything, when the machine or the process's limit cannot hold what
// the run needs (`need`, estimated by memoryNeed; without it, estimated here).
void allocateGrids(const Settings& s, DomainAndGrids& domain, const MemoryNeed& need);
void allocateGrids(RunState& run);

// Runs a generation as the program does: fatal errors become one time-stamped line on `err`
// and the exit status. Returns the exit status.
int runEngine(const std::vector<std::string>& args, Console& out, Console& err, Clock& clock, Random& random);

}  // namespace kelvaro
