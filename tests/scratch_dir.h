// The one scratch folder of the tests: a fresh directory under the system's
// temporary folder, removed with everything in it when the object goes.
// By default it is also the current directory for its lifetime, since the
// bench and the console write their logs into the current directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

class TScratchDir {
public:
    enum TEnter { Enter, Stay };

    explicit TScratchDir(TEnter Mode = Enter)
    {
        std::string Pattern =
            (std::filesystem::temp_directory_path() / "tormola-test-XXXXXX").string();
        if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Path = Pattern;
        if (Mode == Enter) {
            Previous = std::filesystem::current_path();
            std::filesystem::current_path(Path);
        }
    }
    ~TScratchDir()
    {
        std::error_code Ignored;
        if (!Previous.empty()) std::filesystem::current_path(Previous, Ignored);
        std::filesystem::remove_all(Path, Ignored);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::filesystem::path& Dir() const { return Path; }

private:
    std::filesystem::path Previous;  // empty when the current directory stays
    std::filesystem::path Path;
};
