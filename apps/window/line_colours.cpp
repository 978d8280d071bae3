/*
 * Chooses line colours that lie far apart from each other and from a white background. A fixed
 * pool of candidates is built, the lightest are dropped, and the rest are compared in L*a*b*,
 * where distance roughly follows what the eye sees. Each step takes the candidate farthest from
 * its nearest taken colour. Nothing is random, so the same count gives the same colours, and a
 * smaller count gives the beginning of a longer list.
 */
#include "line_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tormola {

namespace {

constexpr double LightestLine = 80.0;  // L*

struct TLab {
    double L;
    double A;
    double B;
};

// Undoes the sRGB transfer curve, because the matrix to XYZ holds only for linear light. Maps 0 to
// 255 onto 0 to 1.
double Linear(std::uint8_t Channel)
{
    const double C = Channel / 255.0;
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

TLab ToLab(TRgb C)
{
    const double R = Linear(C.R);
    const double G = Linear(C.G);
    const double B = Linear(C.B);
    // sRGB to XYZ, relative to the D65 white.
    const double X = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
    const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    const double Z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
    auto F = [](double T) {
        constexpr double Delta = 6.0 / 29.0;
        // Near black, below about 0.0089, a straight line replaces the cube root, whose slope
        // would grow without limit.
        return T > Delta * Delta * Delta ? std::cbrt(T) : T / (3 * Delta * Delta) + 4.0 / 29.0;
    };
    // White has F close to 1 for X, Y and Z, which gives L = 116 - 16 = 100 and A and B near 0.
    return {116.0 * F(Y) - 16.0, 500.0 * (F(X) - F(Y)), 200.0 * (F(Y) - F(Z))};
}

double Difference(const TLab& P, const TLab& Q)
{
    return std::sqrt((P.L - Q.L) * (P.L - Q.L) + (P.A - Q.A) * (P.A - Q.A) +
                     (P.B - Q.B) * (P.B - Q.B));
}

// Hue is in degrees and not negative, the other two run from 0 to 1. Hue 30, saturation 1, value
// 0.8: C = 0.8, H = 0.5, X = 0.4, sector 0 and M = 0, which gives the bytes 204, 102, 0.
TRgb FromHsv(double Hue, double Saturation, double Value)
{
    const double C = Value * Saturation;
    const double H = Hue / 60.0;
    const double X = C * (1.0 - std::fabs(std::fmod(H, 2.0) - 1.0));
    double R = 0;
    double G = 0;
    double B = 0;
    const int Sector = static_cast<int>(H) % 6;
    const std::array<std::array<double, 3>, 6> Sectors = {
        {{C, X, 0}, {X, C, 0}, {0, C, X}, {0, X, C}, {X, 0, C}, {C, 0, X}}};
    R = Sectors[Sector][0];
    G = Sectors[Sector][1];
    B = Sectors[Sector][2];
    const double M = Value - C;
    auto Byte = [M](double V) { return static_cast<std::uint8_t>(std::lround((V + M) * 255.0)); };
    return {Byte(R), Byte(G), Byte(B)};
}

}  // namespace

double ColourDifference(TRgb A, TRgb B)
{
    return Difference(ToLab(A), ToLab(B));
}

std::vector<TRgb> DistinctLineColours(int Count)
{
    // The candidates: 24 hues at three saturations and four brightnesses,
    // and the greys.
    std::vector<TRgb> Candidates;
    for (int Hue = 0; Hue < 360; Hue += 15)
        for (const double S : {1.0, 0.7, 0.45})
            for (const double V : {1.0, 0.8, 0.6, 0.4}) Candidates.push_back(FromHsv(Hue, S, V));
    for (const std::uint8_t Grey : {0, 90, 150}) Candidates.push_back({Grey, Grey, Grey});
    // A line as light as a pale yellow is hard to follow on white.
    std::erase_if(Candidates, [](TRgb C) { return ToLab(C).L > LightestLine; });
    std::vector<TLab> Lab;
    Lab.reserve(Candidates.size());
    for (const TRgb& C : Candidates) Lab.push_back(ToLab(C));

    // How far each candidate is from the nearest colour taken (the white
    // background counts as taken).
    const TLab White = ToLab({255, 255, 255});
    std::vector<double> Nearest(Candidates.size());
    for (std::size_t I = 0; I < Candidates.size(); ++I) Nearest[I] = Difference(Lab[I], White);
    std::vector<TRgb> Picked;
    while (static_cast<int>(Picked.size()) < Count) {
        const auto Far = std::max_element(Nearest.begin(), Nearest.end());
        if (*Far <= 0.0) break;  // every candidate taken
        const std::size_t Index = static_cast<std::size_t>(Far - Nearest.begin());
        Picked.push_back(Candidates[Index]);
        // The colour just taken drops to distance 0 from itself, so it can't win again, and
        // neither can an equal candidate.
        for (std::size_t I = 0; I < Candidates.size(); ++I)
            Nearest[I] = std::min(Nearest[I], Difference(Lab[I], Lab[Index]));
    }
    // More lines than candidates: the colours repeat.
    for (std::size_t I = 0; static_cast<int>(Picked.size()) < Count; ++I)
        Picked.push_back(Picked[I]);
    return Picked;
}

}  // namespace tormola
