#pragma once
// Just enough of an LDraw library reader to check the catalogue: a part file flattened into its
// triangles (quads split in two) and its studs, in the part's own LDraw frame.
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace partcat {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// row-major 3 x 3 matrix, as the nine numbers of an LDraw type 1 line
struct Mat3 {
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vec3 operator*(Vec3 v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
  Mat3 operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        for (int k = 0; k < 3; ++k)
          s += m[static_cast<std::size_t>(i * 3 + k)] * o.m[static_cast<std::size_t>(k * 3 + j)];
        r.m[static_cast<std::size_t>(i * 3 + j)] = s;
      }
    return r;
  }
};

// A stud: the centre of its base and the unit direction it points (out of the part).
struct Stud {
  Vec3 base;
  Vec3 dir;
};

struct Geometry {
  std::vector<std::array<Vec3, 3>> triangles;  // the body (studs excluded)
  std::vector<Stud> studs;
  std::vector<std::string> missing;  // sub-files that the library does not hold
};

class Library {
 public:
  explicit Library(std::filesystem::path root) : root_(std::move(root)) {}
  // the path of a part file ("3001.dat") in parts/, or empty when the library lacks it
  std::filesystem::path partPath(const std::string& name) const;
  // the flattened geometry of a part file
  const Geometry& part(const std::string& name);

 private:
  std::filesystem::path resolve(const std::string& name) const;
  const Geometry& load(const std::string& key);
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<Geometry>> cache_;
};

// whether a primitive file name ("stud.dat", "stud2a.dat", ...) is a stud that grips a part
bool isStudPrimitive(const std::string& lowerName);

}  // namespace partcat
