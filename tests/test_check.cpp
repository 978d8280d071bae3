// CheckVehicleParameters: the consistency tests, each with the finding the
// linter reports, and the starting state that is set whatever the result.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chk_lint.h"
#include "mover.h"

using namespace tormola;

namespace {

// Runs CheckVehicleParameters on vehicles set up by hand, without a characteristics file, and
// compares its verdict with the linter's findings for the same vehicle. NewVehicle gives each case
// a fresh vehicle carrying a load of 10, and ElectricBoBo adds an engine whose motor circuit may
// or may not match its four powered axles. The linter is asked before the check, because the check
// changes the vehicle it judges. The later tests pin the state the check leaves behind: load,
// relay flag, sand, air, local brake and the position of the random generator.
std::unique_ptr<TMoverParameters> NewVehicle(const std::string& LoadType = "")
{
    auto V = std::make_unique<TMoverParameters>();
    V->InitVehicle(TLocation{}, TLocation{}, 0.0, "T", "test", 10, LoadType, 1);
    return V;
}

// Row 1 of the resistor list gives the motor count: Branches times SeriesMotors is set against the
// four powered axles. So 2 x 2 and 1 x 4 agree, while 1 x 2 = 2 does not.
void ElectricBoBo(TMoverParameters& V, int Branches, int SeriesMotors)
{
    V.AxleArrangement = "Bo'Bo'";
    V.NPoweredAxles = 4;
    V.NAxles = 4;
    V.EngineType = ElectricSeriesMotor;
    V.RList[1].Branches = static_cast<std::uint8_t>(Branches);
    V.RList[1].SeriesMotors = static_cast<std::uint8_t>(SeriesMotors);
}

TEST(CheckVehicleParameters, ConsistencyTests)
{
    struct Case {
        const char* Name;
        std::string LoadType;
        std::function<void(TMoverParameters&)> Set;
        bool OK;
        const char* Finding;  // part of the linter's sentence; empty when consistent
    };
    const Case Cases[] = {
        {"Bo'Bo' with 2 branches of 2 motors", "", [](auto& V) { ElectricBoBo(V, 2, 2); }, true,
         ""},
        {"Bo'Bo' with 1 branch of 4 motors", "", [](auto& V) { ElectricBoBo(V, 1, 4); }, true, ""},
        {"Bo'Bo' with 1 branch of 2 motors", "", [](auto& V) { ElectricBoBo(V, 1, 2); }, false,
         "connects 2 motors (1 branch of 2 in series), but the axle arrangement Bo'Bo' has 4"},
        {"2'2' is not counted", "",
         [](auto& V) {
             ElectricBoBo(V, 1, 2);
             // NPoweredAxles stays 4 and the circuit still connects 2 motors, so it is the
             // arrangement text alone that keeps this vehicle out of the count.
             V.AxleArrangement = "2'2'";
         },
         true, ""},
        {"upper-case O is not counted", "",
         [](auto& V) {
             ElectricBoBo(V, 1, 2);
             V.AxleArrangement = "BO'BO'";
         },
         true, ""},
        {"a Dumb engine is not counted", "",
         [](auto& V) {
             ElectricBoBo(V, 1, 2);
             // Has to follow ElectricBoBo, which sets ElectricSeriesMotor itself.
             V.EngineType = Dumb;
         },
         true, ""},
        {"accepted load", "coal", [](auto& V) { V.LoadAccepted = "coal,wood"; }, true, ""},
        {"load accepted as part of a name", "wood",
         [](auto& V) { V.LoadAccepted = "coal,woodchips"; }, true, ""},
        {"load not accepted", "coal", [](auto&) {}, false, "the load \"coal\" is not among"},
        {"empty load type", "", [](auto&) {}, true, ""},
        {"brake valve without brake system", "", [](auto& V) { V.BrakeType = 2; }, false,
         "\"BrakeType=\" names a brake valve"},
        {"brake valve with brake system", "",
         [](auto& V) {
             V.BrakeType = 2;
             V.BrakeSystem = 1;
         },
         true, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto V = NewVehicle(C.LoadType);
        C.Set(*V);
        // Taken before the check: a refused load is emptied there, and the linter would then look
        // at a different vehicle.
        const std::vector<std::string> Findings = ParameterCheckFindings(*V);
        EXPECT_EQ(V->CheckVehicleParameters(true), C.OK);
        if (C.OK) {
            EXPECT_TRUE(Findings.empty());
        } else {
            EXPECT_EQ(Findings.size(), 1u);
            // EXPECT_EQ does not leave the loop, so this keeps Findings[0] from being read when
            // there is none.
            if (Findings.size() != 1u) continue;
            EXPECT_NE(Findings[0].find(C.Finding), std::string::npos) << Findings[0];
        }
    }
}

TEST(CheckVehicleParameters, RefusedLoadIsEmptiedAcceptedLoadKept)
{
    // No LoadAccepted is set, so "coal" has no list to appear in and the load of 10 is dropped to
    // 0.
    const auto Refused = NewVehicle("coal");
    EXPECT_FALSE(Refused->CheckVehicleParameters(true));
    EXPECT_EQ(Refused->Load, 0);

    const auto Kept = NewVehicle("coal");
    Kept->LoadAccepted = "coal,wood";
    EXPECT_TRUE(Kept->CheckVehicleParameters(true));
    EXPECT_EQ(Kept->Load, 10);
}

TEST(CheckVehicleParameters, RelayAndSand)
{
    struct Case {
        std::uint8_t AutoRelay;
        bool Flag;
    };
    // Only the value 1 raises the flag; 2, which a file writes as AutoRelay=Optional, leaves it
    // down.
    for (const Case& C : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        // The cast prints the number; a std::uint8_t would be written to the trace as a character.
        SCOPED_TRACE(int(C.AutoRelay));
        const auto V = NewVehicle();
        V->AutoRelay = C.AutoRelay;
        V->SandCap = 400;
        V->CheckVehicleParameters(false);
        EXPECT_EQ(V->AutoRelayFlag, C.Flag);
        EXPECT_EQ(V->Sand, 400.0);
    }
}

TEST(CheckVehicleParameters, ReadyChargesTheBrakesWithOneRandomDraw)
{
    const auto V = NewVehicle();
    V->HiPP = 0.5;
    V->Vv = 0.5;
    V->MinCP = 0.6;
    V->BrakeCylVolume = 0.02;
    // A middle position, so that both outcomes show: 0 when ready, 10 when not ready.
    V->LocalBrakePos = 5;

    // From this seed the next draw is exactly one half.
    V->Random->Reset(2796574515u);
    // An arbitrary mark that the check must leave alone.
    V->LoadDiagnostic.EndCode = 7;

    EXPECT_TRUE(V->CheckVehicleParameters(true));
    // 2147483648 is half of 2 to the power 32, which is the draw of 0.5 used in the reservoir
    // pressure below.
    EXPECT_EQ(V->Random->SeedNow(), 2147483648u);  // one draw made
    EXPECT_EQ(V->PipePress, 0.5);
    EXPECT_DOUBLE_EQ(V->AuxVolume, 4.5 * 0.02);
    // A main reservoir of 0.5 m3 charged to (9.8 + 0.5) tenths of the 0.6 MPa of MinCP.
    EXPECT_DOUBLE_EQ(V->MainReservoirAir, 3.09);
    EXPECT_EQ(V->LocalBrakePos, 0);
    // The check reports only through its result: the read's outcome stays.
    EXPECT_EQ(V->LoadDiagnostic.EndCode, 7);
}

TEST(CheckVehicleParameters, NotReadyEmptiesTheBrakesWithoutADraw)
{
    // The same pressures and volumes as in the ready case, so the zeros below come from the flag
    // and not from missing data.
    const auto V = NewVehicle();
    V->HiPP = 0.5;
    V->Vv = 0.5;
    V->MinCP = 0.6;
    V->BrakeCylVolume = 0.02;
    V->Random->Reset(12345);
    EXPECT_TRUE(V->CheckVehicleParameters(false));
    EXPECT_EQ(V->Random->SeedNow(), 12345u);
    EXPECT_EQ(V->PipePress, 0.0);
    EXPECT_EQ(V->AuxVolume, 0.0);
    EXPECT_EQ(V->MainReservoirAir, 0.0);
    EXPECT_EQ(V->LocalBrakePos, 10);
}

TEST(CheckVehicleParameters, InconsistentVehicleStillGetsItsStartingState)
{
    const auto V = NewVehicle("coal");
    ElectricBoBo(*V, 1, 2);
    V->BrakeType = 3;
    V->HiPP = 0.5;
    V->AutoRelay = 1;
    // The circuit has 2 motors for 4 axles, "coal" is not accepted, and a brake valve is named
    // without a brake system.
    EXPECT_EQ(ParameterCheckFindings(*V).size(), 3u);  // motors, load and brake
    // One trial draw records where the generator stands afterwards; the reset then rewinds it, so
    // the check has to arrive at the same seed.
    V->Random->Reset(777);
    V->Random->Draw();
    const std::uint32_t SeedAfterOneDraw = V->Random->SeedNow();
    V->Random->Reset(777);
    EXPECT_FALSE(V->CheckVehicleParameters(true));
    EXPECT_EQ(V->Random->SeedNow(), SeedAfterOneDraw);  // the draw is made all the same
    EXPECT_EQ(V->PipePress, 0.5);
    EXPECT_TRUE(V->AutoRelayFlag);
}

}  // namespace
