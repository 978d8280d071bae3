// One interpreter for both front ends: the same script played in the window
// (as fast as possible) and in tormola-console gives the same bytes of
// log.dat and the same show output; and the window's plot history, over a
// long run, stays bounded and saves what a trace of the same quantities
// writes.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exit_status.h"
#include "plot_dock.h"
#include "window_test_util.h"

using namespace tormola;

using namespace window_test;

class WindowAndConsole : public QObject {
    Q_OBJECT
private slots:
    void aScriptGivesTheSameLogAndShowOutput();
    void theBrakingTestWritesTheSameResults();
    void plotHistoryIsBoundedAndSavesTheTrace();
    void oneScriptFileForTheMenuTheCommandLineAndTheConsole();
    void aMalformedScriptTouchesNoFile();
    void aLineThatFailsEndsABatchRunAsInTheConsole();
    void aSignalPressesCloseFirst();
    void closedOrFullStandardDescriptors();
    void noOutputOverTheRunsInputs();
};

namespace {

struct TOutcome {
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
    QByteArray Log;
    bool LogExists = false;
    QByteArray Results;  // results.csv
    QByteArray Script;   // script.txt after the run
};

// Runs Program with Arguments in a fresh directory holding script.txt.
TOutcome RunIn(const QString& Program, const QStringList& Arguments, const QString& Script)
{
    TScratch Scratch;
    QFile File(Scratch.Path("script.txt"));
    if (!File.open(QIODevice::WriteOnly)) return {};
    File.write(Script.toUtf8());
    File.close();
    QProcess Process;
    Process.setWorkingDirectory(Scratch.Path(""));
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    Process.setProcessEnvironment(Env);
    Process.start(Program, Arguments + QStringList{"script.txt"});
    if (!Process.waitForFinished(120000)) return {};
    TOutcome Outcome;
    Outcome.Status = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Outcome.Out = Process.readAllStandardOutput();
    Outcome.Err = Process.readAllStandardError();
    Outcome.Log = Scratch.Read("log.dat");
    Outcome.LogExists = QFile::exists(Scratch.Path("log.dat"));
    Outcome.Results = Scratch.Read("results.csv");
    Outcome.Script = Scratch.Read("script.txt");
    return Outcome;
}

#ifdef TORMOLA_PYTHON
// The Python module plays script.txt with run_script in a bench of its
// directory: its script error on standard error and a script error's status,
// the status of an unreadable script for an OSError; a failed script must
// leave the log as the bench's opening wrote it.
const char* const PythonPlayer = R"(import sys, tormola
with tormola.Bench(".") as bench:
    opened = open("log.dat", "rb").read()
    try:
        bench.run_script(sys.argv[1])
    except tormola.Error as error:
        print(error, file=sys.stderr)
        sys.exit(2 if open("log.dat", "rb").read() == opened else 5)
    except OSError as error:
        print(error, file=sys.stderr)
        sys.exit(1)
)";

TOutcome RunInPython(const QString& Script)
{
    qputenv("PYTHONPATH", TORMOLA_PYTHON_MODULE_DIR);
    return RunIn(TORMOLA_PYTHON, {"-c", PythonPlayer}, Script);
}
#endif

// Runs the shell command Command in Dir with its standard output a pipe whose
// reader has gone before it starts: every write of it fails.
int RunIntoAPipeWithNoReader(const QString& Dir, const QString& Command)
{
    int Pipe[2] = {-1, -1};
    if (::pipe(Pipe) != 0) return -1;
    ::close(Pipe[0]);
    const QByteArray Shell = Command.toLocal8Bit();
    const QByteArray Where = Dir.toLocal8Bit();
    const pid_t Child = ::fork();
    if (Child == 0) {
        if (::chdir(Where.constData()) != 0) ::_exit(120);
        ::dup2(Pipe[1], STDOUT_FILENO);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl("/bin/sh", "sh", "-c", Shell.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(Pipe[1]);
    int Raw = 0;
    if (Child < 0 || ::waitpid(Child, &Raw, 0) != Child) return -1;
    return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
}

// The quantities the plots show by default for a locomotive and two
// coaches, in the order of their charts.
const char* const DefaultPlotted[] = {
    "0.SpeedKmh",  "last.SpeedKmh", "0.TractionForce",     "0.BrakeForce",        "0.MotorCurrent",
    "0.PipePress", "0.BrakePress",  "1.Couplers[1].Force", "2.Couplers[1].Force",
};

QString TrainScript()
{
    return QString(
               "edit1 7\n"
               "load %1\n"
               "load %2\n"
               "load\n"
               "start\n")
        .arg(Vehicle("ElectricLoco"), Vehicle("Coach"));
}

}  // namespace

void WindowAndConsole::aScriptGivesTheSameLogAndShowOutput()
{
    // Starting, driving by hand, the automatic driver, a posted command,
    // a disabled control, the force report, and every field at the end.
    const QString Script = TrainScript() +
                           "show\n"
                           "press A+\n"
                           "press Mains\n"
                           "autorelay\n"
                           "tick 5\n"
                           "press N+\n"
                           "press Sand\n"
                           "tick 400\n"
                           "show Label2 Label5 Label41.Visible lczas\n"
                           "press N-\n"
                           "press AI\n"
                           "load\n"
                           "tick 2000\n"
                           "post 1 Emergency_brake 1\n"
                           "tick\n"
                           "tick 0\n"
                           "tick 600\n"
                           "forces\n"
                           "show\n"
                           "close\n";
    const TOutcome Console = RunIn(TORMOLA_CONSOLE, {}, Script);
    const TOutcome Window = RunIn(TORMOLA_WINDOW_PROGRAM, {"--speed", "max"}, Script);
    QCOMPARE(Console.Status, 0);
    QCOMPARE(Window.Status, 0);
    QCOMPARE(Console.Log.size(), 3006 * 123);
    QVERIFY(Console.Log == Window.Log);
    QVERIFY(Console.Out.contains("Label5\t"));
    QCOMPARE(QString::fromUtf8(Window.Out), QString::fromUtf8(Console.Out));
}

void WindowAndConsole::theBrakingTestWritesTheSameResults()
{
    // The example protocol, its vehicles named where they are; the window
    // closes once the script has ended and the plots are saved.
    QFile File(QString(TORMOLA_SOURCE_DIR) + "/examples/scenarios/braking_test.txt");
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QString Script = QString::fromUtf8(File.readAll())
                               .replace("../vehicles/",
                                        QString(TORMOLA_SOURCE_DIR) + "/examples/vehicles/");
    const TOutcome Console = RunIn(TORMOLA_CONSOLE, {}, Script);
    const TOutcome Window = RunIn(TORMOLA_WINDOW_PROGRAM,
                                  {"--speed", "max", "--quiet", "--save-plots", "plots"}, Script);
    QCOMPARE(Console.Status, 0);
    QCOMPARE(Window.Status, 0);
    QVERIFY(
        Console.Results.startsWith("braked_from,brake_applied,brake_position,"
                                   "stopping_distance,stopping_time,peak_tension,"
                                   "peak_compression\n"));
    QCOMPARE(Console.Results.count('\n'), 2);
    QCOMPARE(Window.Results, Console.Results);
}

// A script with a byte-order mark and lone CR line ends reads the same
// through File > Play a script, the window's command line, the console and
// the Python module's run_script:
// the same log when it is well formed; when a line is malformed, the same
// error before any file is touched and a script error's status.
void WindowAndConsole::oneScriptFileForTheMenuTheCommandLineAndTheConsole()
{
    const QString Good = QString("\uFEFF") + TrainScript().replace('\n', '\r') +
                         "press AI\rtick 1500\rclose\r";
    const QString Bad = QString("\uFEFFedit1 7\rtick\rpress Nowhere\r");

    const TOutcome Console = RunIn(TORMOLA_CONSOLE, {}, Good);
    const TOutcome Command = RunIn(TORMOLA_WINDOW_PROGRAM, {"--speed", "max"}, Good);
    QCOMPARE(Console.Status, ExitOk);
    QCOMPARE(Command.Status, ExitOk);
    QCOMPARE(Console.Log.size(), 1500 * 123);
    QVERIFY(Command.Log == Console.Log);
#ifdef TORMOLA_PYTHON
    const TOutcome Python = RunInPython(Good);
    QCOMPARE(Python.Status, ExitOk);
    QVERIFY(Python.Log == Console.Log);
#endif
    {
        TScratch Scratch;
        QFile File(Scratch.Path("good.txt"));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Good.toUtf8());
        File.close();
        TBenchWindow Window;
        Window.show();
        Window.SetScriptOutput(nullptr);
        Window.SetSpeed(TRunSpeed::AsFastAsPossible);
        QCOMPARE(Window.PlayScriptFile(Scratch.Path("good.txt")), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!Window.ScriptPlaying(), 60000);
        QVERIFY(!Window.ScriptFailed());
        QVERIFY(Scratch.Read("log.dat") == Console.Log);
    }

    const TOutcome ConsoleBad = RunIn(TORMOLA_CONSOLE, {}, Bad);
    const TOutcome CommandBad = RunIn(TORMOLA_WINDOW_PROGRAM, {"--speed", "max"}, Bad);
    QCOMPARE(ConsoleBad.Status, ExitScriptError);
    QCOMPARE(CommandBad.Status, ExitScriptError);
    QVERIFY(!ConsoleBad.LogExists);
    QVERIFY(!CommandBad.LogExists);
    const QString Error = "line 3: no button with the caption \"Nowhere\"";
    QCOMPARE(QString::fromUtf8(ConsoleBad.Err).trimmed(), "tormola-console: " + Error);
    QCOMPARE(QString::fromUtf8(CommandBad.Err).trimmed(), "tormola: " + Error);
#ifdef TORMOLA_PYTHON
    const TOutcome PythonBad = RunInPython(Bad);
    QCOMPARE(PythonBad.Status, ExitScriptError);
    QCOMPARE(QString::fromUtf8(PythonBad.Err).trimmed(), Error);
#endif
    TScratch Scratch;
    QFile File(Scratch.Path("bad.txt"));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Bad.toUtf8());
    File.close();
    TBenchWindow Window;
    Window.SetScriptOutput(nullptr);
    const QByteArray Created = Scratch.Read("log.dat");  // as the window opened
    QCOMPARE(Window.PlayScriptFile(Scratch.Path("bad.txt")), "tormola: " + Error);
    QVERIFY(!Window.ScriptPlaying());
    QVERIFY(Scratch.Read("log.dat") == Created);
}

void WindowAndConsole::plotHistoryIsBoundedAndSavesTheTrace()
{
    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    Window.SetScriptOutput(nullptr);
    Window.SetSpeed(TRunSpeed::AsFastAsPossible);
    Window.HoldAtScriptEnd(true);  // no tick beyond the script's
    QStringList Plotted;
    for (const char* Name : DefaultPlotted) Plotted << Name;
    const QString Script = TrainScript() + "trace trace.csv " + Plotted.join(' ') +
                           "\npress AI\ntick 2000\n";
    std::vector<std::string> Lines;
    for (const QString& Line : Script.split('\n', Qt::SkipEmptyParts))
        Lines.push_back(Line.toStdString());
    Window.PlayScript(Lines, "trace.txt");
    QTRY_VERIFY_WITH_TIMEOUT(!Window.ScriptPlaying(), 60000);

    const TPlotHistory& History = Window.Plots()->History();
    QStringList Names;
    for (const TQuantity& Q : History.Quantities()) Names << QString::fromStdString(Q.Name);
    QCOMPARE(Names, Plotted);
    QCOMPARE(History.Size(), std::size_t(2000));
    QVERIFY(Window.Plots()->SaveCsv(Scratch.Path("plots.csv")));
    const QByteArray Trace = Scratch.Read("trace.csv");
    QVERIFY(Trace.count('\n') == 2001);
    QVERIFY(Scratch.Read("plots.csv") == Trace);

    // 100 000 ticks more: the history keeps its last 10 minutes, in the
    // memory it had once full, and still matches the trace row for row.
    const std::size_t Bytes = History.SampleBytes();
    Window.PlayScript({"tick 100000"}, "long.txt");
    QTRY_VERIFY_WITH_TIMEOUT(!Window.ScriptPlaying(), 120000);
    QCOMPARE(History.Capacity(), std::size_t(30001));
    QCOMPARE(History.Size(), History.Capacity());
    QCOMPARE(History.SampleBytes(), Bytes);
    QCOMPARE(History.Time(History.Size() - 1), Window.Bench().Train.SimTime);
    const QByteArray Csv = QByteArray::fromStdString(History.Csv());
    const QByteArray Long = Scratch.Read("trace.csv");
    QList<QByteArray> TraceRows = Long.split('\n');
    TraceRows.removeLast();  // after the last line end
    QList<QByteArray> CsvRows = Csv.split('\n');
    CsvRows.removeLast();
    QCOMPARE(TraceRows.size(), 102001);
    QCOMPARE(CsvRows.front(), TraceRows.front());  // the header
    QVERIFY(CsvRows.mid(1) == TraceRows.mid(TraceRows.size() - 30001));
}

void WindowAndConsole::aMalformedScriptTouchesNoFile()
{
    // Checked whole before start-up in both front ends: nothing runs, no
    // log is created, the same error names the line.
    const QString Script = TrainScript() + "tick 10\ntick ten\n";
    const struct {
        const char* Program;
        const char* Name;
    } FrontEnds[] = {{TORMOLA_CONSOLE, "tormola-console"}, {TORMOLA_WINDOW_PROGRAM, "tormola"}};
    for (const auto& F : FrontEnds) {
        const TOutcome Run = RunIn(F.Program, {}, Script);
        QCOMPARE(Run.Status, 2);
        QVERIFY2(!Run.LogExists, F.Name);
        QVERIFY2(Run.Err.contains(QByteArray(F.Name) + ": line 7: malformed tick count \"ten\""),
                 Run.Err.constData());
    }
}

// A line that fails when it runs (a vehicle the train has not, a `tick
// until` that reaches its max) ends a batch run of the window (--quiet or
// --speed max) as it ends the console's: the error on standard error, Close
// pressed at the bad line (the same log), a script error's status.
// Interactively the window stays open, the error in a message box and the
// status bar, and the bench in the user's hands.
void WindowAndConsole::aLineThatFailsEndsABatchRunAsInTheConsole()
{
    const struct {
        const char* Lines;
        const char* Error;
    } Scripts[] = {
        {"tick 3\ntrace t.csv 5.Velocity\ntick 3\nclose\n",
         "line 7: no vehicle 5 in the train (\"5.Velocity\")"},
        {"tick until 0.SpeedKmh >= 100 max 5\ntick 3\nclose\n",
         "line 6: tick until 0.SpeedKmh >= 100: max 5 ticks reached"},
    };
    const QStringList Batches[] = {{"--speed", "max", "--quiet"}, {"--speed", "max"}, {"--quiet"}};
    for (const auto& S : Scripts) {
        const QString Script = TrainScript() + S.Lines;
        const TOutcome Console = RunIn(TORMOLA_CONSOLE, {}, Script);
        QCOMPARE(Console.Status, ExitScriptError);
        QVERIFY2(Console.Err.contains(QByteArray("tormola-console: ") + S.Error),
                 Console.Err.constData());
        QVERIFY(!Console.Log.isEmpty());
        for (const QStringList& Options : Batches) {
            const TOutcome Window = RunIn(TORMOLA_WINDOW_PROGRAM, Options, Script);
            const QByteArray Case = Options.join(' ').toUtf8() + ": " + S.Lines;
            QVERIFY2(Window.Status == ExitScriptError, Case.constData());
            QVERIFY2(Window.Err.contains(QByteArray("tormola: ") + S.Error),
                     Window.Err.constData());
            QVERIFY2(Window.Log == Console.Log, Case.constData());
        }
    }

    TScratch Scratch;
    TBenchWindow Window;
    Window.show();
    Window.SetScriptOutput(nullptr);
    std::vector<std::string> Lines;
    for (const QString& Line : (TrainScript() + Scripts[0].Lines).split('\n', Qt::SkipEmptyParts))
        Lines.push_back(Line.toStdString());
    Window.PlayScript(std::move(Lines), "failing.txt");
    QTRY_VERIFY_WITH_TIMEOUT(Window.ScriptFailed(), 10000);
    QTest::qWait(50);
    QVERIFY(Window.isVisible());
    QVERIFY(!Window.Bench().Closed);
    QVERIFY(Window.Bench().Running());
    const auto* Box = Window.findChild<QMessageBox*>("ScriptError");
    QVERIFY(Box != nullptr && Box->isVisible());
    QVERIFY2(Box->text().contains(Scripts[0].Error), qPrintable(Box->text()));
    QCOMPARE(Window.findChild<QLabel*>("StatusScript")->text(),
             QString("script failing.txt: stopped by an error"));
    Window.SaveScreenshots(TORMOLA_SCREENSHOT_DIR "/script-error");
}

void WindowAndConsole::aSignalPressesCloseFirst()
{
    // SIGTERM in the middle of a run at real-time speed: "Close" is
    // pressed, so log.dat holds whole lines only, and the status is 128+15.
    TScratch Scratch;
    QFile File(Scratch.Path("script.txt"));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write((TrainScript() + "tick 100000\n").toUtf8());
    File.close();
    QProcess Process;
    Process.setWorkingDirectory(Scratch.Path(""));
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    Process.setProcessEnvironment(Env);
    Process.start(TORMOLA_WINDOW_PROGRAM, {"--quiet", "script.txt"});
    QVERIFY(Process.waitForStarted());
    // Past the log's buffer of a few lines: the file has lines on disk.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Scratch.Path("log.dat")).size() > qint64{20} * 123, 20000);
    Process.terminate();
    QVERIFY(Process.waitForFinished(20000));
    QCOMPARE(Process.exitCode(), 128 + 15);
    const QByteArray Log = Scratch.Read("log.dat");
    QCOMPARE(Log.size() % 123, 0);
    QVERIFY(Log.endsWith("\r\n"));
    QVERIFY(Process.readAllStandardError().contains("stopped by signal 15"));
}

void WindowAndConsole::closedOrFullStandardDescriptors()
{
    // A standard descriptor closed or on a full device: no log is opened in
    // its place, so log.dat holds the run's lines and nothing else, and a
    // refused write of the script's output or notes is a failed write.
    // The show and the note (Load after Start) come at the end, so that
    // the run itself is whole.
    const QString Script = TrainScript() + "press AI\ntick 200\nshow Label5\nload\nclose\n";
    const struct {
        const char* Redirection;
        int Status;
    } Cases[] = {
        {"", 0},           {"<&-", 0},         {">&-", 4},      {"2>&-", 4},
        {">/dev/full", 4}, {"2>/dev/full", 4}, {">&- 2>&-", 4}, {"<&- >&- 2>&-", 4},
    };
    const struct {
        const char* Program;
        const char* Options;
    } FrontEnds[] = {{TORMOLA_CONSOLE, ""}, {TORMOLA_WINDOW_PROGRAM, "--speed max"}};
    for (const auto& F : FrontEnds) {
        const QString Normal =
            QString("'%1' %2 script.txt").arg(QString(F.Program), QString(F.Options));
        const TOutcome Reference = RunIn("/bin/sh", {"-c", Normal, "sh"}, Script);
        QCOMPARE(Reference.Status, 0);
        QCOMPARE(Reference.Log.size(), 200 * 123);
        for (const auto& C : Cases) {
            const QByteArray What = QByteArray(F.Program) + " " + C.Redirection;
            if (QByteArray(C.Redirection).contains("/dev/full") && !QFile::exists("/dev/full"))
                continue;
            const TOutcome Run = RunIn("/bin/sh",
                                       {"-c", Normal + " " + QString(C.Redirection), "sh"}, Script);
            QVERIFY2(Run.Status == C.Status, What.constData());
            QVERIFY2(Run.Log == Reference.Log, What.constData());
        }
        TScratch Scratch;
        QFile File(Scratch.Path("script.txt"));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Script.toUtf8());
        File.close();
        QCOMPARE(RunIntoAPipeWithNoReader(Scratch.Path(""), Normal + " 2>/dev/null"), 4);
        QVERIFY2(Scratch.Read("log.dat") == Reference.Log, F.Program);
    }
}

void WindowAndConsole::noOutputOverTheRunsInputs()
{
    // A trace or force report onto the running script, or onto a file the
    // run loaded, is refused with a message, as a script error, in both
    // front ends and from File > Play a script; neither file is touched.
    // (The window stays open after a failed script; --save-plots closes it.)
    const QString Loco = Vehicle("ShuntingLoco");
    QFile LocoFile(Loco);
    QVERIFY(LocoFile.open(QIODevice::ReadOnly));
    const QByteArray LocoBytes = LocoFile.readAll();
    LocoFile.close();
    const QString Start = QString("load %1\nstart\ntick 3\n").arg(Loco);
    const QString Lines[] = {"trace script.txt 0.Velocity", "forces script.txt",
                             "trace " + Loco + " 0.Velocity"};
    for (const QString& Line : Lines) {
        const QString Script = Start + Line + "\nclose\n";
        const QByteArray What = Line.toUtf8();
        for (const TOutcome& Run :
             {RunIn(TORMOLA_CONSOLE, {}, Script),
              RunIn(TORMOLA_WINDOW_PROGRAM, {"--speed", "max", "--quiet", "--save-plots", "plots"},
                    Script)}) {
            QVERIFY2(Run.Status == ExitScriptError, What.constData());
            QVERIFY2(Run.Err.contains("is read by this run"), Run.Err.constData());
            QVERIFY2(Run.Script == Script.toUtf8(), What.constData());
        }
        QFile After(Loco);
        QVERIFY(After.open(QIODevice::ReadOnly));
        QVERIFY2(After.readAll() == LocoBytes, What.constData());
    }
    TScratch Scratch;
    const QString Script = Start + "trace " + Scratch.Path("s.txt") + " 0.Velocity\nclose\n";
    QFile File(Scratch.Path("s.txt"));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Script.toUtf8());
    File.close();
    TBenchWindow Window;
    Window.show();
    Window.SetScriptOutput(nullptr);
    Window.SetSpeed(TRunSpeed::AsFastAsPossible);
    QCOMPARE(Window.PlayScriptFile(Scratch.Path("s.txt")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!Window.ScriptPlaying(), 60000);
    QVERIFY(Window.ScriptFailed());
    QCOMPARE(Scratch.Read("s.txt"), Script.toUtf8());
}

QTEST_MAIN(WindowAndConsole)
#include "test_window_console.moc"
