#pragma once
// The generation preferences: the one JSON document the engine receives as its argument, held
// from the program's start and filled in place before every engine run (a member keeps the place
// it had when it was first added), and the pictures the engine needs as PNG copies in the asset
// folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/core/catalog.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

using OrderedJson = nlohmann::ordered_json;

// the 24 members of the document before the first engine run
OrderedJson epTemplate();

// every part of the catalogue whose "presets" holds the code, in catalogue order
std::vector<std::string> presetParts(const Catalogs& catalogs, std::int64_t preset);

// the part count the estimate uses: the preset's parts, or the selected standard-set parts while
// a custom selection is in force
std::size_t activePartCount(const Store& store, const Catalogs& catalogs);

// Converts a picture to PNG at the target path; false when it cannot be read or written.
using PngConverter = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The picture map of an OBJ model's MTL file: "kvllp_empty_" first, then every "map_Kd" line's
// reference mapped to its PNG copy "kvtp<name without points>.png" in the asset folder. A picture
// not beside the model is searched for in the model folder's tree (the last match wins); one
// found nowhere is left out. nullopt when the MTL file cannot be read or a found picture cannot
// be copied.
std::optional<OrderedJson> collectPictures(const std::string& filePath, const std::filesystem::path& assetDir,
                                           const PngConverter& convert);

// What the run sends as "image": the picture itself when it ends in ".png", ".jpg" or ".jpeg",
// otherwise a PNG copy at tempCopy (listed in temporaries). nullopt when the copy fails.
std::optional<std::string> singlePicture(const std::string& picture, const std::filesystem::path& tempCopy,
                                         const PngConverter& convert, std::vector<std::filesystem::path>& temporaries);

// What one run puts into the document beyond the store: the picture sent as "image", the
// picture map of a material run, and whether the picture collection failed (material and colour
// are then off for this run).
struct RunPictures {
  std::string image;
  std::optional<OrderedJson> imageMap;
  bool collectionFailed = false;
};

// Fills the document for one run, in the order its members were first added.
void fillEp(OrderedJson& ep, const Store& store, const Catalogs& catalogs, const std::string& assetText,
            bool mosaic, const RunPictures& pictures);

}  // namespace kelvaro::frontend
