#pragma once
// The numbers a user sets for a generation, with the values each may take: one table that the
// engine's intake refuses by (before any work) and the desktop program's settings pages refuse by
// where the value was typed. It is plain data without an engine type, so the desktop program
// includes this header without linking the engine.
#include <array>
#include <limits>
#include <string_view>

namespace kelvaro {

enum class LimitKind {
  whole,    // a whole number; the engine drops the fraction of a number it is sent
  decimal,  // a finite number
  colour,   // the code of a colour of the colour catalogue ("colors.json"); no bounds of its own
};

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct SettingLimit {
  std::string_view key;  // the generation preferences key the value is sent as
  LimitKind kind = LimitKind::whole;
  double min = -kUnbounded;
  double max = kUnbounded;
  bool minOpen = false;  // the lower bound itself is refused: "above min"

  constexpr bool holds(double v) const { return (minOpen ? v > min : v >= min) && v <= max; }
};

// The longest side of a model in studs: a model this long already needs terabytes of grid, so a
// longer one is never built.
inline constexpr double kMaxModelStuds = 10000;

// Size and hollowing. A model is at least 5 studs long: it is fitted to one stud less than its
// size, and below that a model keeps too few voxels for its shape (at 1 stud it has no size at
// all). A wall or floor of 0 leaves the hollowed model open at its sides or at its top and bottom
// (both 0 leave nothing), so each is at least 1; none is thicker than the longest model (2.5
// plates to a stud). The support grid's interval is at least a stud.
inline constexpr SettingLimit kBaseSizeLimit = {"base_size", LimitKind::decimal, 5, kMaxModelStuds};
inline constexpr SettingLimit kWallLimit = {"wall", LimitKind::whole, 1, kMaxModelStuds};
inline constexpr SettingLimit kFloorLimit = {"floor", LimitKind::whole, 1, 2.5 * kMaxModelStuds};
inline constexpr SettingLimit kGridLimit = {"grid", LimitKind::whole, 1, kMaxModelStuds};

// The width of a wall mosaic in studs, sent as its size: a wall 300 studs wide is 2.4 m, and a
// picture shows its detail long before that.
inline constexpr SettingLimit kMosaicWidthLimit = {"base_size", LimitKind::decimal, 1, 300};

// Studs per model unit, when the model's own units size it: the model is its extent in units
// times the factor studs long. At most 10000, so that a model one unit long is at most as long as
// the longest model; at least 1/10000, so that a model 10000 units long still makes a stud. (The
// domain's own check still refuses a model too large to build, with its size.)
inline constexpr SettingLimit kObjScaleFactorLimit = {"obj_scale_factor", LimitKind::decimal, 1e-4, 1e4};

// Prices in US dollars. No part sells for less than a cent, so a cap below one admits no part at
// all; a cap per 1 x 1 plate of volume can be below a cent (a 16 x 16 plate for $1.40 costs about
// half a cent a plate), but not 0. The threshold is a volume in plates; 1000 is far beyond the
// largest part (256), so a larger threshold changes nothing.
inline constexpr SettingLimit kPriceCapLimit = {"v_pricecap", LimitKind::decimal, 0.01, kUnbounded};
inline constexpr SettingLimit kPricePerVolumeLimit = {"v_pvcap", LimitKind::decimal, 0, kUnbounded, true};
inline constexpr SettingLimit kPricePerVolumeThresholdLimit = {"v_ppv_threshold", LimitKind::whole, 0, 1000};

// The passes over the finished model. Measured on sculptures of 60 and 120 studs (four meshes,
// studs up and SNOT): the cull removes everything it ever removes in its first pass, and the
// repair stops lowering the number of disconnected parts after 12 iterations at the latest (after
// 3 to 6 in most runs). The caps leave room above both; every pass costs a scan of the whole model.
// At least one: the tick turns a pass off, and 0 passes with the tick on would do nothing.
inline constexpr SettingLimit kCullPassesLimit = {"c_v_passes", LimitKind::whole, 1, 10};
inline constexpr SettingLimit kConnectivityIterationsLimit = {"c_iterations", LimitKind::whole, 1, 32};
// The separate pieces the repair keeps, the largest first: one per separate object of the model.
// 0 keeps none, so every part counts as disconnected and the repair takes the whole model apart;
// a model of more than a few hundred separate objects is no model to hold together.
inline constexpr SettingLimit kConnectivityChunksLimit = {"c_chunks", LimitKind::whole, 1, 500};
// The parts of one building step: 0 or below never ends a step by count; a step of more than a
// few thousand parts (a model of 80 studs has about 2000) no longer instructs.
inline constexpr SettingLimit kPartsPerStepLimit = {"i_parts", LimitKind::whole, 1, 5000};

// The colour of a model without colour information (and of hidden parts).
inline constexpr SettingLimit kNeutralColourLimit = {"neutral", LimitKind::colour};

// every entry
inline constexpr std::array<const SettingLimit*, 14> kSettingLimits = {&kBaseSizeLimit,
                                                                       &kWallLimit,
                                                                       &kFloorLimit,
                                                                       &kGridLimit,
                                                                       &kMosaicWidthLimit,
                                                                       &kObjScaleFactorLimit,
                                                                       &kPriceCapLimit,
                                                                       &kPricePerVolumeLimit,
                                                                       &kPricePerVolumeThresholdLimit,
                                                                       &kCullPassesLimit,
                                                                       &kConnectivityIterationsLimit,
                                                                       &kConnectivityChunksLimit,
                                                                       &kPartsPerStepLimit,
                                                                       &kNeutralColourLimit};

}  // namespace kelvaro
