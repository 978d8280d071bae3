// tormola-console: drives the bench from a script or the keyboard.
//
//   tormola-console [SCRIPT]
//   tormola-console --check [--strict] [--json] FILE.chk ...
//
// Exit status: 0 after a complete run, 2 for a script error, 1 when SCRIPT
// cannot be read (or, with --check, when a file does not read).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "check_command.h"
#include "script_runner.h"
#include "unit1.h"

namespace {

constexpr const char* Usage =
    "usage: tormola-console [SCRIPT]\n"
    "       tormola-console --check [--strict] [--json] FILE.chk ...\n";

// One line of the input without its line end (LF, or CR LF).
bool ReadScriptLine(std::istream& In, std::string& Line)
{
    if (!std::getline(In, Line)) return false;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    return true;
}

int RunScript(std::istream& In, bool Prompt)
{
    TForm1 Bench([](const std::string& Text) {
        std::cerr << "message: " << Text << '\n';
        std::cerr.flush();
    });
    TAnalysis Analysis;
    TScriptRunner Runner(Bench, Analysis, std::cout, std::cerr);
    Runner.StartUp();

    int Status = 0;
    std::string Line;
    for (int LineNumber = 1;; ++LineNumber) {
        if (Prompt) std::cout << "> " << std::flush;
        if (!ReadScriptLine(In, Line)) break;
        if (!Runner.RunLine(Line, LineNumber)) {
            Status = 2;
            break;
        }
    }
    if (Prompt && Status == 0) std::cout << '\n';
    Runner.Finish();
    return Status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string First = argc > 1 ? argv[1] : "";
    if (First == "--help" || First == "-h") {
        std::cout << Usage;
        return 0;
    }
    if (First == "--check") {
        if (argc < 3) {
            std::cerr << Usage;
            return 2;
        }
        return RunCheck(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    }
    if (argc > 2) {
        std::cerr << Usage;
        return 2;
    }
    if (argc == 1) return RunScript(std::cin, isatty(STDIN_FILENO) != 0);

    // The whole script is read before start-up, so a script that cannot be
    // read leaves no log behind.
    std::error_code Ec;
    const bool Directory = std::filesystem::is_directory(First, Ec);
    std::ifstream File(First, std::ios::binary);
    std::ostringstream Text;
    if (File && !Directory) Text << File.rdbuf();
    if (Directory || !File || File.bad()) {
        std::cerr << "tormola-console: cannot read " << First << '\n';
        return 1;
    }
    std::istringstream In(Text.str());
    return RunScript(In, false);
}
