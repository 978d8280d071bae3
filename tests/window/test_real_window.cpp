// A real window under Xvfb on the xcb platform: tormola plays the demo at
// full speed and saves pictures of the window (taken from the screen), of
// the plots and of the force view, which must not be blank. This catches a
// missing platform plugin or library that the offscreen platform hides.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <unordered_set>

class RealWindow : public QObject {
    Q_OBJECT
private slots:
    void demoUnderXvfbSavesPicturesThatAreNotBlank();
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

}  // namespace

void RealWindow::demoUnderXvfbSavesPicturesThatAreNotBlank()
{
    const QString XvfbRun = QStandardPaths::findExecutable("xvfb-run");
    QVERIFY2(!XvfbRun.isEmpty(),
             "xvfb-run is missing: scripts/install-deps installs xvfb and xauth");

    // The demo with its vehicles found from anywhere, run in a scratch
    // directory (the bench writes log.dat there).
    QTemporaryDir Scratch;
    QFile Demo(QString(TORMOLA_SOURCE_DIR) + "/examples/scenarios/demo.txt");
    QVERIFY(Demo.open(QIODevice::ReadOnly));
    QByteArray Script = Demo.readAll();
    Script.replace("../vehicles/", QString(TORMOLA_SOURCE_DIR "/examples/vehicles/").toUtf8());
    QFile Copy(Scratch.filePath("demo.txt"));
    QVERIFY(Copy.open(QIODevice::WriteOnly));
    Copy.write(Script);
    Copy.close();

    const QString Pictures = TORMOLA_SCREENSHOT_DIR;
    QDir(Pictures).removeRecursively();
    QProcess Process;
    Process.setWorkingDirectory(Scratch.path());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "xcb");
    Env.remove("WAYLAND_DISPLAY");
    Process.setProcessEnvironment(Env);
    Process.start(XvfbRun, {"-a", "-s", "-screen 0 1600x1000x24", TORMOLA_WINDOW_PROGRAM, "--quiet",
                            "--speed", "max", "--screenshots", Pictures, "demo.txt"});
    QVERIFY(Process.waitForFinished(180000));
    const QByteArray Err = Process.readAllStandardError();
    QVERIFY2(Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0,
             Err.constData());
    const QByteArray Out = Process.readAllStandardOutput();
    for (const char* Name : {"window.png", "plots.png", "forces.png"}) {
        const QString Path = QDir(Pictures).filePath(Name);
        QVERIFY2(Out.contains(Path.toUtf8()), Out.constData());
        const QString Problem = Blankness(QImage(Path));
        QVERIFY2(Problem.isEmpty(), qPrintable(Path + ": " + Problem));
    }
    // The run itself was complete: one log line per tick of the demo.
    QFile Log(Scratch.filePath("log.dat"));
    QVERIFY(Log.open(QIODevice::ReadOnly));
    QCOMPARE(Log.size(), TicksOf(Script) * 123);
}

QTEST_GUILESS_MAIN(RealWindow)
#include "test_real_window.moc"
