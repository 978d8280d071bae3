// The check of a script before it runs, line by line and in order, over no
// bench: what it keeps (a "close" seen, the names of results given) belongs
// to the one script it checks.
#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace tormola {

class TScriptCheck {
public:
    // The script error of one line, at LineNumber (counted from 1, blank and
    // comment lines included); success when the line is well formed.
    TResult Line(const std::string& Text, int LineNumber);
    // The folder the bench will write its logs into (empty for the working
    // folder): trace and forces may not name them.
    std::string LogFolder;

private:
    bool SawClose = false;
    // The result names given on the lines checked so far, for `minus`.
    std::vector<std::string> Results;
};

}  // namespace tormola
