/*
 * Builds the text of the converter's two LDraw models and stores them. appendBlockLine and
 * appendSubFile assemble the separated model, and appendConnectedModel writes one part line per
 * piece through appendPartLine. writeResultPair takes both finished texts, writes each to a
 * temporary file in the folder, then moves the pair under the first number free for both names,
 * undoing the first move when the second fails.
 */
#include "frontend/tools/core/minecraft_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>

#include "frontend/core/file_ops.h"
#include "frontend/tools/core/minecraft_region.h"

namespace kelvaro::frontend {

namespace {

constexpr std::string_view unturnedMatrix = "1 0 0 0 1 0 0 0 1";
constexpr std::string_view turnedMatrix = "0 0 -1 0 1 0 1 0 0";
constexpr std::string_view roundPlatePart = "33291";
constexpr std::string_view roundPlateMatrix =
    "-0.707107 0.000000 -0.707107 0.000000 1.000000 0.000000 0.707107 0.000000 -0.707107";

void appendWhole(std::string& out, long long v) {
  // 24 bytes hold any long long in decimal (at most 20 characters with the sign), so to_chars
  // cannot run short.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// "1 <colour> <x> <y> <z> <matrix> <part>.dat"; `pointZero` writes x and z as "<n>.0"
void appendPartLine(std::string& out, std::string_view colour, long long x, long long y, long long z, bool pointZero,
                    std::string_view matrix, std::string_view part) {
  out += "1 ";
  out += colour;
  out += ' ';
  appendWhole(out, x);
  out += pointZero ? ".0 " : " ";
  appendWhole(out, y);
  out += ' ';
  appendWhole(out, z);
  out += pointZero ? ".0 " : " ";
  out += matrix;
  out += ' ';
  out += part;
  out += ".dat\n";
}

}  // namespace

void appendBlockLine(std::string& out, int x, int layer, int z, long long yStart, std::string_view name) {
  out += "1 4 ";
  appendWhole(out, 40LL * x);
  out += ' ';
  // Blocks are 40 units apart and LDraw's y axis points down, so higher layers get smaller y:
  // layer 70 with yStart 64 gives -240.
  appendWhole(out, -40 * (layer - yStart));
  out += ' ';
  appendWhole(out, 40LL * z);
  out += " 1 0 0 0 1 0 0 0 1 ";
  out += name;
  out += ".ldr\n";
}

void appendSubFile(std::string& out, std::string_view name, std::string_view copiedLines) {
  out += "\n0 FILE ";
  out += name;
  out += ".ldr\n";
  out += copiedLines;
}

long long appendConnectedModel(std::string& out, const WorldPieces& pieces, long long yShift, const TextIds& parts,
                               const TextIds& colours) {
  long long lines = 0;
  for (const PieceCell& c : pieces.cells()) {
    // Emptied cells are skipped and not counted, so the returned count matches the lines written.
    if (c.emptied) continue;
    const std::string& part = parts.text(c.part);
    appendPartLine(out, colours.text(c.colour), c.x, c.y + yShift, c.z, false,
                   part == roundPlatePart ? roundPlateMatrix : turnedMatrix, part);
    ++lines;
  }
  for (const MergedPart& m : pieces.merged()) {
    appendPartLine(out, colours.text(m.colour), m.x, m.y + yShift, m.z, true,
                   m.unturned ? unturnedMatrix : turnedMatrix, parts.text(m.part));
    ++lines;
  }
  return lines;
}

ResultPair writeResultPair(const std::filesystem::path& folder, std::string_view separated,
                           std::string_view connected) {
  namespace fs = std::filesystem;
  auto cannot = [](const FileStatus& s) { return MinecraftError("The models cannot be written: " + s.error + "."); };
  // Stem and extension are split at the last point: "Chunk Separated.mpd" gives "Chunk Separated"
  // and ".mpd", which are passed to numberedName.
  const std::string separatedStem(separatedFileName.substr(0, separatedFileName.rfind('.')));
  const std::string connectedStem(connectedFileName.substr(0, connectedFileName.rfind('.')));
  const std::string separatedExt(separatedFileName.substr(separatedFileName.rfind('.')));
  const std::string connectedExt(connectedFileName.substr(connectedFileName.rfind('.')));

  fs::path separatedTemp, connectedTemp;
  if (FileStatus s = writeExclusiveFile(folder, "." + separatedStem, ".tmp", separated, separatedTemp); !s.ok())
    throw cannot(s);
  // If the second temporary file cannot be made, the first is removed so that neither is left
  // behind.
  if (FileStatus s = writeExclusiveFile(folder, "." + connectedStem, ".tmp", connected, connectedTemp); !s.ok()) {
    ::unlink(separatedTemp.c_str());
    throw cannot(s);
  }
  // symlink_status counts a link as taken even when it points nowhere; when the status cannot be
  // read, the name reads as free and moveNoReplace decides.
  auto taken = [](const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
  };
  for (int k = 0; k < std::numeric_limits<int>::max(); ++k) {
    const fs::path sep = numberedName(folder, separatedStem, separatedExt, k);
    const fs::path con = numberedName(folder, connectedStem, connectedExt, k);
    // Both names are checked before either move, so the pair lands under a shared number; a number
    // where either is taken is passed over whole.
    if (taken(sep) || taken(con)) continue;
    FileStatus s = moveNoReplace(separatedTemp, sep);
    // EEXIST here means the name was taken after the check, so the next number is tried with the
    // temporary file still in place.
    if (s.code == EEXIST) continue;
    if (s.ok()) {
      s = moveNoReplace(connectedTemp, con);
      if (s.ok()) return {sep, con, k};
      // the separated model goes back to its temporary name, for the next number or for removal
      ::rename(sep.c_str(), separatedTemp.c_str());
      if (s.code == EEXIST) continue;
    }
    ::unlink(separatedTemp.c_str());
    ::unlink(connectedTemp.c_str());
    throw cannot(s);
  }
  ::unlink(separatedTemp.c_str());
  ::unlink(connectedTemp.c_str());
  throw MinecraftError("The models cannot be written: every numbered name is taken.");
}

}  // namespace kelvaro::frontend
