/*
 * Puts a window around a bench run: controls call handlers of Run->Form, Timer1 drives the ticks
 * through Run->Runner, and AfterEvent copies the state of the form back to the widgets and starts
 * or stops the timer. A script runs on the same thread: PlayLines runs lines until one books
 * ticks, TimerEvent runs the booked ticks, and then the next lines follow. Playing, Held and
 * InDialog decide whether lines and ticks may go on. Controls records what the user does, so that
 * Rerun can end the run, build a fresh TBenchRun and play the record in it. The views refer to
 * objects inside the run and must be rebound whenever it is replaced.
 */
#include "bench_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <charconv>
#include <iostream>

#include "ai_driver.h"
#include "event_list.h"
#include "force_view.h"
#include "mctools.h"
#include "plot_dock.h"
#include "runs_view.h"
#include "exit_status.h"
#include "script_file.h"
#include "track.h"
#include "track_dialog.h"
#include "window_layout.h"

namespace tormola {

namespace {

constexpr const char* DialogFilter = "Characteristics file (*.chk)";

// Ticks per timer event; as fast as possible runs ticks for a slice of wall
// time and then lets the window paint and take input.
struct TSpeedDesign {
    TRunSpeed Speed;
    const char* Text;
    int TicksPerEvent;  // 0: as many as fit into MaxSliceMs
    // 0 lets the timer fire on each turn of the event loop.
    int IntervalMs;
};
// A tick is 20 ms of simulated time, so one tick every 20 ms is real time and ten ticks are 200 ms
// in the same 20 ms. The order of the rows matters: SpeedBox and SpeedActions are filled from it
// and SetSpeed uses the row number as their index.
constexpr TSpeedDesign Speeds[] = {
    {TRunSpeed::RealTime, "1x (real time)", 1, 20},
    {TRunSpeed::TenTimes, "10x", 10, 20},
    {TRunSpeed::AsFastAsPossible, "as fast as possible", 0, 0},
};
// The limit is tested before each tick, so a slice can overrun by the length of its last tick.
constexpr int MaxSliceMs = 25;

// A speed without a row falls back to the first row, real time.
const TSpeedDesign& SpeedDesign(TRunSpeed Speed)
{
    for (const TSpeedDesign& S : Speeds)
        if (S.Speed == Speed) return S;
    return Speeds[0];
}

// An Id doubles as the index into the names, so TWidgetId::Count must not be passed.
const char* NameOf(TWidgetId Id)
{
    return TForm1::WidgetNames()[static_cast<std::size_t>(Id)].c_str();
}

// Returns null for a control without a key. ControlButton tests for that, but BuildMenus uses the
// result directly, so Button1, BStart and Button2 must keep their rows in ControlKeys.
const TControlKey* KeyOf(TWidgetId Id)
{
    for (const TControlKey& K : ControlKeys)
        if (K.Id == Id) return &K;
    return nullptr;
}

QString KeyText(const char* Key)
{
    return QKeySequence(Key).toString(QKeySequence::NativeText);
}

// These three have their keys on menu entries. A second action with the same key in the window
// would make the shortcut ambiguous, and Qt then triggers neither.
bool IsMenuControl(TWidgetId Id)
{
    return Id == TWidgetId::Button1 || Id == TWidgetId::BStart || Id == TWidgetId::Button2;
}

QFont FieldFont()
{
    QFont Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return Font;
}

// The display fields the tick writes (the enumeration lists them from
// Label2 on).
bool IsTickField(TWidgetId Id)
{
    return static_cast<int>(Id) >= static_cast<int>(TWidgetId::Label2);
}

// How a field looks while it shows its caption in the form, not a value of
// the bench; "Sand on" in its warning colour only once the tick shows it.
constexpr const char* CaptionStyle = "QLabel { color: palette(mid); }";
constexpr const char* SandStyle = "QLabel { color: #a05a00; font-weight: bold; }";

// The English of a Polish text of the form, for its tool tip; empty when it
// has none.
QString EnglishOf(const std::string& Text)
{
    // The first row that fits wins: the whole text must match, or just its beginning where the row
    // is marked Prefix. The tip quotes the row's Polish text, not the rest of the caption that
    // follows it.
    for (const TPolishCaption& P : PolishCaptions)
        if (Text == P.Polish || (Text.rfind(P.Polish, 0) == 0 && P.Prefix))
            return QString("\"%1\": %2").arg(QString::fromStdString(P.Polish), P.English);
    return QString();
}

}  // namespace

void TMouseDownButton::mousePressEvent(QMouseEvent* Event)
{
    // Any mouse button acts, and on the press, not the release.
    if (isEnabled()) emit mouseDown();
    // The slots of mouseDown have run by now. The base class still gets the press, for the
    // button's pressed look and its own signals.
    QPushButton::mousePressEvent(Event);
}

// The run gets the two script streams and a message handler that calls back into the window. The
// widgets are built after the run, as the docks and the track dialog are given parts of it, and
// the menus after the widgets, as they use the docks' actions.
TBenchWindow::TBenchWindow(QWidget* Parent)
    : QMainWindow(Parent),
      ScriptOut(std::cout.rdbuf()),
      Run(std::make_unique<TBenchRun>([this](const std::string& Text) { ShowMessage(Text); },
                                      ScriptOut, ScriptErr)),
      RateClock(std::make_unique<QElapsedTimer>()),
      Slow(std::make_unique<QElapsedTimer>())
{
    Run->Runner.ProgramName = "tormola";
    // With paced ticks a script line books its ticks instead of running them, which leaves
    // TimerEvent to run them one by one while the window stays alive.
    Run->Runner.SetPacedTicks(true);
    Run->Analysis.NoteInput(ScriptPath);
    // Taken before start-up and before the first tick, as CopyDisplay compares with these captions
    // to tell a field that still shows its caption from one that shows a value.
    for (std::size_t I = 0; I < WidgetCount; ++I)
        FormCaptions[I] = Run->Form.Widget(static_cast<TWidgetId>(I)).Caption;
    setWindowTitle(FormCaption);
    BuildWidgets();
    BuildMenus();
    // A function object, so that the way a file is chosen can be replaced without touching Load.
    // It returns nullopt when the dialog is cancelled.
    OpenDialog = [this]() -> std::optional<std::string> {
        if (!Run->Form.OpenDialogFileName.empty())
            OpenDialog1->selectFile(QString::fromStdString(Run->Form.OpenDialogFileName));
        // exec() runs an event loop of its own. While the flag is set, TimerEvent runs no tick,
        // and Load, Rerun and the queued script steps return at once.
        InDialog = true;
        const bool Chosen = OpenDialog1->exec() == QDialog::Accepted;
        InDialog = false;
        if (!Chosen || OpenDialog1->selectedFiles().isEmpty()) return std::nullopt;
        return OpenDialog1->selectedFiles().front().toStdString();
    };
    // Creating the window runs the bench's start-up.
    Run->Runner.StartUp();
    ForwardNotes();
    RateClock->start();
    AfterEvent();
}

// Defined here, where QElapsedTimer is a complete type, as std::unique_ptr needs for deleting it.
TBenchWindow::~TBenchWindow() = default;

void TBenchWindow::NameApplication()
{
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationDisplayName(ApplicationTitle);
}

// CopyDisplay and the menus reach a control through this table. An Id that was not registered
// stays null there and is skipped by CopyDisplay.
void TBenchWindow::Register(TWidgetId Id, QWidget* Widget)
{
    Widget->setObjectName(NameOf(Id));
    Widgets[static_cast<std::size_t>(Id)] = Widget;
}

QLabel* TBenchWindow::FieldLabel(TWidgetId Id, QWidget* Parent)
{
    auto* Label = new QLabel(Parent);
    Label->setTextFormat(Qt::PlainText);  // a command's text is shown as it is
    Label->setFont(FieldFont());
    // The width of a long sample value is kept free, so that the columns do not move as the values
    // change.
    Label->setMinimumWidth(QFontMetrics(FieldFont()).horizontalAdvance("  -1234.56 MPa/s"));
    Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Register(Id, Label);
    return Label;
}

void TBenchWindow::AddKey(const char* Key, QAbstractButton* Button)
{
    // A key of the window, not of the button: a button's own shortcut goes
    // whenever its caption is set. It acts as a click would (as a mouse
    // press on "Sand"), and not on a disabled control.
    auto* Action = new QAction(Button);
    Action->setShortcut(QKeySequence(Key));
    Action->setShortcutContext(Qt::WindowShortcut);
    connect(Action, &QAction::triggered, this, [Button] {
        if (!Button->isEnabled()) return;
        // The handler of this button is connected to mouseDown, not to clicked, so click() would
        // not reach it.
        if (auto* Sand = qobject_cast<TMouseDownButton*>(Button)) {
            emit Sand->mouseDown();
            return;
        }
        Button->click();
    });
    addAction(Action);
}

// Makes and registers the button, gives it its tip and key, and connects it if it is Button13 or
// has a row in TForm1::Buttons(). Load, Start and Close are connected in BuildTrainGroup instead.
// A control connected in both places would act twice on one click.
QPushButton* TBenchWindow::ControlButton(TWidgetId Id, QWidget* Parent)
{
    QPushButton* Button = Id == TWidgetId::Button13 ? new TMouseDownButton(Parent)
                                                    : new QPushButton(Parent);
    Register(Id, Button);
    Button->setAutoDefault(false);
    // The button can be reached with Tab, but a mouse click does not take the keyboard focus away
    // from where it was.
    Button->setFocusPolicy(Qt::TabFocus);
    const TButtonSpec* ButtonRow = nullptr;
    for (const TButtonSpec& B : TForm1::Buttons())
        if (std::string(B.ControlName) == NameOf(Id)) ButtonRow = &B;
    if (const TControlKey* Key = KeyOf(Id)) {
        Button->setToolTip(
            QString("%1 (%2)\nkey: %3")
                .arg(Key->Action, ButtonRow ? ButtonRow->Caption : NameOf(Id), KeyText(Key->Key)));
        // Load, Start and Close take their keys from the menus.
        if (!IsMenuControl(Id)) AddKey(Key->Key, Button);
    }
    if (Id == TWidgetId::Button13) {
        auto* Sand = static_cast<TMouseDownButton*>(Button);
        connect(Sand, &TMouseDownButton::mouseDown, this, [this] {
            // Noted before the handler runs, so that the recorder sees the form as it was when the
            // user acted. The other buttons follow the same order.
            NoteControl("press Sand");
            Run->Form.Button13MouseDown();
            AfterEvent();
        });
    } else if (ButtonRow != nullptr) {
        // The handler is a pointer to a member function, applied to Run->Form at the time of the
        // click. The connection therefore still holds after Rerun has replaced the run, which a
        // stored reference to the form would not.
        const auto Handler = ButtonRow->Handler;
        const std::string Line = std::string("press ") + ButtonRow->Caption;
        connect(Button, &QPushButton::clicked, this, [this, Handler, Line] {
            NoteControl(Line);
            (Run->Form.*Handler)();
            AfterEvent();
        });
    }
    return Button;
}

QWidget* TBenchWindow::BuildTrainGroup()
{
    auto* Group = new QGroupBox("Train", this);
    Group->setObjectName("TrainGroup");
    auto* Grid = new QGridLayout(Group);

    QPushButton* LoadButton = ControlButton(TWidgetId::Button1, Group);
    connect(LoadButton, &QPushButton::clicked, this, [this] { Load(); });
    auto* Edit = new QLineEdit(Group);
    Register(TWidgetId::Edit1, Edit);
    Edit->setMaximumWidth(60);
    // textEdited comes from the user's typing but not from setText, so the text CopyDisplay writes
    // does not come back to the form as an edit.
    connect(Edit, &QLineEdit::textEdited, this,
            [this](const QString& Text) { Run->Form.SetEdit1Text(Text.toStdString()); });
    auto* Coupling = new QLabel("coupling type", Group);
    Coupling->setBuddy(Edit);
    Coupling->setToolTip(
        "Bits of the coupling made at each Load: 1 mechanical, 2 brake pipe, "
        "4 control line (7: all three)");
    Grid->addWidget(LoadButton, 0, 0);
    Grid->addWidget(Coupling, 0, 1, Qt::AlignRight);
    Grid->addWidget(Edit, 0, 2);

    auto* Panel = new QFrame(Group);
    Register(TWidgetId::Panel1, Panel);
    Panel->setFrameShape(QFrame::StyledPanel);
    Panel->setFrameShadow(QFrame::Sunken);
    auto* PanelLayout = new QVBoxLayout(Panel);
    PanelLayout->setContentsMargins(6, 4, 6, 4);
    // The types of a long train scroll within two lines, so that the
    // controls below keep their room.
    auto* TypesArea = new QScrollArea(Panel);
    TypesArea->setFrameShape(QFrame::NoFrame);
    TypesArea->setWidgetResizable(true);
    TypesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TypesArea->setFixedHeight(2 * TypesArea->fontMetrics().lineSpacing() + 1);
    TypesArea->viewport()->setAutoFillBackground(false);
    auto* Types = new QLabel(TypesArea);
    Register(TWidgetId::Label1, Types);
    Types->setTextFormat(Qt::PlainText);
    Types->setWordWrap(true);
    Types->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Types->setAutoFillBackground(false);
    Types->setToolTip(
        "The vehicle types of the train in order, or the error code and line count "
        "of a Load that failed");
    TypesArea->setWidget(Types);
    PanelLayout->addWidget(TypesArea);
    auto* Count = new QLabel(Panel);
    Register(TWidgetId::Label49, Count);
    Count->setTextFormat(Qt::PlainText);
    Count->setToolTip(EnglishOf("ilosc pojazdow") + ", the vehicles loaded");
    PanelLayout->addWidget(Count);
    Grid->addWidget(Panel, 1, 0, 1, 3);

    QPushButton* StartButton = ControlButton(TWidgetId::BStart, Group);
    // Start is noted as a script line, then the form decides what it does. AfterEvent starts the
    // timer if the run is now going.
    connect(StartButton, &QPushButton::clicked, this, [this] {
        NoteControl("start");
        Run->Form.BStartClick();
        AfterEvent();
    });
    Grid->addWidget(StartButton, 2, 0);
    auto* TimeCaption = new QLabel("time", Group);
    Grid->addWidget(TimeCaption, 2, 1, Qt::AlignRight);
    Grid->addWidget(FieldLabel(TWidgetId::lczas, Group), 2, 2);
    QPushButton* CloseButton = ControlButton(TWidgetId::Button2, Group);
    // Goes through PressClose and not straight to the form, so that the runner finishes the run
    // and its notes are forwarded.
    connect(CloseButton, &QPushButton::clicked, this, [this] { PressClose(); });
    Grid->addWidget(CloseButton, 3, 0);
    Grid->setColumnStretch(2, 1);
    return Group;
}

// Row runs on through the whole function: the table fills the first rows, one for each pair of
// buttons, and the main switch, the brake and adhesion buttons and the automatic functions take
// the rows below it.
QWidget* TBenchWindow::BuildControlsGroup()
{
    auto* Group = new QGroupBox("Driver's controls", this);
    Group->setObjectName("ControlsGroup");
    auto* Grid = new QGridLayout(Group);
    Grid->setHorizontalSpacing(6);
    Grid->setVerticalSpacing(3);
    // caption, decrease, position shown, increase, and a second field
    struct TControlRow {
        const char* Caption;
        TWidgetId Down;
        TWidgetId Position;
        TWidgetId Up;
        const char* ExtraCaption;
        TWidgetId Extra;
    };
    // Marks a row without a second field. It is one past the last widget, so it must not reach
    // FieldLabel, which would use it as an index.
    constexpr TWidgetId None = TWidgetId::Count;
    const TControlRow Rows[] = {
        {"main controller", TWidgetId::Button4, TWidgetId::Label13, TWidgetId::Button3, "relay",
         TWidgetId::Label20},
        {"field shunting", TWidgetId::BSDec, TWidgetId::Label18, TWidgetId::BSInc, "relay",
         TWidgetId::Label21},
        {"reverser", TWidgetId::Button10, TWidgetId::Label45, TWidgetId::Button9, nullptr, None},
        {"train brake", TWidgetId::Button6, TWidgetId::Label14, TWidgetId::Button5, nullptr, None},
        {"local brake", TWidgetId::Button8, TWidgetId::Label15, TWidgetId::Button7, nullptr, None},
    };
    // Runs parallel to Rows and is indexed by Row, so a new row in one needs its entry at the same
    // place in the other.
    const char* PositionTips[] = {"main controller position (MCP)",
                                  "secondary controller position (SCP)",
                                  "reverser: 1 forward, 0 neutral, -1 backward",
                                  "train brake position (BCP)", "local brake position (LBP)"};
    int Row = 0;
    for (const TControlRow& R : Rows) {
        Grid->addWidget(new QLabel(R.Caption, Group), Row, 0);
        Grid->addWidget(ControlButton(R.Down, Group), Row, 1);
        QLabel* Position = FieldLabel(R.Position, Group);
        // A position is a number of a few characters, so the wide minimum that FieldLabel sets is
        // narrowed here.
        Position->setMinimumWidth(QFontMetrics(FieldFont()).horizontalAdvance("-10"));
        Position->setAlignment(Qt::AlignCenter);
        Position->setToolTip(PositionTips[Row]);
        Grid->addWidget(Position, Row, 2);
        Grid->addWidget(ControlButton(R.Up, Group), Row, 3);
        if (R.Extra != None) {
            auto* Caption = new QLabel(R.ExtraCaption, Group);
            Caption->setToolTip("the position the relay has reached");
            Grid->addWidget(Caption, Row, 4, Qt::AlignRight);
            QLabel* Extra = FieldLabel(R.Extra, Group);
            Extra->setMinimumWidth(QFontMetrics(FieldFont()).horizontalAdvance("-10"));
            Extra->setToolTip(
                R.Extra == TWidgetId::Label21
                    ? "actual position of the field relay (SCAP), as the model holds it: it moves "
                      "only while the main relay stands on a position without starting "
                      "resistance, so it keeps its step when the main controller goes back"
                    : "actual position of the main relay (MCAP)");
            Grid->addWidget(Extra, Row, 5);
        }
        if (R.Extra == TWidgetId::Label20) {
            // Beside the main relay: shown while the start interlock holds it.
            Interlock = new QLabel(Group);
            Interlock->setObjectName("StartInterlock");
            Interlock->setTextFormat(Qt::PlainText);
            Interlock->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
            // The hidden label keeps its place, so the controls do not shift when the interlock
            // appears.
            QSizePolicy KeepSpace = Interlock->sizePolicy();
            KeepSpace.setRetainSizeWhenHidden(true);
            Interlock->setSizePolicy(KeepSpace);
            // Hidden explicitly, as a child that is merely left alone would be shown along with
            // the window. ShowStartInterlock goes by this state.
            Interlock->hide();
            Grid->addWidget(Interlock, Row, 6);
        }
        ++Row;
    }
    // main switch and fuse
    Grid->addWidget(new QLabel("main switch", Group), Row, 0);
    Grid->addWidget(ControlButton(TWidgetId::BMains, Group), Row, 1);
    QLabel* Mains = FieldLabel(TWidgetId::Label48, Group);
    Mains->setMinimumWidth(QFontMetrics(FieldFont()).horizontalAdvance("-10"));
    Mains->setAlignment(Qt::AlignCenter);
    Mains->setToolTip("main switch: 1 closed, 0 open");
    Grid->addWidget(Mains, Row, 2);
    Grid->addWidget(ControlButton(TWidgetId::Button11, Group), Row, 3);
    Grid->addWidget(new QLabel("fuse", Group), Row, 4);
    ++Row;
    // releaser, anti-slip, sand
    Grid->addWidget(new QLabel("brakes, adhesion", Group), Row, 0);
    Grid->addWidget(ControlButton(TWidgetId::Button16, Group), Row, 1);
    Grid->addWidget(ControlButton(TWidgetId::Button12, Group), Row, 2);
    Grid->addWidget(ControlButton(TWidgetId::Button13, Group), Row, 3);
    auto* Sand = new QLabel(Group);
    Register(TWidgetId::Label41, Sand);
    Sand->setTextFormat(Qt::PlainText);
    Sand->setStyleSheet(SandStyle);
    Sand->setToolTip("shown while the locomotive sands");
    // Keeps the place of the label while CopyDisplay hides it between two spells of sanding.
    QSizePolicy Keep = Sand->sizePolicy();
    Keep.setRetainSizeWhenHidden(true);
    Sand->setSizePolicy(Keep);
    Grid->addWidget(Sand, Row, 4, 1, 2);
    ++Row;
    // the "Inne" group and the automatic driver
    auto* Other = new QGroupBox(Group);
    // The box and its check box get no text here: their captions come from the form with the first
    // CopyDisplay.
    Register(TWidgetId::GroupBox1, Other);
    Other->setToolTip(EnglishOf("Inne"));
    auto* OtherLayout = new QHBoxLayout(Other);
    OtherLayout->setContentsMargins(6, 2, 6, 2);
    auto* Relay = new QCheckBox(Other);
    Register(TWidgetId::CheckBox1, Relay);
    AddKey(AutoRelayKey, Relay);
    Relay->setToolTip(QString("Automatic relay: notches the resistors up as the current allows "
                              "(switchable only on a locomotive whose relay is optional)\nkey: %1")
                          .arg(KeyText(AutoRelayKey)));
    // clicked is emitted for the user's click but not for setChecked, so CopyDisplay can set the
    // mark from the form without running the handler again. If the form refuses the change, the
    // same copy puts the mark back.
    connect(Relay, &QCheckBox::clicked, this, [this] {
        NoteControl("autorelay");
        Run->Form.CheckBox1Click();
        AfterEvent();
    });
    OtherLayout->addWidget(Relay);
    Grid->addWidget(Other, Row, 0, 1, 2);
    auto* DriverCaption = new QLabel("automatic driver", Group);
    DriverCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Grid->addWidget(DriverCaption, Row, 2);
    Grid->addWidget(ControlButton(TWidgetId::Button15, Group), Row, 3);
    Grid->addWidget(ControlButton(TWidgetId::Button14, Group), Row, 4, 1, 2);
    Grid->setColumnStretch(6, 1);
    // The controls keep their height; the docks below give way.
    Group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return Group;
}

// Lays out the rows of FieldCaptions that belong to Group, filling one column from top to bottom
// before the next. Each column takes two grid columns, the caption at 2 * Column and the value
// beside it.
QWidget* TBenchWindow::FieldGroup(const char* Title, const char* Name, int Group, int Columns)
{
    auto* Box = new QGroupBox(Title, this);
    Box->setObjectName(Name);
    auto* Grid = new QGridLayout(Box);
    Grid->setHorizontalSpacing(8);
    Grid->setVerticalSpacing(2);
    int Row = 0;
    if (Group == LastVehicleGroup) {
        auto* Heading = new QLabel(Box);
        Register(TWidgetId::Label50, Heading);
        Heading->setToolTip(EnglishOf("Ostatni wagon:"));
        Heading->setTextFormat(Qt::PlainText);
        QFont Bold = Heading->font();
        Bold.setBold(true);
        Heading->setFont(Bold);
        auto* English = new QLabel("(last vehicle)", Box);
        English->setStyleSheet(CaptionStyle);
        auto* HeadingRow = new QHBoxLayout;
        HeadingRow->addWidget(Heading);
        HeadingRow->addWidget(English);
        HeadingRow->addStretch(1);
        // Row moves on past the heading, so that the fields below start under it.
        Grid->addLayout(HeadingRow, Row++, 0, 1, 2 * Columns);
    }
    int Index = 0;
    int Count = 0;
    // A row with a heading takes two lines, one for the heading and one for its field, and must
    // count as two or the columns would come out too short.
    for (const TFieldGroupRow& R : FieldCaptions)
        if (R.Group == Group) Count += R.Heading != nullptr ? 2 : 1;
    const int PerColumn = (Count + Columns - 1) / Columns;
    for (const TFieldGroupRow& R : FieldCaptions) {
        if (R.Group != Group) continue;
        if (R.Heading != nullptr) {
            auto* Heading = new QLabel(R.Heading, Box);
            Heading->setStyleSheet("QLabel { color: palette(mid); font-style: italic; }");
            Grid->addWidget(Heading, Row + Index % PerColumn, 2 * (Index / PerColumn), 1, 2);
            ++Index;
        }
        const int Column = Index / PerColumn;
        const int Line = Row + Index % PerColumn;
        auto* Caption = new QLabel(R.Field.Caption, Box);
        QString Tip = QString("%1\nfield %2").arg(R.Field.Meaning, NameOf(R.Field.Id));
        const QString English = EnglishOf(FormCaptions[static_cast<std::size_t>(R.Field.Id)]);
        // The tip tells what the Polish caption means for as long as the field has no value to
        // show.
        if (!English.isEmpty()) Tip += ", shown as " + English + " until the bench writes it";
        Caption->setToolTip(Tip);
        QLabel* Field = FieldLabel(R.Field.Id, Box);
        Field->setToolTip(Caption->toolTip());
        Grid->addWidget(Caption, Line, 2 * Column);
        Grid->addWidget(Field, Line, 2 * Column + 1);
        ++Index;
    }
    if (Group == LastVehicleGroup) {
        // The train's brakes as a whole: released once every cylinder is
        // below ReleasedCylinderPressure (train.BrakesReleased).
        TrainBrakes = new QLabel(Box);
        TrainBrakes->setObjectName("TrainBrakes");
        TrainBrakes->setToolTip(
            QString("brakes released: every brake cylinder of the train below %1 MPa")
                .arg(ReleasedCylinderPressure));
        Grid->addWidget(TrainBrakes, Row + PerColumn, 0, 1, 2 * Columns);
        // Counts the line of the brakes label, so that the stretch below goes under it and not
        // onto it.
        ++Row;
    }
    // The spare width goes to the values, the odd grid columns, and the spare height to the empty
    // row under the last line.
    for (int C = 0; C < Columns; ++C) Grid->setColumnStretch(2 * C + 1, 1);
    Grid->setRowStretch(Row + PerColumn, 1);
    return Box;
}

// Builds all that the window shows except the menus. Run must exist already, as the plots, the
// force view and the track dialog are given its parts.
void TBenchWindow::BuildWidgets()
{
    auto* Central = new QWidget(this);
    auto* Grid = new QGridLayout(Central);
    // The train and the driver's controls, the locomotive, and the vehicles
    // behind it with the automatic driver, side by side.
    auto* Left = new QVBoxLayout;
    Left->addWidget(BuildTrainGroup());
    Left->addWidget(BuildControlsGroup());
    Left->addStretch(1);
    auto* Right = new QVBoxLayout;
    Right->addWidget(FieldGroup("Last vehicle", "LastVehicleGroup", LastVehicleGroup, 1));
    Right->addWidget(FieldGroup("Vehicles 1 to 3", "BehindGroup", BehindGroup, 1));
    Right->addWidget(FieldGroup("Automatic driver", "DriverGroup", DriverGroup, 1));
    Right->addStretch(1);
    Grid->addLayout(Left, 0, 0);
    Grid->addWidget(FieldGroup("Locomotive", "LocomotiveGroup", LocomotiveGroup, 1), 0, 1);
    Grid->addLayout(Right, 0, 2);
    Grid->setColumnStretch(0, 3);
    Grid->setColumnStretch(1, 2);
    Grid->setColumnStretch(2, 2);
    setCentralWidget(Central);

    // Not started here: SyncTimer starts and stops it as the bench runs or rests.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(SpeedDesign(RunSpeed).IntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TBenchWindow::TimerEvent);

    OpenDialog1 = new QFileDialog(this, "Load a vehicle");
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setNameFilter(DialogFilter);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);

    // Both docks are bound to the train of the present run, so NewRun has to rebind them.
    PlotDock = new TPlotDock(Run->Form.Train, this);
    addDockWidget(Qt::BottomDockWidgetArea, PlotDock);
    ForceView = new TForceView(Run->Form.Train, this);
    addDockWidget(Qt::BottomDockWidgetArea, ForceView);
    tabifyDockWidget(PlotDock, ForceView);
    EventDock = new TEventList(this);
    addDockWidget(Qt::BottomDockWidgetArea, EventDock);
    tabifyDockWidget(ForceView, EventDock);
    RunsDock = new TRunsView(this);
    addDockWidget(Qt::BottomDockWidgetArea, RunsDock);
    tabifyDockWidget(EventDock, RunsDock);
    PlotDock->raise();
    Watcher = new QFileSystemWatcher(this);
    WatchDelay = new QTimer(this);
    WatchDelay->setSingleShot(true);
    // Each change starts the wait anew, so a burst of changes gives one rerun: with changes at 0
    // and 100 ms it comes at 400 ms.
    WatchDelay->setInterval(300);
    connect(WatchDelay, &QTimer::timeout, this, [this] { Rerun(); });
    connect(Watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& Path) {
        // An editor that saves by renaming a new file over the old one
        // ends the watch of that path: it is watched again.
        if (!Watcher->files().contains(Path) && QFileInfo::exists(Path)) Watcher->addPath(Path);
        // WatchAction is made later, in BuildMenus. The signal can use it because it comes from
        // the event loop, after the constructor is done.
        if (WatchAction->isChecked()) WatchDelay->start();
    });
    TrackDialog = new TTrackDialog(Run->Form, this);
    connect(TrackDialog, &QDialog::accepted, this, [this] { ApplyTrackSettings(); });

    StatusTime = new QLabel(this);
    StatusRate = new QLabel(this);
    StatusLogs = new QLabel(this);
    StatusScript = new QLabel(this);
    StatusTime->setObjectName("StatusTime");
    StatusRate->setObjectName("StatusRate");
    StatusLogs->setObjectName("StatusLogs");
    StatusScript->setObjectName("StatusScript");
    StatusModel = new QLabel(this);
    StatusModel->setObjectName("StatusModel");
    StatusModel->setToolTip("Every mend of the model is off (Run > Model as first written)");
    StatusModel->hide();
    statusBar()->addWidget(StatusTime);
    statusBar()->addWidget(StatusRate);
    statusBar()->addWidget(StatusScript, 1);
    statusBar()->addPermanentWidget(StatusModel);
    statusBar()->addPermanentWidget(StatusLogs);
    SpeedBox = new QComboBox(this);
    SpeedBox->setObjectName("SpeedBox");
    SpeedBox->setToolTip("Ticks per timer event: the step stays 20 ms of simulated time");
    // The items are added in the order of Speeds, so the index of the choice is the row of the
    // table.
    for (const TSpeedDesign& S : Speeds) SpeedBox->addItem(S.Text);
    // activated is emitted for the user's choice but not for setCurrentIndex, so SetSpeed can move
    // the box without being called again.
    connect(SpeedBox, &QComboBox::activated, this,
            [this](int Index) { SetSpeed(Speeds[static_cast<std::size_t>(Index)].Speed); });
    statusBar()->addPermanentWidget(SpeedBox);
}

void TBenchWindow::BuildMenus()
{
    QMenu* File = menuBar()->addMenu("&File");
    // A menu entry clicks the button of the window, so both take the same path and an entry does
    // nothing while its button is disabled. The cast holds only for an Id registered with a push
    // button.
    auto Press = [this](TWidgetId Id) {
        return [this, Id] {
            static_cast<QPushButton*>(Widgets[static_cast<std::size_t>(Id)])->click();
        };
    };
    // KeyOf must not return null here, so this is for controls that have a row in ControlKeys.
    auto Key = [](TWidgetId Id) { return QKeySequence(KeyOf(Id)->Key); };
    File->addAction("&Load a vehicle...", Key(TWidgetId::Button1), this, Press(TWidgetId::Button1));
    File->addAction("&Play a script...", this, [this] { ChooseScript(); });
    File->addAction("Save &controls as script...", this, [this] { ChooseControlScriptFile(); });
    WatchAction = File->addAction("&Watch files");
    WatchAction->setCheckable(true);
    WatchAction->setToolTip("Rerun by itself when a loaded vehicle file changes on disk");
    connect(WatchAction, &QAction::toggled, this, [this](bool On) { SetWatchFiles(On); });
    File->addSeparator();
    File->addAction("&Close", Key(TWidgetId::Button2), this, Press(TWidgetId::Button2));
    QAction* QuitAction = File->addAction("&Quit", QKeySequence(QKeySequence::Quit), this,
                                          [this] { Quit(); });
    QuitAction->setObjectName("QuitAction");
    // Replaces the platform's own Quit key given above, so that the key agrees with the list
    // ShowShortcuts prints.
    QuitAction->setShortcut(QKeySequence("Ctrl+Q"));
    QuitAction->setMenuRole(QAction::QuitRole);

    QMenu* RunMenu = menuBar()->addMenu("&Run");
    TrackAction = RunMenu->addAction("&Track settings...", this, [this] { ShowTrackSettings(); });
    AsWritten = RunMenu->addAction("&Model as first written");
    AsWritten->setObjectName("ModelAsWritten");
    AsWritten->setCheckable(true);
    connect(AsWritten, &QAction::toggled, this, [this](bool On) {
        // The check mark follows the bench: refused once Start fixed the run.
        if (Run->Form.ModelAsWritten() != On) Run->Form.SetModelAsWritten(On);
        // Undoes a refused change: AfterEvent sets the check mark from ModelAsWritten() again,
        // with the signals blocked.
        AfterEvent();
    });
    AsWritten->setToolTip(
        "Runs the model exactly as first written: every mend of the bench off (until Start)");
    RunMenu->addAction("&Start", Key(TWidgetId::BStart), this, Press(TWidgetId::BStart));
    QAction* RerunAction = RunMenu->addAction("&Rerun", QKeySequence("F5"), this,
                                              [this] { Rerun(); });
    RerunAction->setObjectName("RerunAction");
    RerunAction->setToolTip(
        "Close this run and start it again: every vehicle read again from its file, the "
        "same track settings and script (or the controls worked)");
    RunMenu->addSeparator();
    // The group is exclusive, so checking one speed unchecks the one before. Its actions stand in
    // the order of Speeds, which SetSpeed relies on.
    SpeedActions = new QActionGroup(this);
    for (const TSpeedDesign& S : Speeds) {
        QAction* A = RunMenu->addAction(QString("Speed ") + S.Text);
        A->setCheckable(true);
        A->setChecked(S.Speed == RunSpeed);
        SpeedActions->addAction(A);
        const TRunSpeed Speed = S.Speed;
        connect(A, &QAction::triggered, this, [this, Speed] { SetSpeed(Speed); });
    }

    QMenu* View = menuBar()->addMenu("&View");
    View->addAction(PlotDock->toggleViewAction());
    View->addAction(ForceView->toggleViewAction());
    View->addAction(EventDock->toggleViewAction());
    View->addAction(RunsDock->toggleViewAction());

    QMenu* Help = menuBar()->addMenu("&Help");
    Help->addAction("&Keys...", this, [this] { ShowShortcuts(); });
}

// The one place where the pace changes, whether by the box, the menu or the end of a script, so
// that all three stay in step. Setting the box and the check mark emits neither activated nor
// triggered, and so does not lead back here.
void TBenchWindow::SetSpeed(TRunSpeed Speed)
{
    RunSpeed = Speed;
    Timer1->setInterval(SpeedDesign(Speed).IntervalMs);
    for (std::size_t I = 0; I < std::size(Speeds); ++I) {
        if (Speeds[I].Speed != Speed) continue;
        SpeedBox->setCurrentIndex(static_cast<int>(I));
        SpeedActions->actions().at(static_cast<qsizetype>(I))->setChecked(true);
    }
}

bool TBenchWindow::AnalysisFailed() const
{
    return Run->Analysis.Failed();
}

// A null Buffer means that the output is dropped. It is replaced by NullBuffer because a stream
// without a buffer is in a failed state, which PlayLines would take for a standard output that
// cannot be written. Setting a buffer also clears an earlier failure of the stream.
void TBenchWindow::SetScriptOutput(std::streambuf* Buffer)
{
    ScriptOut.rdbuf(Buffer != nullptr ? Buffer : &NullBuffer);
}

void TBenchWindow::ShowMessage(const std::string& Text)
{
    std::cerr << "message: " << Text << std::endl;
    // Not modal: the timer goes on, and no tick runs inside another.
    auto* Box = new QMessageBox(QMessageBox::Warning, ApplicationTitle,
                                QString::fromStdString(Text), QMessageBox::Ok, this);
    Box->setObjectName("Message");
    // The box deletes itself when it is closed, as no pointer to it is kept.
    Box->setAttribute(Qt::WA_DeleteOnClose);
    Box->setModal(false);
    Box->show();
}

// Takes what the runner has written to ScriptErr since the last call, passes it to standard error
// and shows its last line in the status bar for 8 seconds. The buffer is emptied, so a note is
// forwarded once; code that needs the text itself must read it before this call.
void TBenchWindow::ForwardNotes()
{
    const std::string Text = ScriptErr.str();
    if (Text.empty()) return;
    ScriptErr.str(std::string());
    std::cerr << Text << std::flush;
    // Trimmed before the last line is taken, as the line end that closes the text would otherwise
    // leave an empty one: "a\nb\n" gives "b".
    QString Last = QString::fromStdString(Text).trimmed();
    Last = Last.section('\n', -1);
    statusBar()->showMessage(Last, 8000);
}

// The form decides whether a file is asked for: it calls the function given to it, which notes
// that the dialog was shown and what it returned. The Load goes into the record after its handler,
// since the chosen file is not known before.
void TBenchWindow::Load()
{
    if (InDialog) return;
    // Read before the handler runs, so that the record holds the coupling type this Load began
    // with.
    const std::string Edit1 = Run->Form.Widget(TWidgetId::Edit1).Caption;
    bool Shown = false;
    std::optional<std::string> Chosen;
    Run->Form.Button1Click([this, &Shown, &Chosen]() {
        Shown = true;
        Chosen = OpenDialog();
        return Chosen;
    });
    // A Load that Edit1 stopped showed no dialog and changed nothing.
    if (Shown && !Playing)
        Controls.NoteLoad(Run->Form, Edit1, Chosen.value_or(""), Chosen.has_value());
    AfterEvent();
}

void TBenchWindow::NoteControl(const std::string& Line)
{
    // The user's controls while a script plays are not the script's.
    if (!Playing) Controls.Note(Run->Form, Line);
}

void TBenchWindow::Quit()
{
    // Close first, so that the logs are complete, then the window.
    if (!Run->Form.Closed) PressClose();
    close();
}

// On a form that is already closed this goes straight to AfterEvent, which then closes the window.
// Finish() runs once for a run because each caller in the window tests Closed first.
void TBenchWindow::PressClose()
{
    if (!Run->Form.Closed) {
        Run->Runner.Finish();
        ForwardNotes();
    }
    AfterEvent();
}

// When the closing was queued by AfterEvent, the form is closed already and Finish() is skipped.
// AfterEvent is not called from here, as it would find the form closed and the window still
// visible and queue another close().
void TBenchWindow::closeEvent(QCloseEvent* Event)
{
    // Closing by the title bar does what "Close" does: the timer stops and
    // the logs are closed complete.
    if (!Run->Form.Closed) {
        Run->Runner.Finish();
        ForwardNotes();
    }
    Timer1->stop();
    Playing = false;
    Event->accept();
}

// Replaces the script being played and returns before its first line has run. Controls gets the
// lines as one script, so that a rerun repeats them, and the flags of the script before are reset.
void TBenchWindow::PlayScript(std::vector<std::string> Lines, const QString& Name)
{
    ScriptLines = std::move(Lines);
    NextLine = 0;
    ScriptName = Name;
    Controls.AddScript(Run->Form, ScriptLines);
    Playing = true;
    BackToRealTime = false;
    Held = false;
    Failed = false;
    // The lines up to the first tick run at once, from the event loop.
    QTimer::singleShot(0, this, [this] {
        // Asked again, because the run may have been closed or a dialog opened between the call
        // and this turn of the event loop.
        if (!Playing || InDialog) return;
        PlayLines();
        AfterEvent();
    });
    UpdateStatus();
}

// Runs script lines until one books ticks, the script ends or fails, or the form is closed. While
// ticks are still booked it does nothing, so that no line overtakes the ticks of the line before
// it.
void TBenchWindow::PlayLines()
{
    while (Playing && Run->Runner.BookedTicks() == 0 && !Run->Form.Closed) {
        // A `tick until` that reached its max ends the script at its line.
        const bool BookingFailed = Run->Runner.BookingFailed();
        if (!BookingFailed && NextLine >= ScriptLines.size()) {
            EndScript();
            return;
        }
        // After a failed booking no new line is taken: 0 only fills the variable, as the test
        // below then does not reach RunLine. NextLine counts from 0, the line number passed on
        // from 1.
        const std::size_t Line = BookingFailed ? 0 : NextLine++;
        if (BookingFailed || !Run->Runner.RunLine(ScriptLines[Line], static_cast<int>(Line) + 1)) {
            Failed = true;
            // Copied first, as ForwardNotes empties the buffer and the message box below still
            // needs the text.
            const std::string Error = ScriptErr.str();
            ForwardNotes();
            // Two ways to end on an error: close the run and the window with it, or show the error
            // and leave the bench open for the user.
            if (EndOnError) {
                // Nothing after the bad line runs; the window closes once
                // the logs are complete.
                EndScript();
                PressClose();
                return;
            }
            auto* Box = new QMessageBox(
                QMessageBox::Critical, ApplicationTitle,
                "The script stopped:\n" + QString::fromStdString(Error).trimmed(), QMessageBox::Ok,
                this);
            Box->setObjectName("ScriptError");
            Box->setAttribute(Qt::WA_DeleteOnClose);
            Box->setModal(false);
            Box->show();
            EndScript();
            return;
        }
        ForwardNotes();
        // A standard output that refuses the script's output stops the run
        // as in the console: "Close" is pressed, and the logs are complete.
        if (!ScriptOut) {
            // Playing is cleared here without EndScript, so ScriptEndAction does not run. The
            // caller's AfterEvent then finds the form closed and closes the window.
            FailedOutput = true;
            Playing = false;
            std::cerr << "tormola: standard output cannot be written; \"Close\" was pressed\n";
            Run->Runner.Finish();
            ForwardNotes();
            return;
        }
    }
}

void TBenchWindow::EndScript()
{
    Run->Runner.EndScript();
    Playing = false;
    // The user's controls from here on follow the script in a rerun.
    Controls.Resume(Run->Form);
    // Held keeps the ticks from going on after the script, though the form itself still counts as
    // running. SyncTimer stops the timer for it.
    Held = HoldAtEnd;
    // A run left running by its script goes on in the user's hands, at the
    // pace of real time: at a faster pace it would fill the disk with log
    // lines nobody asked for.
    const bool RunsOn = !Held && Run->Form.Running();
    BackToRealTime = RunsOn && RunSpeed != TRunSpeed::RealTime;
    if (BackToRealTime) SetSpeed(TRunSpeed::RealTime);
    UpdateStatus();
    // Called last, when the flags, the speed and the status bar already show the end of the
    // script.
    if (ScriptEndAction) ScriptEndAction();
}

// Runs the ticks of one timer event, with the script lines between them, and then updates the
// window once for the whole slice. The loop ends when the slice is full, the form closes, the run
// is held or there is nothing to run.
void TBenchWindow::TimerEvent()
{
    // A modal dialog runs an event loop of its own inside a handler; no tick
    // may run inside another event.
    if (InDialog) return;
    // Chosen once for the event: if EndScript sets the speed back to real time during the slice,
    // the new count of ticks holds from the next event on.
    const TSpeedDesign& Design = SpeedDesign(RunSpeed);
    QElapsedTimer Slice;
    Slice.start();
    int Ran = 0;
    while (!Run->Form.Closed && !Held) {
        // At 10x the loop ends after Ran has reached 10. With 0 ticks per event the clock alone
        // ends the slice.
        if (Design.TicksPerEvent > 0 && Ran >= Design.TicksPerEvent) break;
        if (Design.TicksPerEvent == 0 && Slice.elapsed() >= MaxSliceMs) break;
        if (Playing) {
            // The lines run just before the tick they lead to. PlayLines may also end the script
            // or close the form, so both are tested again below.
            if (Run->Runner.BookedTicks() == 0) PlayLines();
            if (!Run->Runner.RunBookedTick()) {
                if (Playing && !Run->Form.Closed) continue;  // the next line books more
                // Without this branch the event in which a script ends would pass without a tick,
                // although the run goes on.
                if (!Playing && !Held && Run->Form.Running()) {
                    // The script has ended; the run goes on in the user's hands.
                    Run->Runner.RunTick();
                } else {
                    break;
                }
            }
        } else if (Run->Form.Running()) {
            Run->Runner.RunTick();
        } else {
            // Nothing runs any more; AfterEvent then stops the timer through SyncTimer.
            break;
        }
        AfterTick();
        ++Ran;
    }
    AfterEvent();
}

// Takes the samples of the tick just run for the plots and the run's figures. It is called for
// every tick, also when many share one timer event, so the curves do not thin out at high speed.
void TBenchWindow::AfterTick()
{
    // A tick the model diverged in wrote nothing, and the plots keep what
    // the logs hold.
    if (Run->Form.Train.Divergence) return;
    // The default charts must exist before Sample(), or the first tick would be missing from them.
    if (!PlotDock->IsSetUp()) PlotDock->SetUpDefault();
    PlotDock->Sample();
    Figures.AfterTick(Run->Form);
}

// The common end of the event handlers: it forwards the notes, brings the window into line with
// the form, and lets SyncTimer decide whether ticks go on. It must follow whatever changes the
// form, or the window keeps showing the old state.
void TBenchWindow::AfterEvent()
{
    ForwardNotes();
    if (!PlotDock->IsSetUp() && Run->Form.Running()) PlotDock->SetUpDefault();
    CopyDisplay();
    // The status bar, the plots and the force view are for the eye: drawn
    // about ten times a second of wall time, not at every event.
    if (!Slow->isValid() || Slow->elapsed() >= TPlotDock::RedrawIntervalMs || Run->Form.Closed) {
        Slow->start();
        UpdateStatus();
        // A dock that is hidden or behind another tab has an empty visible region and is not
        // worked out.
        if (!ForceView->visibleRegion().isEmpty()) ForceView->Refresh();
        if (!RunsDock->visibleRegion().isEmpty()) ShowRuns();
    }
    WatchLoadedFiles();
    PlotDock->MaybeRedraw();
    EventDock->Show(Run->Form.Events);
    // The bench takes track settings only until Start.
    const bool TrackOpen = !Run->Form.Closed && !Run->Form.Running();
    TrackAction->setEnabled(TrackOpen);
    TrackDialog->setEnabled(TrackOpen);
    // So is the model as first written; a script may have set it too.
    const bool AsWrittenOn = Run->Form.ModelAsWritten();
    AsWritten->setEnabled(TrackOpen);
    if (AsWritten->isChecked() != AsWrittenOn) {
        // Without the blocker, setChecked would emit toggled, whose handler calls AfterEvent again
        // from inside this one.
        const QSignalBlocker Quiet(AsWritten);
        AsWritten->setChecked(AsWrittenOn);
    }
    // isVisibleTo(this) ignores whether the window itself is on the screen, so the test also works
    // in the constructor, before the window is shown.
    if (StatusModel->isVisibleTo(this) != AsWrittenOn) {
        StatusModel->setText("model as first written");
        StatusModel->setVisible(AsWrittenOn);
    }
    ShowStartInterlock();
    SyncTimer();
    // Queued and not called directly, as this may run inside the handler of a button. Once the
    // window has closed it is no longer visible, and nothing more is queued.
    if (Run->Form.Closed && isVisible()) {
        // "Close" closes the window, which ends the program.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TBenchWindow::SyncTimer()
{
    const bool Runs = !Held && Run->Form.Running();
    // Started only when it is not active: start() on a running timer begins its interval anew, so
    // frequent events would keep pushing the next tick back.
    if (Runs && !Timer1->isActive()) Timer1->start();
    if (!Runs && Timer1->isActive()) Timer1->stop();
    // A script whose ticks were cut short by a stopped timer goes on with
    // its next line.
    if (!Runs && Playing && !Run->Form.Closed)
        QTimer::singleShot(0, this, [this] {
            // The state is read again, as other events may come first. If two such calls are
            // queued, the second goes on from NextLine and repeats nothing.
            if (!Playing || InDialog) return;
            PlayLines();
            AfterEvent();
        });
}

// Brings the registered widgets into line with the form, changing just what differs. Data goes one
// way here; what the user does reaches the form through the handlers.
void TBenchWindow::CopyDisplay()
{
    for (std::size_t I = 0; I < WidgetCount; ++I) {
        QWidget* W = Widgets[I];
        if (W == nullptr) continue;
        const TWidgetState& State = Run->Form.Widget(static_cast<TWidgetId>(I));
        if (W->isEnabled() != State.Enabled) W->setEnabled(State.Enabled);
        // Shown holds the text last copied, so that the conversion to QString and the repaint are
        // spent only on a caption that has changed.
        const bool TextChanged = Shown[I] != State.Caption;
        if (TextChanged) Shown[I] = State.Caption;
        const QString Text = TextChanged ? QString::fromStdString(State.Caption) : QString();
        // The kind of widget decides what is copied. Panel1 is a plain QFrame and fits none of the
        // branches, so just its enabled state follows the form.
        if (auto* Label = qobject_cast<QLabel*>(W)) {
            if (TextChanged) Label->setText(Text);
            if (Label->isVisibleTo(this) != State.Visible) Label->setVisible(State.Visible);
            // A field of the tick shows a value only once the tick has
            // written it; until then (and while its condition keeps it
            // unwritten) its caption in the form reads as a caption. "Sand
            // on" keeps its caption and shows its state by its visibility.
            const auto Id = static_cast<TWidgetId>(I);
            const bool Caption = IsTickField(Id) &&
                                 (Run->Form.Train.TickCount == 0 ||
                                  (Id != TWidgetId::Label41 && State.Caption == FormCaptions[I]));
            // A style sheet is costly to set, so it is touched only when the field changes between
            // caption and value.
            if (Caption != AsCaption[I]) {
                AsCaption[I] = Caption;
                const bool Sand = Id == TWidgetId::Label41;
                Label->setStyleSheet(Caption ? CaptionStyle : Sand ? SandStyle : "");
                // The tip is first cut back to the part before an earlier note, so that notes do
                // not pile up as a field changes to and fro.
                const QString English = EnglishOf(FormCaptions[I]);
                if (!English.isEmpty())
                    Label->setToolTip(Label->toolTip().section("\n(form caption", 0, 0) +
                                      (Caption ? "\n(form caption " + English + ")" : ""));
            }
        } else if (auto* Box = qobject_cast<QCheckBox*>(W)) {
            if (TextChanged) Box->setText(Text);
            if (Box->isChecked() != State.Checked) Box->setChecked(State.Checked);
        } else if (auto* Button = qobject_cast<QPushButton*>(W)) {
            if (TextChanged) Button->setText(Text);
        } else if (auto* Edit = qobject_cast<QLineEdit*>(W)) {
            // While the user types, the form takes the text over and its caption differs from
            // Shown, but the edit already holds it. setText would then move the cursor to the end
            // in the middle of the typing.
            if (TextChanged && Edit->text() != Text) Edit->setText(Text);
            if (Edit->toolTip().toStdString() != State.Hint)
                Edit->setToolTip(QString::fromStdString(State.Hint));
        } else if (auto* Group = qobject_cast<QGroupBox*>(W)) {
            if (TextChanged) Group->setTitle(Text);
        }
    }
    const TForm1& Form = Run->Form;
    // Stays empty while no vehicle is loaded and after "Close", when there are no brakes to speak
    // of.
    const QString Brakes = Form.Closed || Form.Train.VehicleCount < 1 ? QString()
                           : Form.Train.BrakesReleased()              ? QString("brakes released")
                                                                      : QString("brakes applied");
    if (TrainBrakes != nullptr && TrainBrakes->text() != Brakes) TrainBrakes->setText(Brakes);
}

void TBenchWindow::ShowStartInterlock()
{
    const std::string Text = Run->Form.StartInterlockText();
    // Nothing to do when label and form agree already: no text and hidden, or a text and shown.
    if (Text.empty() == Interlock->isHidden()) return;
    Interlock->setText("start interlock: N- to 1");
    Interlock->setToolTip(QString::fromStdString(Text));
    Interlock->setVisible(!Text.empty());
}

void TBenchWindow::UpdateStatus()
{
    StatusTime->setText(QString("t = %1 s").arg(Run->Form.Train.SimTime, 0, 'f', 2));
    // How fast the run goes: simulated seconds per wall second, measured
    // over about a second.
    const qint64 Wall = RateClock->elapsed();
    // A shorter span keeps the last rate, as it would make the figure jump. For example, 5 s of
    // simulated time in 500 ms of wall time give 5 * 1000 / 500 = 10, shown with one decimal.
    if (Wall >= 500) {
        Rate = (Run->Form.Train.SimTime - RateSimStart) * 1000.0 / static_cast<double>(Wall);
        RateSimStart = Run->Form.Train.SimTime;
        RateClock->restart();
    }
    const bool Running = Run->Form.Running();
    QString RateText = Run->Form.Closed ? "closed" : "not started";
    if (Running)
        RateText = Held ? "held at the end of the script"
                        : QString("x %1 real time").arg(Rate, 0, 'f', Rate < 10 ? 2 : 1);
    StatusRate->setText(RateText);
    QString Logs = "logs: " + WorkingDirectory.filePath("log.dat");
    // The driver's log is named after the first vehicle, and there may be none yet.
    if (Run->Form.DriverLogOn() && Run->Form.Train.Vehicles[0])
        Logs += ", " + QString::fromStdString(Run->Form.Train.Vehicles[0]->Name) + ".dat";
    StatusLogs->setText(Logs);
    if (!ScriptName.isEmpty()) {
        // NextLine has already moved past the line taken, so it is the number of the last line
        // run, counted from 1.
        const QString State = Playing  ? QString("line %1").arg(NextLine)
                              : Failed ? "stopped by an error"
                                       : "played to its end";
        StatusScript->setText(QString("script %1: %2").arg(ScriptName, State) +
                              (BackToRealTime && !Playing ? "; back to real time (1x)" : ""));
    }
}

// Refused while a script plays, as the new lines would replace those still to come.
void TBenchWindow::ChooseScript()
{
    if (Playing) return;
    InDialog = true;
    const QString Path = QFileDialog::getOpenFileName(this, "Play a console script", QString(),
                                                      "Console script (*.txt);;All files (*)");
    InDialog = false;
    if (Path.isEmpty()) return;
    if (const QString Error = PlayScriptFile(Path); !Error.isEmpty())
        QMessageBox::warning(this, ApplicationTitle, Error);
}

// Returns the text of the error, or an empty one once the script has been handed over to play.
QString TBenchWindow::PlayScriptFile(const QString& Path)
{
    // Read, split and checked whole as the command line's script is, so that
    // a malformed script touches no file.
    const std::string Name = Path.toStdString();
    TLoadedScript Script = LoadScript(Name);
    if (Script.ExitStatus() != ExitOk)
        return QString::fromStdString(Script.FailureText("tormola")).trimmed();
    // An input of the run, as the command line's script is.
    SetScriptPath(Name);
    PlayScript(std::move(Script.Lines), QFileInfo(Path).fileName());
    return {};
}

void TBenchWindow::ShowTrackSettings()
{
    if (!TrackAction->isEnabled()) return;
    TrackDialog->Reload();
    // open() returns at once and runs no event loop of its own, so InDialog is not needed. An
    // accepted dialog goes on in ApplyTrackSettings.
    TrackDialog->open();
}

void TBenchWindow::ApplyTrackSettings()
{
    // A copy, not a reference, as Apply() changes the form's settings and the loop below looks for
    // the differences.
    const TTrackSettings Before = Run->Form.Track;
    if (!TrackDialog->Apply()) ShowMessage("The track settings are taken only before Start.");
    // What changed goes into the record of the run as the console sets it.
    for (const TTrackSettingSpec& S : TrackSettingSpecs()) {
        const double Value = Run->Form.Track.*S.Field;
        // An unchanged setting is not noted, so the record holds just what the user altered.
        if (Value == Before.*S.Field) continue;
        std::array<char, 32> Text{};
        // to_chars gives the shortest text that reads back as the same number, whatever the
        // locale, so a rerun gets the exact value: 0.1 is written as 0.1. The text needs at most
        // 24 characters and has no terminator, hence the end pointer.
        const auto End = std::to_chars(Text.data(), Text.data() + Text.size(), Value).ptr;
        NoteControl(std::string("track ") + S.Name + " " + std::string(Text.data(), End));
    }
    AfterEvent();
}

void TBenchWindow::ShowShortcuts()
{
    // The list is rich text, so keys and actions from the table are escaped: a key such as "<"
    // would otherwise be read as markup.
    QString Text = "<table>";
    for (const TControlKey& K : ControlKeys)
        Text += QString("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td><td>&nbsp;%3</td></tr>")
                    .arg(KeyText(K.Key).toHtmlEscaped(), QString(K.Action).toHtmlEscaped(),
                         Run->Form.Widget(K.Id).Caption.c_str());
    Text += QString(
                "<tr><td><b>%1</b></td><td>Automatic relay on or off</td><td>Autorelay</td></tr>")
                .arg(KeyText(AutoRelayKey));
    // The window's own commands.
    const struct {
        const char* Key;
        const char* Action;
    } WindowKeys[] = {{"F5", "Rerun: the same run again, every vehicle file read again"},
                      {"Ctrl+Q", "Quit (Close first)"}};
    for (const auto& K : WindowKeys)
        Text += QString("<tr><td><b>%1</b></td><td>%2</td><td></td></tr>").arg(K.Key, K.Action);
    Text += "</table>";
    QMessageBox::information(this, "Keys", Text);
}

QImage TBenchWindow::Screenshot()
{
    // Under a display server the picture comes from the screen itself, so
    // that it shows what the platform really drew.
    if (QGuiApplication::platformName() != "offscreen" && windowHandle() != nullptr &&
        screen() != nullptr) {
        QImage Image = screen()->grabWindow(winId()).toImage();
        if (!Image.isNull()) return Image;
    }
    // Without a screen, or when it gives no picture, the window is rendered into an image by Qt
    // itself.
    return grab().toImage();
}

// Returns the paths of the pictures that were really written, so a caller can tell a failure by
// what is missing.
QStringList TBenchWindow::SaveScreenshots(const QString& Directory)
{
    QDir().mkpath(Directory);
    QStringList Written;
    // Drawn here without regard to the tenth-of-a-second limit and to hidden tabs, as AfterEvent
    // may have skipped the latest state.
    PlotDock->Redraw();
    ForceView->Refresh();
    ShowRuns();
    UpdateStatus();
    // A chart takes its new lines on the next turn of the event loop, and a
    // picture of the screen shows only what has been painted: both happen
    // before the picture is taken, at any speed of the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString Window = QDir(Directory).filePath("window.png");
    if (Screenshot().save(Window)) Written << Window;
    // Every chart of the plots in one picture, two to a row.
    const int Charts = PlotDock->ChartCount();
    if (Charts > 0) {
        const QSize One(760, 400);
        // Rounded up for an odd number: 5 charts take (5 + 1) / 2 = 3 rows, a picture of 1520 by
        // 1200. Chart 3 stands in column 1 of row 1.
        const int Rows = (Charts + 1) / 2;
        QImage All(One.width() * 2, One.height() * Rows, QImage::Format_ARGB32);
        All.fill(Qt::white);
        QPainter Painter(&All);
        for (int I = 0; I < Charts; ++I)
            Painter.drawImage((I % 2) * One.width(), (I / 2) * One.height(),
                              PlotDock->RenderChart(I, One));
        // The painter must be done with the image before it is saved.
        Painter.end();
        const QString Plots = QDir(Directory).filePath("plots.png");
        if (All.save(Plots)) Written << Plots;
    }
    const QString Forces = QDir(Directory).filePath("forces.png");
    if (ForceView->Render(QSize(900, 560)).save(Forces)) Written << Forces;
    return Written;
}

std::vector<std::string> TBenchWindow::RerunScript() const
{
    return Controls.Lines(Run->Form);
}

bool TBenchWindow::SaveControlScript(const QString& Path) const
{
    std::string Text = "# " + RunName().toStdString() +
                       " of the bench window, as a console script\n";
    for (const std::string& Line : RerunScript()) Text += Line + "\n";
    TTextWriter File;
    // The chain stops at the first step that fails, and the script counts as saved only if Close()
    // succeeds too.
    return File.Create(Path.toStdString()) == FileOk && File.WriteText(Text) == FileOk &&
           File.Close() == FileOk;
}

void TBenchWindow::ChooseControlScriptFile()
{
    InDialog = true;
    const QString Path = QFileDialog::getSaveFileName(this, "Save the run as a console script",
                                                      "run.txt", "Console script (*.txt)");
    InDialog = false;
    if (Path.isEmpty()) return;
    if (!SaveControlScript(Path))
        QMessageBox::warning(this, ApplicationTitle, "Cannot write " + Path);
}

// Ends the present run and plays its record in a new one. The order matters: lines, figures,
// curves and switches are taken from the old run before NewRun destroys it, and the new run starts
// up before its script is handed over.
void TBenchWindow::Rerun()
{
    // Not from inside a dialog's own event loop, nor once the window is
    // closing.
    if (InDialog || Run->Form.Closed) return;
    std::vector<std::string> Lines = RerunScript();
    // Cuts the run's name off again, so that names do not grow with each rerun: "a.txt (run 2)"
    // becomes "a.txt" and gets its new number below.
    const QString Base = ScriptName.isEmpty() ? QString("recorded controls")
                                              : ScriptName.section(" (run ", 0, 0);
    // This run ends as Close would end it, its logs complete; its figures
    // and curves stay for the comparison.
    FinishedRuns.push_back({RunName(), Figures});
    if (!Run->Form.Closed) Run->Runner.Finish();
    ForwardNotes();
    // These switches are carried over by hand, as they are read from the old form, which is gone
    // after NewRun. Track settings changed in the dialog are in the record as "track" lines
    // instead.
    const TModelMends Mends = Run->Form.Mends;
    const bool DriverLog = Run->Form.DriverLogOn();
    const bool FailuresOff = Run->Form.Train.Random->FailuresOff;
    // Must come before RunNumber is raised and the plots are rebound, so that the curves are kept
    // under the name of the run they belong to.
    PlotDock->KeepAsPrevious(RunName());
    ++RunNumber;
    NewRun();
    // Set before StartUp() and before the first script line, so that the new run has them from its
    // beginning.
    Run->Form.Mends = Mends;
    Run->Form.SetDriverLog(DriverLog);
    Run->Form.SetRandomFailures(!FailuresOff);
    // Every file is read again as it is now when the lines load it.
    Run->Runner.StartUp();
    ForwardNotes();
    PlayScript(std::move(Lines), QString("%1 (%2)").arg(Base, RunName()));
    AfterEvent();
}

void TBenchWindow::SetScriptPath(const std::string& Path)
{
    ScriptPath = Path;
    if (Run) Run->Analysis.NoteInput(Path);
}

// Puts a fresh run in place of the old one and clears what belonged to the old. It does not start
// the run up: the caller sets its switches and then calls Runner.StartUp(). The old run should
// have been finished before, so that its logs are complete.
void TBenchWindow::NewRun()
{
    // Stopped first, so that no tick is asked of a run that is being replaced.
    Timer1->stop();
    Playing = false;
    Held = false;
    Failed = false;
    // The old run is destroyed before the new one is made. A plain assignment would build the new
    // one while the old still held its files.
    Run.reset();
    Run = std::make_unique<TBenchRun>([this](const std::string& Text) { ShowMessage(Text); },
                                      ScriptOut, ScriptErr);
    Run->Runner.ProgramName = "tormola";
    Run->Runner.SetPacedTicks(true);
    Controls.Clear();
    Figures = TRunFigures();
    // From the reset above until these calls the views still refer to the train that is gone, so
    // nothing that draws or handles events may come in between.
    PlotDock->Rebind(Run->Form.Train);
    ForceView->Rebind(Run->Form.Train);
    TrackDialog->Rebind(Run->Form);
    EventDock->Show({});
    // No train has -1 vehicles, so the next WatchLoadedFiles works out its list anew.
    WatchedVehicles = -1;
    RateSimStart = 0.0;
    RateClock->restart();
}

void TBenchWindow::ShowRuns()
{
    // A copy: the run still going is added as the last entry for the display and does not join the
    // finished ones.
    std::vector<TRunsView::TRun> All = FinishedRuns;
    All.push_back({RunName(), Figures});
    RunsDock->Show(All);
}

QStringList TBenchWindow::WatchedFiles() const
{
    return Watcher->files();
}

// Can be called by code or by the menu's toggled signal. If the check mark differs, setting it
// emits that signal and runs this function once more inside the first call; the inner call finds
// the mark right, so it ends there.
void TBenchWindow::SetWatchFiles(bool Watch)
{
    if (WatchAction->isChecked() != Watch) WatchAction->setChecked(Watch);
    if (!Watch) {
        // Drops a rerun that is already waiting for its 300 ms.
        WatchDelay->stop();
        if (!Watcher->files().isEmpty()) Watcher->removePaths(Watcher->files());
    }
    WatchedVehicles = -1;
    WatchLoadedFiles();
}

// Called after events, so it returns at once while the number of vehicles is the same. A load is
// recognised by that number alone, and callers set WatchedVehicles to -1 to force a new look.
void TBenchWindow::WatchLoadedFiles()
{
    if (!WatchAction->isChecked() || WatchedVehicles == Run->Form.Train.VehicleCount) return;
    WatchedVehicles = Run->Form.Train.VehicleCount;
    QStringList Files;
    for (int V = 0; V < Run->Form.Train.VehicleCount; ++V) {
        const TMoverParameters* Vehicle =
            Run->Form.Train.Vehicles[static_cast<std::size_t>(V)].get();
        if (Vehicle == nullptr || Vehicle->ChkFileName.empty()) continue;
        // Made absolute so that one file is recognised under different spellings: ten wagons of
        // the same type give one watched path.
        const QString File =
            QFileInfo(QString::fromStdString(Vehicle->ChkFileName)).absoluteFilePath();
        if (!Files.contains(File)) Files << File;
    }
    // Only the differences are applied, so files that stay in the train are watched without a
    // break. Old is a copy, as removing paths changes the watcher's own list.
    const QStringList Old = Watcher->files();
    for (const QString& F : Old)
        if (!Files.contains(F)) Watcher->removePath(F);
    for (const QString& F : Files)
        if (!Old.contains(F) && QFileInfo::exists(F)) Watcher->addPath(F);
}

}  // namespace tormola
