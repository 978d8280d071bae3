#!/usr/bin/env python3
"""Bench.tick against the console, side by side.

The same run both ways: the example locomotive and 30 coaches (31 vehicles)
handed to the automatic driver, then TICKS ticks. Times are processor times,
which the load of a shared machine moves less than wall-clock times. The
console's time for the ticks is the time of that script less the time of the
same script without them (start-up and loading); the module's time is that
of the one Bench.tick call, in an interpreter of its own for each run. The two take turns, ROUNDS times each, and the fastest of
each is compared: the module must stay within LIMIT of the console.

With --instructions (valgrind's callgrind) it counts instead the
instructions each side runs for CALLGRIND_TICKS ticks, as a run with them
less the same run without: a measure that the load of a shared machine does
not move.

    benchmarks/python_tick.py [--build DIR] [--ticks N] [--rounds K] [--instructions]

Exit status 0 within the limit, 1 beyond it.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
VEHICLES = ROOT / "examples" / "vehicles"
LIMIT = 0.05
CALLGRIND_TICKS = 3000


def train_lines():
    lines = ["edit1 7", f"load {VEHICLES / 'ElectricLoco.chk'}"]
    lines += [f"load {VEHICLES / 'Coach.chk'}"] * 30
    return lines + ["start", "press AI"]


def console_seconds(console, workdir, ticks):
    """Processor time of the console's run of the train and ticks."""
    script = pathlib.Path(workdir) / f"run{ticks}.txt"
    script.write_text("\n".join(train_lines() + [f"tick {ticks}", "show lczas"]) + "\n")
    run = subprocess.Popen([console, str(script)], cwd=workdir, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(run.pid, 0)
    run.returncode = os.waitstatus_to_exitcode(status)
    if run.returncode != 0:
        raise RuntimeError(f"{console} {script}: exit status {run.returncode}")
    return usage.ru_utime + usage.ru_stime


def module_seconds(build, workdir, ticks):
    """Processor time of the Bench.tick call, in a fresh interpreter as the
    console runs in a fresh process; and the simulated time it reached."""
    done = subprocess.run([sys.executable, __file__, "--build", str(build), "--module-run",
                           str(ticks)], cwd=workdir, check=True, capture_output=True, text=True)
    seconds, shown = done.stdout.split("\n")[:2]
    return float(seconds), shown


def build_train(bench):
    bench.edit1("7")
    bench.load(VEHICLES / "ElectricLoco.chk")
    for _ in range(30):
        bench.load(VEHICLES / "Coach.chk")
    bench.start()
    bench.press("AI")


def instructions(command, workdir):
    """Instructions callgrind counts for command."""
    out = pathlib.Path(workdir) / "callgrind.out"
    done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command,
                          cwd=workdir, capture_output=True, text=True,
                          env=dict(os.environ, PYTHONHASHSEED="0"))
    for line in done.stderr.splitlines():
        if "refs:" in line:
            return int(line.split("refs:")[1].replace(",", ""))
    raise RuntimeError(done.stderr)


def count_instructions(console, build):
    """Instructions a tick, console and module, as callgrind counts them."""
    per_tick = {}
    with tempfile.TemporaryDirectory() as scratch:
        for side in ("console", "module"):
            counts = []
            for ticks in (CALLGRIND_TICKS, 0):
                if side == "console":
                    script = pathlib.Path(scratch) / "run.txt"
                    script.write_text("\n".join(train_lines() + [f"tick {ticks}"]) + "\n")
                    command = [console, str(script)]
                else:
                    command = [sys.executable, __file__, "--build", str(build),
                               "--module-run", str(ticks)]
                counts.append(instructions(command, scratch))
            per_tick[side] = (counts[0] - counts[1]) / CALLGRIND_TICKS
    return per_tick


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--ticks", type=int, default=180000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions under callgrind instead of timing")
    parser.add_argument("--module-run", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    sys.path.insert(0, str(build / "python"))
    console = str(build / "bin" / "tormola-console")
    if args.module_run is not None:
        # One run of the module: the time of its ticks, and where they went.
        import tormola

        # The run's events (wheel slip, the fuse) are not shown by either side.
        with tormola.Bench(".", on_message=lambda kind, text: None) as bench:
            build_train(bench)
            begin = time.process_time()
            bench.tick(args.module_run)
            seconds = time.process_time() - begin
            print(f"{seconds!r}\n{bench.show('lczas')}")
        return 0
    if args.instructions:
        per_tick = count_instructions(console, build)
        ratio = per_tick["module"] / per_tick["console"]
        print(f"31 vehicles, {CALLGRIND_TICKS} ticks, instructions a tick (callgrind):")
        print(f"  tormola-console  {per_tick['console']:9.0f}")
        print(f"  Bench.tick       {per_tick['module']:9.0f}")
        print(f"  Bench.tick / console = {ratio:.3f} (limit {1 + LIMIT:.2f})")
        return 0 if ratio <= 1 + LIMIT else 1

    console_runs, module_runs = [], []
    with tempfile.TemporaryDirectory() as scratch:
        for _ in range(args.rounds):
            whole = console_seconds(console, scratch, args.ticks)
            setup = console_seconds(console, scratch, 0)
            console_runs.append(whole - setup)
            seconds, shown = module_seconds(build, scratch, args.ticks)
            module_runs.append(seconds)
    best_console, best_module = min(console_runs), min(module_runs)
    ratio = best_module / best_console
    print(f"31 vehicles, {args.ticks} ticks (simulated time {shown.strip()}), "
          f"fastest of {args.rounds}:")
    print(f"  tormola-console  {best_console:7.3f} s   "
          f"({best_console / args.ticks * 1e6:.2f} us a tick)")
    print(f"  Bench.tick       {best_module:7.3f} s   "
          f"({best_module / args.ticks * 1e6:.2f} us a tick)")
    print(f"  Bench.tick / console = {ratio:.3f} (limit {1 + LIMIT:.2f})")
    return 0 if ratio <= 1 + LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
