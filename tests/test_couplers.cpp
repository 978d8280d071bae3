// Couplers: gap, attaching, the force law of a joint, collisions and breaking.
#include <gtest/gtest.h>

#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

using vehicle_test::CoupleInLine;
using vehicle_test::TestVehicle;

// A vehicle of 1 t and the given length whose centre stands at X, no cab
// occupied, with both couplers of the given type.
void MakeVehicle(TMoverParameters& V, double X, double Length, std::uint8_t CType = ctScrew)
{
    // The whole vehicle is replaced, not just moved, so links, flags and speeds left by an earlier
    // case are gone. Tests that loop over cases rely on this.
    V = TestVehicle(X, 0);
    V.Dim.Length = Length;
    // A mass of 1000 kg on both sides makes a collision between the two vehicles a plain exchange
    // of their speeds, which keeps the expected values round.
    V.Mass = 1000;
    for (int b = 1; b <= 2; ++b) V.Couplers[b].CType = CType;
}

// Places Rear behind Front (towards smaller X) with the given gap.
void PlaceBehind(const TMoverParameters& Front, TMoverParameters& Rear, double Gap)
{
    // Loc.X is the centre, so both half lengths come off as well as the gap: for two 20 m
    // vehicles, Front at 0 and a gap of 0.3, Rear stands at -20.3. A negative gap makes the ends
    // overlap. Front must already be in its final place, as only Rear is moved.
    Rear.Loc.X = Front.Loc.X - Front.Dim.Length / 2 - Rear.Dim.Length / 2 - Gap;
}

// Front's coupler 2 and Rear's coupler 1 are joined with Flags, whatever the
// gap; the caller then moves the vehicles where the case needs them.
void Join(TMoverParameters& Front, TMoverParameters& Rear, std::uint8_t Flags)
{
    // A mechanical coupling is refused when the ends are more than 1 mm apart, so Rear is brought
    // to a gap of zero for the attaching and then put back where it was.
    const double X = Rear.Loc.X;
    PlaceBehind(Front, Rear, 0);
    CoupleInLine(Front, Rear, Flags);
    Rear.Loc.X = X;
}

// Two 20 m vehicles of 1 t in line, Front ahead at the larger X. Front's coupler 2 and Rear's
// coupler 1 face each other, and these are the two ends that the tests join.
class CouplerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With centres at 0 and -20 and lengths of 20 the facing ends both lie at -10, so a test
        // starts with touching but unlinked vehicles. Looping tests also call SetUp by hand, to
        // give each case a new pair.
        MakeVehicle(Front, 0, 20);
        MakeVehicle(Rear, -20, 20);
    }

    // Couplers point at these two objects. MakeVehicle assigns into them in place, so their
    // addresses hold for the whole test and can be compared with NeighbourVehicle.
    TMoverParameters Front;
    TMoverParameters Rear;
};

TEST(CouplerGeometry, DistanceIsTheGapBetweenTheEnds)
{
    struct Case {
        const char* what;
        TLocation loc1, loc2;
        double len1, len2;
        double gap;
    };
    // The gap is the centre distance in the X-Y plane less half of each length. Offsets of 30 and
    // 40 give 50, less 5 and 5 leaves 40; lengths of 10 and 16 at 15 m leave 15 - 5 - 8 = 2.
    const Case cases[] = {
        {"buffer to buffer", {0, 0, 0}, {-20, 0, 0}, 20, 20, 0.0},
        {"lengths differ", {0, 0, 0}, {15, 0, 0}, 10, 16, 2.0},
        {"height does not enter", {0, 0, 0}, {-20, 0, 7}, 20, 20, 0.0},
        {"in the plane", {0, 0, 0}, {30, 40, 0}, 10, 10, 40.0},
        {"overlap is negative", {0, 0, 0}, {19.5, 0, 0}, 20, 20, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDimensions d1, d2;
        d1.Length = c.len1;
        d2.Length = c.len2;
        EXPECT_DOUBLE_EQ(Distance(c.loc1, c.loc2, d1, d2), c.gap);
    }
    // Ends 1 and 2 face each other in a line. For a number that is neither, here 0, the second
    // argument comes back unchanged.
    EXPECT_EQ(FacingCouplerNr(1, 9), 2);
    EXPECT_EQ(FacingCouplerNr(2, 9), 1);
    EXPECT_EQ(FacingCouplerNr(0, 9), 9);
    // The sign follows X: end 1 looks towards larger X and gives -1, end 2 towards smaller X and
    // gives +1. A number that is no end gives 0, which cancels whatever is multiplied by it.
    EXPECT_EQ(CouplerSign(1), -1.0);
    EXPECT_EQ(CouplerSign(2), 1.0);
    EXPECT_EQ(CouplerSign(3), 0.0);
}

TEST_F(CouplerTest, CoupleToNeedsTouchingEndsOfOneTypeForAMechanicalCoupling)
{
    struct Case {
        const char* what;
        double gap;
        std::uint8_t ownType, facingType;
        std::uint8_t flags;
        bool attached;
    };
    // Bit 1 is the mechanical coupling, and only flags that contain it bring in the checks of gap
    // and type. That is why 2, 4 and 0 attach across a gap or between different types, while 1, 3
    // and 7 need touching ends of one real type.
    const Case cases[] = {
        {"touching, same type", 0.0, ctScrew, ctScrew, 3, true},
        {"gap within 1 mm", 0.0009, ctChain, ctChain, 7, true},
        {"gap over 1 mm", 0.002, ctScrew, ctScrew, 3, false},
        {"types differ", 0.0, ctScrew, ctAutomatic, 3, false},
        {"own type none", 0.0, ctNone, ctNone, 1, false},
        {"neighbour link far away", 500.0, ctScrew, ctAutomatic, 0, true},
        {"control only, types differ", 0.0, ctNone, ctScrew, 4, true},
        {"pipe without coupling at a gap", 3.0, ctScrew, ctScrew, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both vehicles are rebuilt for each case; otherwise a refused attempt would still show
        // the link of the case before it.
        MakeVehicle(Front, 0, 20, c.ownType);
        MakeVehicle(Rear, 0, 20, c.facingType);
        PlaceBehind(Front, Rear, c.gap);
        EXPECT_EQ(Front.CoupleTo(2, Rear, c.flags), c.attached);
        const TCoupler& Own = Front.Couplers[2];
        EXPECT_EQ(Own.NeighbourVehicle, c.attached ? &Rear : nullptr);
        // A refusal must leave the coupler as it was: no neighbour and no flags, not a
        // half-written link.
        EXPECT_EQ(Own.CouplerFlag, c.attached ? c.flags : 0);
        // Only the own side is written.
        EXPECT_EQ(Rear.Couplers[1].NeighbourVehicle, nullptr);
        EXPECT_EQ(Front.Couplers[1].NeighbourVehicle, nullptr);
    }
}

TEST_F(CouplerTest, CoupleToRefusesAnEndThatIsNoCoupler)
{
    // These are the numbers just below and above the valid ends 1 and 2. Flags 0 attach at any
    // distance and between any types, so a refusal here can only come from the number.
    for (std::uint8_t n : {std::uint8_t{0}, std::uint8_t{3}}) {
        SCOPED_TRACE(static_cast<int>(n));
        EXPECT_FALSE(Front.CoupleTo(n, Rear, 0));
    }
    EXPECT_EQ(Front.Couplers[1].NeighbourVehicle, nullptr);
    EXPECT_EQ(Front.Couplers[2].NeighbourVehicle, nullptr);
}

// With beta 0 the force is the spring alone: 1e6 N/m times 0.01 m gives 10000 N, negative on Front
// when stretched and positive when compressed. With beta 0.5, a speed excess of 1 m/s adds 1000 N
// against Front's motion. At a gap of exactly zero the force is zero whatever the speeds.
TEST_F(CouplerTest, ForceLawOfAJoint)
{
    struct Case {
        const char* what;
        std::uint8_t flags;
        double gap;
        double frontSpeed, rearSpeed;
        double beta;
        double force;     // on Front through its coupler 2
        // Rear receives the opposite force only if the flags are not 0. On buffers alone its
        // stored force stays 0, as each side then computes its own.
        double mirrored;  // written into Rear's coupler 1
        // The limit is the sum of both sides' values, 0.1 + 0.1 = 0.2 m, so 0.25 stretched and 0.3
        // compressed exceed it. The spring force is still returned in full beyond the limit.
        bool pending;
    };
    // kB = kC = 1e6 N/m on both sides, FmaxB = FmaxC = 1000 N, DmaxB = DmaxC = 0.1 m.
    const Case cases[] = {
        {"coupled at rest, no gap", 3, 0.0, 0, 0, 0.5, 0.0, 0.0, false},
        {"no gap ignores speeds", 3, 0.0, 2, 0, 0.5, 0.0, 0.0, false},
        {"stretched pulls towards the rear neighbour", 3, 0.01, 1, 1, 0, -10000, 10000, false},
        {"damping opposes the own speed excess", 3, 0.01, 1, 0, 0.5, -11000, 11000, false},
        {"stretched beyond both DmaxC", 3, 0.25, 0, 0, 0, -250000, 250000, true},
        {"coupled and compressed", 1, -0.01, 0, 0, 0, 10000, -10000, false},
        {"buffers alone push away", 0, -0.01, 0, 0, 0, 10000, 0.0, false},
        {"buffers compressed beyond both DmaxB", 0, -0.3, 0, 0, 0, 300000, 0.0, true},
        {"loose neighbour at a gap", 0, 0.05, 3, 0, 0.5, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (TMoverParameters* V : {&Front, &Rear}) {
            for (int b = 1; b <= 2; ++b) {
                V->Couplers[b].kB = 1e6;
                V->Couplers[b].kC = 1e6;
                V->Couplers[b].beta = c.beta;
            }
        }
        Join(Front, Rear, c.flags);
        // The gap is set after joining, since Join puts Rear back at its old place.
        PlaceBehind(Front, Rear, c.gap);
        Front.Velocity = c.frontSpeed;
        Rear.Velocity = c.rearSpeed;
        const double F = Front.CouplerForce(2, 0.02);
        EXPECT_NEAR(F, c.force, 1e-6);
        // The gap is recovered by subtracting positions near 20 m, so it may differ from the given
        // one in the last digits.
        EXPECT_NEAR(Front.Couplers[2].CDist, c.gap, 1e-12);
        EXPECT_NEAR(Rear.Couplers[1].Force, c.mirrored, 1e-6);
        EXPECT_EQ(Front.Couplers[2].CollisionPending, c.pending);
    }
}

TEST_F(CouplerTest, EachCoupledJointIsComputedOncePerTickFromEitherSide)
{
    for (TMoverParameters* V : {&Front, &Rear}) {
        for (int b = 1; b <= 2; ++b) V->Couplers[b].kC = 1e6;
    }
    Join(Front, Rear, 3);
    PlaceBehind(Front, Rear, 0.01);

    // The rear vehicle first: its coupler 1 pulls it forwards, to the front one.
    const double RearForce = Rear.CouplerForce(1, 0.02);
    EXPECT_NEAR(RearForce, 10000, 1e-6);
    EXPECT_NEAR(Front.Couplers[2].Force, -10000, 1e-6);

    // The front vehicle takes the mirrored force as it is, even from a moved neighbour.
    PlaceBehind(Front, Rear, 0.05);
    // Computing the joint afresh at 0.05 m would give -50000. Getting -10000 shows that the force
    // stored by Rear's call was used, so a coupled joint depends on neither the order of the
    // vehicles nor a move between the two calls.
    EXPECT_NEAR(Front.CouplerForce(2, 0.02), -10000, 1e-6);
}

TEST_F(CouplerTest, BothEndsOfAJointFeelEqualAndOppositeForces)
{
    // Each end computed on its own, in a fresh pair: coupled or on buffers
    // alone, stretched or compressed, at any speed difference.
    for (const std::uint8_t Flags : {0, 1, 3})
        for (const double Gap : {-0.2, -0.05, -0.001, 0.0, 0.001, 0.05, 0.2})
            for (const double SpeedDifference : {-3.0, 0.0, 0.7, 5.0}) {
                SCOPED_TRACE(testing::Message() << "flags " << int(Flags) << ", gap " << Gap
                                                << ", dV " << SpeedDifference);
                double Ends[2] = {0.0, 0.0};
                // Each end gets its own new pair because in a coupled joint the second call would
                // merely return the mirrored force of the first, and the comparison would prove
                // nothing.
                for (int End = 0; End < 2; ++End) {
                    SetUp();
                    for (TMoverParameters* V : {&Front, &Rear})
                        for (int b = 1; b <= 2; ++b) {
                            // kB and kC differ, so an end that took the wrong spring for its sign
                            // of gap would not match the other.
                            V->Couplers[b].kB = 2e6;
                            V->Couplers[b].kC = 1e6;
                            V->Couplers[b].beta = 0.4;
                        }
                    Join(Front, Rear, Flags);
                    PlaceBehind(Front, Rear, Gap);
                    // Both vehicles share a base speed of 10 m/s, so a damping term that used a
                    // vehicle's own speed instead of the difference would show.
                    Front.Velocity = 10.0 + SpeedDifference;
                    Rear.Velocity = 10.0;
                    Ends[End] = End == 0 ? Front.CouplerForce(2, 0.02) : Rear.CouplerForce(1, 0.02);
                }
                EXPECT_NEAR(Ends[0], -Ends[1], 1e-6);
                // A free neighbour at a gap feels nothing.
                if (Flags == 0 && Gap > 0) {
                    EXPECT_EQ(Ends[0], 0.0);
                }
            }
}

TEST_F(CouplerTest, AFreeNeighbourFarAwayIsForgottenOnBothSides)
{
    struct Case {
        const char* what;
        std::uint8_t flags;
        double gap;
        bool forgotten;
    };
    // The link is dropped only above 200 m, not at exactly 200, and only for flags 0; a coupled
    // pair keeps it at any distance.
    const Case cases[] = {
        {"loose, 250 m", 0, 250, true},
        {"loose, 150 m", 0, 150, false},
        {"loose, exactly 200 m", 0, 200, false},
        {"coupled, 250 m", 3, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Join(Front, Rear, c.flags);
        PlaceBehind(Front, Rear, c.gap);
        // Forgetting is a side effect of computing the force. One call from Front clears the
        // pointers at both ends, so Rear is not left pointing at a vehicle that no longer knows
        // it.
        Front.CouplerForce(2, 0.02);
        EXPECT_EQ(Front.Couplers[2].NeighbourVehicle, c.forgotten ? nullptr : &Rear);
        EXPECT_EQ(Rear.Couplers[1].NeighbourVehicle, c.forgotten ? nullptr : &Front);
    }
}

TEST_F(CouplerTest, ADeflectionExactlyAtItsLimitIsNoCollision)
{
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint8_t flags;
        double gap;
        bool pending;
        std::uint8_t flagAfter;
    };
    // DmaxB = DmaxC = 0.25 m on each side: the limits are 0.5 m, exactly
    // representable, as are the gaps below.
    const Case cases[] = {
        {"stretched to the limit", ctScrew, 3, 0.5, false, 3},
        {"stretched just beyond", ctScrew, 3, 0.5078125, true, 3},
        {"compressed to the limit", ctAutomatic, 0, -0.5, false, 0},
        {"compressed just beyond", ctAutomatic, 0, -0.5078125, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeVehicle(Front, 0, 20, c.type);
        MakeVehicle(Rear, 0, 20, c.type);
        for (TMoverParameters* V : {&Front, &Rear}) {
            for (int b = 1; b <= 2; ++b) {
                V->Couplers[b].DmaxB = 0.25;
                V->Couplers[b].DmaxC = 0.25;
            }
        }
        Join(Front, Rear, c.flags);
        PlaceBehind(Front, Rear, c.gap);
        Front.CouplerForce(2, 0.02);
        EXPECT_EQ(Front.Couplers[2].CDist, c.gap);
        // If rounding had shifted the gap, the case would no longer sit on its limit and the
        // checks below would mean nothing. The failure is already recorded, so the loop moves on.
        if (Front.Couplers[2].CDist != c.gap) continue;
        EXPECT_EQ(Front.Couplers[2].CollisionPending, c.pending);
        EXPECT_EQ(Front.Couplers[2].CouplerFlag, c.flagAfter);
    }
}

TEST_F(CouplerTest, ACouplerWithoutNeighbourCarriesNothing)
{
    Front.Couplers[2].CouplerFlag = 7;  // flags left without a vehicle behind
    Front.Couplers[2].CollisionPending = true;
    Front.Velocity = 3;
    // Whether there is a joint is decided by the neighbour pointer, not by the flags: flags of 7
    // with no vehicle behind must give no force, and a stale collision mark is cleared.
    EXPECT_EQ(Front.CouplerForce(2, 0.02), 0.0);
    EXPECT_FALSE(Front.Couplers[2].CollisionPending);
    // The mark is set again because the force call has just cleared it; the collision step must
    // drop it too, without touching speed or acceleration.
    Front.Couplers[2].CollisionPending = true;
    Front.CouplerCollision(2, 0.02);
    EXPECT_EQ(Front.Velocity, 3);
    EXPECT_EQ(Front.Acceleration, 0);
    EXPECT_FALSE(Front.Couplers[2].CollisionPending);
}

TEST_F(CouplerTest, AnAutomaticCouplerCouplesOnAHardImpactMechanicallyOnly)
{
    struct Case {
        const char* what;
        std::uint8_t type;
        double gap;
        std::uint8_t flagAfter;
    };
    // The limit is again 0.2 m, the sum of both DmaxB, so 0.25 m of compression couples and 0.15 m
    // does not. Only bit 1 is set: pipes and control lines are not joined by an impact.
    const Case cases[] = {
        {"automatic, beyond both DmaxB", ctAutomatic, -0.25, 1},
        {"automatic, within DmaxB", ctAutomatic, -0.15, 0},
        {"screw, beyond both DmaxB", ctScrew, -0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeVehicle(Front, 0, 20, c.type);
        MakeVehicle(Rear, 0, 20, c.type);
        Join(Front, Rear, 0);
        PlaceBehind(Front, Rear, c.gap);
        const double F = Front.CouplerForce(2, 0.02);
        EXPECT_GT(F, 0);
        EXPECT_EQ(Front.Couplers[2].CouplerFlag, c.flagAfter);
        // The impact writes the flag on the side that computed the force; after this call Rear's
        // own flag is still 0.
        EXPECT_EQ(Rear.Couplers[1].CouplerFlag, 0);
        // Once coupled the joint is shared: the neighbour gets the mirror.
        EXPECT_EQ(Rear.Couplers[1].Force, c.flagAfter != 0 ? -F : 0.0);
    }
}

TEST(CollisionVelocities, ElasticExchangeWithLoss)
{
    struct Case {
        const char* what;
        double v1, v2;
        bool uncoupled;
        double m1, m2, k;
        double v1After, v2After, result;
    };
    // k is the share of kinetic energy lost, so speeds after the impact scale with the root of 1 -
    // k: 0.75 leaves a quarter of the energy and half the speed, 1 instead of 2. For masses 1 and
    // 3 at 4 and 0, the elastic speeds are (1 - 3) * 4 / 4 = -2 and 2 * 1 * 4 / 4 = 2.
    const Case cases[] = {
        {"equal masses exchange speeds", 2, 0, true, 1000, 1000, 0, 0, 2, 2000},
        {"loose bodies moving apart", 0, 2, true, 1000, 1000, 0, 0, 2, 0},
        {"coupled bodies moving apart are jerked", 0, 2, false, 1000, 1000, 0, 2, 0, -2000},
        {"a light rear body bounces back", 4, 0, true, 1, 3, 0, -2, 2, 4},
        {"three quarters of the energy lost", 2, 0, true, 1000, 1000, 0.75, 0, 1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The speeds are passed by reference and overwritten with those after the impact, so each
        // case works on copies.
        double V1 = c.v1;
        double V2 = c.v2;
        EXPECT_DOUBLE_EQ(CollisionVelocities(V1, V2, c.uncoupled, c.m1, c.m2, c.k), c.result);
        EXPECT_DOUBLE_EQ(V1, c.v1After);
        EXPECT_DOUBLE_EQ(V2, c.v2After);
    }
}

TEST_F(CouplerTest, CollisionExchangesSpeedsAndAccelerationsOfBothVehicles)
{
    Join(Front, Rear, 0);
    PlaceBehind(Front, Rear, -0.3);
    Front.Velocity = 0;
    Rear.Velocity = 2;  // the rear vehicle runs into the front one
    // The force must come first: it measures the gap and sets the mark that the collision step
    // then handles and clears.
    Front.CouplerForce(2, 0.02);
    ASSERT_TRUE(Front.Couplers[2].CollisionPending);
    const std::uint32_t Seed = Front.Random->SeedNow();
    Front.CouplerCollision(2, 0.02);
    EXPECT_DOUBLE_EQ(Front.Velocity, 2);
    EXPECT_DOUBLE_EQ(Rear.Velocity, 0);
    // The acceleration is the change of speed over the step: (2 - 0) / 0.02 = 100 for Front, and
    // the opposite for Rear.
    EXPECT_DOUBLE_EQ(Front.Acceleration, 100);
    EXPECT_DOUBLE_EQ(Rear.Acceleration, -100);
    // Buffers cannot break: no random draw was made.
    EXPECT_EQ(Front.Random->SeedNow(), Seed);
    EXPECT_FALSE(Front.Couplers[2].CollisionPending);
}

TEST_F(CouplerTest, AStretchedCouplingMayBreak)
{
    struct Case {
        const char* what;
        std::uint8_t flags;
        bool failuresOff;
        std::uint8_t damageBefore;
        double gap;
        bool broken;
        bool emergency;
        std::uint8_t alarm;
        bool draws;
    };
    // A break needs a stretched coupling, a jerk above its strength and a draw that fires. The
    // emergency brake follows only if the brake pipe, bit 2, was joined, and the alarm only if the
    // damage is new.
    const Case cases[] = {
        {"with the brake pipe", 3, false, 0, 0.3, true, true, 1, true},
        {"coupling only", 1, false, 0, 0.3, true, false, 1, true},
        {"already damaged: no new alarm", 3, false, dtrain_coupling, 0.3, true, true, 0, true},
        {"random failures off", 3, true, 0, 0.3, false, false, 0, false},
        {"compressed coupling", 3, false, 0, -0.3, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Join(Front, Rear, c.flags);
        PlaceBehind(Front, Rear, c.gap);
        Front.Random->FailuresOff = c.failuresOff;
        Front.DamageFlag = c.damageBefore;
        Front.Velocity = 0;
        Rear.Velocity = -1;  // pulling away: 1000 kg x 1 m/s over 0.03 s, far above FmaxC + 1
        Front.CouplerForce(2, 0.02);
        EXPECT_TRUE(Front.Couplers[2].CollisionPending);
        if (!Front.Couplers[2].CollisionPending) continue;
        // The first draw from seed 0 is 2^-32: the chance fires whenever it is asked.
        Front.Random->Reset(0);
        Front.CouplerCollision(2, 0.02);

        // Speeds are exchanged whether or not the coupling breaks, even in the compressed row,
        // where the vehicles move apart but are still coupled.
        EXPECT_DOUBLE_EQ(Front.Velocity, -1);
        EXPECT_DOUBLE_EQ(Rear.Velocity, 0);
        // Every draw moves the seed on from 0. With failures off or a compressed joint the chance
        // is not even asked, so the random sequence stays the same for whatever draws next.
        EXPECT_EQ(Front.Random->SeedNow() != 0, c.draws);
        EXPECT_EQ(Front.Couplers[2].CouplerFlag, c.broken ? 0 : c.flags);
        EXPECT_EQ(Rear.Couplers[1].CouplerFlag, c.broken ? 0 : c.flags);
        EXPECT_EQ(HasFlags(Front.DamageFlag, dtrain_coupling), c.broken || c.damageBefore != 0);
        EXPECT_EQ(Front.AlarmFlag, c.alarm);
        EXPECT_EQ(Front.EmergencyBrakeFlag, c.emergency);
        // A broken coupling still knows its neighbour: only the bits go.
        EXPECT_EQ(Front.Couplers[2].NeighbourVehicle, &Rear);
        EXPECT_EQ(Rear.Couplers[1].NeighbourVehicle, &Front);
    }
}

TEST_F(CouplerTest, AWeakPullDoesNotBreakTheCoupling)
{
    Join(Front, Rear, 3);
    PlaceBehind(Front, Rear, 0.3);
    // The jerk is about 1000 / 0.03 = 33 kN, well below this strength. Raising it on Front is
    // enough, as Front's side computes the collision.
    Front.Couplers[2].FmaxC = 1e9;  // far stronger than the jerk
    Rear.Velocity = -1;
    Front.CouplerForce(2, 0.02);
    // From this seed a draw would fire, so an intact coupling is due to its strength and not to
    // luck; the seed still being 0 afterwards confirms that no draw was made.
    Front.Random->Reset(0);
    Front.CouplerCollision(2, 0.02);
    EXPECT_EQ(Front.Couplers[2].CouplerFlag, 3);
    EXPECT_EQ(Front.DamageFlag, 0);
    EXPECT_EQ(Front.Random->SeedNow(), 0u);
}

}  // namespace
