/*
 * Tests for the mapping from model points to cells of the six orientation grids (surfaceCell) and
 * for the surface pass (edgeGenS). The surface pass marks the cells hit by face corners as solid
 * and places plate or tile placeholders. It also sets colours from materials or a picture, records
 * landscape materials and prints progress. A FillRun fixture supplies the run, its grids, voxel
 * orientations and output. The last test checks that edgeGenSAll, which covers all grids in one
 * walk, matches per-grid edgeGenS passes over faces that interpolateFaces has already subdivided.
 */
#include "engine/voxel/surface.h"

#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/subdivision.h"
#include "support/fill_fixture.h"

namespace kelvaro {
namespace {

using testing::FillRun;

// Builds a bare face with only corners and material set; every other field keeps its default.
face tri(vertex a, vertex b, vertex c, std::int32_t m = 0) {
  face f;
  f.a = a;
  f.b = b;
  f.c = c;
  f.m = m;
  return f;
}

// a face whose three corners all lie at one point
face dot(double x, double y, double z, std::int32_t m = 0) { return tri({x, y, z}, {x, y, z}, {x, y, z}, m); }

// The corner mapping of every grid puts a point into the cell whose box (stud face and the
// cell's extent behind it) contains the point. The points keep clear of the values where the
// engine's rounding rule takes a value just below a power of two one lower.
TEST(SurfaceCell, PutsAPointIntoTheCellWhoseBoxContainsIt) {
  FillRun f(11, 9, 10, FillRun::snotUpsideDown);
  f.run.univScale = 0.8;
  f.run.studOffsetI = 1.5;
  f.run.studOffsetJ = 1.25;
  f.run.studOffsetK = 2;
  std::mt19937 gen(7);
  // Points are drawn in stud units. Fractions 0.52–0.98 within a stud and 0.21–0.39 within a
  // 0.4-high plate keep them away from cell boundaries.
  std::uniform_real_distribution<double> inStud(0.52, 0.98), inPlate(0.21, 0.39);
  const std::array<int, 3> studs{11, 9, 10};
  for (int id = 1; id <= 6; ++id) {
    const OrientationGrid& g = f.grid(id);
    // Grids 1, 4 and 5 have their plate box below the stud face; the others mirror it above. The
    // plate axis is z for grids 1 and 3, x for 2 and 4, and y for 5 and 6.
    const bool up = id == 1 || id == 4 || id == 5;
    const int plateAxis = (id == 1 || id == 3) ? 2 : (id == 2 || id == 4) ? 0 : 1;
    for (int n = 0; n < 300; ++n) {
      std::array<double, 3> s{};
      for (int k = 0; k < 3; ++k) {
        // The plate axis has studs·2+1 possible plate rows, each 0.4 high.
        if (k == plateAxis) s[k] = 0.4 * std::uniform_int_distribution<int>(0, studs[k] * 2)(gen) + inPlate(gen);
        else s[k] = std::uniform_int_distribution<int>(0, studs[k] - 1)(gen) + inStud(gen);
      }
      // Inverts stud = (model + offset) · scale. For example, s[0] = 2.6 gives x = 2.6 / 0.8 − 1.5
      // = 1.75.
      const double x = s[0] / 0.8 - 1.5, y = s[1] / 0.8 - 1.25, z = s[2] / 0.8 - 2;
      auto c = surfaceCell(f.run.settings, f.run, id, g.cells.len0(), g.cells.len1(), x, y, z);
      ASSERT_TRUE(c.has_value());
      auto face = studFacePosition(f.run, id, (*c)[0], (*c)[1], (*c)[2]);
      for (int k = 0; k < 3; ++k) {
        // On stud axes the box spans half a stud either side of the stud-face position.
        double lo = face[k] - 0.5, hi = face[k] + 0.5;
        if (k == plateAxis) {
          lo = up ? face[k] - 0.4 : face[k];
          hi = up ? face[k] : face[k] + 0.4;
        }
        EXPECT_LE(lo - 1e-9, s[k]) << "grid " << id << " axis " << k;
        EXPECT_GE(hi + 1e-9, s[k]) << "grid " << id << " axis " << k;
      }
    }
  }
}

TEST(SurfaceCell, ACornerOnACellBoundaryCountsToThePositiveSide) {
  FillRun f(8, 8, 8);
  const auto& g = f.grid(5).cells;
  // x = 3.0 lies exactly on a cell boundary and goes to cell 3, while 2.9 goes to cell 2. Both y
  // values land in plate row 5.
  EXPECT_EQ(surfaceCell(f.run.settings, f.run, 5, g.len0(), g.len1(), 3.0, 2.1, 4.0), (std::array<int, 3>{3, 5, 4}));
  EXPECT_EQ(surfaceCell(f.run.settings, f.run, 5, g.len0(), g.len1(), 2.9, 2.1, 3.9), (std::array<int, 3>{2, 5, 3}));
  // A point outside the grid gives no cell.
  EXPECT_FALSE(surfaceCell(f.run.settings, f.run, 5, g.len0(), g.len1(), -1.2, 2.1, 3.9).has_value());
}

TEST(SurfaceCell, LandscapeDropsTheHalfPlateOnlyOutsideTheUprightGrid) {
  FillRun f(8, 8, 8, FillRun::snotUpsideDown);
  const double xs[] = {1.0, 1.1, 1.35, 2.19, 3.3, 4.05};
  for (int id = 1; id <= 6; ++id) {
    int shifted = 0;
    const auto& g = f.grid(id).cells;
    const int plate = (id == 1 || id == 3) ? 2 : (id == 2 || id == 4) ? 0 : 1;
    for (double v : xs) {
      std::array<double, 3> p{2.5, 2.5, 2.5};
      p[plate] = v;
      // Landscape is switched off before every sample, because useLandscape leaves it on for the
      // rest of the loop.
      f.run.settings.landscape = false;
      auto normal = *surfaceCell(f.run.settings, f.run, id, g.len0(), g.len1(), p[0], p[1], p[2]);
      f.useLandscape();
      auto ls = *surfaceCell(f.run.settings, f.run, id, g.len0(), g.len1(), p[0], p[1], p[2]);
      // Cell index 1 is compared as the plate row. Upright-side grids 1 and 4 may drop by one; the
      // mirrored grids 2, 3 and 6 may rise by one.
      const int shift = normal[1] - ls[1];
      if (id == 5) EXPECT_EQ(shift, 0) << v;
      else if (id == 1 || id == 4) EXPECT_TRUE(shift == 0 || shift == 1) << id << " " << v;
      else EXPECT_TRUE(shift == 0 || shift == -1) << id << " " << v;  // mirrored plate axis
      EXPECT_EQ(normal[0], ls[0]);
      EXPECT_EQ(normal[2], ls[2]);
      shifted += shift != 0;
    }
    // Every grid except 5 must shift at least one sample, so the landscape rule is actually
    // exercised.
    if (id != 5) {
      EXPECT_GT(shifted, 0) << id;
    }
  }
}

TEST(EdgeGenS, MakesPlatesInItsOwnRegionAndTilesBelowAForeignOne) {
  FillRun f(8, 8, 8, FillRun::snot);
  f.orientAll(5);
  // With every voxel set to grid 5, these two voxels mark a foreign region and an undecided one
  // above the master voxels named in the next comments.
  f.voxel(3, 5, 3).or_ = 2;  // a sideways region above master voxel (3, 3, 3)
  f.voxel(5, 5, 5).or_ = 0;  // undecided above (5, 3, 5)
  std::vector<std::vector<face>> objects{{
      dot(2.5, 3.9, 2.5),  // plate 9: the stud-side layer of (3, 3, 3), below the region of grid 2
      dot(2.5, 3.1, 2.5),  // plate 7 of the same voxel: not the stud-side layer
      dot(4.5, 3.9, 4.5),  // stud-side layer of (5, 3, 5), undecided above
      dot(2.5, 4.5, 2.5),  // inside the region of grid 2: not this grid's
  }};
  edgeGenS(f.run, f.grid(5), objects);
  // The stud-side layer under the foreign region becomes a tile. The layer under the undecided
  // voxel, and a lower layer, stay plates.
  EXPECT_EQ(f.cell(5, 2, 9, 2).p, f.tile());
  EXPECT_EQ(f.cell(5, 2, 7, 2).p, f.plate());
  EXPECT_EQ(f.cell(5, 4, 9, 4).p, f.plate());
  // The corner inside grid 2's region leaves grid 5's cell empty.
  EXPECT_EQ(f.cell(5, 2, 11, 2).s, cellEmpty);
  EXPECT_EQ(f.solidCells(5), 3);
  EXPECT_EQ(f.run.md.count(f.tile()), 1);
  EXPECT_EQ(f.run.md.count(f.plate()), 2);
  EXPECT_EQ(f.placements(f.tile())[0].anchor.or_, 5);
  // The tile's anchor records grid 5 and q = 1.
  EXPECT_EQ(f.placements(f.tile())[0].anchor.q, 1);

  // the region of grid 2 takes the corner its own pass meets
  edgeGenS(f.run, f.grid(2), objects);
  EXPECT_EQ(f.solidCells(2), 1);
}

TEST(EdgeGenS, TheFirstCornerInACellDecidesItsColour) {
  FillRun f(8, 8, 8);
  f.orientAll(5);
  f.run.colorsFromModel = true;
  f.run.colorsFromMTL = true;
  f.run.mtlIndex["black"] = mtlMaterial{false, true, "", 0, 0, 0};
  f.run.mtlIndex["blank"] = mtlMaterial{};
  const std::int32_t blank = testing::materialIndex(f.run, "blank"), black = testing::materialIndex(f.run, "black");
  std::vector<std::vector<face>> objects{{dot(2.5, 2.1, 2.5, blank), dot(2.6, 2.2, 2.4, black),
                                          dot(4.5, 2.1, 4.5, black), dot(4.6, 2.2, 4.4, blank),
                                          dot(6.5, 2.1, 6.5, testing::materialIndex(f.run, "undefined"))}};
  edgeGenS(f.run, f.grid(5), objects);
  // Blank and undefined materials both give the neutral placeholder. Material black with all-zero
  // values gives colour 0. In each cell only the first corner is read.
  EXPECT_EQ(f.cell(5, 2, 5, 2).c, neutralColorPlaceholder) << "no colour to compute; the second corner is ignored";
  EXPECT_EQ(f.cell(5, 4, 5, 4).c, 0) << "exactly black is colour 0";
  EXPECT_EQ(f.cell(5, 6, 5, 6).s, cellSolid) << "a material the file does not define still makes the cell";
  EXPECT_EQ(f.cell(5, 6, 5, 6).c, neutralColorPlaceholder);
  EXPECT_EQ(f.run.md.count(f.plate()), 3);
}

TEST(EdgeGenS, AnExactlyBlackTexelGivesColourZeroWhenBlackWasSent) {
  // dark brown (308, #352100) lies nearer to pure black than black itself (0, #1B2A34)
  struct Case {
    bool blackSent;
    int colour;
  } cases[] = {{true, 0}, {false, 308}};
  for (const Case& c : cases) {
    FillRun f(8, 8, 8);
    f.orientAll(5);
    f.run.colorsFromModel = true;
    f.run.cd[0] = color{"Black", {27 / 255.0, 42 / 255.0, 52 / 255.0}, c.blackSent};
    f.run.cd[308] = color{"Dark Brown", {53 / 255.0, 33 / 255.0, 0}, true};
    f.run.cd[15] = color{"White", {1, 1, 1}, true};
    f.run.cdi = {0, 308, 15};
    // A 1×1 picture with one pure-black pixel is the only texture, so every corner samples that
    // pixel.
    f.run.pixArr0.width = f.run.pixArr0.height = 1;
    f.run.pixArr0.px.assign(1, {0, 0, 0});
    f.run.texturex0 = f.run.texturey0 = 1;
    edgeGenS(f.run, f.grid(5), {{dot(2.5, 2.1, 2.5)}});
    EXPECT_EQ(f.cell(5, 2, 5, 2).c, c.colour) << (c.blackSent ? "black sent" : "black not sent");
  }
}

// colorsFromModel is left off, so even a black MTL material leaves the cell neutral.
TEST(EdgeGenS, WithoutColourEveryCellStaysNeutral) {
  FillRun f(8, 8, 8);
  f.orientAll(5);
  f.run.mtlIndex["black"] = mtlMaterial{false, true, "", 0, 0, 0};
  f.run.colorsFromMTL = true;
  edgeGenS(f.run, f.grid(5), {{dot(2.5, 2.1, 2.5, testing::materialIndex(f.run, "black"))}});
  EXPECT_EQ(f.cell(5, 2, 5, 2).s, cellSolid);
  EXPECT_EQ(f.cell(5, 2, 5, 2).c, neutralColorPlaceholder);
}

TEST(EdgeGenS, LandscapeCellsTakeTheFaceMaterial) {
  FillRun f(8, 8, 8);
  f.orientAll(5);
  f.useLandscape();
  // "grass" already sits at index 1 and is reused. "sand" is unknown, so it is appended at index
  // 2. The same index is written to the master voxel one step above each cell.
  f.run.lsMaterialNames = {"0", "grass"};
  edgeGenS(f.run, f.grid(5),
           {{dot(2.5, 2.1, 2.5, testing::materialIndex(f.run, "grass")),
             dot(4.5, 2.1, 4.5, testing::materialIndex(f.run, "sand"))}});
  EXPECT_EQ(f.cell(5, 2, 5, 2).lsm, 1);
  EXPECT_EQ(f.run.pointvL(3, 3, 3), 1);
  ASSERT_EQ(f.run.lsMaterialNames.size(), 3u);
  EXPECT_EQ(f.run.lsMaterialNames[2], "sand");
  EXPECT_EQ(f.cell(5, 4, 5, 4).lsm, 2);
  EXPECT_EQ(f.run.pointvL(5, 3, 5), 2);
}

TEST(EdgeGenS, ProgressLines) {
  {
    FillRun f(8, 8, 8);
    // Every object prints its own 0.00% and 100.00% lines and a blank line, even an object with no
    // faces.
    edgeGenS(f.run, f.grid(5), {{dot(1, 1, 1)}, {}});
    EXPECT_EQ(f.out.text,
              "Resurfaced 0.00% of faces for object 1\nResurfaced 100.00% of faces for object 1\n\n"
              "Resurfaced 0.00% of faces for object 2\nResurfaced 100.00% of faces for object 2\n\n");
  }
  {
    FillRun f(8, 8, 8, FillRun::snot, true);
    edgeGenS(f.run, f.grid(3), {{dot(1, 1, 1), dot(1, 1, 1), dot(1, 1, 1)}});
    // With three faces the lines run 0%, 33.33% and 66.66% before the final 100.00%, each naming
    // the backward orientation of grid 3.
    EXPECT_EQ(f.out.text,
              "Resurfaced 0.00% of faces in backward orientation for object 1\n"
              "Resurfaced 0% of faces in backward orientation for object 1\n"
              "Resurfaced 33.33% of faces in backward orientation for object 1\n"
              "Resurfaced 66.66% of faces in backward orientation for object 1\n"
              "Resurfaced 100.00% of faces in backward orientation for object 1\n\n");
  }
}

// The surface passes of all grids from one walk give what the passes one after another give:
// the same cells, the same placeholder instances in the same order, the same colours and the
// same progress lines (every one of them due). Two objects, random stud directions, a picture.
TEST(EdgeGenSAll, MatchesTheGridByGridPassesInEveryMode) {
  for (auto mode : {FillRun::studsUp, FillRun::snot, FillRun::snotUpsideDown}) {
    for (bool colour : {false, true}) {
      auto setUp = [&](FillRun& f) {
        // The fixed seed inside setUp gives both runs the same orientations.
        std::mt19937 gen(11);
        // Orientations are set on every second voxel. Studs-up uses 5 throughout, SNOT draws 0–5
        // and upside-down draws 0–6, where 0 is undecided.
        for (int x = 1; x < f.run.domx; x += 2)
          for (int y = 1; y < f.run.domy; y += 2)
            for (int z = 1; z < f.run.domz; z += 2)
              f.voxel(x, y, z).or_ = static_cast<std::int8_t>(
                  mode == FillRun::studsUp ? 5
                                           : std::uniform_int_distribution<int>(0, mode == FillRun::snot ? 5 : 6)(gen));
        // two spheres of triangles with texture coordinates across the picture
        f.run.faces.assign(2, {});
        for (int o = 0; o < 2; ++o) {
          // Two spheres offset by 0.37 in x with radii 3.6 and 2.6. Each is made of 10 × 16 = 160
          // triangles, with texture coordinates spanning the unit square.
          const double cx = 6 + o * 0.37, cy = 6.2, cz = 5.8, r = 3.6 - o;
          auto at = [&](int i, int j) -> vertex {
            const double t = std::numbers::pi * i / 10, p = 2 * std::numbers::pi * j / 16;
            return {cx + r * std::sin(t) * std::cos(p), cy + r * std::cos(t), cz + r * std::sin(t) * std::sin(p)};
          };
          for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 16; ++j) {
              face fa = tri(at(i, j), at(i + 1, j), at(i, j + 1));
              fa.ta = {j / 16.0, i / 10.0};
              fa.tb = {j / 16.0, (i + 1) / 10.0};
              fa.tc = {(j + 1) / 16.0, i / 10.0};
              f.run.faces[static_cast<std::size_t>(o)].push_back(fa);
            }
        }
        f.run.objs = 2;
        if (colour) {
          f.run.colorsFromModel = true;
          // A 4×4 picture of 16 differing pixels, and four sent colours to match them to.
          f.run.pixArr0.width = f.run.pixArr0.height = 4;
          for (int k = 0; k < 16; ++k)
            f.run.pixArr0.px.push_back({static_cast<std::uint8_t>(k * 16), static_cast<std::uint8_t>(255 - k * 9),
                                        static_cast<std::uint8_t>(k % 3 * 100)});
          f.run.texturex0 = f.run.texturey0 = 4;
          f.run.cdi = {1, 4, 14, 15};
          f.run.cd[1] = color{"Blue", {0.0, 0.33, 0.75}, true};
          f.run.cd[4] = color{"Red", {0.79, 0.1, 0.06}, true};
          f.run.cd[14] = color{"Yellow", {0.95, 0.8, 0.18}, true};
          f.run.cd[15] = color{"White", {1.0, 1.0, 1.0}, true};
        }
        // Subdivision runs inside setUp, so both runs replay the same pieces.
        interpolateFaces(f.run, f.run, f.run.univScale, f.scratch.interpolationArr);
      };
      FillRun one(13, 12, 12, mode, true), all(13, 12, 12, mode, true);
      setUp(one);
      setUp(all);
      // Grid 5 first, then 1, 2, 3, 4 and 6, skipping empty grids. The test requires edgeGenSAll
      // to reproduce this order in cells, placeholder instances and progress lines.
      for (int id : {5, 1, 2, 3, 4, 6})
        if (!one.grid(id).empty()) edgeGenS(one.run, one.grid(id), one.scratch.interpolationArr);
      edgeGenSAll(all.run, all.scratch.interpolationArr);
      const std::string what = std::string(mode == FillRun::studsUp ? "studs up"
                                           : mode == FillRun::snot  ? "SNOT"
                                                                    : "upside-down") +
                               (colour ? ", coloured" : "");
      EXPECT_TRUE(all.out.text == one.out.text) << what << ": the progress lines differ";
      long made = 0;
      for (int id = 1; id <= 6; ++id) {
        const auto& a = all.grid(id).cells.raw();
        const auto& b = one.grid(id).cells.raw();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
          ASSERT_TRUE(a[k].c == b[k].c && a[k].p == b[k].p && a[k].i == b[k].i && a[k].s == b[k].s)
              << what << ", grid " << id << " cell " << k;
          made += b[k].s == cellSolid;
        }
      }
      // At least 51 solid cells must be made, so agreement on empty grids cannot pass the test.
      EXPECT_GT(made, 50) << what;
      for (PartId ph : {one.plate(), one.tile()}) {
        const Placements& a = all.placements(ph);
        const Placements& b = one.placements(ph);
        ASSERT_EQ(a.size(), b.size()) << what;
        // Instances must match one by one in order, not only in count.
        for (std::size_t k = 0; k < a.size(); ++k) {
          const piID &x = a[k].anchor, &y = b[k].anchor;
          ASSERT_TRUE(x.i == y.i && x.x == y.x && x.y == y.y && x.z == y.z && x.or_ == y.or_)
              << what << ", instance " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
