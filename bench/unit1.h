// The bench (TForm1): its state, one operation per window event, and the
// display fields the window shows. No widget toolkit here: a front end
// forwards events to these operations and copies the display fields.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "events.h"
#include "mctools.h"
#include "mover.h"
#include "track.h"
#include "train.h"

namespace tormola {

// What a widget shows: a label's caption (or an edit box's text), and the
// enabled, checked and visible states.
struct TWidgetState {
    std::string Caption;
    bool Enabled = true;
    bool Checked = false;
    bool Visible = true;
    std::string Hint;  // shown over the control (Edit1: "CouplerFlag")
};

// Caption of the bench window and title of the application.
inline constexpr const char* FormCaption = "Tormola";
inline constexpr const char* ApplicationTitle = "Tormola TEST";

// Every control and display label of the bench window, named as in the form.
// The display model keeps one TWidgetState per entry, indexed by this enum,
// so that the tick writes its fields without looking names up.
enum class TWidgetId : std::uint8_t {
    // controls
    Button1,
    Button2,
    BStart,
    Button15,
    Button14,
    Button3,
    Button4,
    BSInc,
    BSDec,
    Button9,
    Button10,
    BMains,
    Button11,
    Button5,
    Button6,
    Button7,
    Button8,
    Button16,
    Button12,
    Button13,
    GroupBox1,
    CheckBox1,
    Edit1,
    Panel1,
    Label1,
    Label49,
    Label50,
    Timer1,
    OpenDialog1,
    // display labels of the tick
    Label2,
    Label3,
    Label13,
    Label18,
    Label20,
    Label21,
    Label4,
    Label5,
    Label6,
    Label9,
    Label10,
    Label11,
    Label12,
    Label14,
    Label15,
    Label16,
    Label17,
    Label19,
    Label22,
    Label23,
    Label24,
    Label25,
    Label28,
    Label29,
    Label30,
    Label31,
    Label32,
    Label33,
    Label34,
    Label35,
    Label36,
    Label37,
    Label38,
    Label39,
    Label40,
    Label41,
    Label42,
    Label43,
    Label44,
    Label45,
    Label46,
    Label47,
    Label48,
    Label51,
    Label52,
    lczas,
    Count
};
constexpr std::size_t WidgetCount = static_cast<std::size_t>(TWidgetId::Count);

// A control button of the bench: its caption, its control name and the
// operation it triggers.
class TForm1;
struct TButtonSpec {
    const char* Caption;      // "N+", "Mains", ...
    const char* ControlName;  // "Button3", "BMains", ...
    void (TForm1::*Handler)();
};

class TForm1 {
public:
    // Sets up the widgets as the form designs them; FormCreate (the window's
    // start-up) must run once before any other operation.
    explicit TForm1(TMessageSink Sink = {});
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // -- bench state --
    // The train the Loads build and the timer steps.
    TTrain Train;
    TLocation CommandLocation;
    std::uint8_t CouplerFlag = 0;
    bool LoadOK = false;
    TTextWriter LogFile;
    // File name held by the file-open dialog (the previous choice when the
    // user cancels; empty before any choice).
    std::string OpenDialogFileName;
    bool Closed = false;  // the window has been closed
    // The physical events of the run, in the order they happened.
    std::vector<TBenchEvent> Events;
    // The track and supply that start-up and the settings give the train's
    // records; the defaults are the bench's fixed values.
    TTrackSettings Track;
    // The mends of the model every vehicle of the train gets (all on; every
    // one off for the model as first written).
    TModelMends Mends;
    // An input/output error of log.dat or of the driver's log was reported.
    bool LogFailed = false;
    // log.dat of the working folder was locked by another bench at start-up
    // (its process id, -1 when unknown; 0 when it was not): this bench must
    // not run there.
    long LogInUseBy = 0;
    // The folder log.dat and the driver's log are written to; empty for the
    // current directory. Set before FormCreate, which creates log.dat.
    std::string LogFolder;
    // The driver's log "<Name>.dat" is written from Start on (off by default).
    bool DriverLogOn() const { return DriverLog; }
    void SetDriverLog(bool On);
    // "failures off": no random failure of the model fires.
    void SetRandomFailures(bool On) { Train.Random->FailuresOff = !On; }

    // -- run state --
    // The timer runs: Start has fixed the train, and neither Close nor a
    // divergence has stopped it.
    bool Running() const;
    // A Load would act: before Start, with a free slot, and no Load failed.
    bool CanLoad() const;
    // Start would act: a vehicle is loaded and the run has not started.
    bool CanStart() const;

    // -- one operation per window event --
    void FormCreate();
    void Button1Click();  // Load; the dialog is cancelled and keeps its file name
    // Load with the file-open dialog returning ChosenFile, for a front end
    // without the dialog. The dialog is shown only once Edit1 has been read,
    // so a Load that Edit1 stops leaves the dialog's file name as it was.
    void Button1Click(const std::string& ChosenFile);
    // The file-open dialog of a front end: the file the user chose, or
    // nothing when the dialog was cancelled.
    using TOpenDialog = std::function<std::optional<std::string>()>;
    // Load with the front end's own dialog, shown at the moment the form
    // shows it: after Edit1 has been read, never when Edit1 stops the Load.
    void Button1Click(const TOpenDialog& OpenDialog);
    void BStartClick();        // Start
    void Timer1Timer();        // the tick
    void Button2Click();       // Close
    void Button3Click();       // N+
    void Button4Click();       // N-
    void BSIncClick();         // S+
    void BSDecClick();         // S-
    void Button9Click();       // A+
    void Button10Click();      // A-
    void BMainsClick();        // Mains
    void Button11Click();      // F
    void Button5Click();       // B+
    void Button6Click();       // B-
    void Button7Click();       // BA+
    void Button8Click();       // BA-
    void Button16Click();      // Luz
    void Button12Click();      // ASB
    void Button13MouseDown();  // Sand (on mouse press)
    void CheckBox1Click();     // Autorelay
    void Button14Click();      // V=30
    void Button15Click();      // AI

    // Told of every event as it is added to Events.
    using TEventSink = std::function<void(const TBenchEvent&)>;
    void SetEventSink(TEventSink EventSink);

    // Told of what the bench says about the controls: why a control did
    // nothing, and what the automatic driver does about a protection trip.
    // Each front end shows these notes in its own way (the console on
    // standard error, the window in its status bar, Python as warnings).
    using TNoteSink = std::function<void(const std::string&)>;
    void SetNoteSink(TNoteSink NewSink);
    // The presses of a control of the locomotive that did nothing, counted;
    // while QuietRefusals is set they are not noted (the repeats of one
    // press line that has reached the control's end).
    std::uint64_t Refusals = 0;
    bool QuietRefusals = false;
    // While the start interlock holds the locomotive's relay at row 0 (the
    // controller went beyond 1 during the starting delay): what it is and
    // what ends it; empty otherwise.
    std::string StartInterlockText() const;

    // Changes one setting of the track and the records it fills; refused
    // (false) once Start has fixed the run.
    bool SetTrackSetting(const TTrackSettingSpec& Setting, double Value);

    // The model as first written (every mend off) or as the bench mends it
    // (every mend on), for the bench and every vehicle loaded so far; the
    // vehicles loaded later take it at their Load. Refused (false) once
    // Start has fixed the run.
    bool SetModelAsWritten(bool AsWritten);
    // Whether every mend of the model is off.
    bool ModelAsWritten() const;

    // The control buttons by caption, in the order of the window.
    static const std::vector<TButtonSpec>& Buttons();

    // -- display model --
    // Text of Edit1 as the user typed it (ignored while Edit1 is disabled).
    void SetEdit1Text(const std::string& Text);
    // Widget by control name ("Label4", "BStart", "Edit1", "Timer1", ...).
    const TWidgetState& Widget(const std::string& ControlName) const;
    bool HasWidget(const std::string& ControlName) const;
    bool ControlEnabled(const std::string& ControlName) const;
    // Display field by its name as the console names it ("Label4",
    // "Edit1.Text", "Timer1.Enabled", "Label41.Visible", ...): the text of a
    // text field, "0" or "1" for a state.
    bool HasField(const std::string& FieldName) const;
    std::string FieldText(const std::string& FieldName) const;
    // Every display field, in the order the console's show lists them.
    static const std::vector<std::string>& FieldNames();
    // Every control and label of the window, in the order of TWidgetId.
    static const std::vector<std::string>& WidgetNames();
    // The widget by its id (what a window front end copies after an event).
    const TWidgetState& Widget(TWidgetId Id) const;

private:
    // A display text written by the tick and put into words only when it is
    // read: the tick stores the numbers, the caption is formatted on demand.
    enum class TTextFormat : std::uint8_t {
        Ready,    // Caption holds the text
        Real,     // RealToStr(Value, 0) + Unit
        Integer,  // decimal Number
        Current,  // "I" + decimal Number + "=" + RealToStr(Value, 0) + " A"
        Energy,   // IntToStr3(Number) + " kWh"
    };
    struct TPendingText {
        TTextFormat Format = TTextFormat::Ready;
        const char* Unit = "";
        double Value = 0.0;
        std::int64_t Number = 0;
    };

    // The state of a widget, for the bench's own operations to change.
    TWidgetState& WritableWidget(TWidgetId Id) { return Widgets[static_cast<std::size_t>(Id)]; }
    bool IsEnabled(TWidgetId Id) const { return Widgets[static_cast<std::size_t>(Id)].Enabled; }
    void SetText(TWidgetId Id, std::string_view Text);
    void SetReal(TWidgetId Id, double Value, const char* Unit);
    void SetInteger(TWidgetId Id, std::int64_t Value);
    void SetCurrent(TWidgetId Id, std::int64_t Index, double Current);
    void SetEnergy(TWidgetId Id, std::int64_t WholeKWh);
    void ResetWidgets();

    TMoverParameters* ControlledLoco();  // the locomotive the buttons act on
    // Load; OpenDialog is shown once Edit1 has been read.
    void LoadVehicle(const TOpenDialog& OpenDialog);
    void Message(const std::string& Text);
    // Reports an input/output error of log.dat once and stops the log.
    void ReportLogError(const char* What);
    void SetUpDriver();
    void DriverTurn(double dt);
    void SpeedCommands();
    void ShowTick(double dt);
    // The force of a coupler [N] that the display and the log show.
    double ShownCouplerForce(int Vehicle, int Coupler) const;
    void ShowDriverTargets();  // Label42, Label43
    void ShowDriverOrders();   // Label46, Label47
    void WriteLogLine();
    // The train diverged: the run stops at the last finite tick, with one
    // message saying when, where, what and the likely cause.
    void StopDivergedRun();
    // The warnings of a Load that couples vehicle n to the one before it.
    void WarnUnstableCoupling(int n);
    void NoteEvents(std::vector<TBenchEvent> NewEvents);

    // A control of the locomotive that did nothing: the note saying why.
    void ExplainRefusal(const char* Caption, const std::string& Why);
    void Note(const std::string& Text);

    TMessageSink Sink;
    TEventSink EventSink;
    bool DriverLog = false;
    TNoteSink NoteSink;
    mutable std::array<TWidgetState, WidgetCount> Widgets;
    mutable std::array<TPendingText, WidgetCount> Pending{};
    // The last line of log.dat, kept so that a column whose value has not
    // changed keeps its text: five columns of 23 characters, each followed by
    // a blank, and one more blank (the writer ends the line).
    static constexpr std::size_t LogColumns = 5;
    static constexpr std::size_t LogLineLength = LogColumns * (Exp23Width + 1) + 1;
    std::array<char, LogLineLength> LogLine{};
    std::array<TExp23Column, LogColumns> LogLineColumns{};
    bool LogUsable = false;         // log.dat is open and has not failed
    bool LogErrorReported = false;  // an input/output error of log.dat was shown
};

}  // namespace tormola
