// TTrainParameters: the train's name and maximum speed, as a timetable gives
// them to the automatic driver.
#pragma once

#include <string>

namespace tormola {

class TTrainParameters {
public:
    std::string TrainName;
    double TrainMaxSpeed = 0.0;  // km/h

    void Init(const std::string& NewTrainName, double NewTrainMaxSpeed);
    // Positive while the train's maximum speed is to be obeyed.
    double SpeedLimitInForce() const;
};

}  // namespace tormola
