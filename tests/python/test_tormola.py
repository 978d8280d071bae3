"""The Python module against the console: the same operations give the same
run, the module's results equal the console's files, and what the console
reports as notes and errors reaches Python as results, warnings and
exceptions with the console's own texts."""
import atexit
import collections.abc
import contextlib
import csv
import gc
import io
import math
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import threading
import unittest
import warnings

import numpy as np

import tormola

SOURCE = pathlib.Path(os.environ.get("TORMOLA_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
CONSOLE = os.path.abspath(
    os.environ.get("TORMOLA_CONSOLE", SOURCE / "build" / "bin" / "tormola-console"))
VEHICLES = SOURCE / "examples" / "vehicles"
LOCO = str(VEHICLES / "ElectricLoco.chk")
COACH = str(VEHICLES / "Coach.chk")
WAGON = str(VEHICLES / "FreightWagon.chk")

# The locomotive and two coaches, with brake pipe and control line.
TRAIN = ["edit1 7", f"load {LOCO}", f"load {COACH}", "load"]


def run_console(lines, workdir):
    """The console's run of lines in workdir: (stdout, stderr lines)."""
    script = pathlib.Path(workdir) / "script.txt"
    script.write_text("\n".join(lines) + "\n")
    done = subprocess.run([CONSOLE, str(script)], cwd=workdir, capture_output=True, text=True)
    return done.stdout, done.stderr.splitlines()


def console_error(lines):
    """The console's message for the last of lines, a script error."""
    with tempfile.TemporaryDirectory() as workdir:
        _, err = run_console(lines, workdir)
    prefix = f"tormola-console: line {len(lines)}: "
    assert err and err[-1].startswith(prefix), err
    return err[-1][len(prefix):]


def apply(bench, line):
    """A console line through the module; show returns what the console prints."""
    verb, _, rest = line.partition(" ")
    words = rest.split()
    if verb == "edit1":
        return bench.edit1(rest)
    if verb == "load":
        return bench.load(rest or None)
    if verb in ("start", "autorelay", "close"):
        return getattr(bench, verb)()
    if verb == "press":
        return bench.press(rest)
    if verb == "tick":
        return bench.tick(int(rest or 1))
    if verb in ("driverlog", "failures"):
        return getattr(bench, verb)(rest == "on")
    if verb == "post":
        return bench.post(int(words[0]), words[1], *map(float, words[2:]))
    if verb == "track":
        return bench.track(words[0], float(words[1]))
    if verb == "show":
        names = words or list(bench.fields())
        return "".join(f"{name}\t{bench.show(name)}\n" for name in names)
    raise AssertionError(f"no module call for {line!r}")


def run_module(lines, workdir):
    """The module's run of lines: what its show lines print."""
    out = ""
    with tormola.Bench(workdir) as bench:
        for line in lines:
            shown = apply(bench, line)
            if isinstance(shown, str):
                out += shown
    return out


def read_trace(path):
    """A trace file as columns of floats, empty cells as NaN."""
    with open(path, newline="") as file:
        rows = list(csv.reader(file))
    columns = list(zip(*rows[1:]))
    return rows[0], [np.array([float(v) if v else math.nan for v in c]) for c in columns]


class TempDirs(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="tormola-python-"))
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def dir(self, name):
        path = self.tmp / name
        path.mkdir()
        return path


class SameRunAsTheConsole(TempDirs):
    # Driver log, a refused Start, hand-driven controls, the driver, a posted
    # command and every display field on the way.
    SCENARIO = ["driverlog on"] + TRAIN + [
        "start", "start", "show", "press Mains", "press A+", "autorelay", "press N+",
        "press N+", "tick 200", "show", "press N-", "press N-", "press AI", "tick 1500",
        "press Sand", "tick 10", "press Sand", "post 2 Emergency_brake", "tick 800", "show",
        "press B+", "press Luz", "press BA+", "tick 50", "show Label4 lczas Label41.Visible",
    ]

    def test_log_driver_log_and_fields_are_the_consoles(self):
        console_dir, module_dir = self.dir("console"), self.dir("module")
        console_out, _ = run_console(self.SCENARIO, console_dir)
        module_out = run_module(self.SCENARIO, module_dir)
        self.assertEqual(module_out, console_out)
        for log in ("log.dat", "lokomotywa.dat"):
            with self.subTest(log=log):
                expected = (console_dir / log).read_bytes()
                self.assertGreater(len(expected), 1000)
                self.assertEqual((module_dir / log).read_bytes(), expected)

    def test_the_track_and_supply_are_the_consoles(self):
        # A 1.5 kV line of 0.5 ohm, set before Start.
        lines = ["track voltage 1500", "track resistance 0.5"] + TRAIN + [
            "start", "press AI", "tick 3000", "show Label4 Label2"]
        console_dir, module_dir = self.dir("console"), self.dir("module")
        console_out, _ = run_console(lines, console_dir)
        self.assertEqual(run_module(lines, module_dir), console_out)
        self.assertEqual((module_dir / "log.dat").read_bytes(),
                         (console_dir / "log.dat").read_bytes())

    def test_each_bench_of_a_process_makes_the_consoles_run(self):
        # Each new bench has a random source of its own from seed 0, as a new
        # run of the console does.
        lines = TRAIN + ["start", "press AI", "tick 12000"]
        console_dir = self.dir("console")
        run_console(lines, console_dir)
        expected = (console_dir / "log.dat").read_bytes()
        for run in range(3):
            workdir = self.dir(f"module{run}")
            run_module(lines, workdir)
            self.assertEqual((workdir / "log.dat").read_bytes(), expected, f"bench {run}")

    def test_run_script_runs_as_the_console(self):
        lines = TRAIN + ["start", "press AI", "tick 2000", "show lczas Label4",
                         "trace t.csv 0.SpeedKmh", "tick 100", "forces", "start"]
        # Lone CR line ends after a byte-order mark, as a script may come.
        text = "\ufeff" + "\r".join(lines) + "\r"
        scripts = {}
        for name in ("console", "module"):
            scripts[name] = self.dir(name) / "script.txt"
            scripts[name].write_bytes(text.encode())
        console = subprocess.run([CONSOLE, "script.txt"], cwd=scripts["console"].parent,
                                 capture_output=True, text=True)
        printed = io.StringIO()
        with tormola.Bench(scripts["module"].parent) as bench, \
                contextlib.redirect_stdout(printed), \
                warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            bench.run_script(scripts["module"])
        self.assertIn("Label4\t", console.stdout)
        self.assertEqual(printed.getvalue(), console.stdout)
        # The refused Start, as the console's note, with its line.
        last = len(lines)
        self.assertEqual(console.stderr, f"tormola-console: line {last}: Start is disabled\n")
        self.assertEqual([str(w.message) for w in caught], [f"line {last}: Start is disabled"])
        for name in ("log.dat", "t.csv"):
            self.assertEqual((scripts["module"].parent / name).read_bytes(),
                             (scripts["console"].parent / name).read_bytes())


class Recordings(TempDirs):
    QUANTITIES = ["0.SpeedKmh", "last.Couplers[1].Force", "driver.VelDesired", "5.Velocity",
                  "1.BrakePress", "Energy", "train.LastCylinder", "train.BrakesReleased"]

    def test_record_is_the_trace_tick_for_tick(self):
        # From before Start on. Vehicle 5 never joins: the module's recording
        # leaves its cells empty, the console refuses to trace it at Start.
        traced = [name for name in self.QUANTITIES if name != "5.Velocity"]
        sparse_names = self.QUANTITIES[:2]
        # A trace of every 7th tick begun in the middle of the run, after tick
        # 1003: its rows fall on the ticks since Start that are multiples of
        # 7, from tick 1008 on.
        first = ["start", "press AI", "tick 1003"]
        then = ["tick 1497"]
        console_dir = self.dir("console")
        run_console(TRAIN + ["trace t.csv " + " ".join(traced)] + first +
                    ["trace t7.csv every 7 " + " ".join(sparse_names)] + then, console_dir)
        _, columns = read_trace(console_dir / "t.csv")
        _, sparse_columns = read_trace(console_dir / "t7.csv")
        self.assertEqual(len(columns[0]), 2500)
        self.assertEqual(len(sparse_columns[0]), 2500 // 7 - 1003 // 7)
        with tormola.Bench(self.dir("module")) as bench:
            for line in TRAIN:
                apply(bench, line)
            recording = bench.record(self.QUANTITIES)
            for line in first:
                apply(bench, line)
            sparse = bench.record(sparse_names, every=7)
            for line in then:
                apply(bench, line)
        self.assertEqual(list(recording.keys()), ["time"] + self.QUANTITIES)
        for name, column in zip(["time"] + traced, columns):
            with self.subTest(quantity=name):
                self.assertTrue(np.array_equal(recording[name], column, equal_nan=True))
        self.assertTrue(np.isnan(recording["5.Velocity"]).all())
        self.assertEqual(list(sparse.keys()), ["time"] + sparse_names)
        for name, column in zip(sparse.keys(), sparse_columns):
            with self.subTest(every=7, quantity=name):
                self.assertTrue(np.array_equal(sparse[name], column))
                self.assertTrue(np.array_equal(sparse[name], recording[name][1008 - 1::7]))

    def test_a_stopped_recording_keeps_its_samples(self):
        with tormola.Bench(self.tmp) as bench:
            for line in TRAIN + ["start"]:
                apply(bench, line)
            with bench.record("SimTime") as recording:
                bench.tick(10)
            bench.tick(10)
            self.assertFalse(recording.active)
            open_to_close = bench.record(["0.X"])
            bench.tick(5)
        self.assertEqual(recording.samples, 10)
        self.assertEqual(recording.arrays().keys(), {"time", "SimTime"})
        self.assertIsInstance(recording, collections.abc.Mapping)
        self.assertEqual(dict(recording).keys(), {"time", "SimTime"})
        self.assertIsNone(recording.get("0.X"))
        # The time is the tick's count times 0.02 s exactly, as in the trace
        # files; SimTime, the sum of the steps, differs by rounding only.
        self.assertTrue(np.array_equal(recording["time"], np.arange(1, 11) * 20 / 1000))
        self.assertTrue(np.allclose(recording["time"], recording["SimTime"], rtol=0, atol=1e-9))
        self.assertFalse(open_to_close.active)
        self.assertEqual(len(open_to_close["0.X"]), 5)

    def test_forces_are_the_force_report(self):
        lines = TRAIN + ["start", "press AI", "tick 12000"]
        console_dir = self.dir("console")
        run_console(lines + ["forces f.csv"], console_dir)
        with open(console_dir / "f.csv", newline="") as file:
            rows = list(csv.reader(file))
        with tormola.Bench(self.dir("module")) as bench:
            for line in lines:
                apply(bench, line)
            report = bench.forces()
        self.assertEqual(len(report), len(rows) - 1)
        self.assertEqual(len(report.dtype.names), len(rows[0]))
        for row, expected in zip(report, rows[1:]):
            self.assertEqual([float(v) for v in row.tolist()], [float(v) for v in expected])
        self.assertGreater(report["peak_tension"].min(), 0)

    def test_show_prints_a_quantity_as_the_console(self):
        lines = TRAIN + ["start", "press AI", "tick 1500"]
        names = ["0.SpeedKmh", "last.BrakePress", "driver.VelDesired", "Label5"]
        console_out, _ = run_console(lines + ["show " + " ".join(names)], self.dir("console"))
        with tormola.Bench(self.dir("module")) as bench:
            for line in lines:
                apply(bench, line)
            shown = "".join(f"{name}\t{bench.show(name)}\n" for name in names)
        self.assertEqual(shown, console_out)
        self.assertRegex(shown, r"0\.SpeedKmh\t[0-9.]+ km/h")

    def test_quantities_lists_what_get_reads(self):
        with tormola.Bench(self.tmp) as bench:
            for line in TRAIN + ["start", "tick"]:
                apply(bench, line)
            listed = bench.quantities()
            self.assertGreater(len(listed), 50)
            for quantity in listed:
                name = quantity.name.replace("N.", "last.", 1)
                with self.subTest(name=name):
                    self.assertTrue(math.isfinite(bench.get(name)))
                    self.assertTrue(quantity.unit)
                    self.assertTrue(quantity.meaning)


class RefusedControls(TempDirs):
    # What a greyed-out control does: nothing. The call returns False and no
    # field changes; the refusal is the result, not a warning.
    CASES = [
        ("Start before a Load", [], lambda b: b.start()),
        ("a tick before Start", [], lambda b: b.tick(5)),
        ("AI before Start", [], lambda b: b.press("AI")),
        ("V=30 before Start", [f"load {LOCO}"], lambda b: b.press("V=30")),
        ("Autorelay before a Load", [], lambda b: b.autorelay()),
        ("Load after Start", [f"load {LOCO}", "start"], lambda b: b.load(COACH)),
        ("Edit1 after Start", [f"load {LOCO}", "start"], lambda b: b.edit1("3")),
        ("Start pressed twice", [f"load {LOCO}", "start"], lambda b: b.start()),
        ("Load after a failed Load", [f"load {VEHICLES}/Missing.chk"], lambda b: b.load(LOCO)),
    ]

    def test_a_disabled_control_returns_false_and_changes_nothing(self):
        for name, setup, call in self.CASES:
            with self.subTest(name), tormola.Bench(self.tmp) as bench:
                for line in setup:
                    apply(bench, line)
                before = bench.fields()
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    self.assertIs(call(bench), False)
                self.assertEqual(caught, [])
                self.assertEqual(bench.fields(), before)

    def test_an_enabled_control_returns_true(self):
        with tormola.Bench(self.tmp) as bench:
            self.assertIs(bench.load(LOCO), True)
            self.assertIs(bench.autorelay(), True)
            self.assertIs(bench.start(), True)
            self.assertIs(bench.press("AI"), True)
            self.assertIs(bench.tick(3), True)
            self.assertEqual(bench.show("lczas"), bench.fields()["lczas"])

    def test_a_failed_load_is_false_and_the_panel_shows_its_code(self):
        with tormola.Bench(self.tmp) as bench:
            self.assertIs(bench.load(self.tmp / "Missing.chk"), False)
            self.assertEqual(bench.show("Label1"), "-8 0")
            self.assertEqual(bench.show("Button1.Enabled"), "0")


class ConsoleErrors(TempDirs):
    # Console lines that are script errors, and the same through the module:
    # the exception carries the console's message.
    CASES = [
        ([], "press X", lambda b: b.press("X")),
        ([], "show Label99", lambda b: b.show("Label99")),
        ([], "tick -3", lambda b: b.tick(-3)),
        ([f"load {LOCO}"], "post 7 Emergency_brake", lambda b: b.post(7, "Emergency_brake")),
        ([], "post 0 SetDamage nan", lambda b: b.post(0, "SetDamage", math.nan)),
        ([], "trace t.csv 0.Velocty", lambda b: b.get("0.Velocty")),
        ([], "trace t.csv driver.veldesired", lambda b: b.record(["driver.veldesired"])),
        ([], "trace t.csv 40.Velocity", lambda b: b.get("40.Velocity")),
        ([f"load {LOCO}", "start"], "trace t.csv 3.Velocity", lambda b: b.record("3.Velocity")),
    ]

    def test_errors_carry_the_consoles_message(self):
        for setup, line, call in self.CASES:
            with self.subTest(line):
                expected = console_error(setup + [line])
                with tormola.Bench(self.tmp) as bench:
                    for setup_line in setup:
                        apply(bench, setup_line)
                    with self.assertRaises(tormola.Error) as raised:
                        call(bench)
                self.assertEqual(str(raised.exception), expected)

    def test_each_kind_of_failure_raises_its_exception_with_its_key_and_line(self):
        # A file the system refused is the OSError of its error number, with
        # the file's name; every other failure is tormola.Error, its kind,
        # key, line and column as attributes.
        def script(name, text):
            path = self.tmp / name
            path.write_text(text)
            return path

        fifo = self.tmp / "fifo"
        os.mkfifo(fifo)
        missing = self.tmp / "missing.txt"
        os_cases = [
            (lambda b: b.run_script(missing), FileNotFoundError, missing),
            (lambda b: b.run_script(self.tmp), IsADirectoryError, self.tmp),
        ]
        for call, error_type, path in os_cases:
            with self.subTest(error_type.__name__), tormola.Bench(self.tmp) as bench:
                with self.assertRaises(error_type) as raised:
                    call(bench)
                self.assertEqual(raised.exception.filename, str(path))
        cases = [
            (lambda b: b.run_script(fifo), "cannot open", str(fifo), 0,
             f"cannot read {fifo}: not a regular file"),
            (lambda b: b.run_script(script("count.txt", "start\ntick many\n")), "syntax", "", 2,
             'line 2: malformed tick count "many"'),
            (lambda b: b.get("0.Velocty"), "unknown name", "0.Velocty", 0,
             'unknown quantity "0.Velocty"; did you mean 0.Velocity?'),
            (lambda b: b.track("voltage", 123456), "out of range", "voltage", 0,
             "track voltage 123456 is outside 0 to 100000 V"),
            (lambda b: b.run_script(script("post.txt", "post 3 Emergency_brake\n")),
             "out of range", "", 1, "line 1: no vehicle 3 in the train"),
            (lambda b: b.run_script(script("log.txt", "forces log.dat\n")), "check failed",
             "log.dat", 1, 'line 1: "log.dat" is a log of the bench; choose another file name'),
            (lambda b: (b.close(), b.tick()), "wrong state", "", 0,
             'the bench has been closed ("Close" was pressed)'),
        ]
        for call, kind, key, line, message in cases:
            with self.subTest(message), tormola.Bench(self.tmp) as bench:
                with self.assertRaises(tormola.Error) as raised:
                    call(bench)
                error = raised.exception
                self.assertEqual((str(error), error.kind, error.key, error.line, error.column),
                                 (message, kind, key, line, 0))

    def test_a_bad_quantity_names_the_closest(self):
        with tormola.Bench(self.tmp) as bench:
            with self.assertRaisesRegex(tormola.Error, r"did you mean 0\.Velocity\?"):
                bench.get("0.Velocty")

    def test_a_script_error_names_its_line_and_stops_the_script(self):
        # A malformed line is found before the first line runs; a line that
        # fails only as it runs stops the script there.
        cases = [
            ("fly away", 'line 2: unknown directive "fly"', "ilosc pojazdow"),
            ("post 3 Emergency_brake", "line 2: no vehicle 3 in the train", "ilosc pojazdow 1"),
        ]
        for bad, message, loaded in cases:
            with self.subTest(bad):
                script = self.tmp / "bad.txt"
                script.write_text(f"load {LOCO}\n{bad}\nstart\n")
                self.assertEqual(console_error([f"load {LOCO}", bad]), message.split(": ", 1)[1])
                with tormola.Bench(self.tmp) as bench:
                    with self.assertRaises(tormola.Error) as raised:
                        bench.run_script(script)
                    self.assertEqual(str(raised.exception), message)
                    self.assertEqual(bench.show("Label49"), loaded)
                    self.assertEqual(bench.show("Timer1.Enabled"), "0")  # line 3 never ran
        with tormola.Bench(self.tmp) as bench, self.assertRaises(FileNotFoundError):
            bench.run_script(self.tmp / "missing.txt")

    def test_a_closed_bench_refuses_operations_but_shows_its_last_state(self):
        bench = tormola.Bench(self.tmp)
        bench.load(LOCO)
        bench.close()
        bench.close()  # a second close does nothing
        self.assertTrue(bench.closed)
        for call in (lambda: bench.tick(), lambda: bench.load(LOCO), lambda: bench.get("SimTime"),
                     lambda: bench.record("SimTime")):
            with self.assertRaisesRegex(tormola.Error, "closed"):
                call()
        self.assertEqual(bench.show("Label49"), "ilosc pojazdow 1")
        self.assertEqual(len(bench.forces()), 0)


class BenchesOfAProcess(TempDirs):
    def test_two_benches_in_two_threads_make_two_console_runs(self):
        # Each bench has its own random source, switches and files; the ticks
        # of the two run at once, each thread letting go of the interpreter.
        runs = [
            ["driverlog on"] + TRAIN + ["start", "press AI", "tick 20000"],
            ["driverlog on", "failures off", "edit1 3", f"load {LOCO}", f"load {COACH}",
             "start", "press AI", "tick 15000"],
        ]
        expected = []
        for number, lines in enumerate(runs):
            console_dir = self.dir(f"console{number}")
            run_console(lines, console_dir)
            expected.append({log: (console_dir / log).read_bytes()
                             for log in ("log.dat", "lokomotywa.dat")})
        benches = [tormola.Bench(self.dir(f"module{number}")) for number in range(len(runs))]
        failures = []

        def run(bench, lines):
            try:
                for line in lines:
                    apply(bench, line)
                bench.close()
            except BaseException as error:  # reported by the test's thread
                failures.append(error)

        threads = [threading.Thread(target=run, args=pair) for pair in zip(benches, runs)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])
        self.assertNotEqual(expected[0]["log.dat"], expected[1]["log.dat"])
        for number, logs in enumerate(expected):
            for log, content in logs.items():
                with self.subTest(run=number, log=log):
                    self.assertGreater(len(content), 1000)
                    self.assertEqual((self.tmp / f"module{number}" / log).read_bytes(), content)

    def test_a_dropped_bench_is_closed_and_its_log_complete(self):
        bench = tormola.Bench(self.tmp)
        for line in TRAIN + ["start", "tick 25"]:
            apply(bench, line)
        del bench
        gc.collect()
        self.assertEqual(len((self.tmp / "log.dat").read_bytes()), 25 * 123)
        tormola.Bench(self.tmp).close()

    def test_a_forked_child_leaves_the_parents_bench_alone(self):
        # 25 lines written, the last 5 of them still in the log's buffer: a
        # child that closed the parent's bench would write them twice.
        with tormola.Bench(self.dir("parent")) as bench:
            for line in TRAIN + ["start", "tick 25"]:
                apply(bench, line)
            child = os.fork()
            if child == 0:
                status = 1
                try:
                    try:
                        bench.tick()
                    except tormola.Error as error:
                        status = 0 if "belongs to process" in str(error) else 2
                    atexit._run_exitfuncs()
                    with tormola.Bench(self.dir("child")) as own:
                        own.load(LOCO)
                finally:
                    os._exit(status)
            _, status = os.waitpid(child, 0)
            self.assertEqual(os.waitstatus_to_exitcode(status), 0)
            self.assertIs(bench.tick(5), True)
        log = (self.tmp / "parent" / "log.dat").read_bytes()
        self.assertEqual(len(log), 30 * 123)
        self.assertTrue((self.tmp / "child" / "log.dat").exists())

    def test_the_bench_is_busy_while_another_thread_ticks(self):
        # The tick lets go of the interpreter: this thread runs meanwhile,
        # and its call on the bench is refused rather than run alongside.
        with tormola.Bench(self.tmp) as bench:
            for line in TRAIN + ["start"]:
                apply(bench, line)
            ticking = threading.Thread(target=bench.tick, args=(300000,))
            ticking.start()
            refusals = []
            while ticking.is_alive() and not refusals:
                try:
                    bench.show("lczas")
                except tormola.Error as error:
                    refusals.append(str(error))
            ticking.join()
            self.assertTrue(refusals, "the tick kept the interpreter to itself")
            self.assertIn("busy", refusals[0])
            self.assertAlmostEqual(bench.get("SimTime"), 300000 * 0.02, places=6)

    def test_a_signal_stops_a_long_tick_between_runs(self):
        class Alarm(Exception):
            pass

        def on_alarm(signum, frame):
            raise Alarm()

        previous = signal.signal(signal.SIGALRM, on_alarm)
        self.addCleanup(signal.signal, signal.SIGALRM, previous)
        with tormola.Bench(self.tmp) as bench:
            for line in TRAIN + ["start"]:
                apply(bench, line)
            signal.setitimer(signal.ITIMER_REAL, 0.05)
            with self.assertRaises(Alarm):
                bench.tick(10**8)
            self.assertLess(bench.get("SimTime"), 10**8 * 0.02)
            self.assertIs(bench.tick(), True)


class MessagesAndWorkdir(TempDirs):
    def test_messages_go_to_warnings_or_the_callback(self):
        with tormola.Bench(self.tmp) as bench:
            bench.edit1("x")
            with self.assertWarns(tormola.BenchWarning) as warned:
                self.assertIs(bench.load(LOCO), False)
            self.assertEqual(str(warned.warning), "'x' is not a valid integer value")
        heard = []
        with tormola.Bench(self.tmp, on_message=lambda kind, text: heard.append((kind, text))) \
                as bench, warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            bench.edit1("x")
            bench.load(LOCO)
        self.assertEqual(heard, [("message", "'x' is not a valid integer value")])
        self.assertEqual(caught, [])

    def test_events_go_to_warnings_or_the_callback_as_the_console_notes_them(self):
        fuse_loco = SOURCE / "tests" / "fixtures" / "events" / "FuseLoco.chk"
        lines = [f"load {fuse_loco}", "start", "tick", "press Mains", "press A+", "press N+",
                 "tick 100"]
        _, err = run_console(lines, self.dir("console"))
        prefix = f"tormola-console: line {len(lines)}: "
        noted = [line[len(prefix):] for line in err if line.startswith(prefix)]
        self.assertTrue(noted and "fuse tripped" in noted[0], err)
        with tormola.Bench(self.dir("warned")) as bench:
            for line in lines[:-1]:
                apply(bench, line)
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                self.assertIs(bench.tick(100), True)
            self.assertEqual([str(w.message) for w in caught], noted)
            events = bench.events()
        self.assertEqual([e.text for e in events], noted)
        self.assertEqual((events[0].vehicle, events[0].type_name, events[0].kind),
                         (0, "FuseLoco", "fuse tripped"))
        self.assertEqual(events[0].time, events[0].tick * 20 / 1000)
        heard = []
        with tormola.Bench(self.dir("heard"), on_message=lambda *said: heard.append(said)) as bench:
            for line in lines:
                apply(bench, line)
        self.assertEqual(heard, [("event", text) for text in noted])

    def test_a_control_that_does_nothing_warns_why(self):
        with tormola.Bench(self.tmp) as bench:
            bench.load(LOCO)
            bench.start()
            with self.assertWarns(tormola.BenchWarning) as warned:
                bench.press("Mains")
        self.assertTrue(str(warned.warning).startswith(
            "Mains does nothing: the main switch rests 1.1 s (SCDelay=)"), str(warned.warning))

    def test_as_written_runs_the_model_as_the_consoles_directive(self):
        lines = [f"load {LOCO}", f"load {COACH}", "start", "tick 60", "press Mains", "press A+",
                 "tick 60", "press N+", "tick 300"]
        dirs = {name: self.dir(name) for name in ("console", "python", "mended")}
        _, err = run_console(["model as-written"] + lines, dirs["console"])
        self.assertEqual(err, [])
        console = (dirs["console"] / "log.dat").read_bytes()
        for name, as_written in (("python", True), ("mended", False)):
            with tormola.Bench(dirs[name], as_written=as_written) as bench:
                self.assertIs(bench.as_written, as_written)
                for line in lines:
                    apply(bench, line)
            # Only the coupler force the log shows tells them apart here.
            same = (dirs[name] / "log.dat").read_bytes() == console
            self.assertEqual(same, as_written, name)

    def test_a_failed_load_is_noted_as_the_console_notes_it(self):
        missing = self.tmp / "Missing.chk"
        _, err = run_console([f"load {missing}"], self.dir("console"))
        self.assertEqual(len(err), 1)
        with tormola.Bench(self.tmp) as bench, self.assertWarns(tormola.BenchWarning) as warned:
            self.assertIs(bench.load(missing), False)
        self.assertEqual("tormola-console: line 1: " + str(warned.warning), err[0])
        self.assertIn("failed", err[0])

    def test_a_run_the_bench_stops_ends_the_tick_with_its_message(self):
        # A 1 t wagon between a locomotive and a coach: its couplings cannot
        # follow the 20 ms step, and the run leaves the model's envelope.
        light = self.tmp / "Light.chk"
        light.write_bytes(pathlib.Path(WAGON).read_bytes().replace(b" M=25000 ", b" M=1000 "))
        lines = [f"load {LOCO}", f"load {light}", f"load {COACH}", "start", "press AI"]
        console_dir = self.dir("console")
        _, err = run_console(lines + ["tick 300"], console_dir)
        messages = [line[len("message: "):] for line in err
                    if line.startswith("message: the model diverged")]
        self.assertEqual(len(messages), 1)
        self.assertIn("diverged", messages[0])
        with tormola.Bench(self.dir("module")) as bench:
            for line in lines:
                apply(bench, line)
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                self.assertIs(bench.tick(300), False)
            self.assertEqual([str(w.message) for w in caught], messages)
            self.assertEqual(bench.show("Timer1.Enabled"), "0")
            self.assertIs(bench.tick(), False)
        self.assertEqual((self.tmp / "module" / "log.dat").read_bytes(),
                         (console_dir / "log.dat").read_bytes())

    def test_logs_go_to_workdir_and_paths_are_taken_against_the_current_directory(self):
        home, workdir = self.dir("home"), self.dir("work")
        (home / "vehicles").mkdir()
        shutil.copy(LOCO, home / "vehicles")
        previous = os.getcwd()
        os.chdir(home)
        self.addCleanup(os.chdir, previous)
        with tormola.Bench("../work") as bench:
            self.assertEqual(bench.workdir, str(workdir))
            bench.driverlog(True)
            self.assertIs(bench.load("vehicles/ElectricLoco.chk"), True)
            bench.start()
            bench.tick(100)
            self.assertEqual(os.getcwd(), str(home))
        self.assertEqual(sorted(p.name for p in workdir.iterdir()), ["log.dat", "lokomotywa.dat"])
        self.assertEqual(sorted(p.name for p in home.iterdir()), ["vehicles"])

    def test_a_scripts_lines_run_in_workdir(self):
        workdir = self.dir("work")
        shutil.copytree(VEHICLES, self.tmp / "vehicles")
        script = self.tmp / "script.txt"
        script.write_text("load ../vehicles/ElectricLoco.chk\ntrace t.csv SimTime\nstart\ntick 3\n")
        with tormola.Bench(workdir) as bench:
            bench.run_script(script)
            self.assertEqual(bench.show("Label49"), "ilosc pojazdow 1")
        self.assertEqual((workdir / "t.csv").read_text().count("\n"), 4)

    def test_a_missing_workdir_is_made_and_one_that_is_no_directory_is_an_os_error(self):
        with tormola.Bench(self.tmp / "missing" / "deeper"):
            pass
        self.assertTrue((self.tmp / "missing" / "deeper" / "log.dat").is_file())
        (self.tmp / "file").write_text("")
        with self.assertRaises(OSError):
            tormola.Bench(self.tmp / "file" / "below")
        with self.assertRaises(NotADirectoryError):
            tormola.Bench(self.tmp / "file")
        tormola.Bench(self.tmp).close()  # neither left a bench open


class Protocols(TempDirs):
    """Track settings, tick until, press n times, the braking test's results and
    the figures of two runs compared."""

    def setUp(self):
        super().setUp()
        # Scenarios load ../vehicles/X.chk from the folder they run in.
        shutil.copytree(VEHICLES, self.tmp / "vehicles")

    # The module's run and the console's line for line; the console's
    # trace gives the times the module's conditions stop at.
    STEPS = [
        ("track gradient -8", lambda b: b.track("gradient", -8)),
        ("start", lambda b: b.start()),
        ("tick 130", lambda b: b.tick(130)),
        ("press Mains", lambda b: b.press("Mains")),
        ("press A+", lambda b: b.press("A+")),
        ("press N+", lambda b: b.press("N+")),
        ("tick 100", lambda b: b.tick(100)),
        ("press N+ 16", lambda b: b.press("N+", 16)),
        ("tick until 0.SpeedKmh >= 40 max 20000", lambda b: b.tick_until("0.SpeedKmh >= 40", 20000)),
        ("show Time", None),
        ("tick until Label13 == 17", lambda b: b.tick_until("Label13 == 17")),
        ("press B+ 5", lambda b: b.press("B+", 5)),
        ("tick until 0.SpeedKmh<0.01", lambda b: b.tick_until("0.SpeedKmh<0.01")),
        ("show Time", None),
    ]

    def test_track_press_and_tick_until_run_as_the_console(self):
        console_dir, module_dir = self.dir("console"), self.dir("module")
        out, err = run_console(TRAIN + [line for line, _ in self.STEPS], console_dir)
        self.assertEqual(err, [])
        times = [line.split("\t")[1] for line in out.splitlines()]
        self.assertEqual(len(times), 2)
        shown = []
        with tormola.Bench(module_dir) as bench:
            for line in TRAIN:
                apply(bench, line)
            for line, call in self.STEPS:
                if call is None:
                    shown.append(bench.get("SimTime"))
                else:
                    self.assertTrue(call(bench), line)
            # The first tick the condition holds, and the time exact.
            self.assertEqual([f"{t:g} s" for t in shown], times)
            self.assertEqual(shown[1], float(times[1].split()[0]))
            with self.assertWarnsRegex(tormola.BenchWarning, "must come before start"):
                self.assertFalse(bench.track("gradient", 0))  # Start has fixed the run
            before = bench.get("Time")
            self.assertFalse(bench.tick_until("0.SpeedKmh > 10", 250))
            self.assertEqual(bench.get("Time"), round(before + 5, 9))
            with self.assertRaisesRegex(tormola.Error, "did you mean 0.SpeedKmh"):
                bench.tick_until("0.Speed > 3")
            with self.assertRaisesRegex(tormola.Error, "tick until takes NAME OP NUMBER"):
                bench.tick_until("0.SpeedKmh")
            with self.assertRaisesRegex(tormola.Error, "unknown track setting"):
                bench.track("slope", 3)
        # The same run, and the module's further ticks after it.
        expected = (console_dir / "log.dat").read_bytes()
        self.assertEqual((module_dir / "log.dat").read_bytes()[:len(expected)], expected)

    def test_the_braking_test_writes_the_consoles_results(self):
        scenario = SOURCE / "examples" / "scenarios" / "braking_test.txt"
        console_dir, module_dir = self.dir("console"), self.dir("module")
        out, err = run_console(scenario.read_text().splitlines(), console_dir)
        self.assertEqual(err, [])
        with tormola.Bench(module_dir) as bench:
            bench.run_script(scenario)
        expected = (console_dir / "results.csv").read_text()
        self.assertTrue(expected.startswith("braked_from,brake_applied,brake_position,"
                                            "stopping_distance,stopping_time,"), expected)
        self.assertEqual((module_dir / "results.csv").read_text(), expected)

    def run_braked(self, name, brake_presses, stop=True):
        """A recorded run: up to 60 km/h, braked with brake_presses to a stand."""
        with tormola.Bench(self.dir(name)) as bench:
            for line in TRAIN:
                apply(bench, line)
            bench.start()
            run = bench.record(["0.SpeedKmh"], every=100)
            bench.tick(130)
            bench.press("Mains")
            bench.press("A+")
            bench.autorelay()
            bench.press("N+")
            bench.tick(100)
            bench.press("N+", 16)
            self.assertTrue(bench.tick_until("0.SpeedKmh >= 60", 20000))
            bench.press("N-", 40)
            if stop:
                bench.press("B+", brake_presses)
                self.assertTrue(bench.tick_until("0.SpeedKmh < 0.01", 20000))
        return run

    def test_compare_gives_the_figures_of_two_runs_and_their_difference(self):
        full, mild, coasting = (self.run_braked("full", 5), self.run_braked("mild", 2),
                                self.run_braked("coasting", 0, stop=False))
        rows = {row.key: row for row in tormola.compare(full, mild)}
        self.assertEqual(list(rows), list(full.figures))
        distance = rows["stopping_distance"]
        self.assertEqual((distance.name, distance.unit), ("stopping distance", "m"))
        self.assertGreater(distance.b, distance.a)  # a milder brake stops later
        self.assertEqual(distance.difference, distance.b - distance.a)
        self.assertEqual(rows["braked_from"].a, full.figures["braked_from"])
        self.assertGreaterEqual(rows["braked_from"].a, 60)
        self.assertIsNone(rows["time_to_100"].a)
        # Times as a trace writes them: whole ticks of 20 ms.
        for key in ("time_to_60", "stopping_time"):
            self.assertEqual(rows[key].a, round(rows[key].a, 2))
        without = {row.key: row for row in tormola.compare(full, coasting)}
        self.assertIsNone(without["stopping_distance"].b)
        self.assertIsNone(without["stopping_distance"].difference)
        self.assertEqual(without["top_speed"].difference,
                         coasting.figures["top_speed"] - full.figures["top_speed"])


if __name__ == "__main__":
    unittest.main()
