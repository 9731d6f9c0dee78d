#include "frontend/core/engine_prefs.h"

#include <algorithm>
#include <functional>
#include <map>
#include <system_error>

#include "frontend/core/file_ops.h"
#include "frontend/core/text_lines.h"
#include "frontend/core/version.h"

namespace kelvaro::frontend {

namespace {

namespace fs = std::filesystem;

OrderedJson num(const Num& n) { return n.isInt ? OrderedJson(n.i) : OrderedJson(n.d); }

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

namespace {

// The pictures not beside the model are looked for below its folder, top-down (a folder's files in
// name order, then each of its subfolders in turn), and the last file of a picture's name found
// wins. One walk serves every picture, and it is bounded so that a model kept in a large folder
// (a home or download folder) costs little: it goes at most pictureWalkDepth folders down and
// looks at no more than pictureWalkEntries entries; a picture beyond counts as not found.
constexpr int pictureWalkDepth = 4;
constexpr std::size_t pictureWalkEntries = 10000;

void findInTree(const fs::path& top, const std::vector<std::string>& names, std::map<std::string, fs::path>& found) {
  std::size_t entries = 0;
  std::function<void(const fs::path&, int)> walk = [&](const fs::path& dir, int depth) {
    std::error_code ec;
    std::vector<fs::path> files, dirs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end && entries < pictureWalkEntries;
         it.increment(ec), ++entries)
      (it->is_directory(ec) && !it->is_symlink(ec) ? dirs : files).push_back(it->path());
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    for (const auto& f : files)
      if (std::find(names.begin(), names.end(), f.filename().string()) != names.end()) found[f.filename().string()] = f;
    if (depth < pictureWalkDepth)
      for (const auto& d : dirs) walk(d, depth + 1);
  };
  walk(top.empty() ? fs::path(".") : top, 0);
}

}  // namespace

std::optional<OrderedJson> collectPictures(const std::string& filePath, const fs::path& assetDir,
                                           const PicturePreparer& prepare, std::vector<fs::path>& temporaries,
                                           std::vector<std::string>* notFound, std::string* failure) {
  auto fail = [&](std::string why) -> std::optional<OrderedJson> {
    if (failure) *failure = std::move(why);
    return std::nullopt;
  };
  // the material file and the pictures are found as the engine finds them: the model's own
  // extension changed, its own folder (whole, as the engine, started elsewhere, opens them)
  std::error_code ec;
  fs::path model = fs::absolute(filePath, ec);
  if (ec) model = filePath;
  std::string text;
  if (FileStatus s = readWholeFile(fs::path(model).replace_extension(".mtl"), text); !s.ok()) return fail(s.error);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a byte-order mark

  // each picture reference in the order of its lines, and each picture name once
  std::vector<std::pair<std::string, std::string>> references;
  std::vector<std::string> names;
  for (const TextLine& line : splitTextLines(text)) {
    std::optional<std::string> reference = pictureReference(line.content);
    if (!reference || reference->empty()) continue;
    std::size_t cut = reference->find_last_of("/\\");
    std::string name = cut == std::string::npos ? *reference : reference->substr(cut + 1);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    references.emplace_back(std::move(*reference), std::move(name));
  }

  // beside the model first; the names not there in one walk of the folder's tree
  const fs::path folder = model.parent_path();
  std::map<std::string, fs::path> found;
  std::vector<std::string> elsewhere;
  for (const std::string& name : names) {
    fs::file_status st = fs::status(folder / name, ec);
    if (fs::exists(st) && !fs::is_directory(st)) found[name] = folder / name;
    else elsewhere.push_back(name);
  }
  if (!elsewhere.empty()) findInTree(folder, elsewhere, found);

  // what the engine reads for each name: the picture itself or its copy
  std::map<std::string, std::string> sent;
  for (const std::string& name : names) {
    auto at = found.find(name);
    if (at == found.end()) {
      if (notFound) notFound->push_back(name);
      continue;
    }
    const fs::path& picture = at->second;
    PreparedPicture prepared = prepare(picture);
    if (prepared.use == PreparedPicture::Use::unusable)
      return fail("the picture \"" + picture.string() + "\" cannot be used: " + prepared.reason);
    if (prepared.use == PreparedPicture::Use::asItIs) {
      sent[name] = picture.string();
      continue;
    }
    std::optional<fs::path> copy = writePictureCopy(prepared.png, assetDir, "kvtp" + removeAll(name, '.'), temporaries);
    if (!copy)
      return fail("the PNG copy of the picture \"" + picture.string() + "\" cannot be written to the asset folder");
    sent[name] = copy->string();
  }

  OrderedJson map = OrderedJson::object();
  map["kvllp_empty_"] = std::string(1, fs::path::preferred_separator);
  for (const auto& [reference, name] : references)
    if (auto at = sent.find(name); at != sent.end()) map[reference] = at->second;
  return map;
}

std::optional<std::string> singlePicture(const std::string& picture, const fs::path& assetDir, const std::string& stem,
                                         const PicturePreparer& prepare, std::vector<fs::path>& temporaries,
                                         std::string& refusal) {
  PreparedPicture prepared = prepare(picture);
  switch (prepared.use) {
    case PreparedPicture::Use::asItIs: return picture;
    case PreparedPicture::Use::copy:
      if (std::optional<fs::path> copy = writePictureCopy(prepared.png, assetDir, stem, temporaries))
        return copy->string();
      refusal = "The PNG copy of the picture \"" + picture + "\" cannot be written to the asset folder.";
      return std::nullopt;
    case PreparedPicture::Use::unusable: break;
  }
  // a picture moved or deleted since it was picked, or one that cannot be used: the user's to mend
  refusal = prepared.missing
                ? "The picture \"" + picture + "\" is not there any more: it was moved or deleted after it was picked."
                : "The picture \"" + picture + "\" cannot be used: " + prepared.reason + ".";
  return std::nullopt;
}

void fillEp(OrderedJson& ep, const Store& s, const Catalogs& catalogs, const std::string& assetText, bool mosaic,
            const RunPictures& pictures) {
  // A landscape is built from what the terrain sculptor shows: the terrain file with its style,
  // and the length. What the sculpture's pages set (rotation, part preset, hollowing, outer wall
  // only, the colour and part choices, the neutral colour, prices, building steps and the options
  // a landscape's rules override) stays behind: a landscape sends it as a fresh program has it,
  // every colour and every part included, so a terrain is the same whatever was built before it.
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
    ep["v_pricecap"] = num(own.priceCap);
    ep["v_limit"] = own.limitPricePerVolume;
    ep["v_pvcap"] = num(own.pricePerVolume);
    ep["v_ppv_threshold"] = own.ignorePricePerVolumeThreshold;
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
    if (c.sets.isMember(set) && (landscape || c.sets.flag(set))) colors.push_back(c.codeValue);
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
  ep["instructions"] = own.instructions;
  ep["i_parts"] = own.partsPerStep;
  ep["neutral"] = own.neutralColor;
  ep["presmooth"] = own.doColorPreSmooth;
  ep["presmooth_radius"] = own.colorSmoothRadius;
  // Brick mode is studs up only. The engine switches parts on by the key as sent, before it turns
  // brick mode off for SNOT or a mosaic, so a tick left on would drop every part but the bricks
  // (the side-stud parts and plates of a SNOT run, the mosaic's plates): such a run sends it off.
  ep["brick"] = own.brickMode && !s.doSNOT && !mosaic;
}

}  // namespace kelvaro::frontend
