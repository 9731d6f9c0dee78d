#pragma once
// Mosaic set-up: a picture becomes a flat grid model with texture coordinates, the run's own
// temporary OBJ file, held in memory without a name in any folder ("KelvaroTempObj14.05.09.obj"
// after the run's start time shows only as its descriptor's name), which the run then imports
// and colours like any textured model and drops once imported. The stages are mosaicModeRules
// and mosaicSetup.
//
// The model is laid out on the wall it becomes: one small quad inside every stud x plate cell,
// its corners clear of the cell's edges, all in a plane across the middle of one stud column of
// depth, each quad carrying the texture coordinate of the pixel under its cell's middle. Every
// cell of the wall thus gets points of its own, in that one column, and one colour.
#include <cstdio>
#include <string>

namespace kelvaro {

class Clock;
struct DomainAndGrids;
struct MeshAndPictures;
struct RunOutput;
struct RunState;
struct Settings;

// the start of the temporary model's name
inline const std::string tempMosaicObjName = "KelvaroTempObj";

// The wall a mosaic run builds for a width in studs and a picture's height-to-width ratio:
// whole studs across (the width's fraction dropped) and width x ratio x 15 / 6 plates up (a
// stud is 2.5 plates), a half going to the even neighbour, at least one plate. (A base under the
// picture can make the wall written taller: the result line states that one.)
struct MosaicWall {
  long long studs = 0;
  long long plates = 0;
};
MosaicWall mosaicWall(double width, double aspectRatio);

// Writes the grid model of `wall` for a picture of the given size in pixels to `file`: the
// vertex lines, the texture lines and the quad face lines. False on a write error.
bool writeMosaicObj(std::FILE* file, const MosaicWall& wall, int pictureWidth, int pictureHeight);

// The scale and offsets that put the imported grid model onto its wall in the domain; the run
// driver calls it in place of the scaling of other models.
void mosaicFrame(const MeshAndPictures& mesh, DomainAndGrids& domain);

// The mode rules of a mosaic, the last of the intake (after the values sent are checked): a flat
// picture wall, studs up, coloured by its picture, without hollowing, rotation or extras.
void mosaicModeRules(Settings& s);

// Writes the mosaic's grid model into memory (`tempMosaicObj`), the model the run then imports
// (`tempMosaicObjPath`, the path it is read by, which `modelFile` names).
void mosaicSetup(const Settings& s, const Clock& clock, RunOutput& output);

// A studs-up wall one stud deep holds each column together, but two columns only by a part
// across both. Before the placement passes, the lowest row of each joint between two columns
// whose two cells are of one colour takes a 1 x 2 plate across it (the passes would rather stack
// each column's cells into bricks). A picture whose columns differ in every row leaves joints
// that nothing can cross.
void mosaicBridges(RunState& run);

// After the placement passes: when the wall is still more than one piece, a row of plates is laid
// under its whole width, each column standing on its studs. A joint between two of its plates lies
// only where the columns above it hold together already; where no row can be laid so (the columns
// differ for longer than the longest plate), two rows are, under the whole width both, each joint
// where the columns do not hold crossed by a plate of the other row. Each plate takes the colours
// of the cells right above it: the colour most of them have in which the plate exists, else the
// picture's other colours, the most used first, and the neutral colour only for a plate that
// exists in no colour of the picture; of the ways to lay the rows, the one with the fewest cells
// in another colour than the cell above (its plates ending at the picture's colour boundaries
// wherever the joints allow), then the one with the fewest plates.
void mosaicBase(RunState& run);

// The third field of a mosaic run's result line: the picture's height-to-width ratio, then after a
// "$" the size of the wall the working file holds, "<studs wide> x <plates tall>" ("0.75$40 x 76";
// "0 x 0" for a wall without elements).
std::string mosaicResultText(double aspectRatio, long long studs, long long plates);

}  // namespace kelvaro
