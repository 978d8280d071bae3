// The console's directives for readable output and discovery: `echo`,
// `help`, `quantities`, quantities in `show`, the `track` settings, and the
// words of a failed Load.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "chk_lint.h"
#include "envelope.h"
#include "quantities.h"
#include "script_runner.h"
#include "unit1.h"

namespace tormola {

namespace {

// A value for a person: Decimals fixed decimals, or (Decimals < 0) six
// significant digits; then the unit, unless the quantity has none.
std::string ValueText(double Value, int Decimals, const std::string& Unit)
{
    char Buffer[64];
    // std::to_chars ignores the locale, so the decimal point stays a point on every machine.
    const auto Result = Decimals < 0 ? std::to_chars(Buffer, Buffer + sizeof Buffer, Value,
                                                     std::chars_format::general, 6)
                                     : std::to_chars(Buffer, Buffer + sizeof Buffer, Value,
                                                     std::chars_format::fixed, Decimals);
    // to_chars writes no closing zero, so the text is cut at Result.ptr.
    std::string Text(Buffer, Result.ptr);
    // No "-0.0" for a value that rounds to zero.
    if (Text.front() == '-' && Text.find_first_not_of("-0.") == std::string::npos) Text.erase(0, 1);
    // "-" is the registry's mark for no unit. TrackError passes it for the lower bound of a range,
    // so that the unit stands only once, after the upper bound.
    if (Unit != "-") Text += " " + Unit;
    return Text;
}

// A name that can only mean a quantity: a vehicle or the driver before a
// dot, or a quantity of the bench.
bool LooksLikeQuantity(const std::string& Name)
{
    // Works on the form of the name only and does not resolve it, so "99.Foo" passes. NameError
    // uses the answer to choose between the resolver's message and a plain "unknown field".
    const std::size_t Dot = Name.find('.');
    if (Dot == std::string::npos) {
        // Without a dot only an exact, case-sensitive name of a bench quantity counts; a misspelt
        // one is reported as an unknown field.
        for (const TQuantityDef& Def : QuantityDefs(TQuantityScope::Bench))
            if (Name == Def.Name) return true;
        return false;
    }
    // The head ends at the first dot: "12.SpeedKmh" gives "12", which is all digits and so a
    // vehicle number.
    const std::string Head = Name.substr(0, Dot);
    // std::all_of is true for an empty range, so without the test for an empty head a name such as
    // ".Foo" would pass as a vehicle.
    return Head == "driver" || Head == "last" ||
           (!Head.empty() &&
            std::all_of(Head.begin(), Head.end(), [](unsigned char C) { return std::isdigit(C); }));
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can have.
char Lower(char C)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

// Case-insensitive match of a pattern with * (any text) and ? (one
// character); a pattern without either matches any name containing it.
bool Matches(const std::string& Pattern, const std::string& Name)
{
    // Without a wildcard the pattern may stand anywhere in the name: "speed" finds "N.SpeedKmh".
    // With one, the pattern must cover the whole name, so "speed*" does not find "N.SpeedKmh" but
    // does find the bare "SpeedKmh".
    if (Pattern.find_first_of("*?") == std::string::npos) {
        std::string P = Pattern;
        std::string N = Name;
        std::transform(P.begin(), P.end(), P.begin(), Lower);
        std::transform(N.begin(), N.end(), N.begin(), Lower);
        return N.find(P) != std::string::npos;
    }
    // Iterative wildcard match with one backtracking point per star.
    std::size_t P = 0, N = 0, Star = std::string::npos, Mark = 0;
    // "*ab" against "aab": the star first takes nothing, "a" matches, then "b" fails on the second
    // "a". The star takes one character more, the match starts again at the second "a", and "ab"
    // fits the end.
    while (N < Name.size()) {
        if (P < Pattern.size() && (Pattern[P] == '?' || Lower(Pattern[P]) == Lower(Name[N]))) {
            ++P;
            ++N;
        } else if (P < Pattern.size() && Pattern[P] == '*') {
            // Star remembers where to come back to and Mark how far the star's text reaches, at
            // first not at all. A later star overwrites both, since going back to the latest one
            // is enough.
            Star = P++;
            Mark = N;
        } else if (Star != std::string::npos) {
            // A mismatch after a star: the star takes one more character and the rest of the
            // pattern is tried again from there. Mark only grows, so the loop ends.
            P = Star + 1;
            N = ++Mark;
        } else {
            return false;
        }
    }
    while (P < Pattern.size() && Pattern[P] == '*') ++P;
    // The name is used up here. Trailing stars may match nothing, but any other character left in
    // the pattern means no match.
    return P == Pattern.size();
}

// Gives LoadFailure a word for the coupler type of a vehicle; a number beyond the table gives
// "unknown" instead of a read past its end.
const char* CouplerTypeName(std::uint8_t CType)
{
    // The position in the table is the numeric value of CType, so the order must not change: 4
    // gives "Screw", 5 "Automatic".
    constexpr const char* Names[] = {"none", "Articulated", "Bare", "Chain", "Screw", "Automatic"};
    return CType < std::size(Names) ? Names[CType] : "unknown";
}

}  // namespace

// The directives as `help` lists them; every directive of the verb table
// has its line (the tests see to it).
const std::vector<TScriptRunner::THelpLine>& TScriptRunner::HelpLines()
{
    // Built at the first call and kept for the whole program, so the returned reference stays
    // valid.
    static const std::vector<THelpLine> Lines = {
        {"edit1 TEXT",
         "sets the coupling type box: 1 mechanical, 2 brake pipe, 4 control line (7 all)"},
        {"load [FILE]",
         "presses Load with FILE chosen; without FILE the dialog keeps its last file"},
        {"track SETTING VALUE",
         "before start: voltage V, resistance ohm, gradient per mille, gauge m, friction, "
         "speedlimit km/h"},
        {"model as-written",
         "before start: the model exactly as first written, every mend of the bench off"},
        {"start", "presses Start"},
        {"press CAPTION [N]",
         "presses a button (N times): N+ N- S+ S- A+ A- Mains F B+ B- BA+ BA- Luz ASB Sand V=30 AI"},
        {"autorelay", "clicks the Autorelay check box"},
        {"tick [N]", "runs N ticks of 20 ms (default 1)"},
        {"tick until NAME OP NUMBER [max N] [or note]",
         "ticks until a quantity or field compares so (OP < <= == != >= >); max 30000 ticks, "
         "then a script error, or with or note a note"},
        {"show [NAME ...]",
         "prints display fields (every one without NAME) or quantities with their units"},
        {"echo TEXT",
         "prints TEXT; {QUANTITY} or {QUANTITY:D} becomes its value (D decimals), {FIELD} its text"},
        {"quantities [PATTERN]",
         "lists the quantities for show, echo and trace, with units and meanings"},
        {"trace FILE [every N] QUANTITY ...",
         "from the next tick on, one CSV row per tick (or every N-th)"},
        {"forces [FILE]", "the in-train force report, printed or written to FILE as CSV"},
        {"result NAME QUANTITY [minus EARLIER]",
         "one figure of the run (the quantity now, less an earlier result) for results.csv"},
        {"driverlog on|off", "switches the automatic driver's own log; on only before start"},
        {"failures on|off", "off: random failures never happen"},
        {"post VEHICLE NAME [V1 [V2 [X Y Z]]]",
         "posts a command into a vehicle (0 is the locomotive)"},
        {"close", "presses Close; no line may follow"},
        {"help", "lists the directives"},
    };
    return Lines;
}

namespace {

// The pieces of an echo text: literal text, and {NAME} or {NAME:D}.
struct TEchoPiece {
    std::string Text;  // literal text, or the name
    // False for literal text, which is copied to the output without a lookup.
    bool Named = false;
    int Decimals = -1;  // -1: six significant digits
    // Kept in the piece, not reported at once, because the splitting itself cannot fail. EchoError
    // turns it into a syntax error.
    std::string Error;  // of a malformed {...}
};

// Both the check (EchoError) and the output (Echo) split the text here, so they cannot disagree on
// what a brace means. "v={0.SpeedKmh:1}!" gives the literal "v=", the name "0.SpeedKmh" with one
// decimal, and the literal "!".
std::vector<TEchoPiece> EchoPieces(const std::string& Text)
{
    std::vector<TEchoPiece> Pieces;
    std::size_t I = 0;
    while (I < Text.size()) {
        const std::size_t Open = Text.find('{', I);
        // Without an opening brace Close becomes npos as well, so the one test below covers plain
        // text and an unclosed brace alike.
        const std::size_t Close = Open == std::string::npos ? Open : Text.find('}', Open);
        // A brace without its closing one is text.
        if (Close == std::string::npos) {
            Pieces.push_back({Text.substr(I), false, -1, {}});
            break;
        }
        // No empty literal is made between adjacent names: "{A}{B}" gives two pieces.
        if (Open > I) Pieces.push_back({Text.substr(I, Open - I), false, -1, {}});
        TEchoPiece Named{Text.substr(Open + 1, Close - Open - 1), true, -1, {}};
        // The last colon separates the decimals; whatever stands before it belongs to the name.
        const std::size_t Colon = Named.Text.rfind(':');
        if (Colon != std::string::npos) {
            // Exactly one digit is taken, so {NAME:12} and {NAME:} are both malformed. The message
            // is put together before the erase below, so that it still shows the braces as they
            // were written.
            const std::string Digits = Named.Text.substr(Colon + 1);
            if (Digits.size() == 1 && std::isdigit(static_cast<unsigned char>(Digits[0])))
                Named.Decimals = Digits[0] - '0';
            else
                Named.Error = "malformed decimals \"" + Digits + "\" in {" + Named.Text +
                              "}: give 0 to 9";
            Named.Text.erase(Colon);
        }
        Pieces.push_back(std::move(Named));
        I = Close + 1;
    }
    return Pieces;
}

}  // namespace

// Accepts a display field or a quantity. Fields are looked up first, the same order as in
// NamedText and ConditionValue, so a name means the same when it is checked and when it is read.
TResult NameError(const std::string& Name)
{
    const auto& Fields = TForm1::FieldNames();
    if (std::find(Fields.begin(), Fields.end(), Name) != Fields.end()) return Succeeded();
    // Only a place for the resolver to write to; the check needs the outcome, not the quantity.
    TQuantity Quantity;
    TResult Unknown = ResolveQuantity(Name, Quantity);
    // A TResult is true on success, so this line returns both the success of a known quantity and
    // the resolver's own message for a name shaped like one. Only other names fall through to
    // "unknown field".
    if (Unknown || LooksLikeQuantity(Name)) return Unknown;
    return Failure(TFailure::UnknownName, "unknown field \"" + Name + "\"", Name);
}

// Needs no bench, and stops at the first bad piece, so one error is reported even if the text has
// several.
TResult EchoError(const std::string& Text)
{
    for (const TEchoPiece& Piece : EchoPieces(Text)) {
        if (!Piece.Error.empty()) return Failure(TFailure::Syntax, Piece.Error);
        if (!Piece.Named) continue;
        if (TResult Unknown = NameError(Piece.Text); !Unknown) return Unknown;
    }
    return Succeeded();
}

namespace {

// The names of the track settings, as "a, b or c".
std::string TrackSettingNames()
{
    const auto Settings = TrackSettingSpecs();
    std::string Names;
    for (std::size_t I = 0; I < Settings.size(); ++I) {
        // I + 1 == size marks the last name. With three names the separators are ", " and " or ";
        // with two only " or ".
        if (I > 0) Names += I + 1 == Settings.size() ? " or " : ", ";
        Names += Settings[I].Name;
    }
    return Names;
}

}  // namespace

// Checks the count of words, the name, the number and the range in that order, so each later step
// can rely on the earlier ones. It reads no bench, so whether the setting still comes in time is
// left to Track.
TResult TrackError(const std::vector<std::string>& Args)
{
    if (Args.size() != 2)
        return Failure(TFailure::Syntax, "track takes SETTING VALUE: " + TrackSettingNames());
    const TTrackSettingSpec* Setting = FindTrackSetting(Args[0]);
    if (Setting == nullptr)
        return Failure(TFailure::UnknownName,
                       "unknown track setting \"" + Args[0] + "\": " + TrackSettingNames(),
                       Args[0]);
    const std::string& Text = Args[1];
    char* End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    // strtod stops at the first character it cannot use, so End must reach the end of the text:
    // "12x" is refused. Empty text would pass that test and needs its own. "inf", "nan" and an
    // overflowing "1e999" do parse, and isfinite refuses them.
    if (Text.empty() || End != Text.c_str() + Text.size() || !std::isfinite(Value))
        return Failure(TFailure::Syntax, "malformed number \"" + Text + "\"", Setting->Name);
    // Both bounds are allowed values themselves.
    if (Value < Setting->Lowest || Value > Setting->Highest)
        return Failure(TFailure::OutOfRange,
                       "track " + std::string(Setting->Name) + " " + Text + " is outside " +
                           ValueText(Setting->Lowest, -1, "-") + " to " +
                           ValueText(Setting->Highest, -1, Setting->Unit),
                       Setting->Name);
    return Succeeded();
}

bool TScriptRunner::Echo(const TDirective& D)
{
    // The whole text is checked before any of it is put together, so a bad name further on never
    // leaves half a line in the output.
    if (TResult Error = EchoError(D.Rest); !Error) return Fail(D, std::move(Error));
    std::string Line;
    for (const TEchoPiece& Piece : EchoPieces(D.Rest)) {
        if (!Piece.Named) {
            Line += Piece.Text;
            continue;
        }
        // Decimals has an effect on quantities only; a field comes back as the text it displays.
        // If that text is all blanks, the erase below leaves nothing of it.
        std::string Value = NamedText(Piece.Text, Piece.Decimals);
        // Inside a line a field's right-aligned padding only gets in the way.
        if (Bench.HasField(Piece.Text)) Value.erase(0, Value.find_first_not_of(' '));
        Line += Value;
    }
    Out << Line << '\n';
    Out.flush();
    return true;
}

bool TScriptRunner::Help(const TDirective& D)
{
    if (!NoArguments(D)) return false;
    // The longest usage sets the column where the meanings begin, two blanks after it. If the
    // longest has 40 characters, one of 4 gets 38 blanks.
    std::size_t Width = 0;
    for (const THelpLine& H : HelpLines()) Width = std::max(Width, std::string(H.Usage).size());
    Out << "directives, one a line (# begins a comment):\n";
    for (const THelpLine& H : HelpLines())
        Out << "  " << H.Usage << std::string(Width + 2 - std::string(H.Usage).size(), ' ')
            << H.What << '\n';
    Out << "names for show, echo and trace: `quantities`; the display fields: docs/bench.md\n";
    Out.flush();
    return true;
}

bool TScriptRunner::Quantities(const TDirective& D)
{
    if (D.Args.size() > 1) return Fail(D, TFailure::Syntax, "quantities takes at most one PATTERN");
    // No pattern means "*", which matches every name.
    const std::string Pattern = D.Args.empty() ? "*" : D.Args[0];
    struct TScopeList {
        TQuantityScope Scope;
        const char* Prefix;
    };
    // Vehicle quantities are named with the vehicle in front: N is its
    // number (0 the locomotive) or "last".
    const TScopeList Scopes[] = {{TQuantityScope::Bench, ""},
                                 {TQuantityScope::Driver, "driver."},
                                 {TQuantityScope::Vehicle, "N."}};
    int Listed = 0;
    for (const TScopeList& List : Scopes) {
        for (const TQuantityDef& Def : QuantityDefs(List.Scope)) {
            const std::string Name = List.Prefix + std::string(Def.Name);
            const std::string Bare = Def.Name;
            // The pattern may fit the name with its prefix or without it, so "Speed*" finds
            // "N.SpeedKmh" although the listed name begins with "N.".
            if (!Matches(Pattern, Name) && !Matches(Pattern, Bare)) continue;
            Out << Name << '\t' << Def.Unit << '\t' << QuantityMeaning(List.Scope, Def.Name)
                << '\n';
            ++Listed;
        }
    }
    // A pattern that fits nothing gives a note, and the directive still succeeds.
    if (Listed == 0) Note(D, "no quantity matches \"" + Pattern + "\"");
    Out.flush();
    return true;
}

bool TScriptRunner::Track(const TDirective& D)
{
    if (TResult Error = TrackError(D.Args); !Error) return Fail(D, std::move(Error));
    // TrackError has found this setting and read this number already, so the pointer is not null
    // and strtod takes the whole word.
    const TTrackSettingSpec& Setting = *FindTrackSetting(D.Args[0]);
    // Like a control of the window once Start has fixed the run.
    if (!Bench.SetTrackSetting(Setting, std::strtod(D.Args[1].c_str(), nullptr))) {
        // A refusal for being late is not a script error: it is flagged and noted, and the method
        // still returns true.
        LastRefused = true;
        Note(D, "track settings must come before start; track " + std::string(Setting.Name) +
                    " is unchanged");
    }
    return true;
}

// Never fails: an unknown name or a missing value comes back as a text that says so, which can
// stand in the line in place of the number.
std::string TScriptRunner::NamedText(const std::string& Name, int Decimals) const
{
    if (Bench.HasField(Name)) return Bench.FieldText(Name);
    TQuantity Quantity;
    if (TResult Unknown = ResolveQuantity(Name, Quantity); !Unknown) return Unknown.Message;
    // The value is empty when the quantity's vehicle or driver does not exist now, which a check
    // of the name alone cannot tell.
    const std::optional<double> Value = Quantity.Value(Bench.Train);
    if (!Value)
        return Quantity.Scope == TQuantityScope::Driver ? "none (no driver before start)"
                                                        : "none (no such vehicle)";
    return ValueText(*Value, Decimals, Quantity.Unit);
}

// Slot is the index of the vehicle that failed and must lie within the train. Causes are tried in
// the order a load meets them: reading the file, checking its data, coupling.
std::string TScriptRunner::LoadFailure(int Slot) const
{
    const TMoverParameters& V = *Bench.Train.Vehicles[static_cast<std::size_t>(Slot)];
    const bool Read = V.LoadDiagnostic.EndCode == 0 && V.LoadDiagnostic.Message.empty();
    // A file that was read but whose data was refused is explained here too; LoadFailureSentence
    // learns from Read which of the two it was.
    if (!Read || !LoadRefusals(V).empty()) return LoadFailureSentence(V, Read);
    // Read and checked: the coupling to the vehicle ahead failed.
    const TMoverParameters& Ahead = *Bench.Train.Vehicles[static_cast<std::size_t>(Slot - 1)];
    // The front coupler, Couplers[1], of this vehicle meets Couplers[2] of the one ahead. Slot
    // must be at least 1 to get here, as Slot - 1 is used as an index. A vehicle without a coupler
    // gets its own sentence, since the comparison of types below would not point to the gap in its
    // file.
    if (V.Couplers[1].CType == ctNone)
        return "it cannot be coupled mechanically to vehicle " + std::to_string(Slot - 1) +
               ": it has no coupler, its file gives no \"CType=\" (it ends at line " +
               std::to_string(V.LoadDiagnostic.LinesRead) + " without a \"BuffCoupl.\" line)";
    return "it cannot be coupled mechanically to vehicle " + std::to_string(Slot - 1) +
           ": the coupler types are " + CouplerTypeName(Ahead.Couplers[2].CType) + " and " +
           CouplerTypeName(V.Couplers[1].CType) +
           "; a mechanical coupling (bit 1 of edit1) needs the same CType= at both ends";
}

}  // namespace tormola
