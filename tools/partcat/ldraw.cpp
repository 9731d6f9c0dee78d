/*
 * Reads LDraw part files into flat geometry. load parses a file's type 1, 3 and 4 lines, splits
 * each quad into two triangles, and recurses into each referenced sub-file. The sub-file's
 * triangles and studs are carried into the parent's frame through that line's matrix and position.
 * Sub-files named as stud primitives are not expanded but become one Stud each. Results are cached
 * by normalised name, so each file is parsed once per Library, and names the library lacks are
 * passed up into missing through every parent.
 */
#include "ldraw.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace partcat {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// LDraw references may use backslashes and any letter case; this gives one form for both the cache
// key and the path.
std::string normalise(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return lower(name);
}

std::string baseName(const std::string& key) {
  auto slash = key.rfind('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

// A zero vector is returned unchanged instead of being divided by zero.
Vec3 unit(Vec3 v) {
  double n = std::sqrt(dot(v, v));
  return n > 0 ? (1 / n) * v : v;
}

}  // namespace

bool isStudPrimitive(const std::string& name) {
  // the studs on top of plates, bricks and slopes: solid, open, logo and truncated forms
  static const std::set<std::string> kStuds = {
      "stud.dat",       "stud2.dat",       "stud2a.dat",      "stud6.dat",       "stud6a.dat",
      "stud10.dat",     "stud15.dat",      "stud17.dat",      "stud17a.dat",     "stud26.dat",
      "stud-logo.dat",  "stud-logo2.dat",  "stud-logo3.dat",  "stud-logo4.dat",  "stud-logo5.dat",
      "stud2-logo.dat", "stud2-logo2.dat", "stud2-logo3.dat", "stud2-logo4.dat", "stud2-logo5.dat"};
  return kStuds.count(name) > 0;
}

// Looks only in parts/, unlike resolve, which also searches p/.
std::filesystem::path Library::partPath(const std::string& name) const {
  auto p = root_ / "parts" / normalise(name);
  return std::filesystem::exists(p) ? p : std::filesystem::path();
}

// parts/ is tried first, so a name present in both folders resolves there.
std::filesystem::path Library::resolve(const std::string& key) const {
  for (const char* dir : {"parts", "p"}) {
    auto p = root_ / dir / key;
    if (std::filesystem::exists(p)) return p;
  }
  return {};
}

const Geometry& Library::part(const std::string& name) { return load(normalise(name)); }

const Geometry& Library::load(const std::string& key) {
  static const Geometry kEmpty;
  // A null entry means the file is still loading further up this same recursion (a reference
  // cycle), so it yields the empty geometry.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second ? *it->second : kEmpty;
  auto geo = std::make_unique<Geometry>();
  Geometry& g = *geo;
  cache_[key];  // a file that refers to itself ends the recursion with an empty entry
  std::filesystem::path path = resolve(key);
  if (path.empty()) {
    g.missing.push_back(key);
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      int type = -1;
      if (!(ls >> type)) continue;
      if (type == 1) {
        std::string colour;
        Vec3 pos;
        Mat3 m;
        ls >> colour >> pos.x >> pos.y >> pos.z;
        for (double& v : m.m) ls >> v;
        std::string file;
        std::getline(ls, file);
        file.erase(0, file.find_first_not_of(" \t"));
        while (!file.empty() && (file.back() == '\r' || file.back() == ' ' || file.back() == '\t')) file.pop_back();
        // A line whose numbers failed to read and which names no file is skipped.
        if (!ls && file.empty()) continue;
        std::string sub = normalise(file);
        // A stud primitive's local up is LDraw -y, so m * (0,-1,0) is its outward direction in
        // this file's frame; none of its own triangles are added.
        if (isStudPrimitive(baseName(sub))) {
          g.studs.push_back({pos, unit(m * Vec3{0, -1, 0})});
          continue;
        }
        const Geometry& child = load(sub);
        // Each reference copies the child's transformed triangles, so a sub-file used n times
        // contributes n copies.
        for (const auto& t : child.triangles) g.triangles.push_back({m * t[0] + pos, m * t[1] + pos, m * t[2] + pos});
        for (const auto& s : child.studs) g.studs.push_back({m * s.base + pos, unit(m * s.dir)});
        g.missing.insert(g.missing.end(), child.missing.begin(), child.missing.end());
      } else if (type == 3 || type == 4) {
        std::string colour;
        ls >> colour;
        std::array<Vec3, 4> v;
        int n = type;
        for (int i = 0; i < n; ++i)
          ls >> v[static_cast<std::size_t>(i)].x >> v[static_cast<std::size_t>(i)].y >>
              v[static_cast<std::size_t>(i)].z;
        if (!ls) continue;
        g.triangles.push_back({v[0], v[1], v[2]});
        // The quad is split along its v0-v2 diagonal.
        if (n == 4) g.triangles.push_back({v[0], v[2], v[3]});
      }
    }
  }
  // This replaces the null placeholder. The Geometry stays in its own heap object, so references
  // returned earlier and the reference g stay valid.
  cache_[key] = std::move(geo);
  return *cache_[key];
}

}  // namespace partcat
