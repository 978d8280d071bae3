// Shared set-up of the bench-object tests: a scratch working directory (the
// bench writes log.dat into the current directory), the bench's fixture
// vehicles, and a bench whose messages are collected.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "unit1.h"

using namespace tormola;

namespace bench_test {

inline std::string FixtureDir()
{
    return std::string(TORMOLA_SOURCE_DIR) + "/tests/fixtures/bench/";
}

inline std::string Fixture(const std::string& Name)
{
    return FixtureDir() + Name;
}

inline std::string ReadWholeFile(const std::string& Name)
{
    std::ifstream File(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

// The scratch folder the bench tests run in (its own header).
using ::TScratchDir;

// A bench in a scratch directory whose message boxes are collected. The
// scratch directory is declared first so that it outlives the bench's log.
class TBench {
public:
    TBench() : Form([this](const std::string& Text) { Messages.push_back(Text); }) {}

    void StartUp() { Form.FormCreate(); }

    // Presses Load with Edit1 = Coupling and the dialog returning File.
    void Load(const std::string& File, const std::string& Coupling = "3")
    {
        Form.SetEdit1Text(Coupling);
        Form.Button1Click(File);
    }
    void LoadFixtures(const std::vector<std::string>& Names, const std::string& Coupling = "3")
    {
        for (const std::string& Name : Names) Load(Fixture(Name), Coupling);
    }
    void Ticks(int Count)
    {
        for (int I = 0; I < Count; ++I) Form.Timer1Timer();
    }
    // Presses the control button with that caption.
    void Press(const std::string& Caption)
    {
        for (const TButtonSpec& Button : TForm1::Buttons())
            if (Caption == Button.Caption) {
                (Form.*Button.Handler)();
                return;
            }
        ADD_FAILURE() << "no button " << Caption;
    }
    std::string Field(const std::string& Name) const { return Form.FieldText(Name); }
    TMoverParameters& Vehicle(int Index) { return *Form.Train.Vehicles[Index]; }

    TScratchDir Scratch;
    std::vector<std::string> Messages;
    TForm1 Form;
};

// One vehicle standing, or a train, after Start.
class BenchTest : public ::testing::Test {
protected:
    void SetUp() override { Bench.StartUp(); }
    TBench Bench;
};

// The lines of log.dat, each with its CR LF end.
inline std::vector<std::string> LogLines()
{
    const std::string Text = ReadWholeFile("log.dat");
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find("\r\n", Start);
        End = End == std::string::npos ? Text.size() : End + 2;
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End;
    }
    return Lines;
}

// Every display field in the order the console's show lists them: the
// texts, then the states.
inline const std::vector<std::string>& ConsoleFieldOrder()
{
    static const std::vector<std::string> Names = {
        "Label1",
        "Label2",
        "Label3",
        "Label4",
        "Label5",
        "Label6",
        "Label9",
        "Label10",
        "Label11",
        "Label12",
        "Label13",
        "Label14",
        "Label15",
        "Label16",
        "Label17",
        "Label18",
        "Label19",
        "Label20",
        "Label21",
        "Label22",
        "Label23",
        "Label24",
        "Label25",
        "Label28",
        "Label29",
        "Label30",
        "Label31",
        "Label32",
        "Label33",
        "Label34",
        "Label35",
        "Label36",
        "Label37",
        "Label38",
        "Label39",
        "Label40",
        "Label42",
        "Label43",
        "Label44",
        "Label45",
        "Label46",
        "Label47",
        "Label48",
        "Label49",
        "Label50",
        "Label51",
        "Label52",
        "lczas",
        "Edit1.Text",
        "Label41.Visible",
        "Button1.Enabled",
        "BStart.Enabled",
        "Button14.Enabled",
        "Button15.Enabled",
        "Edit1.Enabled",
        "CheckBox1.Enabled",
        "CheckBox1.Checked",
        "Timer1.Enabled",
    };
    return Names;
}

}  // namespace bench_test
