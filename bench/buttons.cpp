// The driver's controls of the locomotive: one control operation per button
// (a refused control changes nothing; the bench notes why it did nothing),
// and the table of the control buttons by caption.
#include "refusals.h"
#include "unit1.h"

namespace tormola {

// Before the first Load the buttons act on the blank locomotive; after
// Close there is no locomotive left to act on.
TMoverParameters* TForm1::ControlledLoco()
{
    return Closed ? nullptr : Train.Vehicles[0].get();
}

void TForm1::Button3Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->MainCtrlUp(1))
        ExplainRefusal("N+", WhyNothing(*Loco, TControl::MainCtrlUp));
}

void TForm1::Button4Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->MainCtrlDown(1))
        ExplainRefusal("N-", WhyNothing(*Loco, TControl::MainCtrlDown));
}

void TForm1::BSIncClick()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->ScndCtrlUp(1))
        ExplainRefusal("S+", WhyNothing(*Loco, TControl::ScndCtrlUp));
}

void TForm1::BSDecClick()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->ScndCtrlDown(1))
        ExplainRefusal("S-", WhyNothing(*Loco, TControl::ScndCtrlDown));
}

void TForm1::Button9Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->DirectionForward())
        ExplainRefusal("A+", WhyNothing(*Loco, TControl::DirectionForward));
}

void TForm1::Button10Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->DirectionBackward())
        ExplainRefusal("A-", WhyNothing(*Loco, TControl::DirectionBackward));
}

// The button only closes the main switch; it never opens it.
void TForm1::BMainsClick()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->SwitchMains(true))
        ExplainRefusal("Mains", WhyNothing(*Loco, TControl::SwitchMainsOn));
}

void TForm1::Button11Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->ResetFuse())
        ExplainRefusal("F", WhyNothing(*Loco, TControl::ResetFuse));
}

void TForm1::Button5Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->BrakeLevelUp())
        ExplainRefusal("B+", WhyNothing(*Loco, TControl::BrakeLevelUp));
}

void TForm1::Button6Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->BrakeLevelDown())
        ExplainRefusal("B-", WhyNothing(*Loco, TControl::BrakeLevelDown));
}

void TForm1::Button7Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->LocalBrakeUp(1))
        ExplainRefusal("BA+", WhyNothing(*Loco, TControl::LocalBrakeUp));
}

void TForm1::Button8Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->LocalBrakeDown(1))
        ExplainRefusal("BA-", WhyNothing(*Loco, TControl::LocalBrakeDown));
}

void TForm1::Button16Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->ReleaseBrakes())
        ExplainRefusal("Luz", WhyNothing(*Loco, TControl::ReleaseBrakes));
}

void TForm1::Button12Click()
{
    if (TMoverParameters* Loco = ControlledLoco(); Loco && !Loco->AntiSlipBrake())
        ExplainRefusal("ASB", WhyNothing(*Loco, TControl::AntiSlipBrake));
}

// Sanding toggles on the press of any mouse button, not on its release.
void TForm1::Button13MouseDown()
{
    if (TMoverParameters* Loco = ControlledLoco()) Loco->SandOn();
}

void TForm1::CheckBox1Click()
{
    TMoverParameters* Loco = ControlledLoco();
    if (!Loco || !IsEnabled(TWidgetId::CheckBox1)) return;
    // A click moves the check mark, as on any check box, and switches the
    // relay; the vehicle refuses unless its relay is switchable.
    TWidgetState& Box = WritableWidget(TWidgetId::CheckBox1);
    Box.Checked = !Box.Checked;
    Loco->ToggleAutoRelay();
}

void TForm1::ExplainRefusal(const char* Caption, const std::string& Why)
{
    ++Refusals;
    // A control that did nothing with no reason known to the bench (one of
    // the quick modes) is not noted.
    if (Why.empty() || QuietRefusals) return;
    Note(std::string(Caption) + " does nothing: " + Why);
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

}  // namespace tormola
