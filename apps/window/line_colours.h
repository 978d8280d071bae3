// Line colours that stay apart on a white chart however many lines it has
// (the couplings chart of a 31-vehicle train draws 30): picked one by one
// from a grid of hues, saturations and brightnesses, each the candidate
// farthest (CIE76 colour difference in the L*a*b* space) from the white
// background and from every colour already picked.
#pragma once

#include <cstdint>
#include <vector>

namespace tormola {

struct TRgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
};

// CIE76 colour difference of two sRGB colours (D65 white): the Euclidean
// distance of their L*a*b* coordinates; about 2.3 is the smallest
// difference an eye sees side by side.
double ColourDifference(TRgb A, TRgb B);

// The smallest colour difference the lines of a chart keep, between each
// other and from the white background, for up to 30 lines.
inline constexpr double LineColourMinDifference = 20.0;

// Count colours, well apart; the first ones are the most distinct.
std::vector<TRgb> DistinctLineColours(int Count);

}  // namespace tormola
