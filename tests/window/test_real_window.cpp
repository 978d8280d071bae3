// A real window under Xvfb on the xcb platform: tormola plays the demo and
// the freight start at full speed and saves pictures of the window (taken
// from the screen), of the plots and of the force view, which must not be
// blank, and whose Speed chart shows its curve. This catches a missing
// platform plugin or library that the offscreen platform hides, and a chart
// not yet drawn when the picture is taken.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <unordered_set>

#include "line_colours.h"
#include "picture_colours.h"

using namespace tormola;

class RealWindow : public QObject {
    Q_OBJECT
private slots:
    void demoUnderXvfbSavesPicturesThatAreNotBlank();
    void runsAtFullSpeedShowTheSpeedCurve();
};

using window_test::PixelsNear;

namespace {

// A picture that shows something: several colours, and a good share of it
// differing from its background (the colour of its top-left corner).
QString Blankness(const QImage& Image)
{
    if (Image.isNull()) return "cannot be read";
    if (Image.width() < 600 || Image.height() < 300)
        return QString("too small: %1x%2").arg(Image.width()).arg(Image.height());
    const QRgb Background = Image.pixel(0, 0);
    std::unordered_set<QRgb> Colours;
    qint64 Drawn = 0;
    qint64 Seen = 0;
    for (int Y = 0; Y < Image.height(); Y += 2) {
        for (int X = 0; X < Image.width(); X += 2) {
            const QRgb P = Image.pixel(X, Y);
            Colours.insert(P);
            if (P != Background) ++Drawn;
            ++Seen;
        }
    }
    if (Colours.size() < 8) return QString("only %1 colours").arg(Colours.size());
    if (Drawn * 50 < Seen) return "almost all background";
    return QString();
}

// The ticks a script runs: the sum of its tick lines (1 without a count).
qint64 TicksOf(const QByteArray& Script)
{
    qint64 Ticks = 0;
    for (const QByteArray& Line : Script.split('\n')) {
        const QList<QByteArray> Words = Line.simplified().split(' ');
        if (Words.front() != "tick") continue;
        Ticks += Words.size() > 1 ? Words[1].toLongLong() : 1;
    }
    return Ticks;
}

// A scenario of examples/scenarios, its vehicles found from anywhere.
QByteArray Scenario(const char* Name)
{
    QFile Source(QString(TORMOLA_SOURCE_DIR) + "/examples/scenarios/" + Name);
    if (!Source.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray Script = Source.readAll();
    Script.replace("../vehicles/", QString(TORMOLA_SOURCE_DIR "/examples/vehicles/").toUtf8());
    return Script;
}

// Runs tormola under Xvfb at full speed on Script, as the file Name in a
// scratch directory, saving the pictures into Pictures; the log it left.
struct TRealRun {
    bool Finished = false;
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
    QByteArray Log;
};

TRealRun RunUnderXvfb(const QString& Name, const QByteArray& Script, const QString& Pictures)
{
    TRealRun Run;
    const QString XvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (XvfbRun.isEmpty()) {
        Run.Err = "xvfb-run is missing: scripts/install-deps installs xvfb and xauth";
        return Run;
    }
    QTemporaryDir Scratch;
    QFile Copy(Scratch.filePath(Name));
    if (Script.isEmpty() || !Copy.open(QIODevice::WriteOnly)) return Run;
    Copy.write(Script);
    Copy.close();

    QDir(Pictures).removeRecursively();
    QProcess Process;
    Process.setWorkingDirectory(Scratch.path());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "xcb");
    Env.remove("WAYLAND_DISPLAY");
    Process.setProcessEnvironment(Env);
    Process.start(XvfbRun, {"-a", "-s", "-screen 0 1600x1000x24", TORMOLA_WINDOW_PROGRAM, "--quiet",
                            "--speed", "max", "--screenshots", Pictures, Name});
    Run.Finished = Process.waitForFinished(180000);
    Run.Status = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    QFile Log(Scratch.filePath("log.dat"));
    if (Log.open(QIODevice::ReadOnly)) Run.Log = Log.readAll();
    return Run;
}

}  // namespace

void RealWindow::demoUnderXvfbSavesPicturesThatAreNotBlank()
{
    const QString Pictures = TORMOLA_SCREENSHOT_DIR;
    const QByteArray Script = Scenario("demo.txt");
    const TRealRun Run = RunUnderXvfb("demo.txt", Script, Pictures);
    QVERIFY2(Run.Finished && Run.Status == 0, Run.Err.constData());
    for (const char* Name : {"window.png", "plots.png", "forces.png"}) {
        const QString Path = QDir(Pictures).filePath(Name);
        QVERIFY2(Run.Out.contains(Path.toUtf8()), Run.Out.constData());
        const QString Problem = Blankness(QImage(Path));
        QVERIFY2(Problem.isEmpty(), qPrintable(Path + ": " + Problem));
    }
    // The run itself was complete: one log line per tick of the demo.
    QCOMPARE(Run.Log.size(), TicksOf(Script) * 123);
}

void RealWindow::runsAtFullSpeedShowTheSpeedCurve()
{
    // At full speed a short run ends within one timer event, before the
    // charts would redraw by themselves: the picture must show the Speed
    // chart drawn all the same, its wide locomotive line in the first colour
    // of the charts across the plot (some 1300 pixels long, 3 of its 4
    // pixels showing under the last vehicle's line; the legend's mark of it
    // is some 150 pixels). The freight start's picture is the one in docs/.
    const struct {
        const char* Name;
        QByteArray Script;
        const char* Pictures;
    } Runs[] = {
        {"short.txt",
         QString("edit1 7\nload %1/ElectricLoco.chk\nload %1/Coach.chk\nstart\npress AI\n"
                 "tick 500\n")
             .arg(TORMOLA_SOURCE_DIR "/examples/vehicles")
             .toUtf8(),
         "short"},
        {"freight_start.txt", Scenario("freight_start.txt"), "freight-start"},
    };
    for (const auto& R : Runs) {
        const QString Pictures = QString(TORMOLA_SCREENSHOT_DIR) + "/" + R.Pictures;
        const TRealRun Run = RunUnderXvfb(R.Name, R.Script, Pictures);
        QVERIFY2(Run.Finished && Run.Status == 0, Run.Err.constData());
        const QImage Window(QDir(Pictures).filePath("window.png"));
        QVERIFY2(Blankness(Window).isEmpty(),
                 qPrintable(R.Name + QString(": ") + Blankness(Window)));
        const int Drawn = PixelsNear(Window, DistinctLineColours(1).front());
        QVERIFY2(Drawn > 2000,
                 qPrintable(QString("%1: %2 pixels of the speed curve").arg(R.Name).arg(Drawn)));
    }
}

QTEST_GUILESS_MAIN(RealWindow)
#include "test_real_window.moc"
