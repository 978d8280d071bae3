// Power sources of a vehicle: the kinds named in a characteristics file, the
// keys each kind reads, and the "Light:", "Clima:" and "Power:" sections.
#include "chk_sections.h"

namespace tormola {

namespace chk {

namespace {

constexpr KeywordChoice EngineChoices[] = {
    {"Dumb", Dumb},
    {"WheelsDriven", WheelsDriven},
    {"ElectricSeriesMotor", ElectricSeriesMotor},
    {"DieselEngine", DieselEngine},
    {"SteamEngine", SteamEngine},
};
// Another word, or no "GeneratorEngine=" at all, stores NoEngine and raises no error, since
// OtherwiseError stays 0.
constexpr KeywordSet EngineWords{EngineChoices, NoEngine};

constexpr KeywordChoice SourceChoices[] = {
    {"Internal", InternalSource},
    {"Transducer", Transducer},
    {"Generator", Generator},
    {"Accu", Accumulator},
    {"CurrentCollector", CurrentCollector},
    {"PowerCable", PowerCable},
    {"Heater", Heater},
};
// One word list serves two uses: the kind of the source itself, through PowerSourceTypeOf, and the
// "RS=" recharge source of an accumulator. A word outside it gives NotDefined without an error.
constexpr KeywordSet SourceWords{SourceChoices, NotDefined};

constexpr KeywordChoice PowerKindChoices[] = {
    {"BioPower", BioPower},
    {"MechPower", MechPower},
    {"ElectricPower", ElectricPower},
    {"SteamPower", SteamPower},
};
constexpr KeywordSet PowerKindWords{PowerKindChoices, NoPower};

using SourceKey = KeySpec<TPowerSource>;
using P = TPowerSource;

// The keys of each source kind, indexed by TPowerSourceType.
constexpr SourceKey NotDefinedKeys[] = {
    {"PowerType=", &P::PowerType, Conv::Keyword, "kind of power", {}, &PowerKindWords},
};
constexpr SourceKey TransducerKeys[] = {
    {"TransducerInputV=", &P::TransducerInputV, Conv::RequiredReal, "transducer input voltage"},
};
constexpr SourceKey GeneratorKeys[] = {
    {"GeneratorEngine=", &P::GeneratorEngine, Conv::Keyword, "generator engine", {}, &EngineWords},
};
constexpr SourceKey AccuKeys[] = {
    {"Cap=", &P::Cap, Conv::OptionalReal, "capacity"},
    {"RS=", &P::RechargeSource, Conv::Keyword, "recharge source", {}, &SourceWords},
};
// A current collector's keys never take a prefix.
constexpr SourceKey CollectorKeys[] = {
    {"CollectorsNo=", &P::CollectorsNo, Conv::RequiredInt, "number of current collectors"},
    {"MinH=", &P::MinH, Conv::RequiredReal, "lowest collector height in m"},
    {"MaxH=", &P::MaxH, Conv::RequiredReal, "highest collector height in m"},
    {"CSW=", &P::CSW, Conv::RequiredReal, "collector shoe width"},
};
// "PowerTrans=" must be stored before ReadPowerSourceKeys chooses between steam and electric keys,
// so it sits in the cable's own table, which is read first.
constexpr SourceKey CableKeys[] = {
    {"PowerTrans=", &P::PowerTrans, Conv::Keyword, "power carried", {}, &PowerKindWords},
};
constexpr SourceKey SteamKeys[] = {
    {"SteamPress=", &P::SteamPress, Conv::OptionalReal, "steam pressure"},
};
// Every source that draws electric power from somewhere.
constexpr SourceKey SupplyKeys[] = {
    {"MaxVoltage=", &P::MaxVoltage, Conv::RequiredReal, "maximum voltage in V"},
    {"MaxCurrent=", &P::MaxCurrent, Conv::OptionalReal, "maximum current in A"},
    {"IntR=", &P::IntR, Conv::OptionalReal, "internal resistance in ohm"},
};
// Catches a wrong table row at compile time. At run time StoreNumber would silently skip a text
// member given a number, and a Keyword row without Words would dereference a null pointer.
static_assert(AllFit(NotDefinedKeys) && AllFit(TransducerKeys) && AllFit(GeneratorKeys) &&
              AllFit(AccuKeys) && AllFit(CollectorKeys) && AllFit(CableKeys) && AllFit(SteamKeys) &&
              AllFit(SupplyKeys));

// One row of SourceKinds. Keys is a view of a constant table above, not a copy; Prefixed tells
// whether the section's prefix goes in front of those keys.
struct SourceKind {
    std::span<const SourceKey> Keys;
    bool Prefixed;
};

// The row number is the numeric value of the kind, so rows must be added and moved together with
// the enumerators. A kind beyond the last row reads no keys of its own.
const SourceKind SourceKinds[] = {
    {NotDefinedKeys, true},  // NotDefined
    {{}, true},              // Internal
    {TransducerKeys, true},  // Transducer
    {GeneratorKeys, true},   // Generator
    {AccuKeys, true},        // Accumulator
    {CollectorKeys, false},  // CurrentCollector
    {CableKeys, true},       // PowerCable
    {{}, true},              // Heater
};

// A source's own main key ("Light=") and then its alternative ("AlterLight="),
// read only when the main one names a kind.
void ReadSourcePair(const KeyLine& L, const char* MainKey, const std::string& MainPrefix,
                    TPowerSource& Main, const char* AlterKey, const std::string& AlterPrefix,
                    TPowerSource& Alter)
{
    const std::string MainValue = ValueOf(L, MainKey);
    // An absent key and one without a value look the same here. The alternative source is then
    // left as it was, not reset. A word that is present but unknown passes this test, becomes
    // NotDefined and still has its keys read.
    if (MainValue.empty()) {
        Main.SourceType = NotDefined;
        return;
    }
    Main.SourceType = PowerSourceTypeOf(MainValue);
    // Picks its tables by SourceType, so the type has to be stored first. For example,
    // "Light=Accu" with the prefix "L" reads "LCap=" and "LRS=", then "LMaxVoltage=",
    // "LMaxCurrent=" and "LIntR=".
    ReadPowerSourceKeys(L, MainPrefix, Main);
    const std::string AlterValue = ValueOf(L, AlterKey);
    if (AlterValue.empty()) {
        Alter.SourceType = NotDefined;
        return;
    }
    Alter.SourceType = PowerSourceTypeOf(AlterValue);
    ReadPowerSourceKeys(L, AlterPrefix, Alter);
}

}  // namespace

// Reads up to three tables in turn: the keys of the kind, the steam pressure, the electric supply.
// The caller must have set Source.SourceType.
void ReadPowerSourceKeys(const KeyLine& L, const std::string& Prefix, TPowerSource& Source)
{
    if (Source.SourceType < std::size(SourceKinds)) {
        const SourceKind& Kind = SourceKinds[Source.SourceType];
        // The missing prefix concerns this table alone: "Light=CurrentCollector" reads
        // "CollectorsNo=" and "MinH=", but its supply keys below are still "LMaxVoltage=" and so
        // on.
        ReadKeys(L, Source, Kind.Keys, Kind.Prefixed ? Prefix : std::string());
    }
    if (Source.SourceType == PowerCable && Source.PowerTrans == SteamPower)
        ReadKeys(L, Source, std::span<const SourceKey>(SteamKeys), Prefix);
    // Heaters, internal sources and steam cables have no electric supply.
    const bool Steam = Source.SourceType == PowerCable && Source.PowerTrans == SteamPower;
    // NotDefined passes this test too, so a source with an unknown word still needs its
    // "MaxVoltage=", and the read fails when that is absent.
    if (Source.SourceType != Heater && Source.SourceType != InternalSource && !Steam)
        ReadKeys(L, Source, std::span<const SourceKey>(SupplyKeys), Prefix);
}

void ReadLightSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    ReadSourcePair(S.Line(Line), "Light=", "L", V.LightPowerSource, "AlterLight=", "AlterL",
                   V.AlterLightPowerSource);
}

void ReadClimaSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    ReadSourcePair(S.Line(Line), "Heating=", "H", V.HeatingPowerSource, "AlterHeating=", "AlterH",
                   V.AlterHeatingPowerSource);
}

// Both sources of this section read their keys without a prefix, so they would share "MaxVoltage="
// and the rest. The system source is therefore read only when the engine source comes out as
// NotDefined.
void ReadPowerSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    const KeyLine L = S.Line(Line);
    const std::string EngineValue = ValueOf(L, "EnginePower=");
    if (!EngineValue.empty()) {
        V.EnginePowerSource.SourceType = PowerSourceTypeOf(EngineValue);
        ReadPowerSourceKeys(L, "", V.EnginePowerSource);
        if (V.EnginePowerSource.SourceType == Generator &&
            V.EnginePowerSource.GeneratorEngine == WheelsDriven)
            Fail(L, -666, "GeneratorEngine=",
                 "the engine power source is a Generator driven by the wheels "
                 "(\"GeneratorEngine=WheelsDriven\"), which cannot move the vehicle.");
    } else {
        V.EnginePowerSource.SourceType = NotDefined;
    }
    // A vehicle with its own engine supply feeds its systems from it.
    if (V.EnginePowerSource.SourceType != NotDefined) {
        // Any "SystemPower=" on the same line is ignored from here on; only the type is set, and
        // no keys are read for it.
        V.SystemPowerSource.SourceType = InternalSource;
        return;
    }
    const std::string SystemValue = ValueOf(L, "SystemPower=");
    if (!SystemValue.empty()) {
        V.SystemPowerSource.SourceType = PowerSourceTypeOf(SystemValue);
        ReadPowerSourceKeys(L, "", V.SystemPowerSource);
    }
}

// Lets the key catalogue in the section tables offer the same engine words that EngineTypeOf
// accepts. The set has static storage, so a pointer to it stays valid.
const KeywordSet& EngineTypeWords()
{
    return EngineWords;
}

namespace {

template <std::size_t N>
void AppendSourceKeys(std::vector<CatalogueKey>& Keys, const SourceKey (&Table)[N],
                      const std::string& Prefix)
{
    // Records the key both as written in the file and without its prefix: "L" and "Cap=" give
    // "LCap=" and "Cap=".
    for (const auto& K : Table) Keys.push_back({Prefix + K.Key, K.Key, K.Kind, K.Meaning, K.Words});
}

// Every key a source may read, whatever its kind, with Prefix in front.
void AppendSourceKeys(std::vector<CatalogueKey>& Keys, const std::string& Prefix)
{
    AppendSourceKeys(Keys, NotDefinedKeys, Prefix);
    AppendSourceKeys(Keys, TransducerKeys, Prefix);
    AppendSourceKeys(Keys, GeneratorKeys, Prefix);
    AppendSourceKeys(Keys, AccuKeys, Prefix);
    AppendSourceKeys(Keys, CableKeys, Prefix);
    AppendSourceKeys(Keys, SteamKeys, Prefix);
    AppendSourceKeys(Keys, SupplyKeys, Prefix);
}

// The keys and prefixes of one section for the catalogue. The section readers above pass the same
// texts as literals, so a change has to be made in both places.
struct PowerSectionSpec {
    const char* Marker;
    const char* MainKey;
    const char* MainPrefix;
    const char* AlterKey;  // the second source of the line
    const char* AlterPrefix;
};

const PowerSectionSpec PowerSections[] = {
    {"Light:", "Light=", "L", "AlterLight=", "AlterL"},
    {"Clima:", "Heating=", "H", "AlterHeating=", "AlterH"},
    {"Power:", "EnginePower=", "", "SystemPower=", ""},
};

}  // namespace

// Lists the keys whatever kind a file names, and returns an empty list for a marker that is not in
// PowerSections.
std::vector<CatalogueKey> PowerSectionKeys(const std::string& Marker)
{
    std::vector<CatalogueKey> Keys;
    for (const PowerSectionSpec& S : PowerSections) {
        if (Marker != S.Marker) continue;
        Keys.push_back({S.MainKey, S.MainKey, Conv::Keyword, "power source", &SourceWords});
        Keys.push_back(
            {S.AlterKey, S.AlterKey, Conv::Keyword, "second power source", &SourceWords});
        AppendSourceKeys(Keys, S.MainPrefix);
        // Compares the texts, not the pointers. "Power:" has two empty prefixes, so its source
        // keys are listed once instead of twice.
        if (std::string(S.AlterPrefix) != S.MainPrefix) AppendSourceKeys(Keys, S.AlterPrefix);
        // A current collector's keys never take a prefix.
        AppendSourceKeys(Keys, CollectorKeys, "");
    }
    return Keys;
}

}  // namespace chk

// Text outside the list gives NoEngine, which ReadEngineSection answers with failure -13.
TEngineType EngineTypeOf(const std::string& Text)
{
    return static_cast<TEngineType>(chk::KeywordLookup(chk::EngineWords, Text).value_or(NoEngine));
}

TPowerSourceType PowerSourceTypeOf(const std::string& Text)
{
    return static_cast<TPowerSourceType>(
        chk::KeywordLookup(chk::SourceWords, Text).value_or(NotDefined));
}

}  // namespace tormola
