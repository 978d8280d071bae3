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
    // The motor current and the line voltage are those of the same tick.
    bool SameTickCurrent = true;
    // The line drop comes from the whole current drawn, through the supply's
    // resistance.
    bool WholeCurrentDrop = true;
    // The automatic relay waits while the motors take no current for a cause
    // other than the resistance, and while the wheels slip.
    bool RelayWaitsForCurrent = true;

    // -- the automatic driver --
    // The driver moves the main controller up only once the relay has
    // reached the handle's position and the current is below the relay's
    // threshold.
    bool DriverWatchesAmmeter = true;
    // After a protection trip the driver brings the handle back, closes the
    // main switch again and drives on.
    bool DriverRecovers = true;

    // -- air brakes --
    // A ready train starts with charged auxiliary reservoirs, released.
    bool ChargedAtStart = true;
    // The brake pipe carries pressure along the train at a real pipe's rate.
    bool FastBrakePipe = true;

    // Every mend off: the model exactly as first written.
    static constexpr TModelMends AsWritten()
    {
        TModelMends Off;
        Off.SlipRailForceWithGravity = false;
        Off.SlipCatchesOnCrossing = false;
        Off.SlipDirectionDeadBand = false;
        Off.SameTickCurrent = false;
        Off.WholeCurrentDrop = false;
        Off.RelayWaitsForCurrent = false;
        Off.DriverRecovers = false;
        Off.DriverWatchesAmmeter = false;
        Off.ChargedAtStart = false;
        Off.FastBrakePipe = false;
        return Off;
    }
};
