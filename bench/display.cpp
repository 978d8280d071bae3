// The bench's display model: the widgets of the window with their form
// captions and initial states, the display fields the front ends show, and
// the formatting of the texts the tick writes.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "unit1.h"

namespace tormola {

namespace {

// One row of the window's design. These are starting values only: ResetWidgets copies them into
// the live TWidgetState, and later changes never come back to the table.
struct TWidgetDesign {
    TWidgetId Id;
    const char* Name;
    const char* Caption;  // what the widget shows until it is first written
    bool Enabled;
    bool Visible;
};

// The window as the form designs it. Start, V=30, AI and Autorelay wait for
// Load and Start; start-up switches the timer off until Start. Label41
// ("Sand on") keeps the form's visible state until the first tick shows it
// exactly while sanding is on. OpenDialog1's caption is the dialog's filter.
constexpr TWidgetDesign WidgetTable[] = {
    {TWidgetId::Button1, "Button1", "Load", true, true},
    {TWidgetId::Button2, "Button2", "Close", true, true},
    {TWidgetId::BStart, "BStart", "Start", false, true},
    {TWidgetId::Button15, "Button15", "AI", false, true},
    {TWidgetId::Button14, "Button14", "V=30", false, true},
    {TWidgetId::Button3, "Button3", "N+", true, true},
    {TWidgetId::Button4, "Button4", "N-", true, true},
    {TWidgetId::BSInc, "BSInc", "S+", true, true},
    {TWidgetId::BSDec, "BSDec", "S-", true, true},
    {TWidgetId::Button9, "Button9", "A+", true, true},
    {TWidgetId::Button10, "Button10", "A-", true, true},
    {TWidgetId::BMains, "BMains", "Mains", true, true},
    {TWidgetId::Button11, "Button11", "F", true, true},
    {TWidgetId::Button5, "Button5", "B+", true, true},
    {TWidgetId::Button6, "Button6", "B-", true, true},
    {TWidgetId::Button7, "Button7", "BA+", true, true},
    {TWidgetId::Button8, "Button8", "BA-", true, true},
    {TWidgetId::Button16, "Button16", "Luz", true, true},
    {TWidgetId::Button12, "Button12", "ASB", true, true},
    {TWidgetId::Button13, "Button13", "Sand", true, true},
    {TWidgetId::GroupBox1, "GroupBox1", "Inne", true, true},
    {TWidgetId::CheckBox1, "CheckBox1", "Autorelay", false, true},
    {TWidgetId::Edit1, "Edit1", "3", true, true},
    {TWidgetId::Panel1, "Panel1", "", true, true},
    {TWidgetId::Label1, "Label1", "TypeName", true, true},
    {TWidgetId::Label49, "Label49", "ilosc pojazdow", true, true},
    {TWidgetId::Label50, "Label50", "Ostatni wagon:", true, true},
    {TWidgetId::Timer1, "Timer1", "", true, true},
    {TWidgetId::OpenDialog1, "OpenDialog1", "Characteristics file|*.chk", true, true},
    {TWidgetId::Label2, "Label2", "Current", true, true},
    {TWidgetId::Label3, "Label3", "Traction", true, true},
    {TWidgetId::Label13, "Label13", "MCP", true, true},
    {TWidgetId::Label18, "Label18", "SCP", true, true},
    {TWidgetId::Label20, "Label20", "MCAP", true, true},
    {TWidgetId::Label21, "Label21", "SCAP", true, true},
    {TWidgetId::Label4, "Label4", "Lokacja x", true, true},
    {TWidgetId::Label5, "Label5", "predkosc", true, true},
    {TWidgetId::Label6, "Label6", "przyspieszenie", true, true},
    {TWidgetId::Label9, "Label9", "sila hamowania", true, true},
    {TWidgetId::Label10, "Label10", "zasilanie", true, true},
    {TWidgetId::Label11, "Label11", "rura", true, true},
    {TWidgetId::Label12, "Label12", "cylindry", true, true},
    {TWidgetId::Label14, "Label14", "BCP", true, true},
    {TWidgetId::Label15, "Label15", "LBP", true, true},
    {TWidgetId::Label16, "Label16", "Amperomierz1", true, true},
    {TWidgetId::Label17, "Label17", "Amperomierz2", true, true},
    {TWidgetId::Label19, "Label19", "Poslizg", true, true},
    {TWidgetId::Label22, "Label22", "Lokacja2 x", true, true},
    {TWidgetId::Label23, "Label23", "predkosc2", true, true},
    {TWidgetId::Label24, "Label24", "Odleglosc", true, true},
    {TWidgetId::Label25, "Label25", "obroty", true, true},
    {TWidgetId::Label28, "Label28", "Lokacja3 x", true, true},
    {TWidgetId::Label29, "Label29", "predkosc3", true, true},
    {TWidgetId::Label30, "Label30", "dpLocalValve", true, true},
    {TWidgetId::Label31, "Label31", "dpBrake", true, true},
    {TWidgetId::Label32, "Label32", "dpMainValve", true, true},
    {TWidgetId::Label33, "Label33", "dpPipe", true, true},
    {TWidgetId::Label34, "Label34", "rura-ost", true, true},
    {TWidgetId::Label35, "Label35", "lokacja4 x", true, true},
    {TWidgetId::Label36, "Label36", "predkosc-ost", true, true},
    {TWidgetId::Label37, "Label37", "Sila na haku I", true, true},
    {TWidgetId::Label38, "Label38", "cylindry-ost", true, true},
    {TWidgetId::Label39, "Label39", "moc silnikow", true, true},
    {TWidgetId::Label40, "Label40", "Energia", true, true},
    {TWidgetId::Label41, "Label41", "Sand on", true, true},
    {TWidgetId::Label42, "Label42", "AccDesired", true, true},
    {TWidgetId::Label43, "Label43", "VelDesired", true, true},
    {TWidgetId::Label44, "Label44", "lokacja-ost", true, true},
    {TWidgetId::Label45, "Label45", "dir", true, true},
    {TWidgetId::Label46, "Label46", "rozkaz", true, true},
    {TWidgetId::Label47, "Label47", "nr", true, true},
    {TWidgetId::Label48, "Label48", "mains", true, true},
    {TWidgetId::Label51, "Label51", "komenda", true, true},
    {TWidgetId::Label52, "Label52", "wartosc", true, true},
    {TWidgetId::lczas, "lczas", "Czas", true, true},
};
// Together with the order check below this proves that each id has exactly one row: a missing,
// doubled or misplaced row stops the build.
static_assert(std::size(WidgetTable) == WidgetCount, "one table row per widget");

// Runs at compile time. Swapping the rows of Button1 and Button2, for example, would put id 1 at
// index 0 and make it false. WidgetNames relies on this order to list names by id.
constexpr bool WidgetTableInOrder()
{
    for (std::size_t I = 0; I < std::size(WidgetTable); ++I)
        if (static_cast<std::size_t>(WidgetTable[I].Id) != I) return false;
    return true;
}
static_assert(WidgetTableInOrder(), "widget table rows in the order of TWidgetId");

// Which part of a widget a display field shows.
enum class TFieldPart : std::uint8_t { Text, Enabled, Checked, Visible };

// Joins a name the front ends ask for to one part of one widget. Field names are not widget names:
// Label41 is a widget, but only Label41.Visible is a field, and Edit1 is read as Edit1.Text.
struct TFieldDesign {
    const char* Name;
    TWidgetId Id;
    TFieldPart Part;
};

// The display fields in the order the front ends list them: texts, then
// states.
constexpr TFieldDesign FieldTable[] = {
    {"Label1", TWidgetId::Label1, TFieldPart::Text},
    {"Label2", TWidgetId::Label2, TFieldPart::Text},
    {"Label3", TWidgetId::Label3, TFieldPart::Text},
    {"Label4", TWidgetId::Label4, TFieldPart::Text},
    {"Label5", TWidgetId::Label5, TFieldPart::Text},
    {"Label6", TWidgetId::Label6, TFieldPart::Text},
    {"Label9", TWidgetId::Label9, TFieldPart::Text},
    {"Label10", TWidgetId::Label10, TFieldPart::Text},
    {"Label11", TWidgetId::Label11, TFieldPart::Text},
    {"Label12", TWidgetId::Label12, TFieldPart::Text},
    {"Label13", TWidgetId::Label13, TFieldPart::Text},
    {"Label14", TWidgetId::Label14, TFieldPart::Text},
    {"Label15", TWidgetId::Label15, TFieldPart::Text},
    {"Label16", TWidgetId::Label16, TFieldPart::Text},
    {"Label17", TWidgetId::Label17, TFieldPart::Text},
    {"Label18", TWidgetId::Label18, TFieldPart::Text},
    {"Label19", TWidgetId::Label19, TFieldPart::Text},
    {"Label20", TWidgetId::Label20, TFieldPart::Text},
    {"Label21", TWidgetId::Label21, TFieldPart::Text},
    {"Label22", TWidgetId::Label22, TFieldPart::Text},
    {"Label23", TWidgetId::Label23, TFieldPart::Text},
    {"Label24", TWidgetId::Label24, TFieldPart::Text},
    {"Label25", TWidgetId::Label25, TFieldPart::Text},
    {"Label28", TWidgetId::Label28, TFieldPart::Text},
    {"Label29", TWidgetId::Label29, TFieldPart::Text},
    {"Label30", TWidgetId::Label30, TFieldPart::Text},
    {"Label31", TWidgetId::Label31, TFieldPart::Text},
    {"Label32", TWidgetId::Label32, TFieldPart::Text},
    {"Label33", TWidgetId::Label33, TFieldPart::Text},
    {"Label34", TWidgetId::Label34, TFieldPart::Text},
    {"Label35", TWidgetId::Label35, TFieldPart::Text},
    {"Label36", TWidgetId::Label36, TFieldPart::Text},
    {"Label37", TWidgetId::Label37, TFieldPart::Text},
    {"Label38", TWidgetId::Label38, TFieldPart::Text},
    {"Label39", TWidgetId::Label39, TFieldPart::Text},
    {"Label40", TWidgetId::Label40, TFieldPart::Text},
    {"Label42", TWidgetId::Label42, TFieldPart::Text},
    {"Label43", TWidgetId::Label43, TFieldPart::Text},
    {"Label44", TWidgetId::Label44, TFieldPart::Text},
    {"Label45", TWidgetId::Label45, TFieldPart::Text},
    {"Label46", TWidgetId::Label46, TFieldPart::Text},
    {"Label47", TWidgetId::Label47, TFieldPart::Text},
    {"Label48", TWidgetId::Label48, TFieldPart::Text},
    {"Label49", TWidgetId::Label49, TFieldPart::Text},
    {"Label50", TWidgetId::Label50, TFieldPart::Text},
    {"Label51", TWidgetId::Label51, TFieldPart::Text},
    {"Label52", TWidgetId::Label52, TFieldPart::Text},
    {"lczas", TWidgetId::lczas, TFieldPart::Text},
    {"Edit1.Text", TWidgetId::Edit1, TFieldPart::Text},
    {"Label41.Visible", TWidgetId::Label41, TFieldPart::Visible},
    {"Button1.Enabled", TWidgetId::Button1, TFieldPart::Enabled},
    {"BStart.Enabled", TWidgetId::BStart, TFieldPart::Enabled},
    {"Button14.Enabled", TWidgetId::Button14, TFieldPart::Enabled},
    {"Button15.Enabled", TWidgetId::Button15, TFieldPart::Enabled},
    {"Edit1.Enabled", TWidgetId::Edit1, TFieldPart::Enabled},
    {"CheckBox1.Enabled", TWidgetId::CheckBox1, TFieldPart::Enabled},
    {"CheckBox1.Checked", TWidgetId::CheckBox1, TFieldPart::Checked},
    {"Timer1.Enabled", TWidgetId::Timer1, TFieldPart::Enabled},
};

// Maps the Name of each row to its row number, for either table. The keys are views, not copies,
// so the rows' names must outlive the index; here they are string literals, which last as long as
// the program.
template <typename TRow>
std::unordered_map<std::string_view, std::size_t> IndexByName(const TRow* Rows, std::size_t Count)
{
    std::unordered_map<std::string_view, std::size_t> Index;
    // emplace keeps the first entry, so with a doubled name the later row could not be found by
    // name.
    for (std::size_t I = 0; I < Count; ++I) Index.emplace(Rows[I].Name, I);
    return Index;
}

// Row of the widget table for a control name; WidgetCount when unknown.
std::size_t WidgetRow(const std::string& Name)
{
    // Built once, on the first lookup, and kept for later calls. The match is exact, including
    // upper and lower case.
    static const auto Index = IndexByName(WidgetTable, std::size(WidgetTable));
    const auto Found = Index.find(Name);
    // Valid rows end at WidgetCount - 1, so WidgetCount itself is free to mean unknown. Callers
    // must test for it before they index the table.
    return Found == Index.end() ? WidgetCount : Found->second;
}

// Row of the field table for a field name; nullptr when unknown.
const TFieldDesign* FieldRow(const std::string& Name)
{
    static const auto Index = IndexByName(FieldTable, std::size(FieldTable));
    const auto Found = Index.find(Name);
    // The pointer leads into the constant table, so a caller may keep it and must not free it.
    return Found == Index.end() ? nullptr : &FieldTable[Found->second];
}

// What a name that is no widget of the window answers.
const TWidgetState NoWidget{"", false, false, false, ""};

}  // namespace

// Puts every widget back to the form's design, dropping captions, check marks and numbers that
// were set but not yet shown.
void TForm1::ResetWidgets()
{
    for (const TWidgetDesign& Design : WidgetTable) {
        TWidgetState& State = WritableWidget(Design.Id);
        // The values go by position: caption, enabled, checked, visible, hint. Three of them are
        // bool, so a changed member order would still compile and mix up the states. Every check
        // mark starts off.
        State = TWidgetState{Design.Caption, Design.Enabled, false, Design.Visible, ""};
        // A number left pending here would replace the form's caption at the next Widget read.
        Pending[static_cast<std::size_t>(Design.Id)] = TPendingText{};
    }
    // Has to follow the loop, which sets every hint to an empty text.
    WritableWidget(TWidgetId::Edit1).Hint = "CouplerFlag";
}

// Writes the caption at once, unlike the number setters below. The text is copied into the
// caption, so the caller's buffer may go away afterwards.
void TForm1::SetText(TWidgetId Id, std::string_view Text)
{
    const auto I = static_cast<std::size_t>(Id);
    Widgets[I].Caption = Text;
    // Cancels a number stored earlier by SetReal or its like; otherwise the next read would format
    // it over this text.
    Pending[I].Format = TTextFormat::Ready;
}

// Stores the number and leaves the formatting to Widget. A label set on ten ticks between two
// reads is formatted once, with the tenth value. Until that read the stored caption is still the
// old one, so code must read it through Widget and not from Widgets directly.
void TForm1::SetReal(TWidgetId Id, double Value, const char* Unit)
{
    TPendingText& P = Pending[static_cast<std::size_t>(Id)];
    P.Format = TTextFormat::Real;
    P.Value = Value;
    P.Unit = Unit;
}

// Value and Unit may still hold what an earlier SetReal left. That does no harm, because Format
// decides which members Widget looks at.
void TForm1::SetInteger(TWidgetId Id, std::int64_t Value)
{
    TPendingText& P = Pending[static_cast<std::size_t>(Id)];
    P.Format = TTextFormat::Integer;
    P.Number = Value;
}

// Uses both numbers: Index names the ammeter in the text and Current is its reading, so an Index
// of 2 gives a caption that begins with I2=.
void TForm1::SetCurrent(TWidgetId Id, std::int64_t Index, double Current)
{
    TPendingText& P = Pending[static_cast<std::size_t>(Id)];
    P.Format = TTextFormat::Current;
    P.Number = Index;
    P.Value = Current;
}

// Takes whole kilowatt-hours; any rounding is up to the caller. The unit is added when the text is
// formatted.
void TForm1::SetEnergy(TWidgetId Id, std::int64_t WholeKWh)
{
    TPendingText& P = Pending[static_cast<std::size_t>(Id)];
    P.Format = TTextFormat::Energy;
    P.Number = WholeKWh;
}

// Every read of a caption has to come through here, since this is where a pending number becomes
// text. Although const, it writes to Widgets and Pending, so reads from several threads need a
// common lock. The reference shows the live widget, not a snapshot: a caller that needs the old
// text after the next change must copy it.
const TWidgetState& TForm1::Widget(TWidgetId Id) const
{
    const auto I = static_cast<std::size_t>(Id);
    // Guards the two arrays against an id made by a cast from a number out of range. The answer is
    // the shared blank state: disabled, unchecked, invisible and without caption.
    if (I >= WidgetCount) return NoWidget;
    TPendingText& P = Pending[I];
    std::string& Caption = Widgets[I].Caption;
    switch (P.Format) {
    case TTextFormat::Ready:
        break;
    case TTextFormat::Real: {
        // Formatted in place: the caption keeps its storage from read to read.
        char Text[RealTextMax];
        Caption.assign(Text, WriteRealStr(Text, P.Value, 0));
        // Nothing is put between number and unit, so a Unit that needs a space must bring it
        // along.
        Caption += P.Unit;
        break;
    }
    case TTextFormat::Integer:
        Caption = std::to_string(P.Number);
        break;
    case TTextFormat::Current:
        // For Number 1 the caption is I1=, then the formatted current, then a space and A.
        Caption = "I" + std::to_string(P.Number) + "=" + RealToStr(P.Value, 0) + " A";
        break;
    case TTextFormat::Energy:
        // The count is narrowed to 32 bits here, so it keeps its value up to 2147483647.
        Caption = IntToStr3(static_cast<std::int32_t>(P.Number)) + " kWh";
        break;
    }
    // Marks the caption as current, so further reads return it without formatting until a setter
    // stores a new number.
    P.Format = TTextFormat::Ready;
    return Widgets[I];
}

// Goes on to the read by id, so a pending number is formatted here too. An unknown name gives the
// blank state and no error; HasWidget tells the two apart.
const TWidgetState& TForm1::Widget(const std::string& ControlName) const
{
    const std::size_t Row = WidgetRow(ControlName);
    if (Row == WidgetCount) return NoWidget;
    return Widget(WidgetTable[Row].Id);
}

bool TForm1::HasWidget(const std::string& ControlName) const
{
    return WidgetRow(ControlName) != WidgetCount;
}

bool TForm1::ControlEnabled(const std::string& ControlName) const
{
    const std::size_t Row = WidgetRow(ControlName);
    // The row is tested first because WidgetTable[WidgetCount] would lie past the end. A control
    // that does not exist thus counts as disabled.
    return Row != WidgetCount && IsEnabled(WidgetTable[Row].Id);
}

// Stands for typing by the user and is therefore subject to the enabled state. SetText has no such
// test, so the bench itself can still write to a disabled box.
void TForm1::SetEdit1Text(const std::string& Text)
{
    // A disabled edit box takes no typing.
    if (IsEnabled(TWidgetId::Edit1)) SetText(TWidgetId::Edit1, Text);
}

bool TForm1::HasField(const std::string& FieldName) const
{
    return FieldRow(FieldName) != nullptr;
}

// Gives a field as text: the caption for a text part, 1 or 0 for a state. Right after
// ResetWidgets, BStart.Enabled gives 0 and Label41.Visible gives 1.
std::string TForm1::FieldText(const std::string& FieldName) const
{
    const TFieldDesign* Field = FieldRow(FieldName);
    // A text field may be empty as well, so a caller that must know whether the name exists should
    // ask HasField.
    if (Field == nullptr) return {};
    // Reading through Widget brings the caption up to date before it is returned.
    const TWidgetState& State = Widget(Field->Id);
    switch (Field->Part) {
    case TFieldPart::Text:
        return State.Caption;
    case TFieldPart::Enabled:
        return State.Enabled ? "1" : "0";
    case TFieldPart::Checked:
        return State.Checked ? "1" : "0";
    case TFieldPart::Visible:
        return State.Visible ? "1" : "0";
    }
    // Reached only if Part holds none of the four named values; a new TFieldPart needs its own
    // case above, or its fields would read as empty.
    return {};
}

// The names in the order of FieldTable, so moving a row there changes the order front ends see.
// The list is built on the first call and the reference stays valid until the program ends.
const std::vector<std::string>& TForm1::FieldNames()
{
    static const std::vector<std::string> Names = [] {
        std::vector<std::string> List;
        for (const TFieldDesign& Field : FieldTable) List.emplace_back(Field.Name);
        return List;
    }();
    return Names;
}

// The names in table order, which the checks above tie to TWidgetId: the entry at position 0 is
// Button1, whose id is 0. Like FieldNames, it is built once and shared by all callers.
const std::vector<std::string>& TForm1::WidgetNames()
{
    static const std::vector<std::string> Names = [] {
        std::vector<std::string> List;
        for (const TWidgetDesign& Design : WidgetTable) List.emplace_back(Design.Name);
        return List;
    }();
    return Names;
}

}  // namespace tormola
