// Electric locomotives run on the bench tick by tick: a 1.5 kV locomotive of
// 2.6 MW whose circuit is stiffer than the line, a heavy start uphill against
// the local brake, and the notch steps of the shipped passenger locomotive.
// Each run is also made with the model as first written where that is what
// goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_test_util.h"
#include "track.h"

using namespace tormola;

namespace {

const std::string TractionFixtures = TORMOLA_SOURCE_DIR "/tests/fixtures/traction/";
const std::string Examples = TORMOLA_SOURCE_DIR "/examples/vehicles/";

// What the locomotive did in one tick.
struct TTickRecord {
    double SpeedKmh;
    double Current;  // of one branch
    double Power;    // drawn from the line
    double Force;    // tractive
    double Position;
    int Row;
    int FieldRow;
    bool Slip;
    bool Fuse;
    bool Alarm;
};

struct TRunSetup {
    std::string Locomotive;
    std::string Wagon;
    int Wagons;
    double Voltage = 3000.0;
    double Resistance = 0.15;
    double GradientPermille = 0.0;
    TModelMends Mends{};
};

class TTractionRun {
public:
    explicit TTractionRun(const TRunSetup& Setup)
    {
        Bench.StartUp();
        TForm1& Form = Bench.Form;
        Form.Mends = Setup.Mends;
        const std::pair<const char*, double> Settings[] = {{"voltage", Setup.Voltage},
                                                           {"resistance", Setup.Resistance},
                                                           {"gradient", Setup.GradientPermille}};
        for (const auto& [Name, Value] : Settings)
            EXPECT_TRUE(Form.SetTrackSetting(*FindTrackSetting(Name), Value)) << Name;
        Bench.Load(Setup.Locomotive, "7");
        for (int I = 0; I < Setup.Wagons; ++I) Bench.Load(Setup.Wagon, "7");
        Form.BStartClick();
    }

    TMoverParameters& Loco() { return Bench.Vehicle(0); }

    void Run(int Ticks)
    {
        for (int K = 0; K < Ticks; ++K) {
            Bench.Form.Timer1Timer();
            const TMoverParameters& V = Loco();
            Records.push_back({V.SpeedKmh, V.MotorCurrent, V.MotorPower, V.TractionForce,
                               Bench.Form.Train.Locations[0].X, V.MainCtrlActualPos,
                               V.ScndCtrlActualPos, V.SlipFlag, V.FuseFlag, V.AlarmFlag != 0});
        }
    }

    template <class Value>
    double Max(Value Of) const
    {
        double Most = -1e300;
        for (const TTickRecord& R : Records) Most = std::max(Most, Of(R));
        return Most;
    }
    bool Any(bool TTickRecord::*Flag) const
    {
        return std::any_of(Records.begin(), Records.end(),
                           [Flag](const TTickRecord& R) { return R.*Flag; });
    }

    bench_test::TBench Bench;
    std::vector<TTickRecord> Records;
};

TRunSetup Fixture1500(const char* Wagon, int Wagons)
{
    TRunSetup Setup{TractionFixtures + "Loco1500.chk", TractionFixtures + Wagon, Wagons};
    Setup.Voltage = 1500.0;
    Setup.Resistance = 0.1;
    return Setup;
}

}  // namespace

TEST(TractionRuns, StiffLocomotiveDrivesItsTrainToSpeedWithoutTripsOrSlip)
{
    // 1.5 kV, 2.6 MW, four motors of 0.03 ohm saturating at 250 A: with the
    // full field its circuit has less resistance than the line's drop per
    // branch ampere as first written. With eight 42 t coaches it reaches
    // speed without a trip or a slip, draws more than 2.4 MW, and once the
    // relay has taken its last step the current changes by less than 2 % from
    // tick to tick. The automatic driver runs the bench's 100 km/h train and
    // takes power away above 0.98 of it, so it gets to 98 km/h; with the
    // handle on the top position and the relay stepping by the current the
    // same train passes 100 km/h.
    struct TCase {
        const char* Name;
        bool ByDriver;
        double Reaches;  // km/h
    };
    const TCase Cases[] = {{"automatic driver", true, 98.0}, {"handle on top", false, 100.0}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTractionRun Run(Fixture1500("Coach42.chk", 8));
        if (Case.ByDriver) {
            Run.Bench.Press("AI");
        } else {
            Run.Run(300);
            TForm1& Form = Run.Bench.Form;
            Form.BMainsClick();
            Form.Button9Click();  // reverser forward
            for (int N = 0; N < Run.Loco().MCPN + Run.Loco().SCPN; ++N) Form.Button3Click();
        }
        Run.Run(10000);

        EXPECT_GE(Run.Max([](const TTickRecord& R) { return R.SpeedKmh; }), Case.Reaches);
        EXPECT_GE(Run.Max([](const TTickRecord& R) { return R.Power; }), 2.4e6);
        EXPECT_FALSE(Run.Any(&TTickRecord::Fuse));
        EXPECT_FALSE(Run.Any(&TTickRecord::Alarm));
        EXPECT_FALSE(Run.Any(&TTickRecord::Slip));

        const std::vector<TTickRecord>& R = Run.Records;
        std::size_t LastStep = 0;
        for (std::size_t K = 1; K < R.size(); ++K)
            if (R[K].Row != R[K - 1].Row || R[K].FieldRow != R[K - 1].FieldRow) LastStep = K;
        // The last step up: the relay's steps down at the stop do not count.
        for (std::size_t K = LastStep; K > 0; --K)
            if (R[K].Row > R[K - 1].Row || R[K].FieldRow > R[K - 1].FieldRow) {
                LastStep = K;
                break;
            }
        ASSERT_GT(LastStep, 0u);
        double Worst = 0.0;
        std::size_t Compared = 0;
        for (std::size_t K = LastStep + 2;
             K < R.size() && R[K].Row == R[LastStep].Row && R[K].FieldRow == R[LastStep].FieldRow &&
             R[K].Current > 0;
             ++K, ++Compared)
            Worst = std::max(Worst, std::fabs(R[K].Current - R[K - 1].Current) / R[K - 1].Current);
        EXPECT_GT(Compared, 100u);
        EXPECT_LT(Worst, 0.02);
    }
}

TEST(TractionRuns, AsFirstWrittenTheStiffLocomotiveFails)
{
    // With the line of the previous tick and the drop of one branch the same
    // locomotive's current swings from tick to tick until a protection trips
    // or the wheels slip.
    TRunSetup Setup = Fixture1500("Coach42.chk", 8);
    Setup.Mends.SameTickCurrent = false;
    Setup.Mends.WholeCurrentDrop = false;
    TTractionRun Run(Setup);
    Run.Bench.Press("AI");
    Run.Run(10000);
    EXPECT_TRUE(Run.Any(&TTickRecord::Fuse) || Run.Any(&TTickRecord::Alarm) ||
                Run.Any(&TTickRecord::Slip));
}

TEST(TractionRuns, TheDropOfOneBranchCapsTheLocomotivesPower)
{
    // Solved within the tick but with the drop of one branch's current,
    // (1 - I/3000 A) * 1500 V, a locomotive of two branches cannot draw more
    // than some 2.25 MW, whatever its rating; through the supply's
    // resistance it draws its 2.6 MW.
    for (const bool Whole : {true, false}) {
        SCOPED_TRACE(Whole ? "whole current" : "one branch's current");
        TRunSetup Setup = Fixture1500("Coach42.chk", 8);
        Setup.Mends.WholeCurrentDrop = Whole;
        TTractionRun Run(Setup);
        Run.Bench.Press("AI");
        Run.Run(10000);
        const double Most = Run.Max([](const TTickRecord& R) { return R.Power; });
        if (Whole)
            EXPECT_GT(Most, 2.4e6);
        else
            EXPECT_LT(Most, 2.3e6);
    }
}

TEST(TractionRuns, HeavyStartUphillWaitsForTheLocalBrakeToRelease)
{
    // Ten 90 t wagons on 10 per mille, the local brake applied at Start, the
    // automatic driver: the train rolls back less than 1 m, the current stays
    // within the overload limit, and the train gets to 30 km/h.
    TRunSetup Setup = Fixture1500("Wagon90.chk", 10);
    Setup.GradientPermille = 10.0;
    TTractionRun Run(Setup);
    for (int N = 0; N < 5; ++N) Run.Bench.Press("BA+");
    Run.Bench.Press("AI");
    Run.Run(20000);
    const double Back = -Run.Max([](const TTickRecord& R) { return -R.Position; });
    EXPECT_LT(Back, 1.0);
    EXPECT_LE(Run.Max([](const TTickRecord& R) { return std::fabs(R.Current); }), Run.Loco().Imax);
    EXPECT_GE(Run.Max([](const TTickRecord& R) { return R.SpeedKmh; }), 30.0);
    EXPECT_FALSE(Run.Any(&TTickRecord::Fuse));
}

TEST(TractionRuns, TheRelayDoesNotWalkUpWhileTheBrakeHoldsTheTrain)
{
    // By hand: the handle on 8 while the local brake still holds; the brake's
    // interlock keeps the current away. Waiting, the relay stays on its
    // first row and steps by the current once the brake releases; as first
    // written it walks up to row 8 meanwhile and the current that meets the
    // standing train trips the overload relay.
    for (const bool Waits : {true, false}) {
        SCOPED_TRACE(Waits ? "the relay waits" : "as first written");
        TRunSetup Setup = Fixture1500("Wagon90.chk", 10);
        Setup.GradientPermille = 10.0;
        Setup.Mends.RelayWaitsForCurrent = Waits;
        TTractionRun Run(Setup);
        for (int N = 0; N < 5; ++N) Run.Bench.Press("BA+");
        Run.Run(300);
        Run.Bench.Press("Mains");
        Run.Bench.Press("A+");
        Run.Bench.Press("N+");
        Run.Run(100);  // the starting delay ends on the first position
        for (int N = 1; N < 8; ++N) Run.Bench.Press("N+");
        Run.Run(500);
        EXPECT_EQ(Run.Records.back().Row, Waits ? 1 : 8);
        for (int N = 0; N < 5; ++N) Run.Bench.Press("BA-");
        Run.Run(3000);
        EXPECT_EQ(Run.Any(&TTickRecord::Fuse), !Waits);
    }
}

TEST(TractionRuns, NotchStepsOfThePassengerLocomotiveGiveNoSingleTickPeak)
{
    // Every resistor and field step of the shipped locomotive. The first tick
    // on the new row carries the force that the following ticks continue:
    // less than 1 % above the next tick's and within 2 % of the straight line
    // through the following second taken back to it. What remains above the
    // following second's mean is the force falling as the train speeds up:
    // with a driver's hand moving the handle a notch every 3 s and eight
    // coaches less than 5 %; with the relay stepping by the current and only
    // five coaches, where each step comes at the relay's lowest current and
    // the train accelerates hardest, up to 8 %. As first written the first
    // tick took the line the previous tick left, higher than the new current
    // lets it be, and its force stood out as a single-tick peak.
    struct TCase {
        const char* Name;
        int Coaches;
        bool ByRelay;       // handle on top, the relay stepping by the current
        double OverSecond;  // most above the following second's mean
    };
    const TCase Cases[] = {{"a notch every 3 s by hand", 8, false, 1.05},
                           {"the relay by the current", 5, true, 1.08}};
    for (const TCase& Case : Cases)
        for (const bool SameTick : {true, false}) {
            SCOPED_TRACE(std::string(Case.Name) +
                         (SameTick ? ", same tick" : ", as first written"));
            TRunSetup Setup{Examples + "ElectricLoco.chk", Examples + "Coach.chk", Case.Coaches};
            Setup.Mends.SameTickCurrent = SameTick;
            TTractionRun Run(Setup);
            Run.Run(300);
            TForm1& Form = Run.Bench.Form;
            Form.BMainsClick();
            Form.Button9Click();  // reverser forward
            const int Top = Run.Loco().MCPN + Run.Loco().SCPN;
            if (Case.ByRelay) {
                Form.CheckBox1Click();
                for (int N = 0; N < Top; ++N) Form.Button3Click();
                Form.Button13MouseDown();  // sand
                Run.Run(3000);
            } else {
                Form.Button3Click();
                Run.Run(100);  // the starting delay ends on the first position
                for (int N = 1; N < Top; ++N) {
                    Form.Button3Click();
                    Run.Run(150);
                }
            }
            EXPECT_FALSE(Run.Any(&TTickRecord::Fuse));

            const std::vector<TTickRecord>& R = Run.Records;
            const int Second = 50;
            double OverNext = 0.0;
            double OverSecond = 0.0;
            double OffLine = 0.0;
            int Steps = 0;
            for (std::size_t K = 1; K + Second + 1 < R.size(); ++K) {
                if (R[K].Row == R[K - 1].Row || R[K].Force <= 0.0) continue;
                // The relay steps in the motion pass: the next tick's force
                // is the first on the new row. A least-squares line through
                // the following second, taken back to that tick.
                double Sx = 0.0, Sy = 0.0, Sxx = 0.0, Sxy = 0.0;
                for (int J = 2; J <= Second + 1; ++J) {
                    const double F = R[K + J].Force;
                    Sx += J;
                    Sy += F;
                    Sxx += J * J;
                    Sxy += J * F;
                }
                const double Slope = (Second * Sxy - Sx * Sy) / (Second * Sxx - Sx * Sx);
                const double Line = (Sy - Slope * Sx) / Second + Slope;
                const double First = R[K + 1].Force;
                OverNext = std::max(OverNext, First / R[K + 2].Force);
                OverSecond = std::max(OverSecond, First / (Sy / Second));
                OffLine = std::max(OffLine, std::fabs(First / Line - 1.0));
                ++Steps;
            }
            std::printf(
                "%s, %s: %d steps, first tick on a row up to %.1f %% above the next, %.1f %% "
                "above the following second's mean, %.1f %% off its line\n",
                Case.Name, SameTick ? "same tick" : "as first written", Steps, 100 * (OverNext - 1),
                100 * (OverSecond - 1), 100 * OffLine);
            EXPECT_GT(Steps, 20);
            if (SameTick) {
                EXPECT_LT(OverNext, 1.01);
                EXPECT_LT(OffLine, 0.02);
                EXPECT_LT(OverSecond, Case.OverSecond);
            } else {
                EXPECT_GT(OverNext, 1.05);
                EXPECT_GT(OffLine, 0.05);
            }
        }
}
