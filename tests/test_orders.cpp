// The driver's order programme and the commands it takes from its vehicle's
// command slot.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ai_driver.h"
#include "mover.h"
#include "mtable.h"
#include "vehicle_fixtures.h"

using namespace tormola;

namespace {

using vehicle_test::DriverLocomotive;
using vehicle_test::ExpressTrain;

// A vehicle with no cab occupied, so that setting up its driver sends
// nothing, and a driver that holds a programme whose entry i (i > 0) has the
// distinct code 10 + i, so that any entry written by mistake shows.
struct OrdersBench {
    // Init is handed the addresses of Vehicle and Train, and TakeOrder later reads the vehicle's
    // slot with no argument, so a bench has to stay where it was constructed. A copy's driver
    // could still point at the first bench's vehicle.
    TMoverParameters Vehicle = DriverLocomotive(0);
    TTrainParameters Train = ExpressTrain();
    TController Driver;

    OrdersBench()
    {
        Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, &Train, 1);
        // Entry 0 is left as Init made it. The loop includes MaxOrders itself because the table
        // has MaxOrders + 1 entries.
        for (int i = 1; i <= MaxOrders; ++i)
            Driver.OrderTable[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 + i);
    }
};

TEST(Orders, BenchProgrammeIsPrepareObeyReleaseFromTheFirstEntry)
{
    // This test builds its own driver because the filler codes of OrdersBench would hide whether
    // entry 3 is still empty.
    TMoverParameters Vehicle = DriverLocomotive(0);
    TController Driver;
    Driver.Init(TLocation{}, TLocation{}, false, &Vehicle, nullptr, 1);

    // The bench's "AI" button, pressed twice: both presses write the same list.
    for (int Press = 1; Press <= 2; ++Press) {
        SCOPED_TRACE(Press);
        // PutOrder writes the entry at OrderIndex, and AdvanceOrder moves on because that entry is
        // no longer empty, so the index runs 0, 1, 2. RewindOrders brings it back to 0, which lets
        // the second press overwrite the same three entries instead of appending.
        Driver.PutOrder(Prepare_engine);
        Driver.AdvanceOrder();
        Driver.PutOrder(Obey_train);
        Driver.AdvanceOrder();
        Driver.PutOrder(Release_engine);
        Driver.RewindOrders();

        EXPECT_EQ(Driver.OrderIndex, 0);
        EXPECT_EQ(Driver.CurrentOrder(), Prepare_engine);
        EXPECT_EQ(Driver.OrderTable[1], Obey_train);
        EXPECT_EQ(Driver.OrderTable[2], Release_engine);
        // Nothing writes entry 3, so it keeps the empty code that ends the programme.
        EXPECT_EQ(Driver.OrderTable[3], Wait_for_orders);
    }
}

TEST(Orders, AdvanceOrderWrapsAtTheLastEntryAndHoldsOnAnEmptyOne)
{
    struct Case {
        std::uint8_t Index;
        std::uint8_t Code;
        std::uint8_t IndexAfter;
    };
    // The last index is 16, so a step from it wraps to 0, while 15 still goes on to 16.
    // Wait_for_orders marks an empty entry and holds the index wherever it stands, even at 16.
    const Case Cases[] = {
        {16, Obey_train, 0},
        {3, Obey_train, 4},
        {15, Release_engine, 16},
        {7, Wait_for_orders, 7},
        {16, Wait_for_orders, 16},
        {0, 200, 1},  // unknown codes wait, but they are not empty entries
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "index " << int(c.Index) << " code " << int(c.Code));
        TController Driver;
        // The index has to be set before PutOrder, which writes to whichever entry is current.
        Driver.OrderIndex = c.Index;
        Driver.PutOrder(c.Code);
        Driver.AdvanceOrder();
        EXPECT_EQ(Driver.OrderIndex, c.IndexAfter);
    }
}

TEST(Orders, TakeOrderTurnsEachCommandIntoAnOrder)
{
    struct Case {
        const char* Command;
        double Value1;
        double Value2;
        std::uint8_t Index;  // current entry before
        std::uint8_t Code;   // current order before
        bool Taken;
        std::uint8_t IndexAfter;
        std::uint8_t CodeAfter;  // entry at IndexAfter
        std::int32_t DirectionOrderAfter;
    };
    // A direction is cut towards zero, so 1.7 gives 1 and -1.9 gives -1, while 2 and -2 are
    // refused and stay pending. A jump checks its range before cutting: 3.9 goes to 3, but 16.5 is
    // out of range although it would cut to 16. Jumps to 17 or -2 are taken yet change nothing. A
    // jump to -1 acts like AdvanceOrder: it holds on an empty entry and otherwise goes one
    // further.
    const Case Cases[] = {
        {"Wait_for_orders", 0, 0, 2, Obey_train, true, 2, Wait_for_orders, 7},
        {"Prepare_engine", 1, 0, 0, Wait_for_orders, true, 0, Prepare_engine, 7},
        {"Prepare_engine", 0, 0, 0, Obey_train, true, 0, Release_engine, 7},
        {"Prepare_engine", 0.5, 0, 0, Wait_for_orders, false, 0, Wait_for_orders, 7},
        {"Prepare_engine", 2, 0, 0, Wait_for_orders, false, 0, Wait_for_orders, 7},
        {"Change_direction", -1, 0, 1, Obey_train, true, 1, Change_direction, -1},
        {"Change_direction", 1.7, 0, 1, Obey_train, true, 1, Change_direction, 1},
        {"Change_direction", -1.9, 0, 1, Obey_train, true, 1, Change_direction, -1},
        {"Change_direction", 0, 0, 1, Obey_train, true, 1, Change_direction, 0},
        {"Change_direction", 2, 0, 1, Obey_train, false, 1, Obey_train, 7},
        {"Change_direction", -2, 0, 1, Obey_train, false, 1, Obey_train, 7},
        {"Obey_train", 0, 0, 0, Shunt, true, 0, Obey_train, 7},
        {"Shunt", 0, 0, 0, Obey_train, true, 0, Shunt, 7},
        {"Jump_to_order", 5, 0, 0, Obey_train, true, 5, 15, 7},
        {"Jump_to_order", 16, 0, 0, Obey_train, true, 16, 26, 7},
        {"Jump_to_order", 3.9, 0, 0, Obey_train, true, 3, 13, 7},
        {"Jump_to_order", 17, 0, 3, Obey_train, true, 3, Obey_train, 7},
        {"Jump_to_order", 16.5, 0, 3, Obey_train, true, 3, Obey_train, 7},
        {"Jump_to_order", -2, 0, 3, Obey_train, true, 3, Obey_train, 7},
        {"Jump_to_order", -1, 0, 0, Wait_for_orders, true, 0, Wait_for_orders, 7},
        {"Jump_to_order", -1, 0, 2, Obey_train, true, 3, 13, 7},
        // Names are compared exactly.
        {"obey_train", 0, 0, 0, Shunt, false, 0, Shunt, 7},
        {"Obey_train ", 0, 0, 0, Shunt, false, 0, Shunt, 7},
        {"MainCtrl", 1, 1, 0, Shunt, false, 0, Shunt, 7},
    };
    const TLocation Place{300.0, 2.0, 0.0};
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Command << " " << c.Value1 << " at order " << int(c.Code));
        OrdersBench B;
        TController& D = B.Driver;
        D.OrderIndex = c.Index;
        D.PutOrder(c.Code);
        D.DirectionOrder = 7;  // left alone by all but a taken change of direction
        // The copy is made after PutOrder, so it includes the current order. Only the entry at
        // IndexAfter may then differ. For a jump to 5 the expected code is the filler 10 + 5 = 15,
        // so comparing whole tables also proves that a jump writes no entry.
        std::array<std::uint8_t, MaxOrders + 1> Expected = D.OrderTable;
        Expected[c.IndexAfter] = c.CodeAfter;
        B.Vehicle.PostCommand(c.Command, c.Value1, c.Value2, Place);

        EXPECT_EQ(D.TakeOrder(), c.Taken);
        EXPECT_EQ(D.OrderIndex, c.IndexAfter);
        EXPECT_EQ(D.OrderTable, Expected);
        EXPECT_EQ(D.DirectionOrder, c.DirectionOrderAfter);
        // Only the name is emptied; a command not taken stays pending.
        EXPECT_EQ(B.Vehicle.PendingCommand.Command, c.Taken ? "" : c.Command);
        EXPECT_EQ(B.Vehicle.PendingCommand.Value1, c.Value1);
        EXPECT_EQ(B.Vehicle.PendingCommand.Value2, c.Value2);
        EXPECT_EQ(B.Vehicle.PendingCommand.Location.X, Place.X);
        // None of these commands are signals: the limits stay as set up.
        EXPECT_EQ(D.VelActual, 0.0);
        EXPECT_EQ(D.VelNext, 120.0);
    }
}

TEST(Orders, SignalsSetTheLimitsAndSwitchBetweenTrainAndShunting)
{
    struct Case {
        const char* Command;
        std::uint8_t Code;
        std::uint8_t CodeAfter;
    };
    // SetVelocity turns only shunting into a train run, while ShuntVelocity also wakes a waiting
    // driver. Preparing the engine and changing direction are not interrupted by the signals tried
    // on them, though the limits are stored all the same.
    const Case Cases[] = {
        {"SetVelocity", Wait_for_orders, Wait_for_orders},  // still waiting
        {"SetVelocity", Shunt, Obey_train},
        {"SetVelocity", Prepare_engine, Prepare_engine},
        {"SetVelocity", Obey_train, Obey_train},
        {"ShuntVelocity", Prepare_engine, Prepare_engine},
        {"ShuntVelocity", Obey_train, Shunt},
        {"ShuntVelocity", Wait_for_orders, Shunt},
        {"ShuntVelocity", Change_direction, Change_direction},
    };
    const TLocation Place{3600.0, 2.0, 0.0};
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Command << " at order " << int(c.Code));
        OrdersBench B;
        TController& D = B.Driver;
        D.OrderIndex = 4;
        D.PutOrder(c.Code);
        // The two values become VelActual and VelNext unchanged, including the negative one, and
        // the place of the signal becomes PointLocation.
        B.Vehicle.PostCommand(c.Command, 60.0, -1.0, Place);

        EXPECT_TRUE(D.TakeOrder());
        EXPECT_EQ(D.OrderIndex, 4);
        EXPECT_EQ(D.CurrentOrder(), c.CodeAfter);
        EXPECT_EQ(D.VelActual, 60.0);
        EXPECT_EQ(D.VelNext, -1.0);
        EXPECT_EQ(D.PointLocation.X, 3600.0);
        EXPECT_EQ(D.PointLocation.Y, 2.0);
        EXPECT_EQ(B.Vehicle.PendingCommand.Command, "");
        // Entry 5 still has its filler 10 + 5, so the signal rewrote entry 4 in place and did not
        // spill into the next one.
        EXPECT_EQ(D.OrderTable[5], 15);
    }
}

TEST(Orders, EmptySlotIsNotTaken)
{
    OrdersBench B;
    B.Driver.PutOrder(Obey_train);
    // TakeOrder returns false for an empty slot as well as for a command it leaves pending, so the
    // result alone does not tell the two apart.
    EXPECT_FALSE(B.Driver.TakeOrder());
    EXPECT_EQ(B.Driver.CurrentOrder(), Obey_train);
}

}  // namespace
