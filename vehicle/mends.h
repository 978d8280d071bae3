// The places where the bench mends the model as first written. Each mend is
// one named decision, read where it acts; all are on by default, and the
// bench's "model as-written" setting turns every one of them off, so that a
// modeller can see what the model as written does. The README's section
// "Where the bench differs from the model as first written" lists them.
//
// Only the model's dynamics and bookkeeping belong here. What keeps the
// program sound whatever the model does (the reader's range errors, files
// written safely, the divergence stop) is not a mend and stays on.
#pragma once

namespace tormola {

struct TModelMends {
    // -- wheel slip --
    // The rail's sliding force turns a slipping wheel back with the 9.81 the
    // force has everywhere else.
    bool SlipRailForceWithGravity = true;
    // A slipping wheel catches the rail again when its surface speed reaches
    // or crosses the vehicle's speed within a step.
    bool SlipCatchesOnCrossing = true;
    // A surface-speed difference below 1e-9 m/s counts as none when a slip
    // starts.
    bool SlipDirectionDeadBand = true;

    // -- electric traction and supply --
    // The power of the motors is that of their branches: the voltage of a
    // branch times the branch current times the branches, without counting
    // the series motors of a branch a second time.
    bool MotorPowerOfBranches = true;
    // The motor current and the line voltage are those of the same tick.
    bool SameTickCurrent = true;
    // The line drop comes from the whole current drawn, through the supply's
    // resistance.
    bool WholeCurrentDrop = true;
    // The automatic relay waits while the motors take no current for a cause
    // other than the resistance, and while the wheels slip.
    bool RelayWaitsForCurrent = true;

    // -- loading and the couplers shown --
    // The motion step advances the load timer, so that loading and
    // unloading make progress with the time that passes.
    bool LoadTimerAdvances = true;
    // A command posted into a vehicle restarts its load timer: a load
    // change is timed from the moment its command arrives.
    bool PostedCommandRestartsLoadTimer = true;
    // The display and the bench log show the coupler forces of the tick's
    // force pass, which the motion step then clears.
    bool CouplerForceOfTheForcePass = true;

    // -- the automatic driver --
    // The driver moves the main controller up only once the relay has
    // reached the handle's position and the current is below the relay's
    // threshold.
    bool DriverWatchesAmmeter = true;
    // While the driver wants less power it does not move the main controller
    // up off a starting position, so that running the controller down leads
    // on to the brake.
    bool DriverBrakesFromStartingPosition = true;
    // After a protection trip the driver brings the handle back, closes the
    // main switch again and drives on.
    bool DriverRecovers = true;

    // -- air brakes --
    // A ready train starts with charged auxiliary reservoirs, released.
    bool ChargedAtStart = true;
    // The brake pipe carries pressure along the train at a real pipe's rate.
    bool FastBrakePipe = true;

    // Every mend off: the model exactly as first written.
    static constexpr TModelMends AsWritten();
};

// Every mend by the name the README and the tests give it. A mend that is
// missing here would stay on under "model as-written"; the tests check that
// the record holds nothing else.
struct TModelMendSpec {
    const char* Name;
    bool TModelMends::*Field;
};
inline constexpr TModelMendSpec ModelMendSpecs[] = {
    {"SlipRailForceWithGravity", &TModelMends::SlipRailForceWithGravity},
    {"SlipCatchesOnCrossing", &TModelMends::SlipCatchesOnCrossing},
    {"SlipDirectionDeadBand", &TModelMends::SlipDirectionDeadBand},
    {"MotorPowerOfBranches", &TModelMends::MotorPowerOfBranches},
    {"SameTickCurrent", &TModelMends::SameTickCurrent},
    {"WholeCurrentDrop", &TModelMends::WholeCurrentDrop},
    {"RelayWaitsForCurrent", &TModelMends::RelayWaitsForCurrent},
    {"LoadTimerAdvances", &TModelMends::LoadTimerAdvances},
    {"PostedCommandRestartsLoadTimer", &TModelMends::PostedCommandRestartsLoadTimer},
    {"CouplerForceOfTheForcePass", &TModelMends::CouplerForceOfTheForcePass},
    {"DriverWatchesAmmeter", &TModelMends::DriverWatchesAmmeter},
    {"DriverBrakesFromStartingPosition", &TModelMends::DriverBrakesFromStartingPosition},
    {"DriverRecovers", &TModelMends::DriverRecovers},
    {"ChargedAtStart", &TModelMends::ChargedAtStart},
    {"FastBrakePipe", &TModelMends::FastBrakePipe},
};

constexpr TModelMends TModelMends::AsWritten()
{
    TModelMends Off;
    for (const TModelMendSpec& Mend : ModelMendSpecs) Off.*Mend.Field = false;
    return Off;
}

}  // namespace tormola
