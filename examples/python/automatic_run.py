#!/usr/bin/env python3
"""The automatic run of `make run`, from Python, as a figure.

The electric locomotive with three coaches (coupled with brake pipe and
control line) is handed to the automatic driver on the test track for 300 s,
as examples/scenarios/demo.txt does. The speed, the limit the driver obeys
and the force of every coupling are recorded tick by tick and drawn against
time; the figure is saved as PNG (Matplotlib's Agg backend, no display
needed).

    examples/python/automatic_run.py [--out automatic_run.png]

The module is found on PYTHONPATH, else in build/python of this checkout.
"""
import argparse
import pathlib
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
VEHICLES = ROOT / "examples" / "vehicles"
COACHES = 3
TICKS = 15000  # 300 s


def import_tormola():
    try:
        import tormola
    except ImportError:
        sys.path.insert(0, str(ROOT / "build" / "python"))
        import tormola
    return tormola


def run(tormola, workdir):
    """The run's recording and its in-train force report."""
    couplings = [f"{k}.Couplers[1].Force" for k in range(1, COACHES + 1)]
    with tormola.Bench(workdir) as bench:
        bench.edit1("7")
        bench.load(VEHICLES / "ElectricLoco.chk")
        for _ in range(COACHES):
            bench.load(VEHICLES / "Coach.chk")
        bench.start()
        bench.press("AI")
        recording = bench.record(["0.SpeedKmh", "driver.VelDesired", "0.X"] + couplings)
        bench.tick(TICKS)
        forces = bench.forces()
    return recording.arrays(), couplings, forces


def draw(samples, couplings, out):
    time = samples["time"]
    figure, (speed, force) = plt.subplots(2, 1, sharex=True, figsize=(9, 6.5))
    speed.plot(time, samples["0.SpeedKmh"], label="speed of the locomotive")
    speed.plot(time, samples["driver.VelDesired"], "--", label="limit the driver obeys")
    speed.set_ylabel("km/h")
    speed.set_title("Automatic run: locomotive and %d coaches on the test track" % COACHES)
    speed.legend(loc="upper left")
    speed.grid(alpha=0.3)
    for k, name in enumerate(couplings, start=1):
        force.plot(time, samples[name] / 1000, linewidth=0.8,
                   label="coupling %d (vehicles %d-%d)" % (k, k - 1, k))
    force.axhline(0, color="black", linewidth=0.5)
    force.set_ylabel("coupler force [kN]\n(> 0 pulls, < 0 pushes)")
    force.set_xlabel("simulated time [s]")
    force.legend(loc="upper right", fontsize="small")
    force.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(out, dpi=100)
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="automatic_run.png", help="the PNG to write")
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    tormola = import_tormola()
    with tempfile.TemporaryDirectory() as workdir:
        samples, couplings, forces = run(tormola, workdir)
    draw(samples, couplings, out)
    print("standing at %.1f m after %.0f s" % (samples["0.X"][-1], samples["time"][-1]))
    for row in forces:
        print("coupling %d: peak tension %6.1f kN at %6.1f s, peak compression %6.1f kN at %6.1f s"
              % (row["coupling"], row["peak_tension"], row["peak_tension_time"],
                 row["peak_compression"], row["peak_compression_time"]))
    print("figure:", out)


if __name__ == "__main__":
    main()
