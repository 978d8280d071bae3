// The working directory of a fuzz target: a scratch directory of its own,
// made the current one (the bench writes its logs there) and holding copies
// of the example vehicles; removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TFuzzScratch {
public:
    TFuzzScratch()
    {
        namespace fs = std::filesystem;
        std::string Pattern = (fs::temp_directory_path() / "tormola-fuzz-XXXXXX").string();
        if (mkdtemp(Pattern.data()) == nullptr) return;
        Dir = Pattern;
        std::error_code Ec;
        for (const auto& Entry :
             fs::directory_iterator(std::string(TORMOLA_SOURCE_DIR) + "/examples/vehicles", Ec))
            fs::copy_file(Entry.path(), Dir / Entry.path().filename(), Ec);
        fs::current_path(Dir, Ec);
        Ready = !Ec;
    }
    ~TFuzzScratch()
    {
        std::error_code Ignored;
        std::filesystem::current_path("/", Ignored);
        if (!Dir.empty()) std::filesystem::remove_all(Dir, Ignored);
    }
    TFuzzScratch(const TFuzzScratch&) = delete;
    TFuzzScratch& operator=(const TFuzzScratch&) = delete;

    std::filesystem::path Dir;
    bool Ready = false;
};
