"""Builds jkspecies._core, the extension, from the C++ core: the public
headers include/jkspecies/ (the estimation, the machine-readable columns, the
checks of tables), and the sources of the core, src/estimation/
(the computation) and src/base/, with the glue in python/src/.

In the source tree the core is read from the tree around this folder. A
source distribution (``python3 -m build --sdist python``) carries its own
copy under core/ (the headers, those sources, CMakeLists.txt for the version,
cmake/compile_rules.cmake for the compile rules), so that it builds and
installs anywhere, as the R package's tarball does; and LICENSE, which the
wheel carries too, is the tree's, copied beside this file.

The extension takes the core's floating-point rules from
cmake/compile_rules.cmake, their one home, and puts them after every flag that
Python or the environment (CFLAGS) gives, so that they hold whatever those say.
With JKSPECIES_WARNINGS_AS_ERRORS=ON (as CI sets it) the project's warnings
are errors here too.
"""

from __future__ import annotations

import filecmp
import os
import re
import shutil
import sysconfig
from pathlib import Path

import pybind11
from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
TREE = HERE.parent
BUNDLED = HERE / "core"
# The core as a source distribution carries it, or the tree's.
ROOT = BUNDLED if (BUNDLED / "include" / "jkspecies" / "jkspecies.h").is_file() else TREE

# What the build takes from the core, as globs relative to it.
CORE_FILES = [
    "CMakeLists.txt",
    "cmake/compile_rules.cmake",
    "include/jkspecies/*.h",
    "src/base/*.h",
    "src/base/*.cpp",
    "src/estimation/*.h",
    "src/estimation/*.cpp",
]


def _source_file(relative: str) -> Path:
    """A file of the core, or a clear stop where it is not there."""
    path = ROOT / relative
    if not path.is_file():
        raise SystemExit(
            f"jkspecies: {path} is missing: the package builds from the jkspecies source "
            "tree, with python/ inside it, or from its source distribution"
        )
    return path


def _licence() -> None:
    """The tree's LICENSE beside this file, for the source distribution and
    the wheel to carry (a source distribution has its copy already)."""
    tree = TREE / "LICENSE"
    here = HERE / "LICENSE"
    if ROOT is TREE and tree.is_file() and not (here.is_file() and filecmp.cmp(tree, here, False)):
        shutil.copyfile(tree, here)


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


class _CoreSdist(sdist):
    """A source distribution that carries the core under core/, and none of
    the paths outside this folder that the extension's sources name."""

    def make_release_tree(self, base_dir: str, files: list[str]) -> None:
        inside = [name for name in files if not os.path.normpath(name).startswith("..")]
        super().make_release_tree(base_dir, inside)
        for pattern in CORE_FILES:
            matches = sorted(ROOT.glob(pattern))
            if not matches:
                raise SystemExit(f"jkspecies: nothing in {ROOT} matches {pattern}")
            for path in matches:
                target = Path(base_dir) / "core" / path.relative_to(ROOT)
                self.mkpath(str(target.parent))
                self.copy_file(str(path), str(target))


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
_licence()

setup(
    version=_version(),
    packages=["jkspecies"],
    package_data={"jkspecies": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext, "sdist": _CoreSdist},
)
