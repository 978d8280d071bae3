// The linter's warnings: one small file per kind, each warned about on the
// line an editor shows, and files that load cleanly warned about not at all.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "bench_test_util.h"
#include "chk_lint.h"

using namespace tormola;

namespace {

// A plain wagon that loads without a warning; the cases change one line.
const std::string Comment = "// lint fixture\r\n";
// Each fixture line has a fixed editor line that the cases rely on: the comment is 1, this one 2,
// Dimensions: 3, Wheels: 4, the coupler 5 and Brake: 6. Adding or removing a line here shifts the
// expected numbers below.
const std::string Param = "Param. Category=train M=20000 Vmax=100\r\n";
const std::string Dimensions = "Dimensions: L=14 H=4 W=3\r\n";
// The arrangement has digits but no capital letter, so the wagon has four unpowered axles and no
// powered one.
const std::string Wheels = "Wheels: D=0.9 Tw=1.435 Axle=2'2' Ad=0\r\n";
const std::string Coupler =
    "BuffCoupl. CType=Screw kC=1000 DmaxC=0.1 FmaxC=1000 kB=2000 DmaxB=0.1 FmaxB=2000 beta=0.5\r\n";
// Four table rows follow the Cntrl. line: the reader does not count them as
// lines, an editor does.
const std::string BrakeTable =
    "Brake: BrakeType=Knorr MaxBP=0.4 BCN=2 BCR=0.1 BCD=0.2 BCM=3\r\n"
    "Cntrl. BrakeSystem=Pneumatic BCPN=2\r\n"
    "-1 0.5 -1 10 Pneumatic\r\n0 0.5 -1 10 Pneumatic\r\n1 0.45 -1 10 Pneumatic\r\n"
    "2 0.4 -1 10 Pneumatic\r\n";
const std::string Clean = Comment + Param + Dimensions + Wheels + Coupler + BrakeTable;

// Changes the first occurrence only. If From is not in the text, find returns npos and replace
// throws std::out_of_range, so a case that no longer fits the fixture fails instead of linting
// unchanged text.
std::string Replaced(std::string Text, const std::string& From, const std::string& To)
{
    Text.replace(Text.find(From), From.size(), To);
    return Text;
}

// Writes the text unaltered, since binary mode keeps CR LF as it stands, and the temporary stream
// is closed at the end of its statement, before the linter opens the file. The file name is
// relative, so each test holds a TScratchDir while it calls this. The default gauge is that of the
// fixture's Tw=1.435.
TChkReport Lint(const std::string& Text, double Gauge = 1.435)
{
    std::ofstream("Lint.chk", std::ios::binary) << Text;
    return LintCharacteristicsFile("Lint.chk", Gauge);
}

TEST(ChkLint, EachKindOfWarningNamesItsLine)
{
    bench_test::TScratchDir Scratch;
    struct Case {
        const char* Name;
        std::string Text;
        const char* Kind;
        std::int32_t Line;
        const char* Key;
        const char* FixMentions;
    };
    std::string AllLf = Clean;
    // Removes the CR of one pair in each pass and ends when no pair is left. The reader then sees
    // the whole text as a single line, and because that line contains the slashes of the first
    // comment, nothing else in it is read or warned about.
    for (std::size_t At; (At = AllLf.find("\r\n")) != std::string::npos;) AllLf.erase(At, 1);
    // Each text differs from Clean in one respect and has to give exactly one warning. The case of
    // cylinders without a pressure therefore drops BCR=, BCD= and BCM= along with MaxBP=: left in
    // place, they would be further keys that are not read.
    const Case Cases[] = {
        {"lone LF line ends", AllLf, "lone-lf", 1, "", "CR LF"},
        {"Mass= on the Param. line", Replaced(Clean, "M=20000", "M=20000 Mass=20000"),
         "unknown-key", 2, "Mass=", "\"M=\""},
        {"a key of another section", Replaced(Clean, "Vmax=100", "Vmax=100 Tw=1.435"),
         "unknown-key", 2, "Tw=", "Wheels:"},
        {"BrakeType=Westinghouse", Replaced(Clean, "BrakeType=Knorr", "BrakeType=Westinghouse"),
         "unknown-name", 6, "BrakeType=", "Oerlikon, Knorr or WeLu"},
        {"Axle=BoBo", Replaced(Clean, "Axle=2'2'", "Axle=BoBo"), "unknown-name", 4,
         "Axle=", "Bo'Bo'"},
        {"a unit after a number", Replaced(Clean, "Vmax=100", "Vmax=100 HeatingP=40kW"),
         "bad-number", 2, "HeatingP=", "without a unit"},
        {"a hexadecimal whole number", Replaced(Clean, "BCN=2", "BCN=2 NBpA=0x1F"), "bad-number", 6,
         "NBpA=", "decimal number"},
        {"a negative length", Replaced(Clean, "L=14", "L=-14"), "non-physical", 3, "L=", "above 0"},
        {"a wheel diameter of 0", Replaced(Clean, "D=0.9", "D=0"), "non-physical", 4,
         "D=", "above 0"},
        {"cylinders without a cylinder pressure",
         Replaced(Clean, "MaxBP=0.4 BCN=2 BCR=0.1 BCD=0.2 BCM=3", "BCN=2"), "ignored-key", 6,
         "BCN=", "MaxBP="},
        {"after a brake position table", Clean + "Engine: EngineType=Dumb Ftmax=100 nmax=2000\r\n",
         "ignored-key", 12, "nmax=", "remove it"},
        {"power on a vehicle without an engine", Replaced(Clean, "Vmax=100", "Vmax=100 PWR=500"),
         "ignored-key", 2, "PWR=", "Engine:"},
        {"series motors without power",
         Clean + "Engine: EngineType=ElectricSeriesMotor Volt=3000 Trans=18:73 nmax=2000\r\n",
         "ignored-key", 12, "PWR=", "PWR="},
        {"Cape gauge wheel sets", Replaced(Clean, "Tw=1.435", "Tw=1.067"), "gauge", 4,
         "Tw=", "track gauge 1.067"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TChkReport Report = Lint(C.Text);
        // ASSERT leaves the test here, so Warnings[0] below exists. The message needs its own test
        // for an empty list, because it is built when the count is 0 as well as when it is too
        // high.
        ASSERT_EQ(Report.Warnings.size(), 1u)
            << (Report.Warnings.empty() ? "" : Report.Warnings[0].Message);
        const TChkFinding& W = Report.Warnings[0];
        EXPECT_EQ(W.Kind, C.Kind);
        EXPECT_EQ(W.Line, C.Line);
        EXPECT_EQ(W.Key, C.Key);
        EXPECT_NE(W.Fix.find(C.FixMentions), std::string::npos) << W.Fix;
        EXPECT_FALSE(W.Message.empty());
    }
}

TEST(ChkLint, AnErrorNamesTheLineAnEditorShows)
{
    // The reader reads the four rows of the brake table as numbers, not as
    // lines; the error after them is on editor line 12, where a warning on
    // the same line is too.
    bench_test::TScratchDir Scratch;
    // Carries two faults on one line: a unit after the number of Ftmax=, which is the error, and
    // the key Mass=, which the section does not know.
    const TChkReport Report = Lint(Clean + "Engine: EngineType=Dumb Ftmax=1e5kN Mass=1\r\n");
    EXPECT_FALSE(Report.Result);
    EXPECT_EQ(Report.Result.Line, 12);
    // Without this the loop over the warnings could pass by having nothing to look at.
    ASSERT_FALSE(Report.Warnings.empty());
    for (const TChkFinding& W : Report.Warnings) EXPECT_EQ(W.Line, 12) << W.Message;
}

TEST(ChkLint, ASeriesMotorCircuitThatCannotWorkAsMeantIsWarnedOf)
{
    // The 1.5 kV locomotive, clean on its own line; each case changes one
    // value.
    bench_test::TScratchDir Scratch;
    std::ifstream File(std::string(TORMOLA_SOURCE_DIR) + "/tests/fixtures/traction/Loco1500.chk",
                       std::ios::binary);
    // The braces matter: with parentheses this line could be parsed as the declaration of a
    // function.
    const std::string Loco{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    // Lint does not pass a supply voltage on, so this variant gives the gauge explicitly to reach
    // the third argument.
    const auto LintAt = [](const std::string& Text, double Voltage) {
        std::ofstream("Lint.chk", std::ios::binary) << Text;
        return LintCharacteristicsFile("Lint.chk", 1.435, Voltage);
    };
    // Establishes the baseline: with no warning at 1500 V, the single warning of each case below
    // must come from its one change.
    EXPECT_TRUE(LintAt(Loco, 1500).Warnings.empty());
    struct Case {
        const char* Name;
        std::string Text;
        double Voltage;
        const char* Kind;
        std::int32_t Line;
        const char* Key;
    };
    // In the changed resistor row the third and fourth numbers are branches and motors in series,
    // so the row goes from 2 x 2 = 4 motors to 1 x 2 = 2. The last case leaves the text alone and
    // changes only the supply voltage.
    const Case Cases[] = {
        {"a negative winding resistance", Replaced(Loco, "WindingRes=0.03", "WindingRes=-0.03"),
         1500, "non-physical", 22, "WindingRes="},
        {"a negative circuit resistance", Replaced(Loco, "CircuitRes=0.05", "CircuitRes=-0.05"),
         1500, "non-physical", 35, "CircuitRes="},
        {"ImaxLo= below IminLo=", Replaced(Loco, "ImaxLo=1760", "ImaxLo=900"), 1500,
         "current-limits", 35, "ImaxLo="},
        {"ImaxHi= below IminHi=", Replaced(Loco, "ImaxHi=1900", "ImaxHi=1000"), 1500,
         "current-limits", 35, "ImaxHi="},
        {"a later row with one branch of two", Replaced(Loco, "14 0.431 2 2 1", "14 0.431 1 2 1"),
         1500, "motor-count", 53, "RList:"},
        {"a 1.5 kV locomotive on 3 kV", Loco, 3000, "supply-voltage", 13, "MaxVoltage="},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TChkReport Report = LintAt(C.Text, C.Voltage);
        ASSERT_EQ(Report.Warnings.size(), 1u);
        const TChkFinding& W = Report.Warnings[0];
        EXPECT_EQ(W.Kind, C.Kind);
        EXPECT_EQ(W.Line, C.Line);
        EXPECT_EQ(W.Key, C.Key);
        EXPECT_FALSE(W.Fix.empty());
    }
}

// Values a rail vehicle can have but seldom does are warned of on their
// line; the bounds themselves are usual, and a value Load refuses is its
// error alone.
TEST(ChkLint, UnusualValuesAreWarnedOf)
{
    bench_test::TScratchDir Scratch;
    const std::string Dumb = "Engine: EngineType=Dumb Ftmax=150000\r\n";
    struct Case {
        std::string Text;
        std::int32_t Line;  // of the warning; 0: none
        const char* Key;
    };
    // Pairs a value beyond a bound with one on it: Vmax=400 is warned about and 350 is not, D=1.7
    // is and 1.6 is not, Ftmax=700000 is and 600000 is not. The last two texts, M=1e308 and
    // D=0.01, are the refused values.
    const Case Cases[] = {
        {Replaced(Clean, "M=20000", "M=2000"), 2, "M="},
        {Replaced(Clean, "M=20000", "M=300000"), 2, "M="},
        {Replaced(Clean, "Vmax=100", "Vmax=400"), 2, "Vmax="},
        {Replaced(Clean, "L=14", "L=4"), 3, "L="},
        {Replaced(Clean, "L=14", "L=45"), 3, "L="},
        {Replaced(Clean, "D=0.9", "D=0.5"), 4, "D="},
        {Replaced(Clean, "D=0.9", "D=1.7"), 4, "D="},
        {Clean + Replaced(Dumb, "Ftmax=150000", "Ftmax=700000"), 12, "Ftmax="},
        {Replaced(Clean, "M=20000", "M=5000"), 0, ""},
        {Replaced(Clean, "M=20000", "M=250000"), 0, ""},
        {Replaced(Clean, "Vmax=100", "Vmax=350"), 0, ""},
        {Replaced(Clean, "D=0.9", "D=1.6"), 0, ""},
        {Clean + Replaced(Dumb, "Ftmax=150000", "Ftmax=600000"), 0, ""},
        {Replaced(Clean, "M=20000", "M=1e308"), 0, ""},
        {Replaced(Clean, "D=0.9", "D=0.01"), 0, ""},
    };
    for (const Case& C : Cases) {
        // The first 120 characters reach to the end of the Wheels: line, which covers the M=,
        // Vmax=, L= and D= that the cases change.
        SCOPED_TRACE(C.Text.substr(0, 120));
        std::vector<TChkFinding> Unusual;
        // Looping over a data member of the returned report keeps the whole report alive for the
        // loop. A function returning a reference into it would not give that guarantee. Other
        // kinds of warning are passed over, so a case judges "unusual" alone.
        for (const TChkFinding& W : Lint(C.Text).Warnings)
            if (W.Kind == "unusual") Unusual.push_back(W);
        if (C.Line == 0) {
            // The streamed text is evaluated only when the expectation fails, and then the list
            // has a front element.
            EXPECT_TRUE(Unusual.empty()) << Unusual.front().Message;
            continue;
        }
        ASSERT_EQ(Unusual.size(), 1u);
        EXPECT_EQ(Unusual[0].Line, C.Line);
        EXPECT_EQ(Unusual[0].Key, C.Key);
        EXPECT_FALSE(Unusual[0].Fix.empty());
    }
}

TEST(ChkLint, CleanFilesHaveNoWarnings)
{
    {
        bench_test::TScratchDir Scratch;
        SCOPED_TRACE("the fixture wagon");
        const TChkReport Report = Lint(Clean);
        EXPECT_TRUE(Report.Result) << Report.Result.Message;
        EXPECT_TRUE(Report.Warnings.empty()) << Report.Warnings.front().Message;
    }
    for (const char* Example : {"ElectricLoco", "ShuntingLoco", "Coach", "FreightWagon"}) {
        SCOPED_TRACE(Example);
        const TChkReport Report = LintCharacteristicsFile(std::string(TORMOLA_SOURCE_DIR) +
                                                          "/examples/vehicles/" + Example + ".chk");
        EXPECT_TRUE(Report.Result) << Report.Result.Message;
        // Adds one failure for each warning, with its line, so a single run shows them all.
        for (const TChkFinding& W : Report.Warnings) ADD_FAILURE() << W.Line << ": " << W.Message;
    }
}

TEST(ChkLint, WarningsFollowWhatTheReaderDoes)
{
    bench_test::TScratchDir Scratch;
    {
        SCOPED_TRACE("a Cape-gauge wagon on a Cape-gauge track");
        // The same text that is warned about on the default track in the table above; only the
        // gauge handed to the linter differs.
        EXPECT_TRUE(Lint(Replaced(Clean, "Tw=1.435", "Tw=1.067"), 1.067).Warnings.empty());
    }
    {
        SCOPED_TRACE("a small difference of gauge does not derail");
        // The wheel sets are 1.5 - 1.435 = 0.065 m off the track, against 0.368 m for the Cape
        // gauge case that is warned about.
        EXPECT_TRUE(Lint(Replaced(Clean, "Tw=1.435", "Tw=1.5")).Warnings.empty());
    }
    {
        SCOPED_TRACE("a comment line is not read, so nothing on it is warned about");
        EXPECT_TRUE(Lint(Clean + "Param. Mass=1 / not read\r\n").Warnings.empty());
    }
    {
        SCOPED_TRACE("a file that fails still gets its warnings");
        // Renaming the key has two effects: M= is now missing, which is the error with code 1, and
        // Mass= is unknown, which is the warning.
        const TChkReport Report = Lint(Replaced(Clean, "M=20000", "Mass=20000"));
        EXPECT_FALSE(Report.Result);
        EXPECT_EQ(Report.Code, 1);
        ASSERT_EQ(Report.Warnings.size(), 1u);
        EXPECT_EQ(Report.Warnings[0].Kind, "unknown-key");
    }
    {
        SCOPED_TRACE("a refused name is the error alone");
        // The bad word is already reported with code -7, so it must not come up a second time as
        // an unknown name.
        const TChkReport Report = Lint(Replaced(Clean, "Category=train", "Category=tram"));
        EXPECT_EQ(Report.Code, -7);
        EXPECT_TRUE(Report.Warnings.empty()) << Report.Warnings.front().Message;
    }
    {
        SCOPED_TRACE("power-source keys carry their prefix");
        // In a Light: line the capacity is LCap= and the voltage LMaxVoltage=. The second text
        // writes Cap= without the L and is warned about for that key alone.
        EXPECT_TRUE(Lint(Clean + "Light: Light=Accu LCap=10 LRS=Generator LMaxVoltage=24\r\n")
                        .Warnings.empty());
        const TChkReport Report = Lint(Clean + "Light: Light=Accu Cap=10 LMaxVoltage=24\r\n");
        ASSERT_EQ(Report.Warnings.size(), 1u);
        EXPECT_EQ(Report.Warnings[0].Key, "Cap=");
    }
}

// The editor's line of a byte: CR LF, a lone CR and a lone LF each end a line;
// the reader's lines end only at CR LF or CR and stop at byte 26.
TEST(ChkLint, ReaderLinesAndEditorLines)
{
    // The literal is split after \x1a because a hexadecimal escape takes in all hex digits that
    // follow, and the "e" would become part of it.
    const TChkText Text(
        "a\r\nb\nc\rd\x1a"
        "e\r\n");
    // Three lines, not four: the "e" stands after byte 26 and is never reached.
    ASSERT_EQ(Text.Lines().size(), 3u);
    EXPECT_EQ(Text.Lines()[0].Text, "a");
    EXPECT_EQ(Text.Lines()[1].Text, "b\nc");
    EXPECT_EQ(Text.Lines()[1].EditorLine, 2);
    EXPECT_EQ(Text.Lines()[2].Text, "d");
    EXPECT_EQ(Text.Lines()[2].EditorLine, 4);
    EXPECT_EQ(Text.EditorLineAt(Text.Bytes().find('c')), 3);
}

}  // namespace
