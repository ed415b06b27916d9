#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tessaroll {

// What a brick does to the game when the ball hits it, besides scoring.
enum class BrickEffect : std::uint8_t {
    None,
    WiderPaddles,     // both paddles 25 pixels wider (paddle 2 only against an opponent), up to 175
    NarrowerPaddles,  // both paddles 25 pixels narrower, down to 25
    SmallerBall,      // the ball 5 pixels smaller, down to 10
    LargerBall,       // the ball 5 pixels larger, up to 30
    Indestructible,   // stays; does not count for clearing the level
    ExtraLife,        // one life more
};

// One brick type as level authors meet it: its number in the level file ("typ", also the number of
// its picture STEIN0 ... STEIN11), the points a hit scores, its effect and its German name.
struct BrickType {
    std::int32_t typ;
    std::int32_t points;
    BrickEffect effect;
    std::string_view name;
};

// The twelve brick types, by number. The game scores from this table; the level check, the editor's
// palette and the level authors' documentation name the types from it.
inline constexpr std::array<BrickType, 12> BrickTypes = {{
    {0, 1, BrickEffect::None, "normaler Stein"},
    {1, 2, BrickEffect::None, "grauer Stein"},
    {2, 2, BrickEffect::None, "hellblau gemustert"},
    {3, 2, BrickEffect::None, "rosa gepunktet"},
    {4, 1, BrickEffect::WiderPaddles, "Schläger breiter"},
    {5, 1, BrickEffect::NarrowerPaddles, "Schläger schmaler"},
    {6, 1, BrickEffect::SmallerBall, "Ball kleiner"},
    {7, 1, BrickEffect::LargerBall, "Ball größer"},
    {8, 1, BrickEffect::None, "Grasstein"},
    {9, 1, BrickEffect::None, "brauner Stein"},
    {10, 1, BrickEffect::Indestructible, "unzerstörbar"},
    {11, 1, BrickEffect::ExtraLife, "Extraleben"},
}};

// The indestructible brick type; every other type is removed when hit.
inline constexpr std::int32_t IndestructibleBrick = 10;
static_assert(BrickTypes[IndestructibleBrick].effect == BrickEffect::Indestructible);

// What the effects change and the bounds they test. A paddle grows only while narrower than 151 and
// shrinks only while wider than 49, so from 150 it still grows to 175 and from 50 it still shrinks to 25.
// The ball is tested by its width alone: it shrinks only while wider than 14 and grows only while
// narrower than 26, its width and height each by 5.
inline constexpr std::int32_t PaddleWidthStep = 25;
inline constexpr std::int32_t PaddleGrowsBelow = 151;
inline constexpr std::int32_t PaddleShrinksAbove = 49;
inline constexpr std::int32_t BallSizeStep = 5;
inline constexpr std::int32_t BallShrinksAbove = 14;
inline constexpr std::int32_t BallGrowsBelow = 26;
// No ball gets wider than this: it grows only while narrower than the bound.
inline constexpr std::int32_t LargestBall = BallGrowsBelow - 1 + BallSizeStep;

// The type of that number, or nothing for a number without a picture. A brick of such a number still
// plays, like type 0.
constexpr const BrickType* FindBrickType(std::int32_t typ) {
    return typ >= 0 && typ < static_cast<std::int32_t>(BrickTypes.size())
               ? &BrickTypes[static_cast<std::size_t>(typ)]
               : nullptr;
}

// How a brick of that number plays: its own type, or type 0 for a number without a picture.
constexpr const BrickType& PlayedBrickType(std::int32_t typ) {
    const BrickType* type = FindBrickType(typ);
    return type != nullptr ? *type : BrickTypes[0];
}

// The points one hit on a brick of that number scores.
constexpr std::int32_t BrickPoints(std::int32_t typ) {
    return PlayedBrickType(typ).points;
}

}  // namespace tessaroll
