// Test vehicles shared by the vehicle-model and driver tests. Each builder
// starts from InitVehicle's defaults and sets only what its kind of vehicle
// needs; a test then sets what its own case is about.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mctools.h"
#include "mover.h"
#include "mtable.h"

using namespace tormola;

namespace vehicle_test {

// A vehicle with InitVehicle's defaults, its centre at X, cab Cab occupied.
inline TMoverParameters TestVehicle(double X = 0.0, std::int32_t Cab = 1,
                                    const std::string& Name = "test")
{
    TMoverParameters V;
    V.InitVehicle(TLocation{X, 0.0, 0.0}, TLocation{}, 0.0, "test", Name, 0, "", Cab);
    return V;
}

// The locomotive a driver is set up on (its driver log is named after it),
// standing at the origin with cab Cab occupied.
inline TMoverParameters DriverLocomotive(std::int32_t Cab = 1)
{
    return TestVehicle(0.0, Cab, "lokomotywa");
}

// The timetable the drivers are given: a train of at most 100 km/h.
inline TTrainParameters ExpressTrain()
{
    TTrainParameters Train;
    Train.Init("Testowy Express", 100.0);
    return Train;
}

// A series-motor locomotive on its first resistor row, main switch closed,
// supply 3000 V, limits high enough that no protection acts.
inline TMoverParameters SeriesMotorVehicle()
{
    TMoverParameters V = TestVehicle();
    V.EngineType = ElectricSeriesMotor;
    V.PWR = 2000.0;
    V.MCPN = 3;
    V.SCPN = 0;
    V.Volt = 3000.0;
    V.WindingRes = 0.1;
    V.CircuitRes = 0.3;
    V.nmax = 50.0;
    V.Imax = 100000;
    V.Imin = 400;
    V.ImaxLo = 100000;
    V.NPoweredAxles = 4;
    V.EnginePowerSource.MaxVoltage = 3000.0;
    V.RListSize = 3;
    V.RList[0] = TResistorStep{0, 0.0, 0, 0, 0};
    V.RList[1] = TResistorStep{1, 10.0, 1, 4, 1};
    V.RList[2] = TResistorStep{2, 5.0, 1, 4, 1};
    V.RList[3] = TResistorStep{3, 0.0, 2, 2, 1};
    V.MotorParamTable[0] = TMotorParams{500.0, 300.0, 20.0, 200.0, 0};
    V.MainCtrlActualPos = 1;
    V.Mains = true;
    V.Reverser = 1;
    return V;
}

// A wagon with an air brake: pipe 0.5/0.35 MPa, cylinder up to 0.4 MPa,
// handle on a pneumatic running position, auxiliary reservoir charged.
inline TMoverParameters BrakedWagon()
{
    TMoverParameters V = TestVehicle();
    V.Mass = 40000.0;
    V.NAxles = 4;
    V.NBpA = 2;
    V.BCN = 2;
    V.MaxBP = 0.4;
    V.HiPP = 0.5;
    V.LoPP = 0.35;
    V.DeltaPP = 0.15;
    V.BrakeCylVolume = 0.01;
    V.BrakeCylForceFactor = 100.0;
    V.BrakeSystem = 1;
    V.BrakePosTable[0] = TBrakePosition{-1.0, -1.0, 0.0, 1};
    V.PipePress = 0.5;
    V.AuxVolume = 10.0 * 0.45 * V.BrakeCylVolume;
    return V;
}

// Base given a Dumb engine of 500 kW and at most Ftmax of tractive force, its
// one controller position taken, main switch closed, ready to drive forward.
inline TMoverParameters AsDumbEngine(TMoverParameters Base, double Ftmax)
{
    Base.EngineType = Dumb;
    Base.PWR = 500.0;
    Base.Ftmax = Ftmax;
    Base.MCPN = 1;
    Base.MainCtrlPos = 1;
    Base.Mains = true;
    Base.Reverser = 1;
    return Base;
}

// A powered vehicle of 20 m with five main controller positions, two of the
// secondary controller and five of the brake handle, screw couplers at both
// ends, its centre at X and cab Cab occupied.
inline TMoverParameters ControlledVehicle(double X, std::int32_t Cab)
{
    TMoverParameters V = TestVehicle(X, Cab);
    V.Dim.Length = 20;
    V.PWR = 1000;
    V.MCPN = 5;
    V.SCPN = 2;
    V.BCPN = 5;
    for (int b = 1; b <= 2; ++b) V.Couplers[b].CType = ctScrew;
    return V;
}

// Couples Rear behind Front, as the bench does: Front's coupler 2 to Rear's
// coupler 1, each side through CoupleTo and its checks.
inline void CoupleInLine(TMoverParameters& Front, TMoverParameters& Rear, std::uint8_t Flags)
{
    ASSERT_TRUE(Front.CoupleTo(2, Rear, Flags));
    ASSERT_TRUE(Rear.CoupleTo(1, Front, Flags));
}

// Wires Front's coupler 2 and Rear's coupler 1 to each other with Flags
// directly, whatever the gap and the coupler types.
inline void LinkInLine(TMoverParameters& Front, TMoverParameters& Rear, std::uint8_t Flags)
{
    Front.Couplers[2].NeighbourVehicle = &Rear;
    Front.Couplers[2].CouplerFlag = Flags;
    Rear.Couplers[1].NeighbourVehicle = &Front;
    Rear.Couplers[1].CouplerFlag = Flags;
}

// Number of draws Source made since it stood at Seed (-1 for more than 100).
inline int DrawsSince(const TRandomSource& Source, std::uint32_t Seed)
{
    TRandomSource Probe;
    Probe.Reset(Seed);
    for (int k = 0; k < 100; ++k) {
        if (Probe.SeedNow() == Source.SeedNow()) return k;
        Probe.Draw();
    }
    return -1;
}

}  // namespace vehicle_test
