#include "frontend/core/engine_prefs.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include "frontend/core/file_ops.h"
#include "frontend/core/version.h"

namespace kelvaro::frontend {

namespace {

namespace fs = std::filesystem;

OrderedJson num(const Num& n) { return n.isInt ? OrderedJson(n.i) : OrderedJson(n.d); }

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string removeAll(std::string s, char c) {
  std::erase(s, c);
  return s;
}

}  // namespace

OrderedJson epTemplate() {
  OrderedJson ep = OrderedJson::object();
  ep["base_size"] = 30;
  ep["snot"] = false;
  ep["hollow"] = false;
  ep["support"] = false;
  ep["grid"] = 8;
  ep["xrot"] = 0;
  ep["yrot"] = 90;
  ep["zrot"] = 0;
  ep["wall"] = 3;
  ep["floor"] = 3;
  ep["filepath"] = "";
  ep["time"] = "0:00:00";
  ep["format"] = "obj";
  ep["image"] = "";
  ep["material"] = false;
  ep["upside_down"] = false;
  ep["validate"] = true;
  ep["kvl"] = false;
  ep["kvmc"] = false;
  ep["kvaic"] = false;
  ep["mosaic"] = false;
  ep["parts"] = OrderedJson::array();
  ep["colors"] = OrderedJson::array();
  ep["mosaic_obj_path"] = "empty";
  return ep;
}

std::vector<std::string> presetParts(const Catalogs& catalogs, std::int64_t preset) {
  std::vector<std::string> out;
  for (const auto& p : catalogs.parts)
    for (int code : p.presets)
      if (code == preset) {
        out.push_back(p.number);
        break;
      }
  return out;
}

std::vector<std::string> runParts(const Store& s, const Catalogs& catalogs) {
  std::vector<std::string> out;
  // a landscape's style chooses among every part: a sculpture's preset or selection stays behind
  if (s.doLandscape) {
    for (const auto& p : catalogs.parts) out.push_back(p.number);
    return out;
  }
  if (s.do1x1Only) return out;  // the row "1x1 plates only": no part beyond the placeholders
  if (s.generationPreset == 0) {
    for (const auto& p : catalogs.parts)
      if (!s.doneAspec || p.sets.flag(SetId::standard)) out.push_back(p.number);
    return out;
  }
  out = presetParts(catalogs, s.generationPreset);
  if (s.doSNOT) {
    // the presets but "All elements" hold no part with side studs
    for (const auto& p : catalogs.parts)
      if (p.category == "snot" && std::find(out.begin(), out.end(), p.number) == out.end()) out.push_back(p.number);
  }
  return out;
}

std::size_t activePartCount(const Store& store, const Catalogs& catalogs) { return runParts(store, catalogs).size(); }

std::optional<fs::path> writePictureCopy(const std::string& png, const fs::path& assetDir, const std::string& stem,
                                         std::vector<fs::path>& temporaries) {
  // a file name holds at most 255 bytes: a long picture name is cut (at a character's start) to
  // leave room for the free suffix and ".png"
  constexpr std::size_t longestStem = 255 - std::string_view("-xxxxxxxx.png").size();
  std::size_t cut = std::min(stem.size(), longestStem);
  while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
  fs::path copy;
  if (!writeExclusiveFile(assetDir, stem.substr(0, cut), ".png", png, copy).ok()) return std::nullopt;
  temporaries.push_back(copy);
  return copy;
}

std::optional<std::string> pictureReference(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto trim = [&](std::string_view t) {
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && (blank(t.back()) || t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
    return t;
  };
  line = trim(line);
  constexpr std::string_view keyword = "map_Kd";
  if (!line.starts_with(keyword) || line.size() == keyword.size() || !blank(line[keyword.size()])) return std::nullopt;
  return std::string(trim(line.substr(keyword.size())));
}

std::optional<OrderedJson> collectPictures(const std::string& filePath, const fs::path& assetDir,
                                           const PngConverter& convert, std::vector<fs::path>& temporaries,
                                           std::vector<std::string>* notFound) {
  // the material file and the pictures are found as the engine finds them: the model's own
  // extension changed, its own folder
  const fs::path model(filePath);
  std::ifstream in(fs::path(model).replace_extension(".mtl"), std::ios::binary);
  if (!in) return std::nullopt;
  OrderedJson map = OrderedJson::object();
  map["kvllp_empty_"] = std::string(1, fs::path::preferred_separator);
  const fs::path folder = model.parent_path();

  // the copy made for each picture name in this run: a name found again gives the same picture
  std::map<std::string, std::string> copies;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a byte-order mark
    std::optional<std::string> found = pictureReference(line);
    if (!found || found->empty()) continue;
    const std::string& reference = *found;
    std::size_t cut = reference.find_last_of("/\\");
    std::string name = cut == std::string::npos ? reference : reference.substr(cut + 1);
    if (auto known = copies.find(name); known != copies.end()) {
      map[reference] = known->second;
      continue;
    }

    std::optional<std::string> png = convert(folder / name);
    if (!png) {
      // not beside the model: every file of that exact name in the folder's tree, walked
      // top-down (a folder's files, then its subfolders in turn); the last match gives the copy
      bool converted = true;
      std::function<void(const fs::path&)> walk = [&](const fs::path& dir) {
        std::error_code ec;
        std::vector<fs::path> files, dirs;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
          (it->is_directory(ec) && !it->is_symlink(ec) ? dirs : files).push_back(it->path());
        std::sort(files.begin(), files.end());
        std::sort(dirs.begin(), dirs.end());
        for (const auto& f : files) {
          if (f.filename().string() != name) continue;
          std::optional<std::string> picture = convert(f);
          if (picture) png = std::move(picture);
          else converted = false;
        }
        for (const auto& d : dirs) walk(d);
      };
      walk(folder.empty() ? fs::path(".") : folder);
      if (!converted) return std::nullopt;
      if (!png) {
        // found nowhere
        if (notFound && std::find(notFound->begin(), notFound->end(), name) == notFound->end())
          notFound->push_back(name);
        continue;
      }
    }
    std::optional<fs::path> copy = writePictureCopy(*png, assetDir, "kvtp" + removeAll(name, '.'), temporaries);
    if (!copy) return std::nullopt;
    copies[name] = copy->string();
    map[reference] = copy->string();
  }
  return map;
}

std::optional<std::string> singlePicture(const std::string& picture, const fs::path& assetDir, const std::string& stem,
                                         const PngConverter& convert, std::vector<fs::path>& temporaries) {
  if (endsWith(picture, ".png") || endsWith(picture, ".jpg") || endsWith(picture, ".jpeg")) return picture;
  std::optional<std::string> png = convert(picture);
  if (!png) return std::nullopt;
  std::optional<fs::path> copy = writePictureCopy(*png, assetDir, stem, temporaries);
  if (!copy) return std::nullopt;
  return copy->string();
}

void fillEp(OrderedJson& ep, const Store& s, const Catalogs& catalogs, const std::string& assetText, bool mosaic,
            const RunPictures& pictures) {
  // A landscape is built from what the terrain sculptor shows (the terrain file with its style,
  // the length) and the choices every run shares (the colours, the neutral colour, the
  // availability prices, building steps). What a sculpture's own pages set (rotation, part
  // preset, hollowing, outer wall only and the options a landscape's rules override) stays
  // behind: a landscape sends those as a fresh program has them, so a terrain is the same
  // whatever was built before it.
  const bool landscape = !mosaic && s.doLandscape;
  static const Store fresh;
  const Store& own = landscape ? fresh : s;

  // sizes, validation and prices first: their place in the document is that of the first run
  if (mosaic) {
    ep["base_size"] = num(s.mwidth);
    ep["validate"] = s.colorValidateMosaic;
    ep["v_pricecap"] = 0.85;
    ep["v_limit"] = true;
    ep["v_pvcap"] = 0.12;
    ep["v_ppv_threshold"] = 7;
  } else {
    ep["base_size"] = s.desiredMaxDimension;
    ep["validate"] = own.colorValidate;
    ep["v_pricecap"] = num(s.priceCap);
    ep["v_limit"] = s.limitPricePerVolume;
    ep["v_pvcap"] = num(s.pricePerVolume);
    ep["v_ppv_threshold"] = s.ignorePricePerVolumeThreshold;
    if (pictures.imageMap) ep["image_map"] = *pictures.imageMap;
  }

  ep["snot"] = landscape || s.doSNOT;
  ep["hollow"] = own.doVoid;
  ep["support"] = own.doSupportGrid;
  ep["grid"] = own.supportGrid;
  ep["xrot"] = num(own.rxM);
  ep["yrot"] = num(own.ryM);
  ep["zrot"] = num(own.rzM);
  ep["wall"] = own.voidX;
  ep["floor"] = own.voidY;
  ep["filepath"] = s.filePath;
  ep["format"] = s.fileFormat;
  // a landscape takes its colours from its style, never from a picture
  ep["image"] = landscape ? std::string() : pictures.image;
  if (mosaic) ep["mosaic_obj_path"] = assetText + "mosaic.obj";

  bool failed = !mosaic && pictures.collectionFailed;
  // a mosaic is coloured from its picture alone
  ep["material"] = mosaic ? false : ((landscape || s.doMTL) && !failed);
  ep["color"] = (landscape || s.doColor) && !failed;
  ep["upside_down"] = own.doUpsideDown;
  ep["kvl"] = landscape;
  ep["kvmc"] = false;
  ep["kvaic"] = false;
  ep["mosaic"] = mosaic;
  ep["ap"] = assetText;

  OrderedJson parts = OrderedJson::array();
  if (mosaic) {
    for (const auto& p : catalogs.parts)
      if (p.sets.isMember(SetId::mosaic) && p.sets.flag(SetId::mosaic)) parts.push_back(p.number);
  } else {
    for (auto& number : runParts(s, catalogs)) parts.push_back(number);
  }
  ep["parts"] = parts;

  SetId set = mosaic ? SetId::mosaic : SetId::standard;
  OrderedJson colors = OrderedJson::array();
  for (const auto& c : catalogs.colors)
    if (c.sets.isMember(set) && c.sets.flag(set)) colors.push_back(c.codeValue);
  ep["colors"] = colors;

  ep["vid"] = versionID;
  ep["tile"] = own.tileSurface;
  ep["cheapest"] = own.cheapest;
  ep["connectivity"] = own.connectivity;
  ep["c_iterations"] = own.connectivityIterations;
  ep["c_chunks"] = own.connectivityChunks;
  ep["c_void"] = own.cullVoid;
  ep["c_v_passes"] = own.cullPasses;
  ep["height"] = own.maxHeightMode;
  ep["shell"] = own.shellOnly;
  ep["obj_scale"] = own.objScale;
  ep["obj_scale_factor"] = num(own.objScaleFactor);
  ep["instructions"] = s.instructions;
  ep["i_parts"] = s.partsPerStep;
  ep["neutral"] = s.neutralColor;
  ep["presmooth"] = own.doColorPreSmooth;
  ep["presmooth_radius"] = own.colorSmoothRadius;
  // Brick mode is studs up only. The engine switches parts on by the key as sent, before it turns
  // brick mode off for SNOT or a mosaic, so a tick left on would drop every part but the bricks
  // (the side-stud parts and plates of a SNOT run, the mosaic's plates): such a run sends it off.
  ep["brick"] = own.brickMode && !s.doSNOT && !mosaic;
}

}  // namespace kelvaro::frontend
