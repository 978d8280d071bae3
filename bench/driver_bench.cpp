// The automatic driver on the bench: its set-up at Start, the "V=30" and
// "AI" buttons, its turn in every tick with the test track's speed
// commands, and its display fields.
#include <charconv>
#include <string>

#include "unit1.h"

namespace tormola {

namespace {

constexpr const char* TrainName = "Testowy Express";
constexpr double TrainMaxSpeedKmh = 100.0;
constexpr std::uint8_t BriskTemper = 1;
constexpr const char* SpeedCommand = "SetVelocity";

}  // namespace

void TForm1::SetUpDriver()
{
    Train.TrainParams = std::make_unique<TTrainParameters>();
    Train.TrainParams->Init(TrainName, TrainMaxSpeedKmh);
    Train.Driver = std::make_unique<TController>();
    Train.Driver->LogEnabled = DriverLog;
    Train.Driver->LogFolder = LogFolder;
    // Set before Init, which may already have to report on its log. The
    // driver reports only the input/output errors of its log.
    Train.Driver->MessageSink = [this](const std::string& Text) {
        LogFailed = true;
        Message(Text);
    };
    Train.Driver->Init(Train.Locations[0], Train.Rotations[0], false, Train.Vehicles[0].get(),
                       Train.TrainParams.get(), BriskTemper);
    // What the driver does about a trip is noted with the time of its tick.
    Train.Driver->NoteSink = [this](const std::string& Text) {
        char Buffer[32];
        const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Train.TickTime());
        Note("t=" + std::string(Buffer, Result.ptr) + " s: " + Text);
    };
}

void TForm1::SetDriverLog(bool On)
{
    DriverLog = On;
    if (Train.Driver) Train.Driver->LogEnabled = On;
}

void TForm1::Button14Click()
{
    if (Closed || !Train.Driver || !IsEnabled(TWidgetId::Button14)) return;
    Train.Driver->SetVelocity(30, 120);
}

void TForm1::Button15Click()
{
    if (Closed || !Train.Driver || !IsEnabled(TWidgetId::Button15)) return;
    Train.Driver->AutoDriveOn = !Train.Driver->AutoDriveOn;
    if (Train.Vehicles[0]->Mains) return;
    // Prepare the engine, drive the train, release the engine.
    Train.Driver->PutOrder(Prepare_engine);
    Train.Driver->AdvanceOrder();
    Train.Driver->PutOrder(Obey_train);
    Train.Driver->AdvanceOrder();
    Train.Driver->PutOrder(Release_engine);
    Train.Driver->RewindOrders();
    Train.Driver->SetVelocity(60, 120);
}

void TForm1::DriverTurn(double dt)
{
    // Whether the driver drives is its own decision (AutoDriveOn).
    if (Train.Driver) Train.Driver->DriveStep(dt);
    SpeedCommands();
}

void TForm1::SpeedCommands()
{
    // The test track's signals: 60 km/h from the start, lifted at 500 m; a
    // stop announced between 2985 m and 3005 m for 3600 m; limit 0 from
    // 3600 m on, and a train standing beyond 3430 m on the train order is
    // held.
    TMoverParameters& Loco = *Train.Vehicles[0];
    const TLocation& Here = Train.Locations[0];
    const double X = Here.X;
    CommandLocation = TLocation{500.0, 2.0, 0.0};
    if (-1 < X && X < 5) Loco.PostCommand(SpeedCommand, 60, -1, CommandLocation);
    if (499 < X && X < 505) Loco.PostCommand(SpeedCommand, -1, -1, Here);
    CommandLocation.X = 3600.0;
    if (2985 < X && X < 3005) Loco.PostCommand(SpeedCommand, -1, 0, CommandLocation);
    if (3600 < X && X < 3615) Loco.PostCommand(SpeedCommand, 0, 0, Here);
    if (X > 3430 && Loco.SpeedKmh < 0.01 && Train.Driver &&
        Train.Driver->CurrentOrder() == Obey_train)
        Loco.PostCommand(SpeedCommand, 0, 0, Here);
}

void TForm1::ShowDriverTargets()
{
    if (!Train.Driver) return;
    SetReal(TWidgetId::Label42, Train.Driver->AccDesired, " m/ss");
    SetReal(TWidgetId::Label43, Train.Driver->VelDesired, " km/h");
}

void TForm1::ShowDriverOrders()
{
    if (!Train.Driver) return;
    SetInteger(TWidgetId::Label46, Train.Driver->CurrentOrder());
    SetInteger(TWidgetId::Label47, Train.Driver->OrderIndex);
}

}  // namespace tormola
