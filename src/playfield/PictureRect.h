#pragma once

#include <algorithm>

namespace tessaroll {

// A rectangle of playfield pixels: its top-left pixel and its size. Width or height 0 (or less) is an
// empty rectangle, which covers no pixel. Coordinates stay small (the shells keep boxes within
// 2^20 of the field), so the sums below cannot overflow.
struct PictureRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }   // exclusive
    int Bottom() const { return top + height; }  // exclusive
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
    // Whether every pixel of OTHER lies in this one (an empty OTHER lies in any rectangle).
    bool Contains(const PictureRect& other) const {
        return other.IsEmpty() || (!IsEmpty() && other.left >= left && other.top >= top &&
                                   other.Right() <= Right() && other.Bottom() <= Bottom());
    }
    // The pixels both hold (empty when none).
    PictureRect Intersected(const PictureRect& other) const {
        const int l = std::max(left, other.left);
        const int t = std::max(top, other.top);
        const int r = std::min(Right(), other.Right());
        const int b = std::min(Bottom(), other.Bottom());
        return r > l && b > t ? PictureRect{l, t, r - l, b - t} : PictureRect{};
    }
    bool Intersects(const PictureRect& other) const { return !Intersected(other).IsEmpty(); }
    // The smallest rectangle that holds both; an empty one adds nothing.
    PictureRect United(const PictureRect& other) const {
        if (other.IsEmpty()) {
            return *this;
        }
        if (IsEmpty()) {
            return other;
        }
        const int l = std::min(left, other.left);
        const int t = std::min(top, other.top);
        return PictureRect{l, t, std::max(Right(), other.Right()) - l,
                           std::max(Bottom(), other.Bottom()) - t};
    }

    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

}  // namespace tessaroll
