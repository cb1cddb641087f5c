#!/usr/bin/env bash
# The Python package in python/, as a user installs it, against the program.
# "install": in a fresh virtual environment (--system-site-packages, for
# Debian's numpy, pandas and pybind11), `pip install --no-build-isolation` of
# the package with CFLAGS that ask for fused multiply-adds and fast math, then
# its pytest suite, comparing with PROGRAM: the core's floating-point rules
# must hold whatever the flags. "wheel": `python3 -m build --no-isolation`
# makes a source distribution, which carries the core's sources, and from it
# a wheel, which holds the package, its marker, its extension, LICENSE and
# the project's URL; each installs offline into a fresh environment of its
# own and passes the whole suite.
# Both build from a copy of the sources, so that the tree gets no build files.
# Usage: python_module.sh install|wheel PYTHON PROGRAM SOURCE_DIR
# Exits 77 where PYTHON lacks what the build or the tests need.
set -u
mode=$1 python=$2 program=$3 source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Debian package each module comes with.
for needed in pybind11:python3-pybind11 pytest:python3-pytest numpy:python3-numpy \
  setuptools:python3-setuptools wheel:python3-wheel ensurepip:python3-venv build:python3-build; do
  if ! "$python" -c "import ${needed%%:*}" 2> /dev/null; then
    echo "$python cannot import ${needed%%:*} (Debian package ${needed#*:}): skipped"
    exit 77
  fi
done

mkdir "$work/tree"
cp -r "$source/CMakeLists.txt" "$source/README.md" "$source/LICENSE" "$source/cmake" \
  "$source/include" "$source/src" "$source/python" "$source/examples" "$work/tree/"
rm -rf "$work/tree/python/build" "$work/tree/python/dist" "$work/tree/python/"*.egg-info \
  "$work/tree/python/LICENSE" "$work/tree/python/jkspecies/"*.so

# venv DIR: a fresh environment that sees Debian's packages.
venv() {
  "$python" -m venv --system-site-packages "$1" > "$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAIL: python3 -m venv"; exit 1; }
}

# run_tests VENV [PYTEST ARGUMENT]...: the suite, from a folder without the
# package's sources, so that the installed package is the one imported.
run_tests() {
  local environment=$1
  shift
  (cd "$work" && JKSPECIES_BINARY=$program JKSPECIES_SOURCE_DIR=$work/tree PYTHONDONTWRITEBYTECODE=1 \
    "$environment/bin/python" -m pytest -p no:cacheprovider -q -rs "$@")
}

case "$mode" in
  install)
    venv "$work/venv"
    # Contraction needs the FMA instructions, which the tests then run.
    flags="-O3 -ffp-contract=fast -ffast-math"
    if grep -qw fma /proc/cpuinfo 2> /dev/null; then
      flags="$flags -mfma"
    else
      echo "note: no FMA instructions here: the rounding tests cannot see contraction"
    fi
    echo "CFLAGS=$flags pip install --no-build-isolation $work/tree/python"
    CFLAGS=$flags "$work/venv/bin/python" -m pip install --no-build-isolation --no-index \
      "$work/tree/python" > "$work/log" 2>&1 ||
      { cat "$work/log"; echo "FAIL: pip install --no-build-isolation ./python"; exit 1; }
    run_tests "$work/venv" "$work/tree/python/tests"
    ;;
  wheel)
    "$python" -m build --no-isolation --outdir "$work/dist" "$work/tree/python" \
      > "$work/log" 2>&1 ||
      { cat "$work/log"; echo "FAIL: python3 -m build --no-isolation python"; exit 1; }
    wheels=("$work"/dist/jkspecies-*.whl)
    sdists=("$work"/dist/jkspecies-*.tar.gz)
    [ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || { echo "FAIL: no wheel: $(ls "$work/dist")"; exit 1; }
    [ ${#sdists[@]} -eq 1 ] && [ -f "${sdists[0]}" ] || { echo "FAIL: no sdist: $(ls "$work/dist")"; exit 1; }
    listing=$("$python" -m zipfile -l "${wheels[0]}")
    for member in jkspecies/__init__.py jkspecies/py.typed jkspecies/_core.pyi 'jkspecies/_core\..*\.so' \
      'jkspecies-.*\.dist-info/LICENSE'; do
      echo "$listing" | grep -q "^$member " || { echo "FAIL: the wheel lacks $member"; echo "$listing"; exit 1; }
    done
    metadata=$("$python" -c 'import sys, zipfile
wheel = zipfile.ZipFile(sys.argv[1])
print(wheel.read([n for n in wheel.namelist() if n.endswith(".dist-info/METADATA")][0]).decode())' "${wheels[0]}")
    for field in '^Project-URL: Homepage, https://' '^Author: ' '^License: MIT'; do
      echo "$metadata" | grep -q "$field" || { echo "FAIL: the wheel's metadata lacks $field"; echo "$metadata"; exit 1; }
    done
    contents=$(tar -tzf "${sdists[0]}")
    for member in LICENSE core/include/jkspecies/jkspecies.h core/include/jkspecies/result_fields.h \
      core/src/estimation/estimator.cpp core/src/base/available_cpus.cpp core/cmake/compile_rules.cmake \
      core/CMakeLists.txt src/module.cpp src/count_lines.h; do
      echo "$contents" | grep -q "^jkspecies-[^/]*/$member\$" ||
        { echo "FAIL: the sdist lacks $member"; echo "$contents"; exit 1; }
    done
    # The wheel, and the source distribution built where no tree is around
    # it, offline, each in its own environment.
    venv "$work/wheel-venv"
    "$work/wheel-venv/bin/python" -m pip install --no-index "${wheels[0]}" > "$work/log" 2>&1 ||
      { cat "$work/log"; echo "FAIL: pip install of the wheel"; exit 1; }
    run_tests "$work/wheel-venv" "$work/tree/python/tests" || { echo "FAIL: the wheel's tests"; exit 1; }
    mkdir "$work/elsewhere"
    cp "${sdists[0]}" "$work/elsewhere/"
    venv "$work/sdist-venv"
    (cd "$work/elsewhere" && "$work/sdist-venv/bin/python" -m pip install --no-build-isolation --no-index \
      "$work/elsewhere/$(basename "${sdists[0]}")") > "$work/log" 2>&1 ||
      { cat "$work/log"; echo "FAIL: pip install of the sdist"; exit 1; }
    run_tests "$work/sdist-venv" "$work/tree/python/tests" || { echo "FAIL: the sdist's tests"; exit 1; }
    echo "the sdist $(basename "${sdists[0]}") and the wheel $(basename "${wheels[0]}") install and give the program's values"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
