// The stability criterion of a coupling under the 20 ms step: the growth
// factor of the integration scheme, the joints it flags and the value each
// finding says to change, and the example vehicles, which all pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coupler_stability.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

using vehicle_test::TestVehicle;

// The growth factor for K and C per unit of reduced mass: reference values
// computed independently (roots of the quartic, Durand-Kerner in double
// precision), to four places.
TEST(CouplerStability, GrowthFactorOfTheIntegrationScheme)
{
    struct TCase {
        double K, C;
        double Growth;
    };
    const TCase Cases[] = {
        {1, 0, 1.0002},       // an undamped spring always grows a little
        {3000, 0, 1.4687},    // and a stiff one fast
        {200, 20, 0.7964},    // damped: stable
        {3000, 150, 0.9070},  // stiff but damped enough
        {1000, 20, 1.0231},   // not damped enough for its stiffness
        {50, 1, 1.0001},      // just outside
        {800, 60, 0.7358},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.K) + " " + std::to_string(C.C));
        EXPECT_NEAR(CouplingGrowthFactor(C.K, C.C, BenchStep), C.Growth, 5e-5);
    }
    // More damping than the step can take overshoots.
    EXPECT_GT(CouplingGrowthFactor(200, 2000, BenchStep), 1.0);
    // Values near the end of the reals are far outside, not inside.
    EXPECT_GT(CouplingGrowthFactor(1e302, 1e300, BenchStep), 1e6);
}

// An example vehicle's coupler (Screw, kC 5000 kN/m, kB 3000 kN/m, ratings
// 850 and 1000 kN, beta 0.2) on a vehicle of Mass kg.
TMoverParameters Vehicle(double Mass, double Beta = 0.2, double kC = 5000e3, double FmaxB = 1000e3)
{
    TMoverParameters V = TestVehicle();
    V.Mass = Mass;
    for (int c = 1; c <= 2; ++c) {
        TCoupler& C = V.Couplers[c];
        C.CType = ctScrew;
        C.kC = kC;
        C.kB = 3000e3;
        C.FmaxC = 850e3;
        C.FmaxB = FmaxB;
        C.beta = Beta;
        C.DmaxC = 0.1;
        C.DmaxB = 0.1;
    }
    return V;
}

// The cases seen to run into NaN on the bench, flagged before the run, and
// what each finding names.
TEST(CouplerStability, FindingsNameBothVehiclesAndTheValueToChange)
{
    struct TCase {
        const char* Name;
        TMoverParameters Front, Rear;
        bool Coupled;
        std::vector<std::string> Mentions;  // empty: stable, no finding
    };
    const TCase Cases[] = {
        {"the examples' locomotive and coach", Vehicle(80000), Vehicle(42000), true, {}},
        {"two freight wagons", Vehicle(25000), Vehicle(25000), true, {}},
        {"buffers only, not coupled", Vehicle(80000), Vehicle(42000), false, {}},
        {"beta=3 on the coach: a collision loses more than its energy",
         Vehicle(80000),
         Vehicle(42000, 3.0),
         true,
         {"lose more than all the energy", "\"beta=\" of B between", "(now 3)"}},
        {"no damping: the spring grows",
         Vehicle(80000, 0.0),
         Vehicle(42000, 0.0),
         true,
         {"unstable with the 20 ms step", "\"beta=\" of B between"}},
        {"a 2 t wagon behind the locomotive",
         Vehicle(80000),
         Vehicle(2000),
         true,
         {"compressed", "\"beta=\" of B between 0 and 0.18"}},
        {"a 2 t wagon with a hundredfold kC: no beta helps",
         Vehicle(80000),
         Vehicle(2000, 0.2, 500000e3),
         true,
         {"\"kC=\" of B to at most", "\"M=\""}},
        {"kC a hundred times the examples'",
         Vehicle(80000),
         Vehicle(42000, 0.2, 500000e3),
         true,
         {"stretched", "\"kC=\" of B to at most"}},
        {"FmaxB a hundred times the examples'",
         Vehicle(80000),
         Vehicle(42000, 0.2, 5000e3, 100000e3),
         true,
         {"unstable", "\"beta=\" of both between"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Findings = CouplingStabilityFindings({C.Front, "A"}, {C.Rear, "B"}, C.Coupled,
                                                        BenchStep);
        if (C.Mentions.empty()) {
            EXPECT_TRUE(Findings.empty()) << Findings.front();
            continue;
        }
        ASSERT_EQ(Findings.size(), 1u);
        EXPECT_EQ(Findings[0].rfind("the coupling of A and B ", 0), 0u) << Findings[0];
        for (const std::string& Part : C.Mentions)
            EXPECT_NE(Findings[0].find(Part), std::string::npos) << Part << "\n" << Findings[0];
    }
}

// A suggested beta lies inside the range it names: the joint with it is
// stable.
TEST(CouplerStability, TheSuggestedRangeIsStable)
{
    for (const auto& [LocoBeta, Beta] : {std::pair{0.0, 0.0}, std::pair{0.2, 3.0}}) {
        SCOPED_TRACE(Beta);
        const TMoverParameters Loco = Vehicle(80000, LocoBeta);
        const auto Findings = CouplingStabilityFindings({Loco, "A"}, {Vehicle(42000, Beta), "B"},
                                                        true, BenchStep);
        ASSERT_EQ(Findings.size(), 1u);
        const std::size_t At = Findings[0].find("between ");
        ASSERT_NE(At, std::string::npos);
        const double Low = std::stod(Findings[0].substr(At + 8));
        const double High = std::stod(Findings[0].substr(Findings[0].find(" and ", At) + 5));
        ASSERT_LT(Low, High);
        for (const double Suggested : {Low, (Low + High) / 2, High})
            EXPECT_TRUE(CouplingStabilityFindings({Loco, "A"}, {Vehicle(42000, Suggested), "B"},
                                                  true, BenchStep)
                            .empty())
                << Suggested;
    }
}

TEST(CouplerStability, RigidJointsCarryNoForceAndAreNotChecked)
{
    TMoverParameters Rear = Vehicle(2000, 0.0);
    Rear.Couplers[1].CType = ctBare;
    EXPECT_TRUE(
        CouplingStabilityFindings({Vehicle(80000), "A"}, {Rear, "B"}, true, BenchStep).empty());
}

}  // namespace
