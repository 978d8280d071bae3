// Colours in the window's pictures: how many pixels of a picture show a line
// of a given colour, for the chart and screenshot tests.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "line_colours.h"

using namespace tormola;

namespace window_test {

inline TRgb RgbOf(const QColor& C)
{
    return {static_cast<std::uint8_t>(C.red()), static_cast<std::uint8_t>(C.green()),
            static_cast<std::uint8_t>(C.blue())};
}

// Pixels of a picture within a small colour difference of Colour.
inline int PixelsNear(const QImage& Image, TRgb Colour)
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb P = Image.pixel(X, Y);
            // Far apart in any channel: far apart in colour too.
            if (std::abs(qRed(P) - Colour.R) + std::abs(qGreen(P) - Colour.G) +
                    std::abs(qBlue(P) - Colour.B) >
                60)
                continue;
            if (ColourDifference(RgbOf(QColor(P)), Colour) < 6.0) ++Count;
        }
    return Count;
}

}  // namespace window_test
