#pragma once
// The generation preferences: the one JSON document the engine receives as its argument, held
// from the program's start and filled in place before every engine run (a member keeps the place
// it had when it was first added), and the pictures the engine needs as PNG copies in the asset
// folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/core/catalog.h"
#include "frontend/core/picture_files.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

using OrderedJson = nlohmann::ordered_json;

// the 24 members of the document before the first engine run
OrderedJson epTemplate();

// every part of the catalogue whose "presets" holds the code, in catalogue order
std::vector<std::string> presetParts(const Catalogs& catalogs, std::int64_t preset);

// The part list a sculpture or landscape run sends ("parts"), as takePresetForRun left the store:
// every part for a landscape, whose style chooses among them; none for the row "1x1 plates
// only"; for code 0 every part, or the selected parts of the standard set while a custom
// selection is in force; otherwise the preset's parts and, with SNOT on, the parts of category
// "snot" the preset lacks (in catalogue order), without which no sideways plate is held.
std::vector<std::string> runParts(const Store& store, const Catalogs& catalogs);

// the part count the estimate uses: the parts the run sends
std::size_t activePartCount(const Store& store, const Catalogs& catalogs);

// A picture copy of one run: the PNG bytes written whole into a file created exclusively in the
// asset folder, named `stem`.png or, while another run holds that name, `stem`-XXXXXXXX.png (a
// stem too long for a file name is cut to fit). The
// copy is listed in `temporaries`, which the run removes whatever happens. nullopt when it cannot
// be written.
std::optional<std::filesystem::path> writePictureCopy(const std::string& png, const std::filesystem::path& assetDir,
                                                      const std::string& stem,
                                                      std::vector<std::filesystem::path>& temporaries);

// The picture reference of an MTL line, as the engine forms it: a line whose first word is
// "map_Kd" names the rest of the line, without blanks and tabs at its ends; nullopt for any
// other line.
std::optional<std::string> pictureReference(std::string_view line);

// The picture map of an OBJ model's MTL file (the model's path with its extension changed to
// ".mtl", whose lines end at a line feed, a carriage return or both): "kvllp_empty_" first, then
// every "map_Kd" line's reference mapped to the picture the engine reads: the user's own file for
// a PNG or JPEG picture, else its PNG copy "kvtp<name without points>.png" in the asset folder
// (one per picture name). A picture is looked for beside the model first; the names not there are
// looked for in one bounded walk of the model folder's tree (the last match wins), and one found
// nowhere is left out, its name listed in `notFound`. nullopt when the MTL file cannot be read, or
// a picture found cannot be used or copied; `failure` then says why. The copies made are listed in
// `temporaries`, also when the collection fails; the user's own files never are.
std::optional<OrderedJson> collectPictures(const std::string& filePath, const std::filesystem::path& assetDir,
                                           const PicturePreparer& prepare,
                                           std::vector<std::filesystem::path>& temporaries,
                                           std::vector<std::string>* notFound = nullptr,
                                           std::string* failure = nullptr);

// What the run sends as "image": the picture itself when the engine reads it as it is, otherwise
// a PNG copy named after `stem` (listed in temporaries). nullopt when the picture cannot be used
// or its copy cannot be written; `refusal` then holds the sentence the page shows, naming the
// picture.
std::optional<std::string> singlePicture(const std::string& picture, const std::filesystem::path& assetDir,
                                         const std::string& stem, const PicturePreparer& prepare,
                                         std::vector<std::filesystem::path>& temporaries, std::string& refusal);

// What one run puts into the document beyond the store: the picture sent as "image", the
// picture map of a material run, and whether the picture collection failed (material and colour
// are then off for this run).
struct RunPictures {
  std::string image;
  std::optional<OrderedJson> imageMap;
  bool collectionFailed = false;
};

// Fills the document for one run, in the order its members were first added. A landscape sends
// what the terrain sculptor shows (the terrain and its length); every other setting goes as a
// fresh program has it, with every colour and every part.
void fillEp(OrderedJson& ep, const Store& store, const Catalogs& catalogs, const std::string& assetText, bool mosaic,
            const RunPictures& pictures);

}  // namespace kelvaro::frontend
