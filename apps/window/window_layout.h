// What the window shows beside the bench's own texts: a short caption for
// each display field (many field texts carry no name), what each control
// does, and the keys of the driving controls.
#pragma once

#include "unit1.h"

namespace tormola {

struct TFieldCaption {
    TWidgetId Id;
    const char* Caption;  // shown beside the field
    const char* Meaning;  // its tool tip
};

// The display groups, in the order of the window.
enum TFieldGroupId { LocomotiveGroup, BehindGroup, LastVehicleGroup, DriverGroup };

struct TFieldGroupRow {
    int Group;
    TFieldCaption Field;
    const char* Heading = nullptr;  // a small heading above the row
};

inline constexpr TFieldGroupRow FieldCaptions[] = {
    // the locomotive: motion
    {LocomotiveGroup,
     {TWidgetId::Label5, "speed", "speed of the locomotive, negative when running back"},
     "motion"},
    {LocomotiveGroup, {TWidgetId::Label4, "position", "distance run along the test track"}},
    {LocomotiveGroup, {TWidgetId::Label6, "acceleration", "acceleration of the locomotive"}},
    {LocomotiveGroup, {TWidgetId::Label25, "wheel revs", "wheel revolutions per second"}},
    {LocomotiveGroup, {TWidgetId::Label19, "wheel slip", "Poslizg!: the wheels slip"}},
    // traction
    {LocomotiveGroup,
     {TWidgetId::Label2, "motor current", "In=: motor current of the powered vehicle n"},
     "traction"},
    {LocomotiveGroup,
     {TWidgetId::Label3, "tractive force", "tractive force of the powered vehicle"}},
    {LocomotiveGroup, {TWidgetId::Label16, "ammeter 1", "first ammeter of the cab"}},
    {LocomotiveGroup, {TWidgetId::Label17, "ammeter 2", "second ammeter of the cab"}},
    {LocomotiveGroup, {TWidgetId::Label39, "motor power", "power of the traction motors"}},
    {LocomotiveGroup, {TWidgetId::Label40, "energy", "energy drawn by the motors since start-up"}},
    // brakes
    {LocomotiveGroup,
     {TWidgetId::Label9, "brake force", "brake force of the locomotive"},
     "air and brakes"},
    {LocomotiveGroup, {TWidgetId::Label10, "main reservoir", "pressure of the main reservoir"}},
    {LocomotiveGroup, {TWidgetId::Label11, "brake pipe", "brake pipe pressure at the locomotive"}},
    {LocomotiveGroup, {TWidgetId::Label12, "brake cylinder", "brake cylinder pressure"}},
    {LocomotiveGroup,
     {TWidgetId::Label31, "cylinder rate", "change of the cylinder pressure per second"}},
    {LocomotiveGroup,
     {TWidgetId::Label32, "driver's valve rate",
      "change of the pipe pressure by the driver's valve, per second"}},
    {LocomotiveGroup,
     {TWidgetId::Label33, "pipe rate",
      "change of the pipe pressure from the coupled vehicles, per second"}},
    {LocomotiveGroup,
     {TWidgetId::Label30, "local valve rate", "change by the local brake valve, per second"}},
    // the command slot
    {LocomotiveGroup,
     {TWidgetId::Label51, "command", "the command waiting in the locomotive's slot"},
     "command slot"},
    {LocomotiveGroup, {TWidgetId::Label52, "command value", "first value of the waiting command"}},
    // the vehicles behind the locomotive
    {BehindGroup,
     {TWidgetId::Label22, "vehicle 1 position", "distance run by vehicle 1 (0 without it)"}},
    {BehindGroup, {TWidgetId::Label23, "vehicle 1 speed", "speed of vehicle 1"}},
    {BehindGroup,
     {TWidgetId::Label24, "gap loco - 1", "distance between the locomotive and vehicle 1"}},
    {BehindGroup,
     {TWidgetId::Label28, "vehicle 2 position", "distance run by vehicle 2 (0 without it)"}},
    {BehindGroup, {TWidgetId::Label29, "vehicle 2 speed", "speed of vehicle 2"}},
    {BehindGroup,
     {TWidgetId::Label35, "vehicle 3 position", "distance run by vehicle 3 (0 without it)"}},
    // the last vehicle
    {LastVehicleGroup, {TWidgetId::Label36, "speed", "speed of the last vehicle"}},
    {LastVehicleGroup, {TWidgetId::Label44, "position", "distance run by the last vehicle"}},
    {LastVehicleGroup,
     {TWidgetId::Label37, "front coupler", "force of its front coupler; positive pulls"}},
    {LastVehicleGroup,
     {TWidgetId::Label34, "brake pipe", "brake pipe pressure at the last vehicle"}},
    {LastVehicleGroup,
     {TWidgetId::Label38, "brake cylinder", "brake cylinder pressure of the last vehicle"}},
    // the automatic driver
    {DriverGroup, {TWidgetId::Label43, "wanted speed", "the speed the driver aims for"}},
    {DriverGroup,
     {TWidgetId::Label42, "wanted acceleration", "the acceleration the driver aims for"}},
    {DriverGroup,
     {TWidgetId::Label46, "order",
      "current order: 1 prepare engine, 4 obey train, 5 release engine"}},
    {DriverGroup, {TWidgetId::Label47, "order index", "position in the order list"}},
};

// The Polish texts of the form (the captions its fields show until the bench
// writes them, and a few texts of its own) with their English, for the tool
// tips. Prefix: the text begins a longer one ("ilosc pojazdow 3").
struct TPolishCaption {
    const char* Polish;
    const char* English;
    bool Prefix = false;
};

inline constexpr TPolishCaption PolishCaptions[] = {
    {"Lokacja x", "position x"},
    {"predkosc", "speed"},
    {"przyspieszenie", "acceleration"},
    {"sila hamowania", "brake force"},
    {"zasilanie", "supply (main reservoir)"},
    {"rura", "brake pipe"},
    {"cylindry", "brake cylinders"},
    {"Amperomierz1", "ammeter 1"},
    {"Amperomierz2", "ammeter 2"},
    {"Poslizg", "wheel slip"},
    {"Poslizg!", "wheel slip!"},
    {"Lokacja2 x", "position x of vehicle 1"},
    {"predkosc2", "speed of vehicle 1"},
    {"Odleglosc", "distance"},
    {"obroty", "revolutions"},
    {"Lokacja3 x", "position x of vehicle 2"},
    {"predkosc3", "speed of vehicle 2"},
    {"rura-ost", "brake pipe, last vehicle"},
    {"lokacja4 x", "position x of vehicle 3"},
    {"predkosc-ost", "speed, last vehicle"},
    {"Sila na haku I", "force on coupler I"},
    {"cylindry-ost", "brake cylinders, last vehicle"},
    {"moc silnikow", "power of the motors"},
    {"Energia", "energy"},
    {"lokacja-ost", "position, last vehicle"},
    {"dir", "direction"},
    {"komenda", "command"},
    {"wartosc", "value"},
    {"Czas", "time"},
    {"rozkaz", "order"},
    {"nr", "number"},
    {"Inne", "other"},
    {"Ostatni wagon:", "last vehicle:"},
    {"ilosc pojazdow", "number of vehicles", true},
    {"Luz", "release (the brake releaser)"},
};

// A driving control: its row in the controls group, what it does, and its
// key. Rows hold a decrease button, the position the bench shows, and an
// increase button.
struct TControlKey {
    TWidgetId Id;
    const char* Action;  // tool tip text
    const char* Key;     // QKeySequence text
};

inline constexpr TControlKey ControlKeys[] = {
    {TWidgetId::Button3, "Main controller one notch up", "Up"},
    {TWidgetId::Button4, "Main controller one notch down", "Down"},
    {TWidgetId::BSInc, "Field shunting (secondary controller) one step up", "Shift+Up"},
    {TWidgetId::BSDec, "Field shunting (secondary controller) one step down", "Shift+Down"},
    {TWidgetId::Button9, "Reverser towards forward", "Ctrl+Up"},
    {TWidgetId::Button10, "Reverser towards backward", "Ctrl+Down"},
    {TWidgetId::BMains, "Close the main switch", "M"},
    {TWidgetId::Button11, "Reset the overload relay (fuse)", "F"},
    {TWidgetId::Button5, "Train brake handle one position more (more braking)", "PgUp"},
    {TWidgetId::Button6, "Train brake handle one position less", "PgDown"},
    {TWidgetId::Button7, "Local (engine) brake one step more", "Shift+PgUp"},
    {TWidgetId::Button8, "Local (engine) brake one step less", "Shift+PgDown"},
    {TWidgetId::Button16,
     "Brake releaser (Polish \"Luz\": release): release the locomotive's brakes", "L"},
    {TWidgetId::Button12, "Anti-slip brake", "B"},
    {TWidgetId::Button13, "Sanding on or off (acts on pressing the button)", "S"},
    {TWidgetId::Button15, "Automatic driver on or off", "Ctrl+I"},
    {TWidgetId::Button14, "Automatic driver: a limit of 30 km/h", "Ctrl+3"},
    {TWidgetId::Button1, "Load one vehicle from its characteristics file", "Ctrl+O"},
    {TWidgetId::BStart, "Start the run (the train is fixed from then on)", "Ctrl+Return"},
    {TWidgetId::Button2, "Close the bench: the logs are completed", "Ctrl+W"},
};
// The key of "Autorelay" (a check box, not a button).
inline constexpr const char* AutoRelayKey = "R";

}  // namespace tormola
