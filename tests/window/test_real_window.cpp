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

class RealWindow : public QObject {
    Q_OBJECT
private slots:
    void demoUnderXvfbSavesPicturesThatAreNotBlank();
    void freightStartAtFullSpeedShowsTheSpeedCurve();
};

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

// Runs tormola under Xvfb at full speed on a scenario of examples/scenarios
// (its vehicles found from anywhere) in a scratch directory, saving the
// pictures into Pictures; the script as run and the log it left.
struct TRealRun {
    bool Finished = false;
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
    QByteArray Script;
    QByteArray Log;
};

TRealRun RunUnderXvfb(const char* Scenario, const QString& Pictures)
{
    TRealRun Run;
    const QString XvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (XvfbRun.isEmpty()) {
        Run.Err = "xvfb-run is missing: scripts/install-deps installs xvfb and xauth";
        return Run;
    }
    QTemporaryDir Scratch;
    QFile Source(QString(TORMOLA_SOURCE_DIR) + "/examples/scenarios/" + Scenario);
    if (!Source.open(QIODevice::ReadOnly)) return Run;
    Run.Script = Source.readAll();
    Run.Script.replace("../vehicles/", QString(TORMOLA_SOURCE_DIR "/examples/vehicles/").toUtf8());
    QFile Copy(Scratch.filePath(Scenario));
    if (!Copy.open(QIODevice::WriteOnly)) return Run;
    Copy.write(Run.Script);
    Copy.close();

    QDir(Pictures).removeRecursively();
    QProcess Process;
    Process.setWorkingDirectory(Scratch.path());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "xcb");
    Env.remove("WAYLAND_DISPLAY");
    Process.setProcessEnvironment(Env);
    Process.start(XvfbRun, {"-a", "-s", "-screen 0 1600x1000x24", TORMOLA_WINDOW_PROGRAM, "--quiet",
                            "--speed", "max", "--screenshots", Pictures, Scenario});
    Run.Finished = Process.waitForFinished(180000);
    Run.Status = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    QFile Log(Scratch.filePath("log.dat"));
    if (Log.open(QIODevice::ReadOnly)) Run.Log = Log.readAll();
    return Run;
}

// Pixels of a picture within a small colour difference of Colour.
int PixelsNear(const QImage& Image, TRgb Colour)
{
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QColor P = Image.pixelColor(X, Y);
            const TRgb Got{static_cast<std::uint8_t>(P.red()), static_cast<std::uint8_t>(P.green()),
                           static_cast<std::uint8_t>(P.blue())};
            if (ColourDifference(Got, Colour) < 6.0) ++Count;
        }
    return Count;
}

}  // namespace

void RealWindow::demoUnderXvfbSavesPicturesThatAreNotBlank()
{
    const QString Pictures = TORMOLA_SCREENSHOT_DIR;
    const TRealRun Run = RunUnderXvfb("demo.txt", Pictures);
    QVERIFY2(Run.Finished && Run.Status == 0, Run.Err.constData());
    for (const char* Name : {"window.png", "plots.png", "forces.png"}) {
        const QString Path = QDir(Pictures).filePath(Name);
        QVERIFY2(Run.Out.contains(Path.toUtf8()), Run.Out.constData());
        const QString Problem = Blankness(QImage(Path));
        QVERIFY2(Problem.isEmpty(), qPrintable(Path + ": " + Problem));
    }
    // The run itself was complete: one log line per tick of the demo.
    QCOMPARE(Run.Log.size(), TicksOf(Run.Script) * 123);
}

void RealWindow::freightStartAtFullSpeedShowsTheSpeedCurve()
{
    // At full speed the script ends long before the charts would redraw by
    // themselves: the picture must show the Speed chart drawn, its wide
    // locomotive line in the first colour of the charts, over the ten
    // minutes of the run (some 1300 pixels long and 4 wide).
    const QString Pictures = QString(TORMOLA_SCREENSHOT_DIR) + "/freight-start";
    const TRealRun Run = RunUnderXvfb("freight_start.txt", Pictures);
    QVERIFY2(Run.Finished && Run.Status == 0, Run.Err.constData());
    const QImage Window(QDir(Pictures).filePath("window.png"));
    QVERIFY2(Blankness(Window).isEmpty(), qPrintable(Blankness(Window)));
    const int Drawn = PixelsNear(Window, DistinctLineColours(1).front());
    QVERIFY2(Drawn > 2000, qPrintable(QString("%1 pixels of the speed curve").arg(Drawn)));
}

QTEST_GUILESS_MAIN(RealWindow)
#include "test_real_window.moc"
