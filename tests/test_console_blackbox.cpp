// Outside checks of the whole bench through tormola-console: each case runs a
// short script in a fresh working directory with the small vehicles of
// tests/blackbox/, and compares the display texts, "log.dat", the driver's
// log and traced quantities with values worked out by hand from the bench's
// documented behaviour (the display formats, the 20 ms tick, the test track,
// the random source seed := seed * 134775813 + 1 mod 2^32, draw = seed / 2^32).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console_test_util.h"

using namespace tormola;

namespace fs = std::filesystem;

namespace {

using namespace console_test;

const std::string SourceDir = TORMOLA_SOURCE_DIR;
const std::string FixtureDir = SourceDir + "/tests/blackbox";

constexpr double Dt = 0.02;

// Lines ending in CR LF (the logs); a text after the last CR LF is kept too,
// so that a missing line end shows.
std::vector<std::string> CrLfLinesOf(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::size_t Begin = 0;
    for (std::size_t End; (End = Text.find("\r\n", Begin)) != std::string::npos; Begin = End + 2)
        Lines.push_back(Text.substr(Begin, End - Begin));
    if (Begin < Text.size()) Lines.push_back(Text.substr(Begin));
    return Lines;
}

// "@/" in a script stands for the fixture directory.
std::string WithFixtures(std::string Script)
{
    for (std::size_t At; (At = Script.find("@/")) != std::string::npos;)
        Script.replace(At, 2, FixtureDir + "/");
    return Script;
}

// The log's exponent form of width 23: sign (blank or "-"), one digit, ".",
// 14 digits, "E", the exponent's sign and four exponent digits.
std::string Width23(double Value)
{
    char Mantissa[40];
    std::snprintf(Mantissa, sizeof Mantissa, "%.14E", std::fabs(Value));
    std::string Text(Mantissa);
    const std::size_t E = Text.find('E');
    const int Exponent = std::atoi(Text.c_str() + E + 1);
    char Tail[16];
    std::snprintf(Tail, sizeof Tail, "E%c%04d", Exponent < 0 ? '-' : '+', std::abs(Exponent));
    return std::string(Value < 0 ? "-" : " ") + Text.substr(0, E) + Tail;
}

// The script lines that press the control button Count times.
std::string Presses(const std::string& Caption, int Count)
{
    std::string Lines;
    for (int I = 0; I < Count; ++I) Lines += "press " + Caption + "\n";
    return Lines;
}

// The N-th draw (1-based) of a bench's random source.
double Draw(int N)
{
    std::uint32_t Seed = 0;
    for (int I = 0; I < N; ++I) Seed = Seed * 134775813u + 1u;
    return Seed / 4294967296.0;
}

// N additions of Step to 0, as the tick adds its time step.
double Repeated(int N, double Step)
{
    double Sum = 0;
    for (int I = 0; I < N; ++I) Sum += Step;
    return Sum;
}

// A trace file: one row of reals per tick, columns named as traced.
struct TTrace {
    std::vector<std::string> Names;
    std::vector<std::vector<double>> Rows;

    std::size_t Column(const std::string& Name) const
    {
        for (std::size_t I = 0; I < Names.size(); ++I)
            if (Names[I] == Name) return I;
        ADD_FAILURE() << "no column " << Name;
        return 0;
    }
    // The quantity in the row of tick N (1-based).
    double At(int Tick, const std::string& Name) const
    {
        return Rows.at(Tick - 1).at(Column(Name));
    }
    std::size_t Ticks() const { return Rows.size(); }
};

TTrace ParseTrace(const std::string& Text)
{
    TTrace Trace;
    const std::vector<std::string> Lines = LinesOf(Text);
    if (Lines.empty()) return Trace;
    auto Cells = [](const std::string& Line) {
        std::vector<std::string> Out;
        std::size_t Begin = 0;
        for (std::size_t Comma; (Comma = Line.find(',', Begin)) != std::string::npos;
             Begin = Comma + 1)
            Out.push_back(Line.substr(Begin, Comma - Begin));
        Out.push_back(Line.substr(Begin));
        return Out;
    };
    for (const std::string& Header : Cells(Lines[0]))
        Trace.Names.push_back(Header.substr(0, Header.find(" [")));
    for (std::size_t I = 1; I < Lines.size(); ++I) {
        std::vector<double> Row;
        for (const std::string& Cell : Cells(Lines[I]))
            Row.push_back(Cell.empty() ? std::numeric_limits<double>::quiet_NaN()
                                       : std::strtod(Cell.c_str(), nullptr));
        Trace.Rows.push_back(Row);
    }
    return Trace;
}

// A named case: the lines of its script and the fields they must show.
struct TFieldsCase {
    const char* Name;
    const char* Script;
    TFieldTexts Expected;
};

class ConsoleBlackBox : public ConsoleTest {
protected:
    // Runs the script, with "@/" standing for the fixtures.
    TRun Run(const std::string& Script) override { return ConsoleTest::Run(WithFixtures(Script)); }

    // A copy of a fixture under another name (and directory) in the run's directory.
    void Place(const std::string& Fixture, const std::string& As)
    {
        const fs::path Target = Dir / As;
        fs::create_directories(Target.parent_path());
        fs::copy_file(FixtureDir + "/" + Fixture, Target, fs::copy_options::overwrite_existing);
    }

    TTrace Trace(const std::string& Name) const { return ParseTrace(File(Name)); }

    // Runs a script that traces into t.csv: it must end with status 0 and the
    // trace hold Ticks rows. Result and T are the run and its trace.
    ::testing::AssertionResult RunTraced(const std::string& Script, std::size_t Ticks, TRun& Result,
                                         TTrace& T)
    {
        Result = Run(Script);
        if (Result.Status != 0)
            return ::testing::AssertionFailure()
                   << "the run ended with status " << Result.Status << ", not 0\n"
                   << Result.Err;
        T = Trace("t.csv");
        if (T.Ticks() != Ticks)
            return ::testing::AssertionFailure()
                   << "the trace holds " << T.Ticks() << " ticks, not " << Ticks;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult RunTraced(const std::string& Script, std::size_t Ticks, TTrace& T)
    {
        TRun Result;
        return RunTraced(Script, Ticks, Result, T);
    }
};

// ---------------------------------------------------------------------------
// Start-up, Start and Close

TEST_F(ConsoleBlackBox, StartUpShowsTheFormsCaptionsAndEmptyLog)
{
    const TRun Result = Run("show\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const TFieldTexts Expected = {
        {"Label1", "TypeName"},
        {"Label2", "Current"},
        {"Label3", "Traction"},
        {"Label4", "Lokacja x"},
        {"Label5", "predkosc"},
        {"Label6", "przyspieszenie"},
        {"Label9", "sila hamowania"},
        {"Label10", "zasilanie"},
        {"Label11", "rura"},
        {"Label12", "cylindry"},
        {"Label13", "MCP"},
        {"Label14", "BCP"},
        {"Label15", "LBP"},
        {"Label16", "Amperomierz1"},
        {"Label17", "Amperomierz2"},
        {"Label18", "SCP"},
        {"Label19", "Poslizg"},
        {"Label20", "MCAP"},
        {"Label21", "SCAP"},
        {"Label22", "Lokacja2 x"},
        {"Label23", "predkosc2"},
        {"Label24", "Odleglosc"},
        {"Label25", "obroty"},
        {"Label28", "Lokacja3 x"},
        {"Label29", "predkosc3"},
        {"Label30", "dpLocalValve"},
        {"Label31", "dpBrake"},
        {"Label32", "dpMainValve"},
        {"Label33", "dpPipe"},
        {"Label34", "rura-ost"},
        {"Label35", "lokacja4 x"},
        {"Label36", "predkosc-ost"},
        {"Label37", "Sila na haku I"},
        {"Label38", "cylindry-ost"},
        {"Label39", "moc silnikow"},
        {"Label40", "Energia"},
        {"Label42", "AccDesired"},
        {"Label43", "VelDesired"},
        {"Label44", "lokacja-ost"},
        {"Label45", "dir"},
        {"Label46", "rozkaz"},
        {"Label47", "nr"},
        {"Label48", "mains"},
        {"Label49", "ilosc pojazdow"},
        {"Label50", "Ostatni wagon:"},
        {"Label51", "komenda"},
        {"Label52", "wartosc"},
        {"lczas", "Czas"},
        {"Edit1.Text", "3"},
        {"Label41.Visible", "1"},
        {"Button1.Enabled", "1"},
        {"BStart.Enabled", "0"},
        {"Button14.Enabled", "0"},
        {"Button15.Enabled", "0"},
        {"Edit1.Enabled", "1"},
        {"CheckBox1.Enabled", "0"},
        {"CheckBox1.Checked", "0"},
        {"Timer1.Enabled", "0"},
    };
    ExpectFields(Result, Expected);
    EXPECT_EQ(Result.Shown.size(), Expected.size());
    ASSERT_TRUE(fs::exists(Dir / "log.dat"));
    EXPECT_EQ(File("log.dat"), "");
    EXPECT_FALSE(fs::exists(Dir / "lokomotywa.dat"));
}

TEST_F(ConsoleBlackBox, StartAndCloseStates)
{
    struct TCase {
        const char* Name;
        const char* Script;
        int Status;
        TFieldTexts Expected;
        std::vector<std::string> Notes;  // texts the standard error must hold
        int LogLines;
    };
    const TCase Cases[] = {
        {"Start before any Load does nothing",
         "start\nshow BStart.Enabled Timer1.Enabled Button1.Enabled Button15.Enabled\n",
         0,
         {{"BStart.Enabled", "0"},
          {"Timer1.Enabled", "0"},
          {"Button1.Enabled", "1"},
          {"Button15.Enabled", "0"}},
         {"line 1: Start is disabled"},
         0},
        {"no tick runs before Start",
         "load @/DumbLoco.chk\ntick 5\nshow lczas Label4\n",
         0,
         {{"lczas", "Czas"}, {"Label4", "Lokacja x"}},
         {"line 2: "},
         0},
        {"V=30 and AI wait for Start",
         "load @/DumbLoco.chk\npress V=30\npress AI\nshow Button14.Enabled Button15.Enabled\n",
         0,
         {{"Button14.Enabled", "0"}, {"Button15.Enabled", "0"}},
         {"line 2: ", "line 3: "},
         0},
        {"Start fixes the train and hands over to the timer",
         "load @/DumbLoco.chk\nstart\nshow Button1.Enabled Edit1.Enabled BStart.Enabled "
         "Button14.Enabled Button15.Enabled Timer1.Enabled CheckBox1.Enabled\n",
         0,
         {{"Button1.Enabled", "0"},
          {"Edit1.Enabled", "0"},
          {"BStart.Enabled", "0"},
          {"Button14.Enabled", "1"},
          {"Button15.Enabled", "1"},
          {"Timer1.Enabled", "1"},
          {"CheckBox1.Enabled", "0"}},
         {},
         0},
        {"after Start neither Start, Load nor Edit1 act",
         "load @/DumbLoco.chk\nstart\nstart\nload @/Wagon.chk\nedit1 7\ntick\n"
         "show Label1 Label49 Edit1.Text Label44\n",
         0,
         {{"Label1", "DumbLoco"},
          {"Label49", "ilosc pojazdow 1"},
          {"Edit1.Text", "3"},
          {"Label44", "lokacja-ost"}},
         {"line 3: Start is disabled", "line 4: Load is disabled", "line 5: "},
         1},
        {"a failed Load after a good one leaves the train ready to start",
         "load @/DumbLoco.chk\nload @/Missing.chk\nstart\ntick 2\nshow Label1 Label49 lczas "
         "Timer1.Enabled\n",
         0,
         {{"Label1", "-8 0"},
          {"Label49", "ilosc pojazdow 1"},
          {"lczas", "  0.0400 s"},
          {"Timer1.Enabled", "1"}},
         {"line 2: load "},
         2},
        {"Close right after start-up", "close\n", 0, {}, {}, 0},
        {"Close before Start leaves the log empty", "load @/DumbLoco.chk\nclose\n", 0, {}, {}, 0},
        // Found before start-up: the script touches no file.
        {"nothing runs after Close",
         "load @/DumbLoco.chk\nstart\ntick 3\nclose\ntick\n",
         2,
         {},
         {"line 5: "},
         0},
        {"the end of the script closes the run and its log",
         "load @/DumbLoco.chk\nstart\ntick 25\n",
         0,
         {},
         {},
         25},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Result = Run(C.Script);
        EXPECT_EQ(Result.Status, C.Status) << Result.Err;
        ExpectFields(Result, C.Expected);
        for (const std::string& Note : C.Notes) {
            EXPECT_NE(Result.Err.find("tormola-console: " + Note), std::string::npos) << Result.Err;
        }
        if (C.Notes.empty()) {
            EXPECT_EQ(Result.Err, "");
        }
        const std::vector<std::string> Lines = CrLfLinesOf(File("log.dat"));
        EXPECT_EQ(static_cast<int>(Lines.size()), C.LogLines);
        for (const std::string& Line : Lines) EXPECT_EQ(Line.size(), 121u);
    }
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(ConsoleBlackBox, LoadShowsTypeNamesCountOrErrorCode)
{
    struct TCase {
        const char* Name;
        const char* Script;
        TFieldTexts Expected;
        bool Message = false;  // a conversion error went to the user
        // Fixtures copied into the run's directory: fixture, name there.
        std::vector<std::pair<std::string, std::string>> Placed = {};
    };
    const TFieldTexts Untouched = {{"Label1", "TypeName"},
                                   {"Label49", "ilosc pojazdow"},
                                   {"Button1.Enabled", "1"},
                                   {"BStart.Enabled", "0"}};
    const TFieldTexts NothingLoaded = {{"Label1", "-8 0"},
                                       {"Label49", "ilosc pojazdow"},
                                       {"Button1.Enabled", "0"},
                                       {"BStart.Enabled", "0"}};
    const TCase Cases[] = {
        {"first Load fills the locomotive",
         "load @/DumbLoco.chk\n",
         {{"Label1", "DumbLoco"},
          {"Label49", "ilosc pojazdow 1"},
          {"BStart.Enabled", "1"},
          {"Button1.Enabled", "1"},
          {"CheckBox1.Enabled", "0"},
          {"CheckBox1.Checked", "0"}}},
        {"second Load appends a wagon behind it",
         "load @/DumbLoco.chk\nload @/Wagon.chk\nstart\ntick\n",
         {{"Label1", "DumbLoco Wagon"},
          {"Label49", "ilosc pojazdow 2"},
          {"Label22", "  -15.00 m"},
          {"Label44", "  -15.00 m"},
          {"Label24", " 0.0E+0000 m"},
          {"Label28", " 0.0E+0000 m"}}},
        {"a file that is not there", "load @/Missing.chk\n", NothingLoaded},
        {"a.chk.chk is read as a.chk",
         "load a.chk.chk\n",
         {{"Label1", "a"}, {"Label49", "ilosc pojazdow 1"}},
         false,
         {{"Wagon.chk", "a.chk"}}},
        {"an upper-case extension leaves the type name empty",
         "load Wagon.CHK\n",
         NothingLoaded,
         false,
         {{"Wagon.chk", "Wagon.CHK"}}},
        {"an upper-case extension reads the file named .chk",
         "load sub/Wagon.CHK\n",
         {{"Label1", ""}, {"Label49", "ilosc pojazdow 1"}, {"BStart.Enabled", "1"}},
         false,
         {{"Wagon.chk", "sub/.chk"}}},
        {"a cancelled first dialog", "load\n", NothingLoaded},
        {"a cancelled first dialog reads .chk of the current directory",
         "load\n",
         {{"Label1", ""}, {"Label49", "ilosc pojazdow 1"}, {"Button1.Enabled", "1"}},
         false,
         {{"Wagon.chk", ".chk"}}},
        {"a cancelled later dialog loads the previous file again",
         "load @/DumbLoco.chk\nload @/Wagon.chk\nload\n",
         {{"Label1", "DumbLoco Wagon Wagon"}, {"Label49", "ilosc pojazdow 3"}}},
        {"the type name follows the last separator and ends before the first .chk",
         "load x.chkdir/Wagon.chk\nload Wagon.chk.bak\nload Wagon.chkx\n",
         {{"Label1", "Wagon Wagon Wagon"}, {"Label49", "ilosc pojazdow 3"}},
         false,
         {{"Wagon.chk", "x.chkdir/Wagon.chk"}, {"Wagon.chk", "Wagon.chk"}}},
        {"Edit1 0 couples any couplers at any distance",
         "edit1 0\nload @/DumbLoco.chk\nload @/ChainWagon.chk\n",
         {{"Label1", "DumbLoco ChainWagon"}, {"Label49", "ilosc pojazdow 2"}}},
        {"Edit1 256 behaves as 0",
         "edit1 256\nload @/DumbLoco.chk\nload @/ChainWagon.chk\n",
         {{"Label1", "DumbLoco ChainWagon"}, {"Label49", "ilosc pojazdow 2"}}},
        {"Edit1 259 behaves as 3: chain and screw couplers do not couple",
         "edit1 259\nload @/DumbLoco.chk\nload @/ChainWagon.chk\n",
         {{"Label1", "0 5"},
          {"Label49", "ilosc pojazdow 1"},
          {"Button1.Enabled", "0"},
          {"BStart.Enabled", "1"}}},
        {"Edit1 3 with a chain-coupled wagon",
         "load @/DumbLoco.chk\nload @/ChainWagon.chk\n",
         {{"Label1", "0 5"}, {"Label49", "ilosc pojazdow 1"}, {"Button1.Enabled", "0"}}},
        {"Edit1 not an integer: nothing is loaded, not even the dialog's file",
         "load @/DumbLoco.chk\nedit1 abc\nload @/Wagon.chk\nshow Label1 Label49 "
         "Button1.Enabled\nedit1 3\nload\n",
         {{"Label1", "DumbLoco DumbLoco"}, {"Label49", "ilosc pojazdow 2"}},
         true},
        {"Edit1 holding a real", "edit1 1.5\nload @/DumbLoco.chk\n", Untouched, true},
        {"Edit1 empty", "edit1 \nload @/DumbLoco.chk\n", Untouched, true},
        {"a wagon without a coupler type refuses the mechanical coupling",
         "load @/DumbLoco.chk\nload @/BareEndsWagon.chk\n",
         {{"Label1", "0 4"}, {"Label49", "ilosc pojazdow 1"}, {"Button1.Enabled", "0"}}},
        {"a locomotive without a coupler type refuses it too",
         "load @/BareEndsWagon.chk\nload @/Wagon.chk\n",
         {{"Label1", "0 5"}, {"Label49", "ilosc pojazdow 1"}}},
        {"without the mechanical bit any couplers join",
         "edit1 2\nload @/DumbLoco.chk\nload @/BareEndsWagon.chk\n",
         {{"Label1", "DumbLoco BareEndsWagon"}, {"Label49", "ilosc pojazdow 2"}}},
        {"a wagon the parameter check refuses",
         "load @/DumbLoco.chk\nload @/ValveOnlyWagon.chk\n",
         {{"Label1", "0 6"},
          {"Label49", "ilosc pojazdow 1"},
          {"Button1.Enabled", "0"},
          {"BStart.Enabled", "1"}}},
        {"no Load after a failed Load", "load @/Missing.chk\nload @/DumbLoco.chk\n", NothingLoaded},
        {"a relay that is always automatic checks the box",
         "load @/RelayYesLoco.chk\n",
         {{"CheckBox1.Checked", "1"}, {"CheckBox1.Enabled", "0"}}},
        {"a switchable relay enables the box",
         "load @/RelayOptionalLoco.chk\n",
         {{"CheckBox1.Checked", "0"}, {"CheckBox1.Enabled", "1"}}},
        {"a wagon's relay leaves the box alone",
         "load @/DumbLoco.chk\nload @/RelayYesLoco.chk\n",
         {{"Label1", "DumbLoco RelayYesLoco"},
          {"CheckBox1.Checked", "0"},
          {"CheckBox1.Enabled", "0"}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::error_code Ec;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Dir))
            fs::remove_all(Entry.path(), Ec);
        for (const auto& [Fixture, As] : C.Placed) Place(Fixture, As);
        const TRun Result = Run(std::string(C.Script) + "show\n");
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        ExpectFields(Result, C.Expected);
        // Warnings of unstable couplings aside (these fixtures have no damping).
        std::string Messages;
        for (const std::string& Line : LinesOf(Result.Err))
            if (Line.rfind("message: warning: ", 0) != 0) Messages += Line + "\n";
        EXPECT_EQ(Messages.find("message: ") != std::string::npos, C.Message) << Result.Err;
    }
}

TEST_F(ConsoleBlackBox, ThirtyFirstVehicleDisablesLoad)
{
    std::string Script = "load @/DumbLoco.chk\n";
    std::string Names = "DumbLoco";
    for (int Wagon = 1; Wagon < 30; ++Wagon) {
        Script += "load @/Wagon.chk\n";
        Names += " Wagon";
    }
    Script +=
        "show Label49 Button1.Enabled\nload\nshow Label49 Button1.Enabled Label1\nload\n"
        "start\ntick\nshow Label44 Label35\n";
    const TRun Result = Run(Script);
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.History("Label49"),
              (std::vector<std::string>{"ilosc pojazdow 30", "ilosc pojazdow 31"}));
    EXPECT_EQ(Result.History("Button1.Enabled"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Result.Field("Label1"), Names + " Wagon");
    EXPECT_NE(Result.Err.find("Load is disabled"), std::string::npos);
    // The last of 31 vehicles stands 15 + 29 * 10 m behind the locomotive's centre.
    EXPECT_EQ(Result.Field("Label44"), "  -305.0 m");
    EXPECT_EQ(Result.Field("Label35"), "   -35.0 m");
}

// ---------------------------------------------------------------------------
// The tick, the display and "log.dat"

TEST_F(ConsoleBlackBox, LogLinesCarrySimTimeInWidth23Form)
{
    const TRun Result = Run("load @/DumbLoco.chk\nstart\ntick 50\nshow lczas\ntick 5\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Field("lczas"), "   1.000 s");

    const std::string Log = File("log.dat");
    ASSERT_EQ(Log.size(), 55u * 123u);
    const std::vector<std::string> Lines = CrLfLinesOf(Log);
    ASSERT_EQ(Lines.size(), 55u);
    const std::string Zero = Width23(0.0) + " ";
    for (int N = 1; N <= 55; ++N) {
        SCOPED_TRACE(N);
        // A standing locomotive without brakes: every other column is zero.
        EXPECT_EQ(Lines[N - 1], Width23(Repeated(N, Dt)) + " " + Zero + Zero + Zero + Zero + " ");
    }
    EXPECT_EQ(Lines[0].substr(0, 23), " 2.00000000000000E-0002");
    EXPECT_EQ(Lines[49].substr(0, 23), " 1.00000000000000E+0000");
}

TEST_F(ConsoleBlackBox, PulledWagonLogAndDisplay)
{
    // The Dumb locomotive (100 t, Ftmax 50 kN, one controller position) pulls a
    // 50 t wagon coupled with screw couplers of 1000 kN/m and no damping. The
    // first tick runs before the controls are set. From then on the traction
    // is 50000 / 1.01 N; acceleration is smoothed, a = (a0 + F / m) / 2, the
    // speed grows by (3a - a0) dt / 2. A vehicle's own position trails the
    // bench's record by one step, so the coupling stretches in the force pass
    // two ticks after the locomotive has moved, with -kC * gap on its rear
    // coupler; the wagon is held by its standing resistance throughout.
    const TRun Result = Run(
        "load @/DumbLoco.chk\nload @/Wagon.chk\nstart\ntick\npress Mains\npress A+\npress N+\n"
        "tick 5\nshow\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    // Each line is two literals joined.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma)
    const std::vector<std::string> Expected = {
        " 2.00000000000000E-0002  0.00000000000000E+0000  0.00000000000000E+0000  "
        "0.00000000000000E+0000  0.00000000000000E+0000  ",
        " 4.00000000000000E-0002  0.00000000000000E+0000  0.00000000000000E+0000  "
        "2.47524752475248E-0001  0.00000000000000E+0000  ",
        " 6.00000000000000E-0002  0.00000000000000E+0000  0.00000000000000E+0000  "
        "3.59024625691798E-0001  0.00000000000000E+0000  ",
        " 8.00000000000000E-0002  0.00000000000000E+0000  0.00000000000000E+0000  "
        "4.16113190393882E-0001 -2.22772277227890E+0002  ",
        " 1.00000000000000E-0001  0.00000000000000E+0000  0.00000000000000E+0000  "
        "4.42670555147740E-0001 -6.20151866092655E+0002  ",
        " 1.20000000000000E-0001  0.00000000000000E+0000  0.00000000000000E+0000  "
        "4.53043112573499E-0001 -1.20137102614493E+0003  ",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)
    EXPECT_EQ(CrLfLinesOf(File("log.dat")), Expected);
    EXPECT_EQ(File("log.dat").substr(121, 2), "\r\n");

    ExpectFields(Result, {
                             {"Label2", "I0= 0.0E+0000 A"},
                             {"Label3", "    49.5 kN"},
                             {"Label4", "0.002917 m"},
                             {"Label5", "  0.1214 km/h"},
                             {"Label6", "   0.453 m/ss"},
                             {"Label13", "1"},
                             {"Label18", "0"},
                             {"Label20", "0"},
                             {"Label21", "0"},
                             {"Label22", "  -15.00 m"},
                             {"Label23", " 0.0E+0000 km/h"},
                             {"Label24", "0.001967 m"},
                             {"Label28", " 0.0E+0000 m"},
                             {"Label29", "predkosc3"},
                             {"Label34", " 0.0E+0000 MPa"},
                             {"Label36", " 0.0E+0000 km/h"},
                             {"Label37", "   1.201 kN"},
                             {"Label38", " 0.0E+0000 MPa"},
                             {"Label39", "   495.0 kW"},
                             {"Label44", "  -15.00 m"},
                             {"Label45", "1"},
                             {"Label48", "1"},
                             {"lczas", "  0.1200 s"},
                         });
}

TEST_F(ConsoleBlackBox, OneVehicleTrainKeepsTheOtherVehiclesCaptions)
{
    ExpectRunShows("load @/Wagon.chk\nstart\ntick 3\nshow\n",
                   {
                       // An unpowered locomotive: no traction group.
                       {"Label2", "Current"},
                       {"Label3", "Traction"},
                       {"Label13", "MCP"},
                       {"Label18", "SCP"},
                       {"Label20", "MCAP"},
                       {"Label21", "SCAP"},
                       // Vehicles 1, 2, 3 and the last one.
                       {"Label22", " 0.0E+0000 m"},
                       {"Label23", "predkosc2"},
                       {"Label24", "Odleglosc"},
                       {"Label28", " 0.0E+0000 m"},
                       {"Label29", "predkosc3"},
                       {"Label34", "rura-ost"},
                       {"Label35", " 0.0E+0000 m"},
                       {"Label36", "predkosc-ost"},
                       {"Label37", "Sila na haku I"},
                       {"Label38", "cylindry-ost"},
                       {"Label44", "lokacja-ost"},
                       // Fields written always.
                       {"Label4", " 0.0E+0000 m"},
                       {"Label5", " 0.0E+0000 km/h"},
                       {"Label14", "0"},
                       {"Label16", "0"},
                       {"Label19", " "},
                       {"Label30", " 0.0E+0000 MPa/s"},
                       {"Label39", " 0.0E+0000 kW"},
                       {"Label40", "  0 kWh"},
                       {"Label41.Visible", "0"},
                       {"Label42", "   0.500 m/ss"},
                       {"Label43", " 0.0E+0000 km/h"},
                       {"Label45", "0"},
                       {"Label46", "0"},
                       {"Label47", "0"},
                       {"Label48", "0"},
                       {"lczas", "  0.0600 s"},
                   });
}

TEST_F(ConsoleBlackBox, TractionGroupShowsTheHighestPoweredVehicle)
{
    const TFieldsCase Cases[] = {
        {"an unpowered cab car with powered wagons 2 and 5",
         // Wagon 2 has no main controller, so only wagon 5 takes position 1.
         "edit1 7\nload @/CabCar.chk\nload @/Wagon.chk\nload @/DeafPoweredWagon.chk\n"
         "load @/Wagon.chk\nload @/Wagon.chk\nload @/PoweredWagon.chk\nload @/Wagon.chk\n"
         "start\npress N+\ntick\n",
         {{"Label2", "I5= 0.0E+0000 A"},
          {"Label3", " 0.0E+0000 kN"},
          {"Label13", "1"},
          {"Label18", "0"},
          {"Label49", "ilosc pojazdow 7"},
          {"Label35", "  -30.00 m"},
          {"Label44", "   -60.0 m"}}},
        {"a powered locomotive is shown itself, whatever follows",
         "edit1 7\nload @/DumbLoco.chk\nload @/PoweredWagon.chk\nstart\ntick\n",
         {{"Label2", "I0= 0.0E+0000 A"}, {"Label13", "0"}}},
        {"no powered vehicle at all",
         "load @/CabCar.chk\nload @/Wagon.chk\nstart\npress N+\ntick\n",
         {{"Label2", "Current"}, {"Label13", "MCP"}, {"Label20", "MCAP"}}},
    };
    for (const TFieldsCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Result = Run(std::string(C.Script) + "show\n");
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        ExpectFields(Result, C.Expected);
    }
}

TEST_F(ConsoleBlackBox, CouplingTypeOfEachLoadCarriesTheControls)
{
    // Edit1 is read at each Load: the first coupling carries the controls, the
    // second does not. At Start the driver activates the cab of every powered
    // vehicle reached through control couplings; unpowered ones keep cab 0.
    TTrace T;
    ASSERT_TRUE(RunTraced(
        "edit1 7\nload @/DumbLoco.chk\nload @/CabCar.chk\nload @/PoweredWagon.chk\nedit1 3\n"
        "load @/PoweredWagon.chk\ntrace t.csv 1.ActiveCab 2.ActiveCab 3.ActiveCab 1.MainCtrlPos "
        "2.MainCtrlPos 3.MainCtrlPos 2.Reverser\nstart\npress N+\ntick\npress N-\npress A-\n"
        "tick\n",
        2u, T));
    EXPECT_EQ(T.At(1, "1.ActiveCab"), 0);
    EXPECT_EQ(T.At(1, "2.ActiveCab"), 1);
    EXPECT_EQ(T.At(1, "3.ActiveCab"), 0);
    EXPECT_EQ(T.At(1, "1.MainCtrlPos"), 1);
    EXPECT_EQ(T.At(1, "2.MainCtrlPos"), 1);
    EXPECT_EQ(T.At(1, "3.MainCtrlPos"), 0);
    EXPECT_EQ(T.At(2, "2.MainCtrlPos"), 0);
    EXPECT_EQ(T.At(2, "2.Reverser"), -1);
}

TEST_F(ConsoleBlackBox, CabActivationIsNotSentWhenTheSlotHoldsItsValue)
{
    // The broadcast is refused when the locomotive's own slot already holds the
    // value 2 (whatever its command), so the powered wagon keeps cab 0.
    const TRun Result = Run(
        "edit1 7\nload @/DumbLoco.chk\nload @/PoweredWagon.chk\npost 0 Foo 2\n"
        "trace t.csv 1.ActiveCab\nstart\ntick\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Trace("t.csv").At(1, "1.ActiveCab"), 0);
}

TEST_F(ConsoleBlackBox, EnergyShowsWholeKilowattHours)
{
    // With the reverser set the Dumb engine reports 1000 * 500 kW / 1.01 at
    // controller position 1 whether or not the main switch is closed.
    const double Power = 1000.0 * 500.0 * (1.0 / (1.0 + 0.0 + 0.01));
    for (const int Ticks : {1, 363, 364, 4400}) {
        SCOPED_TRACE(Ticks);
        const TRun Result = Run("load @/DumbLoco.chk\nstart\npress A+\npress N+\ntick " +
                                std::to_string(Ticks) + "\nshow Label39 Label40 Label4\n");
        ASSERT_EQ(Result.Status, 0) << Result.Err;
        double Energy = 0;
        for (int I = 0; I < Ticks; ++I) Energy = Energy + Power * Dt / 3600000;
        char Text[16];
        std::snprintf(Text, sizeof Text, "%3d kWh", static_cast<int>(Energy));
        EXPECT_EQ(Result.Field("Label40"), Text);
        EXPECT_EQ(Result.Field("Label39"), "   495.0 kW");
        EXPECT_EQ(Result.Field("Label4"), " 0.0E+0000 m");
    }
    EXPECT_EQ(static_cast<int>(363 * Power * Dt / 3600000), 0);
    EXPECT_EQ(static_cast<int>(364 * Power * Dt / 3600000), 1);
}

TEST_F(ConsoleBlackBox, ReverserInNeutralKeepsTheLastTractionAndPower)
{
    ExpectRunShows(
        "load @/DumbLoco.chk\nstart\ntick\npress Mains\npress A+\npress N+\ntick 10\npress N-\n"
        "press A-\ntick 10\nshow Label3 Label39 Label13 Label45\n",
        {{"Label3", "    49.5 kN"},
         {"Label39", "   495.0 kW"},
         {"Label13", "0"},
         {"Label45", "0"}});
}

TEST_F(ConsoleBlackBox, SlipShowsPoslizg)
{
    // 100 kN / 1.01 against 0.3 * 10 t * 9.81: the wheels slip in the first
    // tick with traction, and the force used is 0.3 * 10000 * 9.81 / 2.
    const TRun Result = Run(
        "load @/SlipLoco.chk\nstart\ntick\npress Mains\npress A+\npress N+\nshow Label19\n"
        "tick\nshow Label19 Label3 Label6\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.History("Label19"), (std::vector<std::string>{" ", "Poslizg!"}));
    EXPECT_EQ(Result.Field("Label3"), "    99.0 kN");
    EXPECT_EQ(Result.Field("Label6"), "   0.736 m/ss");
}

TEST_F(ConsoleBlackBox, BrakeRatesArePerSecond)
{
    // An Oerlikon locomotive and a braked wagon share the pipe; the train
    // stands charged, so the first tick changes nothing. Then the handle
    // goes to 1 (target 0.4 MPa, no delay): the valve takes
    // (0.4 - 0.5) * 0.02 from the locomotive's pipe, and the pipe pass gives
    // back g / (1 + 2 g) of the 0.002 MPa difference from the wagon's, with
    // g = D * 0.02 / 15^2 between the centres of the 20 m locomotive and the
    // 10 m wagon. The cylinder starts from the full pipe of the tick's start.
    const double g = TBrakePipe::SignalDiffusivity * 0.02 / (15.0 * 15.0);
    const double Given = 0.002 * g / (1 + 2 * g);
    ASSERT_NO_FATAL_FAILURE(ExpectRunShows(
        "load @/OerlikonLoco.chk\nload @/BrakedWagon.chk\nstart\ntick\npress B+\ntick\n"
        "show Label30 Label31 Label32 Label33 Label11 Label12 Label34 Label38 Label9 Label10\n",
        {{"Label30", " 0.0E+0000 MPa/s"},
         {"Label31", " 0.0E+0000 MPa/s"},
         {"Label32", " -0.1000 MPa/s"},
         {"Label33", RealToStr(Given / 0.02, 0) + " MPa/s"},
         {"Label11", RealToStr(0.498 + Given, 0) + " MPa"},
         {"Label12", " 0.0E+0000 MPa"},
         {"Label34", RealToStr(0.5 - Given, 0) + " MPa"},
         {"Label38", " 0.0E+0000 MPa"},
         {"Label9", " 0.0E+0000 kN"},
         {"Label10", "   0.588 MPa"}}));
    const std::vector<std::string> Lines = CrLfLinesOf(File("log.dat"));
    ASSERT_EQ(Lines.size(), 2u);
    // The log holds the valve's change itself, not divided by the step.
    EXPECT_EQ(Lines[0].substr(48, 23), " 0.00000000000000E+0000");
    EXPECT_EQ(Lines[1].substr(48, 23), "-2.00000000000000E-0003");
}

// ---------------------------------------------------------------------------
// The test track and its speed commands

// A script that runs the Dumb locomotive forward and shows the command slot
// after every tick; Extra is put in after the tick of that number.
std::string ForwardRun(int Ticks, const std::map<int, std::string>& Extra = {})
{
    std::string Script =
        "load @/DumbLoco.chk\ntrace t.csv 0.X Radius 0.LateralAcc 0.Velocity\nstart\ntick\n"
        "show Label51 Label52\npress Mains\npress A+\npress N+\n";
    for (int Tick = 2; Tick <= Ticks; ++Tick) {
        Script += "tick\nshow Label51 Label52\n";
        if (const auto It = Extra.find(Tick); It != Extra.end()) Script += It->second;
    }
    return Script;
}

// The radius set by the tick from the locomotive's X of the previous tick.
double TrackRadius(double X, double Previous)
{
    double Radius = Previous;
    if (X > 200) Radius = 1000;
    if (X > 1000) Radius = -500;
    if (X > 1500) Radius = 0;
    if (X > 2000) Radius = 1500;
    if (X > 2200) Radius = 3000;
    if (X > 2400) Radius = 0;
    return Radius;
}

TEST_F(ConsoleBlackBox, TestTrackRadiusAndSpeedCommands)
{
    constexpr int Ticks = 9000;
    // A command posted at 2 s (still inside the first 5 m) is replaced by the
    // track's; one posted at 60 s (between 5 m and 499 m) stays until 499 m.
    TRun Result;
    TTrace T;
    ASSERT_TRUE(RunTraced(ForwardRun(Ticks, {{100, "post 0 Foo 7\n"}, {3000, "post 0 Foo 7\n"}}),
                          Ticks, Result, T));
    const std::vector<std::string> Commands = Result.History("Label51");
    const std::vector<std::string> Values = Result.History("Label52");
    ASSERT_EQ(Commands.size(), static_cast<std::size_t>(Ticks));
    ASSERT_EQ(Values.size(), static_cast<std::size_t>(Ticks));

    double Radius = 0;
    std::pair<std::string, std::string> Slot = {"komenda", "wartosc"};
    std::map<double, int> RadiusTicks;
    int Posts = 0;
    for (int Tick = 1; Tick <= Ticks; ++Tick) {
        SCOPED_TRACE("tick " + std::to_string(Tick));
        const double Before = Tick > 1 ? T.At(Tick - 1, "0.X") : 0.0;
        const double V0 = Tick > 1 ? T.At(Tick - 1, "0.Velocity") : 0.0;
        Radius = TrackRadius(Before, Radius);
        ++RadiusTicks[Radius];
        ASSERT_EQ(T.At(Tick, "Radius"), Radius) << "X " << Before;
        // The radius is in force during the motion step of the same tick.
        ASSERT_EQ(T.At(Tick, "0.LateralAcc"), std::fabs(Radius) > 0.01 ? V0 * V0 / Radius : 0.0);

        if (Tick == 101 || Tick == 3001) Slot = {"Foo", "    7.00"};
        const double X = T.At(Tick, "0.X");
        if (-1 < X && X < 5) Slot = {"SetVelocity", "    60.0"}, ++Posts;
        if (499 < X && X < 505) Slot = {"SetVelocity", "  -1.000"}, ++Posts;
        if (2985 < X && X < 3005) Slot = {"SetVelocity", "  -1.000"}, ++Posts;
        if (3600 < X && X < 3615) Slot = {"SetVelocity", " 0.0E+0000"}, ++Posts;
        ASSERT_EQ(Commands[Tick - 1], Slot.first) << "X " << X;
        ASSERT_EQ(Values[Tick - 1], Slot.second) << "X " << X;
    }
    // The run covers every piece of the track.
    for (const double Piece : {0.0, 1000.0, -500.0, 1500.0, 3000.0}) {
        SCOPED_TRACE(Piece);
        EXPECT_GT(RadiusTicks[Piece], 10);
    }
    EXPECT_GT(T.At(Ticks, "0.X"), 3615);
    EXPECT_GT(Posts, 300);
    EXPECT_EQ(Result.History("Label51")[2999], "SetVelocity");
    EXPECT_EQ(Result.History("Label51")[3000], "Foo");
}

TEST_F(ConsoleBlackBox, RadiusStaysWhenRunningBackBelow200Metres)
{
    // Forward beyond 200 m, hand brake to a stop, then backwards to about 150 m.
    const TRun Result = Run(
        "load @/DumbLoco.chk\ntrace t.csv 0.X 0.Velocity Radius\nstart\ntick\npress Mains\n"
        "press A+\npress N+\ntick 1800\npress N-\n" +
        Presses("BA+", 10) + "tick 2500\n" + Presses("BA-", 10) +
        "press A-\npress A-\npress N+\ntick 2200\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const TTrace T = Trace("t.csv");
    const int Ticks = static_cast<int>(T.Ticks());
    EXPECT_LT(T.At(Ticks, "0.X"), 190);
    EXPECT_LT(T.At(Ticks, "0.Velocity"), 0);
    bool Passed = false;
    for (int Tick = 2; Tick <= Ticks; ++Tick) {
        SCOPED_TRACE(Tick);
        if (T.At(Tick - 1, "0.X") > 200) Passed = true;
        ASSERT_EQ(T.At(Tick, "Radius"), Passed ? 1000.0 : 0.0) << T.At(Tick - 1, "0.X");
    }
    EXPECT_TRUE(Passed);
}

// ---------------------------------------------------------------------------
// Control buttons

TEST_F(ConsoleBlackBox, ButtonsActOnTheLocomotive)
{
    using THistories = std::vector<std::pair<std::string, std::vector<std::string>>>;
    struct TCase {
        const char* Name;
        const char* Locomotive;
        const char* Script;   // after Start and one tick
        THistories Expected;  // every text each field showed, in order
    };
    const TCase Cases[] = {
        {"B- on an Oerlikon valve reaches -1 and no further",
         "OerlikonLoco",
         "press B-\ntick\nshow Label14\npress B-\ntick\nshow Label14\n",
         {{"Label14", {"-1", "-1"}}}},
        {"B+ stops at the last brake position",
         "OerlikonLoco",
         "press B+\npress B+\npress B+\npress B+\ntick\nshow Label14\npress B-\ntick\n"
         "show Label14\n",
         {{"Label14", {"2", "1"}}}},
        {"B- on a Knorr valve stops at 0",
         "KnorrLoco",
         "press B-\ntick\nshow Label14\npress B+\npress B+\npress B+\npress B-\ntick\n"
         "show Label14\n",
         {{"Label14", {"0", "1"}}}},
        {"A+ twice from -1",
         "DumbLoco",
         "press A-\ntick\nshow Label45\npress A+\npress A+\ntick\nshow Label45\npress A+\n"
         "tick\nshow Label45\n",
         {{"Label45", {"-1", "1", "1"}}}},
        {"A+ a tick apart from -1",
         "DumbLoco",
         "press A-\ntick\nshow Label45\npress A+\ntick\nshow Label45\npress A+\ntick\n"
         "show Label45\n",
         {{"Label45", {"-1", "0", "1"}}}},
        {"the reverser moves only with the main controller at 0",
         "DumbLoco",
         "press A+\npress N+\npress A-\npress A-\ntick\nshow Label45 Label13\n",
         {{"Label45", {"1"}}, {"Label13", {"1"}}}},
        {"N+ at the top position and N-",
         "DumbLoco",
         "press N+\npress N+\ntick\nshow Label13\npress N-\npress N-\ntick\nshow Label13\n",
         {{"Label13", {"1", "0"}}}},
        {"BA+ up to 10, BA- one down",
         "DumbLoco",
         "press BA+\npress BA+\npress BA+\npress BA+\npress BA+\npress BA+\npress BA+\n"
         "press BA+\npress BA+\npress BA+\npress BA+\ntick\nshow Label15 Label9\npress BA-\n"
         "tick\nshow Label15\n",
         // Four blocks of 100 kN * 0.3867 at standstill.
         {{"Label15", {"10", "9"}}, {"Label9", {"   154.7 kN"}}}},
        {"a vehicle without a main controller refuses reverser, mains and controller",
         "Wagon",
         "press A+\npress Mains\npress N+\ntick\nshow Label45 Label48 Label13\n",
         {{"Label45", {"0"}}, {"Label48", {"0"}}, {"Label13", {"MCP"}}}},
        {"without an occupied cab the controller is refused, the reverser is not",
         "DumbLoco",
         "post 0 CabActivisation 0\ntick\npress N+\npress A+\ntick\nshow Label13 Label45\n",
         {{"Label13", {"0"}}, {"Label45", {"1"}}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Result = Run(std::string("load @/") + C.Locomotive + ".chk\nstart\ntick\n" +
                                C.Script);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        for (const auto& [Field, Texts] : C.Expected) {
            EXPECT_EQ(Result.History(Field), Texts) << Field;
        }
    }

    // The block force of the hand brake at 10 goes to the log: one block at
    // standstill, (0.16 * 100 + 100) * 60 / ((0.8 * 100 + 100) * 100) * 100 kN.
    ASSERT_EQ(Run("load @/DumbLoco.chk\nstart\n" + Presses("BA+", 10) + "tick\n").Status, 0);
    EXPECT_EQ(CrLfLinesOf(File("log.dat")).at(0).substr(24, 23), " 3.86666666666667E+0004");
}

TEST_F(ConsoleBlackBox, AntiSlipBrakeRaisesTheCylinderBelowAFifthOfItsMaximum)
{
    // ASB adds 0.08 * 0.4 MPa while the cylinder is below 0.2 * 0.4 MPa; the
    // pneumatic row then lets it down towards the pipe's ratio by
    // (1 - r) * 0.4 / 10 per second in the same tick (r = 0: the locomotive
    // stands charged, its pipe full).
    TRun Result;
    TTrace T;
    ASSERT_TRUE(RunTraced(
        "load @/OerlikonLoco.chk\ntrace t.csv 0.BrakePress 0.BrakeForce\nstart\npress ASB\ntick\n"
        "show Label12 Label9\npress ASB\ntick\npress ASB\ntick\npress ASB\ntick\n",
        4u, Result, T));
    const double First = 0.0 + 0.08 * 0.4 - (1 - 0.0) * 0.4 * Dt / 10;
    EXPECT_DOUBLE_EQ(T.At(1, "0.BrakePress"), First);
    EXPECT_DOUBLE_EQ(T.At(2, "0.BrakePress"), First + 0.08 * 0.4 - 0.4 * Dt / 10);
    EXPECT_LT(T.At(2, "0.BrakePress"), 0.2 * 0.4);
    EXPECT_GT(T.At(3, "0.BrakePress"), 0.2 * 0.4);
    EXPECT_LT(T.At(3, "0.BrakePress"), 0.28 * 0.4);
    // At or above a fifth the button adds nothing: only the release acts.
    EXPECT_LT(T.At(4, "0.BrakePress"), T.At(3, "0.BrakePress"));
    EXPECT_EQ(Result.Field("Label12"), " 0.03120 MPa");
    // The brake force of the first tick comes from the 0.032 MPa before the
    // release: 4 cylinders of 0.2^2 * 1000 pi * 2 on 2 blocks of each of 4
    // axles, 4.021 kN a block, 0.585 friction at standstill.
    EXPECT_EQ(Result.Field("Label9"), "   18.82 kN");
    const std::vector<std::string> Lines = CrLfLinesOf(File("log.dat"));
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_EQ(Lines[0].substr(24, 23), " 2.35258428169144E+0003");
}

TEST_F(ConsoleBlackBox, AutorelayCheckBox)
{
    struct TCase {
        const char* Name;
        const char* Locomotive;
        std::vector<double> Flags;  // AutoRelayFlag after each tick
        bool Refused;
    };
    const TCase Cases[] = {
        {"a switchable relay toggles", "RelayOptionalLoco", {1, 0}, false},
        {"an automatic relay cannot be switched", "RelayYesLoco", {1, 1}, true},
        {"no relay at all", "DumbLoco", {0, 0}, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRun Result;
        TTrace T;
        const ::testing::AssertionResult Ran = RunTraced(
            std::string("load @/") + C.Locomotive +
                ".chk\ntrace t.csv 0.AutoRelayFlag\nstart\nautorelay\ntick\n"
                "autorelay\ntick\n",
            2u, Result, T);
        EXPECT_TRUE(Ran);
        if (!Ran) continue;
        EXPECT_EQ((std::vector<double>{T.At(1, "0.AutoRelayFlag"), T.At(2, "0.AutoRelayFlag")}),
                  C.Flags);
        EXPECT_EQ(Result.Err.find("Autorelay is disabled") != std::string::npos, C.Refused)
            << Result.Err;
    }
}

TEST_F(ConsoleBlackBox, PressesBeforeTheFirstLoadDoNotSurviveIt)
{
    ExpectRunShows(
        "press A+\npress N+\npress B+\npress BA+\npress Sand\npress Mains\nautorelay\n"
        "load @/DumbLoco.chk\nstart\ntick\nshow Label13 Label14 Label15 Label45 Label48 "
        "Label41.Visible\n",
        {{"Label13", "0"},
         {"Label14", "0"},
         {"Label15", "0"},
         {"Label45", "0"},
         {"Label48", "0"},
         {"Label41.Visible", "0"}});
}

TEST_F(ConsoleBlackBox, MainsNeverOpensAndARefusedPressKeepsItsTimer)
{
    // Before the first tick the main switch's timer is not above its delay (0).
    const TRun Result = Run(
        "load @/DumbLoco.chk\ntrace t.csv 0.MainsTimer 0.Mains\nstart\npress Mains\ntick\n"
        "show Label48\npress Mains\ntick\nshow Label48\npress Mains\ntick\nshow Label48\ntick\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.History("Label48"), (std::vector<std::string>{"0", "1", "1"}));
    const TTrace T = Trace("t.csv");
    ASSERT_EQ(T.Ticks(), 4u);
    EXPECT_EQ(T.At(1, "0.MainsTimer"), 0.02);
    EXPECT_EQ(T.At(2, "0.MainsTimer"), 0.02);
    EXPECT_EQ(T.At(3, "0.MainsTimer"), 0.02 + 0.02);
    EXPECT_EQ(T.At(4, "0.MainsTimer"), 0.02 + 0.02 + 0.02);
}

TEST_F(ConsoleBlackBox, SandTogglesOnEachPressAndRunsOut)
{
    const TRun Toggle = Run(
        "load @/DumbLoco.chk\nstart\ntick\nshow Label41.Visible\npress Sand\n"
        "show Label41.Visible\ntick\nshow Label41.Visible\npress Sand\ntick\n"
        "show Label41.Visible\npress Sand\ntick\nshow Label41.Visible\n");
    ASSERT_EQ(Toggle.Status, 0) << Toggle.Err;
    // The display follows the flag only at the tick.
    EXPECT_EQ(Toggle.History("Label41.Visible"),
              (std::vector<std::string>{"0", "0", "1", "0", "1"}));

    // One unit of sand, four powered axles: 4 * 0.2 * 0.02 a tick until none
    // is left; then sanding stops and a press cannot start it again.
    double Sand = 1;
    int SandedTicks = 0;
    while (Sand > 0) {
        Sand -= 4 * 0.2 * Dt;
        ++SandedTicks;
    }
    std::string Script = "load @/SlipLoco.chk\nstart\npress Sand\n";
    for (int Tick = 0; Tick <= SandedTicks + 1; ++Tick) Script += "tick\nshow Label41.Visible\n";
    Script += "press Sand\ntick\nshow Label41.Visible\n";
    const TRun RunOut = Run(Script);
    ASSERT_EQ(RunOut.Status, 0) << RunOut.Err;
    std::vector<std::string> Expected(SandedTicks, "1");
    Expected.insert(Expected.end(), 3, "0");
    EXPECT_EQ(RunOut.History("Label41.Visible"), Expected);
}

TEST_F(ConsoleBlackBox, ReleaserAndEmergencyBrake)
{
    struct TCase {
        const char* Name;
        const char* Script;
        std::vector<double> BrakeStatus;
        std::vector<double> Emergency;
    };
    const TCase Cases[] = {
        {"Luz sets the releaser bit once; the handle clears it",
         "load @/OerlikonLoco.chk|press Luz\ntick\npress Luz\ntick\npress B+\ntick\n",
         {4, 4, 1},
         {0, 0, 0}},
        {"B- releases the emergency brake",
         "load @/OerlikonLoco.chk|press B+\npost 0 Emergency_brake\ntick\npress B-\ntick\n",
         {1, 0},
         {1, 0}},
        {"a refused B- keeps it",
         "load @/KnorrLoco.chk|post 0 Emergency_brake\ntick\npress B-\ntick\n",
         {0, 0},
         {1, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Script = C.Script;
        const std::size_t Bar = Script.find('|');
        Script = Script.substr(0, Bar) +
                 "\ntrace t.csv 0.BrakeStatus 0.EmergencyBrakeFlag\nstart\n" +
                 Script.substr(Bar + 1);
        const TRun Result = Run(Script);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        if (Result.Status != 0) continue;
        const TTrace T = Trace("t.csv");
        std::vector<double> Status, Emergency;
        for (std::size_t Tick = 1; Tick <= T.Ticks(); ++Tick) {
            Status.push_back(T.At(static_cast<int>(Tick), "0.BrakeStatus"));
            Emergency.push_back(T.At(static_cast<int>(Tick), "0.EmergencyBrakeFlag"));
        }
        EXPECT_EQ(Status, C.BrakeStatus);
        EXPECT_EQ(Emergency, C.Emergency);
    }
}

TEST_F(ConsoleBlackBox, TrainBrakeHandleAlongControlCouplings)
{
    // B+ passes the position along the control couplings; a wagon whose handle
    // has no position 2 keeps the command, so the one behind it stays at 1.
    // B- only copies the new position into the directly coupled vehicles.
    TTrace T;
    ASSERT_TRUE(RunTraced(
        "edit1 7\nload @/OerlikonLoco.chk\nload @/OnePositionWagon.chk\n"
        "load @/OnePositionWagon.chk\ntrace t.csv 0.BrakeCtrlPos 1.BrakeCtrlPos 2.BrakeCtrlPos\n"
        "start\npress B+\ntick\npress B+\ntick\npress B-\ntick\npress B-\ntick\n",
        4u, T));
    const double Expected[4][3] = {{1, 1, 1}, {2, 1, 1}, {1, 1, 1}, {0, 0, 1}};
    for (int Tick = 1; Tick <= 4; ++Tick) {
        SCOPED_TRACE(Tick);
        for (int Vehicle = 0; Vehicle < 3; ++Vehicle)
            EXPECT_EQ(T.At(Tick, std::to_string(Vehicle) + ".BrakeCtrlPos"),
                      Expected[Tick - 1][Vehicle])
                << Vehicle;
    }
}

TEST_F(ConsoleBlackBox, StaticFrictionHoldsAndStops)
{
    // Rolling out on running resistance alone: the speed falls to exactly 0
    // and stays there, never reversing.
    const TRun Coast = Run(
        "load @/DumbLoco.chk\ntrace t.csv 0.Velocity 0.X\nstart\ntick\npress Mains\npress A+\n"
        "press N+\ntick 100\npress N-\ntick 3000\n");
    ASSERT_EQ(Coast.Status, 0) << Coast.Err;
    const TTrace Rolled = Trace("t.csv");
    const int Last = static_cast<int>(Rolled.Ticks());
    int Stopped = 0;
    for (int Tick = 1; Tick <= Last; ++Tick) {
        ASSERT_GE(Rolled.At(Tick, "0.Velocity"), 0.0) << Tick;
        if (Tick > 10 && Stopped == 0 && Rolled.At(Tick, "0.Velocity") == 0) Stopped = Tick;
    }
    ASSERT_GT(Stopped, 0);
    EXPECT_LT(Stopped, Last - 100);
    for (int Tick = Stopped; Tick <= Last; ++Tick) {
        ASSERT_EQ(Rolled.At(Tick, "0.Velocity"), 0.0) << Tick;
        ASSERT_EQ(Rolled.At(Tick, "0.X"), Rolled.At(Stopped, "0.X")) << Tick;
    }

    // The hand brake (154.7 kN at standstill) holds against 49.5 kN.
    ExpectRunShows(
        "load @/DumbLoco.chk\ntrace t.csv 0.X\nstart\ntick\n" + Presses("BA+", 10) +
            "press Mains\npress A+\npress N+\ntick 100\nshow Label3 Label9 Label4\n",
        {{"Label3", "    49.5 kN"}, {"Label9", "   154.7 kN"}, {"Label4", " 0.0E+0000 m"}});
}

TEST_F(ConsoleBlackBox, OvercurrentTripsTheFuseUntilResetAtZero)
{
    // Row 3 of the series motor locomotive has no resistance: some 1580 A
    // against a limit of 700 A trips the fuse, and on a supply of 1 ohm the
    // line voltage it leaves in the same tick (below half of 3000 V) opens
    // the main switch. F needs the main switch closed and the relay back at
    // row 0.
    TRun Result;
    TTrace T;
    ASSERT_TRUE(RunTraced(
        "failures off\ntrack resistance 1\nload @/SeriesMotorLoco.chk\ntrace t.csv 0.FuseFlag 0.Mains 0.AlarmFlag "
        "0.MainCtrlActualPos\nstart\ntick\npress Mains\npress A+\ntick\npress N+\ntick 3\n"
        "press N+\npress N+\ntick 6\npress F\ntick\npress N-\npress N-\npress N-\ntick 4\n"
        "show Label20\npress Mains\npress F\ntick\n",
        17u, Result, T));
    int Tripped = 0;
    for (int Tick = 1; Tick <= 17 && Tripped == 0; ++Tick)
        if (T.At(Tick, "0.FuseFlag") == 1) Tripped = Tick;
    // Rows 2 and 3 are engaged one a tick after the delay ends (tick 5).
    EXPECT_EQ(Tripped, 8);
    EXPECT_EQ(T.At(7, "0.AlarmFlag"), 0);
    EXPECT_EQ(T.At(8, "0.AlarmFlag"), 1);
    EXPECT_EQ(T.At(7, "0.Mains"), 1);
    EXPECT_EQ(T.At(8, "0.Mains"), 0);
    EXPECT_EQ(T.At(12, "0.FuseFlag"), 1);  // F refused with the main switch open
    EXPECT_EQ(T.At(16, "0.MainCtrlActualPos"), 0);
    EXPECT_EQ(T.At(16, "0.FuseFlag"), 1);
    EXPECT_EQ(T.At(17, "0.FuseFlag"), 0);
    EXPECT_EQ(T.At(17, "0.Mains"), 1);
    EXPECT_EQ(Result.Field("Label20"), "0");
}

TEST_F(ConsoleBlackBox, AmmetersOfASeriesMotorLocomotive)
{
    // Main switch and reverser at the second tick start the relay's delay; N+
    // engages row 1 (10 ohm, two branches of two motors) and the delay ends a
    // tick later. At standstill the current solves R I^2 + (s R - U) I - U s = 0
    // with U = 3000 and R = 2 * 0.1 + 10 + 0.5 plus the supply's 0.15 ohm for
    // each of the two branches, s = 100: I = 6000 / 22.
    // Each case's script loads the train.
    const TFieldsCase Cases[] = {
        {"the locomotive itself",
         "load @/SeriesMotorLoco.chk\n",
         {{"Label2", "I0=   272.7 A"},
          {"Label3", "    51.8 kN"},
          {"Label16", "272"},
          {"Label17", "272"},
          {"Label20", "1"},
          {"Label21", "0"},
          {"Label13", "1"}}},
        {"an unpowered cab car shows the motor vehicle behind it",
         "edit1 7\nload @/CabCar.chk\nload @/SeriesMotorLoco.chk\n",
         {{"Label2", "I1=   272.7 A"},
          {"Label16", "272"},
          {"Label17", "272"},
          {"Label20", "1"},
          {"Label39", " 0.0E+0000 kW"},
          {"Label48", "1"}}},
    };
    for (const TFieldsCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_NO_FATAL_FAILURE(
            ExpectRunShows(std::string(C.Script) +
                               "start\ntick\npress Mains\npress A+\ntick\npress N+\ntick 3\nshow\n",
                           C.Expected));
    }
}

// ---------------------------------------------------------------------------
// The automatic driver on the bench

TEST_F(ConsoleBlackBox, AiAndSpeedLimitButtons)
{
    struct TCase {
        const char* Name;
        const char* Presses;  // between Start and the first tick
        double AutoDriveOn, VelActual, VelNext, CurrentOrder;
        const char* Order;  // Label46
    };
    const TCase Cases[] = {
        {"AI once with the main switch open", "press AI\n", 1, 60, 120, 1, "1"},
        {"AI twice between two ticks", "press AI\npress AI\n", 0, 60, 120, 1, "1"},
        {"AI with the main switch closed only toggles", "tick\npress Mains\ntick\npress AI\n", 1, 0,
         120, 0, "0"},
        {"V=30", "press V=30\n", 0, 30, 120, 0, "0"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRun Result;
        TTrace T;
        const ::testing::AssertionResult Ran = RunTraced(
            std::string("load @/DumbLoco.chk\nstart\n") + C.Presses +
                "trace t.csv driver.AutoDriveOn driver.VelActual driver.VelNext driver.CurrentOrder "
                "driver.OrderIndex\ntick\nshow Label46 Label47 Label42 Label43\n",
            1u, Result, T);
        EXPECT_TRUE(Ran);
        if (!Ran) continue;
        EXPECT_EQ(T.At(1, "driver.AutoDriveOn"), C.AutoDriveOn);
        EXPECT_EQ(T.At(1, "driver.VelActual"), C.VelActual);
        EXPECT_EQ(T.At(1, "driver.VelNext"), C.VelNext);
        EXPECT_EQ(T.At(1, "driver.CurrentOrder"), C.CurrentOrder);
        EXPECT_EQ(T.At(1, "driver.OrderIndex"), 0);
        ExpectFields(Result, {{"Label46", C.Order},
                              {"Label47", "0"},
                              {"Label42", "   0.500 m/ss"},
                              {"Label43", " 0.0E+0000 km/h"}});
    }
}

TEST_F(ConsoleBlackBox, OrderListWrittenByAiTwiceIsDrivenByAThirdPress)
{
    // Both presses wrote 1, 4, 5 from position 0; the third switches driving on,
    // and the driver prepares the engine and goes on to obeying the train.
    ExpectRunShows(
        "load @/DumbLoco.chk\nstart\npress AI\npress AI\ntick\npress AI\ntick 100\n"
        "show Label46 Label47 Label45 Label48\n",
        {{"Label46", "4"}, {"Label47", "1"}, {"Label45", "1"}, {"Label48", "1"}});
}

TEST_F(ConsoleBlackBox, DriverTakesTheTracksSpeedCommands)
{
    // The driver drives the Dumb locomotive along the test track: 60 km/h from
    // the start, no limit from 500 m, a stop announced for 3600 m, braking on
    // the hand brake, and standing with the train order beyond 3430 m.
    constexpr int Ticks = 11000;
    std::string Script =
        "load @/DumbLoco.chk\ntrace t.csv 0.X 0.SpeedKmh driver.ProximityDist driver.VelActual "
        "driver.VelNext driver.CurrentOrder driver.AccDesired 0.Loc.X\nstart\npress AI\n";
    for (int Tick = 1; Tick <= Ticks; ++Tick) {
        Script += "tick\nshow Label51 Label52\n";
        if (Tick == 10500) Script += "post 0 Foo 7\n";
    }
    TRun Result;
    TTrace T;
    ASSERT_TRUE(RunTraced(Script, Ticks, Result, T));
    const std::vector<std::string> Commands = Result.History("Label51");
    const std::vector<std::string> Values = Result.History("Label52");
    ASSERT_EQ(Commands.size(), static_cast<std::size_t>(Ticks));

    // The first reaction takes the command posted at (500, 2, 0); the second
    // measures from there: the distance in the plane less 20 / 2 and 1 / 2.
    int Reaction = 0;
    for (int Tick = 2; Tick <= Ticks && Reaction == 0; ++Tick)
        if (T.At(Tick, "driver.ProximityDist") != T.At(Tick - 1, "driver.ProximityDist"))
            Reaction = Tick;
    ASSERT_GT(Reaction, 0);
    EXPECT_EQ(T.At(Reaction, "driver.ProximityDist"), 0.0 - 20.0 / 2 - 1.0 / 2);
    EXPECT_EQ(T.At(Reaction, "driver.VelNext"), -1);
    EXPECT_EQ(T.At(Reaction, "driver.VelActual"), 60);
    double Second = 0;
    for (int Tick = Reaction + 1; Tick <= Ticks && Second == 0; ++Tick)
        if (T.At(Tick, "driver.ProximityDist") != T.At(Reaction, "driver.ProximityDist"))
            Second = T.At(Tick, "driver.ProximityDist");
    EXPECT_DOUBLE_EQ(Second, std::sqrt(500.0 * 500.0 + 2.0 * 2.0) - 20.0 / 2 - 1.0 / 2);

    bool EmptiedBetween = false, Stood = false;
    for (int Tick = 1; Tick <= Ticks; ++Tick) {
        SCOPED_TRACE("tick " + std::to_string(Tick));
        const double X = T.At(Tick, "0.X");
        const bool Standing = X > 3430 && T.At(Tick, "0.SpeedKmh") < 0.01 &&
                              T.At(Tick, "driver.CurrentOrder") == 4;
        std::string Value;
        if (-1 < X && X < 5) Value = "    60.0";
        if (499 < X && X < 505) Value = "  -1.000";
        if (2985 < X && X < 3005) Value = "  -1.000";
        if (3600 < X && X < 3615) Value = " 0.0E+0000";
        if (Standing) Value = " 0.0E+0000", Stood = true;
        if (!Value.empty()) {
            ASSERT_EQ(Commands[Tick - 1], "SetVelocity") << "X " << X;
            ASSERT_EQ(Values[Tick - 1], Value) << "X " << X;
        } else if (Commands[Tick - 1].empty()) {
            EmptiedBetween = true;
        }
    }
    EXPECT_TRUE(EmptiedBetween);
    EXPECT_TRUE(Stood);

    // Approaching the stop announced for (3600, 2, 0), above 20 km/h and
    // farther than 30 m, each reaction measures from the vehicle's own place
    // and wants the constant deceleration that ends at 0 at the point.
    int Braking = 0;
    for (int Tick = 3; Tick <= Ticks; ++Tick) {
        const double Proximity = T.At(Tick, "driver.ProximityDist");
        const double V = T.At(Tick, "0.SpeedKmh");
        const bool Reacted = Proximity != T.At(Tick - 1, "driver.ProximityDist");
        // The reaction that takes the announcement still measures to the old point.
        const bool Announced = T.At(Tick - 1, "driver.VelNext") == 0;
        if (!Reacted || !Announced || T.At(Tick, "0.X") > 3600 || Proximity <= 30 || V < 20)
            continue;
        SCOPED_TRACE("tick " + std::to_string(Tick));
        ++Braking;
        const double Ahead = 3600 - T.At(Tick, "0.Loc.X");
        EXPECT_DOUBLE_EQ(Proximity, std::sqrt(Ahead * Ahead + 2.0 * 2.0) - 20.0 / 2 - 1.0 / 2);
        EXPECT_DOUBLE_EQ(T.At(Tick, "driver.AccDesired"), (0 * 0 - V * V) / (25.92 * Proximity));
    }
    EXPECT_GT(Braking, 50);
    EXPECT_LT(T.At(Ticks, "0.X"), 3600);
    EXPECT_EQ(T.At(Ticks, "driver.VelActual"), 0);
}

// ---------------------------------------------------------------------------
// The driver's log

const std::string DriverLogHeader =
    " Time [s]                Velocity [m/s]         Acceleration [m/ss]     TractionForce [kN]"
    "       FrictionForce [kN]      BrakeForce [kN]         BrakePress [MPa]        PipePress "
    "[MPa]      MotorCurrent [A]    MCP SCP BCP LBP DmgFlag Command CVal1 CVal2";

TEST_F(ConsoleBlackBox, DriverLogOfAStandingLocomotive)
{
    ASSERT_EQ(DriverLogHeader.size(), 253u);
    const TRun Result = Run("load @/DumbLoco.chk\ndriverlog on\nstart\ntick 160\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const std::vector<std::string> Lines = CrLfLinesOf(File("lokomotywa.dat"));
    // A line on the first tick whose timer (50 additions of 0.02) exceeds 1 s:
    // ticks 51, 102 and 153; the writing tick adds nothing to the timer.
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_EQ(Lines[0], DriverLogHeader);
    const double Friction = (0.0 * 0.075 / 10 + 2.5) * 9.81 * 100000 / 1000 + 0.0;
    for (int Line = 1; Line <= 3; ++Line) {
        SCOPED_TRACE(Line);
        std::string Expected = Width23(Line * Repeated(50, Dt)) + " ";
        for (const double Value : {0.0, 0.0, 0.0, Friction / 1000, 0.0, 0.0, 0.0, 0.0})
            Expected += Width23(Value) + " ";
        Expected += "0   0   0   0    0    SetVelocity " + Width23(60) + " " + Width23(-1);
        EXPECT_EQ(Lines[Line], Expected);
    }
    EXPECT_EQ(Lines[1].substr(0, 23), " 1.00000000000000E+0000");
    EXPECT_EQ(Lines[1].substr(96, 23), " 2.45250000000000E+0000");
}

TEST_F(ConsoleBlackBox, DriverLogWhileDriving)
{
    const TRun Result = Run(
        "load @/DumbLoco.chk\ndriverlog on\ntrace t.csv 0.Velocity 0.Acceleration\nstart\n"
        "press AI\ntick 700\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const TTrace T = Trace("t.csv");
    const std::vector<std::string> Lines = CrLfLinesOf(File("lokomotywa.dat"));
    ASSERT_GE(Lines.size(), 2u);
    EXPECT_EQ(Lines[0], DriverLogHeader);

    // Which ticks write, and the time they write, worked out from the speeds.
    double Timer = 0, Elapsed = 0, Interval = 1.0;
    std::size_t Line = 1;
    bool Fast = false, NoCommand = false;
    for (int Tick = 1; Tick <= static_cast<int>(T.Ticks()); ++Tick) {
        if (Timer > Interval) {
            SCOPED_TRACE("tick " + std::to_string(Tick));
            Elapsed += Timer;
            const double V = T.At(Tick, "0.Velocity");
            ASSERT_LT(Line, Lines.size());
            const std::string& Text = Lines[Line++];
            EXPECT_EQ(Text.substr(0, 72), Width23(Elapsed) + " " + Width23(V) + " " +
                                              Width23(T.At(Tick, "0.Acceleration")) + " ");
            if (Text.find("    0      " + Width23(60).substr(1)) != std::string::npos)
                NoCommand = true;
            Interval = std::fabs(V) > 0.1 ? 0.2 : 1.0;
            Fast = Fast || Interval == 0.2;
            Timer = 0;
        } else {
            Timer += Dt;
        }
    }
    EXPECT_EQ(Line, Lines.size());
    EXPECT_TRUE(Fast);
    // Once the driver has taken the command beyond 5 m, its name is empty.
    EXPECT_TRUE(NoCommand);
    for (std::size_t I = 1; I < Lines.size(); ++I) {
        const std::string& Text = Lines[I];
        EXPECT_EQ(Text.substr(Text.size() - 47), Width23(60) + " " + Width23(-1));
    }
}

TEST_F(ConsoleBlackBox, NoDriverLogUnlessSwitchedOnBeforeStart)
{
    const char* const Scripts[] = {
        "load @/DumbLoco.chk\nstart\ntick 120\n",
        "load @/DumbLoco.chk\ndriverlog on\ndriverlog off\nstart\ntick 120\n",
        "load @/DumbLoco.chk\ndriverlog on\nclose\n",
    };
    for (const char* Script : Scripts) {
        SCOPED_TRACE(Script);
        const TRun Result = Run(Script);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_FALSE(fs::exists(Dir / "lokomotywa.dat"));
    }
}

// ---------------------------------------------------------------------------
// Random draws

TEST_F(ConsoleBlackBox, EachChecksDrawFillsTheMainReservoir)
{
    // Vv 1 and MinCP 0.6 on both: (r + 9.8) * 1 * 0.6 in the reservoir, read
    // back as pressure by the first motion step; the compressor stays off.
    const TRun Result = Run(
        "load @/OerlikonLoco.chk\nload @/KnorrLoco.chk\ntrace t.csv 0.Compressor "
        "1.Compressor\nstart\ntick\nshow Label10\n");
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    const TTrace T = Trace("t.csv");
    // The first two draws from seed 0 are 2^-32 and 0.0313801: 9.8 and
    // 9.83138 hundredths of 6 MPa.
    EXPECT_NEAR(T.At(1, "0.Compressor"), 0.588, 1e-9);
    EXPECT_NEAR(T.At(1, "1.Compressor"), 0.5898828, 1e-7);
    EXPECT_EQ(Result.Field("Label10"), "   0.588 MPa");
}

TEST_F(ConsoleBlackBox, DerailmentTickFollowsTheRandomSequence)
{
    // The narrow wagon's wheel sets (0.287 m) miss the 1.435 m gauge by more
    // than a tenth of their width, so every motion step draws once and derails
    // when the draw is below 0.0287 / 1.148 = 0.025. Each parameter check draws
    // once before; a file that cannot be read does not come to the check. A
    // derailed vehicle draws its deceleration before the tests of each step.
    const double Chance = (0.287 / 10) / std::fabs(1.435 - 0.287);
    auto DerailTick = [&](int DrawsBefore) {
        for (int Tick = 1;; ++Tick)
            if (Draw(DrawsBefore + Tick) < Chance) return Tick;
    };
    ASSERT_EQ(DerailTick(1), 39);
    ASSERT_EQ(DerailTick(2), 38);
    // Two narrow wagons after two checks: vehicle 0 draws, then vehicle 1.
    int Two[2] = {0, 0};
    for (int Tick = 1, Drawn = 2; Two[0] == 0 || Two[1] == 0; ++Tick) {
        for (int Vehicle = 0; Vehicle < 2; ++Vehicle) {
            if (Two[Vehicle] != 0) ++Drawn;
            if (Draw(++Drawn) < Chance && Two[Vehicle] == 0) Two[Vehicle] = Tick;
        }
    }
    ASSERT_EQ(Two[0], 21);
    ASSERT_EQ(Two[1], 19);

    struct TCase {
        const char* Name;
        const char* Before;  // lines before Start
        int Ticks[2];        // the tick at which vehicle 0 and 1 derail; 0: never
        int Vehicles;        // in the train at Start: only they can be traced
    };
    const TCase Cases[] = {
        {"alone", "load @/NarrowWagon.chk\n", {DerailTick(1), 0}, 1},
        {"with a second vehicle",
         "load @/NarrowWagon.chk\nload @/Wagon.chk\n",
         {DerailTick(2), 0},
         2},
        {"after a file that cannot be read",
         "load @/NarrowWagon.chk\nload @/Missing.chk\n",
         {DerailTick(1), 0},
         1},
        {"after a vehicle the check refuses",
         "load @/NarrowWagon.chk\nload @/ValveOnlyWagon.chk\n",
         {DerailTick(2), 0},
         1},
        {"behind a locomotive",
         "load @/Wagon.chk\nload @/NarrowWagon.chk\n",
         {0, DerailTick(2)},
         2},
        {"two of them", "load @/NarrowWagon.chk\nload @/NarrowWagon.chk\n", {Two[0], Two[1]}, 2},
        {"failures off", "failures off\nload @/NarrowWagon.chk\n", {0, 0}, 1},
        {"failures off and on again",
         "failures off\nload @/NarrowWagon.chk\nfailures on\n",
         {DerailTick(1), 0},
         1},
    };
    constexpr int Ticks = 60;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTrace T;
        const std::string Traced = C.Vehicles == 1
                                       ? "0.DamageFlag 0.AlarmFlag"
                                       : "0.DamageFlag 1.DamageFlag 0.AlarmFlag 1.AlarmFlag";
        const ::testing::AssertionResult Ran = RunTraced(std::string(C.Before) + "trace t.csv " +
                                                             Traced + "\nstart\ntick " +
                                                             std::to_string(Ticks) + "\n",
                                                         Ticks, T);
        EXPECT_TRUE(Ran);
        if (!Ran) continue;
        for (int Vehicle = 0; Vehicle < C.Vehicles; ++Vehicle) {
            SCOPED_TRACE(Vehicle);
            const std::string Damage = std::to_string(Vehicle) + ".DamageFlag";
            const std::string Alarm = std::to_string(Vehicle) + ".AlarmFlag";
            for (int Tick = 1; Tick <= Ticks; ++Tick) {
                const bool Derailed = C.Ticks[Vehicle] != 0 && Tick >= C.Ticks[Vehicle];
                const double Flags = T.At(Tick, Damage);
                // An empty column: no vehicle in that slot.
                // The first wrong tick is reported; the ticks after it would repeat it.
                const double Expected = Derailed ? 128.0 : 0.0;
                EXPECT_EQ(std::isnan(Flags) ? 0.0 : Flags, Expected) << Tick;
                if ((std::isnan(Flags) ? 0.0 : Flags) != Expected) break;
                if (Derailed) {
                    EXPECT_EQ(T.At(Tick, Alarm), 1.0) << Tick;
                    if (T.At(Tick, Alarm) != 1.0) break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Commands posted from outside

TEST_F(ConsoleBlackBox, PostedDamageAndEmergencyBrake)
{
    TRun Damage;
    TTrace T;
    ASSERT_TRUE(RunTraced(
        "load @/DumbLoco.chk\ntrace t.csv 0.DamageFlag 0.AlarmFlag 0.Mains\nstart\n"
        "post 0 SetDamage 8 1\ntick\npost 0 SetDamage 8 -1\ntick\npost 0 SetDamage 128 1\ntick\n"
        "press Mains\ntick\nshow Label48 Label51\n",
        4u, Damage, T));
    EXPECT_EQ(T.At(1, "0.DamageFlag"), 8);
    EXPECT_EQ(T.At(2, "0.DamageFlag"), 0);
    EXPECT_EQ(T.At(3, "0.DamageFlag"), 128);
    EXPECT_EQ(T.At(4, "0.Mains"), 0);
    EXPECT_EQ(T.At(4, "0.AlarmFlag"), 0);
    // The command ran in the motion step; the track's post came after it.
    EXPECT_EQ(Damage.Field("Label51"), "SetVelocity");

    // The locomotive stands charged, its pipe at 0.5 MPa: the valve has
    // nothing to add and the vent takes ten times the pipe pressure per
    // second.
    const TRun Emergency = Run(
        "load @/OerlikonLoco.chk\nstart\ntick\npost 0 Emergency_brake\ntick\n"
        "show Label32 Label11\n");
    ASSERT_EQ(Emergency.Status, 0) << Emergency.Err;
    EXPECT_EQ(Emergency.Field("Label32"), "   -5.00 MPa/s");
    EXPECT_EQ(Emergency.Field("Label11"), "   0.400 MPa");
    const std::vector<std::string> Lines = CrLfLinesOf(File("log.dat"));
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[1].substr(48, 23), "-1.00000000000000E-0001");
}

TEST_F(ConsoleBlackBox, PostedLoadingCommands)
{
    struct TCase {
        const char* Name;
        const char* Posts;  // after Start, with ticks
        double Load;
        double Status;
    };
    const TCase Cases[] = {
        // 100 a second for 0.02 s: 2 a tick until the amount asked falls below 0.
        {"10 of coal at the wagon", "post 1 Load=coal 10 100 -15 0 0\ntick 8\n", 12, 0},
        {"a load it does not accept", "post 1 Load=wood 10 100 -15 0 0\ntick 8\n", 0, 0},
        {"a place 3 m beyond its length", "post 1 Load=coal 10 100 -30 0 0\ntick 8\n", 0, 0},
        {"unloading 5 at 50 a second",
         "post 1 Load=coal 10 100 -15 0 0\ntick 8\npost 1 UnLoad=coal 5 50 -15 0 0\ntick 8\n", 6,
         0},
        {"a command arriving while the train moves",
         "tick\npress Mains\npress A+\npress N+\ntick 50\npost 1 Load=coal 10 100 -15 0 0\n"
         "tick 8\n",
         0, 0},
        {"loading in progress", "post 1 Load=coal 10 100 -15 0 0\ntick 3\n", 6, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun Result = Run(std::string("load @/DumbLoco.chk\nload @/CoalWagon.chk\n"
                                            "trace t.csv 1.Load 1.LoadStatus\nstart\n") +
                                C.Posts);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        if (Result.Status != 0) continue;
        const TTrace T = Trace("t.csv");
        const int Last = static_cast<int>(T.Ticks());
        EXPECT_EQ(T.At(Last, "1.Load"), C.Load);
        EXPECT_EQ(T.At(Last, "1.LoadStatus"), C.Status);
    }
}

}  // namespace
