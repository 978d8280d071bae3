// Fuzz target of the characteristics reader: every input is read as a
// characteristics file the way Load reads one (InitVehicle, the reader, then
// the parameter check when the read succeeded), from memory: the reader's
// core over text is the one the file form uses after opening the file.
// Built only with -DTORMOLA_FUZZ=ON and clang; scripts/fuzz runs it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mover.h"

using namespace tormola;

namespace {

constexpr const char* TypeName = "Fuzzed";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    // The record is large; keep it off the stack as the bench does.
    auto Vehicle = std::make_unique<TMoverParameters>();
    const TLocation Origin;
    Vehicle->InitVehicle(Origin, Origin, 0.0, TypeName, "lokomotywa", 0, "", 1);
    if (Vehicle->LoadCharacteristicsText(Text, std::string(TypeName) + ".chk"))
        Vehicle->CheckVehicleParameters(true);
    return 0;
}
