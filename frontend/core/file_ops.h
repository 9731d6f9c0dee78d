#pragma once
// File safety for everything the desktop program writes: whole files are written to an
// exclusively created temporary file beside the target and renamed into place; moves work across
// file systems; result files never replace an existing file and take the next free number.
// Every failure keeps the system's reason, so callers can log the real cause.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::frontend {

// Outcome of a file operation: empty `error` on success; otherwise what could not be done and
// why, and the errno value of the cause (EEXIST when a no-replace target was taken).
struct FileStatus {
  int code = 0;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The largest file the desktop program reads whole (1 GiB): far beyond every LDraw model, material
// file and picture it is given (the engine takes pictures of at most 8192 x 8192 pixels), and small
// enough that a file and what is made of it fit in memory.
inline constexpr std::uint64_t maxReadBytes = std::uint64_t{1} << 30;

// Reads the whole file into `bytes`, unchanged. Only a regular file of at most `limit` bytes is
// read: a pipe or a device could keep the program waiting or reading for ever, so it is refused
// (opened without waiting for a pipe's writer), as is a file that is, or grows while it is read,
// larger than the limit. On failure `bytes` is empty.
FileStatus readWholeFile(const std::filesystem::path& file, std::string& bytes, std::uint64_t limit = maxReadBytes);

// Creates a new file in `folder` that did not exist before (O_EXCL): first "stem + extension",
// then "stem-XXXXXXXX + extension" with random letters while a name is taken. The bytes are
// written, flushed to disk and the file closed; `created` receives its path. On failure nothing
// is left behind. `mode` are the permission bits (before the umask).
FileStatus writeExclusiveFile(const std::filesystem::path& folder, std::string_view stem, std::string_view extension,
                              std::string_view bytes, std::filesystem::path& created, unsigned mode = 0666);

// Replaces (or creates) `target` with `bytes` as one step: an exclusive temporary file beside it
// is written, flushed and closed, then renamed over the target, keeping an existing target's
// permission bits. On any failure the temporary file is removed and the old target is intact.
FileStatus writeFileSafely(const std::filesystem::path& target, std::string_view bytes);

// Moves `from` to `to`, replacing `to`. Across file systems the file is copied to an exclusive
// temporary file beside `to`, renamed over it, and then the source is removed. On failure the
// source is kept and `to` is unchanged. A source that cannot be removed after a completed copy
// stays where it was; the move still counts as done.
FileStatus moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `from` to `to` only if nothing named `to` exists, decided atomically by the file system
// (code EEXIST when it does, and both files stay as they were). Across file systems the file is
// copied to a temporary file beside `to`, which is then moved into place without replacing.
FileStatus moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// "folder/stem.ext" for k == 0, else "folder/stemK.ext" (car.ldr, car1.ldr, car2.ldr, ...).
std::filesystem::path numberedName(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension, int k);

// The smallest k >= 0 whose numbered name names no existing entry (a dangling link counts as
// existing), and that name.
int nextFreeNumber(const std::filesystem::path& folder, std::string_view stem, std::string_view extension);
std::filesystem::path nextFreeName(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension);

// A picked file's path as the tools name their results after it, split at "/" (or at
// backslashes in a path without "/"): the folder path up to and including the last separator,
// that folder's own name (the component before the last; empty at the root) and the file name.
// nullopt for a path without a separator.
struct PickedPath {
  std::string folderPath;
  std::string folderName;
  std::string fileName;
};
std::optional<PickedPath> splitPickedPath(std::string_view path);

struct PlacedFile {
  FileStatus status;
  std::filesystem::path path;  // where the file now is (empty on failure)
  int number = 0;              // k of its numbered name; 0 for the plain name
};

// Moves `from` to the first free numbered name in `folder`, never replacing a file: each name is
// taken with a no-replace move, and a name taken meanwhile by someone else moves on to the next
// number. Across file systems the source is copied once into the folder first. On failure the
// source is kept.
PlacedFile placeResult(const std::filesystem::path& from, const std::filesystem::path& folder, std::string_view stem,
                       std::string_view extension);

// The files one run makes for itself (picture copies, a preferences file): removed by
// removeAll, and at the latest when this goes, whatever happened.
class TemporaryFiles {
 public:
  TemporaryFiles() = default;
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles() { removeAll(); }
  void removeAll();

  std::vector<std::filesystem::path> paths;
};

namespace detail {
// The no-replace move by a hard link and an unlink, for file systems without renameat2's
// RENAME_NOREPLACE; exposed for tests.
FileStatus moveNoReplaceByLink(const std::filesystem::path& from, const std::filesystem::path& to);
}  // namespace detail

}  // namespace kelvaro::frontend
