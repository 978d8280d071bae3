// `tormola-console --check` from the outside: the verdict line of each file,
// its warnings with their lines, --strict, and --json lines a program can
// parse.
#include <cctype>
#include <map>

#include "console_test_util.h"

using namespace tormola;

namespace {

using namespace console_test;

const std::string ExampleDir = std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles/";

// A wagon that loads, with a key of the wrong section on line 2 and Cape
// gauge wheel sets on line 4.
const std::string Warned =
    "// two warnings\r\n"
    "Param. Category=train M=20000 Vmax=100 Axle=2'2'\r\n"
    "Dimensions: L=14 H=4 W=3\r\n"
    "Wheels: D=0.9 Tw=1.067 Axle=2'2' Ad=0\r\n";

// The flat JSON objects of --json: string and integer members only. Fails
// the test on anything else.
std::map<std::string, std::string> ParseJsonObject(const std::string& Line)
{
    std::map<std::string, std::string> Members;
    std::size_t I = 0;
    const auto Expect = [&](char C) {
        if (I >= Line.size() || Line[I] != C)
            throw std::runtime_error("expected " + std::string(1, C));
        ++I;
    };
    const auto String = [&] {
        Expect('"');
        std::string Text;
        while (I < Line.size() && Line[I] != '"') {
            if (static_cast<unsigned char>(Line[I]) < 0x20)
                throw std::runtime_error("raw control character");
            if (Line[I] == '\\') {
                ++I;
                if (I >= Line.size() ||
                    std::string("\"\\/bfnrtu").find(Line[I]) == std::string::npos)
                    throw std::runtime_error("bad escape");
                if (Line[I] == 'u') I += 4;
            }
            Text += Line[I++];
        }
        Expect('"');
        return Text;
    };
    Expect('{');
    while (true) {
        const std::string Name = String();
        Expect(':');
        if (I < Line.size() && Line[I] == '"') {
            Members[Name] = String();
        } else {
            const std::size_t Begin = I;
            if (I < Line.size() && Line[I] == '-') ++I;
            while (I < Line.size() && std::isdigit(static_cast<unsigned char>(Line[I]))) ++I;
            if (I == Begin) throw std::runtime_error("bad value of " + Name);
            Members[Name] = Line.substr(Begin, I - Begin);
        }
        if (I < Line.size() && Line[I] == ',') {
            ++I;
            continue;
        }
        Expect('}');
        break;
    }
    if (I != Line.size()) throw std::runtime_error("text after the object");
    return Members;
}

class ConsoleCheck : public ConsoleTest {};

TEST_F(ConsoleCheck, WarningsNameTheLineAndDoNotFailTheFile)
{
    WriteFile(Dir / "Warned.chk", Warned);
    const TRun Run = RunConsole("--check Warned.chk");
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    const std::vector<std::string> Lines = LinesOf(Run.Out);
    ASSERT_EQ(Lines.size(), 3u) << Run.Out;
    EXPECT_EQ(Lines[0], "Warned.chk: ok");
    EXPECT_EQ(Lines[1].rfind("Warned.chk:2: warning (unknown-key): \"Axle=\" is not a key of", 0),
              0u)
        << Lines[1];
    EXPECT_NE(Lines[1].find("Fix: move it to the \"Wheels:\" line"), std::string::npos) << Lines[1];
    EXPECT_EQ(Lines[2].rfind("Warned.chk:4: warning (gauge): ", 0), 0u) << Lines[2];
}

TEST_F(ConsoleCheck, StrictTurnsWarningsIntoFailure)
{
    WriteFile(Dir / "Warned.chk", Warned);
    const std::string Clean = "'" + ExampleDir + "Coach.chk'";
    struct Case {
        std::string Args;
        int Status;
    };
    const Case Cases[] = {
        {"--check " + Clean, 0},
        {"--check --strict " + Clean, 0},
        {"--check Warned.chk " + Clean, 0},
        {"--check --strict Warned.chk " + Clean, 1},
        {"--check " + Clean + " --strict Warned.chk", 1},
        {"--check --strict", 2},
        {"--check --loud Warned.chk", 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Args);
        EXPECT_EQ(RunConsole(C.Args).Status, C.Status);
    }
}

TEST_F(ConsoleCheck, JsonLinesParse)
{
    WriteFile(Dir / "Warned.chk", Warned);
    // A lone-LF file whose error text quotes a line end.
    WriteFile(Dir / "Lf.chk", "Param. Category=train M=80000 Vmax=100\nDimensions: L=1 H=1 W=1\n");
    const TRun Run = RunConsole("--check --json Warned.chk Lf.chk Missing.chk");
    EXPECT_EQ(Run.Status, 1);
    std::vector<std::map<std::string, std::string>> Objects;
    for (const std::string& Line : LinesOf(Run.Out)) {
        SCOPED_TRACE(Line);
        try {
            Objects.push_back(ParseJsonObject(Line));
        } catch (const std::exception& E) {
            ADD_FAILURE() << E.what();
        }
    }
    ASSERT_EQ(Objects.size(), 6u) << Run.Out;
    EXPECT_EQ(Objects[0]["severity"], "ok");
    EXPECT_EQ(Objects[0]["warnings"], "2");
    EXPECT_EQ(Objects[1]["kind"], "unknown-key");
    EXPECT_EQ(Objects[1]["line"], "2");
    EXPECT_EQ(Objects[1]["key"], "Axle=");
    EXPECT_EQ(Objects[2]["kind"], "gauge");
    EXPECT_EQ(Objects[3]["file"], "Lf.chk");
    EXPECT_EQ(Objects[4]["kind"], "lone-lf");
    EXPECT_EQ(Objects[5]["severity"], "error");
    EXPECT_EQ(Objects[5]["code"], "-8");
}

// Bytes that are not UTF-8, in a file name and in the keys of a file (a
// code-page-1250 "ł" and "ą"): every line still parses as JSON, and each
// byte reads back as the character of its Latin-1 reading.
TEST_F(ConsoleCheck, JsonOfBytesThatAreNotUtf8Parses)
{
    const std::string Name = "Z\xb3ote.chk";
    std::string Text = bench_test::ReadWholeFile(ExampleDir + "Coach.chk");
    Text.replace(Text.find("HeatingP=40"), 0, "Ogrzewanie\xb9=40 B\xc3\xa9=1 ");
    WriteFile(Dir / Name, Text);
    const TRun Run = RunConsole("--check --json '" + Name + "' 'Missing\xff\xc3.chk'");
    EXPECT_EQ(Run.Status, 1);
    const std::string Parse =
        "cd '" + Dir.string() +
        "' && python3 -c \"import json; o=[json.loads(l) for l in open('out.txt','rb')]; "
        "assert o[0]['file'] == 'Z\\u00b3ote.chk', o[0]; "
        "assert [w['key'] for w in o[1:3]] == ['Ogrzewanie\\u00b9=', 'B\\u00e9='], o[1:3]; "
        "assert o[3]['file'] == 'Missing\\u00ff\\u00c3.chk', o[3]\"";
    EXPECT_EQ(std::system(Parse.c_str()), 0) << Run.Out;
}

// A 16 MiB file of one slip over and over: the first 20 warnings of the
// kind and one line counting the rest.
TEST_F(ConsoleCheck, ManyWarningsOfOneKindAreCounted)
{
    std::string Line = "Param. Category=train M=1000 Vmax=100";
    for (int I = 0; I < 60; ++I) Line += " a=";
    Line += "\r\n";
    std::string Text = "Dimensions: L=10 H=3 W=3\r\n";
    while (Text.size() + Line.size() < std::size_t{16} * 1024 * 1024) Text += Line;
    WriteFile(Dir / "Words.chk", Text);
    const TRun Run = RunConsole("--check Words.chk");
    const std::vector<std::string> Lines = LinesOf(Run.Out);
    EXPECT_LT(Lines.size(), 100u);
    std::size_t UnknownKeys = 0;
    for (const std::string& L : Lines) UnknownKeys += L.find("(unknown-key)") != std::string::npos;
    EXPECT_EQ(UnknownKeys, 21u);
    EXPECT_NE(Run.Out.find("(unknown-key): and "), std::string::npos) << Lines.back();
    EXPECT_NE(Run.Out.find(" more warnings of this kind."), std::string::npos);
}

}  // namespace
