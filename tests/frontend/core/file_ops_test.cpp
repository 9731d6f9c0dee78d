/*
 * Tests the file operations on real files inside temporary folders. They cover writing a whole
 * file through a temporary file, reading a whole file up to a size limit, creating a file under a
 * fresh name, moving with and without replacing, finding the next free numbered name, and placing
 * a result under that name. Each test checks the returned FileStatus (its ok flag, an errno code
 * and a message naming the reason and the path) and also what is left on disk, usually as the
 * folder's set of names. Cases that need a second file system use OtherFileSystemDir and are
 * skipped when it cannot provide one.
 */
#include "frontend/core/file_ops.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>

#include <gtest/gtest.h>

#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;
using kelvaro::testing::fileNames;
using kelvaro::testing::readFile;
using kelvaro::testing::TempDir;
using kelvaro::testing::writeFile;

// Masks the mode with 07777, which keeps the permission bits plus setuid, setgid and sticky and
// drops the file-type bits. If stat fails, st stays zeroed and the result is 0.
unsigned permissions(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// An empty folder on a file system other than the one of the temporary folder, when the machine
// has one (a tmpfs on /dev/shm); removed when the object goes away.
class OtherFileSystemDir {
 public:
  // Leaves path_ empty when either stat fails or both folders report the same device id. This
  // keeps the cross-file-system cases from ever running on a single file system.
  OtherFileSystemDir() {
    struct stat tmp {
    }, shm{};
    if (::stat(fs::temp_directory_path().c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        tmp.st_dev == shm.st_dev)
      return;
    std::string tmpl = "/dev/shm/kelvaro-test-XXXXXX";
    // mkdtemp rewrites the X's in place with a unique suffix and creates the folder. On failure it
    // returns null and path_ stays empty.
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~OtherFileSystemDir() {
    std::error_code ec;
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool exists() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The second write replaces a file whose mode was set to 0640 and must keep that mode. The empty
// write must still produce a zero-length file, and ending with a single name in the folder shows
// that no temporary file is left.
TEST(WriteFileSafely, CreatesAndReplacesWholeFilesLeavingNoTemporaryFile) {
  TempDir dir;
  fs::path target = dir.path() / "kconfigs.txt";
  ASSERT_TRUE(writeFileSafely(target, "first\n").ok());
  EXPECT_EQ(readFile(target), "first\n");
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(writeFileSafely(target, std::string(100000, 'x')).ok());
  EXPECT_EQ(readFile(target), std::string(100000, 'x'));
  EXPECT_EQ(permissions(target), 0640u) << "a replaced file keeps its permissions";
  ASSERT_TRUE(writeFileSafely(target, "").ok());
  EXPECT_EQ(readFile(target), "");
  EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"kconfigs.txt"});
}

// A file named like a temporary file beside the target already exists. The write must avoid it and
// leave it unchanged, so exactly two files remain.
TEST(WriteFileSafely, LeftoverTemporaryFileOfTheSameNameIsNeitherUsedNorTouched) {
  TempDir dir;
  writeFile(dir.path() / ".kconfigs.txt.tmp", "someone else's");
  ASSERT_TRUE(writeFileSafely(dir.path() / "kconfigs.txt", "new").ok());
  EXPECT_EQ(readFile(dir.path() / ".kconfigs.txt.tmp"), "someone else's");
  EXPECT_EQ(readFile(dir.path() / "kconfigs.txt"), "new");
  EXPECT_EQ(fileNames(dir.path()).size(), 2u);
}

TEST(WriteFileSafely, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryFile) {
  TempDir dir;
  fs::path target = dir.path() / "KelvaroTerrain.obj";
  writeFile(target, "old text");
  // a file size limit makes the write fail half-way, as a full disk would
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, to 4096 bytes, while the write is 1 << 20 bytes, so it stops
  // part-way.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FileStatus s = writeFileSafely(target, std::string(1 << 20, 'v'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code, EFBIG);
  EXPECT_NE(s.error.find("File too large"), std::string::npos) << s.error;
  EXPECT_EQ(readFile(target), "old text");
  EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"KelvaroTerrain.obj"});
}

TEST(WriteFileSafely, FailuresCarryTheirReason) {
  TempDir dir;
  // no such folder: the temporary file cannot be created
  FileStatus missing = writeFileSafely(dir.path() / "no" / "file.txt", "x");
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
  // the target is a folder with content: the rename fails and the folder is kept
  fs::create_directory(dir.path() / "taken");
  writeFile(dir.path() / "taken" / "inside", "kept");
  // Renaming a file onto a non-empty folder fails. The message must name the target, and the
  // folder with its content must survive with no temporary file beside it.
  FileStatus folder = writeFileSafely(dir.path() / "taken", "x");
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.error.find("taken"), std::string::npos) << folder.error;
  EXPECT_EQ(readFile(dir.path() / "taken" / "inside"), "kept");
  EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"taken"});
}

TEST(ReadWholeFile, TakesARegularFileWithinTheLimitWholeAndRefusesAnythingElse) {
  TempDir dir;
  const std::string bytes("0 a\r\n\0\xff\rb\n1 x", 16);
  writeFile(dir.path() / "at the limit", bytes);
  writeFile(dir.path() / "one past", bytes + "z");
  // read starts non-empty so the test shows that success replaces it and that every failure leaves
  // it empty.
  std::string read = "stale";
  // The limit equals the file's own size, so a file exactly at the limit is read whole, while the
  // copy with one extra byte must fail.
  ASSERT_TRUE(readWholeFile(dir.path() / "at the limit", read, bytes.size()).ok());
  EXPECT_EQ(read, bytes);
  struct Case {
    fs::path file;
    int code;
    const char* reason;
  };
  // The cases are one byte over the limit, a device file, a folder and a missing name. Each gets
  // its own code, and each message must hold both the reason and the path.
  for (const Case& c :
       {Case{dir.path() / "one past", EFBIG, "the file is 17 bytes, more than the 16 bytes"},
        Case{"/dev/null", EINVAL, "it is not a regular file"}, Case{dir.path(), EISDIR, "Is a directory"},
        Case{dir.path() / "none", ENOENT, "No such file or directory"}}) {
    SCOPED_TRACE(c.file.string());
    read = "stale";
    FileStatus s = readWholeFile(c.file, read, bytes.size());
    EXPECT_EQ(s.code, c.code);
    EXPECT_NE(s.error.find(c.reason), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(c.file.string()), std::string::npos) << s.error;
    EXPECT_EQ(read, "");
  }
}

// The file with the plain name must stay untouched. Each call instead creates a new file named
// with the stem, a hyphen and the extension, so two calls give two different files.
TEST(WriteExclusiveFile, NeverOpensAnExistingFile) {
  TempDir dir;
  writeFile(dir.path() / "kmodel143000.txt", "user file");
  fs::path first, second;
  ASSERT_TRUE(writeExclusiveFile(dir.path(), "kmodel143000", ".txt", "a", first).ok());
  ASSERT_TRUE(writeExclusiveFile(dir.path(), "kmodel143000", ".txt", "b", second).ok());
  EXPECT_EQ(readFile(dir.path() / "kmodel143000.txt"), "user file");
  EXPECT_NE(first, second);
  EXPECT_EQ(readFile(first), "a");
  EXPECT_EQ(readFile(second), "b");
  EXPECT_EQ(first.extension(), ".txt");
  EXPECT_EQ(first.filename().string().rfind("kmodel143000-", 0), 0u);
}

// Each case writes a fresh source with mode 0604. It then checks that the target holds the content
// with that mode, that the source is gone and that only the target is left in the folder.
// Cross-file-system cases are skipped one by one, so the same-file-system ones still run before
// the final skip.
TEST(MoveReplacing, WithinAndAcrossFileSystems) {
  TempDir dir;
  OtherFileSystemDir other;
  struct Case {
    const char* name;
    bool acrossFileSystems;
    bool targetExists;
  };
  for (Case c : {Case{"same, new target", false, false}, Case{"same, replaced target", false, true},
                 Case{"across, new target", true, false}, Case{"across, replaced target", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.acrossFileSystems && !other.exists()) continue;
    fs::path from = (c.acrossFileSystems ? other.path() : dir.path()) / "working.ldr";
    fs::path to = dir.path() / "saved.ldr";
    writeFile(from, "model");
    ::chmod(from.c_str(), 0604);
    // Removes the target that the previous iteration's move left behind, so the "new target" cases
    // really start without one.
    fs::remove(to);
    if (c.targetExists) writeFile(to, "old");
    ASSERT_TRUE(moveReplacing(from, to).ok());
    EXPECT_EQ(readFile(to), "model");
    EXPECT_EQ(permissions(to), 0604u);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"saved.ldr"});
  }
  if (!other.exists()) GTEST_SKIP() << "no second file system for the cross-file-system cases";
}

TEST(MoveReplacing, FailureKeepsSourceAndTarget) {
  TempDir dir;
  writeFile(dir.path() / "saved.ldr", "old");
  FileStatus s = moveReplacing(dir.path() / "missing.ldr", dir.path() / "saved.ldr");
  EXPECT_EQ(s.code, ENOENT);
  EXPECT_NE(s.error.find("missing.ldr"), std::string::npos) << s.error;
  EXPECT_EQ(readFile(dir.path() / "saved.ldr"), "old");
  // into a folder that does not exist: the source stays
  writeFile(dir.path() / "working.ldr", "model");
  EXPECT_FALSE(moveReplacing(dir.path() / "working.ldr", dir.path() / "no" / "saved.ldr").ok());
  EXPECT_EQ(readFile(dir.path() / "working.ldr"), "model");
}

// The target is a non-empty folder, so the move across file systems must fail. The source must
// stay and no temporary copy may remain beside the target.
TEST(MoveReplacing, CrossFileSystemFailureKeepsTheSourceAndLeavesNoTemporaryFile) {
  OtherFileSystemDir other;
  if (!other.exists()) GTEST_SKIP() << "no second file system";
  TempDir dir;
  fs::path from = other.path() / "working.ldr";
  writeFile(from, "model");
  fs::create_directory(dir.path() / "saved.ldr");
  writeFile(dir.path() / "saved.ldr" / "inside", "kept");
  EXPECT_FALSE(moveReplacing(from, dir.path() / "saved.ldr").ok());
  EXPECT_EQ(readFile(from), "model");
  EXPECT_EQ(fileNames(dir.path()), std::set<std::string>{"saved.ldr"});
}

// The no-replace move by renameat2, by the link fallback, and across file systems.
TEST(MoveNoReplace, MovesOnlyOntoAFreeName) {
  TempDir dir;
  OtherFileSystemDir other;
  struct Case {
    const char* name;
    FileStatus (*move)(const fs::path&, const fs::path&);
    bool acrossFileSystems;
  };
  // Each move function is first aimed at the taken name, which must be refused with EEXIST and
  // leave both files as they were. It is then aimed at the free name, where it must succeed.
  for (Case c : {Case{"rename", moveNoReplace, false}, Case{"link", detail::moveNoReplaceByLink, false},
                 Case{"across", moveNoReplace, true}}) {
    SCOPED_TRACE(c.name);
    if (c.acrossFileSystems && !other.exists()) continue;
    fs::path from = (c.acrossFileSystems ? other.path() : dir.path()) / "working.ldr";
    fs::path free = dir.path() / "cat.ldr";
    fs::path taken = dir.path() / "cat1.ldr";
    // The previous iteration moved its source onto this name, so it is freed again here.
    fs::remove(free);
    writeFile(taken, "user's");
    writeFile(from, "model");

    FileStatus refused = c.move(from, taken);
    EXPECT_EQ(refused.code, EEXIST);
    EXPECT_NE(refused.error.find("already exists"), std::string::npos) << refused.error;
    EXPECT_EQ(readFile(taken), "user's");
    EXPECT_EQ(readFile(from), "model");

    ASSERT_TRUE(c.move(from, free).ok());
    EXPECT_EQ(readFile(free), "model");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(fileNames(dir.path()), (std::set<std::string>{"cat.ldr", "cat1.ldr"}));
  }
  if (!other.exists()) GTEST_SKIP() << "no second file system for the cross-file-system case";
}

TEST(MoveNoReplace, MissingSourceReportsItsReason) {
  TempDir dir;
  FileStatus s = moveNoReplace(dir.path() / "gone.ldr", dir.path() / "cat.ldr");
  EXPECT_EQ(s.code, ENOENT);
  EXPECT_NE(s.error.find("gone.ldr"), std::string::npos) << s.error;
}

// The plain name is used whenever it is free; otherwise numbering starts at 1 and fills the
// smallest gap. For example, with car.ldr and car2.ldr taken, the answer is car1.ldr. A different
// extension, different letter case or a zero-padded number does not count as taken.
TEST(NextFreeName, PlainNameThenSmallestFreeNumber) {
  struct Case {
    std::vector<std::string> existing;
    std::string expected;
  };
  for (const Case& c : {Case{{}, "car.ldr"}, Case{{"car.ldr"}, "car1.ldr"}, Case{{"car.ldr", "car1.ldr"}, "car2.ldr"},
                        Case{{"car.ldr", "car2.ldr"}, "car1.ldr"}, Case{{"car1.ldr"}, "car.ldr"},
                        Case{{"car.png", "car.LDR", "car01.ldr"}, "car.ldr"}}) {
    TempDir dir;
    for (const std::string& n : c.existing) writeFile(dir.path() / n, "");
    EXPECT_EQ(nextFreeName(dir.path(), "car", ".ldr"), dir.path() / c.expected);
  }
  TempDir dir;
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "car.ldr");
  fs::create_directory(dir.path() / "car1.ldr");
  EXPECT_EQ(nextFreeNumber(dir.path(), "car", ".ldr"), 2) << "a dangling link and a folder are taken names";
  // With an empty folder, numberedName gives a bare relative name made of stem, number and
  // extension.
  EXPECT_EQ(numberedName("", "car", ".ldr", 3), fs::path("car3.ldr"));
}

// Since cat.ldr and cat1.ldr are taken, the result must land on cat2.ldr and report number 2, with
// neither existing file replaced.
TEST(PlaceResult, TakesTheNextFreeNumberAndNeverReplacesAFile) {
  TempDir dir;
  fs::path photos = dir.path() / "photos";
  fs::create_directory(photos);
  writeFile(photos / "cat.ldr", "first");
  writeFile(photos / "cat1.ldr", "second");
  writeFile(dir.path() / "working.ldr", "mosaic");
  PlacedFile placed = placeResult(dir.path() / "working.ldr", photos, "cat", ".ldr");
  ASSERT_TRUE(placed.status.ok()) << placed.status.error;
  EXPECT_EQ(placed.path, photos / "cat2.ldr");
  EXPECT_EQ(placed.number, 2);
  EXPECT_EQ(readFile(photos / "cat.ldr"), "first");
  EXPECT_EQ(readFile(photos / "cat1.ldr"), "second");
  EXPECT_EQ(readFile(photos / "cat2.ldr"), "mosaic");
  EXPECT_FALSE(fs::exists(dir.path() / "working.ldr"));
}

TEST(PlaceResult, NameTakenBetweenTheCheckAndTheMoveGoesToTheNextNumber) {
  TempDir dir;
  writeFile(dir.path() / "working.ldr", "mosaic");
  // the check finds the plain name free; another program then takes it
  fs::path checked = nextFreeName(dir.path(), "cat", ".ldr");
  ASSERT_EQ(checked, dir.path() / "cat.ldr");
  writeFile(checked, "other program");
  EXPECT_EQ(moveNoReplace(dir.path() / "working.ldr", checked).code, EEXIST);
  // Although nextFreeName had offered cat.ldr, placeResult must end on cat1.ldr and leave the
  // other program's file as it is.
  PlacedFile placed = placeResult(dir.path() / "working.ldr", dir.path(), "cat", ".ldr");
  ASSERT_TRUE(placed.status.ok()) << placed.status.error;
  EXPECT_EQ(placed.path, dir.path() / "cat1.ldr");
  EXPECT_EQ(readFile(checked), "other program");
  EXPECT_EQ(readFile(placed.path), "mosaic");
}

// Only cat.ldr and cat1.ldr may remain afterwards, so no temporary copy from the cross-file-system
// move is left in the target folder.
TEST(PlaceResult, AcrossFileSystemsCopiesOnceAndRemovesTheSource) {
  OtherFileSystemDir other;
  if (!other.exists()) GTEST_SKIP() << "no second file system";
  TempDir dir;
  writeFile(dir.path() / "cat.ldr", "first");
  writeFile(other.path() / "working.ldr", "mosaic");
  PlacedFile placed = placeResult(other.path() / "working.ldr", dir.path(), "cat", ".ldr");
  ASSERT_TRUE(placed.status.ok()) << placed.status.error;
  EXPECT_EQ(placed.path, dir.path() / "cat1.ldr");
  EXPECT_EQ(readFile(placed.path), "mosaic");
  EXPECT_EQ(readFile(dir.path() / "cat.ldr"), "first");
  EXPECT_FALSE(fs::exists(other.path() / "working.ldr"));
  EXPECT_EQ(fileNames(dir.path()), (std::set<std::string>{"cat.ldr", "cat1.ldr"}));
}

TEST(PlaceResult, FailureKeepsTheSource) {
  TempDir dir;
  writeFile(dir.path() / "working.ldr", "mosaic");
  // The destination folder does not exist, so the result carries ENOENT and an empty path, and the
  // source must stay where it was.
  PlacedFile placed = placeResult(dir.path() / "working.ldr", dir.path() / "gone", "cat", ".ldr");
  EXPECT_FALSE(placed.status.ok());
  EXPECT_EQ(placed.status.code, ENOENT);
  EXPECT_TRUE(placed.path.empty());
  EXPECT_EQ(readFile(dir.path() / "working.ldr"), "mosaic");
}

}  // namespace
}  // namespace kelvaro::frontend
