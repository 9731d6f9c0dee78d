// Files a run makes for others: unseen until complete, then named without replacing anything.
#include "engine/run/result_file.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "support/core_fixtures.h"

namespace kelvaro {
namespace {

using ::testing::HasSubstr;

// both ways of holding the file before it is named: unnamed, and under a hidden name where the
// file system has no unnamed files
const bool kUnnamed[] = {true, false};

void write(ResultFile& f, const std::string& text) {
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f.stream()), text.size());
}

TEST(ResultFile, IsNamedOnlyWhenCompleteAndNeverReplacesAnEntry) {
  for (bool unnamed : kUnnamed) {
    testing::TempDir dir;
    testing::writeText(dir.path() / "r.obj", "another run's");
    std::filesystem::create_directory(dir.path() / "r-1.obj");
    ResultFile f("the model", dir.path(), "r", ".obj", unnamed);
    write(f, "v 0 0 0\n");
    // while it is written, no new name a reader would take
    for (const auto& name : testing::fileNames(dir.path()))
      EXPECT_TRUE(name == "r.obj" || name == "r-1.obj" || name[0] == '.') << name << " " << unnamed;
    const std::string path = f.publish();
    EXPECT_EQ(path, (dir.path() / "r-2.obj").string());
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(testing::readFile(path), "v 0 0 0\n");
    EXPECT_EQ(testing::readFile(dir.path() / "r.obj"), "another run's");
    EXPECT_EQ(testing::fileNames(dir.path()), (std::set<std::string>{"r.obj", "r-1.obj", "r-2.obj"})) << unnamed;
  }
}

TEST(ResultFile, AFileNeverCompletedLeavesNothing) {
  for (bool unnamed : kUnnamed) {
    testing::TempDir dir;
    {
      ResultFile dropped("the model", dir.path(), "r", ".obj", unnamed);
      write(dropped, "v 0 0 0\n");
    }
    EXPECT_TRUE(testing::fileNames(dir.path()).empty()) << unnamed;
    // a write that fails (the file system full) ends the run and discards the file
    ResultFile full("the model", dir.path(), "r", ".obj", unnamed);
    {
      testing::FileSizeLimit limit(4096);
      const std::string block(8192, 'x');
      std::fwrite(block.data(), 1, block.size(), full.stream());
      try {
        full.publish();
        ADD_FAILURE() << "a file past the limit was named";
      } catch (const FatalError& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_THAT(e.what(), HasSubstr("Could not write the model in " + dir.path().string() + ": "));
      }
    }
    EXPECT_TRUE(testing::fileNames(dir.path()).empty()) << unnamed;
  }
}

TEST(ResultFile, AFolderThatTakesNoFileIsNamedInTheMessage) {
  testing::TempDir dir;
  for (bool unnamed : kUnnamed) {
    try {
      ResultFile f("the working file", dir.path() / "gone", "w", ".ldr", unnamed);
      ADD_FAILURE() << "created in a missing folder";
    } catch (const FatalError& e) {
      EXPECT_EQ(std::string(e.what()), "Could not create the working file in " + (dir.path() / "gone").string() + ": " +
                                           std::strerror(ENOENT));
    }
  }
}

}  // namespace
}  // namespace kelvaro
