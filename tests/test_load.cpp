// Load: building the train one vehicle per press.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench_test_util.h"
#include "unit1.h"

using namespace tormola;

using namespace bench_test;

namespace {

TEST(Load, ALocomotiveAndTwoCoachesStandBufferToBufferAndCoupled)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk"});
    // A cancelled dialog keeps its file name: the same coach again.
    Bench.Form.Button1Click();

    const TForm1& Form = Bench.Form;
    ASSERT_EQ(Form.Train.VehicleCount, 3);
    EXPECT_EQ(Bench.Field("Label1"), "BenchLoco Coach Coach");
    EXPECT_EQ(Bench.Field("Label49"), "ilosc pojazdow 3");
    EXPECT_EQ(Bench.Field("BStart.Enabled"), "1");
    EXPECT_EQ(Bench.Field("Button1.Enabled"), "1");
    EXPECT_TRUE(Bench.Messages.empty());

    struct VehicleCase {
        const char* TypeName;
        const char* Name;
        int Cab;
        double X;  // 16 m locomotive, 24 m coaches
    };
    const VehicleCase Expected[] = {
        {"BenchLoco", "lokomotywa", 1, 0.0},
        {"Coach", "1", 0, -20.0},
        {"Coach", "2", 0, -44.0},
    };
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        const TMoverParameters& V = *Form.Train.Vehicles[I];
        EXPECT_EQ(V.TypeName, Expected[I].TypeName);
        EXPECT_EQ(V.Name, Expected[I].Name);
        EXPECT_EQ(V.ActiveCab, Expected[I].Cab);
        EXPECT_EQ(V.ChkFileName, Fixture(std::string(Expected[I].TypeName) + ".chk"));
        EXPECT_DOUBLE_EQ(Form.Train.Locations[I].X, Expected[I].X);
        EXPECT_DOUBLE_EQ(V.Loc.X, Expected[I].X);
        EXPECT_EQ(V.Loc.Y, 0.0);
        // Charged and ready.
        EXPECT_EQ(V.LocalBrakePos, 0);
    }
    // Rear coupler of each vehicle to the front coupler of the next, both
    // sides, with the type from Edit1.
    for (int I = 0; I + 1 < 3; ++I) {
        SCOPED_TRACE(I);
        const TCoupler& Rear = Form.Train.Vehicles[I]->Couplers[2];
        const TCoupler& Front = Form.Train.Vehicles[I + 1]->Couplers[1];
        EXPECT_EQ(Rear.NeighbourVehicle, Form.Train.Vehicles[I + 1].get());
        EXPECT_EQ(Front.NeighbourVehicle, Form.Train.Vehicles[I].get());
        EXPECT_EQ(Rear.CouplerFlag, 3);
        EXPECT_EQ(Front.CouplerFlag, 3);
    }
    EXPECT_EQ(Form.Train.Vehicles[0]->Couplers[1].NeighbourVehicle, nullptr);
    EXPECT_EQ(Form.Train.Vehicles[2]->Couplers[2].NeighbourVehicle, nullptr);
}

// The type name is what follows the last "/" up to the first ".chk"; the
// reader looks for it in the directory part of the name.
TEST(Load, TheChosenFileNameGivesTypeNameAndDirectory)
{
    struct FileCase {
        std::string File;
        const char* TypeName;
        const char* Label1;
        const char* LoadEnabled;
        const char* StartEnabled;
    };
    const FileCase Cases[] = {
        {Fixture("BenchLoco.chk"), "BenchLoco", "BenchLoco", "1", "1"},
        {Fixture("Coach.chk.chk"), "Coach", "Coach", "1", "1"},
        {Fixture("BenchLoco.CHK"), "", "-8 0", "0", "0"},
        {Fixture("Missing.chk"), "Missing", "-8 0", "0", "0"},
        {FixtureDir(), "", "-8 0", "0", "0"},
        // A dialog cancelled before any choice: no name at all.
        {"", "", "-8 0", "0", "0"},
    };
    for (const FileCase& C : Cases) {
        SCOPED_TRACE(C.File);
        TBench Bench;
        Bench.StartUp();
        Bench.Load(C.File);
        EXPECT_EQ(Bench.Vehicle(0).TypeName, C.TypeName);
        EXPECT_EQ(Bench.Field("Label1"), C.Label1);
        EXPECT_EQ(Bench.Field("Button1.Enabled"), C.LoadEnabled);
        EXPECT_EQ(Bench.Field("BStart.Enabled"), C.StartEnabled);
        EXPECT_TRUE(Bench.Messages.empty());
    }
}

TEST(Load, AFailureAfterTheLocomotiveKeepsTheTrainReadyToStart)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk", "Missing.chk"});
    EXPECT_EQ(Bench.Field("Label1"), "-8 0");
    EXPECT_EQ(Bench.Field("Label49"), "ilosc pojazdow 1");
    EXPECT_EQ(Bench.Field("Button1.Enabled"), "0");
    EXPECT_EQ(Bench.Field("BStart.Enabled"), "1");
    EXPECT_EQ(Bench.Form.Train.VehicleCount, 1);
    EXPECT_FALSE(Bench.Form.LoadOK);
    // Load is disabled now.
    Bench.Load(Fixture("Coach.chk"));
    EXPECT_EQ(Bench.Form.Train.VehicleCount, 1);
}

TEST(Load, Edit1GivesTheCouplingTypeInItsLowEightBits)
{
    struct CouplingCase {
        const char* Edit1;
        int Flag;
    };
    const CouplingCase Cases[] = {
        {"3", 3}, {"259", 3}, {"7", 7}, {"  7", 7}, {"+6", 6}, {"0", 0}, {"256", 0}, {"-1", 255},
    };
    for (const CouplingCase& C : Cases) {
        SCOPED_TRACE(C.Edit1);
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures({"BenchLoco.chk", "Coach.chk"}, C.Edit1);
        EXPECT_EQ(Bench.Form.Train.VehicleCount, 2);
        if (Bench.Form.Train.VehicleCount != 2) continue;
        EXPECT_EQ(Bench.Form.CouplerFlag, C.Flag);
        EXPECT_EQ(Bench.Vehicle(0).Couplers[2].CouplerFlag, C.Flag);
        EXPECT_EQ(Bench.Vehicle(1).Couplers[1].CouplerFlag, C.Flag);
    }
}

TEST(Load, Edit1ThatIsNoDecimalIntegerChangesNothing)
{
    const char* Texts[] = {"abc", "", " ", "12a", "3 ", "-", "$3", "0x3", "1.5", "99999999999"};
    for (const char* Text : Texts) {
        SCOPED_TRACE(Text);
        TBench Bench;
        Bench.StartUp();
        Bench.Load(Fixture("BenchLoco.chk"), Text);
        ASSERT_EQ(Bench.Messages.size(), 1u);
        EXPECT_EQ(Bench.Messages[0], std::string("'") + Text + "' is not a valid integer value");
        EXPECT_EQ(Bench.Form.Train.VehicleCount, 0);
        EXPECT_EQ(Bench.Form.CouplerFlag, 0);
        EXPECT_TRUE(Bench.Vehicle(0).TypeName.empty());
        EXPECT_EQ(Bench.Field("Label1"), "TypeName");
        EXPECT_EQ(Bench.Field("Button1.Enabled"), "1");
        EXPECT_EQ(Bench.Field("BStart.Enabled"), "0");

        // Corrected, the same Load goes through.
        Bench.Load(Fixture("BenchLoco.chk"), "3");
        EXPECT_EQ(Bench.Form.Train.VehicleCount, 1);
    }
}

TEST(Load, Edit1ThatIsNoIntegerCreatesNoWagon)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    Bench.Load(Fixture("Coach.chk"), "abc");
    EXPECT_EQ(Bench.Form.Train.Vehicles[1], nullptr);
    EXPECT_EQ(Bench.Field("Label1"), "BenchLoco");
    EXPECT_EQ(Bench.Form.CouplerFlag, 3);
}

TEST(Load, Edit1ThatIsNoIntegerShowsNoDialog)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    Bench.Load(Fixture("Coach.chk"), "abc");
    ASSERT_EQ(Bench.Messages.size(), 1u);
    // The dialog was never shown, so cancelling it now gives the file of
    // the last Load that reached it.
    Bench.Form.SetEdit1Text("3");
    Bench.Form.Button1Click();
    EXPECT_EQ(Bench.Field("Label1"), "BenchLoco BenchLoco");
    EXPECT_EQ(Bench.Vehicle(1).TypeName, "BenchLoco");
}

// The check (one draw of the random source) runs only after a successful
// read; a vehicle the check refuses fails its Load with the reader's codes.
TEST(Load, OnlyAVehicleThatWasReadIsChecked)
{
    struct CheckCase {
        const char* File;
        int Draws;
        int VehicleCount;
        const char* Label1;
        const char* LoadEnabled;
    };
    const CheckCase Cases[] = {
        {"Coach.chk", 1, 2, "BenchLoco Coach", "1"},
        {"Missing.chk", 0, 1, "-8 0", "0"},
        {"BadTable.chk", 0, 1, "-20 5", "0"},
        // Read without error after its 6 lines, then refused by the check.
        {"BrakeValveOnly.chk", 1, 1, "0 6", "0"},
    };
    for (const CheckCase& C : Cases) {
        SCOPED_TRACE(C.File);
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures({"BenchLoco.chk"});
        std::uint32_t Expected = Bench.Form.Train.Random->SeedNow();
        for (int I = 0; I < C.Draws; ++I) Expected = Expected * 134775813u + 1u;
        Bench.LoadFixtures({C.File});
        EXPECT_EQ(Bench.Form.Train.Random->SeedNow(), Expected);
        EXPECT_EQ(Bench.Form.Train.VehicleCount, C.VehicleCount);
        EXPECT_EQ(Bench.Field("Label1"), C.Label1);
        EXPECT_EQ(Bench.Field("Button1.Enabled"), C.LoadEnabled);
        EXPECT_EQ(Bench.Field("BStart.Enabled"), "1");
    }
}

TEST(Load, CouplersOfDifferentTypesRefuseAMechanicalCoupling)
{
    struct MixCase {
        const char* Edit1;
        int VehicleCount;
        const char* Label1;
        const char* LoadEnabled;
    };
    const MixCase Cases[] = {
        // The reader succeeded (code 0) after the file's 5 lines.
        {"3", 1, "0 5", "0"},
        // Without the mechanical bit any two vehicles can be linked.
        {"2", 2, "BenchLoco AutoCouplerWagon", "1"},
    };
    for (const MixCase& C : Cases) {
        SCOPED_TRACE(C.Edit1);
        TBench Bench;
        Bench.StartUp();
        Bench.LoadFixtures({"BenchLoco.chk", "AutoCouplerWagon.chk"}, C.Edit1);
        EXPECT_EQ(Bench.Form.Train.VehicleCount, C.VehicleCount);
        EXPECT_EQ(Bench.Field("Label1"), C.Label1);
        EXPECT_EQ(Bench.Field("Button1.Enabled"), C.LoadEnabled);
        EXPECT_EQ(Bench.Field("BStart.Enabled"), "1");
    }
}

TEST(Load, ThirtyOneVehiclesFillTheTrain)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BenchLoco.chk"});
    for (int I = 1; I < MaxVehicles; ++I) Bench.Load(Fixture("Coach.chk"));
    EXPECT_EQ(Bench.Form.Train.VehicleCount, 31);
    EXPECT_EQ(Bench.Field("Label49"), "ilosc pojazdow 31");
    EXPECT_EQ(Bench.Field("Button1.Enabled"), "0");
    EXPECT_EQ(Bench.Field("BStart.Enabled"), "1");
    EXPECT_DOUBLE_EQ(Bench.Form.Train.Locations[30].X, -8.0 - 12.0 - 29 * 24.0);
    Bench.Form.Button1Click();
    EXPECT_EQ(Bench.Form.Train.VehicleCount, 31);
}

TEST(Load, AnUnreadableTableNumberIsExplainedInAMessage)
{
    TBench Bench;
    Bench.StartUp();
    Bench.LoadFixtures({"BadTable.chk"});
    EXPECT_EQ(Bench.Vehicle(0).LoadDiagnostic.EndCode, peBadTableNumber);
    ASSERT_EQ(Bench.Messages.size(), 1u);
    EXPECT_FALSE(Bench.Messages[0].empty());
    EXPECT_EQ(Bench.Messages[0], Bench.Vehicle(0).LoadDiagnostic.Message);
    // Shown as any failed Load: the code and the lines read (table rows
    // are not counted).
    EXPECT_EQ(Bench.Field("Label1"), "-20 5");
    EXPECT_EQ(Bench.Field("Button1.Enabled"), "0");
}

}  // namespace
