"""`pip install .` of the source tree into a fresh virtual environment, offline and
without the system's site packages: the package imports and works there with its
distribution metadata and version, a type checker reads its stubs, and uninstalling
leaves nothing of it behind.

    pip_install_test.py SOURCE_DIR BUILD_DIR

BUILD_DIR is the configured CMake tree the wheel is built from. K4_PYTHON_PRELOAD is
what the interpreter preloads to import a sanitizer build's extension.
"""

import importlib.util
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE, BUILD = (os.path.abspath(path) for path in sys.argv[1:3])

USE_IN_THE_ENVIRONMENT = textwrap.dedent("""\
    import importlib.metadata
    import os
    import sys
    import tempfile
    import xvekk4
    assert sys.prefix != sys.base_prefix, "not in the virtual environment"
    assert not any(path.endswith("dist-packages") for path in sys.path), sys.path
    assert xvekk4.__file__.startswith(sys.prefix), xvekk4.__file__
    assert xvekk4.__version__ == importlib.metadata.version("xvekk4") == "1.0.1.3"
    with tempfile.TemporaryDirectory() as ports:
        os.environ["VEKK4_PORTS"] = ports
        with xvekk4.Simulator(port=1) as camera, xvekk4.Control() as cam:
            cam.ComPort = 1
            cam.BlackLevel = 99
            assert camera.setting("SU") == 99
    print("works")
""")

TYPED_USE = textwrap.dedent("""\
    import pathlib
    import xvekk4
    cam = xvekk4.Control()
    reveal_type(cam.GetMinMaxBlackLevel())
    reveal_type(cam.BlackLevel)
    reveal_type(cam.GetCameraID())
    cam.WriteAllToFile(pathlib.Path("settings.cam"))
    cam.BlackLevel = "bright"
""")


def environment(**extra):
    """The test's environment without PYTHONPATH, with the sanitizer preload if any."""
    variables = {name: value for name, value in os.environ.items()
                 if name not in ("PYTHONPATH", "PYTHONHOME")}
    preload = os.environ.get("K4_PYTHON_PRELOAD")
    if preload:
        variables["LD_PRELOAD"] = preload
    variables.update(extra)
    return variables


def make_environment_with_xvekk4(folder):
    """A virtual environment in `folder` with xvekk4 installed by pip; its interpreter and
    pip's outcome."""
    venv = os.path.join(folder, "venv")
    subprocess.run([sys.executable, "-m", "venv", venv], check=True)
    python = os.path.join(venv, "bin", "python")
    # pip itself runs uninstrumented, without the preload.
    pip_environment = environment(XVEKK4_BUILD_DIR=BUILD, PIP_NO_CACHE_DIR="1")
    pip_environment.pop("LD_PRELOAD", None)
    pip = subprocess.run(
        [python, "-m", "pip", "install", "--no-build-isolation", "--no-index", SOURCE],
        env=pip_environment, capture_output=True, text=True)
    return venv, python, pip


class PipInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        scratch = tempfile.TemporaryDirectory()
        cls.addClassCleanup(scratch.cleanup)
        cls.scratch = scratch.name
        cls.venv, cls.python, cls.pip = make_environment_with_xvekk4(cls.scratch)

    def setUp(self):
        self.assertEqual(self.pip.returncode, 0, self.pip.stdout + self.pip.stderr)

    def test_installed_package_works_in_the_environment(self):
        used = subprocess.run([self.python, "-c", USE_IN_THE_ENVIRONMENT], cwd=self.scratch,
                              env=environment(), capture_output=True, text=True)
        self.assertEqual((used.returncode, used.stdout), (0, "works\n"), used.stderr)

    @unittest.skipUnless(importlib.util.find_spec("mypy"), "mypy is not installed")
    def test_a_type_checker_reads_the_stubs(self):
        program = os.path.join(self.scratch, "typed_use.py")
        with open(program, "w", encoding="utf-8") as source:
            source.write(TYPED_USE)
        checked = subprocess.run(
            [sys.executable, "-m", "mypy", "--python-executable", self.python, "--no-incremental", program],
            cwd=self.scratch, env=environment(), capture_output=True, text=True)
        for expected in ('Revealed type is "tuple[builtins.int, builtins.int, builtins.int]"',
                         'Revealed type is "builtins.int"',
                         'Revealed type is "tuple[builtins.int, builtins.str]"',
                         "typed_use.py:8: error: Incompatible types in assignment"):
            self.assertIn(expected.lower(), checked.stdout.lower())  # Tuple or tuple
        self.assertNotIn("typed_use.py:7:", checked.stdout, "a Path is a file name")

    def test_uninstall_leaves_nothing_behind(self):
        with tempfile.TemporaryDirectory() as folder:
            venv, python, pip = make_environment_with_xvekk4(folder)
            self.assertEqual(pip.returncode, 0, pip.stdout + pip.stderr)
            subprocess.run([python, "-m", "pip", "uninstall", "-y", "xvekk4"], check=True,
                           env=environment(), capture_output=True)
            left = [os.path.join(root, name)
                    for root, folders, files in os.walk(venv)
                    for name in folders + files
                    if "xvekk4" in name.lower() or "VekK4" in name]
            self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
