// CheckVehicleParameters: the parameters checked against each other, and the
// starting state of relay, sand, reservoirs and local brake.
#include "chk_lint.h"

namespace tormola {

namespace {

// A series-motor vehicle with individually driven axles (Bo'Bo') must
// connect one motor per powered axle on its first resistor step.
bool MotorCountChecked(const TMoverParameters& V)
{
    return V.AxleArrangement.find('o') != std::string::npos && V.EngineType == ElectricSeriesMotor;
}

bool MotorCountFits(const TMoverParameters& V)
{
    return V.RList[1].Branches * V.RList[1].SeriesMotors == V.NPoweredAxles;
}

bool LoadTypeAccepted(const TMoverParameters& V)
{
    return V.LoadType.empty() || V.LoadAccepted.find(V.LoadType) != std::string::npos;
}

// A brake valve needs a brake system behind it.
bool BrakeSystemFits(const TMoverParameters& V)
{
    return !(V.BrakeSystem == NoBrakeSystem && V.BrakeType != OtherValve);
}

}  // namespace

bool TMoverParameters::CheckVehicleParameters(bool Ready)
{
    bool OK = true;
    // "Yes" means always automatic; "Optional" starts switched off.
    AutoRelayFlag = AutoRelay == AutoRelayAlways;
    Sand = SandCap;
    if (MotorCountChecked(*this)) OK = MotorCountFits(*this);
    if (!LoadTypeAccepted(*this)) {
        Load = 0;
        OK = false;
    }
    if (!BrakeSystemFits(*this)) OK = false;

    if (Ready) {
        // Auxiliary reservoir at 0.9 HiPP, main reservoir a little above
        // the compressor's switch-on pressure.
        AuxVolume = BrakeCylVolume * HiPP * 9;
        MainReservoirAir = (Random->Draw() + 9.8) * Vv * MinCP;
        PipePress = HiPP;
        LocalBrakePos = 0;
    } else {
        AuxVolume = 0.0;
        MainReservoirAir = 0.0;
        PipePress = 0.0;
        LocalBrakePos = 10;
    }
    return OK;
}

std::vector<std::string> ParameterCheckFindings(const TMoverParameters& V)
{
    std::vector<std::string> Findings;
    if (MotorCountChecked(V) && !MotorCountFits(V)) {
        const TResistorStep& First = V.RList[1];
        Findings.push_back("the first resistor step (RList row 1) connects " +
                           std::to_string(First.Branches * First.SeriesMotors) + " motors (" +
                           std::to_string(First.Branches) +
                           (First.Branches == 1 ? " branch of " : " branches of ") +
                           std::to_string(First.SeriesMotors) +
                           " in series), but the axle arrangement " + V.AxleArrangement + " has " +
                           std::to_string(V.NPoweredAxles) + " powered axles.");
    }
    if (!LoadTypeAccepted(V))
        Findings.push_back("the load \"" + V.LoadType + "\" is not among the accepted loads \"" +
                           V.LoadAccepted + "\".");
    if (!BrakeSystemFits(V))
        Findings.push_back(
            "\"BrakeType=\" names a brake valve but \"BrakeSystem=\" gives no brake "
            "system on the Cntrl. line.");
    return Findings;
}

}  // namespace tormola
