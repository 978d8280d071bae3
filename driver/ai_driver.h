// TController: the automatic driver of one vehicle (and, through the control
// couplings, of its train): its order programme, the orders it takes from
// the vehicle's command slot, its driving rules and its own log.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "mctools.h"
#include "mover.h"
#include "mtable.h"

namespace tormola {

// Order codes of the order table.
enum TOrders : std::uint8_t {
    Wait_for_orders = 0,
    Prepare_engine = 1,
    Shunt = 2,
    Change_direction = 3,
    Obey_train = 4,
    Release_engine = 5,
    Restart_orders = 6,
};

constexpr int MaxOrders = 16;  // order table entries 0..16

// The far end when measuring the distance to the point of the next limit.
inline constexpr TDimensions UnitDimensions{1.0, 1.0, 1.0};

// Moves the vehicle's reverser one step towards Direction (-1 or 1): the
// direction when the control acted, 0 when it refused; any other Direction
// is returned unchanged.
std::int32_t SetReverser(std::int32_t Direction, TMoverParameters& Vehicle);

// Receives the texts that the window would show in a message box: the
// input/output errors of the logs, the conversion error of Edit1. The one
// message-sink type of the bench and the driver; may be empty.
using TMessageSink = std::function<void(const std::string& Text)>;

class TController {
public:
    TLocation Loc;
    std::uint8_t Temper = 0;
    double ReactionTime = 0.0;   // s
    double LogTimer = 0.0;       // s
    double ElapsedTime = 0.0;    // s
    double LogInterval = 0.0;    // s
    double ReactionTimer = 0.0;  // s
    bool AutoDriveOn = false;
    TMoverParameters* Vehicle = nullptr;      // not owned
    TTrainParameters* TrainParams = nullptr;  // not owned
    double AccPreferred = 0.0;                // m/s2
    double AccDesired = 0.0;                  // m/s2
    double VelDesired = 0.0;                  // km/h
    double VelActual = 0.0;                   // km/h; negative = no limit
    double VelNext = 0.0;                     // km/h; negative = none
    double ProximityDist = 0.0;               // m
    TLocation PointLocation;
    std::array<std::uint8_t, MaxOrders + 1> OrderTable{};
    std::uint8_t OrderIndex = 0;
    TTextWriter LogFile;
    std::string Name;
    std::int32_t DirectionWanted = 0;
    std::int32_t DirectionOrder = 0;
    std::int32_t TroubleCount = 0;

    // Where input/output errors of the log are reported.
    TMessageSink MessageSink;
    // The driver's log is written (off by default; the bench sets it), in
    // LogFolder (empty for the current directory).
    bool LogEnabled = false;
    std::string LogFolder;
    // Where the driver says what it does about trouble it cannot drive
    // through (a protection trip, giving up after repeated trips); may be
    // empty.
    TMessageSink NoteSink;

    // -- set-up and log --
    void Init(const TLocation& LocInitial, const TLocation& RotInitial, bool AI,
              TMoverParameters* NewVehicle, TTrainParameters* NewTrainParams,
              std::uint8_t InitialTemper);
    void CloseLog();

    // -- orders --
    void PutOrder(std::uint8_t NewOrder);
    void AdvanceOrder();
    void RewindOrders();
    std::uint8_t CurrentOrder() const;
    void SetVelocity(double NewVel, double NewVelNext);
    bool TakeOrder();

    // -- driving --
    // One tick: the log line when due, then, while driving, a reaction once
    // the reaction time is over. False when the driver did not drive this
    // tick: automatic driving off, no vehicle, or the log failed to write.
    bool DriveStep(double dt);
    void SetDriverStyle();
    bool PrepareEngine();
    bool ReleaseEngine();

private:
    // One tick of the log; false when writing failed on this tick.
    bool LogStep(double dt);
    // Reports an input/output error of the log once and stops the log.
    void LogFailure(const std::string& What);
    // The orders 2, 3 and 4 at one reaction.
    void Drive();
    // Counts one fuse reset or wheel slip and calms the driver down.
    void TroubleRule();
    // After a protection trip (the main switch opened, the fuse tripped):
    // true while the driver is busy getting the engine back (the handle to
    // 0, the main switch closed again once its rest time allows), or stands
    // after too many trips; the driving rules that take power then wait.
    bool RecoverFromTrip();
    void Note(const std::string& Text);

    // Trips are counted within this window of driving time.
    static constexpr double TripWindow = 60.0;  // s
    static constexpr std::size_t TripsToStand = 3;
    double DrivingTime = 0.0;                      // s, ticks while driving
    std::array<double, TripsToStand> TripTimes{};  // the latest trips, oldest first
    std::size_t Trips = 0;                         // trips noted so far
    bool Recovering = false;                       // a trip is being dealt with
    bool StandsAfterTrips = false;                 // gave up: stands with the handle at 0

    bool LogBroken = false;  // the log failed and is no longer written

    // Writes one log line of the vehicle's state; FileOk or the error.
    int WriteLogLine(const TMoverParameters& V);
    // The log line as last written, so that its nine leading columns keep
    // their text while their values do not change. It holds every line
    // whose command name fits; a longer one is put together on the heap.
    static constexpr std::size_t LogReals = 9;
    static constexpr std::size_t LogLineMax = 640;
    std::array<char, LogLineMax> LogLine{};
    std::array<TExp23Column, LogReals> LogLineColumns{};
};

}  // namespace tormola
