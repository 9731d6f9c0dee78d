/*
 * Tests the engine's small helpers against fixed tables and reference forms. intRound is compared
 * with a form built on fmod, and roundHalfAway with std::round. Number and date formatting,
 * quarter turns of point lists and random draws are also covered. The file tests write real bytes
 * into a testing::TempDir. readAllLines drives LineReader and refusal drives readWholeFile, so
 * each case is compared with splitLines on the same text or with an expected message.
 */
#include "engine/base/helpers.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/clock.h"
#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/lines.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

TEST(IntRound, FollowsTheEnginesRoundingRule) {
  struct Case {
    double x;
    std::int64_t want;
  } cases[] = {
      {0.49999999999999994, 0},
      {0.5, 1},
      {1.5, 2},
      {2.5, 3},
      {2.4999, 2},
      {-0.4, 0},
      {-0.5, 0},
      {-1.5, -1},
      {-2.5, -2},
      {-2.7, -2},
      {100.6, 101},
      {7.9999999, 7},
      {511.74921327834824, 511},
      {0, 0},
      {3, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(intRound(c.x), c.want) << formatNumber(c.x);
}

// The rule as first written, on the remainder of fmod: the fast form must agree everywhere.
std::int64_t intRoundByFmod(double x) {
  // fmod keeps the sign of x. For x < 0 the remainder lies in (-1, 0], always below 0.5, so x - m
  // cuts toward zero: -2.7 gives m = -0.7 and t = -2. For x >= 0 a remainder of 0.5 or more steps
  // up: 2.5 gives 3.5 - 0.5 = 3.
  const double m = std::fmod(x, 1.0);
  const double t = m < 0.5 ? x - m : (x + 1) - m;
  return static_cast<std::int64_t>(t);
}

TEST(IntRound, AgreesWithTheRemainderFormAcrossMagnitudes) {
  std::vector<double> xs;
  // The scales run from thousandths up to just under 2^53, where doubles keep few or no fraction
  // bits, so the two forms meet both fine fractions and whole-only values.
  for (double scale : {1e-3, 0.7, 1.0, 3.0, 250.0, 12345.678, 4.5e6, 1e12, 4.5e15, 9e15})
    for (int k = -400; k <= 400; ++k) xs.push_back(scale * k / 37.0);
  // Each half k + 0.5 and each whole k, with the neighbouring double on either side, puts a value
  // exactly at and just beside the 0.5 step.
  for (int k = -2000; k <= 2000; ++k) {
    const double half = k + 0.5;
    for (double x : {half, std::nextafter(half, -1e300), std::nextafter(half, 1e300), static_cast<double>(k),
                     std::nextafter(static_cast<double>(k), -1e300), std::nextafter(static_cast<double>(k), 1e300)})
      xs.push_back(x);
  }
  // 4503599627370495.5 is 2^52 - 0.5, a half just below the point where doubles stop holding
  // halves, so x + 1 in the fmod form is itself rounded. 4503599627370497.0 lies past 2^52, where
  // every double is whole.
  for (double x : {-0.0, 0.0, 0.5, -0.5, 4503599627370495.5, -4503599627370495.5, 4503599627370497.0}) xs.push_back(x);
  // ASSERT stops the loop at the first mismatch instead of reporting thousands of failures.
  for (double x : xs) ASSERT_EQ(intRound(x), intRoundByFmod(x)) << formatNumber(x);
}

// roundHalfAway is std::round bit for bit, signed zeros, NaN and infinities included.
TEST(RoundHalfAway, IsTheLibraryRoundBitForBit) {
  // 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it rounds to 1.0 in double
  // arithmetic, so a form that adds a half and floors would give the wrong result for it.
  std::vector<double> xs = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            1.5,
                            -1.5,
                            2.5,
                            -2.5,
                            4503599627370495.5,
                            -4503599627370495.5,
                            9007199254740993.0,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::denorm_min(),
                            -0.3};
  for (double scale : {1e-3, 0.7, 3.0, 250.0, 12345.678, 4.5e6, 1e12, 4.5e15})
    for (int k = -400; k <= 400; ++k) xs.push_back(scale * k / 37.0);
  for (int k = -2000; k <= 2000; ++k) {
    const double half = k + 0.5;
    xs.push_back(half);
    xs.push_back(std::nextafter(half, -1e300));
    xs.push_back(std::nextafter(half, 1e300));
  }
  for (double x : xs) {
    const double a = roundHalfAway(x), b = std::round(x);
    // The sign bit is compared apart because == treats -0.0 and 0.0 as equal; -0.3 must round to
    // -0.0, as std::round gives.
    ASSERT_EQ(std::signbit(a), std::signbit(b)) << formatNumber(x);
    ASSERT_EQ(a, b) << formatNumber(x);
  }
  // NaN never equals itself, so it is checked with isnan outside the loop.
  EXPECT_TRUE(std::isnan(roundHalfAway(std::numeric_limits<double>::quiet_NaN())));
}

TEST(FormatNumber, PrintsShortestRoundTripForms) {
  struct Case {
    double x;
    const char* want;
  } cases[] = {
      {30, "30"},
      {-0.0, "-0"},
      {29.999999999999996, "29.999999999999996"},
      {1e6, "1e+06"},
      {2.5e-05, "2.5e-05"},
      {0.0001, "0.0001"},
      {123456.7, "123456.7"},
      {999999, "999999"},
      {1234567, "1.234567e+06"},
      {0.5019607843137255, "0.5019607843137255"},
      {-90, "-90"},
      {1e21, "1e+21"},
      {1.5e-300, "1.5e-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {0.6666666666666666, "0.6666666666666666"},
      {18.054, "18.054"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.x), c.want);
  EXPECT_EQ(formatNumber(42), "42");
  EXPECT_EQ(formatNumber(-7), "-7");
  EXPECT_EQ(formatBool(true), "true");
  EXPECT_EQ(formatBool(false), "false");
}

// The second member n counts the coordinates in use, so a three-coordinate point leaves the fourth
// at 0.
Pt pt3(int x, int y, int z) { return Pt{{x, y, z, 0}, 3}; }
Pt pt4(int x, int y, int z, int w) { return Pt{{x, y, z, w}, 4}; }

TEST(Rotate90, TurnsPointsAQuarterAboutTheVerticalAxis) {
  // A quarter turn maps (x, y, z) to (-z, y, x): (1, 0, 2) becomes (-2, 0, 1), and y and any
  // fourth coordinate stay put, as (1, 2, 3, 7) becomes (-3, 2, 1, 7).
  EXPECT_EQ(rotate90({pt3(1, 0, 2)}), PointList{pt3(-2, 0, 1)});
  EXPECT_EQ(rotate90({pt4(1, 2, 3, 7)}), PointList{pt4(-3, 2, 1, 7)});
  // A point with n = 2 is neither form; it is kept in the result, with n set to 0, so the list
  // keeps its length.
  Pt malformed{{1, 2, 0, 0}, 2};
  PointList r = rotate90({malformed});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].n, 0);
  EXPECT_TRUE(rotate90({}).empty());
  // four quarter turns bring every point back
  PointList p{pt3(1, 0, 2), pt4(-3, 5, 4, 9)};
  EXPECT_EQ(rotate90(rotate90(rotate90(rotate90(p)))), p);
}

TEST(Rotate90f, NegatesZeroToMinusZero) {
  // Negating the third coordinate 0.0 gives -0.0 in the new x, which only signbit can tell from 0.
  auto r = rotate90f({PtF{{1.0, 2.0, 0.0}}});
  ASSERT_EQ(r[0].v.size(), 3u);
  EXPECT_TRUE(std::signbit(r[0].v[0]));
  EXPECT_EQ(r[0].v[2], 1.0);
}

TEST(RandBetween, MakesExactlyOneDrawPerCall) {
  // ScriptedRandom hands out the listed ints in order and counts the draws. randBetween(3, 3) must
  // still use up the 5, so the next call gets the 2, which for [0, 9] comes back as 2.
  ScriptedRandom rng;
  rng.ints = {5, 2};
  EXPECT_EQ(randBetween(rng, 3, 3), 3);
  EXPECT_EQ(rng.intDraws, 1u);
  EXPECT_EQ(randBetween(rng, 0, 9), 2);
  EXPECT_EQ(rng.intDraws, 2u);
  // A seeded MtRandom gives the same draws on every run, and 1000 of them check that both ends of
  // a range that crosses zero are inclusive bounds.
  MtRandom mt(100);
  for (int i = 0; i < 1000; ++i) {
    auto v = randBetween(mt, -2, 4);
    EXPECT_GE(v, -2);
    EXPECT_LE(v, 4);
  }
}

TEST(MtRandom, IsReproducibleFromItsSeed) {
  MtRandom a(100), b(100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.uniformInt(1000), b.uniformInt(1000));
  double d = a.uniformDouble();
  EXPECT_GE(d, 0.0);
  EXPECT_LT(d, 1.0);
}

TEST(Membership, FindsAWholePartNumberOnly) {
  // Only whole strings match, so "302" is not found although it begins "3024".
  EXPECT_TRUE(contains({"3024", "3070b"}, "3070b"));
  EXPECT_FALSE(contains({"3024"}, "302"));
}

TEST(Distance, IsTheStraightLineBetweenTwoPoints) {
  double p[3] = {0, 0, 0}, q[3] = {3, 4, 12};
  // The sides 3, 4 and 12 give sqrt(9 + 16 + 144) = 13 exactly, so == on doubles is sound here.
  EXPECT_EQ(distBetween(p, q), 13.0);
}

TEST(DateForms, MatchTheEnginesFormats) {
  LocalTime t = testing::fixedLocalTime();  // Sat 2026-04-04 14:05:09 UTC
  EXPECT_EQ(formatRfc1123(t), "Sat, 04 Apr 2026 14:05:09 UTC");
  EXPECT_EQ(formatHeaderDate(t), "Sat, Apr 04, 2026");
  EXPECT_EQ(formatHeaderTime(t), "14:05:09 UTC");
  EXPECT_EQ(formatDotTime(t), "14.05.09");
  EXPECT_EQ(formatLogStamp(t), "2026/04/04 14:05:09");
  using std::chrono::milliseconds;
  // Milliseconds round to the nearest second with 500 going up (499 gives 0s, 500 gives 1s). 59.6
  // s rounds to 60 s before the split into units, so it prints 1m0s, not 60s. Once a higher unit
  // shows, the lower ones always follow (1h0m0s).
  struct Case {
    long long ms;
    const char* want;
  } cases[] = {{0, "0s"},        {499, "0s"},           {500, "1s"},           {59'000, "59s"}, {59'600, "1m0s"},
               {60'000, "1m0s"}, {3'605'000, "1h0m5s"}, {3'600'000, "1h0m0s"}, {61'000, "1m1s"}};
  for (const auto& c : cases) EXPECT_EQ(formatElapsed(milliseconds(c.ms)), c.want) << c.ms;
}

// Binary mode writes the bytes as given, so CR LF stays two bytes. A failed ASSERT_NE only returns
// from this helper; the calling test goes on.
void writeBytes(const std::filesystem::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// every line a LineReader gives for the file; `lineNumber` gets the reader's count at the end
std::vector<std::string> readAllLines(const std::filesystem::path& path, long* lineNumber = nullptr) {
  LineReader r(path);
  EXPECT_TRUE(r.isOpen()) << path;
  std::string line;
  std::vector<std::string> got;
  while (r.next(line)) got.push_back(line);
  // The count is read after next has returned false, so it covers every line the reader gave.
  if (lineNumber) *lineNumber = r.lineNumber();
  return got;
}

TEST(LineReading, ReadsEveryLineWholeWhateverItsLength) {
  // CR LF, LF and a lone CR each end a line. A final line end adds no empty line ("a\n" gives one
  // line), but an end straight after another end makes an empty line.
  EXPECT_EQ(splitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(splitLines("a\n"), (std::vector<std::string>{"a"}));
  // a carriage return alone ends a line too, as older programs write them
  EXPECT_EQ(splitLines("a\rb\r\rc\r"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(splitLines("a\r\n\rb\n\r"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(splitLines("\xEF\xBB\xBF"
                       "a\n"),
            (std::vector<std::string>{"a"}));  // the byte-order mark
  // 70000 bytes is just past one 64 KiB block of the file reader, and 1 << 20 spans sixteen of
  // them, so lines must be joined across reads.
  const std::string longLine(70000, 'x'), longer(1 << 20, 'z');
  EXPECT_EQ(splitLines("a\n" + longLine + "\nb"), (std::vector<std::string>{"a", longLine, "b"}));

  testing::TempDir dir;
  auto path = dir.path() / "f.txt";
  // The file mixes CR LF and LF and its last line has no end, so that last long line must still be
  // given.
  writeBytes(path, longLine + "\r\none\r\ntwo\n" + longer + "\nthree\n" + longLine);
  EXPECT_EQ(readAllLines(path), (std::vector<std::string>{longLine, "one", "two", longer, "three", longLine}));
  LineReader missing(dir.path() / "nope.txt");
  EXPECT_FALSE(missing.isOpen());
  // Only the part "No such file" of the system's error text is checked, not the whole message.
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
  LineReader folder(dir.path());
  EXPECT_FALSE(folder.isOpen());
  EXPECT_EQ(folder.error(), "open " + dir.path().string() + ": is a directory");
}

// The reader cuts lines from blocks of the file: lines and line ends that cross a block's end
// read as they do from memory.
TEST(LineReading, FileReaderMatchesTheRulesAcrossItsReadBlocks) {
  // 64 KiB is the block size the cases assume; each case puts a line end on, or next to, a block
  // boundary.
  const std::size_t block = std::size_t{64} << 10;
  const std::vector<std::string> texts = {
      "",
      "\n",
      "a\n\nb\n",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBFv 1 2 3\r\n",
      std::string(block - 1, 'p') + "\r\nq\r\n",               // CR at a block's end, LF after it
      std::string(block - 2, 'p') + "\r\nq",                   // CR LF ends a block
      std::string(block - 1, 'p') + "\rq\r",                   // a lone CR ends a block
      std::string(block - 1, 'p') + "\r\rq",                   // CR at a block's end, CR after it
      "v 1 2 3\rv 4 5 6\r\rf 1 2 3",                           // CR line ends only
      std::string(block, 'p') + "\nlast line without an end",  // LF starts a block
      "a\n" + std::string(3 * block + 7, 'y') + "\n" + std::string(block, 'y') + "\nz",  // lines of many blocks
      "a\n" + std::string(2 * block, 'y'),  // a long last line without an end
  };
  testing::TempDir dir;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    auto path = dir.path() / ("t" + std::to_string(k) + ".txt");
    writeBytes(path, texts[k]);
    long lines = 0;
    const std::vector<std::string> got = readAllLines(path, &lines);
    // splitLines on the same bytes is the reference. The file reader must keep its rules, the
    // byte-order mark and CR handling included, and its line count must equal the number of lines
    // given.
    EXPECT_EQ(got, splitLines(texts[k])) << "text " << k;
    EXPECT_EQ(lines, static_cast<long>(got.size())) << "text " << k;
  }
}

// what reading the file whole gives, by both readers: "" when it reads, else the message
std::string refusal(const std::filesystem::path& path) {
  // readWholeFile runs first and its result is kept. LineReader then reads to the end, and any
  // FatalError it throws becomes the message.
  std::string whole, error;
  const bool read = readWholeFile(path, whole, &error);
  std::string message;
  try {
    LineReader r(path);
    // A failure to open returns here with its own prefix, before the two readers' results are
    // weighed.
    if (!r.isOpen()) return "cannot open: " + r.error();
    std::string line;
    while (r.next(line)) {
    }
  } catch (const FatalError& e) {
    message = e.what();
  }
  // the whole-file reader takes text and binary alike; only its own refusals must agree
  if (!read && message.empty()) return "readWholeFile alone: " + error;
  // When both readers refuse, only LineReader's message is returned; readWholeFile's own message
  // is checked separately for the special files and the huge file below.
  return message;
}

TEST(LineReading, FilesThatAreNoTextOrNoRegularFileAreRefusedWithTheirName) {
  testing::TempDir dir;
  const std::size_t block = std::size_t{64} << 10;
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // after the path
  } cases[] = {
      {"UTF-16, little-endian with its mark",
       std::string("\xFF\xFEv\0 \0"
                   "1\0",
                   8),
       " line 1: the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
      {"UTF-16, big-endian with its mark", std::string("\xFE\xFF\0v", 4),
       " line 1: the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
      {"UTF-16 without a mark",
       std::string("v\0 \0"
                   "1\0",
                   6),
       " line 1: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
      {"a zero byte in line 3 of a later block", std::string(block + 10, 'a') + "\nb\nc" + std::string(1, '\0'),
       " line 3: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
      {"a zero byte in line 3 of CR line ends", "a\rb\r\nc" + std::string(1, '\0'),
       " line 3: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
      {"a zero byte after a CR LF across two blocks", std::string(block - 1, 'a') + "\r\nb" + std::string(1, '\0'),
       " line 2: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
  };
  for (const Case& c : cases) {
    const auto path = dir.path() / "t.txt";
    writeBytes(path, c.bytes);
    EXPECT_EQ(refusal(path), path.string() + c.message) << c.name;
  }
  // devices and pipes would be read for ever, or block
  const auto pipe = dir.path() / "pipe";
  // The named pipe has no writer; both readers must refuse it by its file type, as they do
  // /dev/zero.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::filesystem::path& special : {std::filesystem::path("/dev/zero"), pipe}) {
    EXPECT_EQ(refusal(special), "open " + special.string() + ": is not a regular file");
    std::string whole, error;
    EXPECT_FALSE(readWholeFile(special, whole, &error));
    EXPECT_EQ(error, "open " + special.string() + ": is not a regular file");
  }
  // a file past the size every reader allows (made sparse: it takes no room on the disk)
  const auto huge = dir.path() / "huge.obj";
  writeBytes(huge, "");
  // Resizing to kMaxFileBytes + 1 puts the file one byte over the limit; the message shows
  // 4294967297 against 4294967296.
  std::filesystem::resize_file(huge, kMaxFileBytes + 1);
  const std::string tooLarge = huge.string() +
                               ": the file is 4294967297 bytes, more than the 4294967296 bytes (4 GiB) a "
                               "file may have";
  EXPECT_EQ(refusal(huge), tooLarge);
  std::string whole, error;
  EXPECT_FALSE(readWholeFile(huge, whole, &error));
  EXPECT_EQ(error, tooLarge);
}

TEST(ProgressClock, AllowsOneLinePerInterval) {
  CaptureConsole out;
  // FixedClock moves only on advance, so the interval is tested at exact times.
  FixedClock clock(std::chrono::system_clock::time_point{}, testing::fixedLocalTime());
  MtRandom rng;
  RunState run(out, clock, rng);
  // At the start no line is due. After 1000 ms still none is, and after 1001 ms one is. A call
  // right after that is refused again, so each line granted starts a new interval.
  EXPECT_FALSE(progressDue(run));
  clock.advance(std::chrono::milliseconds(1000));
  EXPECT_FALSE(progressDue(run));  // more than one second must pass
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(progressDue(run));
  EXPECT_FALSE(progressDue(run));
}

}  // namespace
}  // namespace kelvaro
