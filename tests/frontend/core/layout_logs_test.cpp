/*
 * Tests the window layout derived from the screen size, picture scaling, log file names and entry
 * stamps, and the interface log's error entries. layoutFor returns a scale ws, a window width ww,
 * a height hh and a font factor. The font factor is ws times an optional platform factor, for
 * example 0.90112 × 0.73 = 0.6578176. Log names and stamps come from a clock time point in local
 * time.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "frontend/core/layout.h"
#include "frontend/core/logs.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

TEST(Layout, ScaleAndWindowSizeFromTheScreen) {
  Layout big = layoutFor(1920, 1080);
  EXPECT_EQ(big.ws, 1);
  EXPECT_EQ(big.ww, 1920);
  EXPECT_EQ(big.hh, 750);
  EXPECT_EQ(big.headerHeight(), 172);

  Layout small = layoutFor(1366, 768);
  // The header height follows ws: 172 × 0.90112 ≈ 155.
  EXPECT_DOUBLE_EQ(small.ws, 0.90112);
  EXPECT_EQ(small.ww, 1366);
  EXPECT_EQ(small.hh, 676);
  EXPECT_EQ(small.headerHeight(), 155);
  EXPECT_DOUBLE_EQ(small.fontFactor, 0.90112);

  // with the Windows font factor: tile titles of 27 and 24
  EXPECT_EQ(layoutFor(1920, 1080, 0.73).font(37), 27);
  Layout windowsSmall = layoutFor(1366, 768, 0.73);
  EXPECT_DOUBLE_EQ(windowsSmall.fontFactor, 0.6578176);
  EXPECT_EQ(windowsSmall.font(37), 24);
  // font sizes are at least 1
  EXPECT_EQ(layoutFor(100, 10).font(7), 1);
}

TEST(Layout, PictureSizes) {
  // Sizes are truncated, so a target of 44 × 0.7 = 30.8 gives 30. The logo's height is 130 ×
  // 0.90112 ≈ 117.1, giving 117, and its width keeps the 640/146 aspect before the same
  // truncation.
  EXPECT_EQ(pictureSize(64, 64, 44 * 0.7, 1).width, 30);
  EXPECT_EQ(pictureSize(64, 64, 44 * 0.7, 1).height, 30);
  EXPECT_EQ(pictureSize(64, 64, 22 * 0.7, 1).height, 15);
  PictureSize logo = pictureSize(640, 146, 130, 0.90112);
  EXPECT_EQ(logo.height, 117);
  EXPECT_EQ(logo.width, static_cast<int>(0.90112 * 130 * (640.0 / 146)));
}

// The time is built from a local std::tm through mktime, so the expected names hold in any time
// zone. entryStamp adds six-digit microseconds when there are some.
TEST(Logs, NamesCarryTheLocalDateAndTime) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 1;
  tm.tm_hour = 9;
  tm.tm_min = 7;
  tm.tm_sec = 3;
  tm.tm_isdst = -1;
  auto t = Clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(interfaceLogPath("/L", t), "/L/Kelvaro Interface Log 2024-05-01 09.07.03.txt");
  EXPECT_EQ(generationLogPath("/L", t), "/L/Kelvaro Log 2024-05-01 09.07.03.txt");
  EXPECT_EQ(matrixLogPath("/L", t), "/L/Kelvaro Matrix Log 2024-05-01 09.07.03.txt");
  EXPECT_EQ(entryStamp(t), "2024-05-01 09:07:03");
  EXPECT_EQ(entryStamp(t + std::chrono::microseconds(42)), "2024-05-01 09:07:03.000042");
}

TEST(Logs, EntryLayout) {
  auto t = Clock::from_time_t(0);
  std::string stamp = entryStamp(t);
  // An entry starts with two newlines and the stamp, and a nonempty heading gets its own line
  // after a blank one.
  EXPECT_EQ(errorEntry("", t, "note\n"), "\n\n" + stamp + "\nnote\n");
  EXPECT_EQ(errorEntry("Could not read user prefs", t, "note\n"),
            "\n\n" + stamp + "\n\nCould not read user prefs\nnote\n");
}

TEST(Logs, WriteErrorAppendsTheEntryWithTheFailureBeingHandled) {
  testing::TempDir dir;
  InterfaceLog log(dir.path() / "log.txt");
  // With no exception being handled, the entry says so. Inside the catch block, the current
  // exception's message follows the heading.
  log.writeError();
  try {
    throw std::runtime_error("no such picture");
  } catch (...) {
    log.writeError("Disabled image texture due to failure collecting images");
  }
  std::string s = testing::readFile(log.path());
  EXPECT_EQ(s.rfind("\n\n", 0), 0u);
  EXPECT_NE(s.find("No failure was being handled.\n"), std::string::npos);
  EXPECT_NE(s.find("\n\nDisabled image texture due to failure collecting images\nFailure ("), std::string::npos);
  EXPECT_NE(s.find("): no such picture\n"), std::string::npos);
  // an unwritable log loses the entry quietly
  InterfaceLog nowhere(dir.path() / "missing" / "log.txt");
  EXPECT_NO_THROW(nowhere.writeError("x"));
}

}  // namespace
}  // namespace kelvaro::frontend
