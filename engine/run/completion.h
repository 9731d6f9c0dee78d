#pragma once
// The closing stretch of a run: connectivity improvement, cull, landscape finishing, the
// brick-mode re-pass, the working LDraw file, the placeholder report, "FINISHED" and the result
// line, with the size of the model as written.
#include <array>
#include <functional>
#include <string>

#include "engine/base/model.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

// Text of the result line when no element line was written.
extern const std::string kGenerationFailedText;
// Said in the banner and the summary when SNOT was asked for without a part that can hold
// sideways plates.
extern const char* const kSnotWithoutHoldersText;
// Said after the stud directions are chosen and in the summary when the neutral colour of an
// uncoloured SNOT sculpture lacks the parts that hold sideways plates and none of its sideways
// regions could be held by such parts hidden inside it in another colour.
extern const char* const kSnotHoldersOnlyHiddenText;
// The reason a SNOT run was built studs up for want of holders (one of the two texts), or nullptr.
const char* snotStudsUpText(const RunState& run);
// A run whose written parts hold together in less than this share (per cent, in the chunks the
// settings allow) says so in its summary.
inline constexpr long kLooseShareWarning = 97;
// At most this many rounds turn the voxels of loose parts in one cycle of a SNOT sculpture's
// repair, and at most this many cycles of such rounds and the repair iterations run.
inline constexpr int kMaxTurnRounds = 16;
inline constexpr int kMaxRepairCycles = 4;

// The size of a model: studs across (x and z) and plates up.
struct ModelSize {
  long x = 0, plates = 0, z = 0;
  bool operator==(const ModelSize&) const = default;
};

// How far, in LDraw units, a span may reach past a whole stud or plate and still count as that
// many: the parts library models some parts a little past their nominal size.
inline constexpr double kSpanTolerance = 1.0;

// The size of the model the working file holds: the box of the space its elements take (the
// cells of the placeholders the writers write in the grids in use, the cells of the placed parts
// they write, each part's own cells at its anchor, and the bodies of the landscape objects'
// written parts, `objectBounds`), in every mode. A span in studs or plates is rounded up: a part
// of a stud or a plate counts whole, less than kSpanTolerance beyond one does not.
ModelSize checkDims(const RunState& run);

// "Created a model with dimensions X x H[ r/3] x Z studs using N element(s) in M shape(s).", the
// height in bricks of three plates; the failure text when no element was written.
std::string summaryText(const ModelSize& size, long elements, long shapes);
// What the summary says of a model that does not hold together: the share of its parts that
// does, in the chunks allowed, and what can mend it.
// What can mend it: nothing the settings offer (a landscape, the outer wall alone), the chunks
// allowed (the repair ran), or the repair and the chunks (the repair could have run).
enum class LooseHint { none, chunks, repair };
struct LooseShare {
  long share = 100;  // per cent of the parts, rounded down
  long chunks = 1;   // the separate chunks the settings allow
  LooseHint hint = LooseHint::none;
};
std::string looseShareText(const LooseShare& loose);

// The connectivity rounds and the cull passes: they read the settings, print their lines and
// call the stages handed in, which do all the writing (the run passes the real ones, which
// change its state; tests script them).
struct ConnectivityStages {
  std::function<void()> process;
  std::function<HeldCount(bool print)> analyze;  // the parts scanned and those left disconnected
  std::function<void(int iteration)> reconnect;
  // SNOT sculptures: turns the voxels of loose parts to a stud direction that holds them, in
  // rounds that take turns with the repair iterations (empty in other runs); the number of
  // voxels turned
  std::function<long()> turnLoose;
  // keeps the model as it is now, and puts back the model last kept
  std::function<void()> keep, restore;
};
// The analysis and, when parts are loose, the repair. The repair never leaves the model holding a
// smaller share than it found: it keeps the state that held best and ends there.
void improveConnectivity(const Settings& s, Console& out, const ConnectivityStages& stages);
void cullSuperfluous(const Settings& s, Console& out, const std::function<long()>& cullPass);

// Everything after the placement passes, up to and including the result line: connectivity,
// cull, output, summary, "FINISHED" and the result line. The placers of the repair, the
// understructure and brick mode's re-pass take the caches of the placement passes.
void finishRun(RunState& run, PlacementScratch& scratch);

}  // namespace kelvaro
