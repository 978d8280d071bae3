// Warnings about the words of section lines: keys the section does not
// have, names an enumerated key does not know, optional numbers the reader
// quietly takes as 0, and keys the reader skips for this vehicle.
#include <algorithm>
#include <cctype>

#include "chk_sections.h"
#include "chk_warnings.h"

namespace tormola {

using namespace chk_lint;

namespace {

// Looks a marker up by exact text and returns null when the catalogue has no such section. The
// pointer reaches into the table SectionCatalogue() hands out, so that table has to outlive every
// use of the result, and of the entries FindKey takes from it.
const std::vector<chk::CatalogueKey>* SectionKeysOf(const std::string& Marker)
{
    for (const chk::CatalogueSection& Section : chk::SectionCatalogue())
        if (Section.Marker == Marker) return &Section.Keys;
    return nullptr;
}

// The key of the line's sections that Key names, or nothing.
const chk::CatalogueKey* FindKey(const std::vector<std::string>& Markers, const std::string& Key)
{
    // A line can carry several markers, so the key is tried against each of their sections in
    // turn. If two of them have the key, the section named first in Markers wins. A marker without
    // a catalogue section is passed over.
    for (const std::string& Marker : Markers)
        if (const auto* Keys = SectionKeysOf(Marker))
            for (const chk::CatalogueKey& K : *Keys)
                if (K.Key == Key) return &K;
    return nullptr;
}

// Matches a marker anywhere inside the word, so a word with further characters glued to its marker
// still counts. UnknownKeys uses this to keep a section's own marker from being reported as a key.
bool CarriesMarker(const std::string& Word, const std::vector<std::string>& Markers)
{
    return std::any_of(Markers.begin(), Markers.end(),
                       [&](const std::string& M) { return Word.find(M) != std::string::npos; });
}

std::string Named(const chk::CatalogueKey& K)
{
    return Quoted(K.Key) + " (" + K.Meaning + ")";
}

// What to write instead of an unknown key: the section it belongs to, a key
// of this line that means what the word says, or a near spelling.
std::string FixForUnknownKey(const std::string& Key, const std::vector<std::string>& Markers)
{
    // An exact match is sought in the whole catalogue first. UnknownKeys calls this only after
    // FindKey has failed for the line's own sections, so a hit here is a key that stands under the
    // wrong marker.
    for (const chk::CatalogueSection& Section : chk::SectionCatalogue())
        for (const chk::CatalogueKey& K : Section.Keys)
            if (K.Key == Key)
                return "move it to the " + Quoted(Section.Marker) + " line, where it belongs";
    // Drops the last character, the equals sign, so that the bare word can be compared with the
    // start of a meaning.
    const std::string Typed = Lowered(Key.substr(0, Key.size() - 1));
    const chk::CatalogueKey* Best = nullptr;
    // Starting at 3 with a strict comparison admits only spellings one or two edits away. "Vmx="
    // is one edit from "Vmax=" and would be suggested; a key three edits away would not.
    std::size_t BestDistance = 3;
    for (const std::string& Marker : Markers) {
        for (const chk::CatalogueKey& K : *SectionKeysOf(Marker)) {
            const std::string Meaning = Lowered(K.Meaning);
            // A word that begins a key's meaning settles the matter at once, even if an earlier
            // key was already close in spelling: "Mass=" fits a meaning such as "mass in kg".
            // Words under three letters are left out, since one or two letters would begin too
            // many meanings by chance.
            if (Typed.size() >= 3 && Meaning.rfind(Typed, 0) == 0) return "write " + Named(K);
            const std::size_t Distance = EditDistanceIgnoringCase(Key, K.Key);
            // On equal distances the earlier key stays, so the suggestion follows the order of
            // Markers and then that of the catalogue.
            if (Distance < BestDistance) {
                Best = &K;
                BestDistance = Distance;
            }
        }
    }
    if (Best != nullptr) return "write " + Named(*Best) + " if that is meant";
    return "remove it; docs/vehicle-files.md lists the keys of each section";
}

}  // namespace

// Splits each section line into words and reports those whose key FindKey cannot place in any
// section of that line. The message names only the line's first marker, although all of them were
// searched.
void UnknownKeys(const TLintInput& Input, TFindings& Findings)
{
    for (const TChkLine& Line : Input.File.Lines()) {
        if (IsComment(Line)) continue;
        const std::vector<std::string> Markers = MarkersOf(Line);
        // A line without a marker belongs to no section here, so there is no key list to hold its
        // words against.
        if (Markers.empty()) continue;
        for (const TWord& Word : WordsOf(Line)) {
            const std::string Key = KeyOf(Word.Text);
            // The order matters for the message, not only for speed: words without a key and words
            // that hold the marker are dropped before the catalogue is asked, so only a real key
            // can be called unknown.
            if (Key.empty() || CarriesMarker(Word.Text, Markers) || FindKey(Markers, Key)) continue;
            Findings.push_back({"", Input.File.EditorLineAt(Word.Offset), Key,
                                Quoted(Key) + " is not a key of the " + Quoted(Markers.front()) +
                                    " line; the reader ignores " + Quoted(Word.Text),
                                FixForUnknownKey(Key, Markers)});
        }
    }
}

namespace {

// What the reader makes of a text that is none of an enumerated key's names.
std::string TakenAs(const chk::KeywordSet& Words)
{
    // Tested before the fallback value, because with KeepOtherwise set the text changes nothing
    // and naming a substitute would mislead the user.
    if (Words.KeepOtherwise) return "it is ignored";
    // Turns the fallback value back into the name a user would write. If no choice has that value,
    // the last return describes it as 0.
    for (const chk::KeywordChoice& Choice : Words.Choices)
        if (Choice.Value == Words.Otherwise) return std::string("it is taken as ") + Choice.Text;
    return "it is taken as none of them (0)";
}

// True when loading failed on this very key. The load error already tells the user about it, so
// the callers skip the key and avoid a second message for the same word.
bool RefusedAt(const TLintInput& Input, const std::string& Key)
{
    return !Input.Loaded && Input.Vehicle.LoadDiagnostic.Key == Key;
}

// An axle arrangement counts capital letters as powered axles and digits as
// unpowered ones; the apostrophe closes a bogie. Two driven groups without
// an apostrophe between them, a digit 0 or another small letter than "o"
// are most likely slips.
void CheckAxleArrangement(const TLintInput& Input, const TKeyPlace& Place, TFindings& Findings)
{
    const std::string Value = ValueAfterEquals(Place.Word.Text);
    const std::int32_t Line = Input.File.EditorLineAt(Place.Word.Offset);
    // One pass over the value both detects joined groups and builds the corrected text.
    // CapitalsInGroup counts driven groups since the last apostrophe, so "Bo'Bo'" does not get
    // past 1, while "BoBo" reaches 2 and sets Joined.
    int CapitalsInGroup = 0;
    bool Joined = false;
    std::string Suggestion;
    for (const char C : Value) {
        if (C == '\'') CapitalsInGroup = 0;
        if (C >= 'A' && C <= 'Z') {
            if (++CapitalsInGroup > 1) Joined = true;
            // Closes whatever stands before a capital unless an apostrophe already does. The first
            // character gets none, because Suggestion is still empty then.
            if (!Suggestion.empty() && Suggestion.back() != '\'') Suggestion += '\'';
        }
        // A digit 0 after a driven group is meant as the letter o.
        const bool AfterCapital = !Suggestion.empty() && Suggestion.back() >= 'A' &&
                                  Suggestion.back() <= 'Z';
        // Only a 0 right after a capital becomes an o; any other 0 is copied as it stands. "B0B0"
        // thus grows as B, Bo, Bo'B, Bo'Bo, and the closing step below makes it "Bo'Bo'".
        Suggestion += C == '0' && AfterCapital ? 'o' : C;
    }
    if (!Suggestion.empty() && Suggestion.back() != '\'') Suggestion += '\'';
    // Suggestion is built for every value but shown only here, so a value with one driven group
    // gets no advice about apostrophes.
    if (Joined)
        Findings.push_back(
            {"", Line, "Axle=",
             Quoted(Place.Word.Text) +
                 " joins driven groups without an apostrophe "
                 "between them; it counts " +
                 std::to_string(PoweredAxleCount(Value)) + " powered axles, as one rigid frame",
             "close each bogie with an apostrophe: " + Quoted("Axle=" + Suggestion)});
    // A second pass reports the first character that counts no axle and then stops, so a value
    // with several such slips yields one finding from this loop. It can come on top of the
    // joined-groups finding: "B0B0" gets both.
    for (const char C : Value) {
        if (C == '0') {
            Findings.push_back({"", Line, "Axle=",
                                Quoted(Place.Word.Text) + " has a digit 0, which counts no axle",
                                "write the small letter o for individually driven axles (Bo'Bo')"});
            break;
        }
        if (C >= 'a' && C <= 'z' && C != 'o') {
            Findings.push_back({"", Line, "Axle=",
                                Quoted(Place.Word.Text) + " has the small letter " +
                                    std::string(1, C) + ", which counts no axle",
                                "capital letters count powered axles (A 1, B 2, C 3), digits "
                                "unpowered ones, and o marks individually driven axles"});
            break;
        }
    }
}

}  // namespace

// Checks the values of keys that have a fixed list of names, then hands each "Axle=" of the
// "Wheels:" lines to CheckAxleArrangement, which judges it letter by letter instead of by a list.
void UnknownNames(const TLintInput& Input, TFindings& Findings)
{
    for (const TChkLine& Line : Input.File.Lines()) {
        if (IsComment(Line)) continue;
        const std::vector<std::string> Markers = MarkersOf(Line);
        for (const TWord& Word : WordsOf(Line)) {
            const chk::CatalogueKey* K = FindKey(Markers, KeyOf(Word.Text));
            // Passes over words that are no key of this line, keys without a list of names, and
            // the key on which loading already failed.
            if (K == nullptr || K->Words == nullptr || RefusedAt(Input, K->Key)) continue;
            const std::string Value = ValueAfterEquals(Word.Text);
            if (Value.empty() || chk::KeywordLookup(*K->Words, Value)) continue;
            Findings.push_back({"", Input.File.EditorLineAt(Word.Offset), K->Key,
                                Quoted(Word.Text) + " is not a name of " + Quoted(K->Key) + " (" +
                                    K->Meaning + "); " + TakenAs(*K->Words),
                                (K->Words->Choices.size() == 1 ? "write " : "write one of ") +
                                    chk::KeywordList(*K->Words)});
        }
    }
    for (const TKeyPlace& Place : KeyPlaces(Input.File, "Wheels:", "Axle="))
        CheckAxleArrangement(Input, Place, Findings);
}

namespace {

// A whole number in one of the hexadecimal forms the reader also takes
// ("$1F", "x1F", "0x1F"), after blanks and a sign.
bool HexadecimalForm(const std::string& Value)
{
    // Looks only at the prefix, not at the digits after it: "xyz" passes here as well.
    // MalformedNumbers therefore also requires ParseInt32 to succeed before it calls the word
    // hexadecimal.
    std::size_t I = Value.find_first_not_of(' ');
    if (I == std::string::npos) return false;
    if (Value[I] == '-' || Value[I] == '+') ++I;
    // A sign with nothing after it is no number; without this test the next line would look past
    // the last digit position.
    if (I >= Value.size()) return false;
    if (Value[I] == '$' || Value[I] == 'x' || Value[I] == 'X') return true;
    return Value[I] == '0' && I + 1 < Value.size() && (Value[I + 1] == 'x' || Value[I + 1] == 'X');
}

}  // namespace

// Finds the catalogue entry of each word and tests the value by the entry's Kind. Each word yields
// at most one finding: the hexadecimal case ends its turn, and the later cases form one else-if
// chain.
void MalformedNumbers(const TLintInput& Input, TFindings& Findings)
{
    for (const TChkLine& Line : Input.File.Lines()) {
        if (IsComment(Line)) continue;
        const std::vector<std::string> Markers = MarkersOf(Line);
        for (const TWord& Word : WordsOf(Line)) {
            const chk::CatalogueKey* K = FindKey(Markers, KeyOf(Word.Text));
            if (K == nullptr || RefusedAt(Input, K->Key)) continue;
            const std::string Value = ValueAfterEquals(Word.Text);
            if (Value.empty()) continue;
            const std::int32_t At = Input.File.EditorLineAt(Word.Offset);
            double Real = 0.0;
            std::int32_t Whole = 0;
            const bool Integer = K->Kind == chk::Conv::OptionalInt ||
                                 K->Kind == chk::Conv::OptionalByte;
            // A required whole number takes part in the hexadecimal test only. The messages about
            // a quiet 0 are for optional numbers.
            const bool AnyInteger = Integer || K->Kind == chk::Conv::RequiredInt;
            // A whole number the reader takes as hexadecimal: most likely
            // not what was meant by "0x1F" or "x2" in a file of decimals.
            if (AnyInteger && HexadecimalForm(Value) && ParseInt32(Value, Whole) == 0) {
                Findings.push_back({"", At, K->Key,
                                    Quoted(Word.Text) +
                                        " is a hexadecimal number; the reader takes it as " +
                                        std::to_string(Whole),
                                    "write the decimal number (" + std::string(K->Meaning) + ")"});
                // Without this the same word could be reported again below, for instance a byte
                // key whose hexadecimal value is above 255.
                continue;
            }
            // The order of this chain matters. For a byte key the second condition runs ParseInt32
            // and fills Whole; only when that succeeds does the third condition test the range. So
            // 300 is reported as 44 (300 - 256) and -1 as 255, the low 8 bits of each.
            if (K->Kind == chk::Conv::OptionalReal && ParseReal(Value, Real) != 0)
                Findings.push_back(
                    {"", At, K->Key,
                     Quoted(Word.Text) + " is not a number; the reader quietly takes 0",
                     "write a plain number without a unit (" + std::string(K->Meaning) + ")"});
            else if (Integer && ParseInt32(Value, Whole) != 0)
                Findings.push_back(
                    {"", At, K->Key,
                     Quoted(Word.Text) + " is not a whole number; the reader quietly "
                                         "takes 0",
                     "write a whole number without a unit (" + std::string(K->Meaning) + ")"});
            else if (K->Kind == chk::Conv::OptionalByte && (Whole < 0 || Whole > 255))
                Findings.push_back({"", At, K->Key,
                                    Quoted(Word.Text) +
                                        " does not fit in 0..255; the reader keeps "
                                        "its low 8 bits, " +
                                        std::to_string(Whole & 0xFF),
                                    "write a value from 0 to 255"});
        }
    }
}

namespace {

using M = TMoverParameters;

// Keys the reader reads only under a condition of another key: when the
// condition does not hold for this vehicle, what the file gives is skipped.
struct TIgnoredKeys {
    // Keys are searched only on lines of this marker, so the same key under another marker needs a
    // rule of its own.
    const char* Marker;
    std::vector<const char*> Keys;
    // Answers true when the condition fails and the keys are skipped, not when they are read.
    // Being a plain function pointer, it accepts only lambdas without captures.
    bool (*Skipped)(const M& V);
    // IgnoredKeys puts this between the quoted word and ", so this vehicle ignores it", so it has
    // to read on from the word as a predicate and end without a full stop.
    const char* Why;
    const char* Fix;
};

// False for the two joint types whose stiffness keys are skipped; the three coupler rules negate
// it.
bool IsCoupler(std::uint8_t CType)
{
    return CType != ctBare && CType != ctArticulated;
}

// Shared by the three coupler rules, which copy it through its begin and end pointers, so a key
// added here reaches all three.
const char* const CouplerStiffness[] = {
    "kC=", "DmaxC=", "FmaxC=", "kB=", "DmaxB=", "FmaxB=", "beta="};
constexpr const char* RigidJoint =
    "is not read for a Bare or Articulated joint, which carries no force of its own";
constexpr const char* RigidJointFix =
    "remove it, or give the coupler a CType= with a spring (Screw, Chain, Automatic)";

// Each entry stands alone, and several can apply to one line. With MaxBP= at 0 the first "Brake:"
// rule covers BCN= and the second BCR=, BCD= and BCM=; with MaxBP= above 0 and BCN= at 0 only the
// second applies. A key listed under two rules of the same marker would be reported twice when
// both hold.
const TIgnoredKeys IgnoredKeyRules[] = {
    {"Param.",
     {"PWR="},
     [](const M& V) { return V.EngineType == NoEngine; },
     "has no engine to set: without an Engine: line the vehicle has no tractive force",
     "give the vehicle an Engine: line, or remove it"},
    {"Engine:",
     {"Ftmax="},
     [](const M& V) { return V.EngineType != Dumb; },
     "is read only for EngineType=Dumb",
     "remove it; a series-motor drive pulls as its motor table gives"},
    {"Engine:",
     {"Volt=", "Trans=", "WindingRes=", "nmax=", "DynamicBrakeType="},
     [](const M& V) { return V.EngineType != ElectricSeriesMotor; },
     "is read only for EngineType=ElectricSeriesMotor",
     "remove it, or model the series-motor drive"},
    {"Circuit:",
     {"CircuitRes=", "IminLo=", "IminHi=", "ImaxLo=", "ImaxHi="},
     [](const M& V) { return V.EngineType != ElectricSeriesMotor; },
     "has no effect: only a series-motor drive has a motor circuit",
     "remove the Circuit: line"},
    {"Brake:",
     {"BCN="},
     [](const M& V) { return !(V.MaxBP > 0); },
     "is read only when MaxBP= is above 0",
     "give MaxBP= (the cylinder pressure in MPa) for a vehicle with brake cylinders, or remove it"},
    {"Brake:",
     {"BCR=", "BCD=", "BCM="},
     [](const M& V) { return !(V.MaxBP > 0) || V.BCN < 1; },
     "is read only when MaxBP= is above 0 and BCN= at least 1",
     "give MaxBP= and BCN= for a vehicle with brake cylinders, or remove it"},
    {"Cntrl.",
     {"BCPN="},
     [](const M& V) { return V.BrakeSystem == NoBrakeSystem; },
     "is read only with a BrakeSystem= of Pneumatic or ElectroPneumatic",
     "give BrakeSystem= on the Cntrl. line, or remove it"},
    {"Cntrl.",
     {"BDelay1=", "BDelay2=", "BDelay3=", "BDelay4=", "ASB="},
     [](const M& V) { return V.BrakeSystem == NoBrakeSystem || V.BCPN == 0; },
     "is read only with a BrakeSystem= and BCPN= above 0",
     "give BrakeSystem= and BCPN= with the brake position table, or remove it"},
    {"Load:",
     {"MaxLoad=", "LoadQ=", "OverLoadFactor=", "LoadSpeed=", "UnLoadSpeed="},
     [](const M& V) { return V.LoadAccepted.empty(); },
     "is read only when LoadAccepted= names some load",
     "name the loads in LoadAccepted= (coal,gravel), or remove it"},
    {"RList:",
     {"RVentnmax=", "RVentCutOff="},
     [](const M& V) { return V.RVent == 0; },
     "is read only with RVent=Yes or RVent=Automatic",
     "give RVent=, or remove it"},
    {"Power:",
     {"SystemPower="},
     [](const M& V) { return V.EnginePowerSource.SourceType != NotDefined; },
     "is not read: a vehicle with an EnginePower= source feeds its systems from it",
     "remove it"},
    {"BuffCoupl.",
     {std::begin(CouplerStiffness), std::end(CouplerStiffness)},
     [](const M& V) { return !IsCoupler(V.Couplers[1].CType); },
     RigidJoint,
     RigidJointFix},
    {"BuffCoupl1.",
     {std::begin(CouplerStiffness), std::end(CouplerStiffness)},
     [](const M& V) { return !IsCoupler(V.Couplers[1].CType); },
     RigidJoint,
     RigidJointFix},
    {"BuffCoupl2.",
     {std::begin(CouplerStiffness), std::end(CouplerStiffness)},
     [](const M& V) { return !IsCoupler(V.Couplers[2].CType); },
     RigidJoint,
     RigidJointFix},
};

}  // namespace

// Runs the rule table against the loaded vehicle and looks in the file for the keys of the rules
// that hold. Keys the file does not give produce nothing.
void IgnoredKeys(const TLintInput& Input, TFindings& Findings)
{
    // Only a vehicle that has been read says which conditions hold.
    if (!Input.Loaded) return;
    for (const TIgnoredKeys& Rule : IgnoredKeyRules) {
        if (!Rule.Skipped(Input.Vehicle)) continue;
        // Every place where the key stands is reported, so a key written twice gives two findings,
        // each with its own line.
        for (const char* Key : Rule.Keys)
            for (const TKeyPlace& Place : KeyPlaces(Input.File, Rule.Marker, Key))
                Findings.push_back(
                    {"", Input.File.EditorLineAt(Place.Word.Offset), Key,
                     Quoted(Place.Word.Text) + " " + Rule.Why + ", so this vehicle ignores it",
                     Rule.Fix});
    }
}

// A series-motor drive pulls only when PWR= is above 0.1: without it every
// key of its Engine: line is read and none has an effect.
void SeriesMotorsWithoutPower(const TLintInput& Input, TFindings& Findings)
{
    const TMoverParameters& V = Input.Vehicle;
    // Exactly 0.1 still counts as without power. The test does not overlap with the PWR= rule of
    // IgnoredKeys, which applies only to a vehicle without an engine.
    if (!Input.Loaded || V.EngineType != ElectricSeriesMotor || V.PWR > 0.1) return;
    // The finding is filed under PWR= but points at the EngineType= word, since PWR= may be absent
    // from the file and then has no line to show.
    for (const TKeyPlace& Place : KeyPlaces(Input.File, "Engine:", "EngineType="))
        Findings.push_back({"", Input.File.EditorLineAt(Place.Word.Offset), "PWR=",
                            "the series motors of " + Quoted(Place.Word.Text) +
                                " never pull: the tractive force counts only with PWR= above 0.1",
                            "give PWR= (the nominal power in kW) on the Param. line"});
}

}  // namespace tormola
