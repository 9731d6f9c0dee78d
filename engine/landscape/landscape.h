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
// The body of each part the landscape objects are made of (without its studs), as the LDraw parts
// library models it, in LDraw units in the part's own frame (y down): the heights of its top and
// bottom and its outline across (x, z), a convex polygon that holds every point of the body. The
// outline of a part the objects write only in quarter turns is its box; that of a part they turn
// by other angles about the vertical axis, its body's hull. The summary measures the objects'
// written parts by these.
struct PartBody {
  std::string_view part;
  double top = 0, bottom = 0;
  std::vector<std::array<double, 2>> outline;
};
inline const std::vector<PartBody> kObjectPartBodies = {
    {"10178", -48, 0, {{-20.023, -8.25}, {20.023, -8.25}, {20.023, 8.25}, {-20.023, 8.25}}},
    {"18674", 0, 8, {{-20.0005, -20.0005}, {20.0005, -20.0005}, {20.0005, 20.0005}, {-20.0005, 20.0005}}},
    {"2423", 0, 8, {{-26, -40},      {-25.54, -42.3}, {-24.24, -44.24}, {-5.657, -65.66}, {-3.062, -67.39},
                    {0, -68},        {3.062, -67.39}, {5.657, -65.66},  {24.24, -44.24},  {25.54, -42.3},
                    {26, -40},       {26, -20},       {25.54, -17.7},   {24.24, -15.76},  {7.071, 7.071},
                    {3.827, 9.239},  {0, 10},         {-3.827, 9.239},  {-7.071, 7.071},  {-24.24, -15.76},
                    {-25.54, -17.7}, {-26, -20}}},
    {"2435", -91, 8, {{-31.94, -32.04}, {31.94, -32.04}, {31.94, 32.04}, {-31.94, 32.04}}},
    {"24866", 0, 8, {{-9.92641, -9.50001}, {9.92641, -9.50001}, {9.92641, 10.0431}, {-9.92641, 10.0431}}},
    {"3004", 0, 24, {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}}},
    {"3005", 0, 24, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}},
    {"30176", 0, 24, {{-10, -38.0112}, {48.88, -38.0112}, {48.88, 38.0112}, {-10, 38.0112}}},
    {"3023", 0, 8, {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}}},
    {"3024", 0, 8, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}},
    {"3062b", 0, 24, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}},
    {"32607", -3.8284, 8, {{-10, 0},        {-9.1, -14},    {-8.6, -16.7}, {-7.4, -19.7}, {-5.4, -22.2},
                           {-3.3, -24.1},   {-1.7, -25.3},  {-0.8, -25.8}, {20, -22.3},   {21.2, -21.5},
                           {21.7, -20.1},   {27.5, -1},     {27.6, 0},     {27, 1.2},     {25.5, 3.4},
                           {22.9, 5.8},     {18.7, 8.3},    {15, 9.4},     {0, 10},       {-3.827, 9.239},
                           {-7.071, 7.071}, {-9.239, 3.827}}},
    {"3470", -135.88, 8, {{-42.82, -42.93}, {42.82, -42.93}, {42.82, 42.93}, {-42.82, 42.93}}},
    {"35646", -28.6648, 0, {{-11.92, -11.24}, {12.12, -11.24}, {12.12, 12.725}, {-11.92, 12.725}}},
    {"3710", 0, 8, {{-40, -10}, {40, -10}, {40, 10}, {-40, 10}}},
    {"3794b", 0, 8, {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}}},
    {"3942c", 0, 48, {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}},
    {"3957a", -88, 8, {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}}},
    {"3957b", -88, 8, {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}}},
    {"42284", 0, 32, {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}},
    {"4589", 0, 24, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}},
    {"4727", 0, 24, {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}},
    {"4728", 0, 24, {{-19.6816, -19.9995}, {19.6816, -19.9995}, {19.6816, 19.9995}, {-19.6816, 19.9995}}},
    {"4740", 0, 8, {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}},
    {"6141", 0, 8, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}},
};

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
