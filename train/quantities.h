// The registry of running quantities a modeller can trace or plot: every
// value of the bench, of the automatic driver and of each vehicle's record,
// with its name and unit and how to read it from the bench. One registry
// serves the console's trace files and the window's plots.
//
// A quantity is named by
//   - a value of the bench: "SimTime", "Energy", "Radius";
//   - a value of the driver: "driver.VelDesired";
//   - a vehicle, by its number or "last", and one of its running values:
//     "0.Velocity", "last.BrakePress", "2.Couplers[1].CDist".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "result.h"

namespace tormola {

class TTrain;
class TMoverParameters;

enum class TQuantityScope { Bench, Driver, Vehicle };

// One entry of the registry. Get reads the value from the bench; for a
// vehicle quantity Vehicle is a slot that holds a vehicle of the train, for
// a driver quantity the driver exists.
struct TQuantityDef {
    const char* Name;  // "Velocity", "Couplers[1].Force", "VelDesired"
    const char* Unit;  // "m/s"; "-" for positions, counts and flags
    double (*Get)(const TTrain& Train, int Vehicle);
    // A vehicle quantity that is a real of the vehicle's record: which one.
    double TMoverParameters::*Real = nullptr;
    // Always a finite number: a count, a flag, or a figure the bench keeps
    // from values the check reads already (the tick time, the force
    // report's peaks).
    bool AlwaysFinite = false;
};

std::span<const TQuantityDef> QuantityDefs(TQuantityScope Scope);

// True when every vehicle and bench quantity of the registry is a finite
// number for every vehicle of the train. The bench asks after every motion
// pass, so the values are read directly, not one call each.
bool RunningValuesFinite(const TTrain& Train);

// "last": the last vehicle of the train, taken anew at every reading.
constexpr int LastVehicle = -1;

// A resolved quantity, ready to be read at every tick.
struct TQuantity {
    std::string Name;  // canonical: "0.Velocity", "last.BrakePress", "driver.VelDesired"
    std::string Unit;
    TQuantityScope Scope = TQuantityScope::Bench;
    int Vehicle = 0;  // slot number, or LastVehicle
    const TQuantityDef* Def = nullptr;

    // "0.Velocity [m/s]".
    std::string Header() const;
    // Vehicle slot the quantity reads now; -1 when it names no vehicle of
    // the train (or is no vehicle quantity).
    int VehicleIndex(const TTrain& Train) const;
    // The value now; empty when its vehicle is not in the train or the
    // driver does not exist yet.
    std::optional<double> Value(const TTrain& Train) const;
};

// One line on what a registered quantity is ("speed along the track, ...");
// empty for a name that is not registered.
const char* QuantityMeaning(TQuantityScope Scope, const std::string& Name);

// Resolves a quantity name. An unknown name (the result's key) fails with
// a message naming the closest known quantities.
TResult ResolveQuantity(const std::string& Text, TQuantity& Quantity);

// The registered names closest to Text, nearest first, at most Count of
// them: names containing what was typed after the vehicle, then by
// case-insensitive edit distance, leaving out names far off. Vehicle names
// carry the vehicle of Text when it names one, else both "0." and "last.".
std::vector<std::string> ClosestQuantityNames(const std::string& Text, std::size_t Count);

}  // namespace tormola
