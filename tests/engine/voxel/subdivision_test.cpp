// Face subdivision: which faces are cut, the pieces in order, the depth limit, the replayed
// list and the progress lines.
#include "engine/voxel/subdivision.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/voxel/solidity.h"
#include "support/solid_fixture.h"

namespace kelvaro {
namespace {

using solidtest::SolidRun;
using solidtest::tri;

// Compares coordinates with exact ==, so every test that uses it needs bit-identical corners or
// centroids, not merely close ones.
bool sameVertex(const vertex& p, const vertex& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }
bool sameTex(const textureCoordinate& p, const textureCoordinate& q) { return p.u == q.u && p.v == q.v; }

// the material index of the faces that `textured` makes
constexpr std::int32_t kBrick = 3;

// The texture corners (0,0), (1,0) and (0,1) make each edge midpoint's texture coordinate easy to
// predict: the midpoint of a and b must carry (0.5, 0).
face textured(vertex a, vertex b, vertex c) {
  face f = tri(a, b, c, kBrick);
  f.ta = {0, 0};
  f.tb = {1, 0};
  f.tc = {0, 1};
  return f;
}

// Meshes the objects into a fresh run at the given scale and subdivides them into the run's own
// scratch array. It then returns the replayed faces of one object as plain face records, so a test
// can compare them field by field.
std::vector<face> subdivided(std::vector<std::vector<face>> objects, double univScale, std::size_t object = 0) {
  SolidRun sr;
  InterpolationArr& subFaces = sr.scratch.interpolationArr;
  sr.run().univScale = univScale;
  sr.mesh(std::move(objects));
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, subFaces);
  return interpolatedFaces(sr.run(), subFaces, object);
}

// The face's legs are 0.3 and its hypotenuse is about 0.42, all within 0.49, so it is not cut. Its
// centroid g is set to a value that is not the mean of the corners, which shows the whole record
// is passed through rather than rebuilt.
TEST(InterpolateFaces, ShortFaceStaysTheSameRecord) {
  face f = textured({0, 0, 0}, {0.3, 0, 0}, {0, 0.3, 0});
  f.g = {7, 8, 9};  // not the mean: the record itself is kept
  auto out = subdivided({{f}}, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(sameVertex(out[0].a, f.a) && sameVertex(out[0].b, f.b) && sameVertex(out[0].c, f.c));
  EXPECT_TRUE(sameVertex(out[0].g, f.g));
  EXPECT_TRUE(sameTex(out[0].ta, f.ta) && sameTex(out[0].tb, f.tb) && sameTex(out[0].tc, f.tc));
  EXPECT_EQ(out[0].m, kBrick);
}

TEST(InterpolateFaces, FaceUpToTwiceTheLimitSplitsOnceInOrder) {
  // edges 0.6, 0.6 and 0.85 studs: over 0.49, halves under it
  face f = textured({0, 0, 0}, {0.6, 0, 0}, {0, 0.6, 0});
  auto out = subdivided({{f}}, 1);
  // One level of cutting gives four pieces: the hypotenuse of about 0.85 is cut once, and the
  // halves (0.3, 0.3, about 0.42) are all within the limit.
  ASSERT_EQ(out.size(), 4u);
  const vertex a = f.a, b = f.b, c = f.c, ab{0.3, 0, 0}, bc{0.3, 0.3, 0}, ac{0, 0.3, 0};
  const textureCoordinate ta = f.ta, tb = f.tb, tc = f.tc, tab{0.5, 0}, tbc{0.5, 0.5}, tac{0, 0.5};
  // Piece order: the triangle at corner a, then at b, then at c, each made of the corner and its
  // two neighbouring midpoints, and last the inner triangle (ab, bc, ac).
  const vertex want[4][3] = {{a, ab, ac}, {b, bc, ab}, {c, ac, bc}, {ab, bc, ac}};
  const textureCoordinate wantTex[4][3] = {{ta, tab, tac}, {tb, tbc, tab}, {tc, tac, tbc}, {tab, tbc, tac}};
  for (int i = 0; i < 4; ++i) {
    const face& p = out[static_cast<std::size_t>(i)];
    EXPECT_TRUE(sameVertex(p.a, want[i][0]) && sameVertex(p.b, want[i][1]) && sameVertex(p.c, want[i][2])) << i;
    EXPECT_TRUE(sameTex(p.ta, wantTex[i][0]) && sameTex(p.tb, wantTex[i][1]) && sameTex(p.tc, wantTex[i][2])) << i;
    // The expected centroid uses the same sum-then-divide form as the comparison, because
    // sameVertex is exact and a different rounding would fail.
    const vertex g{(p.a.x + p.b.x + p.c.x) / 3, (p.a.y + p.b.y + p.c.y) / 3, (p.a.z + p.b.z + p.c.z) / 3};
    EXPECT_TRUE(sameVertex(p.g, g)) << i;
    EXPECT_EQ(p.m, kBrick);
  }
}

TEST(InterpolateFaces, LimitIsInModelUnitsOfTheScale) {
  // 0.49 studs at 0.5 studs per unit: 0.98 units; an edge exactly at the limit passes
  struct Case {
    double edge;
    std::size_t pieces;
  } cases[] = {{0.98, 1}, {0.9800000001, 4}, {1.96, 4}, {1.9600001, 16}};
  for (const Case& c : cases) {
    auto out = subdivided({{tri({0, 0, 0}, {c.edge, 0, 0}, {0, 0, 0})}}, 0.5);
    EXPECT_EQ(out.size(), c.pieces) << c.edge;
  }
}

TEST(InterpolateFaces, DepthIsLimitedToTenCuts) {
  SolidRun sr;
  InterpolationArr& subFaces = sr.scratch.interpolationArr;
  sr.run().univScale = 1;
  sr.mesh({{tri({0, 0, 0}, {100000, 0, 0}, {0, 100000, 0})}});
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, subFaces);
  // Each cut halves every edge, so without a depth cap a 100000-unit face would need about 18
  // levels to reach 0.49. The count of exactly 4^10 pieces shows the cut stops at ten levels.
  ASSERT_EQ(interpolatedFaceCount(sr.run(), subFaces, 0), std::size_t{1} << 20);  // 4^10
  std::size_t seen = 0;
  double longest = 0;
  // The replay must hand out indices 0, 1, 2, … with no gap. Edges are measured in x and y only,
  // because the face lies in z = 0.
  forEachInterpolatedFace(sr.run(), subFaces, 0, [&](std::size_t index, const InterpolatedFace& f) {
    EXPECT_EQ(index, seen);
    ++seen;
    longest = std::max({longest, std::hypot(f.b.x - f.a.x, f.b.y - f.a.y), std::hypot(f.c.x - f.b.x, f.c.y - f.b.y),
                        std::hypot(f.a.x - f.c.x, f.a.y - f.c.y)});
  });
  EXPECT_EQ(seen, std::size_t{1} << 20);
  EXPECT_NEAR(longest, std::sqrt(2.0) * 100000 / 1024, 1e-6);  // still far longer than the limit
}

TEST(InterpolateFaces, ObjectsKeepTheirOwnFaces) {
  SolidRun sr;
  InterpolationArr& subFaces = sr.scratch.interpolationArr;
  sr.run().univScale = 1;
  const std::int32_t one = testing::materialIndex(sr.run(), "one"), three = testing::materialIndex(sr.run(), "three");
  // Object 1 is empty. Object 0's legs of 0.6 force one cut. Object 2's legs of 0.1 leave its face
  // whole.
  sr.mesh({{tri({0, 0, 0}, {0.6, 0, 0}, {0, 0.6, 0}, one)}, {}, {tri({5, 5, 5}, {5.1, 5, 5}, {5, 5.1, 5}, three)}});
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, subFaces);
  ASSERT_EQ(interpolatedObjectCount(sr.run(), subFaces), 3u);
  EXPECT_EQ(interpolatedFaceCount(sr.run(), subFaces, 0), 4u);
  EXPECT_EQ(interpolatedFaceCount(sr.run(), subFaces, 1), 0u);
  EXPECT_EQ(interpolatedFaceCount(sr.run(), subFaces, 2), 1u);
  for (const face& f : interpolatedFaces(sr.run(), subFaces, 0)) EXPECT_EQ(sr.run().materialName(f), "one");
  EXPECT_EQ(sr.run().materialName(interpolatedFaces(sr.run(), subFaces, 2)[0]), "three");
  // Asking for an object index past the last one gives a count of zero rather than failing.
  EXPECT_EQ(interpolatedFaceCount(sr.run(), subFaces, 3), 0u);
  // the replay is the same every time
  auto first = interpolatedFaces(sr.run(), subFaces, 0), again = interpolatedFaces(sr.run(), subFaces, 0);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(sameVertex(first[i].g, again[i].g));
}

TEST(InterpolateFaces, NothingToReadBeforeOrAfterTheStage) {
  SolidRun sr;
  InterpolationArr& subFaces = sr.scratch.interpolationArr;
  sr.mesh({{tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}});
  // Before the stage the scratch array holds nothing, so the count is zero even though the mesh
  // already has one object.
  EXPECT_EQ(interpolatedObjectCount(sr.run(), subFaces), 0u);
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, subFaces);
  EXPECT_EQ(interpolatedObjectCount(sr.run(), subFaces), 1u);
  // the run clears the mesh after voxelisation: the counts kept from it read and replay nothing
  sr.run().faces.clear();
  EXPECT_EQ(interpolatedObjectCount(sr.run(), subFaces), 0u);
  EXPECT_EQ(interpolatedFaceCount(sr.run(), subFaces, 0), 0u);
  std::size_t replayed = 0;
  forEachInterpolatedFace(sr.run(), subFaces, 0, [&](std::size_t, const InterpolatedFace&) { ++replayed; });
  EXPECT_EQ(replayed, 0u);
}

// Progress counts faces across every object, including empty ones, and ends with a fixed "100.0%"
// line and a blank line.
TEST(InterpolateFaces, ProgressCountsModelFacesOfAllObjects) {
  struct Case {
    std::vector<std::vector<face>> mesh;
    std::chrono::milliseconds step;
    const char* want;
  } cases[] = {
      {{}, std::chrono::milliseconds(2000), "Interpolated 100.0% of geometry\n\n"},
      {{{tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})},
        {},
        {tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}},
       std::chrono::milliseconds(2000),
       // the first face never prints; 2 of 3, 3 of 3
       "Interpolated 66.66% of geometry\nInterpolated 100% of geometry\nInterpolated 100.0% of geometry\n\n"},
      {{{tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}},
       std::chrono::milliseconds(10),  // less than a second between faces: no intermediate line
       "Interpolated 100.0% of geometry\n\n"},
  };
  for (auto& c : cases) {
    // Each case gets its own run on a SteppingClock built with that case's step, so the time seen
    // between faces is set by the case.
    SolidRun sr(std::make_unique<solidtest::SteppingClock>(c.step));
    InterpolationArr& subFaces = sr.scratch.interpolationArr;
    sr.run().univScale = 1;
    sr.mesh(c.mesh);
    interpolateFaces(sr.run(), sr.run(), sr.run().univScale, subFaces);
    // 2 of 3 faces prints as 66.66, not 66.67: intermediate percentages are cut off at two
    // decimals, and a whole 100 prints as "100%".
    EXPECT_EQ(sr.out.text, c.want);
  }
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

TEST(InterpolateFaces, PiecesOfACutShareTheirCornersAndEveryFieldSetReplaysTheSame) {
  // a mix of uncut faces and faces cut one, two and three levels deep, in two objects
  SolidRun sr;
  InterpolationArr& subFaces = sr.scratch.interpolationArr;
  sr.run().univScale = 1;
  // The first face (legs 0.3) stays whole. The second has an edge of about 0.8 and is cut once.
  // The third, with edges over 2, is cut deeper. Object 1's face has edges of 0.7 and more, so it
  // is cut as well.
  sr.mesh({{textured({0, 0, 0}, {0.3, 0, 0}, {0, 0.3, 0}), textured({0.1, 0.2, 0.3}, {0.9, 0.25, 0.4}, {0.2, 1.0, 0.1}),
            textured({1, 1, 1}, {3.1, 1.2, 1.3}, {1.4, 2.9, 0.7})},
           {textured({5, 5, 5}, {5.7, 5, 5}, {5, 5.8, 5.2})}});
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, subFaces);
  for (std::size_t o = 0; o < 2; ++o) {
    std::vector<face> all = interpolatedFaces(sr.run(), subFaces, o);
    std::vector<int> pieces;
    forEachInterpolatedFace(sr.run(), subFaces, o,
                            [&](std::size_t, const InterpolatedFace&, int piece) { pieces.push_back(piece); });
    ASSERT_EQ(pieces.size(), all.size());
    std::size_t wholes = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (pieces[i] == kWholeFace) {
        ++wholes;
        continue;
      }
      // i − wholes counts only the cut pieces so far. Since every cut emits four pieces in order,
      // a piece's number must equal that count mod 4.
      ASSERT_EQ(pieces[i], static_cast<int>(i - wholes) % 4) << i;  // cuts come in whole groups of four
      if (pieces[i] != 3) continue;
      const face &p0 = all[i - 3], &p1 = all[i - 2], &p2 = all[i - 1], &p3 = all[i];
      // The first three pieces share midpoints: p0.b is the ab midpoint, p0.c is ac and p1.b is
      // bc. The inner piece p3 is (ab, bc, ac).
      EXPECT_TRUE(sameVertex(p1.c, p0.b) && sameVertex(p2.b, p0.c) && sameVertex(p2.c, p1.b)) << i;
      EXPECT_TRUE(sameVertex(p3.a, p0.b) && sameVertex(p3.b, p1.b) && sameVertex(p3.c, p0.c)) << i;
    }
    EXPECT_EQ(wholes, o == 0 ? 1u : 0u);
    // every field set gives the same corners, and the fields it asks for
    std::size_t n = 0;
    // Each field set is checked against the full replay. Texture and centroid are compared only
    // when the set asks for them; corners and material are compared every time.
    auto check = [&](unsigned fields, std::size_t i, const InterpolatedFace& f) {
      const face& want = all[i];
      EXPECT_TRUE(sameVertex(f.a, want.a) && sameVertex(f.b, want.b) && sameVertex(f.c, want.c)) << i;
      if (fields & kTexture) {
        EXPECT_TRUE(sameTex(f.ta, want.ta) && sameTex(f.tb, want.tb) && sameTex(f.tc, want.tc)) << i;
      }
      if (fields & kCentroid) {
        EXPECT_TRUE(sameVertex(f.g, want.g)) << i;
      }
      EXPECT_EQ(f.m(), want.m) << i;
      ++n;
    };
    forEachInterpolatedFace<kCornersOnly>(sr.run(), subFaces, o,
                                          [&](std::size_t i, const InterpolatedFace& f) { check(kCornersOnly, i, f); });
    forEachInterpolatedFace<kTexture>(sr.run(), subFaces, o,
                                      [&](std::size_t i, const InterpolatedFace& f) { check(kTexture, i, f); });
    forEachInterpolatedFace<kCentroid>(sr.run(), subFaces, o,
                                       [&](std::size_t i, const InterpolatedFace& f) { check(kCentroid, i, f); });
    // Three passes over every face, one per field set.
    EXPECT_EQ(n, 3 * all.size());
    EXPECT_EQ(all.size(), interpolatedFaceCount(sr.run(), subFaces, o));
  }
}

}  // namespace
}  // namespace kelvaro
