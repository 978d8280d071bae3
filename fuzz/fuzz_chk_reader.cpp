// Fuzz target of the characteristics reader: every input is written as a
// characteristics file and read the way Load reads one (InitVehicle,
// LoadCharacteristics, then the parameter check when the read succeeded).
// Built only with -DTORMOLA_FUZZ=ON and clang; scripts/fuzz runs it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "mover.h"

namespace {

// One scratch directory per process, removed at exit.
class TScratch {
public:
    TScratch()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "tormola-fuzz-XXXXXX").string();
        if (mkdtemp(Pattern.data()) != nullptr) Dir = Pattern + "/";
    }
    ~TScratch()
    {
        std::error_code Ignored;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, Ignored);
    }
    std::string Dir;
};

constexpr const char* TypeName = "Fuzzed";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TScratch Scratch;
    if (Scratch.Dir.empty()) return 0;

    const std::string FileName = Scratch.Dir + TypeName + ".chk";
    std::FILE* File = std::fopen(FileName.c_str(), "wb");
    if (File == nullptr) return 0;
    const bool Written = Size == 0 || std::fwrite(Data, 1, Size, File) == Size;
    if (std::fclose(File) != 0 || !Written) return 0;

    // The record is large; keep it off the stack as the bench does.
    auto Vehicle = std::make_unique<TMoverParameters>();
    const TLocation Origin;
    Vehicle->InitVehicle(Origin, Origin, 0.0, TypeName, "lokomotywa", 0, "", 1);
    if (Vehicle->LoadCharacteristics(Scratch.Dir)) Vehicle->CheckVehicleParameters(true);
    return 0;
}
