#include "engine/run/completion.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/format.h"
#include "engine/landscape/objects.h"
#include "engine/landscape/understructure.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/cull.h"
#include "engine/placement/repair.h"
#include "engine/run/ldraw_writer.h"
#include "engine/run/mosaic.h"
#include "engine/run/steps.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

const char* const kGenerationFailedText =
    "Generation has failed. Your model may be too small at the length you selected, or your 3D "
    "model file may have missing or corrupted data. $Please try importing your 3D model file into "
    "Blender and re-exporting it as an .obj, then reattempt generation with a desired maximum "
    "dimension of at least 20.$";

const char* const kSnotWithoutHoldersText =
    "No part of the part list can hold sideways plates (a bracket or a brick with studs on its "
    "sides), so the model is built studs up.";

namespace {

// bricks merge once more on the upward grid, in priority order
void brickModeRepass(RunState& run, PlacementScratch& scratch) {
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0) continue;
    const PartDef& rec = run.md[id];
    if (rec.type == PartType::brick && rec.a) replaceN(run, scratch, id, run.point(5), false, false);
  }
}

void reportPlaceholder(Console& out, const PartTable& md, RunOutput& output, const char* number, const char* name) {
  const PartId id = md.find(number);
  if (id < 0 || md.count(id) <= 0) return;
  const Placements& placed = md.placements(id);
  long live = std::count_if(placed.begin(), placed.end(), [](const Placement& p) { return p.live(); });
  if (live > 0) out.write("Placed " + formatNumber(live) + " of part " + number + " " + name + "\n");
  output.partsPlaced[1] += 1;
}

void writeWorkingFile(RunState& run) {
  const Settings& s = run.settings;
  // a run opens its working file at the start; a stage run on its own opens it here
  if (!run.f) run.f = std::make_shared<WorkingFile>(s.tempFileName);
  header(s, run.clock, run);
  if (s.landscape) {
    // the objects' lines are ordered with the steps' others at the end, or written as they come
    const LandscapeData& st = run;
    for (lsObjectBufferT& object : lsObjectLines(run.rng, st, run)) {
      if (s.instructions) run.outputLSBuffer.push_back(std::move(object));
      else placeBuffer(s, run, object.b);
    }
  }
  // only the cheapest colours tell hidden parts from visible ones
  const HiddenParts hidden = run.colorsValidated && s.useCheapest ? hiddenParts(run) : HiddenParts{};
  // the placeholders of the sideways and downward grids, then of the upward grid
  for (int g : gridsInUse(run, s))
    if (g != 5) place1N(run, run.point(g), hidden);
  place1N(run, run.point(5), hidden);
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0) continue;
    if (isBoxType(run.md[id].type)) placeN(run, number, hidden);
    else placeS(run, number, hidden);
  }
  reportPlaceholder(run.out, run.md, run, platePlaceholder, "Plate 1x1");
  reportPlaceholder(run.out, run.md, run, tilePlaceholder, "Tile 1x1");
  run.out.line("");
  run.out.line("Writing file");
  run.out.line("");
  if (s.instructions) fileWriteInstructions(s, run);
}

// `heldShare`: the share of the parts the last connectivity analysis kept, -1 without one
std::string reportText(RunState& run, long heldShare) {
  if (run.settings.mosaic) {
    const ModelSize wall = checkDims(run);
    return mosaicResultText(run.mAspectRatio, wall.z, wall.plates);
  }
  if (run.settings.brickMode) run.partsPlaced[1] -= 1;
  std::string text = summaryText(checkDims(run), run.partsPlaced[0], run.partsPlaced[1]);
  if (run.partsPlaced[0] > 0) {
    if (run.settings.snotWithoutHolders) text += std::string("$") + kSnotWithoutHoldersText;
    if (heldShare >= 0 && heldShare < kLooseShareWarning) text += "$" + looseShareText(heldShare);
  }
  return text + "$Time elapsed: " + formatElapsed(run.clock.now() - run.startTime);
}

}  // namespace

ModelSize checkDims(const RunState& run) {
  const PlaceholderIds ph = knownPlaceholderIds(run);
  std::array<long long, 3> lo{}, hi{};
  bool any = false;
  for (const OrientationGrid& grid : run.grids) {
    if (grid.empty()) continue;
    const Grid3<pointT>& cells = grid.cells;
    for (int x = 0; x < cells.len0(); ++x)
      for (int y = 0; y < cells.len1(); ++y)
        for (int z = 0; z < cells.len2(); ++z) {
          const pointT& cell = cells.atUnchecked(x, y, z);
          if (cell.s != cellSolid) continue;
          // a landscape object's cells, a placeholder's cell and the cells of a placed part
          bool written = cell.p == objectCellMarkId || writesCell(run.settings, cell, ph);
          if (!written && cell.p != noPartId && run.md.isLive(cell.p, cell.i))
            written = writesInstance(run.settings, run.md.placements(cell.p)[static_cast<std::size_t>(cell.i)]);
          if (!written) continue;
          const LduBox b = cellBox(grid.id, cells.len0(), cells.len1(), x, y, z);
          for (std::size_t k = 0; k < 3; ++k) {
            lo[k] = any ? std::min(lo[k], b.lo[k]) : b.lo[k];
            hi[k] = any ? std::max(hi[k], b.hi[k]) : b.hi[k];
          }
          any = true;
        }
  }
  if (!any) return {};
  auto whole = [](long long span, long long unit) { return static_cast<long>((span + unit - 1) / unit); };
  return {whole(hi[0] - lo[0], lduPerStud), whole(hi[1] - lo[1], lduPerPlate), whole(hi[2] - lo[2], lduPerStud)};
}

std::string looseShareText(long share) {
  return "Only " + formatNumber(share) + "% of the parts hold together; the rest would come loose.";
}

std::string summaryText(const ModelSize& size, long elements, long shapes) {
  if (elements == 0) return kGenerationFailedText;
  const long r = size.plates % 3;
  const long bricks = (size.plates - r) / 3;
  const std::string fraction = r == 0 ? "" : std::string(" ") + formatNumber(r) + "/3";
  std::string text = "Created a model with dimensions ";
  text += formatNumber(size.x) + " x " + formatNumber(bricks) + fraction + " x " + formatNumber(size.z);
  text += " studs using " + formatNumber(elements) + " element" + plural(elements);
  text += " in " + formatNumber(shapes) + " shape" + plural(shapes) + ".";
  return text;
}

namespace {

// The repair iterations, each followed by a scan; the last one asked prints its analysis when
// `print`. Returns the parts left loose.
long repairIterations(const Settings& s, const ConnectivityStages& stages, long remaining, bool print) {
  for (int iteration = 0; iteration < s.connectivityIterations && remaining > 0; ++iteration) {
    stages.reconnect(iteration);
    stages.process();
    remaining = stages.analyze(print && iteration == s.connectivityIterations - 1);
    if (remaining == 0) break;
  }
  return remaining;
}

// Rounds that turn the voxels of loose parts, each followed by a scan, until nothing is loose or
// nothing turns; returns the voxels turned and leaves the parts left loose in `remaining`.
long turnRounds(const ConnectivityStages& stages, long& remaining) {
  long turned = 0;
  for (int round = 0; round < kMaxTurnRounds && remaining > 0; ++round) {
    const long now = stages.turnLoose();
    if (now == 0) break;
    turned += now;
    stages.process();
    remaining = stages.analyze(false);
  }
  return turned;
}

}  // namespace

void improveConnectivity(const Settings& s, Console& out, const ConnectivityStages& stages) {
  if (!s.connectivity) return;
  out.line("\nAnalyzing connectivity");
  stages.process();
  long remaining = stages.analyze(true);
  if (s.connectivityIterations <= 0 || remaining == 0) return;
  const long start = remaining;
  out.line("");
  out.line("Improving connectivity");
  out.line("");
  if (!stages.turnLoose) {
    remaining = repairIterations(s, stages, remaining, true);
  } else {
    // SNOT: the voxels of loose parts turn to a direction that holds, then the repair iterations
    // rebuild what is still loose in its direction; a turn can part what the iterations joined
    // and the reverse, so the two take turns while the rounds still turn something
    for (int cycle = 0; cycle < kMaxRepairCycles && remaining > 0; ++cycle) {
      if (turnRounds(stages, remaining) == 0 && cycle > 0) break;
      remaining = repairIterations(s, stages, remaining, false);
    }
    if (remaining > 0) remaining = stages.analyze(true);
  }
  if (remaining < start) out.write("Improved connectivity by " + formatNumber(100 - (remaining * 100) / start) + "%\n");
}

void cullSuperfluous(const Settings& s, Console& out, const std::function<long()>& cullPass) {
  if (!s.cullVoid) return;
  long culled = 0;
  for (int pass = 0; pass < s.cullPasses; ++pass) culled += cullPass();
  if (culled > 0)
    out.write("\nRemoved " + formatNumber(culled) + " aesthetically and structurally superfluous parts\n\n");
}

void finishRun(RunState& run, PlacementScratch& scratch) {
  const Settings& s = run.settings;
  RunCatalogue& catalogue = run;
  DomainAndGrids& domain = run;
  // the links of the last scan, read by the repair, the cull passes and the understructure
  ConnectivityState connectivity;
  // what the rounds that turn loose voxels learn from one round to the next
  LooseRebuildMemory looseMemory;
  std::function<long()> turnLoose;
  if (run.snotInUse && !s.landscape) turnLoose = [&] { return rebuildLoose(run, connectivity, scratch, looseMemory); };
  improveConnectivity(s, run.out,
                      {[&] { processConnectivity(run, run, connectivity); },
                       [&](bool print) { return analyzeConnectivity(s, run.out, connectivity, print); },
                       [&](int iteration) {
                         reconnect(run, connectivity, scratch, iteration);
                         // the parts around the loose ones are rebuilt: a direction a region
                         // was loose in before may hold it now
                         looseMemory.tried.clear();
                       },
                       turnLoose});
  if constexpr (kRemoveFragments) {
    if (!connectivity.disconnected.empty())
      removeDisconnected(catalogue, domain, connectivity, scratch, kMaxAllowableFragmentSize);
  }
  cullSuperfluous(s, run.out, [&] { return cull(s, catalogue, domain, connectivity); });
  if (s.landscape) {
    lsRecolorInterior(catalogue, domain);
    lsRestructureUnderstructure(run, connectivity, scratch);
  }
  if (s.brickMode) brickModeRepass(run, scratch);
  writeWorkingFile(run);
  // the share the last analysis kept, as its "% connected" line says
  const long analysed = static_cast<long>(connectivity.currentParts.size());
  const long heldShare =
      analysed > 0 ? (analysed - static_cast<long>(connectivity.disconnected.size())) * 100 / analysed : -1;
  const std::string finalText = reportText(run, heldShare);

  // the file is complete and named before the run reports it
  run.f->close();
  const std::string file = run.f->path();
  run.f.reset();
  run.out.line("FINISHED");
  run.out.write(file + " (8965429) " + formatNumber(run.partsPlaced[0]) + " (8965429) " + finalText + "\n");
}

}  // namespace kelvaro
