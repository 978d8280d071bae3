// The figures of a run: acceleration times from the last standstill, the
// stop measured from the brake's application to standstill (an abandoned
// stop does not count, the last stop does), the comparison of two runs and
// its table, and the figures of a real run of the bench.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_test_util.h"
#include "run_figures.h"
#include "unit1.h"

using namespace tormola;

namespace {

struct TStep {
    double Time, SpeedKmh, Position;
    int Brake;
};

TRunFigures FiguresOf(const std::vector<TStep>& Steps)
{
    TRunFigures Figures;
    for (const TStep& Step : Steps) {
        TRunSample S;
        S.Time = Step.Time;
        S.SpeedKmh = Step.SpeedKmh;
        S.Position = Step.Position;
        S.BrakeCtrlPos = Step.Brake;
        S.Energy = Step.Time / 10;
        S.PeakTension = 1000 * Step.Time;
        S.PeakCompression = 500;
        S.Events = Step.Time > 5 ? 1 : 0;
        Figures.Add(S);
    }
    return Figures;
}

// Stands at first, sets off at t = 1, reaches 60 at t = 4 and 100 at t = 6;
// a brake application at t = 7 released at t = 8 is abandoned; braked again
// after t = 9 (the handle is on from t = 10), stands at t = 12.
const std::vector<TStep> ARun = {
    {0, 0, 0, 0},     {1, 0, 0, 0},     {2, 20, 5, 0},   {4, 60, 40, 0},
    {6, 100, 90, 0},  {7, 100, 120, 2}, {8, 90, 150, 0}, {9, 95, 180, 0},
    {10, 90, 200, 5}, {11, 40, 220, 5}, {12, 0, 230, 5}, {13, 0, 230, 5},
};

TEST(RunFigures, AccelerationAndTheLastCompletedStop)
{
    const TRunFigures F = FiguresOf(ARun);
    EXPECT_EQ(F.Value(TRunFigure::TopSpeed), 100.0);
    EXPECT_EQ(F.Value(TRunFigure::ZeroTo60), 3.0);
    EXPECT_EQ(F.Value(TRunFigure::ZeroTo100), 5.0);
    // From the last sample with the handle off (t = 9, 180 m, 95 km/h).
    EXPECT_EQ(F.Value(TRunFigure::BrakedFrom), 95.0);
    EXPECT_EQ(F.Value(TRunFigure::StoppingDistance), 50.0);
    EXPECT_EQ(F.Value(TRunFigure::StoppingTime), 3.0);
    EXPECT_EQ(F.Value(TRunFigure::PeakTension), 13000.0);
    EXPECT_EQ(F.Value(TRunFigure::PeakCompression), 500.0);
    EXPECT_DOUBLE_EQ(*F.Value(TRunFigure::Energy), 1.3);
    EXPECT_EQ(F.Value(TRunFigure::Events), 1.0);
}

TEST(RunFigures, WhatARunHasNot)
{
    EXPECT_FALSE(TRunFigures().Value(TRunFigure::TopSpeed));
    // Never stopped, never at 100: no stop, no 0-100; a stop still under
    // way is none either.
    const std::vector<TStep> Partial(ARun.begin(), ARun.begin() + 10);
    const TRunFigures F = FiguresOf(Partial);
    EXPECT_EQ(F.Value(TRunFigure::ZeroTo60), 3.0);
    EXPECT_FALSE(F.Value(TRunFigure::StoppingDistance));
    EXPECT_FALSE(F.Value(TRunFigure::BrakedFrom));
    EXPECT_FALSE(FiguresOf({{0, 0, 0, 0}, {1, 50, 5, 0}}).Value(TRunFigure::ZeroTo60));
}

TEST(RunFigures, ComparisonAndItsTable)
{
    std::vector<TStep> Longer = ARun;
    Longer[10].Position = 250;  // stands 20 m further on
    Longer[11].Position = 250;
    const auto Rows = CompareRuns(FiguresOf(ARun), FiguresOf(Longer));
    ASSERT_EQ(Rows.size(), RunFigureDefs().size());
    for (const TFigureComparison& Row : Rows) {
        if (Row.Def->Figure == TRunFigure::StoppingDistance)
            EXPECT_EQ(Row.Difference, 20.0);
        else
            EXPECT_EQ(Row.Difference, 0.0) << Row.Def->Name;
    }
    const std::string Table = ComparisonTable(Rows, "run 1", "run 2");
    EXPECT_NE(Table.find("stopping distance  m      50.0   70.0        20.0\n"), std::string::npos)
        << Table;
    // Forces in kN; a difference of nothing has no sign.
    EXPECT_NE(Table.find("peak tension       kN     13.0   13.0         0.0\n"), std::string::npos)
        << Table;
    EXPECT_EQ(FigureText(RunFigureDefs()[0], std::nullopt), "-");
}

// A real train: to 100 km/h by the automatic driver is beyond a short test,
// so the locomotive and a coach are driven by hand to some speed and
// braked at full service.
TEST(RunFigures, OfARunOfTheBench)
{
    bench_test::TBench Rig;
    TForm1& Bench = Rig.Form;
    Rig.StartUp();
    for (const char* Name : {"ElectricLoco.chk", "Coach.chk"})
        Rig.Load(std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/" + Name, "7");
    Bench.BStartClick();
    TRunFigures F;
    const auto Tick = [&](int N) {
        for (int I = 0; I < N; ++I) {
            Bench.Timer1Timer();
            F.AfterTick(Bench);
        }
    };
    Tick(130);
    Bench.BMainsClick();
    Bench.Button9Click();
    Bench.CheckBox1Click();
    Tick(50);
    // Position 1 through the starting delay, then on to 17.
    Bench.Button3Click();
    Tick(100);
    for (int I = 0; I < 16; ++I) Bench.Button3Click();
    Tick(3000);
    for (int I = 0; I < 17; ++I) Bench.Button4Click();
    const double Speed = Bench.Train.Vehicles[0]->SpeedKmh;
    const double Where = Bench.Train.Locations[0].X;
    const double When = Bench.Train.TickTime();
    ASSERT_GT(Speed, 30.0);
    for (int I = 0; I < 5; ++I) Bench.Button5Click();
    int Ticks = 0;
    while (Bench.Train.Vehicles[0]->SpeedKmh >= StandstillKmh && Ticks < 20000) {
        Tick(1);
        ++Ticks;
    }
    EXPECT_EQ(F.Value(TRunFigure::BrakedFrom), Speed);
    EXPECT_DOUBLE_EQ(*F.Value(TRunFigure::StoppingDistance), Bench.Train.Locations[0].X - Where);
    // Times of whole ticks, exact as a trace writes them (not 35.419999...).
    const double Stopping = *F.Value(TRunFigure::StoppingTime);
    EXPECT_NEAR(Stopping, Bench.Train.TickTime() - When, 1e-9);
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.2f", Stopping);
    EXPECT_EQ(Stopping, std::strtod(Text, nullptr)) << Text;
    EXPECT_EQ(F.Value(TRunFigure::ZeroTo60).has_value(), F.Value(TRunFigure::TopSpeed) >= 60.0);
    EXPECT_GT(*F.Value(TRunFigure::PeakTension), 0.0);
    EXPECT_EQ(F.Value(TRunFigure::Energy), Bench.Train.Energy);
}

}  // namespace
