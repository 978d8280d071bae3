// The physical envelope of a vehicle's file: values that no real vehicle
// has. Load refuses a vehicle with one of them, and the linter reports the
// same sentences as its error, so that a file the linter passes is one Load
// takes, and no such value runs on into a train at thousands of km/h.
#pragma once

#include <string>
#include <vector>

#include "mover.h"

namespace tormola {

// The values of V, as read from its file, outside the physical envelope: one
// sentence each, in the order of the table; empty when every one is inside.
std::vector<std::string> EnvelopeFindings(const TMoverParameters& V);

// Everything Load refuses a vehicle that has been read for: the parameter
// check's findings, then the envelope's; empty when Load accepts it.
std::vector<std::string> LoadRefusals(const TMoverParameters& V);

// The checks of a Load on a vehicle that has been read: the parameter check
// (which also sets the starting state) and the envelope. True when both
// accept it. The bench's Load and the linter both decide by this.
bool AcceptReadVehicle(TMoverParameters& V);

}  // namespace tormola
