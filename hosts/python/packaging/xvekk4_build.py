"""The build backend (PEP 517) of the Python package xvekk4.

The extension is part of the project's CMake build, so the wheel is made from it: the
backend builds the targets of the package in a CMake build tree, installs the install
component "python-wheel" into a staging directory and packs that. The component holds
the package (extension, Python code, type stubs) and the two shared libraries the
extension links; the libraries go to the prefix's lib directory (the wheel's data),
which the extension's run path $ORIGIN/../../.. names from
lib/python3.X/site-packages/xvekk4 in a virtual environment and a user's site alike.

The build tree is build/python-wheel in the source tree, or XVEKK4_BUILD_DIR when set
to an existing configured tree (which is then built, not configured again).
CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs (4 by default).
"""

import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import tempfile
import tomllib
import zipfile

_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
_NAME = "xvekk4"
_COMPONENT = "python-wheel"
_TARGETS = ["_xvekk4", "xvekk4_stubs"]


def _version():
    """The project's version, as CMakeLists.txt declares it."""
    with open(os.path.join(_ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"^project\(\w+\s+VERSION\s+([0-9.]+)", cmake.read(), re.M)
    if not found:
        raise RuntimeError("no project version in CMakeLists.txt")
    return found.group(1)


def _metadata():
    with open(os.path.join(_ROOT, "pyproject.toml"), "rb") as toml:
        project = tomllib.load(toml)["project"]
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {_version()}",
             f"Summary: {project['description']}",
             f"Requires-Python: {project['requires-python']}"]
    lines += [f"Classifier: {classifier}" for classifier in project.get("classifiers", [])]
    with open(os.path.join(_ROOT, project["readme"]), encoding="utf-8") as readme:
        description = readme.read()
    lines.append("Description-Content-Type: text/markdown")
    return "\n".join(lines) + "\n\n" + description


def _tag():
    """The wheel's tag for the interpreter that runs the build: cp311-cp311-linux_x86_64."""
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return f"{interpreter}-{interpreter}{sys.abiflags}-{platform}"


def _dist_info():
    return f"{_NAME}-{_version()}.dist-info"


def _write_dist_info(directory):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "METADATA"), "w", encoding="utf-8") as metadata:
        metadata.write(_metadata())
    with open(os.path.join(directory, "WHEEL"), "w", encoding="utf-8") as wheel:
        wheel.write(f"Wheel-Version: 1.0\nGenerator: xvekk4_build\nRoot-Is-Purelib: false\n"
                    f"Tag: {_tag()}\n")
    with open(os.path.join(directory, "top_level.txt"), "w", encoding="utf-8") as top:
        top.write(_NAME + "\n")


def _run(command):
    print("xvekk4_build:", " ".join(command), file=sys.stderr)
    subprocess.run(command, check=True, stdout=sys.stderr)


def _build_tree():
    """The configured and built CMake tree."""
    given = os.environ.get("XVEKK4_BUILD_DIR")
    if given:
        tree = os.path.abspath(given)
        if not os.path.isfile(os.path.join(tree, "CMakeCache.txt")):
            raise RuntimeError(f"XVEKK4_BUILD_DIR={given} is no configured CMake build tree")
    else:
        tree = os.path.join(_ROOT, "build", "python-wheel")
        _run(["cmake", "-S", _ROOT, "-B", tree, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
              "-DK4_BUILD_TESTS=OFF", "-DK4_BUILD_BENCH=OFF",
              f"-DPython_EXECUTABLE={sys.executable}"])
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    _run(["cmake", "--build", tree, "--parallel", jobs, "--target", *_TARGETS])
    return tree


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _pack(wheel_path, staging, dist_info_dir):
    """The wheel: staging/package at its root, staging/data as its data, the dist-info."""
    data_dir = f"{_NAME}-{_version()}.data/data"
    entries = []
    for source, prefix in ((os.path.join(staging, "package"), ""),
                           (os.path.join(staging, "data"), data_dir + "/"),
                           (dist_info_dir, _dist_info() + "/")):
        for folder, _, files in sorted(os.walk(source)):
            for file in sorted(files):
                path = os.path.join(folder, file)
                # A library's links become copies: a wheel holds no links.
                with open(path, "rb") as content:
                    entries.append((prefix + os.path.relpath(path, source), content.read()))
    record = [_record_line(name, data) for name, data in entries]
    record.append(f"{_dist_info()}/RECORD,,")
    with zipfile.ZipFile(wheel_path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith(".so") or ".so." in name
                                  else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
        wheel.writestr(f"{_dist_info()}/RECORD", "\n".join(record) + "\n")


# ---- PEP 517 hooks.

def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    _write_dist_info(os.path.join(metadata_directory, _dist_info()))
    return _dist_info()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    tree = _build_tree()
    with tempfile.TemporaryDirectory() as staging:
        _run(["cmake", "--install", tree, "--component", _COMPONENT, "--prefix", staging])
        if not os.path.isdir(os.path.join(staging, "package", _NAME)):
            raise RuntimeError(f"the build tree {tree} installed no package {_NAME}")
        dist_info_dir = os.path.join(staging, "dist-info")
        _write_dist_info(dist_info_dir)
        name = f"{_NAME}-{_version()}-{_tag()}.whl"
        _pack(os.path.join(wheel_directory, name), staging, dist_info_dir)
    return name
