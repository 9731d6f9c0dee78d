#pragma once
// Landscape test support: a run whose generator is scripted and logs its draws, a landscape
// folder written from text, small grids with linked master voxels, and terrain models.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/fatal.h"
#include "engine/base/landscape_tables.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/landscape/landscape.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"
#include "support/grid_fixture.h"

namespace kelvaro::testing {

// A generator that replays scripted values and logs every draw: "i<n>" for a whole number in
// [0, n), "d" for a double.
class LoggingRandom final : public Random {
 public:
  std::vector<std::uint64_t> ints;
  std::vector<double> doubles;
  std::vector<std::string> log;
  std::size_t intDraws = 0, doubleDraws = 0;
  void seed(std::uint64_t) override {}
  std::uint64_t uniformInt(std::uint64_t n) override {
    log.push_back("i" + std::to_string(n));
    const std::uint64_t v = intDraws < ints.size() ? ints[intDraws] : 0;
    ++intDraws;
    return n ? v % n : 0;
  }
  double uniformDouble() override {
    log.push_back("d");
    const double v = doubleDraws < doubles.size() ? doubles[doubleDraws] : 0.99;
    ++doubleDraws;
    return v;
  }
  void reset() {
    log.clear();
    intDraws = doubleDraws = 0;
  }
};

inline const char* const kTableHeader =
    "material,colours,upright,parts,skin,skin colours,about,veg,vc,tile,feather,disrupt,objects,patches\n";

// A run in landscape mode with a scripted generator and its landscape folder.
struct LandscapeRun : GridRun<LoggingRandom> {
  TempDir dir;

  LandscapeRun() {
    run.settings.landscape = true;
    run.settings.lsDirectory = (dir.path() / "KVL").string();
    std::filesystem::create_directories(dir.path() / "KVL");
  }
  std::filesystem::path kvl() const { return dir.path() / "KVL"; }
  void table(const std::string& rows) { writeFile(kvl() / ls::kDataTableName, kTableHeader + rows); }
  void object(const std::string& name, const std::string& text) { writeFile(kvl() / (name + ".kvl"), text); }
  LandscapeData& ls() { return run; }
  const LsMaterialRow& row(const std::string& material) {
    const LsMaterialRow* r = ls().row(lsMaterialId(run, material));
    if (!r) throw std::runtime_error("no row for " + material);
    return *r;
  }
  std::uint16_t id(const std::string& material) { return lsMaterialId(run, material); }

  // Grids for a domain of domx x domy x domz studs, linked to their master voxels.
  void grids(int domx, int domy, int domz, bool snot = true) {
    run.settings.doSNOT = snot;
    GridRun::grids(domx, domy, domz);
    placeholderIds(run.md);
  }
  // a plate placeholder of material `m` and colour `c` in a cell
  pointT& plate(int g, int x, int y, int z, std::uint16_t m, int c = 2) {
    pointT& cl = placeholderOf(placeholderIds(run.md).plate, g, x, y, z, c);
    cl.lsm = m;
    return cl;
  }
};

}  // namespace kelvaro::testing
