// What the driver does after a protection has tripped while driving: the
// main switch opened by the voltage or overspeed protection, or the fuse.
// As first written the driver only ran the controllers down for a blown
// fuse and reset it, which needs the main switch closed; with the switch
// open it went on taking power that never came, and stood with the handle
// up. The driver now brings the handle back, closes the main switch again
// once its rest time allows (the fuse is then reset by the fuse rule), and
// drives on; after three trips of the main switch within a minute it stands
// with the handle at 0 and says why.
#include <cmath>
#include <string>

#include "ai_driver.h"

namespace tormola {

namespace {

std::string Seconds(double Value)
{
    return std::to_string(static_cast<long long>(std::floor(Value + 0.5))) + " s";
}

}  // namespace

void TController::Note(const std::string& Text)
{
    if (NoteSink) NoteSink(Text);
}

bool TController::RecoverFromTrip()
{
    TMoverParameters& V = *Vehicle;
    if (!V.Mends.DriverRecovers || V.EngineType != ElectricSeriesMotor) return false;
    const bool Tripped = !V.Mains || V.FuseFlag;

    if (StandsAfterTrips) {
        // Standing for good: the handle stays at 0.
        VelDesired = 0.0;
        if (!V.ScndCtrlDown(2)) V.MainCtrlDown(2);
        return true;
    }
    if (!Tripped) {
        if (Recovering) Note("driver: the engine is back; driving on");
        Recovering = false;
        return false;
    }
    if (!Recovering) {
        Recovering = true;
        const std::string What = !V.Mains ? "the main switch is open" : "the fuse has tripped";
        // The latest trips of the main switch, oldest first; the oldest of
        // three within the window makes the driver stand. A blown fuse is
        // no such trip: the fuse rule resets it and counts it as trouble,
        // which makes the driver gentler, and a heavy train's start may
        // blow it a few times a minute.
        const bool Counts = !V.Mains;
        if (Counts && Trips == TripsToStand) {
            for (std::size_t I = 1; I < TripsToStand; ++I) TripTimes[I - 1] = TripTimes[I];
            --Trips;
        }
        if (Counts) TripTimes[Trips++] = DrivingTime;
        if (Counts && Trips == TripsToStand && DrivingTime - TripTimes[0] <= TripWindow) {
            StandsAfterTrips = true;
            VelDesired = 0.0;
            Note("driver: " + What + "; " + std::to_string(TripsToStand) +
                 " protection trips within " + Seconds(DrivingTime - TripTimes[0]) +
                 ": standing with the handle at 0 (the train or the supply needs looking at)");
            if (!V.ScndCtrlDown(2)) V.MainCtrlDown(2);
            return true;
        }
        Note("driver: " + What + "; bringing the handle back to 0" +
             (!V.Mains ? ", then closing the main switch again" : ", then resetting the fuse"));
    }
    // A blown fuse with the switch closed is the fuse rule's: it runs the
    // controllers down one call a reaction and resets the fuse.
    if (V.Mains) return true;
    // The handle back to 0 first (the fuse rule does it for a blown fuse):
    // the main switch closes only then.
    if (!V.FuseFlag && (V.ScndCtrlDown(1) || V.MainCtrlDown(2) || V.MainCtrlDown(1))) return true;
    if (V.SwitchMains(true)) {
        Note("driver: main switch closed again");
        TroubleRule();
    }
    return true;
}

}  // namespace tormola
