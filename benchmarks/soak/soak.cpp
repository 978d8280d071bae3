// The soak run: a full train of 31 example vehicles (the electric
// locomotive, coaches and freight wagons) driven for eight simulated hours
// by the automatic driver, and the locomotive with five coaches driven by
// hand for as long on a repeating cycle of power, coasting and braking, so
// that it keeps moving. Every line of
// log.dat is checked (121 characters, CR LF, every value a finite number,
// the time one step after the last), no value of the train may stop being a
// number, and the memory the process holds must stay flat. Then every
// single-value change of the example vehicles runs in a short train: none
// may show a value that is no number without the bench's report. Not part of
// `make test`: `make soak`, or build/bin/soak [HOURS], or build/bin/soak
// sweep for the sweep alone.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <cctype>
#include <cstring>
#include <algorithm>
#include <string>

#include "ai_driver.h"
#include "unit1.h"

using namespace tormola;

namespace {

const std::string Examples = std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/";

// Resident memory of the process [kB], from /proc; 0 where there is none.
long ResidentKilobytes()
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0) return std::atol(Line.c_str() + 6);
    return 0;
}

struct TOutcome {
    long Ticks = 0;
    long Lines = 0;
    long BadLines = 0;
    double Seconds = 0.0;      // wall time
    long MemoryAfterLoad = 0;  // kB
    long MemoryPeak = 0;       // kB, sampled every simulated minute
    double Distance = 0.0;     // m run by the locomotive
    double TopSpeed = 0.0;     // km/h
    bool Diverged = false;
};

// The locomotive and Wagons vehicles behind it: coaches, every third a
// freight wagon.
void LoadTrain(TForm1& Bench, int Wagons)
{
    Bench.SetEdit1Text("7");  // brake pipe and control line
    Bench.Button1Click(Examples + "ElectricLoco.chk");
    for (int i = 1; i <= Wagons; ++i)
        Bench.Button1Click(Examples + (i % 3 == 0 ? "FreightWagon.chk" : "Coach.chk"));
}

// The hand-driven cycle of 20 simulated minutes, as the manual scenario
// starts: the controller to position 1, then on to 17 while the relay
// notches up behind it; after 10 minutes power off and coast, then a
// service brake application and its release.
void DriveByHand(TForm1& Bench, long Tick)
{
    const auto Press = [&](void (TForm1::*Button)(), int Times) {
        for (int i = 0; i < Times; ++i) (Bench.*Button)();
    };
    switch (Tick % 60000) {
    case 200:
        Press(&TForm1::Button3Click, 1);
        break;  // N+
    case 300:
        Press(&TForm1::Button3Click, 16);
        break;  // N+ to 17
    case 30000:
        Press(&TForm1::Button4Click, 40);
        break;  // N- to 0
    case 42000:
        Press(&TForm1::Button5Click, 2);
        break;  // B+
    case 48000:
        Press(&TForm1::Button6Click, 2);
        break;  // B-
    default:
        break;
    }
}

TOutcome Run(bool Automatic, double Hours)
{
    TOutcome Outcome;
    TForm1 Bench(
        [](const std::string& Text) { std::fprintf(stderr, "message: %s\n", Text.c_str()); });
    Bench.FormCreate();
    // The full train for the driver; by hand, the manual scenario's train
    // of five coaches, which the locomotive starts on the cycle below.
    LoadTrain(Bench, Automatic ? MaxVehicles - 1 : 5);
    Bench.BStartClick();
    if (Automatic) Bench.Button15Click();
    Outcome.MemoryAfterLoad = ResidentKilobytes();
    const long Ticks = std::lround(Hours * 3600 / 0.02);
    const auto Start = std::chrono::steady_clock::now();
    for (long Tick = 0; Tick < Ticks; ++Tick) {
        // As the manual scenario: the main switch once the supply has come
        // up, the reverser forward, the relay automatic; then the cycle.
        if (!Automatic && Tick == 150) {
            Bench.BMainsClick();
            Bench.Button9Click();
            Bench.CheckBox1Click();
        }
        if (!Automatic) DriveByHand(Bench, Tick);
        Bench.Timer1Timer();
        if (Bench.Train.Divergence) {
            Outcome.Diverged = true;
            break;
        }
        ++Outcome.Ticks;
        Outcome.TopSpeed = std::max(Outcome.TopSpeed, Bench.Train.Vehicles[0]->SpeedKmh);
        if (Tick % 3000 == 0)
            Outcome.MemoryPeak = std::max(Outcome.MemoryPeak, ResidentKilobytes());
    }
    Outcome.Distance = Bench.Train.Locations[0].X;
    Bench.Button2Click();
    Outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

    // Every line of the log, whole and finite, one step after the last.
    std::ifstream Log("log.dat", std::ios::binary);
    std::string Line;
    double Previous = 0.0;
    while (std::getline(Log, Line)) {
        ++Outcome.Lines;
        const bool Whole = Line.size() == 122 && Line.back() == '\r';
        const bool Finite = Line.find("Nan") == std::string::npos &&
                            Line.find("Inf") == std::string::npos;
        const double Time = std::strtod(Line.c_str(), nullptr);
        // The time after eight hours of sums of 0.02 is off by a few 1e-9.
        const bool Next = std::fabs(Time - Previous - 0.02) < 1e-6;
        if (!Whole || !Finite || !Next) ++Outcome.BadLines;
        Previous = Time;
    }
    return Outcome;
}

// Whether anything the bench shows is no longer a number.
bool ShowsNonFinite(const TForm1& Bench)
{
    for (const std::string& Field : TForm1::FieldNames()) {
        const std::string Text = Bench.FieldText(Field);
        if (Text.find("Nan") != std::string::npos || Text.find("Inf") != std::string::npos)
            return true;
    }
    return false;
}

// Whether a vehicle of the train is beyond the model's envelope as
// docs/bench.md states it: a speed above 1.5 x the train's highest Vmax=
// plus 100 km/h, or wheels above 20 000 1/s.
bool BeyondTheEnvelope(const TForm1& Bench)
{
    const TTrain& Train = Bench.Train;
    double Vmax = 0.0;
    for (int i = 0; i < Train.VehicleCount; ++i) Vmax = std::max(Vmax, Train.Vehicles[i]->Vmax);
    for (int i = 0; i < Train.VehicleCount; ++i) {
        const TMoverParameters& V = *Train.Vehicles[i];
        if (!(std::fabs(V.Velocity) * 3.6 <= 1.5 * Vmax * 3.6 + 100)) return true;
        if (!(std::fabs(V.WheelRevs) <= 20000)) return true;
    }
    return false;
}

// The second run of each change: by hand, the main switch, the reverser
// forward and the main controller up one notch a second, as a driver who
// wants all the power there is.
void FullPowerByHand(TForm1& Bench, int Tick)
{
    if (Tick == 150) {
        Bench.BMainsClick();
        Bench.Button9Click();
        Bench.CheckBox1Click();
    }
    if (Tick > 150 && Tick % 50 == 0) Bench.Button3Click();
}

// Every single-value change of the example vehicles (each number of each
// file times 100, 0.01, -1, 0 and 1e300, and 256 in its place), in a train
// of three behind the electric locomotive (a locomotive changed leads two
// coaches), two runs of 3 000 ticks each: under the automatic driver and at
// full power by hand. Each run either completes within the model's
// envelope or stops with the divergence report; the display never shows a
// value that is no number.
int Sweep()
{
    const char* const Types[] = {"ElectricLoco", "Coach",           "FreightWagon", "ShuntingLoco",
                                 "FreightLoco",  "OpenWagonLoaded", "OpenWagon"};
    const char* const Factors[] = {"100", "0.01", "-1", "0", "1e300", "=256"};
    int Runs = 0, Refused = 0, Diverged = 0, Unreported = 0, Beyond = 0;
    const auto Start = std::chrono::steady_clock::now();
    for (const char* Type : Types) {
        std::ifstream In(Examples + Type + ".chk", std::ios::binary);
        const std::string Text((std::istreambuf_iterator<char>(In)),
                               std::istreambuf_iterator<char>());
        // The numbers of the lines that are no comments.
        std::vector<std::pair<std::size_t, std::size_t>> Numbers;
        for (std::size_t Line = 0; Line < Text.size();) {
            const std::size_t End = std::min(Text.find('\r', Line), Text.size());
            if (Text.find('/', Line) >= End) {
                for (std::size_t I = Line; I < End;) {
                    const bool Starts = (std::isdigit(static_cast<unsigned char>(Text[I])) ||
                                         Text[I] == '-') &&
                                        (Text[I - 1] == '=' || Text[I - 1] == ' ' || I == Line);
                    if (!Starts) {
                        ++I;
                        continue;
                    }
                    std::size_t J = I + 1;
                    while (J < End && std::strchr("0123456789.eE+-", Text[J]) != nullptr) ++J;
                    if (J == End || Text[J] == ' ') Numbers.emplace_back(I, J);
                    I = J;
                }
            }
            Line = End + 2;
        }
        for (const auto& [Begin, End] : Numbers) {
            for (int Pass = 0; Pass < 12; ++Pass) {
                const char* Factor = Factors[Pass / 2];
                const bool Automatic = Pass % 2 == 0;
                char Value[64];
                if (Factor[0] == '=')
                    std::snprintf(Value, sizeof Value, "%s", Factor + 1);
                else
                    std::snprintf(Value, sizeof Value, "%.17g",
                                  std::strtod(Text.substr(Begin, End - Begin).c_str(), nullptr) *
                                      std::atof(Factor));
                std::ofstream("X.chk", std::ios::binary)
                    << Text.substr(0, Begin) + Value + Text.substr(End);
                TForm1 Bench([](const std::string&) {});
                Bench.FormCreate();
                Bench.SetEdit1Text("7");
                const bool Loco = std::strstr(Type, "Loco") != nullptr;
                Bench.Button1Click(Loco ? "X.chk" : Examples + "ElectricLoco.chk");
                Bench.Button1Click(Loco ? Examples + "Coach.chk" : "X.chk");
                Bench.Button1Click();
                ++Runs;
                if (Bench.Train.VehicleCount < 3) ++Refused;
                Bench.BStartClick();
                if (Automatic) Bench.Button15Click();
                bool Outside = false;
                for (int Tick = 0; Tick < 3000 && Bench.Running(); ++Tick) {
                    if (!Automatic) FullPowerByHand(Bench, Tick);
                    Bench.Timer1Timer();
                    // A tick the bench let pass must be inside the envelope.
                    if (!Bench.Train.Divergence && BeyondTheEnvelope(Bench)) Outside = true;
                }
                if (Bench.Train.Divergence) ++Diverged;
                if (Outside) {
                    ++Beyond;
                    std::printf("beyond the envelope, unreported: %s, %s times %s\n", Type,
                                Text.substr(Begin, End - Begin).c_str(), Factor);
                }
                if (ShowsNonFinite(Bench)) {
                    ++Unreported;
                    std::printf("unreported: %s, %s times %s\n", Type,
                                Text.substr(Begin, End - Begin).c_str(), Factor);
                }
                Bench.Button2Click();
            }
        }
    }
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf(
        "sweep     %d runs of single-value changes of the examples: %d trains short of a vehicle (a Load "
        "refused), %d stopped as diverged, %d with a value no number unreported, %d beyond the "
        "envelope unreported; %.1f s wall\n",
        Runs, Refused, Diverged, Unreported, Beyond, Seconds);
    return Unreported + Beyond;
}

}  // namespace

int main(int argc, char** argv)
{
    // "soak sweep" runs the sweep alone.
    const bool SweepOnly = argc > 1 && std::strcmp(argv[1], "sweep") == 0;
    const double Hours = argc > 1 && !SweepOnly ? std::atof(argv[1]) : 8.0;
    std::error_code Ec;
    const auto Scratch = std::filesystem::temp_directory_path() /
                         ("tormola-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(Scratch, Ec);
    std::filesystem::current_path(Scratch, Ec);
    bool Clean = !Ec;
    for (const bool Automatic : {true, false}) {
        if (SweepOnly) break;
        const TOutcome O = Run(Automatic, Hours);
        std::printf(
            "%-9s %2d vehicles, %4.1f h: %ld ticks, %ld log lines (%ld bad), %s, %.0f km, top %.1f km/h, "
            "%.1f s wall (%.1f us a tick), memory %ld kB after loading, %ld kB at most\n",
            Automatic ? "automatic" : "manual", Automatic ? MaxVehicles : 6, Hours, O.Ticks,
            O.Lines, O.BadLines, O.Diverged ? "DIVERGED" : "no divergence", O.Distance / 1000,
            O.TopSpeed, O.Seconds,
            O.Ticks > 0 ? O.Seconds * 1e6 / static_cast<double>(O.Ticks) : 0.0, O.MemoryAfterLoad,
            O.MemoryPeak);
        // Memory may grow by the log's write buffer, not with the run.
        const bool Flat = O.MemoryPeak <= O.MemoryAfterLoad + 1024;
        Clean = Clean && !O.Diverged && O.BadLines == 0 && O.Lines == O.Ticks && Flat;
    }
    Clean = Sweep() == 0 && Clean;
    std::filesystem::current_path("/", Ec);
    std::filesystem::remove_all(Scratch, Ec);
    std::printf("soak: %s\n", Clean ? "clean" : "FAILED");
    return Clean ? 0 : 1;
}
