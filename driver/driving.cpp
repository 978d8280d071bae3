// The driver's tick: reaction timing, the orders that prepare and release
// the engine, and the driving rules that choose controller and brake
// positions one step at a time.
#include "ai_driver.h"

namespace tormola {

namespace {

// How closely the driver approaches the point of the next limit.
struct TApproach {
    double MinProximityDist;  // m
    double MaxProximityDist;  // m
    double VelMargin;         // km/h
};

constexpr std::uint8_t TrainCategory = 1;

TApproach ApproachFor(std::uint8_t Order, std::uint8_t CategoryFlag)
{
    if (Order == Shunt) return {1.0, 3.0, 5.0};
    if (Order == Obey_train) {
        if (CategoryFlag == TrainCategory) return {30.0, 50.0, 20.0};
        return {5.0, 10.0, 20.0};
    }
    return {-0.01, 2.0, 1.0};
}

// The limit a shunting movement never exceeds, also when no limit is given.
constexpr double ShuntMaxVel = 30.0;  // km/h

// The relay has engaged the row of the handle's position (or one beyond it).
bool RelayCaughtUp(const TMoverParameters& V)
{
    return V.RList[V.MainCtrlActualPos].Position >= V.MainCtrlPos;
}

}  // namespace

std::int32_t SetReverser(std::int32_t Direction, TMoverParameters& Vehicle)
{
    if (Direction == -1) return Vehicle.DirectionBackward() ? -1 : 0;
    if (Direction == 1) return Vehicle.DirectionForward() ? 1 : 0;
    return Direction;
}

void TController::SetDriverStyle()
{
    if (Temper == 1 && CurrentOrder() == Obey_train) {
        ReactionTime = 0.2;
        AccPreferred = 0.9;
    } else {
        ReactionTime = 0.4;
        AccPreferred = 0.5;
    }
    // On the first positions the driver waits for the motors to start.
    if (Vehicle != nullptr && Vehicle->MainCtrlPos < 3) ReactionTime += Vehicle->IniCDelay;
}

bool TController::PrepareEngine()
{
    ReactionTimer = 0.0;
    ReactionTime = 2.0;
    if (Vehicle == nullptr) return false;
    TMoverParameters& V = *Vehicle;
    SetReverser(DirectionWanted, V);
    const bool Ready = V.Mains || V.SwitchMains(true);
    // Drive away from the coupled train; a free coupler 1 wins.
    if (V.Couplers[2].CouplerFlag == 0) DirectionWanted = -1;
    if (V.Couplers[1].CouplerFlag == 0) DirectionWanted = 1;
    return Ready && V.Reverser != 0;
}

bool TController::ReleaseEngine()
{
    ReactionTimer = 0.0;
    ReactionTime = 2.0;
    if (Vehicle == nullptr) return false;
    TMoverParameters& V = *Vehicle;
    bool Done = false;
    if (V.Reverser == 0) Done = V.Mains ? V.SwitchMains(false) : true;
    if (!V.BrakeLevelDown() && !V.LocalBrakeUp(1)) {
        // Brakes settled: controllers to 0, then the reverser to neutral.
        if (V.Reverser == 1 && !V.ScndCtrlDown(2) && !V.MainCtrlDown(2)) V.DirectionBackward();
        if (V.Reverser == -1 && !V.ScndCtrlDown(2) && !V.MainCtrlDown(2)) V.DirectionForward();
    }
    return Done && V.SpeedKmh < 0.01;
}

void TController::TroubleRule()
{
    ++TroubleCount;
    if (TroubleCount > 4) Temper = 0;
    if (TroubleCount > 8) SetDriverStyle();
}

bool TController::DriveStep(double dt)
{
    if (!LogStep(dt)) return false;
    if (!AutoDriveOn || Vehicle == nullptr) return false;
    DrivingTime += dt;
    if (ReactionTimer <= ReactionTime) {
        ReactionTimer += dt;
        return true;
    }

    TMoverParameters& V = *Vehicle;
    Loc = V.Loc;
    ProximityDist = Distance(Loc, PointLocation, V.Dim, UnitDimensions);
    if (!V.PendingCommand.Command.empty() && !V.RunPendingCommand()) TakeOrder();

    switch (CurrentOrder()) {
    case Prepare_engine:
        if (PrepareEngine()) {
            SetDriverStyle();
            AdvanceOrder();
        }
        break;
    case Release_engine:
        if (ReleaseEngine()) AdvanceOrder();
        break;
    case Restart_orders:
        OrderIndex = OrderIndex > 1 ? 1 : static_cast<std::uint8_t>(OrderIndex + 1);
        break;
    case Shunt:
    case Change_direction:
    case Obey_train:
        Drive();
        break;
    default:
        break;
    }
    return true;
}

void TController::Drive()
{
    TMoverParameters& V = *Vehicle;
    const std::uint8_t Order = CurrentOrder();
    const TApproach Approach = ApproachFor(Order, V.CategoryFlag);

    // Shunting never exceeds its own limit; train driving sets the style.
    if (Order == Shunt) {
        VelActual = VelActual < 0.0 ? ShuntMaxVel : MinReal(ShuntMaxVel, VelActual);
    } else {
        SetDriverStyle();
    }

    // A change of direction with no direction given reverses once; the
    // reversed direction is fixed at the first reaction of the order.
    if (Order == Change_direction) {
        if (DirectionOrder == 0) DirectionOrder = -DirectionWanted;
        DirectionWanted = DirectionOrder;
        if (SetReverser(DirectionWanted, V) == 0) {
            AdvanceOrder();
        } else {
            VelActual = 0.0;  // stand while the reverser moves
        }
    }

    const double Vel = V.SpeedKmh;
    if (V.Reverser != 0) {
        // Desired speed and the approach to the next limit.
        const double VehicleMax = 3.6 * V.Vmax;
        VelDesired = VelActual < 0.0 ? VehicleMax : MinReal(VelActual, VehicleMax);
        if (V.TrackCondition.SpeedLimit >= 0.0)
            VelDesired = MinReal(V.TrackCondition.SpeedLimit, VelDesired);
        if (TrainParams != nullptr && TrainParams->SpeedLimitInForce() > 0.0)
            VelDesired = MinReal(TrainParams->TrainMaxSpeed, VelDesired);

        if (VelNext >= 0.0 && ProximityDist >= 0.0 && Vel >= VelNext) {
            if (Vel > 0.0) {
                if (Vel < Approach.VelMargin + VelNext &&
                    (Vel / 10.0 + 1.0) * Approach.MaxProximityDist < ProximityDist) {
                    // Come close at a moderate speed.
                    AccDesired = AccPreferred / 2.0;
                    VelDesired = MinReal(Approach.VelMargin + VelNext, VelDesired);
                } else if (ProximityDist > Approach.MinProximityDist) {
                    // The constant deceleration that reaches VelNext at the point.
                    AccDesired = (VelNext * VelNext - Vel * Vel) / (25.92 * ProximityDist);
                } else {
                    VelDesired = MinReal(VelNext, VelDesired);
                }
            } else if (ProximityDist > 1.2 * Approach.MaxProximityDist) {
                AccDesired = AccPreferred / 2.0;  // creep nearer
            } else {
                VelDesired = 0.0;
            }
        } else {
            AccDesired = AccPreferred;
        }
        ReactionTimer = 0.0;

        // A protection that tripped: the engine is got back before the
        // driver takes power again (the main switch closed first: the fuse
        // resets only with it closed).
        const bool Recovering = RecoverFromTrip();
        // A blown fuse: run the controllers down, then reset it.
        if (V.EngineType == ElectricSeriesMotor && V.FuseFlag) {
            if (!V.ScndCtrlDown(1) && !V.MainCtrlDown(2) && !V.MainCtrlDown(1) && V.ResetFuse())
                TroubleRule();
        }

        // Fill the brake pipe of an Oerlikon brake when it runs short.
        if (V.BrakeSystem == PneumaticSystem && V.BrakeType == OerlikonValve) {
            if (V.BrakeCtrlPos < 0) V.BrakeLevelUp();
            if (V.BrakeCtrlPos == 0 && AccDesired > 0.0 &&
                V.Random->ChanceEvenWithFailuresOff(V.HiPP - V.PipePress, 0.01, 1.0))
                V.BrakeLevelDown();
        }

        // A driver who watches the ammeter moves the handle on only when the
        // relay has reached it and the current has fallen below the relay's
        // threshold; as first written the handle ran ahead up to the overload
        // limit and a relay stepped by hand followed it whatever the current.
        const bool WatchesAmmeter = V.Mends.DriverWatchesAmmeter;
        const double Vd = VelDesired;
        const double Ad = AccDesired;
        const double AbsAccS = SignOf(V.Velocity) * V.Acceleration;

        // More power or less braking.
        const double BrakeDelay = V.BDelay[1 + 2 * V.BrakeDelayFlag];
        const bool WantMore = (Vel < 0.7 * Vd - 2.0 || (Vel < 0.94 * Vd - 1.0 && AbsAccS < 0.0)) &&
                              ((Ad > 0.0 && AbsAccS < Ad) ||
                               (Ad <= 0.0 && AbsAccS < Ad * 3.0 / (BrakeDelay / 10.0 + 1.0)));
        const bool WantLess = Vel > Vd || (Vel > 0.98 * Vd && AbsAccS > 0.0) ||
                              (Ad < 0.0 && AbsAccS > Ad);
        // While the driver slows down for a limit ahead from above the speed
        // it approaches at, the rule that keeps the handle off the starting
        // positions stands aside: as first written it put back the position
        // the rule for less power had just taken off, and a driver on a
        // starting position below 85 % of the wanted speed never reached the
        // brake. Creeping up to the point it still keeps the handle on.
        const bool SlowingForLimit = V.Mends.DriverBrakesFromStartingPosition && WantLess &&
                                     Ad < 0.0 && Vel >= VelNext + Approach.VelMargin;
        // No power is taken while the engine is got back.
        if (WantMore && !Recovering) {
            if ((V.EngineType == Dumb || V.EngineType == ElectricSeriesMotor) && !V.FuseFlag) {
                // While the motors start or the brakes release, wait.
                auto Busy = [&V] {
                    return V.MotorCurrent > V.Imin || V.BrakePress > 0.01 * V.MaxBP;
                };
                if (!(V.BrakeCtrlPos >= 1 && V.BrakeLevelDown()) && !V.LocalBrakeDown(1) &&
                    !Busy() && !(WatchesAmmeter && !RelayCaughtUp(V)) && !V.MainCtrlUp(1))
                    V.ScndCtrlUp(1);
            }
        } else if (!Recovering && !SlowingForLimit && Vel < 0.85 * Vd &&
                   V.EngineType == ElectricSeriesMotor && V.RList[V.MainCtrlPos].Resistance > 0.0 &&
                   !V.StartDelayFlag && V.MotorCurrent < (WatchesAmmeter ? V.Imin : V.Imax) &&
                   !(WatchesAmmeter && !RelayCaughtUp(V)) && V.BrakePress < 0.01 * V.MaxBP) {
            V.MainCtrlUp(1);  // do not linger on starting positions
        }

        // Less power or more braking.
        if (WantLess) {
            if (V.EngineType == ElectricSeriesMotor) {
                const std::uint8_t MainStep = V.MainCtrlPos > 2 ? 2 : 1;
                if (!V.ScndCtrlDown(2) && !V.MainCtrlDown(MainStep)) V.BrakeLevelUp();
            } else if (V.EngineType == Dumb) {
                if (!V.ScndCtrlDown(2) && !V.MainCtrlDown(2) && !V.BrakeLevelUp())
                    V.LocalBrakeUp(2);
            }
        }

        // Wheel slip.
        if (V.SlipFlag) {
            if (!V.ScndCtrlDown(1) && !V.MainCtrlDown(1) && V.BrakeCtrlPos == V.BCPN)
                V.BrakeLevelDown();
            V.AntiSlipButton();
            TroubleRule();
        }
    }

    // Standing, held on the local brake with the train brake released.
    if (V.Velocity == 0.0 && (VelDesired == 0.0 || AccDesired == 0.0)) {
        if (!(V.BrakeCtrlPos >= 1 && V.BrakeLevelDown())) V.LocalBrakeUp(1);
    }
}

}  // namespace tormola
