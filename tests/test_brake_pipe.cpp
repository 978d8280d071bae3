// The brake pipe along the train: the implicit exchange between the joined
// pipes of neighbouring vehicles, its bounds, and the speed its conductance
// gives a full-service fall along the longest train.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "brake_pipe.h"
#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

using vehicle_test::BrakedWagon;

namespace {

constexpr double Dt = 0.02;
constexpr std::uint8_t Joined = ctrain_coupler | ctrain_pneumatic;

// Wagons of Length metres, each joined to the next with Flags, at the given
// pipe pressures.
std::vector<std::unique_ptr<TMoverParameters>> Chain(const std::vector<double>& Pipes,
                                                     double Length = 24.5,
                                                     std::uint8_t Flags = Joined)
{
    std::vector<std::unique_ptr<TMoverParameters>> Train;
    for (const double Pipe : Pipes) {
        Train.push_back(std::make_unique<TMoverParameters>(BrakedWagon()));
        Train.back()->Dim.Length = Length;
        Train.back()->PipePress = Pipe;
    }
    for (std::size_t i = 0; i + 1 < Train.size(); ++i) {
        Train[i]->Couplers[2].NeighbourVehicle = Train[i + 1].get();
        Train[i]->Couplers[2].CouplerFlag = Flags;
        Train[i + 1]->Couplers[1].NeighbourVehicle = Train[i].get();
        Train[i + 1]->Couplers[1].CouplerFlag = Flags;
    }
    return Train;
}

std::vector<double> Pipes(const std::vector<std::unique_ptr<TMoverParameters>>& Train)
{
    std::vector<double> P;
    P.reserve(Train.size());
    for (const auto& V : Train) P.push_back(V->PipePress);
    return P;
}

}  // namespace

TEST(TrainBrakePipe, TwoJoinedPipesMeetImplicitly)
{
    // Backward Euler on two pipes: p1' = (p1 (1 + g) + g p2) / (1 + 2g), the
    // sum kept, and dpPipe the change of the step.
    TBrakePipe Pipe;
    auto Train = Chain({0.5, 0.3});
    const double g = Pipe.Diffusivity * Dt / (24.5 * 24.5);
    Pipe.Exchange(Train, Dt);
    const double Front = (0.5 * (1 + g) + g * 0.3) / (1 + 2 * g);
    EXPECT_NEAR(Train[0]->PipePress, Front, 1e-15);
    EXPECT_NEAR(Train[0]->PipePress + Train[1]->PipePress, 0.8, 1e-15);
    EXPECT_NEAR(Train[1]->dpPipe, Train[1]->PipePress - 0.3, 1e-15);
}

TEST(TrainBrakePipe, StaysWithinTheOldPressuresForAnyConductanceAndStep)
{
    // Uneven pressures over a chain with a vehicle of no length (the
    // shortest spacing) in it, stepped far beyond what an explicit exchange
    // could take: every pressure stays between the lowest and the highest of
    // the start, the air is kept, and the chain evens out.
    const std::vector<double> Start = {0.0, 0.8, 0.1, 0.7, 0.35, 0.0, 0.5, 0.8, 0.2, 0.6, 0.05};
    const double Total = std::accumulate(Start.begin(), Start.end(), 0.0);
    struct Case {
        double diffusivityFactor;
        double dt;
    };
    const Case Cases[] = {{1.0, Dt}, {10.0, Dt}, {1e9, Dt}, {1.0, 10.0}, {1e-6, Dt}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.diffusivityFactor << " x, dt " << C.dt);
        TBrakePipe Pipe;
        Pipe.Diffusivity *= C.diffusivityFactor;
        auto Train = Chain(Start);
        Train[4]->Dim.Length = 0.0;
        for (int Step = 0; Step < 2000; ++Step) {
            Pipe.Exchange(Train, C.dt);
            for (const double P : Pipes(Train)) {
                ASSERT_GE(P, 0.0);
                ASSERT_LE(P, 0.8 + 1e-15);
            }
        }
        const std::vector<double> End = Pipes(Train);
        // The air is kept to rounding, which grows with the conductance.
        EXPECT_NEAR(std::accumulate(End.begin(), End.end(), 0.0), Total,
                    C.diffusivityFactor > 10.0 ? 1e-7 : 1e-10);
        if (C.diffusivityFactor >= 1.0) {
            EXPECT_NEAR(*std::max_element(End.begin(), End.end()) -
                            *std::min_element(End.begin(), End.end()),
                        0.0, 1e-9);
        }
    }
}

TEST(TrainBrakePipe, EvenPressuresStayExactlyEven)
{
    // A released train's pipe neither creeps nor brakes by rounding.
    auto Train = Chain(std::vector<double>(31, 0.5));
    Train[7]->Dim.Length = 0.0;
    TBrakePipe Pipe;
    Pipe.Diffusivity *= 1e6;
    for (int Step = 0; Step < 100; ++Step) Pipe.Exchange(Train, Dt);
    EXPECT_EQ(Pipes(Train), std::vector<double>(31, 0.5));
}

TEST(TrainBrakePipe, OnlyJoinedPipesExchange)
{
    struct Case {
        const char* name;
        std::uint8_t flags;
        bool middleHasPipe;
    };
    const Case Cases[] = {
        {"couplers without the pipe", ctrain_coupler | ctrain_controll, true},
        {"a vehicle without a pipe between", Joined, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.name);
        auto Train = Chain({0.5, 0.2, 0.3}, 24.5, C.flags);
        if (!C.middleHasPipe) Train[1]->HiPP = 0.0;
        TBrakePipe Pipe;
        Pipe.Exchange(Train, Dt);
        EXPECT_EQ(Pipes(Train), (std::vector<double>{0.5, 0.2, 0.3}));
    }
    // One joint open, one shut: the first two even out, the third keeps its
    // pressure.
    auto Train = Chain({0.5, 0.2, 0.3});
    Train[1]->Couplers[2].CouplerFlag = ctrain_coupler;
    TBrakePipe Pipe;
    for (int Step = 0; Step < 100; ++Step) Pipe.Exchange(Train, Dt);
    EXPECT_NEAR(Train[0]->PipePress, 0.35, 1e-9);
    EXPECT_NEAR(Train[1]->PipePress, 0.35, 1e-9);
    EXPECT_EQ(Train[2]->PipePress, 0.3);
}

TEST(TrainBrakePipe, AFullServiceFallCrossesTheLongestTrainAtTheSignalSpeed)
{
    // The front pipe is held 0.15 MPa down (a full service in one step); the
    // 31st vehicle, some 760 m behind, feels 0.01 MPa of it before a signal
    // at the stated speed would reach it.
    auto Train = Chain(std::vector<double>(31, 0.5));
    TBrakePipe Pipe;
    const double Behind = 30 * 24.5;
    int Steps = 0;
    while (Train.back()->PipePress > 0.49 && Steps < 1000) {
        Train.front()->PipePress = 0.35;
        Pipe.Exchange(Train, Dt);
        ++Steps;
    }
    EXPECT_LE(Steps * Dt, Behind / TBrakePipe::SignalSpeed);
    // And not at once: the level travels along the train.
    EXPECT_GT(Steps * Dt, 0.2 * Behind / TBrakePipe::SignalSpeed);
}
