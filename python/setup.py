"""Builds jkspecies._core, the extension, from the C++ core of the source tree
this folder belongs to: the public headers include/jkspecies/jkspecies.h and
include/jkspecies/result_fields.h (the machine-readable columns), and the
sources of the core, src/estimation/ (the computation) and src/base/, with the
glue in python/src/.

The extension takes the core's floating-point rules from
cmake/compile_rules.cmake, their one home, and puts them after every flag that
Python or the environment (CFLAGS) gives, so that they hold whatever those say.
With JKSPECIES_WARNINGS_AS_ERRORS=ON (as CI sets it) the project's warnings
are errors here too.

The build reads the tree around this folder, which no source distribution
holds: build the wheel, or install, from the tree itself.
"""

from __future__ import annotations

import os
import re
import sysconfig
from pathlib import Path

import pybind11
from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def _source_file(relative: str) -> Path:
    """A file of the source tree, or a clear stop where the tree is not there."""
    path = ROOT / relative
    if not path.is_file():
        raise SystemExit(
            f"jkspecies: {path} is missing: the package builds from the jkspecies source "
            "tree, with python/ inside it"
        )
    return path


def _version() -> str:
    """The project's version, from the project() command of CMakeLists.txt."""
    text = _source_file("CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*jkspecies\s+VERSION\s+([0-9][0-9.]*)", text)
    if found is None:
        raise SystemExit("jkspecies: no project(jkspecies VERSION ...) in CMakeLists.txt")
    return found.group(1)


def _cmake_list(name: str) -> list[str]:
    """The values of set(NAME ...) in cmake/compile_rules.cmake."""
    text = _source_file("cmake/compile_rules.cmake").read_text(encoding="utf-8")
    found = re.search(r"^\s*set\(\s*" + re.escape(name) + r"\s+([^)]*)\)", text, re.MULTILINE)
    if found is None or not found.group(1).split():
        raise SystemExit(f"jkspecies: no set({name} ...) in cmake/compile_rules.cmake")
    return found.group(1).split()


def _relative(path: Path) -> str:
    """The path from this folder, as setuptools takes sources."""
    return os.path.relpath(path, HERE)


def _sources() -> list[str]:
    """The core's sources and the glue's."""
    core = sorted((ROOT / "src" / "estimation").glob("*.cpp")) + sorted(
        (ROOT / "src" / "base").glob("*.cpp")
    )
    if not core:
        _source_file("src/estimation")
    glue = sorted((HERE / "src").glob("*.cpp"))
    return [_relative(path) for path in core + glue]


def _warning_options() -> list[str]:
    """The project's warnings as errors, where JKSPECIES_WARNINGS_AS_ERRORS asks."""
    if os.environ.get("JKSPECIES_WARNINGS_AS_ERRORS", "").upper() not in ("ON", "1", "TRUE", "YES"):
        return []
    # The headers of Python and pybind11 are not this project's to warn about.
    system = [pybind11.get_include(), sysconfig.get_paths()["include"]]
    return [option for path in system for option in ("-isystem", path)] + _cmake_list(
        "JKSPECIES_WARNINGS"
    ) + ["-Werror"]


_FLOATING_POINT_RULES = _cmake_list("JKSPECIES_FLOATING_POINT_RULES")

extension = Pybind11Extension(
    "jkspecies._core",
    _sources(),
    include_dirs=[_relative(ROOT / "include"), _relative(ROOT / "src"), "src"],
    cxx_std=20,
    # Last on the command line, after Python's flags and CFLAGS; the link
    # takes them too, as it compiles under link-time optimisation.
    extra_compile_args=_warning_options() + _FLOATING_POINT_RULES,
    extra_link_args=_FLOATING_POINT_RULES,
    # The core works out the finite-sample coefficients exactly with GMP and
    # rounds them with MPFR (Debian: libgmp-dev, libmpfr-dev).
    libraries=["mpfr", "gmp"],
)

ParallelCompile("JKSPECIES_BUILD_JOBS").install()

setup(
    version=_version(),
    packages=["jkspecies"],
    package_data={"jkspecies": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
)
