#pragma once
// Landscape mode's built-in part lists and constants. The tables a run loads (LandscapeData) are
// engine/base/landscape_data.h; each stage and loader is declared in the header beside its
// source.
#include <array>
#include <string_view>
#include <vector>

namespace kelvaro {

// ---- built-in part lists and constants ------------------------------------------------------
namespace ls {

using List = std::vector<std::string_view>;
// bricks and plates
inline const List lsBP = {"3005", "3004", "3622", "3010", "3009", "3003", "2357", "3002",  "3001", "3023",
                          "3623", "3710", "3666", "3022", "2420", "3021", "3020", "11212", "2639"};
// wedge plates
inline const List lsWP = {"26601", "24299", "24307", "43722", "43723", "41769", "41770", "2450", "47397", "47398"};
// wedge plates, extended set
inline const List lseWP = {"26601", "24299", "24307", "43722", "43723", "41769", "41770", "2450",
                           "30503", "60474", "30565", "47397", "47398", "11213", "6106",  "30504"};
// slopes; the 45 degree 2 x 1 slope is the catalogue's current mould "3040b"
inline const List lsSS = {"54200", "85984", "3040b", "92946", "4286", "60477", "3045", "3298", "60481", "4460b"};
// wedge slopes
inline const List lsWS = {"13548", "43710", "43711", "6565", "6564"};
// curved slopes
inline const List lsCS = {"11477", "29120", "29119", "50950", "61678"};
// tiles
inline const List lsT = {"3069b", "63864", "2431", "6636", "3068b", "14719", "26603", "87079"};
// sideways-stud bricks
inline const List lsSN = {"87087", "26604", "99206", "11211", "30414", "22885", "32952", "67329"};
// inverted slopes; the 45 degree 2 x 1 inverted slope is the current mould "3665a"
inline const List lsIS = {"2449", "3665a"};
// tiles and smooth-topped slopes next to which a part counts as visible
inline const List grooveParts = {"54200", "85984", "3069b", "63864", "2431",
                                 "6636",  "3068b", "14719", "26603", "87079"};
// colours never turned into surface tiles
inline constexpr std::array<int, 2> lsTileExclusionColors = {330, 308};

inline constexpr const char* defaultLsMatl = "0";
inline constexpr double pEdgeFeather = 0;
inline constexpr double patchSpawn = 0.004;
inline constexpr int patchIterations = 24;
inline constexpr double kPatchGrowth = 0.1;

inline constexpr const char* kDataTableName = "KVL Landscape Data.csv";
inline constexpr const char* kObjectExtension = ".kvl";

}  // namespace ls
}  // namespace kelvaro
