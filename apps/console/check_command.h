// `tormola-console --check [--strict] [--json] [--voltage V] FILE.chk ...`: the linter's
// report on each file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tormola {

// Runs the check over the arguments after "--check" and prints the report
// on Out (usage errors on Err). Returns the exit status: 0 when every file
// reads (and, with --strict, has no warning), 1 otherwise, 2 for a usage
// error.
int RunCheck(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

}  // namespace tormola
