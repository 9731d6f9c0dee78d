// Inputs that cannot be built and faults around a run: each ends with one time-stamped message
// and a non-zero status before the work would run away, and no run touches another's files.
#include <csignal>
#include <functional>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/lines.h"
#include "engine/base/setting_limits.h"
#include "engine/run/intake.h"
#include "support/core_fixtures.h"
#include "support/import_testing.h"
#include "support/picture_fixtures.h"
#include "support/programs.h"
#include "tools/kvvs-write/kvvs_writer.h"

namespace kelvaro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Eight corners of a box 20 wide, 10 high and 30 deep in model units, then its six faces as quads
// whose vertex indices count from 1.
const std::string kBox =
    "v 0 0 0\nv 20 0 0\nv 20 10 0\nv 0 10 0\nv 0 0 30\nv 20 0 30\nv 20 10 30\nv 0 10 30\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// a box of 20 units with one stray triangle reaching 3e9 units along x
std::string wideStl() {
  // Each triangle is nine floats, three corners of x, y, z: five faces of a box of 20, and a last
  // one whose x reaches 3e9, far beyond an int before any scaling.
  std::vector<testing::Triangle> tris = {{{0, 0, 0, 20, 0, 0, 20, 20, 0}},    {{0, 0, 0, 20, 20, 0, 0, 20, 0}},
                                         {{0, 0, 20, 20, 0, 20, 20, 20, 20}}, {{0, 0, 20, 20, 20, 20, 0, 20, 20}},
                                         {{0, 0, 0, 0, 0, 20, 0, 20, 20}},    {{0, 0, 0, 3e9f, 0, 0, 0, 1, 0}}};
  return testing::binaryStl(tris);
}

// A PNG file declaring a picture of w x h pixels. The size is read from the header before any
// pixel is decoded, so the pixel data is left out.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  // Writes a 32-bit value highest byte first, the order PNG stores its integers in.
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
  };
  // The check value each PNG chunk carries, worked out bit by bit over the chunk's type and data,
  // with no table.
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
  };
  // The length field counts the data alone; the check value covers the type and the data but not
  // the length.
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
  };
  // Width and height, then the header's five one-byte fields; no pixel chunk follows, so the file
  // stops after the header.
  const std::string ihdr = be32(w) + be32(h) + std::string{8, 2, 0, 0, 0};
  // The fixed eight-byte signature, then the header chunk and the end chunk.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

// A KVVS file of a 10-stud domain whose one voxel line holds `x` as its stored x field.
std::string kvvsWithStoredX(const std::string& x) {
  // An empty model of 10 studs each way; only the end line is cut off, so one voxel line can go
  // before it.
  std::string text = kvvs::encodeKVVS(KvvsModel{10, 10, 10, {}});
  text.resize(text.size() - 2);  // without the end line
  // The fields go x, colour, z, y; all but x pass through their encoders, so the stored x is the
  // one field that can be out of range.
  return text + "p " + x + " " + std::to_string(kvvs::kVoxelColor.encode(4)) + " " +
         std::to_string(kvvs::kVoxelZ.encode(1)) + " " + std::to_string(kvvs::kVoxelY.encode(0)) + "\ne\n";
}

// an asset folder with the fixture catalogue and a box model, and preferences for it
struct Folder {
  testing::TempDir dir;
  nlohmann::json prefs;
  // Each Folder is a fresh temporary folder, so a case's edits never reach another case.
  Folder() {
    testing::writeFixtureCatalogue(dir.path());
    testing::writeText(dir.path() / "box.obj", kBox);
    prefs = testing::basePreferences(dir.withSlash(), (dir.path() / "box.obj").string());
  }
  // Returns the full path so a case can put it straight into the preferences.
  std::string file(const std::string& name, const std::string& bytes) {
    testing::writeText(dir.path() / name, bytes);
    return (dir.path() / name).string();
  }
  // changes one part of the fixture catalogue
  void editPart(const std::string& number, const std::function<void(nlohmann::json&)>& edit) {
    // The whole catalogue is read, one entry changed in place and the whole file written back;
    // edit gets parts[number], which the json library makes null when the number is absent.
    auto parts = nlohmann::json::parse(testing::readFile(dir.path() / "parts.json"));
    edit(parts[number]);
    file("parts.json", parts.dump());
  }
};

// Status 2 goes with a setting past its limit, status 1 with a model, picture or catalogue that
// cannot be read or built.
TEST(Faults, InputsThatCannotBeBuiltEndWithTheirMessageBeforeTheWork) {
  struct Case {
    const char* name;
    std::function<void(Folder&)> setUp;
    int status;
    std::string message;
  } cases[] = {
      {"a model 3e9 units wide in its own units",
       [](Folder& f) {
         f.prefs["format"] = "stl";
         f.prefs["filepath"] = f.file("wide.stl", wideStl());
         // With obj_scale the model keeps its own units, so the stray triangle's 3e9 turns into a
         // width in studs too large to build; AStrayFarCoordinateAtATargetSizeStillBuilds runs the
         // same file without it.
         f.prefs["obj_scale"] = true;
       },
       1, "studs is too large to build."},
      {"a KVVS grid of 4096 studs",
       [](Folder& f) {
         f.prefs["format"] = "kvvs";
         // A cube of 4096 studs is refused by the memory check before any grid is made.
         f.prefs["filepath"] = f.file("big.kvvs", kvvs::encodeKVVS(KvvsModel{4096, 4096, 4096, {}}));
       },
       1, "A run on a domain of 4096 x 4096 x 4096 studs needs 3817.3 GB of memory, but this computer has "},
      {"1e9 cull passes",
       [](Folder& f) {
         f.prefs["c_void"] = true;
         f.prefs["c_v_passes"] = 1e9;
       },
       2,
       "the key \"c_v_passes\" must be at most " + std::to_string(static_cast<int>(kCullPassesLimit.max)) +
           ", not 1000000000"},
      {"1e9 connectivity iterations",
       [](Folder& f) {
         f.prefs["connectivity"] = true;
         f.prefs["c_iterations"] = 1e9;
       },
       2,
       "the key \"c_iterations\" must be at most " +
           std::to_string(static_cast<int>(kConnectivityIterationsLimit.max)) + ", not 1000000000"},
      {"a mosaic 10000 studs wide",
       [](Folder& f) {
         f.prefs["mosaic"] = true;
         f.prefs["image"] = f.file("small.png", pngHeader(4, 3));
         f.prefs["base_size"] = 10000;
       },
       2, "the key \"base_size\" must be at most 300, not 10000"},
      {"a texture picture of 12000 x 12000 pixels",
       [](Folder& f) {
         f.prefs["color"] = true;
         // Only the header is written, so the refusal must come from the declared size: 12000 x
         // 12000 is 144 million pixels.
         f.prefs["image"] = f.file("huge.png", pngHeader(12000, 12000));
       },
       1, "huge.png: the file is 12000 x 12000 pixels, more than the 67 million pixels (8192 x 8192)"},
      {"a KVVS field of -2^63",
       [](Folder& f) {
         f.prefs["format"] = "kvvs";
         f.prefs["filepath"] = f.file("min.kvvs", kvvsWithStoredX("-9223372036854775808"));
       },
       1, "min.kvvs line 4: the number -9223372036854775808 is out of range"},
      {"an OBJ vertex at 1e160", [](Folder& f) { f.prefs["filepath"] = f.file("far.obj", "v 1e160 0 0\n" + kBox); }, 1,
       "far.obj line 1: the coordinate 1e+160 is too far from 0: a model's coordinates must lie within 1e+12 of it"},
      {"a model file that is a device", [](Folder& f) { f.prefs["filepath"] = "/dev/zero"; }, 1,
       "open /dev/zero: is not a regular file"},
      {"an OBJ face index of -2^63",
       [](Folder& f) {
         // The index is the most negative 64-bit value, whose negation does not fit in 64 bits.
         f.prefs["filepath"] = f.file("min.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -9223372036854775808\n");
       },
       1, "min.obj line 4: the face names vertex -9223372036854775808, but only 3 vertices come before it"},
      {"a catalogue point of -2^31",
       [](Folder& f) {
         // The z of the point is the least 32-bit int.
         f.editPart("3023", [](nlohmann::json& p) { p["pa"] = {{"default", {{0, 0, -2147483648LL}}}}; });
       },
       1, "parts.json: part 3023: the point [0,0,-2147483648] lies more than 256 cells from the part's origin"},
      {"a catalogue part sized 1e9",
       [](Folder& f) { f.editPart("3001", [](nlohmann::json& p) {
                         p["d"] = {1e9, 3, 4};
                       }); }, 1,
       "parts.json: part 3001: the size 1e+09 of \"d\" is not a number from -256 to 256"},
  };
  for (const auto& c : cases) {
    Folder f;
    c.setUp(f);
    // Names taken before the run, so the check at the end catches any file added or removed.
    const auto before = testing::fileNames(f.dir.path());
    auto r = testing::runEngineInProcess({f.prefs.dump()});
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_THAT(r.err, ::testing::StartsWith("2026/04/04 14:05:09 ")) << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.name;
    // Exactly one newline: the whole fault is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": one line";
    // The marker appears only in the result line, so its absence means no result was reported.
    EXPECT_THAT(r.out, Not(HasSubstr("(8965429)"))) << c.name;
    EXPECT_EQ(testing::fileNames(f.dir.path()), before) << c.name << ": nothing left behind";
  }
}

// the element lines of a written model, in the order written
std::vector<std::string> elementLinesOf(const std::string& out) {
  // The last line of output is the result line; the path of the written file runs up to the first
  // marker.
  const std::string result = splitLines(out).back();
  std::vector<std::string> lines;
  // Only lines beginning "1 " are kept, the LDraw lines that place a part.
  for (const std::string& line : splitLines(testing::readFile(result.substr(0, result.find(" (8965429) ")))))
    if (line.starts_with("1 ")) lines.push_back(line);
  return lines;
}

// A line of any length is read whole: a model with a comment of 70,000 bytes at its top, in its
// middle or at its end builds the very elements it builds without it.
TEST(Faults, ALongLineAnywhereInTheModelBuildsTheSameModel) {
  Folder f;
  f.prefs["base_size"] = 16;
  auto plain = testing::runEngineInProcess({f.prefs.dump()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> elements = elementLinesOf(plain.out);
  // Enough elements that a difference in the read would show up in the list.
  ASSERT_GT(elements.size(), 20u);
  const std::string comment = "# " + std::string(70000, 'c') + "\n";
  // The first face line, so the middle comment falls between the vertex lines and the face lines.
  const std::size_t middle = kBox.find("f ");
  for (const std::string& text :
       {comment + kBox, kBox.substr(0, middle) + comment + kBox.substr(middle), kBox + comment}) {
    Folder g;
    g.prefs["base_size"] = 16;
    g.prefs["filepath"] = g.file("box.obj", text);
    auto r = testing::runEngineInProcess({g.prefs.dump()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(elementLinesOf(r.out), elements);
  }
}

TEST(Faults, AStrayFarCoordinateAtATargetSizeStillBuilds) {
  // the extents are far beyond an int before scaling, a few studs after
  Folder f;
  f.prefs["format"] = "stl";
  f.prefs["filepath"] = f.file("wide.stl", wideStl());
  // Without obj_scale the model is scaled to the target size, so the 3e9 extent shrinks to a few
  // studs and the run ends normally.
  auto r = testing::runEngineInProcess({f.prefs.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("FINISHED\n"));
}

using testing::finishProgram;
using testing::ProgramRun;
using testing::startProgram;

std::string engine() { return testing::assetDir() + "KelvaroCore"; }

TEST(Faults, AKvvsGridBeyondTheProcessLimitIsRefusedBeforeItIsAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer reserves more address space than the limit, so the run would fail for a reason
  // the test does not mean to check.
  GTEST_SKIP() << "the address sanitizer maps far more than the limit itself";
#endif
  testing::TempDir out;
  Folder f;
  f.prefs["format"] = "kvvs";
  f.prefs["filepath"] = f.file("big.kvvs", kvvs::encodeKVVS(KvvsModel{700, 700, 700, {}}));
  // The engine runs as a separate process with its address space capped at 6 << 30 bytes, which is
  // 6 x 1073741824 = 6442450944 bytes, reported as 6.4 GB.
  ProgramRun run = startProgram({engine(), f.prefs.dump()}, out.path(), "limited", rlim_t{6} << 30);
  finishProgram(run);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.stderrText(), HasSubstr("A run on a domain of 700 x 700 x 700 studs needs 20.1 GB of memory, "
                                          "but this computer has "));
  EXPECT_THAT(run.stderrText(), HasSubstr("the process's address-space limit of 6.4 GB"));
}

// the element lines of a written model
long elementLines(const std::string& path) {
  long n = 0;
  for (const std::string& line : splitLines(testing::readFile(path)))
    if (line.starts_with("1 ")) ++n;
  return n;
}

TEST(Faults, TwoRunsStartedTogetherInOneFolderEachKeepTheirOwnFile) {
  testing::TempDir out;
  Folder f;
  f.file("small.obj", kBox);
  nlohmann::json small = f.prefs;
  small["filepath"] = (f.dir.path() / "small.obj").string();
  // A smaller target size, so the two runs write models of different element counts and the check
  // at the end can tell them apart.
  small["base_size"] = 12;
  ProgramRun runs[] = {startProgram({engine(), f.prefs.dump()}, out.path(), "large"),
                       startProgram({engine(), small.dump()}, out.path(), "small")};
  std::set<std::string> files;
  std::set<long> counts;
  for (ProgramRun& run : runs) {
    finishProgram(run);
    ASSERT_EQ(run.status, 0) << run.stderrText();
    auto lines = splitLines(run.stdoutText());
    ASSERT_GE(lines.size(), 2u);
    std::smatch m;
    // Captures the written file's path and the element count from the result line.
    ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex("(.*) \\(8965429\\) (\\d+) \\(8965429\\) .*")));
    files.insert(m[1]);
    counts.insert(std::stol(m[2]));
    // The file each run names holds the count that run reported, so neither run wrote over the
    // other's file.
    EXPECT_EQ(elementLines(m[1]), std::stol(m[2])) << m[1];
  }
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(counts.size(), 2u) << "the two models differ";
}

// Waits until the run's standard output holds `text` or the run has ended; false when it ended
// without it.
bool waitForOutput(const ProgramRun& run, const std::string& text) {
  for (;;) {
    if (run.stdoutText().find(text) != std::string::npos) return true;
    // ended, and left for finishProgram to reap (waitpid takes no WNOWAIT)
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when no child has changed state, but then leaves si_pid
    // at 0, so the pid comparison is what shows the run has ended.
    if (::waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == run.pid)
      return run.stdoutText().find(text) != std::string::npos;
    ::usleep(5000);
  }
}

// A mosaic of the widest wall, stopped by a signal while it reads its grid model, leaves no file:
// the model never had a name in the folder.
TEST(Faults, AStoppedMosaicLeavesNothingBehind) {
  for (int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    testing::TempDir out;
    Folder f;
    // A picture of 60 x 40 pixels, all one colour.
    testing::writePng8(f.dir.path() / "wall.png", 60, 40, std::vector<testing::Rgba8>(60 * 40, {200, 30, 30, 255}));
    f.prefs["mosaic"] = true;
    f.prefs["parts"] = {"3023"};
    f.prefs["image"] = (f.dir.path() / "wall.png").string();
    // 300 is the highest base_size the limits accept, so this is the widest wall.
    f.prefs["base_size"] = 300;
    const auto before = testing::fileNames(f.dir.path());
    ProgramRun run = startProgram({engine(), f.prefs.dump()}, out.path(), "mosaic");
    // the grid model is written before the import begins
    ASSERT_TRUE(waitForOutput(run, "Parsing .obj file\n")) << run.stderrText();
    // While the run is reading its model, the folder holds exactly the names it held before the
    // run started.
    EXPECT_EQ(testing::fileNames(f.dir.path()), before) << "while the run reads its model";
    ::kill(run.pid, signal);
    finishProgram(run);
    // Status -1 is what the test expects for a run ended by the signal, not by an exit call.
    EXPECT_EQ(run.status, -1) << "the signal ended the run";
    EXPECT_EQ(testing::fileNames(f.dir.path()), before);
  }
}

TEST(Faults, PreferencesInAFileNamedByTheArgument) {
  testing::TempDir out;
  Folder f;
  const std::string prefsFile = f.file("prefs.json", f.prefs.dump());
  const std::string estimator = testing::assetDir() + "KelvaroEstimator";
  // The estimator's own keys, a smaller set than the engine's preferences.
  const nlohmann::json estimate = {{"color", false},     {"SNOT", false},
                                   {"format", "obj"},    {"active", 10},
                                   {"dim", 30},          {"path", (f.dir.path() / "box.obj").string()},
                                   {"obj_scale", false}, {"obj_scale_factor", 1}};
  const std::string estimateFile = f.file("estimate.json", estimate.dump());
  struct Case {
    std::string program, arg;
    int status;
    std::string out, err;  // what standard output ends with, what standard error holds
  } cases[] = {
      {engine(), "@" + prefsFile, 0, "(8965429)", ""},
      {engine(), "@" + (f.dir.path() / "gone.json").string(), 1, "",
       "Could not read generation preferences: open " + (f.dir.path() / "gone.json").string() +
           ": No such file or directory"},
      {estimator, "@" + estimateFile, 0, ",", ""},
      {estimator, "@" + f.dir.path().string(), 2, "",
       "Could not read the estimator preferences: open " + f.dir.path().string() + ": it is a folder"},
  };
  int k = 0;
  for (const auto& c : cases) {
    // k gives each run a name of its own in the output folder.
    ProgramRun run = startProgram({c.program, c.arg}, out.path(), std::to_string(k++));
    finishProgram(run);
    EXPECT_EQ(run.status, c.status) << c.arg << "\n" << run.stderrText();
    if (c.status == 0) {
      EXPECT_THAT(run.stdoutText(), HasSubstr(c.out)) << c.arg;
    } else {
      // A failed read of the preferences prints nothing to standard output; the message goes to
      // standard error.
      EXPECT_EQ(run.stdoutText(), "") << c.arg;
      EXPECT_THAT(run.stderrText(), HasSubstr(c.err)) << c.arg;
    }
  }
}

}  // namespace
}  // namespace kelvaro
