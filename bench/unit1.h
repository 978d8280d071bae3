// The bench (TForm1): its state, one operation per window event, and the
// display fields the window shows. No widget toolkit here: a front end
// forwards events to these operations and copies the display fields.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai_driver.h"
#include "forces.h"
#include "mctools.h"
#include "mover.h"
#include "mtable.h"

constexpr int MaxVehicles = 31;  // Vehicles[0..30]

// What a widget shows: a label's caption (or an edit box's text), and the
// enabled, checked and visible states.
struct TWidgetState {
    std::string Caption;
    bool Enabled = true;
    bool Checked = false;
    bool Visible = true;
};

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
    // Messages the window would show in a message box (conversion error of
    // Edit1, input/output errors of the logs).
    using TMessageSink = std::function<void(const std::string&)>;

    explicit TForm1(TMessageSink Sink = {});
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // -- bench state --
    std::array<std::unique_ptr<TMoverParameters>, MaxVehicles> Vehicles;
    int VehicleCount = 0;
    std::array<TLocation, MaxVehicles> Locations{};
    std::array<TLocation, MaxVehicles> Rotations{};
    TLocation CommandLocation;
    std::uint8_t CouplerFlag = 0;
    bool LoadOK = false;
    TTrackGeometry BenchGeometry;
    TTrackCondition BenchCondition;
    TSupply BenchSupply;
    double SimTime = 0.0;  // s
    double Energy = 0.0;   // kWh
    TTextWriter LogFile;
    std::unique_ptr<TController> Driver;
    std::unique_ptr<TTrainParameters> TrainParams;
    int TimerIntervalMs = 20;  // Timer1.Interval
    // File name held by the file-open dialog (the previous choice when the
    // user cancels; empty before any choice).
    std::string OpenDialogFileName;
    bool Closed = false;  // the window has been closed
    // Coupler forces [vehicle][coupler 1..2] as this tick's force pass
    // computed them (the motion pass clears the couplers' own Force, so the
    // display and the log read these).
    std::array<std::array<double, 3>, MaxVehicles> PassForces{};
    // Coupler gaps [vehicle][coupler 1..2] of this tick's force pass.
    std::array<std::array<double, 3>, MaxVehicles> PassGaps{};
    TInTrainForces InTrainForces;

    // -- one operation per window event --
    void FormCreate();
    void Button1Click();  // Load
    void BStartClick();   // Start
    void Timer1Timer();   // the tick
    void Button2Click();  // Close
    void Button3Click();  // N+
    void Button4Click();  // N-
    void BSIncClick();    // S+
    void BSDecClick();    // S-
    void Button9Click();  // A+
    void Button10Click(); // A-
    void BMainsClick();   // Mains
    void Button11Click(); // F
    void Button5Click();  // B+
    void Button6Click();  // B-
    void Button7Click();  // BA+
    void Button8Click();  // BA-
    void Button16Click(); // Luz
    void Button12Click(); // ASB
    void Button13MouseDown();  // Sand (on mouse press)
    void CheckBox1Click();     // Autorelay
    void Button14Click();      // V=30
    void Button15Click();      // AI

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

private:
    TWidgetState& W(const std::string& ControlName);
    void Message(const std::string& Text);
    void WriteLogLine();

    TMessageSink Sink;
    std::vector<std::pair<std::string, TWidgetState>> Widgets;
    bool LogWriteFailed = false;
};
