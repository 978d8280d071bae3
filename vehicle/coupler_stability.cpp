// The stability criterion of a coupling under the bench's time step; the
// derivation stands in coupler_stability.h.
#include "coupler_stability.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <optional>

namespace tormola {

namespace {

using Complex = std::complex<double>;

// Roots of the monic quartic z^4 + c[0] z^3 + c[1] z^2 + c[2] z + c[3]
// (Durand-Kerner; converges for every quartic from these starting points).
std::array<Complex, 4> QuarticRoots(const std::array<double, 4>& c)
{
    const auto P = [&](Complex z) { return (((z + c[0]) * z + c[1]) * z + c[2]) * z + c[3]; };
    std::array<Complex, 4> Roots;
    const Complex Seed(0.4, 0.9);
    double Scale = 1.0;
    for (const double Coefficient : c) Scale = std::max(Scale, std::fabs(Coefficient));
    Roots[0] = Complex(Scale, 0.0) * Seed;
    for (std::size_t i = 1; i < Roots.size(); ++i) Roots[i] = Roots[i - 1] * Seed;
    for (int Iteration = 0; Iteration < 500; ++Iteration) {
        double Change = 0.0;
        for (std::size_t i = 0; i < Roots.size(); ++i) {
            Complex Denominator(1.0, 0.0);
            for (std::size_t j = 0; j < Roots.size(); ++j)
                if (j != i) Denominator *= Roots[i] - Roots[j];
            if (std::abs(Denominator) == 0.0) Denominator = Complex(1e-12, 1e-12);
            const Complex Step = P(Roots[i]) / Denominator;
            Roots[i] -= Step;
            Change = std::max(Change, std::abs(Step));
        }
        if (Change < 1e-14) break;
    }
    return Roots;
}

// The parameters of one joint that the criterion reads.
struct TJoint {
    double FrontMass = 0.0;
    double RearMass = 0.0;
    TCoupler Front;  // the front vehicle's rear coupler
    TCoupler Rear;   // the rear vehicle's front coupler
    bool Coupled = false;
};

double InverseMass(const TJoint& J)
{
    return 1.0 / J.FrontMass + 1.0 / J.RearMass;
}

// C of the gap equation: damping per unit of reduced mass.
double DampingPerMass(const TJoint& J)
{
    if (J.Coupled) {
        const double Ratings = (J.Front.FmaxC + J.Front.FmaxB + J.Rear.FmaxC + J.Rear.FmaxB) / 2;
        return Ratings * (J.Front.beta + J.Rear.beta) / 2 * InverseMass(J);
    }
    // Buffer contact without coupling: each vehicle damps with its own coupler.
    return J.Front.beta * (J.Front.FmaxC + J.Front.FmaxB) / J.FrontMass +
           J.Rear.beta * (J.Rear.FmaxC + J.Rear.FmaxB) / J.RearMass;
}

enum class TRegime { Tension, Compression };

double Growth(const TJoint& J, TRegime Regime, double Step)
{
    const double k = Regime == TRegime::Tension ? (J.Front.kC + J.Rear.kC) / 2
                                                : (J.Front.kB + J.Rear.kB) / 2;
    return CouplingGrowthFactor(k * InverseMass(J), DampingPerMass(J), Step);
}

// A growth above 1 by less than this takes hours of simulated time to
// matter (and belongs to springs of a few N/m, such as the defaults of a
// vehicle without a coupler line).
constexpr double Tolerance = 1e-6;
// What a suggested value must reach: a disturbance that dies away by at
// least 1 % a step, so that the value is no knife-edge.
constexpr double SuggestedGrowth = 0.99;

// Only a coupled joint is ever stretched by its spring.
std::optional<TRegime> RegimeAbove(const TJoint& J, double Step, double Limit)
{
    if (J.Coupled && Growth(J, TRegime::Tension, Step) > Limit) return TRegime::Tension;
    if (Growth(J, TRegime::Compression, Step) > Limit) return TRegime::Compression;
    return std::nullopt;
}

std::optional<TRegime> UnstableRegime(const TJoint& J, double Step)
{
    return RegimeAbove(J, Step, 1.0 + Tolerance);
}

double MeanBeta(const TJoint& J)
{
    return (J.Front.beta + J.Rear.beta) / 2;
}

// The beta values, in steps of 0.01, that keep the joint well inside the
// stable range and a collision's loss at most 1: [lowest, highest], or none. Either the rear
// coupler's beta alone is varied, or both couplers' together.
std::optional<std::pair<double, double>> StableBetaRange(TJoint J, bool Both, double Step)
{
    std::optional<std::pair<double, double>> Range;
    for (int i = 0; i <= 200; ++i) {
        J.Rear.beta = i * 0.01;
        if (Both) J.Front.beta = J.Rear.beta;
        if (MeanBeta(J) > 1.0 + 1e-12 || RegimeAbove(J, Step, SuggestedGrowth)) continue;
        if (!Range) Range = std::make_pair(J.Rear.beta, J.Rear.beta);
        Range->second = J.Rear.beta;
    }
    return Range;
}

std::string Number(double Value, int Digits = 3)
{
    char Text[32];
    // Stiffnesses in kN/m run to thousands: whole numbers, not exponents.
    if (std::fabs(Value) >= 1000 && std::fabs(Value) < 1e15)
        std::snprintf(Text, sizeof Text, "%.0f", Value);
    else
        std::snprintf(Text, sizeof Text, "%.*g", Digits, Value);
    return Text;
}

std::string GrowthText(double Growth)
{
    if (!(Growth < 1e6)) return "more than a million times";
    return Number(Growth, 4) + " times";
}

}  // namespace

double CouplingGrowthFactor(double K, double C, double Step)
{
    const double Ch = C * Step;
    const double Kh2 = K * Step * Step;
    // 2z^4 + (1.5Ch - 5) z^3 + (4 - 2Ch + 2.25Kh^2) z^2 + (0.5Ch - 1.5Kh^2 - 1) z + 0.25Kh^2
    const std::array<double, 4> Monic = {(1.5 * Ch - 5.0) / 2, (4.0 - 2.0 * Ch + 2.25 * Kh2) / 2,
                                         (0.5 * Ch - 1.5 * Kh2 - 1.0) / 2, 0.25 * Kh2 / 2};
    for (const double Coefficient : Monic)
        if (!std::isfinite(Coefficient)) return HUGE_VAL;
    double Largest = 0.0;
    for (const Complex& Root : QuarticRoots(Monic)) {
        // Coefficients near the end of the reals overflow the iteration:
        // such a joint is far outside any stable range.
        if (!std::isfinite(std::abs(Root))) return HUGE_VAL;
        Largest = std::max(Largest, std::abs(Root));
    }
    return Largest;
}

std::vector<std::string> CouplingStabilityFindings(const TJointEnd& Front, const TJointEnd& Rear,
                                                   bool Coupled, double Step)
{
    TJoint J;
    J.FrontMass = Front.Vehicle.Mass;
    J.RearMass = Rear.Vehicle.Mass;
    J.Front = Front.Vehicle.Couplers[2];
    J.Rear = Rear.Vehicle.Couplers[1];
    J.Coupled = Coupled;
    std::vector<std::string> Findings;
    const auto Rigid = [](const TCoupler& C) {
        return C.CType == ctBare || C.CType == ctArticulated;
    };
    if (Rigid(J.Front) || Rigid(J.Rear) || !(J.FrontMass > 0) || !(J.RearMass > 0)) return Findings;

    std::vector<std::string> Problems;
    if (MeanBeta(J) > 1.0)
        Problems.push_back("would lose more than all the energy of a collision (the mean of both " +
                           Quoted("beta=") + " is " + Number(MeanBeta(J)) + ", above 1)");
    const std::optional<TRegime> Unstable = UnstableRegime(J, Step);
    const bool Tension = Unstable == TRegime::Tension;
    if (Unstable)
        Problems.push_back("is unstable with the " + Number(Step * 1000) + " ms step (" +
                           (Tension ? "stretched" : "compressed") +
                           ", a disturbance of the gap grows by " +
                           GrowthText(Growth(J, *Unstable, Step)) + " each step)");
    if (Problems.empty()) return Findings;

    // A vehicle coupled to its own kind (the linter's case): both ends are
    // the same file's, so both betas change together.
    const bool SameKind = &Front.Vehicle == &Rear.Vehicle;
    std::string Finding = "the coupling of " + Front.Label + (SameKind ? " to another " : " and ") +
                          (SameKind ? Front.Label : Rear.Label) + " " + Problems[0];
    if (Problems.size() > 1) Finding += " and " + Problems[1];
    const auto Between = [](const std::pair<double, double>& Range) {
        return " between " + Number(Range.first) + " and " + Number(Range.second);
    };
    if (const auto Range = SameKind ? std::nullopt : StableBetaRange(J, false, Step)) {
        Findings.push_back(Finding + "; set " + Quoted("beta=") + " of " + Rear.Label +
                           Between(*Range) + " (now " + Number(J.Rear.beta) + ").");
        return Findings;
    }
    if (const auto Range = StableBetaRange(J, true, Step)) {
        Findings.push_back(
            Finding + "; set " + Quoted("beta=") +
            (SameKind
                 ? " of " + Front.Label + Between(*Range) + " (now " + Number(J.Rear.beta) + ")."
                 : " of both" + Between(*Range) + " (now " + Number(J.Front.beta) + " and " +
                       Number(J.Rear.beta) + ")."));
        return Findings;
    }
    // No damping helps: the spring is too stiff for the masses. The largest
    // stiffness of the rear coupler for which some beta does, by halving.
    const bool Stretched = Unstable ? Tension : J.Coupled;
    const char* Key = Stretched ? "kC=" : "kB=";
    double& Stiffness = Stretched ? J.Rear.kC : J.Rear.kB;
    const double Given = Stiffness;
    double Low = 0.0;
    double High = Given;
    for (int i = 0; i < 24; ++i) {
        Stiffness = (Low + High) / 2;
        (StableBetaRange(J, true, Step) ? Low : High) = Stiffness;
    }
    Stiffness = Low;
    if (Low > Given * 0.001 && StableBetaRange(J, true, Step)) {
        Findings.push_back(Finding + "; lower " + Quoted(Key) + " of " + Rear.Label +
                           " to at most " + Number(Low / 1000) + " kN/m (now " +
                           Number(Given / 1000) + "), or make the lighter vehicle heavier (" +
                           Quoted("M=") + ").");
        return Findings;
    }
    Findings.push_back(Finding +
                       "; the lighter of the two vehicles is too light for the stiffness of " +
                       Front.Label + "'s coupler: raise its " + Quoted("M=") + ".");
    return Findings;
}

}  // namespace tormola
