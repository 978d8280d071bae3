// The driver's order programme and the commands it takes over from its
// vehicle's command slot as orders and speed limits.
#include <cmath>

#include "ai_driver.h"

namespace tormola {

namespace {

// One command the driver understands. Take decides whether the command is
// taken and may change Code, the order code to be written into the current
// entry of the programme (it starts as the current order).
struct TOrderCommand {
    const char* Name;
    bool (*Take)(TController& Driver, const TCommand& C, std::uint8_t& Code);
};

// A track signal: the limit in force now and the one announced at the
// command's location.
void TakeLimits(TController& Driver, const TCommand& C)
{
    Driver.PointLocation = C.Location;
    Driver.SetVelocity(C.Value1, C.Value2);
}

const TOrderCommand OrderCommands[] = {
    {"Wait_for_orders",
     [](TController&, const TCommand&, std::uint8_t& Code) {
         Code = Wait_for_orders;
         return true;
     }},
    {"Prepare_engine",
     [](TController&, const TCommand& C, std::uint8_t& Code) {
         if (C.Value1 == 0.0) {
             Code = Release_engine;
             return true;
         }
         if (C.Value1 == 1.0) {
             Code = Prepare_engine;
             return true;
         }
         return false;
     }},
    {"Change_direction",
     [](TController& Driver, const TCommand& C, std::uint8_t& Code) {
         const double Whole = std::trunc(C.Value1);
         if (!(Whole >= -1.0 && Whole <= 1.0)) return false;
         Driver.DirectionOrder = static_cast<std::int32_t>(Whole);
         Code = Change_direction;
         return true;
     }},
    {"Obey_train",
     [](TController&, const TCommand&, std::uint8_t& Code) {
         Code = Obey_train;
         return true;
     }},
    {"Shunt",
     [](TController&, const TCommand&, std::uint8_t& Code) {
         Code = Shunt;
         return true;
     }},
    // A train signal turns shunting into train driving.
    {"SetVelocity",
     [](TController& Driver, const TCommand& C, std::uint8_t& Code) {
         if (Code == Shunt) Code = Obey_train;
         TakeLimits(Driver, C);
         return true;
     }},
    // A shunting signal turns train driving or waiting into shunting.
    {"ShuntVelocity",
     [](TController& Driver, const TCommand& C, std::uint8_t& Code) {
         if (Code == Obey_train || Code == Wait_for_orders) Code = Shunt;
         TakeLimits(Driver, C);
         return true;
     }},
    // Moves through the programme; the entry jumped to keeps its order.
    {"Jump_to_order",
     [](TController& Driver, const TCommand& C, std::uint8_t& Code) {
         if (C.Value1 == -1.0) {
             Driver.AdvanceOrder();
         } else if (C.Value1 >= 0.0 && C.Value1 <= MaxOrders) {
             Driver.OrderIndex = static_cast<std::uint8_t>(std::trunc(C.Value1));
         }
         Code = Driver.CurrentOrder();
         return true;
     }},
};

}  // namespace

void TController::PutOrder(std::uint8_t NewOrder)
{
    OrderTable[OrderIndex] = NewOrder;
}

void TController::AdvanceOrder()
{
    // An empty entry ends the programme: the driver waits there.
    if (CurrentOrder() == Wait_for_orders) return;
    OrderIndex = OrderIndex >= MaxOrders ? 0 : static_cast<std::uint8_t>(OrderIndex + 1);
}

void TController::RewindOrders()
{
    OrderIndex = 0;
}

std::uint8_t TController::CurrentOrder() const
{
    return OrderTable[OrderIndex];
}

void TController::SetVelocity(double NewVel, double NewVelNext)
{
    VelActual = NewVel;
    VelNext = NewVelNext;
}

bool TController::TakeOrder()
{
    if (Vehicle == nullptr) return false;
    TCommand& C = Vehicle->PendingCommand;
    for (const TOrderCommand& Entry : OrderCommands) {
        if (C.Command != Entry.Name) continue;
        std::uint8_t Code = CurrentOrder();
        if (!Entry.Take(*this, C, Code)) return false;
        // The values and the location stay readable in the slot.
        C.Command.clear();
        OrderTable[OrderIndex] = Code;
        return true;
    }
    return false;
}

}  // namespace tormola
