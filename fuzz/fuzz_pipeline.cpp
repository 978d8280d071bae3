// Fuzz target of the whole pipeline: a train of 1 to 6 example vehicles,
// each with a few of its numbers changed, loaded, started and run for 2 000
// ticks under buttons pressed at random. It fails on a crash, a sanitizer
// report, or a value that is no longer a finite number while the bench has
// not reported the divergence (a display field or a log line showing "Nan"
// or "Inf", or a registry quantity that is not finite).
//
// The input is read as a stream of bytes: the train's length, the coupling
// type, then per vehicle its example and its changes (which number of the
// file, and its new value), then the buttons and when they are pressed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "fuzz_scratch.h"
#include "quantities.h"
#include "unit1.h"

using namespace tormola;

namespace {

constexpr int Ticks = 2000;

class TBytes {
public:
    TBytes(const std::uint8_t* Data, std::size_t Size) : Data(Data), Size(Size) {}
    std::uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    double Real()
    {
        std::uint64_t Bits = 0;
        for (int I = 0; I < 8; ++I) Bits |= static_cast<std::uint64_t>(Byte()) << (8 * I);
        double Value = 0.0;
        std::memcpy(&Value, &Bits, sizeof Value);
        return Value;
    }
    bool Left() const { return Pos < Size; }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};

const char* const ExampleNames[] = {"ElectricLoco", "Coach", "FreightWagon", "ShuntingLoco"};

std::string ReadFile(const std::string& Name)
{
    std::ifstream File(Name, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// Where the numbers of a file stand: every run of digits (with its sign,
// point and exponent) on a line that is not a comment.
struct TNumber {
    std::size_t Begin, End;
};
std::vector<TNumber> NumbersOf(const std::string& Text)
{
    std::vector<TNumber> Numbers;
    std::size_t LineBegin = 0;
    while (LineBegin < Text.size()) {
        std::size_t LineEnd = Text.find('\r', LineBegin);
        if (LineEnd == std::string::npos) LineEnd = Text.size();
        const bool Comment = Text.find('/', LineBegin) < LineEnd;
        for (std::size_t I = LineBegin; !Comment && I < LineEnd;) {
            const bool Starts = (Text[I] >= '0' && Text[I] <= '9') &&
                                (I == LineBegin || Text[I - 1] == ' ' || Text[I - 1] == '=' ||
                                 Text[I - 1] == '-');
            if (!Starts) {
                ++I;
                continue;
            }
            std::size_t Begin = I > LineBegin && Text[I - 1] == '-' ? I - 1 : I;
            while (I < LineEnd && std::strchr("0123456789.eE+-", Text[I]) != nullptr) ++I;
            Numbers.push_back({Begin, I});
        }
        LineBegin = LineEnd + 1;
    }
    return Numbers;
}

// A new value for a number: a factor of the old one or a raw real.
std::string NewValue(TBytes& In, const std::string& Old)
{
    static const double Factors[] = {0.0,   -1.0, 0.01,  0.1,    2.0, 10.0,
                                     100.0, 1e6,  1e300, -1e300, 0.5};
    const std::uint8_t Kind = In.Byte();
    double Value = std::strtod(Old.c_str(), nullptr);
    if (Kind < 200) {
        Value *= Factors[Kind % (sizeof Factors / sizeof Factors[0])];
    } else {
        Value = In.Real();
        if (!std::isfinite(Value)) Value = 1e308;
    }
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.17g", Value);
    return Text;
}

// Whether anything the bench shows or logs is no longer a number.
bool ShowsNonFinite(const TForm1& Bench)
{
    for (const std::string& Field : TForm1::FieldNames()) {
        const std::string Text = Bench.FieldText(Field);
        if (Text.find("Nan") != std::string::npos || Text.find("Inf") != std::string::npos)
            return true;
    }
    for (int i = 0; i < Bench.Train.VehicleCount; ++i)
        for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Vehicle))
            if (!std::isfinite(Def.Get(Bench.Train, i))) return true;
    return false;
}

bool LogShowsNonFinite()
{
    const std::string Log = ReadFile("log.dat");
    return Log.find("Nan") != std::string::npos || Log.find("Inf") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TFuzzScratch Scratch;
    if (!Scratch.Ready || Size < 2) return 0;
    TBytes In(Data, Size);

    TForm1 Bench([](const std::string&) {});
    Bench.FormCreate();
    const int Vehicles = 1 + In.Byte() % 6;
    Bench.SetEdit1Text(std::to_string(In.Byte() % 8));
    for (int V = 0; V < Vehicles; ++V) {
        std::string Text = ReadFile(std::string(ExampleNames[In.Byte() % 4]) + ".chk");
        const int Changes = In.Byte() % 4;
        for (int C = 0; C < Changes; ++C) {
            const std::vector<TNumber> Numbers = NumbersOf(Text);
            if (Numbers.empty()) break;
            const TNumber N = Numbers[In.Word() % Numbers.size()];
            Text.replace(N.Begin, N.End - N.Begin,
                         NewValue(In, Text.substr(N.Begin, N.End - N.Begin)));
        }
        const std::string Name = "V" + std::to_string(V) + ".chk";
        std::ofstream(Name, std::ios::binary) << Text;
        Bench.Button1Click(Name);
    }
    Bench.BStartClick();
    const auto& Buttons = TForm1::Buttons();
    if (In.Byte() % 2 == 0) Bench.Button15Click();  // the automatic driver
    for (int Tick = 0; Tick < Ticks && Bench.Running(); ++Tick) {
        // Now and then a button, every 16 ticks at most.
        if (Tick % 16 == 0 && In.Left()) {
            const std::uint8_t Choice = In.Byte();
            if (Choice < Buttons.size() * 8 && Choice % 8 == 0)
                (Bench.*Buttons[Choice / 8].Handler)();
        }
        Bench.Timer1Timer();
        if (Bench.Train.Divergence) break;
        if (ShowsNonFinite(Bench)) __builtin_trap();
    }
    Bench.Button2Click();
    if (LogShowsNonFinite()) __builtin_trap();
    return 0;
}
