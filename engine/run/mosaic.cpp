#include "engine/run/mosaic.h"

#include <cerrno>
#include <charconv>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/model.h"
#include "engine/import/picture.h"
#include "engine/run/intake.h"
#include "engine/run/result_file.h"

namespace kelvaro {

namespace {

// the corners of a cell's quad, inset from the cell's edges so that no corner lies on an edge
// (the perturbation turn of the import moves points by millionths of a stud) and so small that
// the quad is not subdivided (its longest edge, the diagonal, stays below half a stud)
constexpr int kInsetAcross = 6, kInsetUp = 2;
// where the wall stands in the domain, in studs: its first column and its lowest plate two studs
// in from the domain's edges, as other models stand, and its plane across the middle of a stud
// column of depth
constexpr double kWallStartAcross = 2, kWallStartUp = 2, kPlaneDepth = 2.5;
// the tallest wall, 3000 studs: ten times the widest; it keeps the temporary model and the grids
// of the largest wall within a few hundred megabytes
constexpr long long kMosaicMaxPlates = 7500;

class ChunkWriter {
 public:
  explicit ChunkWriter(std::FILE* f) : f_(f) { buf_.reserve(kChunk + 512); }
  void text(const char* s) { buf_.append(s); }
  void integer(long long v) {
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, end);
  }
  // printf's "%f": six digits after the point
  void fixed6(double v) {
    char tmp[400];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 6);
    buf_.append(tmp, end);
  }
  void endLine() {
    buf_.push_back('\n');
    if (buf_.size() >= kChunk) flush();
  }
  bool flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    buf_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::FILE* f_;
  std::string buf_;
  bool ok_ = true;
};

// The texel lookup reads pixel intRound(u x width) from the left and the row ending intRound(v x
// height) pixels above the bottom. These coordinates name the pixel under the middle of cell k
// of `cells` along an axis of `pixels` pixels, a quarter of a pixel past the whole number that
// names it: clear of the halves where the rounding turns and of the whole numbers that it may
// take down from just below.
double pixelAcross(long long k, long long cells, int pixels) {
  const double pixel = std::floor((static_cast<double>(k) + 0.5) * pixels / static_cast<double>(cells));
  return (pixel + 0.25) / pixels;
}
double pixelUp(long long k, long long cells, int pixels) {
  const double fromBottom = std::floor((static_cast<double>(k) + 0.5) * pixels / static_cast<double>(cells));
  return (fromBottom + 1.25) / pixels;
}

}  // namespace

MosaicWall mosaicWall(double width, double aspectRatio) {
  MosaicWall wall;
  wall.studs = static_cast<long long>(std::trunc(width));
  // the default rounding mode sends halves to the even neighbour, as the result page rounds
  const double plates = std::nearbyint(static_cast<double>(wall.studs) * aspectRatio * 15 / 6);
  wall.plates = plates < 1 ? 1 : static_cast<long long>(plates);
  return wall;
}

bool writeMosaicObj(std::FILE* file, const MosaicWall& wall, int pictureWidth, int pictureHeight) {
  ChunkWriter w(file);
  // cell (c, q), column c from the left and plate q from the bottom, is cell number c * plates + q;
  // its quad's corners are vertices 4k + 1 to 4k + 4 of the file (numbered from 1)
  for (long long c = 0; c < wall.studs; ++c)
    for (long long q = 0; q < wall.plates; ++q) {
      const long long left = c * lduPerStud + kInsetAcross, right = (c + 1) * lduPerStud - kInsetAcross;
      const long long low = q * lduPerPlate + kInsetUp, high = (q + 1) * lduPerPlate - kInsetUp;
      for (auto [x, y] : {std::pair{left, low}, {right, low}, {right, high}, {left, high}}) {
        w.text("v ");
        w.integer(x);
        w.text(" ");
        w.integer(y);
        w.text(" 0");
        w.endLine();
      }
    }
  // one texture coordinate per cell, the picture under its middle
  for (long long c = 0; c < wall.studs; ++c) {
    const double u = pixelAcross(c, wall.studs, pictureWidth);
    for (long long q = 0; q < wall.plates; ++q) {
      w.text("vt ");
      w.fixed6(u);
      w.text(" ");
      w.fixed6(pixelUp(q, wall.plates, pictureHeight));
      w.endLine();
    }
  }
  for (long long k = 0; k < wall.studs * wall.plates; ++k) {
    w.text("f");
    for (long long corner = 4 * k + 1; corner <= 4 * k + 4; ++corner) {
      w.text(" ");
      w.integer(corner);
      w.text("/");
      w.integer(k + 1);
      w.text("/0");
    }
    w.endLine();
  }
  return w.flush();
}

void mosaicFrame(RunState& run) {
  // a unit of the model was a twentieth of a stud before the importer scaled it, and the import
  // moved the first cell's lowest corner, inset from the wall's corner, to 0
  const double unit = run.utilityScale;
  run.univScale = 1 / (lduPerStud * unit);
  run.studOffsetI = kPlaneDepth / run.univScale;
  run.studOffsetJ = kWallStartUp / run.univScale + kInsetUp * unit;
  run.studOffsetK = kWallStartAcross / run.univScale + kInsetAcross * unit;
}

void mosaicSetup(RunState& run) {
  Settings& s = run.settings;
  // the width is refused before anything is read or written
  if (!(s.desiredMaxDimension >= kMosaicMinStuds && s.desiredMaxDimension <= kMosaicMaxStuds))
    fatal("Generation preferences: the key \"base_size\" of a mosaic must be from " + formatNumber(kMosaicMinStuds) +
              " to " + formatNumber(kMosaicMaxStuds) + " studs, not " + formatNumber(s.desiredMaxDimension),
          kPreferencesErrorStatus);
  // a flat picture wall: studs up, no hollowing, no extras
  s.doSupportGrid = false;
  s.doSNOT = false;
  s.doVoid = false;
  s.brickMode = false;
  s.doKVVS = false;
  s.rx = s.ry = s.rz = 0;
  s.fileFormat = "obj";
  s.doMTL = false;
  s.doColor = true;
  s.tileSurface = false;
  s.useCheapest = false;
  s.connectivity = false;
  s.cullVoid = false;
  s.maxHeightMode = false;
  s.objScale = false;
  s.instructions = false;
  s.doColorPreSmooth = false;

  Picture picture;
  std::string error;
  if (!decodePictureFile(s.textureFile, picture, error))
    fatal("Failed to read the mosaic picture " + s.textureFile + ": the file " + error);
  run.mAspectRatio = static_cast<double>(picture.height) / static_cast<double>(picture.width);
  const MosaicWall wall = mosaicWall(s.desiredMaxDimension, run.mAspectRatio);
  if (wall.plates > kMosaicMaxPlates)
    fatal("The mosaic would be " + formatNumber(wall.plates) + " plates tall; a mosaic is at most " +
          formatNumber(kMosaicMaxPlates) + " plates (" + formatNumber(kMosaicMaxPlates * 2 / 5) + " studs) tall.");

  // The temporary model is this run's own: written unseen and named when whole, under the
  // run's time and the first free number, so that a mosaic beside it never reads it half-written
  // and a model left over from an earlier run is never read in its place.
  ResultFile model("the temporary mosaic model", s.assetPath,
                   tempMosaicObjName + formatDotTime(run.clock.localNow()), ".obj");
  errno = 0;
  if (!writeMosaicObj(model.stream(), wall, picture.width, picture.height)) model.fail("write", errno ? errno : EIO);
  run.tempMosaicObjPath = model.publish();
  s.filePath = run.tempMosaicObjPath;
}

}  // namespace kelvaro
