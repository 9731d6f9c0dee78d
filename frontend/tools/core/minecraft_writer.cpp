#include "frontend/tools/core/minecraft_writer.h"

#include <charconv>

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
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void appendBlockLine(std::string& out, int x, int layer, int z, long long yStart, std::string_view name) {
  out += "1 4 ";
  appendWhole(out, 40LL * x);
  out += ' ';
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
    if (c.emptied) continue;
    const std::string& part = parts.text(c.part);
    out += "1 ";
    out += colours.text(c.colour);
    out += ' ';
    appendWhole(out, c.x);
    out += ' ';
    appendWhole(out, c.y + yShift);
    out += ' ';
    appendWhole(out, c.z);
    out += ' ';
    out += part == roundPlatePart ? roundPlateMatrix : turnedMatrix;
    out += ' ';
    out += part;
    out += ".dat\n";
    ++lines;
  }
  for (const MergedPart& m : pieces.merged()) {
    out += "1 ";
    out += colours.text(m.colour);
    out += ' ';
    appendWhole(out, m.x);
    out += ".0 ";
    appendWhole(out, m.y + yShift);
    out += ' ';
    appendWhole(out, m.z);
    out += ".0 ";
    out += m.unturned ? unturnedMatrix : turnedMatrix;
    out += ' ';
    out += parts.text(m.part);
    out += ".dat\n";
    ++lines;
  }
  return lines;
}

std::filesystem::path writeResultFile(const std::filesystem::path& folder, std::string_view name,
                                      std::string_view text) {
  const std::filesystem::path target = folder / std::string(name);
  if (const FileStatus s = writeFileSafely(target, text); !s.ok())
    throw MinecraftError("The models cannot be written: " + s.error + ".");
  return target;
}

}  // namespace kelvaro::frontend
