#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Cell.h"
#include "core/Level.h"
#include "playfield/GridMapping.h"

namespace tessaroll {

// The level editor's copy, cut, paste and mirror of free bricks, without a toolkit.
//
// Copied bricks travel as text in the level file's own format: the sections of their cells as the
// level writer writes them, so that a paste into a text editor shows what a level file would hold,
// and bricks copied from a level file's text paste as bricks. Pasted text is read by the level
// reader's rules and limits, whatever it holds.

// The sections of the visible bricks of SELECTION, in grid order, a blank line between two, each
// line ending in CR LF; empty when none of them holds a brick.
std::string BricksText(const Level& level, const std::vector<Cell>& selection);

// Why pasted text gave no bricks.
enum class PasteError {
    None,
    TooLarge,  // more than a level file may hold (MaxLevelFileBytes)
    NoBricks,  // no visible brick in a section the reader takes ([1_1] to [25_15])
    NoRoom,    // fewer free cells in the level than bricks to paste
};

// The visible bricks TEXT holds, read as the game reads a level file, in the grid order of their
// sections' names (the order BricksText writes them in). The [Config] section is ignored.
struct ReadBricks {
    std::vector<TBrick> bricks;
    PasteError error = PasteError::None;
};
ReadBricks ReadBricksText(std::string text);

// LEVEL with BRICKS added. With AT, the bricks' bounding box's top-left corner goes to AT, the
// shift snapped as a move of them snaps (SNAP) and cut so that no brick leaves the field further
// than it did where it was copied; without AT they lie where they were copied. Each brick then goes
// into a free cell by CellForNewBrick's rule, in the order given, each taking its cell before the
// next looks. With fewer free cells than bricks (NoRoom, or NoBricks for no bricks) LEVEL is returned
// as it was.
struct PastedBricks {
    Level level;
    std::vector<Cell> cells;  // where the bricks went, in the order given
    PasteError error = PasteError::None;
    std::size_t freeCells = 0;  // the free cells LEVEL had
};
PastedBricks PasteBricks(const Level& level, const std::vector<TBrick>& bricks, std::optional<FieldPoint> at,
                         bool snap);

// Mirroring the selected bricks: left–right or top–bottom, about the centre line of the selection's
// bounding box or about the brick grid's centre line.
enum class MirrorAxis { LeftRight, TopBottom };
enum class MirrorCentre { Selection, Field };

// The line a mirror about the field goes round, as twice its coordinate: the brick grid's centre
// lines, where "Symmetrie" mirrors too, so that a grid brick in column c lands in column 16 − c and
// one in row r in row 26 − r. (The grid is not centred in the playfield: 7 pixels to its left, 8 to
// its right, the status panel's 60 above it; about the field's own middle a grid brick would land
// a pixel off the grid or in the status panel.)
inline constexpr std::int64_t FieldMirrorLeftRight =
    2 * std::int64_t{GridLeft} + std::int64_t{CellWidth} * BrickColumns;
inline constexpr std::int64_t FieldMirrorTopBottom =
    2 * std::int64_t{GridTop} + std::int64_t{CellHeight} * BrickRows;

// Mirrors the visible bricks of SELECTION in LEVEL; each keeps its cell and type.
//
// Edges are taken as the game takes them: a brick covers the pixels from left up to right and from
// top up to bottom, right and bottom just outside (the game fills and stretches the brick's picture
// over that box, and the ball meets it there). Mirrored about the line at C / 2, the pixels from a
// to b (b outside) become those from C − b to C − a, exactly, with no rounding; a brick with its
// edges the wrong way round stays the wrong way round.
//
// Mirrored about the field, bricks may come to reach outside the playfield (a brick in the status
// panel's strip, one touching the field's right edge): then the mirrored bricks are shifted back
// together, as far as needed and no further, until none reaches further outside than the selection
// reached before. About the selection's own centre the bounding box stays where it is, so nothing
// is shifted. Edges stay within the 32-bit range a level file holds.
void MirrorBricks(Level& level, const std::vector<Cell>& selection, MirrorAxis axis, MirrorCentre centre);

}  // namespace tessaroll
