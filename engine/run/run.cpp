#include "engine/run/run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

#include "engine/base/colorvalidate.h"
#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/grid_memory.h"
#include "engine/base/landscape_tables.h"
#include "engine/base/memory.h"
#include "engine/import/kvvs.h"
#include "engine/import/materials.h"
#include "engine/import/obj_import.h"
#include "engine/import/stl_import.h"
#include "engine/import/texture_color.h"
#include "engine/import/transforms.h"
#include "engine/landscape/fills.h"
#include "engine/landscape/setup.h"
#include "engine/landscape/terrain.h"
#include "engine/landscape/variation.h"
#include "engine/placement/bricks.h"
#include "engine/run/completion.h"
#include "engine/run/intake.h"
#include "engine/run/ldraw_writer.h"
#include "engine/run/memory_need.h"
#include "engine/run/mosaic.h"
#include "engine/run/schedule.h"
#include "engine/voxel/fills.h"
#include "engine/voxel/gap_fill.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/holding.h"
#include "engine/voxel/hollowing.h"
#include "engine/voxel/kvvs_grid.h"
#include "engine/voxel/orientation.h"
#include "engine/voxel/solidity.h"
#include "engine/voxel/subdivision.h"
#include "engine/voxel/surface.h"

namespace kelvaro {
namespace {

constexpr double kPi = 3.141592653589793;
// the largest domain extent on any axis; the grids' indices stay far from the int limits
constexpr double kMaxDomainStuds = 100000;

std::string domainText(const DomainAndGrids& domain) {
  return formatNumber(domain.domx) + " x " + formatNumber(domain.domy) + " x " + formatNumber(domain.domz) + " studs";
}

// the grids in use, upward first as the linking and surface steps take them; `snot`: the sideways
// grids are among them
template <class F>
void forEachLinkedGrid(const Settings& s, DomainAndGrids& domain, bool snot, F&& f) {
  for (int g : gridsInUse(snot, s.doUpsideDown, GridOrder::upwardFirst)) f(domain.point(g));
}

}  // namespace

void printBanner(const Settings& s, const RunServices& services, const RunOutput& output) {
  Console& out = services.out;
  out.line("Kelvaro " + s.versionID);
  out.line("Started generation " + formatRfc1123(services.clock.localNow()));
  out.write("3D model: " + modelFile(s, output) + "\n\n");
  out.line("SNOT = " + formatBool(s.doSNOT));
  if (s.snotWithoutHolders) out.line(kSnotWithoutHoldersText);
  out.line("Hollow interior = " + formatBool(s.doVoid));
  if (s.doVoid) {
    out.line("Wall thickness = " + formatNumber(s.voidX));
    out.line("Floor/ceiling thickness = " + formatNumber(s.voidY));
    out.line("\nSupport grid = " + formatBool(s.doSupportGrid));
    if (s.doSupportGrid) out.line("Support grid interval = " + formatNumber(s.supportGrid) + " studs");
  }
  if (s.doSNOT) out.line("Upside-down SNOT generation = " + formatBool(s.doUpsideDown));
  out.line("");
  out.line("Model rotations:");
  out.write("X axis: " + formatNumber(s.rx * 180 / kPi) + " degrees\n");
  out.write("Y axis: " + formatNumber(s.ry * 180 / kPi) + " degrees\n");
  out.write("Z axis: " + formatNumber(s.rz * 180 / kPi) + " degrees\n");
  out.line("\nImage texture = " + formatBool(s.doColor));
  out.write("Target maximum dimension = " + formatNumber(s.desiredMaxDimension) + "\n\n");
}

void importModel(const Settings& s, Console& out, MeshAndPictures& mesh, const RunOutput& output) {
  bool fromModel = s.doColor, fromMTL = s.doMTL;
  if (s.fileFormat == "stl" && !s.doKVVS) {
    out.line("Parsing .stl file");
    out.line("");
    stlParse(s, mesh, output);
    fromModel = false;  // an STL model is never coloured
  } else if (s.fileFormat == "obj" && !s.doKVVS) {
    out.line("Parsing .obj file");
    out.line("");
    objParse(s, out, mesh, output);
    if (s.landscape) fromModel = true;  // a landscape is coloured by its terrain picture
    if (fromMTL) {
      std::string mtlPath = modelFolder(modelFile(s, output)) + mesh.mtlFileName;
      out.write("Searching for material information at " + mtlPath + "\n");
      if (!mtlParse(s, out, mesh, mtlPath)) {
        out.line("\nNo .mtl file found. Proceeding without texture.");
        fromMTL = false;
        fromModel = false;
      } else {
        auto materials = static_cast<long>(mesh.mtlIndex.size());
        out.write("\nUsing " + formatNumber(materials) + " material" + plural(materials) + " and " +
                  formatNumber(mesh.imageCount) + " image" + plural(mesh.imageCount) + "\n\n");
        mesh.mtlIndex["117unspecified"] = mtlMaterial{};
        if (mesh.imageCount > 0) {
          out.line("Collecting image textures");
          collectMTLImagesMap(s, out, mesh, output);
          if (s.doColorPreSmooth) colorPreSmooth(s, mesh);
          auto located = static_cast<long>(mesh.imgIndex.size());
          out.write("Located " + formatNumber(located) + " image" + plural(located) + "\n\n");
        }
      }
    }
  }
  mesh.colorsFromModel = fromModel;
  mesh.colorsFromMTL = fromMTL;
  if (fromModel && !fromMTL && !s.doKVVS) {
    loadSingleTexture(s, mesh);
    out.line("Boosting");
    increaseContrast(mesh.pixArr0);
  }
}

void sizeDomain(const Settings& s, const MeshAndPictures& mesh, DomainAndGrids& domain, const RunOutput& output) {
  // the model's extent across is scaled to one stud less than the size sent
  const double target = s.desiredMaxDimension - 1;
  double ex = 0, ey = 0, ez = 0;
  bool anyVertex = false;
  for (const auto& m : mesh.maxDim) {
    if (!std::isfinite(m[0]) || !std::isfinite(m[1]) || !std::isfinite(m[2]))
      fatal("The model " + modelFile(s, output) + " has coordinates that are not finite numbers.");
    if (m[0] > -1e12) anyVertex = true;
    ex = std::max(ex, m[0]);
    ey = std::max(ey, m[1]);
    ez = std::max(ez, m[2]);
  }
  if (!anyVertex) fatal("The model " + modelFile(s, output) + " has no vertices.");
  double across = s.maxHeightMode ? std::max({ex, ey, ez}) : std::max(ex, ez);
  // the perturbation turn leaves a flat model about 1e-7 of its size across: that is no extent
  if (!s.objScale && !(across > 1e-6 * std::max({ex, ey, ez})))
    fatal("The model " + modelFile(s, output) + " has no extent to scale to the target size.");
  // whole model units, kept as doubles: a stray coordinate far out must not wrap an int
  const double domx = std::round(ex), domy = std::round(ey), domz = std::round(ez);
  if (s.mosaic) {
    // the mosaic's grid model is laid out on its wall already
    mosaicFrame(mesh, domain);
  } else {
    domain.univScale = target / across;
    if (s.objScale) domain.univScale = s.objScaleFactor / mesh.utilityScale;
    if (!(domain.univScale > 0) || !std::isfinite(domain.univScale))
      fatal("The model " + modelFile(s, output) + " cannot be scaled to a positive size.");
    domain.studOffsetI = 0.5 * (ex - std::floor(ex)) + std::round(2 / domain.univScale);
    domain.studOffsetJ = 0.5 * (ey - std::floor(ey)) + std::round(2 / domain.univScale);
    domain.studOffsetK = 0.5 * (ez - std::floor(ez)) + std::round(2 / domain.univScale);
  }
  double sx = std::round(domx * domain.univScale) + 4;
  double sy = std::round(domy * domain.univScale) + 4 + (s.landscape ? maxLsObjectHeight : 0);
  double sz = std::round(domz * domain.univScale) + 4;
  if (!(sx <= kMaxDomainStuds && sy <= kMaxDomainStuds && sz <= kMaxDomainStuds))
    fatal("The domain of " + formatNumber(sx) + " x " + formatNumber(sy) + " x " + formatNumber(sz) +
          " studs is too large to build.");
  domain.domx = static_cast<int>(sx);
  domain.domy = static_cast<int>(sy);
  domain.domz = static_cast<int>(sz);
}

namespace {

// Names the parts sent that no colour sent (nor the neutral colour) is made in: the placers leave
// them out, and without this line the model would only lack them.
void leftOutPartsLine(RunState& run) {
  std::string names;
  int count = 0;
  for (const std::string& number : run.excludedParts) {
    auto it = run.pdp.find(number);
    if (it == run.pdp.end() || !it->second.active) continue;
    names += (count++ ? ", " : "") + number;
  }
  if (count)
    run.out.line((count == 1 ? "Part " + names + " is" : "Parts " + names + " are") +
                 " made in none of the colors sent and left out");
}

void partAndColourData(RunState& run) {
  const Settings& s = run.settings;
  if (s.validateColors) {
    colorValidateLoad(s, run.out, run);
    if (run.colorsValidated) calculateCheapestColors(s, run);
    run.out.line("Loaded part availability data");
    // without the availability data every colour would fail the test: keep them all
    if (s.brickMode && run.colorsValidated) {
      for (auto& [code, col] : run.cd)
        if (!colorValidate(run, kBrickModeBrick, code)) col.active = false;
    }
    // holders in the part list, but none made in a colour sent: the model is built studs up
    if (!s.snotWithoutHolders && snotWithoutHolders(run)) run.out.line(kSnotWithoutHoldersText);
    if (run.colorsValidated && !s.landscape) leftOutPartsLine(run);
  }
  run.out.line("Instantiated parts");
  run.out.line("");
}

// links the grids made (`snot`: the sideways grids too)
void linkGrids(const Settings& s, DomainAndGrids& domain, bool snot) {
  forEachLinkedGrid(s, domain, snot, [&](OrientationGrid& g) { voxelStamp(g); });
}

void orientationWithoutSNOT(const Settings& s, DomainAndGrids& domain) {
  bool landscape = s.landscape;
  forEachMasterVoxel(domain, 1, [](pointvT& v, int, int, int) {
    if (v.s == 1) v.or_ = 5;
  });
  if (!landscape)
    forEachMasterVoxel(domain, 1, [](pointvT& v, int, int, int) {
      if (v.or_ == 0) v.or_ = 5;
    });
}

// A build on trial (sidewaysOnTrial): the first keeps the mesh and what it writes from the
// stud directions on, for a build that may start again with regions upright; the build started
// again writes from there.
struct SidewaysTrial {
  bool first = false, again = false;
  std::vector<std::array<int, 3>> upright;  // the master voxels the build started again turns
};

void orientationWithSNOT(RunState& run, const SidewaysTrial& trial) {
  const Settings& s = run.settings;
  DomainAndGrids& domain = run;
  orient(s, domain);
  if (!s.landscape) {
    run.out.line("Processing voxel orientations");
    snotPostprocessExterior(domain);
    snotPostprocessExterior(domain);
    snotPostprocessInterior(domain);
  }
  if (!s.doUpsideDown)
    forEachMasterVoxel(domain, 1, [](pointvT& v, int, int, int) {
      if (v.or_ == 6) v.or_ = 5;
    });
  run.out.line("Optimizing interior");
  run.out.line("");
  replacementInterior(domain);
  if (s.landscape) {
    lsVoxelCascade(domain);
    lsSNOT(run, domain);
  }
  levelSmooth(domain);
  if (s.landscape && snotWithoutHolders(run)) {
    // nothing could hold a sideways voxel: every voxel builds upright, as water does
    forEachMasterVoxel(domain, 1, [](pointvT& v, int, int, int) { v.or_ = 5; });
  } else if (!s.landscape) {
    if (trial.first) run.heldOut.hold();
    if (trial.again) run.heldOut.mute(false);
    buildUpright(domain, trial.upright);
    holdSideways(domain, placeableHolders(run));
    if (snotStudsUpFor(run) == StudsUpFor::noneHidden) run.out.line(kSnotHoldersOnlyHiddenText);
  }
}

// The mesh and material data, once no build needs them.
void dropMesh(RunState& run) {
  run.faces.clear();
  run.materialNames.clear();
  run.mtlIndex.clear();
  run.imgIndex.clear();
}

void voxeliseMesh(RunState& run, const SidewaysTrial& trial) {
  const Settings& s = run.settings;
  const MeshAndPictures& mesh = run;
  DomainAndGrids& domain = run;
  LandscapeData& st = run;
  {
    // the sub-faces and the point-in-mesh cache, freed with the mesh once the grids are filled
    VoxelScratch scratch;
    interpolateFaces(run, mesh, domain.univScale, scratch.interpolationArr);
    edgeGenV(run, scratch.interpolationArr);
    if (!s.mosaic) vGen(run, scratch.pointInMesh);
    // a model without a solid voxel has nothing to turn sideways, nor one without parts that
    // can hold a sideways plate in a colour sent (a landscape builds its voxels upright below)
    run.snotInUse = s.doSNOT && run.solidVoxels > 0 && (s.landscape || !snotWithoutHolders(run));
    if (run.snotInUse) orientationWithSNOT(run, trial);
    else orientationWithoutSNOT(s, domain);
    if (s.landscape) {
      lsElevation(mesh, domain, st, scratch.interpolationArr);
      lsEdgeSNOT(domain, st);
      if (run.snotInUse) lsHoldSideways(domain);
    }
    edgeGenSAll(run, scratch.interpolationArr);
    if (run.snotInUse && !s.landscape && !s.mosaic) {
      sidewaysFills(run, scratch.pointInMesh, s.doUpsideDown);
    }
    if (run.solidVoxels > 0 && !s.mosaic) {
      fiveGen(run, scratch.pointInMesh);
      edgeFill(run.md, run.point(5));
    }
    linkGrids(s, domain, run.snotInUse);
    if (run.snotInUse) run.out.line("Analyzing SNOT connections");
    forEachLinkedGrid(s, domain, run.snotInUse, [&](OrientationGrid& g) { snotInterior(domain, g); });
    snotInterior2(run);
  }
  if (!trial.first) dropMesh(run);
  linkGrids(s, domain, run.snotInUse);
  run.out.line("Eliminating collisions");
  forEachLinkedGrid(s, domain, run.snotInUse, [&](OrientationGrid& g) { fixTiles(run.md, domain, g); });
  if (s.doVoid && !s.landscape) {
    run.out.line("Hollowing interior");
    voidInterior(run);
  }
  if (s.landscape) {
    lsFill5(run);
    for (int g : sidewaysGridsInUse(run.snotInUse)) lsFillN(run, run.point(g));
    forEachLinkedGrid(s, domain, run.snotInUse, [&](OrientationGrid& g) { lsFixTiles(run.md, domain, g); });
    voidInterior(run);
    lsMaterialEdgeFeather(run.rng, st, run.point(5));
    lsPatch(run.rng, domain, st);
    lsPatchApply(run.rng, domain, st, run.point(5));
  }
  if (s.brickMode && !s.landscape) brickTransform(run.md, run.point(5));
  run.out.line("Postprocessing coloration");
  run.out.line("");
}

}  // namespace

std::string memoryRefusal(const DomainAndGrids& domain, const MemoryNeed& need, const MemoryRoom& room) {
  const MemoryShortfall shortfall = memoryShortfall(need, room);
  if (shortfall.why.empty()) return "";
  return "A run on a domain of " + domainText(domain) + " needs " + formatGigabytes(shortfall.need) +
         " of memory, but " + shortfall.why + ".";
}

void allocateGrids(RunState& run) { allocateGrids(run.settings, run, memoryNeed(memoryDrivers(run))); }

void allocateGrids(const Settings& s, DomainAndGrids& domain, const MemoryNeed& need) {
  const int X = domain.domx + to, Y = domain.domy + to, Z = domain.domz + to;
  const int PX = platesFor(domain.domx) + to, PY = platesFor(domain.domy) + to, PZ = platesFor(domain.domz) + to;
  // refused before anything is allocated: a run the memory cannot hold would work for minutes
  // and then end in the middle of its work, or not at all
  const std::string refusal = memoryRefusal(domain, need, memoryRoom());
  if (!refusal.empty()) fatal(refusal);
  assignGrid(domain.pointv, X, PY, Z);
  // the material of each master voxel matters to landscapes only; other runs never touch it
  if (s.landscape) assignGrid(domain.pointvL, X + 4, PY + 4, Z + 4, std::uint16_t{0});
  else domain.pointvL.clear();
  auto make = [&](int id, int n0, int n1, int n2) {
    OrientationGrid& g = domain.point(id);
    g.linked = false;
    assignGrid(g.cells, n0, n1, n2);
  };
  for (auto& g : domain.grids) {
    g.cells.clear();
    g.linked = false;
  }
  for (auto& studs : domain.pointLSD) studs.clear();
  make(5, X, PY, Z);
  if (s.doSNOT) {
    make(1, X, PZ, Y);
    make(2, Z, PX, Y);
    make(3, X, PZ, Y);
    make(4, Z, PX, Y);
    if (s.landscape) {
      domain.pointLSD[0].assign(X, PZ, Y, 1);
      domain.pointLSD[1].assign(Z, PX, Y, 1);
      domain.pointLSD[2].assign(X, PZ, Y, 1);
      domain.pointLSD[3].assign(Z, PX, Y, 1);
      domain.pointLSD[4].assign(X, PY, Z, 1);
    }
    if (s.doUpsideDown) make(6, X, PY, Z);
  } else if (s.landscape) {
    // the surface tiles, the skin and the objects read the upward grid's stud flags
    domain.pointLSD[4].assign(X, PY, Z, 1);
  }
}

namespace {

// Empties what a build made, for a build from the mesh again: no part placed, the grids and
// master voxels as made and linked.
void clearBuild(RunState& run) {
  for (std::size_t p = 0; p < run.md.size(); ++p) run.md.placements(static_cast<PartId>(p)).clear();
  run.partsPlaced = {0, 0};
  run.solidVoxels = 0;
  std::fill(run.pointv.raw().begin(), run.pointv.raw().end(), pointvT{});
  for (OrientationGrid& g : run.grids) {
    std::fill(g.cells.raw().begin(), g.cells.raw().end(), pointT{});
    g.linked = false;
  }
  linkGrids(run.settings, run, run.settings.doSNOT);
}

// Runs one step of the generation; when memory runs out in it, the run ends with a message that
// says what was being made.
template <class F>
void step(const std::string& making, F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    fatal("Not enough memory for " + making + ".");
  }
}

}  // namespace

void runGeneration(RunState& run, const std::vector<std::string>& args) {
  const Settings& s = run.settings;
  MeshAndPictures& mesh = run;
  DomainAndGrids& domain = run;
  RunOutput& output = run;
  step("the generation preferences and the catalogues", [&] { readJSON(run, args); });
  // the asset folder must take the working file before any work is done
  output.f = std::make_shared<WorkingFile>(s.tempFileName);
  if (s.mosaic) step("the mosaic model", [&] { mosaicSetup(s, run.clock, output); });
  if (s.landscape) run.rng.seed(100);

  printBanner(s, run, output);
  step("the landscape data", [&] {
    if (s.landscape) lsSetup(run);
  });
  step("the model " + modelFile(s, output) + " and its pictures", [&] { importModel(s, run.out, mesh, output); });
  // a mosaic's grid model is read: its memory goes before the grids take theirs
  output.tempMosaicObj.reset();
  if (s.landscape) lsCheckTerrainMaterials(run);

  KvvsModel kvvs;  // the voxels of a KVVS model, in file order
  if (s.doKVVS) {
    step("the voxels of " + modelFile(s, output), [&] { kvvs = parseKVVS(s, run, run.out, domain); });
  } else {
    sizeDomain(s, mesh, domain, output);
  }

  step("the grids of a domain of " + domainText(domain) + " (" + formatGigabytes(gridBytes(s, domain)) + ")", [&] {
    // what the whole run needs beside what the process holds: printed, then checked before the
    // grids are made
    MemoryDrivers drivers = memoryDrivers(run);
    if (s.doKVVS) drivers.insideCells = static_cast<double>(kvvs.voxels.size());
    const MemoryNeed need = memoryNeed(drivers);
    if (!s.doKVVS) run.out.write(memoryRecommendation(need, memoryRoom()));
    allocateGrids(s, domain, need);
  });
  run.out.line("Instantiated datasets");
  step("the part data", [&] {
    partAndColourData(run);
    linkGrids(s, domain, s.doSNOT);
  });

  // sideways regions that only holders hidden inside tie are built once on trial
  SidewaysTrial trial;
  trial.first = !s.doKVVS && sidewaysOnTrial(run);
  step("the voxels of the model", [&] {
    if (s.doKVVS) {
      createKVVSStructure(run.md, domain, kvvs);
      if (s.doVoid && !s.landscape) {
        run.out.line("Hollowing interior");
        voidInterior(run);
      }
    } else {
      voxeliseMesh(run, trial);
    }
  });
  // the placers' caches, from the first placement pass to the last repair
  PlacementScratch placement;
  step("the parts of the model", [&] {
    if (s.mosaic) mosaicBridges(run);
    placementSchedule(run, placement);
    if (s.mosaic) mosaicBase(run);
  });
  if (trial.first) {
    // the regions that hold worse than built upright are built upright, from the mesh again
    step("the parts of the model", [&] {
      trial.upright = hiddenHeldToBuildUpright(run);
      if (trial.upright.empty()) {
        run.heldOut.release();
        return;
      }
      run.heldOut.drop();
      run.heldOut.mute(true);
      clearBuild(run);
      trial.first = false;
      trial.again = true;
      voxeliseMesh(run, trial);
      run.heldOut.mute(false);
      placement = PlacementScratch();
      placementSchedule(run, placement);
    });
    dropMesh(run);
  }
  step("the finished model", [&] { finishRun(run, placement); });
}

int runEngine(const std::vector<std::string>& args, Console& out, Console& err, Clock& clock, Random& random) {
  RunState run(out, clock, random);
  std::string message;
  int status = 1;
  try {
    runGeneration(run, args);
    return 0;
  } catch (const FatalError& e) {
    message = e.what();
    status = e.status;
  } catch (const std::bad_alloc&) {
    message = "Not enough memory.";
  } catch (const std::exception& e) {
    message = std::string("Internal error: ") + e.what();
  } catch (...) {
    message = "Internal error of an unknown kind.";
  }
  // what a build on trial kept back is written before the message
  run.heldOut.mute(false);
  run.heldOut.release();
  // the working file, unnamed until complete, and a mosaic's grid model, in memory, go with the
  // run's state
  run.f.reset();
  err.line(formatLogStamp(clock.localNow()) + " " + message);
  return status;
}

}  // namespace kelvaro
