// The characteristics reader: error codes and line counts of broken files,
// the line and key rules that are easy to get wrong, the tables after their
// section lines, the example vehicles and the linter's reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chk_lint.h"
#include "coupler_stability.h"
#include "mover.h"
#include "scratch_dir.h"

using namespace tormola;

namespace {

namespace fs = std::filesystem;

const std::string FixtureDir = std::string(TORMOLA_SOURCE_DIR) + "/tests/fixtures/chk/";
// The final slash is needed: the reader joins directory, type name and ".chk" without adding one.
const std::string ExampleDir = std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/";

// A small valid vehicle that the cases below extend.
const std::string Base = "Param. Category=train M=20000 Vmax=100\r\nDimensions: L=10 H=4 W=3\r\n";

// The type name selects the file, as LoadCharacteristics opens directory + TypeName + ".chk". The
// vehicle carries no load and no load type, so a later parameter check has no load to refuse.
std::unique_ptr<TMoverParameters> NewVehicle(const std::string& TypeName)
{
    auto V = std::make_unique<TMoverParameters>();
    V->InitVehicle(TLocation{}, TLocation{}, 0.0, TypeName, "test", 0, "", 1);
    return V;
}

// Owns the vehicle, so a Loaded can be moved but not copied, and references into V are good for as
// long as the Loaded lives.
struct Loaded {
    bool OK = false;
    std::int32_t Error = 0;
    std::int32_t Lines = 0;
    std::unique_ptr<TMoverParameters> V;
};

// The code and the line count are copied from the diagnostic right after the read, so they keep
// the read's outcome even if the test uses the vehicle further.
Loaded LoadFrom(const std::string& Directory, const std::string& TypeName)
{
    Loaded L;
    L.V = NewVehicle(TypeName);
    L.OK = L.V->LoadCharacteristics(Directory);
    L.Error = L.V->LoadDiagnostic.EndCode;
    L.Lines = L.V->LoadDiagnostic.LinesRead;
    return L;
}

// A directory of its own for the files a test writes, inside a scratch
// folder that is removed when the test program ends.
std::string ScratchDir()
{
    // Created by the first call and shared by the tests that follow; as a static it is destroyed
    // at the end of the program, not at the end of a test.
    static const TScratchDir Scratch(TScratchDir::Stay);
    // current_test_info returns null outside a running test, so this function must be called from
    // within one.
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together make the folder, so two tests can both write a file of the same
    // stem without meeting.
    const fs::path Dir = Scratch.Dir() /
                         (std::string(Info->test_suite_name()) + "." + Info->name());
    // Does nothing when the folder is already there, which lets one test call this repeatedly.
    fs::create_directories(Dir);
    return Dir.string() + "/";
}

// Writes Text byte for byte as <scratch>/<Stem>.chk.
std::string WriteChk(const std::string& Stem, const std::string& Text)
{
    std::string Dir = ScratchDir();
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when the function returns. Binary mode keeps line ends and byte 26 as the test
    // wrote them.
    std::ofstream(Dir + Stem + ".chk", std::ios::binary) << Text;
    return Dir;
}

// Reads Text as the file <scratch>/V<n>.chk would be read, without writing it.
Loaded LoadText(const std::string& Text)
{
    // Counts through the whole program, not per test, so each text gets a name of its own: V1, V2
    // and so on. The path serves as the name of the text; no file is created there.
    static int Count = 0;
    const std::string Stem = "V" + std::to_string(++Count);
    Loaded L;
    L.V = NewVehicle(Stem);
    L.OK = L.V->LoadCharacteristicsText(Text, ScratchDir() + Stem + ".chk");
    L.Error = L.V->LoadDiagnostic.EndCode;
    L.Lines = L.V->LoadDiagnostic.LinesRead;
    return L;
}

bool Contains(const std::string& Text, const std::string& Part)
{
    return Text.find(Part) != std::string::npos;
}

// ---------------------------------------------------------------------------

struct ErrorCase {
    const char* Fixture;
    std::int32_t Code;
    // The reader's own count, without table rows. An editor may show a higher number for the same
    // place.
    std::int32_t Line;
    const char* Key;  // what the diagnostic names
    // The code of the failure the diagnostic describes, where it is not
    // Code: a later misnumbered motor row sets the code without a sentence.
    std::optional<std::int32_t> DescribedCode = std::nullopt;
};

TEST(ChkReader, EveryBrokenFixtureFailsWithItsCodeAndLine)
{
    // Positive codes of a required key give the place of the offending character, or 1 when the
    // key or its value is absent. "Empty" and "CommentsOnly" show that a read can fail with code
    // 0, so the returned flag and not the code tells success.
    const ErrorCase Cases[] = {
        {"NoSuchVehicle", -8, 0, ""},
        {"BadCategory", -7, 2, "Category="},
        {"NoAxle", -1, 3, "Axle="},
        {"NoDimensions", -1, 2, "Dimensions:"},
        {"TooLongRList", -4, 3, "Size="},
        {"NoParam", -4, 1, "Param."},
        {"NoBrakeCylinder", -5, 3, "BCN="},
        {"DieselEngine", -13, 3, "EngineType="},
        {"DumbMotorTable", -3, 4, "MotorParamTable:"},
        {"MisnumberedMotorTable", -2, 5, "MotorParamTable:"},
        {"WheelsDrivenGenerator", -666, 3, "GeneratorEngine="},
        {"ZeroMass", -666, 2, "M="},
        {"NoMass", 1, 2, "M="},
        {"BadMass", 3, 1, "M="},
        {"NoCategoryNoMass", 1, 1, "M="},  // the later error wins over -7
        {"Empty", 0, 0, "Param."},
        {"CommentsOnly", 0, 3, "Param."},
        {"BrakePositionOutOfRange", peBrakePosRange, 3, "Cntrl."},
        {"BadBrakePosition", 1, 3, "Cntrl."},
        {"TooManyBrakePositions", peTooManyBrakePos, 3, "BCPN="},
        {"TooManyFieldSteps", peTooManyScndPos, 3, "SCPN="},
        {"BadRListNumber", peBadTableNumber, 3, "RList:"},
        {"TruncatedRList", peBadTableNumber, 3, "RList:"},
        {"ShortFullRList", peBadTableNumber, 3, "RList:"},
        {"KeyBeyondColumn255", 1, 1, "M="},
        {"EofMarkMidLine", 1, 2, "W="},
        // A bad number in a required key stops the read at its line.
        {"BadCircuitCurrent", 4, 3, "ImaxLo="},
        // The motor table's -2 wins over a bad key before it on the line,
        // and comes back with each later misnumbered row, though the
        // sentence stays that of the fault between them.
        {"MisnumberedRowsAfterAnError", -2, 2, "MotorParamTable:"},
        {"MisnumberedRowsAroundANegativeValue", -2, 5, "MotorParamTable:", peNegativeValue},
    };
    // Each fixture is checked twice over: by the code and line copied into Loaded, and by what the
    // diagnostic says in D.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Fixture);
        const Loaded L = LoadFrom(FixtureDir, C.Fixture);
        EXPECT_FALSE(L.OK);
        EXPECT_EQ(L.Error, C.Code);
        EXPECT_EQ(L.Lines, C.Line);
        const TLoadDiagnostic& D = L.V->LoadDiagnostic;
        EXPECT_EQ(D.Line, C.Line);
        EXPECT_EQ(D.Code, C.DescribedCode.value_or(C.Code));
        if (C.Code == -8)
            EXPECT_EQ(D.Key, FixtureDir + "NoSuchVehicle.chk");
        else
            EXPECT_EQ(D.Key, C.Key);
        EXPECT_FALSE(D.Message.empty());
    }
}

TEST(ChkReader, MissingFileChangesOnlyMassAndFileName)
{
    const Loaded L = LoadFrom(FixtureDir, "NoSuchVehicle");
    // The name is stored even though the file could not be opened, so a caller can still say which
    // file was tried.
    EXPECT_EQ(L.V->ChkFileName, FixtureDir + "NoSuchVehicle.chk");
    EXPECT_EQ(L.V->Mass, 0.0);
    EXPECT_EQ(L.V->CategoryFlag, 1);  // default kept
}

// What a caller finds in the diagnostic's EndCode and LinesRead after a read
// is that read's outcome alone, whatever stood there before or another
// vehicle's read left: a good file leaves 0, a file that cannot be opened
// line 0.
TEST(ChkReader, TheEndCodeAndLinesReadTellTheReadAlone)
{
    // Has a proper .chk name but is a directory, so it exists and yet cannot be read as a file.
    const std::string Folder = ScratchDir() + "Folder.chk";
    fs::create_directories(Folder);
    struct Case {
        std::string Path;
        bool OK;
        std::int32_t Code;
        std::int32_t Line;
    };
    const Case Cases[] = {
        {WriteChk("Good", Base + "Wheels: D=1 Tw=1.435 Axle=Bo Ad=1\r\n") + "Good.chk", true, 0, 3},
        {FixtureDir + "BadMass.chk", false, 3, 1},
        {FixtureDir + "MisnumberedRowsAroundANegativeValue.chk", false, -2, 5},
        {FixtureDir + "NoDimensions.chk", false, -1, 2},
        {FixtureDir + "CommentsOnly.chk", false, 0, 3},
        {FixtureDir + "NoSuchVehicle.chk", false, -8, 0},
        {Folder, false, -8, 0},  // a directory where the file should be
    };
    // What stands before the read: values set by hand in the vehicle's
    // record, or a read of each case into another vehicle.
    std::vector<std::function<void(TMoverParameters&)>> Befores = {[](TMoverParameters& V) {
        V.LoadDiagnostic.EndCode = 12345;
        V.LoadDiagnostic.LinesRead = 54321;
    }};
    // The lambda keeps a reference to Other. That holds because Cases is declared before Befores
    // and outlives it.
    for (const Case& Other : Cases)
        Befores.emplace_back([&Other](TMoverParameters&) {
            // This vehicle is gone at the end of the statement, so anything carried over to V
            // would have to come from state shared between vehicles.
            NewVehicle("Other")->LoadCharacteristicsFrom(Other.Path);
        });
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Path);
        for (std::size_t B = 0; B < Befores.size(); ++B) {
            // Index 0 stands for the hand-set values; a higher index B stands for a read of
            // Cases[B - 1].
            SCOPED_TRACE(B);
            const auto V = NewVehicle("V");
            Befores[B](*V);
            EXPECT_EQ(V->LoadCharacteristicsFrom(C.Path), C.OK);
            EXPECT_EQ(V->LoadDiagnostic.EndCode, C.Code);
            EXPECT_EQ(V->LoadDiagnostic.LinesRead, C.Line);
        }
    }
}

TEST(ChkReader, TableNumberMessageNamesFileLineTableAndWord)
{
    const Loaded Bad = LoadFrom(FixtureDir, "BadRListNumber");
    EXPECT_EQ(Bad.V->LoadDiagnostic.Message,
              FixtureDir +
                  "BadRListNumber.chk: on line 5, the resistor list (RList:) expected a "
                  "number (resistance of row 1) but found \"abc\".");
    const Loaded Short = LoadFrom(FixtureDir, "TruncatedRList");
    EXPECT_TRUE(Contains(Short.V->LoadDiagnostic.Message,
                         "expected a number (controller position of row 2) but the file ended."));
}

TEST(ChkReader, RequiredKeyMessagesSayWhatIsWrong)
{
    struct Case {
        const char* Line;
        std::int32_t Code;
        const char* Message;
    };
    // The code follows the text of the value: in "8o000" the letter is the second character, so
    // the code is 2. A missing key and an empty one share code 1 and are told apart by the
    // sentence alone.
    const Case Cases[] = {
        {"Param. Category=train Vmax=100", 1, "\"M=\" (mass in kg) is missing."},
        {"Param. Category=train M= Vmax=100", 1, "\"M=\" (mass in kg) has no value."},
        {"Param. Category=train M=8o000 Vmax=100", 2,
         "\"M=\" (mass in kg) is not a number: \"8o000\", character 2 does not fit."},
        {"Param. Category=tram M=1 Vmax=100", -7,
         "\"Category=\" is \"tram\"; it must be train, auto or ship."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        // The valid Dimensions: line makes sure that the fault in the first line is the only one.
        const Loaded L = LoadText(std::string(C.Line) + "\r\nDimensions: L=10 H=4 W=3\r\n");
        EXPECT_EQ(L.Error, C.Code);
        EXPECT_EQ(L.V->LoadDiagnostic.Message, C.Message);
    }
}

// ---------------------------------------------------------------------------
// Lines.

TEST(ChkReader, LineEndsAndEndOfFile)
{
    struct Case {
        const char* Name;
        std::string Text;
        bool OK;
        std::int32_t Error;
        std::int32_t Lines;
    };
    // The line after byte 26 is neither obeyed nor counted, hence 2 lines. In the last case the
    // blank line, the two of Base, the free text and the final blank line add up to 5.
    const Case Cases[] = {
        {"CR LF", Base, true, 0, 2},
        {"CR alone", "Param. Category=train M=20000 Vmax=100\rDimensions: L=10 H=4 W=3\r", true, 0,
         2},
        {"no line end at the end",
         "Param. Category=train M=20000 Vmax=100\r\nDimensions: L=10 H=4 W=3", true, 0, 2},
        // A lone LF is part of the line: the whole file is one line, and the
        // value of "Vmax=" runs on into the next "line" (bad at character 4).
        {"lone LF", "Param. Category=train M=20000 Vmax=100\nDimensions: L=10 H=4 W=3", false, 4,
         1},
        {"end-of-file mark", Base + "\x1a" + "Param. Category=ship\r\n", true, 0, 2},
        {"blank and free-text lines", "\r\n" + Base + "free text\r\n\r\n", true, 0, 5},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const Loaded L = LoadText(C.Text);
        EXPECT_EQ(L.OK, C.OK);
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.Lines, C.Lines);
    }
}

TEST(ChkReader, SlashAnywhereMakesTheWholeLineAComment)
{
    // The slash in "coal/wood" is part of a value and still turns its line into a comment, so
    // neither LoadAccepted nor MaxLoad is set. The second Dimensions: line drops out through its
    // trailing remark, and the length stays at the 10 of Base.
    const Loaded L = LoadText(Base +
                              "Load: LoadAccepted=coal/wood MaxLoad=10\r\n"
                              "Dimensions: L=12 H=4 W=3 // longer\r\n");
    ASSERT_TRUE(L.OK);
    EXPECT_EQ(L.V->LoadAccepted, "");
    EXPECT_EQ(L.V->MaxLoad, 0);
    EXPECT_EQ(L.V->Dim.Length, 10.0);
}

TEST(ChkReader, LineWithTwoMarkersIsReadByBothAndAKeyErrorDoesNotStopIt)
{
    // "Category=" is missing (-7), yet the Dimensions: part is still read.
    const Loaded L = LoadText("Param. M=20000 Vmax=100 Dimensions: L=12 H=4 W=3\r\n");
    EXPECT_EQ(L.Error, -7);
    // A key error does not undo the other keys of its section: the mass is stored although the
    // read fails.
    EXPECT_EQ(L.V->Mass, 20000.0);
    EXPECT_EQ(L.V->Dim.Length, 12.0);
}

// ---------------------------------------------------------------------------
// Keys.

TEST(ChkReader, FirstOccurrenceOfAKeyWinsEvenInsideALongerKey)
{
    // A key is found wherever its letters first appear. "Light=" is met inside "AlterLight=Accu",
    // so the main source becomes an accumulator although Generator is written for it. In the same
    // way "LoadSpeed=" is met inside "UnLoadSpeed=2", and both speeds become 2 while the 5 is
    // never used.
    const Loaded L = LoadText(
        Base +
        "Light: AlterLight=Accu Light=Generator LMaxVoltage=24 AlterLMaxVoltage=12\r\n"
        "Load: LoadAccepted=coal MaxLoad=10 UnLoadSpeed=2 LoadSpeed=5\r\n");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    EXPECT_EQ(L.V->LightPowerSource.SourceType, Accumulator);
    // The order is reversed for this key: the plain "LMaxVoltage=24" stands first, so here the two
    // sources get different values.
    EXPECT_EQ(L.V->LightPowerSource.MaxVoltage, 24.0);
    EXPECT_EQ(L.V->AlterLightPowerSource.SourceType, Accumulator);
    EXPECT_EQ(L.V->AlterLightPowerSource.MaxVoltage, 12.0);
    EXPECT_EQ(L.V->LoadSpeed, 2.0);
    EXPECT_EQ(L.V->UnLoadSpeed, 2.0);
}

TEST(ChkReader, ValuesAreStoredInTheModelsUnits)
{
    const Loaded L = LoadText(
        "Param. Category=auto M=20000 Vmax=90 PWR=450\r\n"
        "Dimensions: L=10 H=4 W=3\r\n"
        "BuffCoupl. CType=Screw kC=2 DmaxC=0.1 FmaxC=850 kB=3 DmaxB=0.12 FmaxB=1 beta=0.2\r\n"
        "Engine: EngineType=ElectricSeriesMotor Volt=3000 nmax=1200\r\n"
        "RList: RVent=Automatic RVentnmax=600 RVentCutOff=2 Size=0\r\n"
        "0 0 0 0\r\n");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    const TMoverParameters& V = *L.V;
    EXPECT_EQ(V.CategoryFlag, 2);
    // 90 km/h divided by 3.6 is 25 m/s.
    EXPECT_DOUBLE_EQ(V.Vmax, 25.0);
    // Revolutions per minute become revolutions per second: 1200 / 60 = 20, and 600 / 60 = 10 for
    // the ventilators.
    EXPECT_DOUBLE_EQ(V.nmax, 20.0);
    EXPECT_DOUBLE_EQ(V.RVentnmax, 10.0);
    EXPECT_EQ(V.RVent, 2);
    // Stiffness and force are multiplied by 1000, so 2 becomes 2000 and 850 becomes 850000. The
    // travel DmaxB below is stored as written.
    EXPECT_DOUBLE_EQ(V.Couplers[1].kC, 2000.0);
    EXPECT_DOUBLE_EQ(V.Couplers[1].FmaxC, 850000.0);
    EXPECT_DOUBLE_EQ(V.Couplers[1].kB, 3000.0);
    EXPECT_DOUBLE_EQ(V.Couplers[1].FmaxB, 1000.0);
    EXPECT_DOUBLE_EQ(V.Couplers[1].DmaxB, 0.12);
}

TEST(ChkReader, DefaultsForZeroOrAbsentValues)
{
    struct Case {
        const char* Lines;
        double Cx;
        double AIM;
        double WindingRes;
    };
    // An unusable value gets the same default as an absent one: Cx=0 gives 0.3 and AIM=-1 gives
    // 1.0. The winding resistance gets its default of 0.01 only with the engine line; the first
    // vehicle has no engine and stays at 0.0.
    const Case Cases[] = {
        {"Dimensions: L=10 H=4 W=3 Cx=0\r\nWheels: D=1 Tw=1.435 AIM=-1 Axle=B Ad=0\r\n", 0.3, 1.0,
         0.0},
        {"Dimensions: L=10 H=4 W=3\r\nWheels: D=1 Tw=1.435 Axle=B Ad=0\r\n"
         "Engine: EngineType=ElectricSeriesMotor nmax=1000\r\n",
         0.3, 1.0, 0.01},
        {"Dimensions: L=10 H=4 W=3 Cx=0.5\r\nWheels: D=1 Tw=1.435 AIM=600 Axle=B Ad=0\r\n"
         "Engine: EngineType=ElectricSeriesMotor WindingRes=0.2 nmax=1000\r\n",
         0.5, 600.0, 0.2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Lines);
        const Loaded L = LoadText(std::string("Param. Category=train M=20000 Vmax=100\r\n") +
                                  C.Lines);
        EXPECT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
        // EXPECT_TRUE carries on after a failure; skipping the rest avoids a row of follow-up
        // failures from a vehicle that was not read.
        if (!L.OK) continue;
        EXPECT_EQ(L.V->Cx, C.Cx);
        EXPECT_EQ(L.V->AIM, C.AIM);
        EXPECT_EQ(L.V->WindingRes, C.WindingRes);
    }
}

TEST(ChkReader, AxleArrangementCounts)
{
    struct Case {
        const char* Axle;
        int Powered;
        int All;
    };
    // A capital letter counts as its place in the alphabet, B = 2 and C = 3, and a digit as
    // itself; small letters and apostrophes add nothing. So Bo'Bo' gives 2 + 2 = 4 powered axles,
    // 1A gives one unpowered and one powered, and "0b" gives none.
    const Case Cases[] = {
        {"Bo'Bo'", 4, 4}, {"Co'Co'", 6, 6}, {"2'2'", 0, 4}, {"1A", 1, 2}, {"C", 3, 3}, {"0b", 0, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Axle);
        EXPECT_EQ(PoweredAxleCount(C.Axle), C.Powered);
        EXPECT_EQ(PoweredAxleCount(C.Axle) + UnpoweredAxleCount(C.Axle), C.All);
    }
    // The same text taken through a Wheels: line, to see that the counts reach the vehicle.
    const Loaded L = LoadText(Base + "Wheels: D=1.25 Tw=1.435 Axle=Bo'Bo' Ad=0\r\n");
    ASSERT_TRUE(L.OK);
    EXPECT_EQ(L.V->AxleArrangement, "Bo'Bo'");
    EXPECT_EQ(L.V->NPoweredAxles, 4);
    EXPECT_EQ(L.V->NAxles, 4);
}

TEST(ChkReader, GearRatio)
{
    struct Case {
        const char* Trans;
        int Pinion;
        int Gear;
        double Transmission;
    };
    // With "18:73" the ratio is gear over pinion, about 4.06. Without a colon the number is taken
    // as the gear and the pinion stays 0; the ratio is then 1.0, so nothing is divided by zero.
    const Case Cases[] = {
        {" Trans=18:73", 18, 73, 73.0 / 18.0},
        {" Trans=73", 0, 73, 1.0},
        {"", 0, 0, 1.0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Trans);
        const Loaded L = LoadText(Base + "Engine: EngineType=ElectricSeriesMotor nmax=1000" +
                                  C.Trans + "\r\n");
        EXPECT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
        if (!L.OK) continue;
        EXPECT_EQ(L.V->PinionTeeth, C.Pinion);
        EXPECT_EQ(L.V->GearTeeth, C.Gear);
        EXPECT_DOUBLE_EQ(L.V->Transmission, C.Transmission);
    }
}

TEST(ChkReader, PipePressuresAbsentOrEmpty)
{
    struct Case {
        const char* Brake;
        double HiPP;
        double LoPP;
        double DeltaPP;
    };
    // Absent and empty are different things. An absent HiPP= gives 0.5, an empty one gives 0. An
    // absent LoPP= gives 0.34 beside a HiPP of 0.5, but 0.3 beside a HiPP of 0.3, so the
    // difference comes out as 0 and not as a negative number.
    const Case Cases[] = {
        {"Brake: MaxBP=0", 0.5, 0.34, 0.16},
        {"Brake: HiPP=0.3", 0.3, 0.3, 0.0},
        {"Brake: HiPP= LoPP=", 0.0, 0.0, 0.0},
        {"Brake: HiPP=0.5 LoPP=0.35", 0.5, 0.35, 0.15},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Brake);
        const Loaded L = LoadText(Base + C.Brake + "\r\n");
        EXPECT_TRUE(L.OK);
        if (!L.OK) continue;
        EXPECT_DOUBLE_EQ(L.V->HiPP, C.HiPP);
        EXPECT_DOUBLE_EQ(L.V->LoPP, C.LoPP);
        EXPECT_DOUBLE_EQ(L.V->DeltaPP, C.DeltaPP);
    }
}

TEST(ChkReader, BrakeCylindersAreReadOnlyWithAMaximumPressure)
{
    const double Pi = 3.14159265358979323846;
    const Loaded With = LoadText(Base + "Brake: MaxBP=0.4 BCN=2 BCR=0.1 BCD=0.2 BCM=2\r\n");
    ASSERT_TRUE(With.OK);
    EXPECT_EQ(With.V->BCN, 2);
    // 0.01 is the square of the radius BCR=0.1.
    EXPECT_DOUBLE_EQ(With.V->BrakeCylForceFactor, 0.01 * 1000 * Pi * 2);
    // Cylinder area times BCD: 0.01 x pi x 0.2, about 0.0063. Neither the count nor the ratio of
    // the cylinders enters.
    EXPECT_DOUBLE_EQ(With.V->BrakeCylVolume, 0.01 * Pi * 0.2);

    // MaxBP=0 has the same effect as leaving the key out: the cylinder keys on the line are passed
    // over without an error, and BCM keeps its starting value of 1.
    const Loaded Without = LoadText(Base + "Brake: MaxBP=0 BCN=2 BCR=0.1 BCD=0.2 BCM=2\r\n");
    ASSERT_TRUE(Without.OK);
    EXPECT_EQ(Without.V->BCN, 0);
    EXPECT_EQ(Without.V->BCR, 0.0);
    EXPECT_EQ(Without.V->BCM, 1.0);
    EXPECT_EQ(Without.V->BrakeCylForceFactor, 0.0);
}

TEST(ChkReader, CouplerSections)
{
    // The marker "BuffCoupl." describes both ends in one line; "BuffCoupl1." and "BuffCoupl2."
    // each describe one end.
    const Loaded Both = LoadText(
        Base +
        "BuffCoupl. CType=Screw kC=5000 DmaxC=0.1 FmaxC=850 kB=3000 DmaxB=0.12 FmaxB=1000 beta=0.2\r\n");
    ASSERT_TRUE(Both.OK);
    // Couplers are numbered from 1: 1 is the front and 2 the rear.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const TCoupler& C = Both.V->Couplers[n];
        EXPECT_EQ(C.CType, ctScrew);
        EXPECT_EQ(C.kC, 5e6);
        EXPECT_EQ(C.DmaxC, 0.1);
        EXPECT_EQ(C.FmaxC, 850e3);
        EXPECT_EQ(C.kB, 3e6);
        EXPECT_EQ(C.DmaxB, 0.12);
        EXPECT_EQ(C.FmaxB, 1e6);
        EXPECT_EQ(C.beta, 0.2);
    }

    // A bare coupler reads no stiffness; the other end is not touched.
    const Loaded Bare = LoadText(
        Base +
        "BuffCoupl1. CType=Bare kC=5000 DmaxC=0.5 FmaxC=850 kB=3000 DmaxB=0.5 FmaxB=1000\r\n");
    ASSERT_TRUE(Bare.OK);
    EXPECT_EQ(Bare.V->Couplers[1].CType, ctBare);
    EXPECT_EQ(Bare.V->Couplers[1].kC, 1.0);
    EXPECT_EQ(Bare.V->Couplers[1].DmaxB, 0.1);
    // Still the state of a new vehicle, since no line has described this end.
    EXPECT_EQ(Bare.V->Couplers[2].CType, ctNone);

    // Different values for each end, so that a mix-up or a copy from one end to the other would
    // show.
    const Loaded Apart = LoadText(
        Base +
        "BuffCoupl1. CType=Screw kC=100 DmaxC=0.1 FmaxC=500 kB=200 DmaxB=0.1 FmaxB=500\r\n"
        "BuffCoupl2. CType=Chain kC=300 DmaxC=0.2 FmaxC=400 kB=400 DmaxB=0.2 FmaxB=600\r\n");
    ASSERT_TRUE(Apart.OK);
    EXPECT_EQ(Apart.V->Couplers[1].CType, ctScrew);
    EXPECT_EQ(Apart.V->Couplers[1].kC, 100e3);
    EXPECT_EQ(Apart.V->Couplers[2].CType, ctChain);
    EXPECT_EQ(Apart.V->Couplers[2].kC, 300e3);
}

TEST(ChkReader, BothEndsLineCopiesTheFrontCouplerEvenWhenNothingWasRead)
{
    // The rear coupler, set up on its own first, is overwritten by the bare
    // front coupler of "BuffCoupl." with its defaults.
    const Loaded L = LoadText(
        Base +
        "BuffCoupl2. CType=Screw kC=5000 DmaxC=0.2 FmaxC=850 kB=3000 DmaxB=0.12 FmaxB=1000 beta=0.3\r\n"
        "BuffCoupl. CType=Bare kC=7000\r\n");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    const TCoupler& Rear = L.V->Couplers[2];
    EXPECT_EQ(Rear.CType, ctBare);
    EXPECT_EQ(Rear.kC, 1.0);
    EXPECT_EQ(Rear.DmaxC, 0.1);
    EXPECT_EQ(Rear.FmaxC, 1000.0);
    EXPECT_EQ(Rear.kB, 1.0);
    EXPECT_EQ(Rear.DmaxB, 0.1);
    EXPECT_EQ(Rear.FmaxB, 1000.0);
    EXPECT_EQ(Rear.beta, 0.0);

    // A coupler that is neither bare nor articulated needs its six values.
    const Loaded Missing = LoadText(Base + "BuffCoupl1. CType=Hook kC=5000 DmaxC=0.2\r\n");
    EXPECT_EQ(Missing.Error, 1);
    // kB=, DmaxB= and FmaxB= are all absent; among absent keys the one read last is named. beta=
    // is absent too and draws no complaint.
    EXPECT_EQ(Missing.V->LoadDiagnostic.Key, "FmaxB=");
    // The type is not taken over when the values are incomplete, although kC, which was read
    // before the failure, is stored.
    EXPECT_EQ(Missing.V->Couplers[1].CType, ctNone);
    EXPECT_EQ(Missing.V->Couplers[1].kC, 5e6);
    EXPECT_EQ(Missing.V->Couplers[1].FmaxC, 0.0);  // a required value that fails stores 0
}

TEST(ChkReader, PowerSections)
{
    // Three sections, three rules for keys: Power: uses plain names, Clima: puts H before them and
    // Light: puts L before them.
    const Loaded L = LoadText(
        Base +
        "Power: EnginePower=CurrentCollector CollectorsNo=2 MinH=0.5 MaxH=2.1 CSW=0.5 MaxVoltage=3000 MaxCurrent=1500\r\n"
        "Clima: Heating=PowerCable HPowerTrans=SteamPower HSteamPress=0.6 HMaxVoltage=3000\r\n"
        "Light: Light=Generator LGeneratorEngine=WheelsDriven LMaxVoltage=24\r\n");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    const TMoverParameters& V = *L.V;
    EXPECT_EQ(V.EnginePowerSource.SourceType, CurrentCollector);
    EXPECT_EQ(V.EnginePowerSource.CollectorsNo, 2);
    EXPECT_EQ(V.EnginePowerSource.MaxH, 2.1);
    EXPECT_EQ(V.EnginePowerSource.MaxVoltage, 3000.0);
    // No SystemPower= is given. The engine's power source on the same line is what makes this one
    // internal instead of undefined.
    EXPECT_EQ(V.SystemPowerSource.SourceType, InternalSource);
    // A steam cable has no electric supply keys.
    EXPECT_EQ(V.HeatingPowerSource.SourceType, PowerCable);
    EXPECT_EQ(V.HeatingPowerSource.SteamPress, 0.6);
    EXPECT_EQ(V.HeatingPowerSource.MaxVoltage, 0.0);
    EXPECT_EQ(V.AlterHeatingPowerSource.SourceType, NotDefined);
    EXPECT_EQ(V.LightPowerSource.SourceType, Generator);
    EXPECT_EQ(V.LightPowerSource.GeneratorEngine, WheelsDriven);
    EXPECT_EQ(V.LightPowerSource.IntR, 0.0);  // an absent optional value replaces the default

    // A current collector without its required heights fails on them.
    const Loaded Short = LoadText(Base + "Power: EnginePower=CurrentCollector MaxVoltage=3000\r\n");
    EXPECT_EQ(Short.Error, 1);
    EXPECT_EQ(Short.V->LoadDiagnostic.Key, "CSW=");
}

TEST(ChkReader, KeywordsOutsideTheirListKeepTheFieldOrFallBack)
{
    // Each file sets a keyword on one line and gives an unknown word for it
    // on a later line: "Category=" and "ASB=" keep what they had, the other
    // keywords fall back to 0.
    const std::string BrakeRows = "-1 0.5 -1 1\r\n0 0.5 -1 1\r\n1 0.45 -1 1\r\n";
    struct Case {
        const char* Name;
        std::string Text;
        std::int32_t Error;
        std::int32_t Lines;
        // The fields have different types, so each case converts its own to int and the loop
        // compares them all in one way.
        std::function<int(const TMoverParameters&)> Field;
        int Value;
    };
    const Case Cases[] = {
        {"Category= keeps its value",
         "Param. Category=ship M=1 Vmax=1\r\nDimensions: L=10 H=4 W=3\r\nParam. Category=boat M=1 Vmax=1\r\n",
         -7, 3, [](const auto& V) { return int(V.CategoryFlag); }, 4},
        {"ASB= keeps its value",
         Base + "Cntrl. BrakeSystem=Pneumatic BCPN=1 ASB=Automatic\r\n" + BrakeRows +
             "Cntrl. BrakeSystem=Pneumatic BCPN=1 ASB=manual\r\n" + BrakeRows,
         0, 4, [](const auto& V) { return int(V.ASB); }, 2},
        {"BearingType= falls back to 0",
         Base + "Wheels: D=1 Tw=1.435 Axle=B Ad=0 BearingType=Roll\r\n"
                "Wheels: D=1 Tw=1.435 Axle=B Ad=0 BearingType=Ball\r\n",
         0, 4, [](const auto& V) { return int(V.BearingType); }, 0},
        {"BrakeType= is case-sensitive",
         Base + "Brake: BrakeType=Knorr\r\nBrake: BrakeType=knorr\r\n", 0, 4,
         [](const auto& V) { return int(V.BrakeType); }, 0},
        {"AutoRelay= absent falls back to 0",
         Base + "Cntrl. AutoRelay=Optional\r\nCntrl. MCPN=3\r\n", 0, 4,
         [](const auto& V) { return int(V.AutoRelay); }, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const Loaded L = LoadText(C.Text);
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.Lines, C.Lines);
        EXPECT_EQ(C.Field(*L.V), C.Value);
    }
}

TEST(ChkReader, EngineKeysDependOnTheEngineType)
{
    struct Case {
        const char* Engine;
        std::int32_t Error;
        int Type;
        double Ftmax;
        double Volt;
        double nmax;
    };
    // A Dumb engine reads Ftmax= and ignores Volt= and nmax=; a series motor does the reverse.
    // Each needs a key of its own and fails with code 1 without it. The other types are refused
    // with -13 before a value is read, although the type itself is stored. A line without
    // EngineType= counts as NoEngine.
    const Case Cases[] = {
        {"EngineType=Dumb Ftmax=5000 Volt=3000 nmax=600", 0, Dumb, 5000.0, 0.0, 0.0},
        {"EngineType=Dumb Volt=3000", 1, Dumb, 0.0, 0.0, 0.0},
        {"EngineType=ElectricSeriesMotor Ftmax=5000 Volt=3000 nmax=600", 0, ElectricSeriesMotor,
         0.0, 3000.0, 10.0},
        {"EngineType=ElectricSeriesMotor Volt=3000", 1, ElectricSeriesMotor, 0.0, 3000.0, 0.0},
        {"EngineType=WheelsDriven Ftmax=5000 Volt=3000 nmax=600", -13, WheelsDriven, 0.0, 0.0, 0.0},
        {"EngineType=SteamEngine", -13, SteamEngine, 0.0, 0.0, 0.0},
        {"Ftmax=5000", -13, NoEngine, 0.0, 0.0, 0.0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Engine);
        const Loaded L = LoadText(Base + "Engine: " + C.Engine + "\r\n");
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.Lines, 3);
        EXPECT_EQ(L.V->EngineType, C.Type);
        EXPECT_EQ(L.V->Ftmax, C.Ftmax);
        EXPECT_EQ(L.V->Volt, C.Volt);
        EXPECT_DOUBLE_EQ(L.V->nmax, C.nmax);
    }
}

TEST(ChkReader, VentilatorKeysAndResistorListSize)
{
    // 45 rows are what a wrapped size would ask for: 300 - 256 = 44, and the rows run from 0 to
    // 44. Row 44 would then read 44.5, so the 0.0 expected for it proves that no row was taken.
    std::string FortyFiveRows;
    for (int i = 0; i <= 44; ++i)
        FortyFiveRows += std::to_string(i) + " " + std::to_string(i) + ".5 1 4\r\n";
    struct Case {
        const char* Name;
        std::string Lines;
        std::int32_t Error;
        std::int32_t LineCount;
        double RVentnmax;
        double RVentCutOff;
        std::int32_t Size;
        double LastResistance;  // of row Size
    };
    // A missing RVentnmax= is an error, yet the row after the line is still read and keeps its
    // 1.5. With RVent=No the same key is not looked at, so even "abc" passes. In the case of 300
    // the size field does hold 44 while the table stays untouched.
    const Case Cases[] = {
        {"no ventilators: their keys are not read",
         "RList: RVent=No RVentnmax=abc RVentCutOff=2 Size=0\r\n0 1.5 1 4\r\n", 0, 4, 0.0, 0.0, 0,
         1.5},
        {"ventilators need their speed", "RList: RVent=Yes RVentCutOff=2 Size=0\r\n0 1.5 1 4\r\n",
         1, 3, 0.0, 2.0, 0, 1.5},
        {"no Size= reads one row", "RList:\r\n0 1.5 1 4\r\n", 0, 4, 0.0, 0.0, 0, 1.5},
        {"Size= beyond a byte is an error, not its low 8 bits: no row is read",
         "RList: Size=300\r\n" + FortyFiveRows, peValueOutOfRange, 3, 0.0, 0.0, 44, 0.0},
        {"Size=64 fills the whole list",
         "RList: Size=64\r\n" +
             [] {
                 std::string Rows;
                 // The first column is 0 in all 65 rows, and still row 64 ends up with resistance
                 // 64: resistor rows are stored in the order they come, not under the number they
                 // carry.
                 for (int i = 0; i <= 64; ++i) Rows += "0 " + std::to_string(i) + " 1 4\r\n";
                 return Rows;
             }(),
         0, 4, 0.0, 0.0, 64, 64.0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const Loaded L = LoadText(Base + C.Lines);
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.Lines, C.LineCount);
        EXPECT_DOUBLE_EQ(L.V->RVentnmax, C.RVentnmax);
        EXPECT_EQ(L.V->RVentCutOff, C.RVentCutOff);
        EXPECT_EQ(L.V->RListSize, C.Size);
        // C.Size is used as an index, so a case must stay within the 0 to 64 that the list holds.
        EXPECT_EQ(L.V->RList[C.Size].Resistance, C.LastResistance);
    }
}

// A whole number that does not fit its field is an error with its key, not
// its low 8 bits (an MCPN of 256 would give a locomotive without a single
// controller position).
TEST(ChkReader, ValuesBeyondTheirFieldAreErrorsNotWraps)
{
    const std::string Motor = "Engine: EngineType=ElectricSeriesMotor nmax=2000\r\n";
    struct Case {
        std::string Lines;
        std::int32_t Error;
        const char* Key;
    };
    // The limit is that of a byte: MCPN=255 reads and 256 does not, and -1 falls outside at the
    // other end. In "1e3" the fault is the letter, so the code is its place, 2, and not the range
    // error. An optional key is checked for its range, but text that is no number passes as 0.
    const Case Cases[] = {
        {"Cntrl. BrakeSystem=Pneumatic BCPN=256\r\n", peValueOutOfRange, "BCPN="},
        {"Cntrl. MCPN=256\r\n", peValueOutOfRange, "MCPN="},
        {"Cntrl. MCPN=-1\r\n", peValueOutOfRange, "MCPN="},
        {"Cntrl. SCPN=99999999999\r\n", peValueOutOfRange, "SCPN="},
        {"Brake: NBpA=256\r\n", peValueOutOfRange, "NBpA="},
        {"Brake: NBpA=-1\r\n", peValueOutOfRange, "NBpA="},
        {"Cntrl. BrakeSystem=Pneumatic BCPN=1 BDelay2=300\r\n-1 0 0 0\r\n0 0 0 0\r\n1 0 0 0\r\n",
         peValueOutOfRange, "BDelay2="},
        {"RList: Size=-1\r\n0 1 1 1\r\n", peValueOutOfRange, "Size="},
        {Motor + "Engine: EngineType=ElectricSeriesMotor Trans=18:300 nmax=2000\r\n",
         peValueOutOfRange, "Trans="},
        {"Power: EnginePower=CurrentCollector CollectorsNo=256 MinH=1 MaxH=2 CSW=1 MaxVoltage=3000\r\n",
         peValueOutOfRange, "CollectorsNo="},
        // Malformed, not too large: the position of the bad character.
        {"Brake: MaxBP=0.4 BCN=1e3 BCR=0.1\r\n", 2, "BCN="},
        // In range: no error.
        {"Cntrl. BrakeSystem=Pneumatic BCPN=2 MCPN=255\r\n-1 0 0 0\r\n0 0 0 0\r\n1 0 0 0\r\n2 0 0 0\r\n",
         0, ""},
        {"Brake: NBpA=abc\r\n", 0, ""},  // a malformed optional value still reads as 0
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Lines);
        // Base is in front, so the vehicle would read without an error if the added lines were
        // left out.
        const Loaded L = LoadText(Base + C.Lines);
        EXPECT_EQ(L.Error, C.Error) << L.V->LoadDiagnostic.Message;
        EXPECT_EQ(L.V->LoadDiagnostic.Key, C.Key);
        if (C.Error == peValueOutOfRange) {
            EXPECT_TRUE(Contains(L.V->LoadDiagnostic.Message, "outside 0 to 255"))
                << L.V->LoadDiagnostic.Message;
        }
        if (C.Error == 2) {
            EXPECT_TRUE(Contains(L.V->LoadDiagnostic.Message, "not a whole number"))
                << L.V->LoadDiagnostic.Message;
        }
    }
}

// A negative spring, damper, rating or table value is an error: the model
// runs away on it within a few hundred ticks.
TEST(ChkReader, NegativeSpringsDampersRatingsAndTableValuesAreErrors)
{
    const std::string Coupler =
        "BuffCoupl. CType=Screw kC=5000 DmaxC=0.1 FmaxC=850 kB=3000 DmaxB=0.1 FmaxB=1000 beta=0.2";
    // Makes a valid coupler line with one value replaced. From has to occur in Coupler; otherwise
    // replace throws std::out_of_range.
    const auto With = [&](const std::string& From, const std::string& To) {
        std::string Line = Coupler;
        Line.replace(Line.find(From), From.size(), To);
        return Line + "\r\n";
    };
    // SCPN=0 asks for a single motor row, numbered 0, so each table below needs only the one row
    // it tests.
    const std::string Motor =
        "Cntrl. MCPN=1 SCPN=0\r\nEngine: EngineType=ElectricSeriesMotor nmax=2000\r\n";
    struct Case {
        std::string Lines;
        std::int32_t Error;
        const char* Key;
    };
    // A negative resistance is reported as negative, but a negative branch count as out of range:
    // the two counts of a resistor row go into byte fields, and -1 and 300 are refused there for
    // the same reason. The unchanged coupler and the last list are the counterparts that must
    // pass.
    const Case Cases[] = {
        {With("kC=5000", "kC=-5000"), peNegativeValue, "kC="},
        {With("kB=3000", "kB=-1"), peNegativeValue, "kB="},
        {With("FmaxC=850", "FmaxC=-850"), peNegativeValue, "FmaxC="},
        {With("FmaxB=1000", "FmaxB=-0.5"), peNegativeValue, "FmaxB="},
        {With("beta=0.2", "beta=-0.2"), peNegativeValue, "beta="},
        {Coupler + "\r\n", 0, ""},
        {Motor + "MotorParamTable:\r\n0 -13 200 82 200\r\n", peNegativeValue, "MotorParamTable:"},
        {Motor + "MotorParamTable:\r\n0 13 200 -82 200\r\n", peNegativeValue, "MotorParamTable:"},
        {"RList: Size=1\r\n0 0 0 0\r\n1 -2.5 1 2\r\n", peNegativeValue, "RList:"},
        {"RList: Size=1\r\n0 0 0 0\r\n1 2.5 -1 2\r\n", peValueOutOfRange, "RList:"},
        {"RList: Size=1\r\n0 0 0 0\r\n1 2.5 1 300\r\n", peValueOutOfRange, "RList:"},
        {"RList: Size=1\r\n0 0 0 0\r\n1 2.5 1 2\r\n", 0, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Lines);
        const Loaded L = LoadText(Base + C.Lines);
        EXPECT_EQ(L.Error, C.Error) << L.V->LoadDiagnostic.Message;
        EXPECT_EQ(L.V->LoadDiagnostic.Key, C.Key);
    }
}

// Of several bad keys of one line the first one in the line is reported,
// whatever order the keys are read in; among absent keys the last one read.
TEST(ChkReader, OfSeveralBadKeysTheFirstInTheLineIsReported)
{
    struct Case {
        const char* Line;
        std::int32_t Error;
        const char* Key;
    };
    // The codes follow the key that is named: "20b" is bad at character 3, so M= gives 3, though
    // "1a" after it is bad as well. With kB=-3 ahead of kC=x the negative value is reported; with
    // the two exchanged it is the x at character 1.
    const Case Cases[] = {
        // kB= is read after kC=, but stands first.
        {"BuffCoupl. CType=Screw kB=-3 DmaxC=0.1 FmaxC=850 kC=x DmaxB=0.1 FmaxB=1000\r\n",
         peNegativeValue, "kB="},
        {"BuffCoupl. CType=Screw kC=x DmaxC=0.1 FmaxC=850 kB=-3 DmaxB=0.1 FmaxB=1000\r\n", 1,
         "kC="},
        // Both are read in the order of the line: the first failure stays.
        {"Param. Category=train M=20b Vmax=1a\r\nDimensions: L=10 H=4 W=3\r\n", 3, "M="},
        // Both absent: the later failure, as before.
        {"Param. Vmax=100\r\nDimensions: L=10 H=4 W=3\r\n", 1, "M="},
        // A bad key beats an absent one.
        {"Param. Category=cart M=20000\r\nDimensions: L=10 H=4 W=3\r\n", -7, "Category="},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        // A case that begins with "Param." is a whole file; any other is one line that needs Base
        // in front. The search with rfind from position 0 can match only at the very start.
        const std::string Text = std::string(C.Line).rfind("Param.", 0) == 0 ? C.Line
                                                                             : Base + C.Line;
        const Loaded L = LoadText(Text);
        EXPECT_EQ(L.Error, C.Error) << L.V->LoadDiagnostic.Message;
        EXPECT_EQ(L.V->LoadDiagnostic.Key, C.Key) << L.V->LoadDiagnostic.Message;
    }
}

TEST(ChkReader, PowerSourceKeysByKind)
{
    struct Case {
        const char* Line;
        std::int32_t Error;
        const char* FailedKey;  // empty when the line reads
    };
    // The kind decides which keys are required: an accumulator or a cable needs its voltage, a
    // heater needs nothing. An unknown kind is still read for its supply keys, which is why
    // NoSuchKind fails on HMaxVoltage=. A Dumb engine may drive a generator; WheelsDriven is
    // refused with -666 when a Power: line names it.
    const Case Cases[] = {
        // Heaters and internal sources have no supply keys.
        {"Light: Light=Heater", 0, ""},
        {"Light: Light=Internal AlterLight=Heater", 0, ""},
        {"Light: Light=Accu LCap=3", 1, "LMaxVoltage="},
        // No "Light=": nothing else of the line is read.
        {"Light: LMaxVoltage=abc AlterLMaxVoltage=abc", 0, ""},
        // ... but "Light=" is found inside "AlterLight=".
        {"Light: LMaxVoltage=abc AlterLight=Accu AlterLMaxVoltage=12", 1, "LMaxVoltage="},
        {"Light: Light=Accu LMaxVoltage=24 AlterLight=Transducer AlterLMaxVoltage=12", 1,
         "AlterLTransducerInputV="},
        // A current collector's own keys never take the prefix.
        {"Light: Light=CurrentCollector CollectorsNo=1 MinH=1 MaxH=2 CSW=0.5 LMaxVoltage=24", 0,
         ""},
        {"Clima: Heating=PowerCable HPowerTrans=ElectricPower", 1, "HMaxVoltage="},
        {"Clima: Heating=NoSuchKind HPowerType=ElectricPower", 1, "HMaxVoltage="},
        {"Power: EnginePower=Generator GeneratorEngine=Dumb MaxVoltage=600", 0, ""},
        {"Power: EnginePower=Generator MaxVoltage=600 GeneratorEngine=WheelsDriven", -666,
         "GeneratorEngine="},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        const Loaded L = LoadText(Base + C.Line + "\r\n");
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.Lines, 3);
        // For the lines that read, this compares with an empty text: success leaves no key behind.
        EXPECT_EQ(L.V->LoadDiagnostic.Key, C.FailedKey);
    }
}

TEST(ChkReader, SystemPowerIsInternalOnlyBesideAnEnginePowerSource)
{
    // The engine's kind is unknown and stays NotDefined, so SystemPower= is read as written, with
    // its own Cap= and MaxCurrent=. Beside a known engine source it would have become internal.
    const Loaded Own = LoadText(Base +
                                "Power: EnginePower=NoSuchKind PowerType=BioPower MaxVoltage=1 "
                                "SystemPower=Accu Cap=5 MaxCurrent=40\r\n");
    ASSERT_TRUE(Own.OK) << Own.V->LoadDiagnostic.Message;
    EXPECT_EQ(Own.V->EnginePowerSource.SourceType, NotDefined);
    EXPECT_EQ(Own.V->EnginePowerSource.PowerType, BioPower);
    EXPECT_EQ(Own.V->SystemPowerSource.SourceType, Accumulator);
    EXPECT_EQ(Own.V->SystemPowerSource.Cap, 5.0);
    EXPECT_EQ(Own.V->SystemPowerSource.MaxCurrent, 40.0);

    // An empty word is not a kind, so both sources stay undefined, and this is not an error.
    const Loaded None = LoadText(Base + "Power: SystemPower=\r\n");
    ASSERT_TRUE(None.OK);
    EXPECT_EQ(None.V->SystemPowerSource.SourceType, NotDefined);
    EXPECT_EQ(None.V->EnginePowerSource.SourceType, NotDefined);
}

// ---------------------------------------------------------------------------
// Tables.

TEST(ChkReader, BrakeRowsAreStoredUnderThePositionTheyCarry)
{
    // The rows run backwards from 2 to -1, so storing them by their order in the file would put
    // the values in the wrong places.
    const Loaded L = LoadText(
        Base +
        "Cntrl. BrakeSystem=Pneumatic BCPN=2 BDelay1=5 BDelay2=3 BDelay3=20 BDelay4=15 ASB=Manual\r\n"
        "2 0.40 -1 1.0 Pneumatic trailing words\r\n"
        "1 0.45 -1 1.5 Pneumatic\r\n"
        "0 0.50 0.2 2.0 ElectroPneumatic\r\n"
        "-1 0.52 -1 5.0\r\n"
        "Circuit: IminLo=300 ImaxLo=600\r\n");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    const TMoverParameters& V = *L.V;
    EXPECT_EQ(V.BrakePosTable[2].PipePressTarget, 0.40);
    // The word after the numbers sets the mode: Pneumatic is 1, ElectroPneumatic is 2 and no word
    // is 0. Further words on the row are ignored.
    EXPECT_EQ(V.BrakePosTable[2].Mode, 1);
    EXPECT_EQ(V.BrakePosTable[1].FlowRate, 1.5);
    EXPECT_EQ(V.BrakePosTable[0].CylPressTarget, 0.2);
    EXPECT_EQ(V.BrakePosTable[0].Mode, 2);
    EXPECT_EQ(V.BrakePosTable[-1].PipePressTarget, 0.52);
    EXPECT_EQ(V.BrakePosTable[-1].Mode, 0);  // no mode word
    EXPECT_EQ(V.BDelay[1], 5.0);
    EXPECT_EQ(V.BDelay[4], 15.0);
    EXPECT_EQ(V.ASB, 1);
    // Exactly BCPN + 2 rows: the next line is read as a line again.
    EXPECT_EQ(V.Imin, 300);
    // Two lines of Base, the Cntrl. line and the Circuit: line; the four rows do not count.
    EXPECT_EQ(L.Lines, 4);
}

TEST(ChkReader, WithoutABrakeSystemNoBrakeRowsFollow)
{
    // BCPN=2 would ask for four rows. Without BrakeSystem= the key is not read, so the Circuit:
    // line is not swallowed as a row, and Imin below shows that it was read. MCPN= is independent
    // of the brake and still counts.
    const Loaded L = LoadText(
        Base + "Cntrl. BCPN=2 MCPN=3 ASB=Manual\r\nCircuit: IminLo=300 ImaxLo=600\r\n");
    ASSERT_TRUE(L.OK);
    EXPECT_EQ(L.V->BCPN, 0);
    EXPECT_EQ(L.V->ASB, 0);
    EXPECT_EQ(L.V->MCPN, 3);
    EXPECT_EQ(L.V->Imin, 300);
}

TEST(ChkReader, ResistorListOfSizeZeroReadsOneRow)
{
    // The size is the number of the last row, not the number of rows, so 0 still means one row.
    const Loaded L = LoadText(Base + "RList: Size=0\r\n0 1.5 1 4\r\n1 2.5 2 2\r\n");
    // The second row is read as a line: it carries no marker.
    ASSERT_TRUE(L.OK);
    EXPECT_EQ(L.V->RListSize, 0);
    EXPECT_EQ(L.V->RList[0].Resistance, 1.5);
    EXPECT_EQ(L.V->RList[0].SeriesMotors, 4);
    EXPECT_EQ(L.V->RList[1].Resistance, 0.0);
}

TEST(ChkReader, MotorAndResistorRowsWithAndWithoutRelayColumn)
{
    const std::string Engine = "Engine: EngineType=ElectricSeriesMotor nmax=1000\r\n";
    // The Cntrl. line stands ahead of the tables because they depend on it: SCPN=1 asks for the
    // motor rows 0 and 1, and AutoRelay= decides whether a row ends with the relay column.
    const Loaded Manual = LoadText(Base + "Cntrl. SCPN=1\r\n" + Engine +
                                   "MotorParamTable:\r\n0 10 200 60 200\r\n1 9 200 50 200\r\n"
                                   "RList: Size=1\r\n0 0 0 0\r\n1 4.5 1 4\r\n");
    ASSERT_TRUE(Manual.OK) << Manual.V->LoadDiagnostic.Message;
    EXPECT_EQ(Manual.V->MotorParamTable[1].EmfFactor, 50.0);
    EXPECT_EQ(Manual.V->MotorParamTable[1].RelayByCurrent, 0);
    EXPECT_EQ(Manual.V->RList[1].Resistance, 4.5);
    EXPECT_EQ(Manual.V->RList[1].RelayByCurrent, 0);

    // Each motor and resistor row now has one number more. The word after the last one is not part
    // of the table and does no harm.
    const Loaded Relay = LoadText(Base + "Cntrl. SCPN=1 AutoRelay=Yes\r\n" + Engine +
                                  "MotorParamTable:\r\n0 10 200 60 200 1\r\n1 9 200 50 200 1\r\n"
                                  "RList: Size=1\r\n0 0 0 0 0\r\n1 4.5 1 4 1 words\r\n");
    ASSERT_TRUE(Relay.OK) << Relay.V->LoadDiagnostic.Message;
    EXPECT_EQ(Relay.V->MotorParamTable[1].RelayByCurrent, 1);
    EXPECT_EQ(Relay.V->RList[1].RelayByCurrent, 1);
    EXPECT_EQ(Relay.V->RList[0].RelayByCurrent, 0);
}

TEST(ChkReader, RemainderOfALastRowLineCountsAsALine)
{
    // A row whose line end is not consumed leaves an (empty) remainder that
    // the next line read returns and counts.
    struct Case {
        const char* Name;
        std::string Text;
        std::int32_t Lines;
    };
    // Without the relay column, Base, the RList: line and the empty remainder make 2 + 1 + 1 = 4.
    // With it, the fourth line is the Cntrl. line and no remainder is counted. The motor table
    // gives 2 + 2 + 1 = 5, and the brake table adds only its Cntrl. line, 2 + 1 = 3.
    const Case Cases[] = {
        {"resistor row without relay column", Base + "RList: Size=0\r\n0 1.5 1 4\r\n", 4},
        {"resistor row with relay column",
         Base + "Cntrl. AutoRelay=Yes\r\nRList: Size=0\r\n0 1.5 1 4 1\r\n", 4},
        {"motor row without relay column",
         Base +
             "Engine: EngineType=ElectricSeriesMotor nmax=1000\r\nMotorParamTable:\r\n0 10 200 60 200\r\n",
         5},
        {"brake rows are always skipped to their line end",
         Base +
             "Cntrl. BrakeSystem=Pneumatic BCPN=1\r\n-1 0.5 -1 1 Pneumatic\r\n0 0.5 -1 1 Pneumatic\r\n"
             "1 0.45 -1 1 Pneumatic\r\n",
         3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const Loaded L = LoadText(C.Text);
        EXPECT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
        if (!L.OK) continue;
        EXPECT_EQ(L.Lines, C.Lines);
    }
}

TEST(ChkReader, MisnumberedMotorRowIsStillStoredAndTheTableReadToItsEnd)
{
    const Loaded L = LoadFrom(FixtureDir, "MisnumberedMotorTable");
    EXPECT_EQ(L.Error, -2);
    // The values are in the table in spite of the error. A caller therefore cannot tell from a
    // filled table that the read succeeded.
    EXPECT_EQ(L.V->MotorParamTable[1].MomentFactor, 1.0);
    EXPECT_EQ(L.V->MotorParamTable[1].EmfSatCurrent, 100.0);
    EXPECT_EQ(L.V->MotorParamTable[2].MomentFactor, 0.0);
}

TEST(ChkReader, NoBrakeRowIsStoredOutsideTheTable)
{
    const Loaded L = LoadFrom(FixtureDir, "BrakePositionOutOfRange");
    EXPECT_EQ(L.Error, peBrakePosRange);
    // A row ahead of the bad one, stored as usual.
    EXPECT_EQ(L.V->BrakePosTable[-1].PipePressTarget, 0.5);
    // The last place of the table is still empty: the row out of range was not moved to the
    // nearest valid position.
    EXPECT_EQ(L.V->BrakePosTable[10].PipePressTarget, 0.0);
    // Reading stopped at the bad row: the row after it was not taken.
    EXPECT_EQ(L.V->BrakePosTable[1].PipePressTarget, 0.0);
}

TEST(ChkReader, NoBrakeRowIsStoredOnceAnErrorIsPending)
{
    // The error of the row "one" stops the storing of the rows after it.
    const Loaded Bad = LoadFrom(FixtureDir, "BadBrakePosition");
    EXPECT_EQ(Bad.V->BrakePosTable[-1].PipePressTarget, 0.5);
    EXPECT_EQ(Bad.V->BrakePosTable[1].PipePressTarget, 0.0);

    // An error earlier on the line: the rows are read but none is stored.
    const Loaded Earlier = LoadText(
        "Param. Category=tram M=1 Vmax=1 Cntrl. BrakeSystem=Pneumatic BCPN=1\r\n"
        "-1 0.5 -1 1\r\n0 0.5 -1 1\r\n1 0.45 -1 1\r\n");
    EXPECT_EQ(Earlier.Error, -7);
    EXPECT_EQ(Earlier.Lines, 1);
    // The number of positions is kept although the rows are not, so BCPN can describe a table that
    // holds only zeros.
    EXPECT_EQ(Earlier.V->BCPN, 1);
    EXPECT_EQ(Earlier.V->BrakePosTable[-1].PipePressTarget, 0.0);
    EXPECT_EQ(Earlier.V->BrakePosTable[1].PipePressTarget, 0.0);
}

TEST(ChkReader, AnUnreadableTableNumberStopsTheLineAtOnce)
{
    // The markers after "Cntrl." on the same line are not processed once the
    // brake table could not be read: the read position is lost in the table.
    const Loaded L = LoadText(Base +
                              "Cntrl. BrakeSystem=Pneumatic BCPN=1 Circuit: IminLo=5 ImaxLo=7\r\n"
                              "-1 0.5 -1 1\r\n0 half -1 1\r\n1 0.45 -1 1\r\n");
    EXPECT_FALSE(L.OK);
    EXPECT_EQ(L.Error, peBadTableNumber);
    EXPECT_EQ(L.Lines, 3);
    // The row before the word "half" is complete and stays stored.
    EXPECT_EQ(L.V->BrakePosTable[-1].PipePressTarget, 0.5);
    // Circuit: stands on the same line as Cntrl., so its 0 shows that work on that line ended with
    // the table.
    EXPECT_EQ(L.V->Imin, 0);
    EXPECT_EQ(L.V->IminLo, 0);
}

// ---------------------------------------------------------------------------
// Files built to trip the reader: extreme lines, tables at their capacity or
// cut short, tabs, missing line ends, end-of-file marks, surplus columns.

TEST(ChkReader, HostileFilesThatStillRead)
{
    struct Case {
        const char* Fixture;
        std::int32_t Lines;
    };
    const Case Cases[] = {
        {"TwelveBrakePositions", 4},
        {"TabSeparated", 4},
        {"NoFinalLineEnd", 3},
        // The remainders of the last motor row and of the last resistor row
        // are read as lines 6 and 8.
        {"ExtraColumns", 8},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Fixture);
        // These fixtures are unusual but valid, so success is as much a requirement here as
        // failure is for the broken ones.
        const Loaded L = LoadFrom(FixtureDir, C.Fixture);
        EXPECT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
        EXPECT_EQ(L.Error, 0);
        EXPECT_EQ(L.Lines, C.Lines);
    }
}

TEST(ChkReader, BrakeTableAtItsCapacity)
{
    const Loaded L = LoadFrom(FixtureDir, "TwelveBrakePositions");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    // Twelve positions, -1 to 10, fill the table. The fixture gives each a flow of p + 2, from 1
    // to 12, so a row in the wrong place or read twice would show.
    for (int p = -1; p <= 10; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(L.V->BrakePosTable[p].FlowRate, p + 2);
        EXPECT_EQ(L.V->BrakePosTable[p].Mode, 1);
    }
    EXPECT_EQ(L.V->Imin, 300);  // the line after the twelve rows
}

TEST(ChkReader, TabsSeparateTableNumbers)
{
    const Loaded L = LoadFrom(FixtureDir, "TabSeparated");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    const TMoverParameters& V = *L.V;
    // The relay column of the resistor rows exists only because of this setting; RelayByCurrent
    // below depends on it.
    EXPECT_EQ(V.AutoRelay, 1);
    EXPECT_EQ(V.BrakePosTable[-1].PipePressTarget, 0.5);
    EXPECT_EQ(V.BrakePosTable[-1].Mode, 1);
    EXPECT_EQ(V.BrakePosTable[0].CylPressTarget, 0.1);
    EXPECT_EQ(V.BrakePosTable[0].Mode, 2);
    EXPECT_EQ(V.BrakePosTable[1].FlowRate, 3.0);
    EXPECT_EQ(V.BrakePosTable[1].Mode, 0);
    EXPECT_EQ(V.RList[1].Resistance, 4.5);
    EXPECT_EQ(V.RList[1].SeriesMotors, 4);
    EXPECT_EQ(V.RList[1].RelayByCurrent, 1);

    // In a key line a tab belongs to the word: the value of "M=" runs on.
    const Loaded Word = LoadText(
        "Param. Category=train M=20000\tVmax=100\r\nDimensions: L=10 H=4 W=3\r\n");
    // Only a blank ends the word, so the value is "20000", the tab and the text after it. The five
    // digits fit and the tab is character 6.
    EXPECT_EQ(Word.Error, 6);
    EXPECT_EQ(Word.Lines, 1);
    EXPECT_EQ(Word.V->Mass, 0.0);
}

TEST(ChkReader, SurplusColumnsAreSkippedOrReadAsALine)
{
    const Loaded L = LoadFrom(FixtureDir, "ExtraColumns");
    ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
    const TMoverParameters& V = *L.V;
    // Brake rows are skipped to their line end, marker words included.
    EXPECT_EQ(V.BrakePosTable[1].FlowRate, 3.0);
    EXPECT_EQ(V.MotorParamTable[1].EmfFactor, 4.0);
    // The remainder of the last motor row is a line of its own.
    EXPECT_EQ(V.Imin, 300);
    EXPECT_EQ(V.RListSize, 0);
    EXPECT_EQ(V.RList[0].SeriesMotors, 4);
}

TEST(ChkReader, TablesCutShortKeepTheRowsBeforeTheEnd)
{
    const Loaded Short = LoadFrom(FixtureDir, "ShortFullRList");
    // The size comes from the RList: line and stays 64, though the file holds rows only up to
    // number 2. After a failed read it does not tell how many rows are filled.
    EXPECT_EQ(Short.V->RListSize, 64);
    EXPECT_EQ(Short.V->RList[2].Resistance, 3.5);
    EXPECT_EQ(Short.V->RList[3].Resistance, 0.0);

    const Loaded Marked = LoadFrom(FixtureDir, "EofMarkMidLine");
    // The height was read ahead of the mark on the same line, while W= behind it counts as
    // missing.
    EXPECT_EQ(Marked.V->Dim.Height, 4.0);
    EXPECT_EQ(Marked.V->CategoryFlag, 1);  // the line after the mark is never read

    const Loaded Last = LoadFrom(FixtureDir, "NoFinalLineEnd");
    // The last number of the file has no line end after it and is complete all the same.
    EXPECT_EQ(Last.V->RList[1].SeriesMotors, 4);
}

TEST(ChkReader, KeysCountOnlyWithinTheFirst255Characters)
{
    // The key "M=" begins at the column given; a key from column 256 on is
    // not seen, and the line is as long as the key leaves it.
    struct Case {
        std::size_t Column;
        std::int32_t Error;
    };
    for (const Case& C : {Case{8, 0}, Case{255, 0}, Case{256, 1}, Case{400, 1}}) {
        SCOPED_TRACE(C.Column);
        std::string Param = "Param. Category=train Vmax=100 ";
        // Pads the line so that the next insert lands on the wanted column. The text has 31
        // characters: for column 255 the index is 254 and 254 - 31 = 223 blanks are added at the
        // end; for column 8 no blank is needed, and M= goes in ahead of Category=.
        Param.insert(
            C.Column - 1 < Param.size() ? C.Column - 1 : Param.size(),
            std::string(C.Column - 1 > Param.size() ? C.Column - 1 - Param.size() : 0, ' '));
        Param.insert(C.Column - 1, "M=20000 ");
        // Guards the padding: the key has to begin at the column the case names, and no earlier
        // "M=" may be in the line.
        ASSERT_EQ(Param.find("M="), C.Column - 1);
        const Loaded L = LoadText(Param + "\r\nDimensions: L=10 H=4 W=3\r\n");
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.V->Mass, C.Error == 0 ? 20000.0 : 0.0);
    }
}

TEST(ChkReader, HugeLinesAreReadWhole)
{
    const std::string Huge(1 << 20, 'x');
    const std::string Blanks(1 << 20, ' ');
    struct Case {
        const char* Name;
        std::string Text;
        std::int32_t Error;
        std::int32_t Lines;
        double Length;
    };
    // A slash counts at any distance and so does a section marker, but a key only within the
    // limit. So the marker far out does open the section, finds none of its keys and replaces the
    // 10 of Base by 0, while the slash far out saves that 10 by making the line a comment.
    const Case Cases[] = {
        {"free text", Base + Huge + "\r\nWheels: D=1 Tw=1.435 Axle=B Ad=0\r\n", 0, 4, 10.0},
        {"a slash at its very end", Base + "Dimensions: L=12 H=4 W=3" + Blanks + "/\r\n", 0, 3,
         10.0},
        {"a marker far out", Base + Blanks + "Dimensions: L=12 H=4 W=3\r\n", 1, 3, 0.0},
        {"a key far out",
         "Param. Category=train M=20000 Vmax=100\r\nDimensions: H=4 W=3" + Blanks + "L=12\r\n", 1,
         2, 0.0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const Loaded L = LoadText(C.Text);
        EXPECT_EQ(L.Error, C.Error);
        EXPECT_EQ(L.Lines, C.Lines);
        EXPECT_EQ(L.V->Dim.Length, C.Length);
    }
}

// ---------------------------------------------------------------------------
// Example vehicles and the linter.

std::vector<std::string> ExampleStems()
{
    std::vector<std::string> Stems;
    for (const auto& Entry : fs::directory_iterator(ExampleDir))
        if (Entry.path().extension() == ".chk") Stems.push_back(Entry.path().stem().string());
    // A directory is listed in no fixed order; sorting gives each run the same sequence and the
    // same first failure.
    std::sort(Stems.begin(), Stems.end());
    return Stems;
}

TEST(ExampleVehicles, EveryExampleLoadsPassesTheCheckAndLintsOk)
{
    const std::vector<std::string> Stems = ExampleStems();
    // Names that must be present, so the loop below cannot pass on an empty or incomplete folder.
    // Further examples in the folder are tested as well.
    for (const char* Expected : {"Coach", "ElectricLoco", "FreightLoco", "FreightWagon",
                                 "OpenWagon", "OpenWagonLoaded", "ShuntingLoco"})
        EXPECT_NE(std::find(Stems.begin(), Stems.end(), Expected), Stems.end()) << Expected;
    for (const auto& Stem : Stems) {
        SCOPED_TRACE(Stem);
        const Loaded L = LoadFrom(ExampleDir, Stem);
        ASSERT_TRUE(L.OK) << L.V->LoadDiagnostic.Message;
        // Loading alone does not prove a vehicle usable: a file can read without an error and
        // still be refused by the check.
        EXPECT_TRUE(L.V->CheckVehicleParameters(true));
        EXPECT_GT(L.V->BCPN, 0);
        EXPECT_EQ(L.V->Couplers[1].CType, ctScrew);
        EXPECT_EQ(L.V->Couplers[2].CType, ctScrew);
        std::string Report;
        EXPECT_EQ(CheckCharacteristicsFile(ExampleDir + Stem + ".chk", Report), 0);
        EXPECT_EQ(Report, "ok");
        // No warning either.
        const TChkReport Lint = LintCharacteristicsFile(ExampleDir + Stem + ".chk");
        EXPECT_TRUE(Lint.Warnings.empty())
            << Lint.Warnings.front().Kind << ": " << Lint.Warnings.front().Message;
    }
}

// The reader over text and over the file give the same vehicle, code and
// line count, for every example and for broken files.
TEST(ExampleVehicles, TheTextAndTheFileReadAlike)
{
    // The examples cover reads that succeed, and the four fixtures cover reads that stop at
    // different places.
    std::vector<std::pair<std::string, std::string>> Files;  // directory, stem
    for (const std::string& Stem : ExampleStems()) Files.emplace_back(ExampleDir, Stem);
    for (const char* Stem : {"BadMass", "BadBrakePosition", "NoDimensions", "EofMarkMidLine"})
        Files.emplace_back(FixtureDir, Stem);
    for (const auto& [Dir, Stem] : Files) {
        SCOPED_TRACE(Stem);
        const Loaded FromFile = LoadFrom(Dir, Stem);
        // Binary mode hands over the bytes as they are on disk. Changed line ends or an early stop
        // at byte 26 would make the two reads differ for a reason outside the reader.
        std::ifstream In(Dir + Stem + ".chk", std::ios::binary);
        const std::string Text{std::istreambuf_iterator<char>(In),
                               std::istreambuf_iterator<char>()};
        const auto V = NewVehicle(Stem);
        // The same path is given as the name of the text, since ChkFileName is compared below and
        // messages may quote the path.
        const bool OK = V->LoadCharacteristicsText(Text, Dir + Stem + ".chk");
        EXPECT_EQ(OK, FromFile.OK);
        EXPECT_EQ(V->LoadDiagnostic.EndCode, FromFile.Error);
        EXPECT_EQ(V->LoadDiagnostic.LinesRead, FromFile.Lines);
        EXPECT_EQ(V->LoadDiagnostic.Message, FromFile.V->LoadDiagnostic.Message);
        EXPECT_EQ(V->Mass, FromFile.V->Mass);
        EXPECT_EQ(V->MaxBP, FromFile.V->MaxBP);
        EXPECT_EQ(V->RListSize, FromFile.V->RListSize);
        EXPECT_EQ(V->ChkFileName, FromFile.V->ChkFileName);
    }
}

TEST(ExampleVehicles, EveryPairCouplesWithBrakePipeAndControlLine)
{
    const std::vector<std::string> Stems = ExampleStems();
    // 7 is 3 with one more bit, so each pair is coupled first without and then with the additional
    // connection.
    for (const std::uint8_t Flags : {std::uint8_t{3}, std::uint8_t{7}}) {
        for (const auto& Front : Stems) {
            for (const auto& Rear : Stems) {
                SCOPED_TRACE(Front + " + " + Rear + " flags " + std::to_string(Flags));
                // Both vehicles are loaded anew for each pair. Coupling changes them, and when
                // Front and Rear are the same type there must still be two separate vehicles.
                Loaded A = LoadFrom(ExampleDir, Front);
                Loaded B = LoadFrom(ExampleDir, Rear);
                ASSERT_TRUE(A.OK && B.OK);
                // Buffer to buffer behind the first, as a Load places it.
                B.V->Loc.X = A.V->Loc.X - A.V->Dim.Length / 2 - B.V->Dim.Length / 2;
                // The rear coupler 2 of the first vehicle meets the front coupler 1 of the second.
                // Each side is coupled by a call of its own.
                EXPECT_TRUE(A.V->CoupleTo(2, *B.V, Flags));
                EXPECT_TRUE(B.V->CoupleTo(1, *A.V, Flags));
                // Well inside the range the 20 ms step can follow.
                const auto Unstable = CouplingStabilityFindings({*A.V, Front}, {*B.V, Rear}, true,
                                                                BenchStep);
                EXPECT_TRUE(Unstable.empty()) << Unstable.front();
            }
        }
    }
}

TEST(ExampleVehicles, ElectricLocoStartsGentlyAndStaysWithinAdhesion)
{
    const Loaded L = LoadFrom(ExampleDir, "ElectricLoco");
    ASSERT_TRUE(L.OK);
    TMoverParameters& V = *L.V;
    ASSERT_TRUE(V.CheckVehicleParameters(true));
    EXPECT_EQ(V.NPoweredAxles, 4);
    // The last row number equals the last controller position, so the positions from 0 to MCPN
    // each have a row.
    EXPECT_EQ(V.RListSize, V.MCPN);
    EXPECT_EQ(V.EnginePowerSource.MaxVoltage, 3000.0);
    // First resistor step at standstill, with the 3000 V line dropping 1 V
    // per amp of branch current.
    V.Mains = true;
    V.MainCtrlActualPos = 1;
    double I = 0.0;
    // Current and voltage depend on each other, so the loop feeds each result back until it
    // settles. At 350 A, for instance, the motors would see 3000 - 350 = 2650 V. The speed is 0.0,
    // so the locomotive stands.
    for (int i = 0; i < 50; ++i) I = V.CalcMotorCurrent(0.0, 3000.0 - I);
    EXPECT_GT(I, 250.0);
    EXPECT_LT(I, 450.0);
    const auto Tractive = [&](double Current) {
        // The motor torque times the gear ratio is the torque at the wheel, and 2 / WheelDiameter
        // is one over the radius, which turns it into a force. Multiplying by the powered axles
        // counts one motor for each.
        return V.NPoweredAxles * V.CalcMotorMoment(Current) * V.Transmission * 2 / V.WheelDiameter;
    };
    // A friction coefficient of 0.3 times the weight in newtons: a mass of 80000 kg would allow
    // 0.3 x 80000 x 9.81 = 235440 N. It takes the whole mass as resting on driven wheels, which
    // fits this locomotive with its four powered axles only if it has no others.
    const double AdhesionLimit = 0.3 * V.Mass * 9.81;
    EXPECT_GT(Tractive(V.Imax), 150e3);
    EXPECT_LT(Tractive(V.Imax), AdhesionLimit);
}

TEST(Linter, ReportsOkOrTheCodeLineAndProblem)
{
    struct Case {
        std::string Path;
        int Result;
        std::string Report;
    };
    // The function returns just 0 or 1; the reader's own code is inside the text. The last case
    // has code 0 because the file reads without an error and only the parameter check refuses the
    // vehicle: 1 branch of 2 motors for 4 powered axles.
    const Case Cases[] = {
        {ExampleDir + "Coach.chk", 0, "ok"},
        {FixtureDir + "NoMass.chk", 1, "error 1 at line 2: \"M=\" (mass in kg) is missing."},
        {FixtureDir + "NoAxle.chk", 1,
         "error -1 at line 3: \"Axle=\" gives no axle at all: \"xyz\" has no capital letter (powered "
         "axles) and no digit 1-9 (unpowered axles)."},
        {FixtureDir + "Gone.chk", 1,
         "error -8 at line 0: \"" + FixtureDir +
             "Gone.chk\" cannot be opened: there is no such file."},
        {FixtureDir + "BadMotorCount.chk", 1,
         "error 0 at line 7: the parameter check refuses the vehicle: the first resistor step (RList "
         "row 1) connects 2 motors (1 branch of 2 in series), but the axle arrangement Bo'Bo' has 4 "
         "powered axles."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Path);
        std::string Report;
        EXPECT_EQ(CheckCharacteristicsFile(C.Path, Report), C.Result);
        EXPECT_EQ(Report, C.Report);
    }
}

// --check reads exactly the file it is given; where a Load of that name
// would open another file (the type name ends before the first ".chk"), a
// warning says which.
TEST(Linter, ChecksExactlyTheFileItIsGivenAndSaysWhichFileLoadWouldOpen)
{
    const std::string Dir = WriteChk("Wagon", Base);
    // Left without mass and dimensions on purpose. If the linter cut the name at the first ".chk",
    // it would read the good Wagon.chk and report success.
    std::ofstream(Dir + "Wagon.chk.bak.chk", std::ios::binary) << "Param. Category=train\r\n";
    // The content is valid, so the missing extension alone must not make the linter refuse the
    // file.
    std::ofstream(Dir + "README", std::ios::binary) << Base;
    struct Case {
        std::string Path;
        bool Usable;
        std::string LoadOpens;  // empty: the file itself
    };
    const Case Cases[] = {
        {Dir + "Wagon.chk", true, ""},
        {Dir + "Wagon.chk.bak.chk", false, Dir + "Wagon.chk"},  // not the good Wagon.chk
        {Dir + "README", true, Dir + ".chk"},
        {Dir + "Wagon.chk.chk", false, Dir + "Wagon.chk"},  // does not exist
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Path);
        const TChkReport Report = LintCharacteristicsFile(C.Path);
        EXPECT_EQ(Report.Result.Ok(), C.Usable) << Report.Result.Message;
        std::string Opens;
        for (const TChkFinding& W : Report.Warnings)
            if (W.Kind == "load-opens") Opens = W.Message;
        if (C.LoadOpens.empty()) {
            // When a Load would open this very file, no such warning may appear.
            EXPECT_EQ(Opens, "");
        } else if (Report.Code != -8) {
            EXPECT_NE(Opens.find("\"" + C.LoadOpens + "\""), std::string::npos) << Opens;
        }
    }
}

}  // namespace
