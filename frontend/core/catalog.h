#pragma once
// The desktop program's part and colour catalogues: the records of "parts.json" (hidden parts
// dropped) and "colors.json" in file order, their set memberships and per-set selection flags,
// and the display order of "listPriority.tsv" and "colorPriority.tsv".
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro::frontend {

// The named sets. "standard" serves sculptures and landscapes, "mosaic" the wall mosaics; "all"
// has flags and no further use.
enum class SetId { all = 0, standard = 1, mosaic = 2 };
inline constexpr std::array<const char*, 3> setNames = {"all", "standard", "mosaic"};
inline constexpr const char* standardSetName = "standard";

struct SetFlags {
  std::array<bool, 3> member{};  // the record's "sets" holds the set's name
  std::array<bool, 3> active{};  // the member is selected in that set

  bool isMember(SetId s) const { return member[static_cast<int>(s)]; }
  bool& flag(SetId s) { return active[static_cast<int>(s)]; }
  bool flag(SetId s) const { return active[static_cast<int>(s)]; }
};

struct PartRecord {
  std::string number;
  std::string name;
  std::string category;
  std::string technicalCategory;  // the engine's kind of part: "brick", "plate", "SNOT", ...
  std::vector<int> presets;
  SetFlags sets;
  std::optional<int> listOrder;  // the part's row in the part lists
};

struct ColorRecord {
  std::string code;  // the colour code as decimal text
  int codeValue = 0;
  std::array<int, 3> rgb{};
  int legoNumber = 0;
  std::string bricklinkName;
  int category = 0;  // 1 basic, 2 currently produced, 3 legacy
  SetFlags sets;
  std::optional<int> priority;  // the colour's row in the colour lists
};

// A catalogue or list file that cannot be loaded: the message names the file and the problem.
struct CatalogError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Catalogs {
  std::vector<PartRecord> parts;    // `pdp`
  std::vector<ColorRecord> colors;  // `pdc`

  const PartRecord* findPart(const std::string& number) const;
  const ColorRecord* findColor(const std::string& code) const;
  PartRecord* findPart(const std::string& number);
  ColorRecord* findColor(const std::string& code);

  // the members of a set, in catalogue order (`standardSet`, `mosaicSet`)
  std::vector<std::size_t> partSet(SetId s) const;
  std::vector<std::size_t> colorSet(SetId s) const;
};

// Loads both catalogues and both list files from the asset folder; throws CatalogError.
Catalogs loadCatalogs(const std::filesystem::path& assetDir);

// The list-file rule shared by both list files: the whole text trimmed at both ends, split at
// line breaks; each line names the key before its first " # " (or the whole line). Returns the
// keys in line order.
std::vector<std::string> listFileKeys(const std::string& text);

}  // namespace kelvaro::frontend
