// One line on what each quantity of the registry is, for `quantities` and
// the window's lists. Kept beside the registry by name: every registered
// quantity has a line here (the tests see to it).
#include <string_view>

#include "quantities.h"

namespace tormola {

namespace {

// Ties names of the quantity registry to one-line descriptions, in one constant table per scope,
// and looks a description up by scope and name. The link to the registry is the text of the name
// alone: a quantity renamed there but not here still compiles, and its lookup simply finds no row.
// The tables hold string literals, so a pointer handed out stays valid for the whole run and
// nobody has to free it.
struct TMeaning {
    // Must equal TQuantityDef::Name character for character, including case and index, as in
    // "Couplers[1].Force"; the vehicle part ("0.", "last.") is left out.
    const char* Name;
    const char* Meaning;
};

// One row serves every vehicle, whichever slot or "last" the full name gives. Values described as
// bits add up: a CouplerFlag of 3 is 1 + 2, a mechanical coupling with the brake pipe joined. X
// and Loc.X differ because the motion pass hands the vehicle its recorded location first and adds
// the distance moved to the record afterwards.
const TMeaning VehicleMeanings[] = {
    {"Velocity", "speed along the track, negative when running backwards"},
    {"SpeedKmh", "speed, always positive"},
    {"Acceleration", "acceleration, smoothed over two steps"},
    {"LateralAcc", "lateral acceleration in a curve, tested for overturning"},
    {"WheelRevs", "wheel revolutions per second; leaves the rolling speed while slipping"},
    {"Odometer", "distance run"},
    {"X", "position on the bench's track (the bench's own record)"},
    {"Loc.X", "position the vehicle took over at its last step (trails X by one step)"},
    {"Loc.Y", "lateral position the vehicle took over"},
    {"TractionForce", "tractive force of the motors at the wheels, before the slip limit"},
    {"AxleForce", "tractive force of one powered axle"},
    {"BrakeForce", "brake force of all brake blocks, after the slip limit"},
    {"BlockForce", "force of one brake block"},
    {"FrictionForce", "running resistance: rolling and air"},
    {"DriveForce", "traction after the slip limit, both coupler forces and the slope force"},
    {"OpposingForce", "brake force plus running resistance, against the motion"},
    {"NetForce", "force that accelerates the vehicle"},
    {"Couplers[1].Force", "force of the front coupler, positive towards the front"},
    {"Couplers[1].CDist", "gap at the front coupler: above 0 stretched, below 0 buffers pressed"},
    {"Couplers[1].CouplerFlag", "front coupling bits: 1 mechanical, 2 brake pipe, 4 control line"},
    {"Couplers[1].CollisionPending", "1 while the front coupler's travel limit is passed"},
    {"Couplers[2].Force", "force of the rear coupler, positive towards the front"},
    {"Couplers[2].CDist", "gap at the rear coupler: above 0 stretched, below 0 buffers pressed"},
    {"Couplers[2].CouplerFlag", "rear coupling bits: 1 mechanical, 2 brake pipe, 4 control line"},
    {"Couplers[2].CollisionPending", "1 while the rear coupler's travel limit is passed"},
    {"MotorRevs", "motor revolutions per second"},
    {"MotorCurrent", "current of one motor branch"},
    {"TotalCurrent", "current of all motor branches"},
    {"MotorVoltage", "voltage at the motors"},
    {"LineVoltage", "supply voltage the vehicle sees, lowered by its own current"},
    {"LineCurrent", "current the motors draw from the line (nothing in dynamic braking)"},
    {"MotorPower", "electric power the motors take"},
    {"MotorMoment", "moment of one motor"},
    {"WheelMoment", "moment at the wheels of one motor, through the gears"},
    {"VentilatorRevs", "motor ventilator revolutions per second"},
    {"Imin", "current below which the automatic relay steps up"},
    {"Imax", "overcurrent limit: above it the fuse trips"},
    {"RelayTimer", "time since the relay's last step"},
    {"MainsTimer", "time since the main switch or the compressor last switched"},
    {"BrakePress", "brake cylinder pressure"},
    {"PipePress", "brake pipe pressure"},
    {"Compressor", "main reservoir pressure"},
    {"AuxVolume", "air in the auxiliary reservoir (pressure x volume x 10)"},
    {"MainReservoirAir", "air in the main reservoir (pressure x volume x 10)"},
    {"dpBrake", "change of the cylinder pressure in the last step"},
    {"dpPipe", "change of the brake pipe pressure in the last step"},
    {"dpMainValve", "change of the pipe pressure by the driver's valve in the last step"},
    {"dpLocalValve", "change of the cylinder pressure by the local brake in the last step"},
    {"CompressorRunning", "1 while the compressor runs"},
    {"BrakesApplied", "1 while the dynamic brake is applied"},
    {"BrakeStatus", "brake bits: 1 applied by the handle, 2 blocked, 4 releaser operated"},
    {"BrakeDelayFlag", "brake delay setting of the valve"},
    {"EmergencyBrakeFlag", "1 after an emergency brake (also a parted brake pipe)"},
    {"MainCtrlPos", "main controller position"},
    {"ScndCtrlPos", "secondary (field-shunting) controller position"},
    {"MainCtrlActualPos", "resistor step the relay has engaged"},
    {"ScndCtrlActualPos", "field-shunting step the relay has engaged"},
    {"BrakeCtrlPos", "train brake handle position"},
    {"LocalBrakePos", "local brake position, 0 released to 10 applied"},
    {"Reverser", "reverser: 1 forward, -1 backward, 0 neutral"},
    {"ActiveCab", "occupied cab: 1 front, -1 rear, 0 none"},
    {"Mains", "1 while the main switch is closed"},
    {"SlipFlag", "1 while the wheels slip"},
    {"SandFlag", "1 while sanding"},
    {"Sand", "sand left"},
    {"FuseFlag", "1 once the overload relay (fuse) has tripped, until it is reset"},
    {"ResistorsFlag", "1 while the starting resistors carry current"},
    {"AutoRelayFlag", "1 while the relay steps by itself"},
    {"StartDelayFlag", "1 during the starting delay of the relay"},
    {"DamageFlag", "damage bits: 4 worn wheels, 8 coupling broken, 32 motors, 128 derailed"},
    {"AlarmFlag", "1 once an alarm has sounded (never cleared)"},
    {"SoundFlags", "sound bits: 1 alarm, 16 relay"},
    {"Load", "load carried, in the vehicle's load unit"},
    {"LoadStatus", "1 loading, -1 unloading, 0 neither"},
};

// Names stand here without "driver.", which ResolveQuantity strips before it searches the
// registry. VelActual and VelNext use a negative number for "no limit", so a reader of the values
// must not take it for a speed.
const TMeaning DriverMeanings[] = {
    {"VelDesired", "speed the driver aims for"},
    {"AccDesired", "acceleration the driver aims for"},
    {"VelActual", "speed limit in force; negative: none"},
    {"VelNext", "speed limit ahead; negative: none"},
    {"ProximityDist", "distance to the limit ahead"},
    {"AccPreferred", "acceleration the driver prefers for this train"},
    {"ReactionTime", "time until the driver's next reaction"},
    {"OrderIndex", "place in the order list"},
    {"CurrentOrder", "the order being carried out (a number of the order table)"},
    {"AutoDriveOn", "1 while the driver drives"},
    {"TroubleCount", "reactions the driver has spent on trouble (slip, fuse)"},
};

// Here "train." belongs to the name itself: "train" is neither digits nor "last", so
// ResolveQuantity looks up the whole text among the bench quantities. SimTime adds dt at every
// tick and can gather rounding error, while Time is worked out afresh from the tick count: 150
// ticks of 0.02 s give 3 s. Radius carries a sign, as the test track has a section of -500 m.
const TMeaning BenchMeanings[] = {
    {"SimTime", "simulated time, the sum of the steps"},
    {"Energy", "energy the locomotive's motors have drawn"},
    {"Radius", "curve radius of the test track at the locomotive; 0 straight"},
    {"Time", "simulated time as ticks x 0.02 s, exact (the time column of a trace)"},
    {"PeakTension", "largest tension any coupling of the train has carried so far"},
    {"PeakCompression", "largest compression any coupling has carried so far (magnitude)"},
    {"train.LastCylinder", "highest brake cylinder pressure of the train: the last to release"},
    {"train.BrakesReleased", "1 while every brake cylinder of the train is below 0.01 MPa"},
};

}  // namespace

// Expects the bare registry name, as in TQuantityDef::Name. The canonical TQuantity::Name of a
// vehicle or driver quantity, such as "0.Velocity", matches no row, because the prefix is not
// removed here.
const char* QuantityMeaning(TQuantityScope Scope, const std::string& Name)
{
    // A span views tables of different lengths through one variable without copying them. Bench is
    // the starting choice and stays in force for any scope not tested below, the same fallback
    // QuantityDefs has.
    std::span<const TMeaning> Table = BenchMeanings;
    if (Scope == TQuantityScope::Vehicle) Table = VehicleMeanings;
    if (Scope == TQuantityScope::Driver) Table = DriverMeanings;
    // Comparing a std::string with a C string compares characters, not addresses, and respects
    // case. The first match wins, so a second row with the same name would never be reached.
    for (const TMeaning& M : Table)
        if (Name == M.Name) return M.Meaning;
    // Reached when no row matches. The result is a literal and not a null pointer, so callers can
    // print it or build a std::string from it without a null test.
    return "";
}

}  // namespace tormola
