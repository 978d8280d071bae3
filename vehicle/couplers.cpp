// Couplers: the gap between two vehicles, attaching a neighbour, the
// spring-and-damper force of a joint, and the speed exchange of a collision,
// where a coupling may break.
#include <cmath>

#include "mover.h"

namespace tormola {

namespace {

// Only the two ends of a vehicle carry a coupler; any other number is refused
// rather than reaching the spare element of the coupler table.
bool IsCouplerNumber(std::uint8_t CouplerN)
{
    return CouplerN == 1 || CouplerN == 2;
}

// The hand-over of a coupled joint within one tick: the first of its two
// vehicles to run the force pass computes the joint and writes the mirrored
// force into the other's end; the motion pass clears every coupler's force.
// So a non-zero force during the force pass means the neighbour has already
// computed this joint in this tick. A joint whose force is exactly zero is
// computed again from the other side, which gives zero again.
bool ComputedByNeighbourThisTick(const TCoupler& C)
{
    return C.Force != 0.0;
}

}  // namespace

std::uint8_t FacingCouplerNr(std::uint8_t CouplerN, std::uint8_t Default)
{
    switch (CouplerN) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return Default;
    }
}

double CouplerSign(std::uint8_t CouplerN)
{
    switch (CouplerN) {
    case 1:
        return -1.0;
    case 2:
        return 1.0;
    default:
        return 0.0;
    }
}

double CollisionVelocities(double& V1, double& V2, bool Uncoupled, double M1, double M2, double k)
{
    // V1 is the rear body: a loose pair whose rear is slower is separating.
    if (V1 < V2 && Uncoupled) return 0.0;
    const double V1n = ((M1 - M2) * V1 + 2 * M2 * V2) / (M1 + M2);
    const double V2n = ((M2 - M1) * V2 + 2 * M1 * V1) / (M1 + M2);
    // A share k of the kinetic energy is lost in the impact.
    const double Kept = std::sqrt(1 - k);
    V1 = Kept * V1n;
    V2 = Kept * V2n;
    return (V2n - V1n) * M1 * (1 - k);
}

bool TMoverParameters::CoupleTo(std::uint8_t CouplerN, TMoverParameters& Neighbour,
                                std::uint8_t Flags)
{
    if (!IsCouplerNumber(CouplerN)) return false;
    TCoupler& Own = Couplers[CouplerN];
    const TCoupler& Facing = Neighbour.Couplers[FacingCouplerNr(CouplerN, 0)];
    const double Gap = Distance(Loc, Neighbour.Loc, Dim, Neighbour.Dim);
    const bool Touching = Gap <= 0.001 && Own.CType != ctNone && Facing.CType == Own.CType;
    // A mechanical coupling needs the ends to touch with matching types; a mere
    // neighbour link is accepted at any distance.
    if (!Touching && HasFlags(Flags, ctrain_coupler)) return false;
    Own.NeighbourVehicle = &Neighbour;
    Own.CouplerFlag = Flags;
    return true;
}

double TMoverParameters::CouplerForce(std::uint8_t CouplerN, double dt)
{
    (void)dt;
    if (!IsCouplerNumber(CouplerN)) return 0.0;
    TCoupler& C = Couplers[CouplerN];
    if (ComputedByNeighbourThisTick(C)) return C.Force;
    C.CollisionPending = false;
    TMoverParameters* N = C.NeighbourVehicle;
    if (N == nullptr) return 0.0;
    const std::uint8_t m = FacingCouplerNr(CouplerN, 0);
    TCoupler& Cn = N->Couplers[m];
    C.CDist = Distance(Loc, N->Loc, Dim, N->Dim);

    double F = 0.0;
    const bool Coupled = C.CouplerFlag != 0;
    if (!Coupled && C.CDist > 0) {
        // A free neighbour that has run far away is forgotten on both sides.
        if (C.CDist > 200.0) {
            Cn.NeighbourVehicle = nullptr;
            C.NeighbourVehicle = nullptr;
        }
    } else {
        // The damper's force, worked out only where the joint is stretched or
        // pressed: a joint at its rest length carries no force at all, and a
        // standing train has many of them.
        const auto Damping = [&] {
            double b = C.beta;
            double D = C.FmaxC + C.FmaxB;
            if (Coupled) {
                b = (C.beta + Cn.beta) / 2;
                D = (C.FmaxC + C.FmaxB + Cn.FmaxC + Cn.FmaxB) / 2;
            }
            const double dV = Velocity - N->Velocity;
            return D * dV * b;
        };
        if (C.CDist > 0) {
            F = CouplerSign(CouplerN) * (-(C.kC + Cn.kC) * C.CDist / 2) - Damping();
            if (C.CDist > C.DmaxC + Cn.DmaxC) C.CollisionPending = true;
        } else if (C.CDist < 0) {
            F = CouplerSign(CouplerN) * (-(C.kB + Cn.kB) * C.CDist / 2) - Damping();
            if (-C.CDist > C.DmaxB + Cn.DmaxB) {
                C.CollisionPending = true;
                // An automatic coupler couples on a hard impact, mechanically only.
                if (C.CType == ctAutomatic && !Coupled) C.CouplerFlag = ctrain_coupler;
            }
        }
    }
    // A coupled joint is computed once per tick: the neighbour gets the mirror.
    // Buffer contact without coupling is computed by each vehicle for itself.
    if (C.CouplerFlag != 0) Cn.Force = -F;
    return F;
}

void TMoverParameters::CouplerCollision(std::uint8_t CouplerN, double dt)
{
    if (!IsCouplerNumber(CouplerN)) return;
    TCoupler& C = Couplers[CouplerN];
    // The collision of this tick is being handled now.
    C.CollisionPending = false;
    TMoverParameters* N = C.NeighbourVehicle;
    if (N == nullptr) return;
    TCoupler& Cn = N->Couplers[FacingCouplerNr(CouplerN, 0)];
    const bool Uncoupled = C.CouplerFlag == 0;

    const double V1old = Velocity;
    const double V2old = N->Velocity;
    const double k = (Cn.beta + C.beta) / 2;
    // The first speed is always that of the rear body.
    double e = 0.0;
    if (CouplerN == 1)
        e = CollisionVelocities(Velocity, N->Velocity, Uncoupled, Mass, N->Mass, k) / (dt + 0.01);
    else
        e = CollisionVelocities(N->Velocity, Velocity, Uncoupled, N->Mass, Mass, k) / (dt + 0.01);
    Acceleration += (Velocity - V1old) / dt;
    N->Acceleration += (N->Velocity - V2old) / dt;

    if (C.CDist > 0 && !Uncoupled && Random->Chance(std::fabs(e), C.FmaxC + 1, 1)) {
        if (ChangeFlag(DamageFlag, dtrain_coupling)) AlarmFlag = 1;
        if (HasFlags(C.CouplerFlag, ctrain_pneumatic)) EmergencyBrakeFlag = true;
        // Both ends come apart; each still knows the other as its neighbour.
        C.CouplerFlag = 0;
        Cn.CouplerFlag = 0;
    }
}

}  // namespace tormola
