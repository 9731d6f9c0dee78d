#pragma once
// The text of LDraw element lines (type 1): the line itself, positions in LDraw units (20 per
// stud, 8 per plate, y pointing down) and the rotation matrices of the placeholders and of the
// 24 orientation codes. The LDraw writer and the landscape objects make every element line here.
#include <array>
#include <string>
#include <string_view>

namespace kelvaro {

// One element line (type 1), appended to `out`: "\n1 <colour><position><matrix> <part>.dat",
// where `position` holds three numbers and `matrix` nine, each after a blank. Every element line
// of the working file is made here: placeholder cells, placed instances and landscape objects.
void appendElementLine(std::string& out, long long colour, std::string_view position, std::string_view matrix,
                       std::string_view part);

// Positions in LDraw units: whole numbers as " x.0 y.0 z.0" (placeholders and placed parts;
// `roundedPosition` rounds by intRound first), or in the shortest number form (" 10 -8.5 30").
std::string wholePosition(long long x, long long y, long long z);
std::string roundedPosition(double x, double y, double z);
std::string exactPosition(double x, double y, double z);
// Nine matrix numbers in the shortest number form, each after a blank.
std::string matrixText(const std::array<double, 9>& m);

// The nine matrix numbers (each after a blank) of a placeholder in a grid and of an orientation
// code; empty for any other grid id or code.
std::string_view placeholderMatrix(int gridId);
std::string_view orientationMatrix(int code);

// The LDraw position of the centre of the top face of cell (x, y, z) of the upward grid, where a
// landscape object stands (LDraw's y points down).
std::array<long long, 3> upwardCellTop(int x, int y, int z);

}  // namespace kelvaro
