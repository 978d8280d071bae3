// The bench object: its state, start-up, Start and Close, and the message
// sink through which the window shows its message boxes.
#include "unit1.h"

#include <string>
#include <utility>

namespace tormola {

namespace {

constexpr const char* BenchLogName = "log.dat";

}  // namespace

TForm1::TForm1(TMessageSink MessageSink) : Sink(std::move(MessageSink))
{
    ResetWidgets();
}

TForm1::~TForm1() = default;

void TForm1::Message(const std::string& Text)
{
    if (Sink) Sink(Text);
}

void TForm1::ReportLogError(const char* What)
{
    LogUsable = false;
    LogFailed = true;
    if (LogErrorReported) return;
    LogErrorReported = true;
    Message(std::string("I/O error: cannot ") + What + " " + BenchLogName);
}

void TForm1::FormCreate()
{
    WritableWidget(TWidgetId::Timer1).Enabled = false;
    // Without a log the bench still runs; the error is shown once. The log
    // is locked while it is open, so that a second bench in the same folder
    // neither empties nor mixes into it.
    const int Created = LogFile.CreateLocked(InFolder(LogFolder, BenchLogName));
    LogUsable = Created == FileOk;
    if (Created == FileLocked) {
        LogInUseBy = LogFile.LockHolder() > 0 ? LogFile.LockHolder() : -1;
        LogUsable = false;
        LogFailed = true;
        LogErrorReported = true;
        Message(std::string(BenchLogName) + " of this folder is in use by another bench (process " +
                (LogInUseBy > 0 ? std::to_string(LogInUseBy) : std::string("unknown")) +
                "); run this one in another folder");
    } else if (!LogUsable) {
        ReportLogError("create");
    }

    Events.clear();
    Train.Reset(Track.Geometry(), Track.Condition(), Track.Supply());
}

bool TForm1::Running() const
{
    return !Closed && IsEnabled(TWidgetId::Timer1);
}

bool TForm1::CanLoad() const
{
    return !Closed && IsEnabled(TWidgetId::Button1);
}

bool TForm1::CanStart() const
{
    return !Closed && IsEnabled(TWidgetId::BStart);
}

void TForm1::SetEventSink(TEventSink NewSink)
{
    EventSink = std::move(NewSink);
}

void TForm1::SetNoteSink(TNoteSink NewSink)
{
    NoteSink = std::move(NewSink);
}

void TForm1::Note(const std::string& Text)
{
    if (NoteSink) NoteSink(Text);
}

std::string TForm1::StartInterlockText() const
{
    if (Closed || Train.VehicleCount < 1 || !StartInterlockHolds(*Train.Vehicles[0])) return {};
    return "start interlock: relay held at 0 until the controller is back on 1";
}

void TForm1::NoteEvents(std::vector<TBenchEvent> NewEvents)
{
    for (TBenchEvent& Event : NewEvents) {
        Events.push_back(std::move(Event));
        if (EventSink) EventSink(Events.back());
    }
}

bool TForm1::SetTrackSetting(const TTrackSettingSpec& Setting, double Value)
{
    if (Closed || Running()) return false;
    Track.*Setting.Field = Value;
    const double Radius = Train.BenchGeometry.Radius;
    Train.BenchGeometry = Track.Geometry();
    Train.BenchGeometry.Radius = Radius;
    Train.BenchCondition = Track.Condition();
    Train.BenchSupply = Track.Supply();
    return true;
}

bool TForm1::SetModelAsWritten(bool AsWritten)
{
    if (Closed || IsEnabled(TWidgetId::Timer1)) return false;
    Mends = AsWritten ? TModelMends::AsWritten() : TModelMends{};
    for (const auto& Vehicle : Train.Vehicles)
        if (Vehicle) Vehicle->Mends = Mends;
    return true;
}

bool TForm1::ModelAsWritten() const
{
    for (const TModelMendSpec& Mend : ModelMendSpecs)
        if (Mends.*Mend.Field) return false;
    return true;
}

void TForm1::BStartClick()
{
    if (!CanStart()) return;
    // From now on the train is fixed. As first written the auxiliary
    // reservoirs start at 0.9 of the pipe's pressure and fill from it, so
    // the pipe sags and a ready train brakes itself for minutes.
    if (Mends.ChargedAtStart) Train.ChargeBrakes();
    WritableWidget(TWidgetId::Button1).Enabled = false;
    WritableWidget(TWidgetId::Edit1).Enabled = false;
    WritableWidget(TWidgetId::Timer1).Enabled = true;
    SetUpDriver();
    WritableWidget(TWidgetId::BStart).Enabled = false;
    WritableWidget(TWidgetId::Button14).Enabled = true;
    WritableWidget(TWidgetId::Button15).Enabled = true;
}

void TForm1::Button2Click()
{
    if (Closed) return;
    // Before Start the log was never written and stays as created.
    if (Running()) {
        WritableWidget(TWidgetId::Timer1).Enabled = false;
        if (LogFile.IsOpen()) {
            const int Result = LogFile.Close();
            if (Result != FileOk) ReportLogError("close");
        }
        LogUsable = false;
    }
    if (Train.Driver) {
        Train.Driver->CloseLog();
        Train.Driver.reset();
    }
    // Every vehicle goes, also one left in its slot by a failed Load.
    for (auto& Vehicle : Train.Vehicles) Vehicle.reset();
    Closed = true;
}

}  // namespace tormola
