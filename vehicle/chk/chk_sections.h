// The sections of a characteristics file and the tables that follow three of
// them: one reader per section marker, called with the line that carries it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chk_keys.h"

namespace tormola {

namespace chk {

// Bits of the sections every file must have.
constexpr std::uint8_t ParamSeen = 1;
constexpr std::uint8_t DimensionsSeen = 4;

// What lives for one LoadCharacteristics call.
struct ReadState {
    TMoverParameters& Vehicle;
    TTextReader& File;
    ReadOutcome Outcome{Vehicle.LoadDiagnostic};
    std::uint8_t SectionFlags = 0;
    // A table could not be read to its end: the read position is somewhere
    // inside it, so nothing more of the file makes sense.
    bool Halted = false;

    KeyLine Line(const std::string& Text) { return {Text, Outcome}; }
};

using SectionReader = void (*)(ReadState& State, const std::string& Line);

// chk_sections.cpp
void ReadParamSection(ReadState& State, const std::string& Line);
void ReadLoadSection(ReadState& State, const std::string& Line);
void ReadDimensionsSection(ReadState& State, const std::string& Line);
void ReadWheelsSection(ReadState& State, const std::string& Line);
void ReadBrakeSection(ReadState& State, const std::string& Line);
void ReadFrontCouplerSection(ReadState& State, const std::string& Line);
void ReadRearCouplerSection(ReadState& State, const std::string& Line);
void ReadCntrlSection(ReadState& State, const std::string& Line);
void ReadEngineSection(ReadState& State, const std::string& Line);
void ReadMotorParamSection(ReadState& State, const std::string& Line);
void ReadCircuitSection(ReadState& State, const std::string& Line);
void ReadRListSection(ReadState& State, const std::string& Line);

// chk_power.cpp
void ReadLightSection(ReadState& State, const std::string& Line);
void ReadClimaSection(ReadState& State, const std::string& Line);
void ReadPowerSection(ReadState& State, const std::string& Line);
// Reads the keys of one power source from a characteristics line, with its
// failures described; the keys carry Prefix ("L", "AlterL", "H", "AlterH" or
// none).
void ReadPowerSourceKeys(const KeyLine& L, const std::string& Prefix, TPowerSource& Source);

// The keys a section line may carry, as the reader's tables and its code
// read them: the catalogue behind the linter's key warnings and the file
// reference. Prefixed power-source keys ("LMaxVoltage=") carry their
// unprefixed name in BaseKey.
struct CatalogueKey {
    std::string Key;
    std::string BaseKey;
    Conv Kind = Conv::OptionalReal;
    const char* Meaning = "";
    const KeywordSet* Words = nullptr;  // the names of an enumerated key
};
struct CatalogueSection {
    std::string Marker;
    std::vector<CatalogueKey> Keys;
};
// Every section marker, in the order the reader tests them.
const std::vector<CatalogueSection>& SectionCatalogue();
// chk_power.cpp: the keys of "Light:", "Clima:" and "Power:".
std::vector<CatalogueKey> PowerSectionKeys(const std::string& Marker);
// The names of engine, power source and power kinds.
const KeywordSet& EngineTypeWords();

// chk_tables.cpp: the rows read straight from the file after their line.
void ReadBrakePositionTable(ReadState& State);
void ReadMotorParamTable(ReadState& State);
void ReadResistorList(ReadState& State);

}  // namespace chk

}  // namespace tormola
