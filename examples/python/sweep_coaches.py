#!/usr/bin/env python3
"""The automatic run for 2 to 30 coaches: where the train stops, and how hard
its couplings pull and push.

Each train (the electric locomotive and N coaches, coupled with brake pipe
and control line) is handed to the automatic driver on the test track and
runs until it stands beyond 3000 m, where the track announces the stop for
3600 m (at most MAX_SECONDS of simulated time); its wheel slips and fuse
trips are counted from the bench's event list. The trains run in parallel
in a pool of processes, which use every core, each in a directory of its
own for its logs. One figure shows the stop position and the largest peak tension and
compression of any coupling against the number of coaches.

    examples/python/sweep_coaches.py [--out sweep_coaches.png] [--jobs N]
                                     [--coaches FIRST LAST]

The module is found on PYTHONPATH, else in build/python of this checkout.
"""
import argparse
import concurrent.futures
import multiprocessing
import os
import pathlib
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
VEHICLES = ROOT / "examples" / "vehicles"
MAX_SECONDS = 2400
STEP_TICKS = 250  # 5 s between looks at the train


def import_tormola():
    try:
        import tormola
    except ImportError:
        sys.path.insert(0, str(ROOT / "build" / "python"))
        import tormola
    return tormola


def run_train(coaches):
    """Stop position [m], time [s], peak tension and compression [kN], and
    the counts of the run's events by kind."""
    tormola = import_tormola()
    # What the bench says goes to a list rather than to warnings: a long
    # train slips and trips its fuse again and again, and the events are
    # counted below.
    said = []
    with tempfile.TemporaryDirectory() as workdir, \
            tormola.Bench(workdir, on_message=lambda kind, text: said.append((kind, text))) as bench:
        bench.edit1("7")
        bench.load(VEHICLES / "ElectricLoco.chk")
        for _ in range(coaches):
            bench.load(VEHICLES / "Coach.chk")
        bench.start()
        bench.press("AI")
        ticks = 0
        while ticks * 0.02 < MAX_SECONDS:
            bench.tick(STEP_TICKS)
            ticks += STEP_TICKS
            if bench.get("0.X") > 3000 and bench.get("0.SpeedKmh") < 0.01:
                break
        forces = bench.forces()
        kinds = [event.kind for event in bench.events()]
        return {
            "coaches": coaches,
            "stop": bench.get("0.X"),
            "time": bench.get("SimTime"),
            "tension": forces["peak_tension"].max(),
            "tension_coupling": int(forces["coupling"][forces["peak_tension"].argmax()]),
            "compression": forces["peak_compression"].max(),
            "compression_coupling": int(forces["coupling"][forces["peak_compression"].argmax()]),
            "slips": kinds.count("wheel slip"),
            "fuse": kinds.count("fuse tripped"),
            "messages": [text for kind, text in said if kind != "event"],
        }


def draw(results, out):
    coaches = [r["coaches"] for r in results]
    figure, (stop, force) = plt.subplots(2, 1, sharex=True, figsize=(9, 6.5))
    stop.plot(coaches, [r["stop"] for r in results], "o-")
    stop.axhline(3600, color="grey", linestyle=":", label="stop announced for 3600 m")
    stop.set_ylabel("stop position of the locomotive [m]")
    stop.set_title("Automatic run on the test track, locomotive and %d to %d coaches"
                   % (coaches[0], coaches[-1]))
    stop.legend(loc="best")
    stop.grid(alpha=0.3)
    force.plot(coaches, [r["tension"] for r in results], "o-", label="peak tension")
    force.plot(coaches, [r["compression"] for r in results], "s-", label="peak compression")
    force.set_ylabel("largest of any coupling [kN]")
    force.set_xlabel("coaches")
    force.legend(loc="best")
    force.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(out, dpi=100)
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="sweep_coaches.png", help="the PNG to write")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1),
                        help="processes running trains at once")
    parser.add_argument("--coaches", type=int, nargs=2, default=(2, 30),
                        metavar=("FIRST", "LAST"))
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    trains = range(args.coaches[0], args.coaches[1] + 1)
    # Fresh processes: each imports the module and opens its own bench.
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(args.jobs, mp_context=context) as pool:
        results = list(pool.map(run_train, trains))
    draw(results, out)
    print("coaches  stop [m]  time [s]  peak tension [kN] (coupling)  "
          "peak compression [kN] (coupling)  slips  fuse trips")
    for r in results:
        print("%7d  %8.1f  %8.0f  %22.1f (%2d)  %26.1f (%2d)  %5d  %10d"
              % (r["coaches"], r["stop"], r["time"], r["tension"], r["tension_coupling"],
                 r["compression"], r["compression_coupling"], r["slips"], r["fuse"]))
        for text in r["messages"]:
            print("         %d coaches: %s" % (r["coaches"], text))
    print("figure:", out)


if __name__ == "__main__":
    main()
