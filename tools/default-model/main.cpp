// default-model FOLDER: writes the bundled default model into FOLDER: a toadstool of two closed
// meshes ("Cap", a dome over a flat underside; "Stem", a slightly bulging cylinder with flat
// ends) as kelvaro-default.obj, its two materials as kelvaro-default.mtl (the cap textured,
// the stem a plain colour) and the cap's spotted picture as kelvaro-default.png. Everything is
// computed here; the output is the same on every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kSegments = 24;

struct Point {
  double x, y, z;
};
struct Uv {
  double u, v;
};

// One mesh being written: vertices, texture coordinates and faces numbered from 1 across the
// whole file.
class ObjWriter {
 public:
  int vertex(const Point& p, const Uv& t) {
    points_ += "v " + num(p.x) + " " + num(p.y) + " " + num(p.z) + "\n";
    uvs_ += "vt " + num(t.u) + " " + num(t.v) + "\n";
    return ++count_;
  }
  void face(const std::vector<int>& corners) {
    faces_ += "f";
    for (int c : corners) {
      const std::string n = std::to_string(c);
      faces_ += ' ';
      faces_ += n;
      faces_ += '/';
      faces_ += n;
    }
    faces_ += '\n';
  }
  void startObject(const std::string& name, const std::string& material) {
    flush();
    body_ += "o " + name + "\n";
    material_ = material;
  }
  std::string text() {
    flush();
    return body_;
  }

 private:
  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
  }
  void flush() {
    if (points_.empty()) return;
    body_ += points_ + uvs_ + "usemtl " + material_ + "\n" + faces_;
    points_.clear();
    uvs_.clear();
    faces_.clear();
  }
  std::string body_, points_, uvs_, faces_, material_;
  int count_ = 0;
};

// the cap: a half ellipsoid of radius r and height h over y = base, with a flat underside
void writeCap(ObjWriter& w, double r, double h, double base) {
  const int rings = 6;
  auto uvOf = [&](const Point& p) { return Uv{0.5 + 0.5 * p.x / r, 0.5 + 0.5 * p.z / r}; };
  std::vector<std::vector<int>> ring(rings);
  for (int i = 0; i < rings; ++i) {
    double phi = (kPi / 2) * i / rings;
    for (int j = 0; j < kSegments; ++j) {
      double theta = 2 * kPi * j / kSegments;
      Point p{r * std::cos(phi) * std::cos(theta), base + h * std::sin(phi), r * std::cos(phi) * std::sin(theta)};
      ring[i].push_back(w.vertex(p, uvOf(p)));
    }
  }
  Point top{0, base + h, 0};
  int pole = w.vertex(top, uvOf(top));
  for (int i = 0; i + 1 < rings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      int k = (j + 1) % kSegments;
      w.face({ring[i][j], ring[i + 1][j], ring[i + 1][k], ring[i][k]});
    }
  for (int j = 0; j < kSegments; ++j) w.face({ring[rings - 1][j], pole, ring[rings - 1][(j + 1) % kSegments]});
  // the underside: one polygon over the rim, facing down
  std::vector<int> under(ring[0].begin(), ring[0].end());
  w.face(under);
}

// the stem: a cylinder of radius r from y = 0 to y = h that bulges a little in the middle
void writeStem(ObjWriter& w, double r, double h) {
  const int levels = 5;
  std::vector<std::vector<int>> ring(levels);
  for (int i = 0; i < levels; ++i) {
    double y = h * i / (levels - 1);
    double radius = r * (1 + 0.15 * std::sin(kPi * y / h));
    for (int j = 0; j < kSegments; ++j) {
      double theta = 2 * kPi * j / kSegments;
      Point p{radius * std::cos(theta), y, radius * std::sin(theta)};
      ring[i].push_back(w.vertex(p, Uv{static_cast<double>(j) / kSegments, y / h}));
    }
  }
  for (int i = 0; i + 1 < levels; ++i)
    for (int j = 0; j < kSegments; ++j) {
      int k = (j + 1) % kSegments;
      w.face({ring[i][j], ring[i][k], ring[i + 1][k], ring[i + 1][j]});
    }
  w.face(ring[0]);
  std::vector<int> top(ring[levels - 1].rbegin(), ring[levels - 1].rend());
  w.face(top);
}

// the cap's picture: red, darker toward the rim, with white spots
std::vector<unsigned char> capPicture(int size) {
  struct Spot {
    double u, v, r;
  };
  std::vector<Spot> spots{{0.5, 0.5, 0.09}};
  for (int k = 1; k <= 10; ++k) {
    double angle = k * 2.399963229728653;  // the golden angle spreads the spots evenly
    double dist = 0.4 * std::sqrt(k / 10.0);
    spots.push_back({0.5 + dist * std::cos(angle), 0.5 + dist * std::sin(angle), 0.05 + 0.015 * (k % 3)});
  }
  std::vector<unsigned char> px(static_cast<std::size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) / size, v = 1 - (y + 0.5) / size;
      double rim = std::hypot(u - 0.5, v - 0.5) * 2;
      double shade = 1 - 0.35 * std::min(1.0, rim);
      unsigned char rgb[3] = {static_cast<unsigned char>(205 * shade), static_cast<unsigned char>(32 * shade),
                              static_cast<unsigned char>(24 * shade)};
      for (const Spot& s : spots)
        if (std::hypot(u - s.u, v - s.v) < s.r) rgb[0] = rgb[1] = rgb[2] = 245;
      std::size_t at = (static_cast<std::size_t>(y) * size + x) * 3;
      px[at] = rgb[0];
      px[at + 1] = rgb[1];
      px[at + 2] = rgb[2];
    }
  return px;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: default-model FOLDER\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "default-model: cannot create " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }

  ObjWriter w;
  w.startObject("Cap", "cap");
  writeCap(w, 10, 6, 8);
  w.startObject("Stem", "stem");
  writeStem(w, 3.5, 9);
  const std::string obj = "# Kelvaro default model: a toadstool\nmtllib kelvaro-default.mtl\n" + w.text();
  const std::string mtl =
      "# materials of the Kelvaro default model\n"
      "newmtl cap\nKd 0.80 0.13 0.10\nmap_Kd kelvaro-default.png\n\n"
      "newmtl stem\nKd 0.93 0.88 0.76\n";
  const int size = 128;
  std::vector<unsigned char> px = capPicture(size);
  bool ok = writeText(dir / "kelvaro-default.obj", obj) && writeText(dir / "kelvaro-default.mtl", mtl) &&
            stbi_write_png((dir / "kelvaro-default.png").string().c_str(), size, size, 3, px.data(), size * 3) != 0;
  if (!ok) {
    std::cerr << "default-model: cannot write the model into " << dir.string() << "\n";
    return 1;
  }
  return 0;
}
