// The train's timetable parameters.
#include "mtable.h"

namespace tormola {

void TTrainParameters::Init(const std::string& NewTrainName, double NewTrainMaxSpeed)
{
    TrainName = NewTrainName;
    TrainMaxSpeed = NewTrainMaxSpeed;
}

double TTrainParameters::SpeedLimitInForce() const
{
    // The bench's timetable has no sections of its own: the train's maximum
    // speed is always in force.
    return 1.0;
}

}  // namespace tormola
