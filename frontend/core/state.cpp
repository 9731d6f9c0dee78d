/*
 * Builds the program's folders from a home folder and constructs the run state with its start time
 * and interface log.
 */
#include "frontend/core/state.h"

#include <system_error>

namespace kelvaro::frontend {

std::string Folders::assetText() const {
  std::string s = assets.string();
  // An empty path still gets the separator, giving a text that is the separator alone.
  if (s.empty() || s.back() != std::filesystem::path::preferred_separator)
    s += std::filesystem::path::preferred_separator;
  return s;
}

Folders foldersFor(const std::filesystem::path& home) {
  Folders f;
  std::error_code ec;
  f.assets = std::filesystem::absolute(home, ec).lexically_normal();
  // A home given with a trailing separator normalizes to an empty file name, so "/x/assets/"
  // becomes "/x/assets".
  if (f.assets.has_filename() == false) f.assets = f.assets.parent_path();
  f.logs = f.assets / "Logs";
  // A failure to create the Logs folder is ignored here through the error code.
  std::filesystem::create_directories(f.logs, ec);
  return f;
}

// The members are initialized in declaration order: log uses folders.logs and started, which are
// both set before it.
FrontState::FrontState(Folders f, Catalogs c)
    : folders(std::move(f)),
      started(Clock::now()),
      log(interfaceLogPath(folders.logs, started)),
      catalogs(std::move(c)) {}

}  // namespace kelvaro::frontend
