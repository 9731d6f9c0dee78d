#include "engine/run/completion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/base/format.h"
#include "engine/base/result_line.h"
#include "engine/landscape/objects.h"
#include "engine/landscape/understructure.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/cull.h"
#include "engine/placement/repair.h"
#include "engine/run/ldraw_writer.h"
#include "engine/run/mosaic.h"
#include "engine/run/steps.h"
#include "engine/voxel/holding.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

const std::string kGenerationFailedText =
    std::string(
        "Generation has failed. Your model may be too small at the length you selected, or your 3D "
        "model file may have missing or corrupted data. ") +
    kResultLineBreak +
    "Please try importing your 3D model file into Blender and re-exporting it as an .obj, then reattempt "
    "generation with a desired maximum dimension of at least 20." +
    kResultLineBreak;

const char* const kSnotWithoutHoldersText =
    "No part of the part list can hold sideways plates (a bracket or a brick with studs on its "
    "sides), so the model is built studs up.";

const char* const kSnotHoldersOnlyHiddenText =
    "The parts that hold sideways plates (brackets and bricks with studs on their sides) are not "
    "all made in the neutral colour, and the model has no room inside for them in another colour, "
    "so it is built studs up.";

const char* snotStudsUpText(const RunState& run) {
  switch (snotStudsUpFor(run)) {
    case StudsUpFor::noHolders: return kSnotWithoutHoldersText;
    case StudsUpFor::noneHidden: return kSnotHoldersOnlyHiddenText;
    default: return nullptr;
  }
}

namespace {

// bricks merge once more on the upward grid, in priority order
void brickModeRepass(RunState& run, PlacementScratch& scratch) {
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0) continue;
    const PartDef& rec = run.md[id];
    if (rec.type == PartType::brick && rec.a) layOverGrid(run, scratch, id, run.point(5), false, false);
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

// Writes the working file; returns the elements written of each landscape object.
std::vector<long> writeWorkingFile(RunState& run) {
  const Settings& s = run.settings;
  // a run opens its working file at the start; a stage run on its own opens it here
  if (!run.f) run.f = std::make_shared<WorkingFile>(s.tempFileName);
  header(s, run.clock, run);
  std::vector<long> objectElements;
  if (s.landscape) {
    // the objects' lines are ordered with the steps' others at the end, or written as they come
    const LandscapeData& st = run;
    for (lsObjectBufferT& object : lsObjectLines(run.rng, st, run, &objectElements)) {
      if (s.instructions) run.outputLSBuffer.push_back(std::move(object));
      else placeBuffer(s, run, object.b);
    }
  }
  // only the cheapest colours tell hidden parts from visible ones
  const HiddenParts hidden = run.colorsValidated && s.useCheapest ? hiddenParts(run) : HiddenParts{};
  if (s.landscape) lsColorShownParts(run, [&](PartId p, std::int32_t i) { return hidden.hidden(p, i); });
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
  return objectElements;
}

// The part shapes the working file holds: the numbers of the placeholders in a written cell, of
// the parts with a written instance and of the landscape objects' parts.
long shapesWritten(const RunState& run) {
  std::set<std::string> shapes = run.objectParts;
  const PlaceholderIds ph = knownPlaceholderIds(run);
  for (PartId id : {ph.plate, ph.tile}) {
    if (id < 0) continue;
    const Placements& placed = run.md.placements(id);
    const bool written = std::any_of(placed.begin(), placed.end(), [&](const Placement& p) {
      const piID& a = p.anchor;
      if (!p.live() || a.or_ < 1 || a.or_ > 6) return false;
      const pointT* cell = run.point(a.or_).cells.find(a.x, a.y, a.z);
      return cell && cell->p == id && cell->i == a.i && writesCell(run.settings, *cell, ph);
    });
    if (written) shapes.insert(run.md.name(id));
  }
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0 || isPlaceholder(ph, id)) continue;
    const Placements& placed = run.md.placements(id);
    if (std::any_of(placed.begin(), placed.end(), [&](const Placement& p) { return writesInstance(run.settings, p); }))
      shapes.insert(number);
  }
  return static_cast<long>(shapes.size());
}

// The summary, its notes and the time. `held`: how much of the written parts holds together
// (none in a mosaic); `repairCould`: whether the repair could join its loose parts.
std::string reportText(RunState& run, const std::optional<HeldCount>& held, long shapes, bool repairCould) {
  const Settings& s = run.settings;
  if (s.mosaic) {
    const ModelSize wall = checkDims(run);
    return mosaicResultText(run.mAspectRatio, wall.z, wall.plates);
  }
  run.partsPlaced[1] = shapes;
  std::string text = summaryText(checkDims(run), run.partsPlaced[0], shapes);
  if (run.partsPlaced[0] > 0) {
    if (const char* why = snotStudsUpText(run)) text += kResultLineBreak + std::string(why);
    if (held && held->share() < kLooseShareWarning) {
      // a landscape and the outer wall alone are never repaired
      const bool repairable = !s.landscape && !s.shellOnly;
      const LooseHint hint = !repairable                      ? LooseHint::none
                             : s.connectivity || !repairCould ? LooseHint::chunks
                                                              : LooseHint::repair;
      text += kResultLineBreak + looseShareText({held->share(), std::max(1, s.connectivityChunks), hint});
    }
  }
  return text + kResultLineBreak + "Time elapsed: " + formatElapsed(run.clock.now() - run.startTime);
}

}  // namespace

ModelSize checkDims(const RunState& run) {
  const Settings& s = run.settings;
  LduBounds bounds = run.objectBounds;
  auto addCell = [&](const OrientationGrid& grid, long long x, long long y, long long z) {
    const LduBox b = cellBox(grid.id, grid.cells.len0(), grid.cells.len1(), x, y, z);
    bounds.add({double(b.lo[0]), double(b.lo[1]), double(b.lo[2])});
    bounds.add({double(b.hi[0]), double(b.hi[1]), double(b.hi[2])});
  };
  // the placeholders the writer writes, cell by cell, in the grids in use
  const PlaceholderIds ph = knownPlaceholderIds(run);
  for (int g : gridsInUse(run, s)) {
    const OrientationGrid& grid = run.point(g);
    const Grid3<pointT>& cells = grid.cells;
    for (int x = 0; x < cells.len0() - to; ++x)
      for (int y = 0; y < cells.len1() - to; ++y)
        for (int z = 0; z < cells.len2() - to; ++z)
          if (writesCell(s, cells.atUnchecked(x, y, z), ph)) addCell(grid, x, y, z);
  }
  // the placed parts it writes, by the cells each one's definition takes at its anchor
  for (PartId p : priorityParts(run)) {
    const Rotations& pa = run.md[p].pa;
    for (const Placement& placed : run.md.placements(p)) {
      const piID& a = placed.anchor;
      if (!writesInstance(s, placed) || a.or_ < 1 || a.or_ > 6) continue;
      const OrientationGrid& grid = run.point(a.or_);
      for (const Pt& o : rotationOf(pa, a.q % 10 - 1))
        addCell(grid, long(a.x) + o.x(), long(a.y) + o.y(), long(a.z) + o.z());
    }
  }
  if (!bounds.any) return {};
  // a part of a stud or a plate counts whole; less than kSpanTolerance beyond a whole one, where
  // the library models a part a little past its nominal size, does not
  auto whole = [&](std::size_t k, double unit) {
    const double span = bounds.hi[k] - bounds.lo[k];
    return static_cast<long>(std::max(0.0, std::ceil((span - kSpanTolerance) / unit)));
  };
  return {whole(0, lduPerStud), whole(1, lduPerPlate), whole(2, lduPerStud)};
}

std::string looseShareText(const LooseShare& loose) {
  // a share below one per cent still holds a few parts together
  std::string text = loose.share > 0 ? "Only " + formatNumber(loose.share) + "%" : std::string("Less than 1%");
  text += " of the parts hold together";
  if (loose.chunks > 1) text += " in the " + formatNumber(loose.chunks) + " separate pieces allowed";
  text += "; the rest would come loose.";
  switch (loose.hint) {
    case LooseHint::none: break;
    case LooseHint::chunks:
      text += " A model made of separate objects needs \"Chunks\" on the Advanced page set to their number.";
      break;
    case LooseHint::repair:
      text +=
          " \"Optimize connectivity\" on the Advanced page can join loose parts where the shape allows; a model made "
          "of separate objects needs \"Chunks\" there set to their number.";
      break;
  }
  return text;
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

// The state that held most since the analysis before the repair, kept by the stages. A round is
// kept only when more of the model holds after it (HeldCount::holdsMoreThan); a model that holds
// less, or as much in other parts or pieces (parts split or merged, a piece broken into loose
// ones), is put back at the end. One of the same counts in every respect is as good, and stays.
class BestState {
 public:
  BestState(const ConnectivityStages& stages, const HeldCount& start) : stages_(stages), best_(start) { keep(); }
  // The model changed and holds `now`.
  void offer(const HeldCount& now) {
    if (now.holdsMoreThan(best_)) {
      best_ = now;
      keep();
    } else {
      atBest_ = now == best_;
    }
  }
  // Puts the best state back unless the model holds as it did; whether it did.
  bool restoreUnlessAtBest() {
    if (atBest_ || !stages_.restore) return false;
    stages_.restore();
    atBest_ = true;
    return true;
  }

 private:
  void keep() {
    if (stages_.keep) stages_.keep();
    atBest_ = true;
  }
  const ConnectivityStages& stages_;
  HeldCount best_;
  bool atBest_ = true;
};

// The repair iterations, each followed by a scan; the last one asked prints its analysis when
// `print`. Returns what the last scan found.
HeldCount repairIterations(const Settings& s, const ConnectivityStages& stages, HeldCount now, bool print,
                           BestState& best) {
  for (int iteration = 0; iteration < s.connectivityIterations && now.loose > 0; ++iteration) {
    stages.reconnect(iteration);
    stages.process();
    now = stages.analyze(print && iteration == s.connectivityIterations - 1);
    best.offer(now);
  }
  return now;
}

// Rounds that turn the voxels of loose parts, each followed by a scan, until nothing is loose or
// nothing turns; returns the voxels turned and leaves what the last scan found in `now`. The
// rounds' end is offered as the best state, not each round.
long turnRounds(const ConnectivityStages& stages, HeldCount& now, BestState& best) {
  long turned = 0;
  for (int round = 0; round < kMaxTurnRounds && now.loose > 0; ++round) {
    const long voxels = stages.turnLoose();
    if (voxels == 0) break;
    turned += voxels;
    stages.process();
    now = stages.analyze(false);
  }
  if (turned > 0) best.offer(now);
  return turned;
}

}  // namespace

void improveConnectivity(const Settings& s, Console& out, const ConnectivityStages& stages) {
  if (!s.connectivity) return;
  out.line("\nAnalyzing connectivity");
  stages.process();
  HeldCount now = stages.analyze(true);
  if (s.connectivityIterations <= 0 || now.loose == 0) return;
  const long start = now.loose;
  BestState best(stages, now);
  out.line("");
  out.line("Improving connectivity");
  out.line("");
  if (!stages.turnLoose) {
    now = repairIterations(s, stages, now, true, best);
  } else {
    // SNOT: the voxels of loose parts turn to a direction that holds, then the repair iterations
    // rebuild what is still loose in its direction; a turn can part what the iterations joined
    // and the reverse, so the two take turns while the rounds still turn something
    for (int cycle = 0; cycle < kMaxRepairCycles && now.loose > 0; ++cycle) {
      if (turnRounds(stages, now, best) == 0 && cycle > 0) break;
      now = repairIterations(s, stages, now, false, best);
    }
    if (now.loose > 0) now = stages.analyze(true);
  }
  // a round can hold less than the model before it, or no more: the model ends as it held best
  if (best.restoreUnlessAtBest()) {
    out.line("\nKept the parts as they held best");
    stages.process();
    now = stages.analyze(true);
  }
  if (now.loose < start) out.write("Improved connectivity by " + formatNumber(100 - (now.loose * 100) / start) + "%\n");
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
  auto analyze = [&](bool print) {
    analyzeConnectivity(s, run.out, connectivity, print);
    return heldCount(run, connectivity);
  };
  {
    // the state that held best while the repair runs
    PlacementUndo best;
    improveConnectivity(s, run.out,
                        {[&] { processConnectivity(run, run, connectivity); }, analyze,
                         [&](int iteration) {
                           reconnect(run, connectivity, scratch, iteration);
                           // the parts around the loose ones are rebuilt: a direction a region
                           // was loose in before may hold it now
                           looseMemory.tried.clear();
                         },
                         turnLoose, [&] { best.keep(run, run); }, [&] { best.restore(run, run, scratch); }});
  }
  if constexpr (kRemoveFragments) {
    if (!connectivity.disconnected.empty())
      removeDisconnected(catalogue, domain, connectivity, scratch, kMaxAllowableFragmentSize);
  }
  cullSuperfluous(s, run.out, [&] { return cull(s, catalogue, domain, connectivity); });
  if (s.landscape) {
    lsRecolorInterior(catalogue, domain);
    lsRestructureUnderstructure(run, scratch);
  }
  if (s.brickMode) brickModeRepass(run, scratch);
  // how much of what is written holds together, whether the repair ran or not
  std::optional<HeldCount> held;
  if (!s.mosaic) {
    // at least one chunk: the repair refuses fewer, and a run without it counts against one
    held = countFinished(run, run, connectivity, std::max(1, s.connectivityChunks), run.out);
  }
  // the hint names the repair only where it could join what is loose
  const bool repairCould = held && held->loose > 0 && !s.connectivity && repairCanAct(run, connectivity);
  const std::vector<long> objectElements = writeWorkingFile(run);
  // a landscape object's parts hold as the parts it stands on
  if (held && s.landscape) *held = lsHeldWithObjects(*held, run, run, connectivity, objectElements);
  const std::string finalText = reportText(run, held, shapesWritten(run), repairCould);

  // the file is complete and named before the run reports it
  run.f->close();
  const std::string file = run.f->path();
  run.f.reset();
  run.out.line("FINISHED");
  std::string line = file;
  line += kResultSeparator;
  line += formatNumber(run.partsPlaced[0]);
  line += kResultSeparator;
  run.out.write(line + finalText + "\n");
}

}  // namespace kelvaro
