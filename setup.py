"""The Python module `tormola`, for `pip install .`.

The module is the bench's own CMake target: this configures the project
without the window, the tests and the benchmarks, for the interpreter that
runs pip, builds the target `tormola_python` and puts the module it makes
into the wheel. Nothing is downloaded: CMake, pybind11 and NumPy are
Debian's (install with `pip install --no-build-isolation .`).
CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    """The version of the CMake project, so the wheel and the bench agree."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(Tormola VERSION ([0-9.]+)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the module with CMake instead of compiling sources itself."""

    def build_extension(self, ext):
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build_dir),
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
             f"-DPython_EXECUTABLE={sys.executable}",
             "-DTORMOLA_PYTHON=ON", "-DTORMOLA_WINDOW=OFF",
             "-DTORMOLA_TESTS=OFF", "-DTORMOLA_BENCHMARKS=OFF"],
            check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 2))
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", "tormola_python", "-j", jobs],
            check=True)
        built = sorted((build_dir / "python").glob("tormola*.so"))
        if not built:
            raise RuntimeError(
                "CMake built no module: Python's headers, NumPy and pybind11 are needed "
                "(scripts/install-deps installs them)")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


# setuptools writes its metadata there before it builds anything.
(ROOT / "build-python").mkdir(exist_ok=True)

setup(
    name="tormola",
    version=project_version(),
    description="A test bench for a physical model of railway vehicles, driven from Python",
    python_requires=">=3.9",
    install_requires=["numpy"],
    ext_modules=[Extension("tormola", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' scratch folders away from the CMake build folder `build`.
    options={"build": {"build_base": "build-python"},
             "egg_info": {"egg_base": "build-python"}},
    zip_safe=False,
)
