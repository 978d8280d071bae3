// Commands between vehicles: the slot, the interpreter, passing along the
// control couplings, broadcasting, loading and unloading.
#include <array>

#include <gtest/gtest.h>

#include "mover.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

using vehicle_test::ControlledVehicle;
using vehicle_test::CoupleInLine;
using vehicle_test::TestVehicle;

// The flags add up as bits: 7 is 3 plus 4, so the two kinds differ just in the bit worth 4, the
// control connection. Swapping one for the other leaves coupling and brake pipe as they were.
constexpr std::uint8_t ControlCoupling = 7;  // coupling, brake pipe and control
constexpr std::uint8_t PlainCoupling = 3;    // coupling and brake pipe

// A powered vehicle of 50 t with controllers, standing with its centre at X.
TMoverParameters TrainVehicle(double X, std::int32_t Cab)
{
    TMoverParameters V = ControlledVehicle(X, Cab);
    V.Mass = 50000;
    return V;
}

// A short train to send commands through. V[0] stands foremost, V[1] and V[2] follow at steps of
// 20 behind it, and from V[0] direction 1 leads to V[1] while direction -1 leads to its free end.
class TrainTest : public ::testing::Test {
protected:
    // Three vehicles buffer to buffer, the first with its cab occupied.
    void Build(std::uint8_t FirstFlags, std::uint8_t SecondFlags)
    {
        // Whole vehicles are assigned before any coupling is made, because assigning overwrites
        // what a vehicle held. That also wipes positions and slots left by an earlier case, so
        // Build can be called repeatedly within one test.
        V[0] = TrainVehicle(0, 1);
        V[1] = TrainVehicle(-20, 0);
        V[2] = TrainVehicle(-40, 0);
        CoupleInLine(V[0], V[1], FirstFlags);
        CoupleInLine(V[1], V[2], SecondFlags);
    }
    void SetUp() override { Build(ControlCoupling, ControlCoupling); }

    bool AllSlotsEmpty() const
    {
        // A slot counts as empty when its command name is empty; the values and the place are not
        // looked at.
        for (const TMoverParameters& Vehicle : V) {
            if (!Vehicle.PendingCommand.Command.empty()) return false;
        }
        return true;
    }

    std::array<TMoverParameters, 3> V;
};

TEST_F(TrainTest, MainControllerFollowsAlongTheControlCouplings)
{
    struct Case {
        const char* what;
        std::uint8_t first, second;
        int driven;  // vehicle whose control is used
        std::int32_t cab;
        std::array<int, 3> positions;
    };
    // The occupied cab decides which way the order travels. V[0] with cab 1 and V[2] with cab -1
    // both send it into the train, so all three reach 1. V[2] with cab 1 sends it to its free end,
    // so the positions are 0, 0, 1.
    const Case cases[] = {
        {"whole train", ControlCoupling, ControlCoupling, 0, 1, {1, 1, 1}},
        {"second coupling without control", ControlCoupling, PlainCoupling, 0, 1, {1, 1, 0}},
        {"first coupling without control", PlainCoupling, ControlCoupling, 0, 1, {1, 0, 0}},
        {"driven from the rear cab", ControlCoupling, ControlCoupling, 2, -1, {1, 1, 1}},
        {"rear cab facing the end of the train", ControlCoupling, ControlCoupling, 2, 1, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.first, c.second);
        // The cab of V[0] is vacated first, so that when V[2] drives, no second cab is left
        // occupied. If V[0] drives, the next line occupies it again.
        V[0].ActiveCab = 0;
        V[c.driven].ActiveCab = c.cab;
        EXPECT_TRUE(V[c.driven].MainCtrlUp(1));
        for (std::size_t i = 0; i < V.size(); ++i) {
            EXPECT_EQ(V[i].MainCtrlPos, c.positions[i]) << "vehicle " << i;
        }
        EXPECT_TRUE(AllSlotsEmpty());
    }
}

// PassCommandOn starts at V[0], which hands the command to the middle vehicle, and that one hands
// it to the last. An out-of-range controller position is skipped but still travels on; a brake
// position above the range stops the chain and makes the whole call return false.
TEST_F(TrainTest, InterpreterTakesPositionsWithinEachReceiversRange)
{
    struct Case {
        const char* command;
        double value;
        std::uint8_t middleRange;  // MCPN, SCPN or BCPN of the middle vehicle
        bool result;
        int middle, last;  // positions afterwards
        bool middleKeepsCommand;
    };
    // Values are cut towards zero, so 2.9 becomes 2 and -0.5 becomes 0. With a middle range of 2,
    // MainCtrl 4 leaves the middle at 0 and sets the last vehicle to 4; BrakeCtrl 4 against a
    // range of 3 moves neither.
    const Case cases[] = {
        {"MainCtrl", 4, 2, true, 0, 4, false},    // above the middle's MCPN: still passed on
        {"MainCtrl", 2.9, 5, true, 2, 2, false},  // whole part
        {"MainCtrl", -1, 5, true, 0, 0, false},    {"ScndCtrl", 2, 1, true, 0, 2, false},
        {"BrakeCtrl", 4, 3, false, 0, 0, true},  // refused: stops there, stays pending
        {"BrakeCtrl", 3, 3, true, 3, 3, false},    {"BrakeCtrl", -0.5, 3, true, 0, 0, false},
        {"BrakeCtrl", -5, 3, true, -5, -5, false},  // only the top of the handle is checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.value));
        // The framework calls SetUp once per test, not once per table row, so the train is rebuilt
        // here to start each case from zero.
        SetUp();
        // The last vehicle keeps its own ranges, which is how it can take a position that the
        // middle one cannot.
        V[1].MCPN = V[1].SCPN = V[1].BCPN = c.middleRange;
        EXPECT_EQ(V[0].PassCommandOn(c.command, c.value, 1), c.result);
        const std::string Name = c.command;
        // Reads the handle that belongs to the command under test. Any name other than the first
        // two falls through to the brake handle, so a new kind of command in the table needs its
        // own branch.
        auto Position = [&](const TMoverParameters& T) {
            if (Name == "MainCtrl") return static_cast<int>(T.MainCtrlPos);
            if (Name == "ScndCtrl") return static_cast<int>(T.ScndCtrlPos);
            return static_cast<int>(T.BrakeCtrlPos);
        };
        EXPECT_EQ(Position(V[1]), c.middle);
        EXPECT_EQ(Position(V[2]), c.last);
        EXPECT_EQ(V[1].PendingCommand.Command == Name, c.middleKeepsCommand);
        EXPECT_TRUE(V[2].PendingCommand.Command.empty());
        // A refused command is tried again at every motion step, and refused again.
        if (c.middleKeepsCommand) {
            EXPECT_FALSE(V[1].RunPendingCommand());
            EXPECT_EQ(V[1].PendingCommand.Value1, c.value);
        }
    }
}

TEST_F(TrainTest, AnIdenticalWaitingCommandIsNotRunTwice)
{
    TLocation Place{5, 6, 7};
    // The second value is 1 because PassCommandOn delivers its direction there. This makes the
    // waiting command equal to the one sent below.
    V[1].PostCommand("MainCtrl", 3, 1, Place);
    // A marker: taking a new command sets this timer back to 0, so a 4 that survives shows that
    // the slot was not written again.
    V[1].LoadTimer = 4;
    // The sender counts it as delivered, although nothing moved.
    EXPECT_TRUE(V[0].PassCommandOn("MainCtrl", 3, 1));
    EXPECT_EQ(V[1].MainCtrlPos, 0);
    EXPECT_EQ(V[2].MainCtrlPos, 0);
    EXPECT_EQ(V[1].PendingCommand.Command, "MainCtrl");
    EXPECT_EQ(V[1].LoadTimer, 4);
    // A different second value is a different command.
    EXPECT_TRUE(V[0].PassCommandOn("MainCtrl", 3, 2));
    EXPECT_EQ(V[1].MainCtrlPos, 3);
    EXPECT_EQ(V[2].MainCtrlPos, 3);
}

TEST_F(TrainTest, ACommandThatComesBackIsNotTakenAgain)
{
    // Two vehicles whose control connections form a ring.
    V[0] = TrainVehicle(0, 1);
    V[1] = TrainVehicle(-20, 0);
    ASSERT_TRUE(V[0].CoupleTo(2, V[1], ctrain_controll));
    // This second link closes the ring. It is asserted because without it the order would simply
    // end at V[1], and the checks below would still pass without having tested a ring.
    ASSERT_TRUE(V[1].CoupleTo(2, V[0], ctrain_controll));
    EXPECT_TRUE(V[0].MainCtrlUp(1));
    EXPECT_EQ(V[0].MainCtrlPos, 1);
    EXPECT_EQ(V[1].MainCtrlPos, 1);
    EXPECT_TRUE(V[0].PendingCommand.Command.empty());
    EXPECT_TRUE(V[1].PendingCommand.Command.empty());
}

TEST_F(TrainTest, PassingWithoutDirectionGoesNowhere)
{
    // Direction 0 names no side and gives false. A free end gives true, so a true result does not
    // prove that some vehicle received the command.
    EXPECT_FALSE(V[0].PassCommandOn("MainCtrl", 2, 0));
    EXPECT_EQ(V[1].MainCtrlPos, 0);
    EXPECT_TRUE(V[1].PendingCommand.Command.empty());
    // Towards a free end nothing is sent and nothing fails.
    EXPECT_TRUE(V[0].PassCommandOn("MainCtrl", 2, -1));
    EXPECT_EQ(V[1].MainCtrlPos, 0);
}

TEST_F(TrainTest, SwitchAndDirectionCommandsSetTheirFields)
{
    V[0].PassCommandOn("MainSwitch", 1, 1);
    // The direction is cut to its whole part, so -1.7 arrives as -1 in both vehicles.
    V[0].PassCommandOn("Direction", -1.7, 1);
    // Only the middle vehicle gets a switchable relay. The last one leaves its flag alone yet
    // still finishes the command, as the empty slots at the end show.
    V[1].AutoRelay = 2;
    V[0].PassCommandOn("AutoRelaySwitch", 1, 1);
    EXPECT_TRUE(V[1].Mains);
    EXPECT_TRUE(V[2].Mains);
    EXPECT_EQ(V[1].Reverser, -1);
    EXPECT_EQ(V[2].Reverser, -1);
    EXPECT_TRUE(V[1].AutoRelayFlag);
    EXPECT_FALSE(V[2].AutoRelayFlag);  // a relay that is not switchable
    // A value short of 1 is not ignored: 0.5 switches the mains off again.
    V[0].PassCommandOn("MainSwitch", 0.5, 1);
    EXPECT_FALSE(V[1].Mains);
    EXPECT_TRUE(AllSlotsEmpty());
}

TEST_F(TrainTest, CabActivationReachesOnlyPoweredVehicles)
{
    struct Case {
        double value;
        std::int32_t cab;
    };
    // The whole part of the value selects the cab: 2 gives 1, 1 gives -1, and 3 gives 0. The value
    // 1.9 is cut to 1 and so also gives -1.
    const Case cases[] = {{2, 1}, {1, -1}, {1.9, -1}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetUp();
        V[1].PWR = 0.01;  // unpowered: keeps its cab, but passes the command on
        // No value in the table leads to cab 5, so finding it unchanged proves that the unpowered
        // vehicle did not act on the command.
        V[1].ActiveCab = 5;
        EXPECT_TRUE(V[0].BroadcastCommand("CabActivisation", c.value));
        EXPECT_EQ(V[1].ActiveCab, 5);
        EXPECT_EQ(V[2].ActiveCab, c.cab);
        EXPECT_EQ(V[0].ActiveCab, 1);  // the sender itself is not reached
        EXPECT_TRUE(AllSlotsEmpty());
    }
}

TEST_F(TrainTest, BroadcastGoesBothWaysUnlessTheSlotHoldsTheNameOrTheValue)
{
    // Sent from the middle, the command reaches both ends, and both take cab -1.
    EXPECT_TRUE(V[1].BroadcastCommand("CabActivisation", 1));
    EXPECT_EQ(V[0].ActiveCab, -1);
    EXPECT_EQ(V[2].ActiveCab, -1);

    struct Case {
        const char* what;
        const char* slotCommand;
        double slotValue;
    };
    // Either match is enough to refuse. The first row shares the name but holds 7 instead of 2;
    // the second shares the value 2 under another name.
    const Case refused[] = {
        {"same name", "CabActivisation", 7},
        {"same value", "SetVelocity", 2},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        SetUp();
        V[1].PostCommand(c.slotCommand, c.slotValue, 0, TLocation{});
        EXPECT_FALSE(V[1].BroadcastCommand("CabActivisation", 2));
        // After a refusal both ends keep the cabs that Build gave them, 1 and 0.
        EXPECT_EQ(V[0].ActiveCab, 1);
        EXPECT_EQ(V[2].ActiveCab, 0);
    }
}

TEST(Commands, CommandsThatAreNotPassedOn)
{
    struct Step {
        const char* command;
        double value1, value2;
        bool result;
        std::uint8_t damage;
        bool emergency;
    };
    // One vehicle goes through all the rows, so the expected damage and emergency flags carry over
    // from row to row and the order matters. For SetDamage the second value is the direction: 1
    // sets the flag 8, -1 clears it, and 0 changes nothing.
    const Step steps[] = {
        {"SetDamage", 8, 1, true, 8, false},
        {"SetDamage", 8, 1, false, 8, false},    // already set: stays pending
        {"SetDamage", 8.6, 0, false, 8, false},  // no direction of change
        {"SetDamage", 8, -1, true, 0, false},
        {"SetDamage", 8, -1, false, 0, false},
        {"Emergency_brake", 0, 0, true, 0, true},
        {"Emergency_brake", 0, 0, false, 0, true},
        {"setdamage", 8, 1, false, 0, true},  // names are exact
        {"MainCtrl ", 1, 1, false, 0, true},
        {"MainCtr", 1, 1, false, 0, true},  // a name's beginning is not the name
        {"SetDamage8", 8, 1, false, 0, true},
        {"Load", 1, 0, false, 0, true},  // a prefix command needs all of its prefix
    };
    TMoverParameters V = TestVehicle();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        // Posting replaces whatever a failed row left in the slot, so leftovers do not disturb the
        // next row.
        V.PostCommand(s.command, s.value1, s.value2, TLocation{1, 2, 3});
        EXPECT_EQ(V.RunPendingCommand(), s.result);
        EXPECT_EQ(V.DamageFlag, s.damage);
        EXPECT_EQ(V.EmergencyBrakeFlag, s.emergency);
        // The result and the slot go together: true means the command was finished and removed,
        // false means it is still waiting.
        EXPECT_EQ(V.PendingCommand.Command.empty(), s.result);
    }
}

TEST(Commands, SlotIsEmptiedOnlyByAFinishedCommand)
{
    TMoverParameters V = TestVehicle();
    V.MCPN = 5;
    // An empty slot gives false too, so false alone does not mean that a command is pending.
    EXPECT_FALSE(V.RunPendingCommand());

    const TLocation Signal{100, 2, 0};
    V.PostCommand("SetVelocity", 40, 0, Signal);
    // The interpreter does not finish SetVelocity. However often it runs, name, value and place
    // stay in the slot to be read.
    for (int Step = 0; Step < 3; ++Step) EXPECT_FALSE(V.RunPendingCommand());
    EXPECT_EQ(V.PendingCommand.Command, "SetVelocity");
    EXPECT_EQ(V.PendingCommand.Value1, 40);
    EXPECT_EQ(V.PendingCommand.Location.X, 100);

    // SetCommand keeps the place, PostCommand replaces it.
    V.LoadTimer = 3;
    EXPECT_TRUE(V.SetCommand("MainCtrl", 2, 1));
    EXPECT_EQ(V.LoadTimer, 0);
    EXPECT_EQ(V.PendingCommand.Location.X, 100);
    // The same command with the same two values is already waiting, so it is not taken a second
    // time.
    EXPECT_FALSE(V.SetCommand("MainCtrl", 2, 1));

    // Finished (no coupling to pass on to): the whole slot is cleared.
    EXPECT_TRUE(V.RunPendingCommand());
    EXPECT_EQ(V.MainCtrlPos, 2);
    EXPECT_TRUE(V.PendingCommand.Command.empty());
    EXPECT_EQ(V.PendingCommand.Value1, 0);
    EXPECT_EQ(V.PendingCommand.Value2, 0);
    EXPECT_EQ(V.PendingCommand.Location.X, 0);
    EXPECT_EQ(V.PendingCommand.Location.Y, 0);
}

// One uncoupled, standing vehicle with round figures: per second it loads 10 units or unloads 20,
// and it holds 100. The expected amounts in the tests below follow from these numbers.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        V = TestVehicle(0, 0);
        V.Dim.Length = 10;
        V.MaxLoad = 100;
        V.LoadSpeed = 10;
        V.UnLoadSpeed = 20;
        V.LoadAccepted = "Coal,Gravel";
    }
    // Posts a command at the vehicle and gives it one second of time base.
    void Order(const std::string& Command, double Amount, double Speed, double PlaceX = 0)
    {
        V.PostCommand(Command, Amount, Speed, TLocation{PlaceX, 0, 0});
        // The time base must be set after posting, because PostCommand restarts the timer. The
        // other way round no time would have passed, and nothing would be loaded.
        V.LoadTimer = 1;
    }

    TMoverParameters V;
};

TEST_F(LoadingTest, LoadingGrowsByTheRateTimesTheTimeBase)
{
    // The asked speed of 100 is capped by the vehicle's 10. The open amount goes from 25 to 15 to
    // 5, and the third step takes it below zero, which ends the command with 30 on board: the last
    // step is not trimmed to the order.
    Order("Load=Coal", 25, 100);
    EXPECT_FALSE(V.RunPendingCommand());
    EXPECT_EQ(V.Load, 10);
    EXPECT_EQ(V.LoadType, "Coal");
    EXPECT_EQ(V.LoadStatus, 1);
    // The step uses up its time, so each further step in this test has to be given a new second.
    EXPECT_EQ(V.LoadTimer, 0);
    EXPECT_EQ(V.PendingCommand.Value1, 15);

    // No time has passed: nothing changes and the command waits.
    EXPECT_FALSE(V.RunPendingCommand());
    EXPECT_EQ(V.Load, 10);

    V.LoadTimer = 1;
    EXPECT_FALSE(V.RunPendingCommand());
    V.LoadTimer = 1;
    EXPECT_TRUE(V.RunPendingCommand());  // 25 wanted, 30 loaded
    EXPECT_EQ(V.Load, 30);
    EXPECT_EQ(V.LoadStatus, 0);
    EXPECT_TRUE(V.PendingCommand.Command.empty());
}

TEST_F(LoadingTest, APostedLoadIsTimedFromItsArrival)
{
    // A wagon that stood idle for a minute does not load a minute's worth at
    // once when its command arrives.
    V.LoadTimer = 60;
    V.PostCommand("Load=Coal", 25, 100, TLocation{});
    // Posting has put the 60 back to 0, so this first run has no time to work with and the command
    // stays pending.
    EXPECT_FALSE(V.RunPendingCommand());
    EXPECT_EQ(V.Load, 0);
}

TEST_F(LoadingTest, AsFirstWrittenAPostedLoadTakesTheTimeItWaited)
{
    // PostedCommandRestartsLoadTimer off: the minute before the command
    // counts, and a minute's worth is loaded at once.
    V.Mends.PostedCommandRestartsLoadTimer = false;
    V.LoadTimer = 60;
    V.PostCommand("Load=Coal", 25, 100, TLocation{});
    // A single step of 600 far exceeds the 25 ordered, so the command is finished in one run.
    EXPECT_TRUE(V.RunPendingCommand());
    EXPECT_EQ(V.Load, 600);  // ten units a second for 60 s, well beyond MaxLoad
}

TEST_F(LoadingTest, LoadChanges)
{
    struct Case {
        const char* what;
        const char* command;
        std::int32_t loadBefore;
        const char* typeBefore;
        // Share of extra capacity: with MaxLoad 100, a factor of 0.2 lets the load grow to 120.
        // Above 100 the rate is halved, so 115 plus 5 is exactly full and the command ends.
        double overLoad;
        // The change per step is the lower of asked and own speed, times the timer, cut to whole
        // units: 10 times 0.35 gives 3, and 10 times 0.05 gives 0, which leaves even the load type
        // unset.
        double amount, speed, timer;
        // An order ends when the open amount drops below zero, not at zero. Loading 10 of 10 goes
        // on with 0 left, while unloading 20 against an order of 19 finishes. A full or emptied
        // vehicle ends it as well.
        bool finished;
        std::int32_t loadAfter;
        // The type is cleared when the last unit goes: 15 less 20 stops at 0 and leaves no load
        // name behind.
        const char* typeAfter;
        double amountLeft;
        // 1 while loading goes on, -1 while unloading goes on, and 0 once finished or when nothing
        // was moved.
        std::int32_t status;
    };
    const Case cases[] = {
        {"request met exactly goes on", "Load=Coal", 0, "", 0, 10, 100, 1, false, 10, "Coal", 0, 1},
        {"slower speed asked", "Load=Coal", 0, "", 0, 50, 4, 1, false, 4, "Coal", 46, 1},
        {"whole part of the change", "Load=Coal", 0, "", 0, 50, 100, 0.35, false, 3, "Coal", 47, 1},
        {"less than one unit waits", "Load=Coal", 0, "", 0, 50, 100, 0.05, false, 0, "", 50, 0},
        {"full with the overload share", "Load=Coal", 115, "Coal", 0.2, 50, 100, 1, true, 120,
         "Coal", 0, 0},
        {"overloaded loads at half rate", "Load=Coal", 101, "Coal", 0.5, 50, 100, 1, false, 106,
         "Coal", 45, 1},
        {"unloading", "UnLoad=Coal", 50, "Coal", 0, 100, 100, 1, false, 30, "Coal", 80, -1},
        {"unloaded to empty", "UnLoad=Coal", 15, "Coal", 0, 100, 100, 1, true, 0, "", 0, 0},
        {"unloading by amount", "UnLoad=Coal", 50, "Coal", 0, 19, 100, 1, true, 30, "Coal", 0, 0},
        {"overloaded unloads at half rate", "UnLoad=Coal", 110, "Coal", 0.5, 100, 100, 1, false,
         100, "Coal", 90, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        V.Load = c.loadBefore;
        V.LoadType = c.typeBefore;
        V.OverLoadFactor = c.overLoad;
        Order(c.command, c.amount, c.speed);
        // Replaces the second that Order gave, so it has to come after that call.
        V.LoadTimer = c.timer;
        EXPECT_EQ(V.RunPendingCommand(), c.finished);
        EXPECT_EQ(V.Load, c.loadAfter);
        EXPECT_EQ(V.LoadType, c.typeAfter);
        EXPECT_EQ(V.LoadStatus, c.status);
        EXPECT_EQ(V.PendingCommand.Command.empty(), c.finished);
        // A finished command clears its slot, so the open amount can be compared only while the
        // command waits.
        if (!c.finished) {
            EXPECT_DOUBLE_EQ(V.PendingCommand.Value1, c.amountLeft);
        }
    }
}

// Dropped commands return true and empty the slot just as completed ones do. The caller can tell
// them apart by the load, which has not changed.
TEST_F(LoadingTest, LoadCommandsThatCannotBeServedAreDropped)
{
    struct Case {
        const char* what;
        const char* command;
        double velocity;
        // Distance counts after the length of 10 is taken off, on either side. A place at 13
        // leaves exactly 3 and is already too far, whereas 12.9 still serves in the test below.
        double placeX;
        std::int32_t maxLoad;
        std::int32_t load;
    };
    const Case cases[] = {
        {"moving", "Load=Coal", 0.1, 0, 100, 0},
        {"load not accepted", "Load=Sand", 0, 0, 100, 0},
        {"no capacity", "Load=Coal", 0, 0, 0, 0},
        {"already full", "Load=Coal", 0, 0, 100, 100},
        {"place too far", "Load=Coal", 0, 13, 100, 0},
        {"unload while moving", "UnLoad=Coal", -0.1, 0, 100, 40},
        {"unload another load", "UnLoad=Gravel", 0, 0, 100, 40},
        {"unload far from the place", "UnLoad=Coal", 0, -13.5, 100, 40},
        {"nothing to unload", "UnLoad=Coal", 0, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        V.Velocity = c.velocity;
        V.MaxLoad = c.maxLoad;
        V.Load = c.load;
        V.LoadType = c.load > 0 ? "Coal" : "";
        // Starts as if loading were under way, so the 0 expected afterwards shows that dropping a
        // command also resets the status.
        V.LoadStatus = 1;
        Order(c.command, 50, 100, c.placeX);
        EXPECT_TRUE(V.RunPendingCommand());
        EXPECT_EQ(V.Load, c.load);
        EXPECT_EQ(V.LoadStatus, 0);
        EXPECT_TRUE(V.PendingCommand.Command.empty());
    }
}

TEST_F(LoadingTest, APlaceWithinThreeMetresOfTheVehicleServes)
{
    // The vehicle's own length is taken off the distance to the place.
    Order("Load=Gravel", 50, 100, 12.9);
    // Not finished, since just 10 of the 50 units fit into the one second given.
    EXPECT_FALSE(V.RunPendingCommand());
    EXPECT_EQ(V.Load, 10);
    EXPECT_EQ(V.LoadType, "Gravel");
    EXPECT_FALSE(V.LoadStep("", 10));
}

}  // namespace
