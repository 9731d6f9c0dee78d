/*
 * Turns a picture into a temporary flat OBJ model. mosaicSetup overrides the settings, reads the
 * picture's aspect ratio and writes an n by n grid through writeMosaicObj. It then points the
 * run's input path at that file. ChunkWriter builds each line in a buffer of about 1 MiB and
 * writes whole chunks.
 */
#include "engine/mosaic.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/fatal.h"
#include "engine/format.h"
#include "engine/stages.h"
#include "engine/voxel/picture.h"

namespace kelvaro {

namespace {

// the largest target size a mosaic is built for (the same bound as the engine's domain)
constexpr double maxMosaicStuds = 100000;

class ChunkWriter {
 public:
  // ok_ stays false once any fwrite falls short, so the final flush reports a failure in any
  // earlier chunk.
  explicit ChunkWriter(std::FILE* f) : f_(f) { buf_.reserve(kChunk + 512); }
  void text(const char* s) { buf_.append(s); }
  void integer(long long v) {
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, end);
  }
  // printf's "%f": six digits after the point
  void fixed6(double v) {
    // 400 bytes hold the fixed form of any finite double: at most 309 integer digits, the point
    // and six decimals.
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

}  // namespace

bool writeMosaicObj(std::FILE* file, long long n, double aspectRatio) {
  ChunkWriter w(file);
  // vertex i, j is vertex number i * n + j + 1
  for (long long i = 0; i < n; ++i)
    for (long long j = 0; j < n; ++j) {
      w.text("v ");
      w.integer(i);
      w.text(" ");
      // x is the row i, y is the column j scaled by height over width, and z is 0.
      w.fixed6(static_cast<double>(j) * aspectRatio);
      w.text(" 0");
      w.endLine();
    }
  const double last = static_cast<double>(n - 1);
  for (long long i = 0; i < n; ++i)
    for (long long j = 0; j < n; ++j) {
      w.text("vt ");
      // For n = 4 the coordinates run 0, 0.333333, 0.666667, 1.
      w.fixed6(static_cast<double>(i) / last);
      w.text(" ");
      w.fixed6(static_cast<double>(j) / last);
      w.endLine();
    }
  for (long long i = 0; i + 1 < n; ++i)
    for (long long j = 0; j + 1 < n; ++j) {
      // For n = 2 the only face is 1 2 4 3, which goes around vertices (0,0), (0,1), (1,1), (1,0);
      // texture indices equal vertex indices.
      const long long a = i + n * j + 1, b = a + 1, c = i + n * (j + 1) + 2, d = i + n * (j + 1) + 1;
      w.text("f");
      for (long long corner : {a, b, c, d}) {
        w.text(" ");
        w.integer(corner);
        w.text("/");
        w.integer(corner);
        w.text("/0");
      }
      w.endLine();
    }
  return w.flush();
}

void mosaicSetup(RunState& run) {
  Settings& s = run.settings;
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

  // The negated test also stops a NaN size. For a size of 32.7, whole is 32 and n is 128 points
  // per side; a size of zero or less gives n = 0 and an empty file.
  const double whole = std::trunc(s.desiredMaxDimension);
  if (!(whole <= maxMosaicStuds))
    fatal("The mosaic size of " + formatV(s.desiredMaxDimension) + " studs is too large to build.");
  const long long n = whole > 0 ? 4 * static_cast<long long>(whole) : 0;

  // the temporary model must be written whole: a model file left over from an earlier run
  // must never be read in its place
  run.tempMosaicObjPath = (std::filesystem::path(s.assetPath) / tempMosaicObjName).string();
  std::FILE* f = std::fopen(run.tempMosaicObjPath.c_str(), "wb");
  if (!f) fatal("Failed to create the temporary mosaic model " + run.tempMosaicObjPath + ": " + std::strerror(errno));
  bool written = writeMosaicObj(f, n, run.mAspectRatio);
  // fclose runs even after a failed write, and its result counts because the buffered data is
  // written at close.
  written = std::fclose(f) == 0 && written;
  if (!written) {
    std::error_code ec;
    // The partial file is removed before the fatal error; a failed removal is ignored.
    std::filesystem::remove(run.tempMosaicObjPath, ec);
    fatal("Failed to write the temporary mosaic model " + run.tempMosaicObjPath);
  }
  s.filePath = run.tempMosaicObjPath;
}

}  // namespace kelvaro
