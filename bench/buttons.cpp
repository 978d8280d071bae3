// The driver's controls of the locomotive: one control operation per button
// (its result is not needed: a refused control changes nothing), and the
// table of the control buttons by caption.
#include "unit1.h"

// Before the first Load the buttons act on the blank locomotive; after
// Close there is no locomotive left to act on.
#define TORMOLA_LOCO_CONTROL(Handler, Call)      \
    void TForm1::Handler()                       \
    {                                            \
        if (Closed || !Vehicles[0]) return;      \
        Vehicles[0]->Call;                       \
    }

TORMOLA_LOCO_CONTROL(Button3Click, MainCtrlUp(1))
TORMOLA_LOCO_CONTROL(Button4Click, MainCtrlDown(1))
TORMOLA_LOCO_CONTROL(BSIncClick, ScndCtrlUp(1))
TORMOLA_LOCO_CONTROL(BSDecClick, ScndCtrlDown(1))
TORMOLA_LOCO_CONTROL(Button9Click, DirectionForward())
TORMOLA_LOCO_CONTROL(Button10Click, DirectionBackward())
// The button only closes the main switch; it never opens it.
TORMOLA_LOCO_CONTROL(BMainsClick, SwitchMains(true))
TORMOLA_LOCO_CONTROL(Button11Click, ResetFuse())
TORMOLA_LOCO_CONTROL(Button5Click, BrakeLevelUp())
TORMOLA_LOCO_CONTROL(Button6Click, BrakeLevelDown())
TORMOLA_LOCO_CONTROL(Button7Click, LocalBrakeUp(1))
TORMOLA_LOCO_CONTROL(Button8Click, LocalBrakeDown(1))
TORMOLA_LOCO_CONTROL(Button16Click, ReleaseBrakes())
TORMOLA_LOCO_CONTROL(Button12Click, AntiSlipBrake())
// Sanding toggles on the press of any mouse button, not on its release.
TORMOLA_LOCO_CONTROL(Button13MouseDown, SandOn())

#undef TORMOLA_LOCO_CONTROL

void TForm1::CheckBox1Click()
{
    if (Closed || !Vehicles[0] || !IsEnabled(TWidgetId::CheckBox1)) return;
    // A click moves the check mark, as on any check box, and switches the
    // relay; the vehicle refuses unless its relay is switchable.
    TWidgetState& Box = W(TWidgetId::CheckBox1);
    Box.Checked = !Box.Checked;
    Vehicles[0]->ToggleAutoRelay();
}

const std::vector<TButtonSpec>& TForm1::Buttons()
{
    static const std::vector<TButtonSpec> Table = {
        {"N+", "Button3", &TForm1::Button3Click},
        {"N-", "Button4", &TForm1::Button4Click},
        {"S+", "BSInc", &TForm1::BSIncClick},
        {"S-", "BSDec", &TForm1::BSDecClick},
        {"A+", "Button9", &TForm1::Button9Click},
        {"A-", "Button10", &TForm1::Button10Click},
        {"Mains", "BMains", &TForm1::BMainsClick},
        {"F", "Button11", &TForm1::Button11Click},
        {"B+", "Button5", &TForm1::Button5Click},
        {"B-", "Button6", &TForm1::Button6Click},
        {"BA+", "Button7", &TForm1::Button7Click},
        {"BA-", "Button8", &TForm1::Button8Click},
        {"Luz", "Button16", &TForm1::Button16Click},
        {"ASB", "Button12", &TForm1::Button12Click},
        {"Sand", "Button13", &TForm1::Button13MouseDown},
        {"V=30", "Button14", &TForm1::Button14Click},
        {"AI", "Button15", &TForm1::Button15Click},
    };
    return Table;
}
