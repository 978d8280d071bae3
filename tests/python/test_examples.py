"""The Python examples run headless and write their figures."""
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TORMOLA_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
EXAMPLES = SOURCE / "examples" / "python"


def png_size(path):
    """Width and height of a PNG file; None when it is no PNG."""
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class Examples(unittest.TestCase):
    CASES = [
        ("automatic_run.py", [], "standing at"),
        ("sweep_coaches.py", ["--jobs", "4"], "     30  "),
    ]

    def test_each_example_writes_its_figure(self):
        for script, arguments, printed in self.CASES:
            with self.subTest(script), tempfile.TemporaryDirectory() as scratch:
                out = pathlib.Path(scratch) / "figure.png"
                env = dict(os.environ, MPLBACKEND="Agg")
                env.pop("DISPLAY", None)
                done = subprocess.run(
                    [sys.executable, str(EXAMPLES / script), "--out", str(out)] + arguments,
                    cwd=scratch, env=env, capture_output=True, text=True, timeout=600)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(printed, done.stdout)
                self.assertEqual(png_size(out), (900, 650))
                # The runs keep their logs out of the directory they start in.
                self.assertEqual([p.name for p in pathlib.Path(scratch).iterdir()], ["figure.png"])


if __name__ == "__main__":
    unittest.main()
