"""The build backend `pip install .` runs: CMake builds the module, and the wheel is put
together here with nothing but the standard library, so that the build needs no package from
an index and pip's isolated build works without a network. CMake and the compiler come from the
system (Debian: cmake, g++, pybind11-dev, python3-dev, and libicu-dev for the standards mode).

Settings, as pip install . --config-settings NAME=VALUE: build-dir (default build-pip, in the
source tree), jobs (default the CPU count).
"""
import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import zipfile

NAME = "idnlist"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as cmake:
        return re.search(r"project\(idnlist VERSION ([0-9.]+)", cmake.read()).group(1)


def _tag():
    python = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{python}-{platform}"


def _metadata(version):
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {version}\n"
            "Summary: Convert lists of internationalised domain names to and from ACE form\n"
            "Requires-Python: >=3.9\n")


def _build(settings):
    build = os.path.join(SOURCE, settings.get("build-dir", "build-pip"))
    jobs = settings.get("jobs", str(os.cpu_count() or 1))
    subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DIDN_PYTHON=ON", "-DIDN_TESTS=OFF", "-DIDN_BENCH=OFF", "-DIDN_GUI=OFF",
                    f"-DPython_EXECUTABLE={sys.executable}"],
                   check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", build, "--target", "idnlist_python", "-j", jobs],
                   check=True, stdout=sys.stderr)
    return os.path.join(build, "python", NAME)


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}\n"


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    package = _build(config_settings or {})
    version = _version()
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    files = {f"{NAME}/__init__.py": os.path.join(package, "__init__.py"),
             f"{NAME}/_idnlist{suffix}": os.path.join(package, f"_idnlist{suffix}")}
    info = f"{NAME}-{version}.dist-info"
    generated = {
        f"{info}/METADATA": _metadata(version),
        f"{info}/WHEEL": f"Wheel-Version: 1.0\nGenerator: idnlist build_backend\n"
                         f"Root-Is-Purelib: false\nTag: {_tag()}\n",
        f"{info}/top_level.txt": f"{NAME}\n",
    }
    wheel = f"{NAME}-{version}-{_tag()}.whl"
    record = ""
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), "w", zipfile.ZIP_DEFLATED) as out:
        for path, source in files.items():
            with open(source, "rb") as each:
                data = each.read()
            out.writestr(zipfile.ZipInfo(path, (2026, 1, 1, 0, 0, 0)), data)
            record += _record_line(path, data)
        for path, text in generated.items():
            out.writestr(path, text)
            record += _record_line(path, text.encode())
        out.writestr(f"{info}/RECORD", record + f"{info}/RECORD,,\n")
    return wheel
