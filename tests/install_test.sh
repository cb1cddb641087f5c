#!/usr/bin/env bash
# What gets installed. "prefix": `cmake --install` into an empty prefix puts
# the program, its man page, its copyright file and its changelog there, and
# the library with its header and package configuration, and nothing else.
# "consumer": a CMake project of someone else's (tests/consumer) finds the
# installed library, builds a program and a shared object with it, and the
# program prints what `jkspecies --format=csv` does for the same data set.
# "debian": `cpack -G DEB` makes a package that holds the program's files
# under /usr, with the section, a maintainer, the dependencies
# dpkg-shlibdeps computes (neither libhwy1 nor libcsv3) and libhdf5's
# package, the README and examples the man page's EXAMPLES use, and a
# development package with the library's.
# "lintian": lintian finds no error and no warning in those packages.
# "reproducible": two packagings of one build, a second apart and without
# SOURCE_DATE_EPOCH, make the same bytes, dated at the last commit; under
# umask 077 the packed files and folders are the same too.
# The program's files: the binary, the man page, and in share/doc/jkspecies
# the copyright file, the changelog, README.md and examples/, each file of
# those two above 4 KiB compressed with gzip -9n as dh_compress does.
# Usage: install_test.sh prefix|consumer|debian|lintian|reproducible CMAKE CPACK BUILD_DIR SOURCE_DIR VERSION HARDENED
# HARDENED is ON when the program is linked as a position-independent
# executable with relro and now (Debian's hardening; not under the sanitizers).
set -u
mode=$1 cmake=$2 cpack=$3 build=$4 source=$5 version=$6 hardened=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# doc_name FILE: the name under share/doc/jkspecies of README.md or
# examples/NAME, with .gz where it is compressed.
doc_name() {
  if [ "$(stat -c %s "$source/$1")" -gt 4096 ]; then echo "$1.gz"; else echo "$1"; fi
}
kDocs=$(cd "$source" && for file in README.md examples/*; do doc_name "$file"; done)
kInstalled="./bin/jkspecies ./share/doc/jkspecies/changelog.gz ./share/doc/jkspecies/copyright \
./share/man/man1/jkspecies.1.gz $(for doc in $kDocs; do printf './share/doc/jkspecies/%s ' "$doc"; done)"
# The build's own settings: its configuration names a file of the package
# configuration, and a project that links the library takes its compiler and
# flags (the sanitizers' runtime, under the asan preset).
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
build_type=$(cache_value CMAKE_BUILD_TYPE | tr '[:upper:]' '[:lower:]')
kLibrary="./include/jkspecies/jkspecies.h ./include/jkspecies/table_advice.h \
./include/jkspecies/table_checks.h ./lib/cmake/jkspecies/FindGMP.cmake \
./lib/cmake/jkspecies/FindMPFR.cmake ./lib/cmake/jkspecies/jkspeciesConfig.cmake \
./lib/cmake/jkspecies/jkspeciesConfigVersion.cmake ./lib/cmake/jkspecies/jkspeciesTargets-${build_type:-noconfig}.cmake \
./lib/cmake/jkspecies/jkspeciesTargets.cmake ./lib/libjkspecies.a \
./share/doc/libjkspecies-dev/changelog.gz ./share/doc/libjkspecies-dev/copyright "

# check_tree ROOT [LIBRARY]: ROOT holds exactly the binary, the man page, the
# copyright file and the changelog, all good, and the files LIBRARY names.
check_tree() {
  local root=$1 library=${2:-}
  local files expected
  files=$(cd "$root" && find . -type f -o -type l | sort | tr '\n' ' ')
  expected=$(echo "$kInstalled$library" | tr ' ' '\n' | grep . | sort | tr '\n' ' ')
  [ "$files" = "$expected" ] || fail "installed files are: $files"
  local binary=$root/bin/jkspecies page=$root/share/man/man1/jkspecies.1.gz
  local doc=$root/share/doc/jkspecies
  [ -x "$binary" ] || fail "$binary is not executable"
  [ "$("$binary" --version | head -n 1)" = "jkspecies $version" ] ||
    fail "the installed --version says '$("$binary" --version | head -n 1)'"
  "$binary" < "$source/examples/worked_examples.txt" | cmp -s - "$source/examples/worked_examples.out" ||
    fail "the installed program does not print examples/worked_examples.out"
  check_binary "$binary"
  zcat "$page" | cmp -s - "$build/man/jkspecies.1" || fail "$page is not the built man page"
  # Debian wants the best compression and no name or time stamp in the header.
  gzip -9 -n -c "$build/man/jkspecies.1" | cmp -s - "$page" || fail "$page is not gzip -9n"
  gzip -9 -n -c "$source/packaging/changelog" | cmp -s - "$doc/changelog.gz" ||
    fail "$doc/changelog.gz is not packaging/changelog, gzip -9n"
  # The newest entry is the version installed.
  case "$(head -n 1 "$source/packaging/changelog")" in
    "jkspecies ($version) "*) ;;
    *) fail "packaging/changelog begins: $(head -n 1 "$source/packaging/changelog")" ;;
  esac
  check_copyright "$doc/copyright"
  local file
  for file in README.md $(cd "$source" && echo examples/*); do
    if [ "$(doc_name "$file")" = "$file.gz" ]; then
      gzip -9 -n -c "$source/$file" | cmp -s - "$doc/$file.gz" || fail "$doc/$file.gz is not $file, gzip -9n"
    else
      cmp -s "$source/$file" "$doc/$file" || fail "$doc/$file is not $file"
    fi
  done
}

# check_copyright FILE: the machine-readable copyright file that carries
# LICENSE: its copyright line, and its terms as the text of License: Expat;
# then Highway's licence, for the code compiled from its headers.
check_copyright() {
  local copyright=$1
  local holders terms expected
  holders=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
  terms=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /')
  expected="Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: jkspecies

Files: *
Copyright: $holders
License: Expat
$terms"
  [ -n "$holders" ] && [ "$(head -n "$(echo "$expected" | wc -l)" "$copyright")" = "$expected" ] ||
    fail "$copyright does not carry LICENSE: $(diff <(echo "$expected") "$copyright")"
  grep -q '^License: Expat and Apache-2.0$' "$copyright" &&
    grep -q 'Google LLC' "$copyright" &&
    grep -q '/usr/share/common-licenses/Apache-2.0' "$copyright" ||
    fail "$copyright does not name Highway's licence"
}

# check_binary FILE: no .comment section, libhdf5 not among the libraries
# it needs (it is loaded when a BIOM 2.1 file is read), and with the
# hardening flags a position-independent executable whose relocations are
# bound at start-up.
check_binary() {
  local binary=$1
  command -v readelf > /dev/null || return 0
  ! readelf -S "$binary" | grep -q '\.comment' || fail "$binary has a .comment section"
  ! readelf -d "$binary" | grep NEEDED | grep -q hdf5 || fail "$binary is linked with libhdf5"
  if [ "$hardened" = ON ]; then
    readelf -h "$binary" | grep -q 'Type: *DYN' || fail "$binary is not position-independent"
    readelf -d "$binary" | grep -q 'FLAGS.*BIND_NOW' || fail "$binary is not bound at start-up"
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$binary has no read-only relocations"
  fi
}

# make_package: the .deb files cpack makes, the program's in $package and the
# library's in $devpackage; exits 77 without the tools.
make_package() {
  for tool in dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" > /dev/null; then
      echo "$tool is not installed"
      exit 77
    fi
  done
  (cd "$build" && "$cpack" -G DEB -B "$work/package") > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "cpack -G DEB failed"; }
  package=$work/package/jkspecies_${version}_$(dpkg --print-architecture).deb
  devpackage=$work/package/libjkspecies-dev_${version}_$(dpkg --print-architecture).deb
  for made in "$package" "$devpackage"; do
    if [ ! -f "$made" ]; then
      fail "no $(basename "$made"); cpack made: $(ls "$work/package")"
      exit 1
    fi
  done
}

# same_numbers A B: the two lines hold the same numbers, as doubles.
same_numbers() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " ")
    if (n != m) exit 1
    for (i = 1; i <= n; i++) if (x[i] != y[i] && x[i] + 0 != y[i] + 0) exit 1
  }'
}

# columns NAME...: the cells of the named columns of each row of the CSV on
# standard input (none of them quoted), found by the header's names.
columns() {
  awk -F, -v names="$*" 'NR == 1 { for (i = 1; i <= NF; i++) at[$i] = i; next }
    { n = split(names, name, " "); line = ""
      for (i = 1; i <= n; i++) line = line (i > 1 ? " " : "") $(at[name[i]])
      print line }'
}

case "$mode" in
  prefix)
    "$cmake" --install "$build" --prefix "$work/prefix" > "$work/log" 2>&1 ||
      { cat "$work/log"; fail "cmake --install failed"; }
    check_tree "$work/prefix" "$kLibrary"
    ;;
  consumer)
    "$cmake" --install "$build" --prefix "$work/prefix" > "$work/log" 2>&1 ||
      { cat "$work/log"; fail "cmake --install failed"; exit 1; }
    "$cmake" -S "$source/tests/consumer" -B "$work/consumer" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER="$(cache_value CMAKE_CXX_COMPILER)" \
      -DCMAKE_CXX_FLAGS="$(cache_value CMAKE_CXX_FLAGS)" \
      -DCMAKE_PREFIX_PATH="$work/prefix" > "$work/log" 2>&1 &&
      "$cmake" --build "$work/consumer" >> "$work/log" 2>&1 ||
      { cat "$work/log"; fail "the consumer project does not build"; exit 1; }
    [ -f "$work/consumer/libestimate_module.so" ] || fail "no shared object linking the core"
    nm -D --defined-only "$work/consumer/libestimate_module.so" | grep -q ' estimateOfOne$' ||
      fail "the shared object does not export its function"
    printed=$("$work/consumer/print_estimate") || fail "the consumer program fails"
    # What the program says of the same data set: status, selected order,
    # estimate, se, lower, upper; then each order's estimate and p.
    summary=$(printf 'SAMPLE\n31 5\n20 5 3 2 1\n' | "$build/jkspecies" --format=csv |
      columns status selected_order estimate se lower upper)
    orders=$(printf 'SAMPLE\n31 5\n20 5 3 2 1\n' | "$build/jkspecies" --format=csv --orders |
      columns order estimate p)
    [ "$(echo "$printed" | wc -l)" = 6 ] || fail "the consumer printed: $printed"
    same_numbers "$(echo "$printed" | head -n 1)" "$summary" ||
      fail "the library gives '$(echo "$printed" | head -n 1)', the program '$summary'"
    # The CSV shows P at most 1; the library gives it as computed.
    paste -d '|' <(echo "$printed" | tail -n +2 | awk '{ if ($3 > 1) $3 = 1; print }') \
      <(echo "$orders") | while IFS='|' read -r a b; do
      same_numbers "$a" "$b" || { echo "FAIL: order row '$a' against '$b'"; exit 1; }
    done || fail "an order's row differs"
    ;;
  debian)
    make_package
    listing=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
    [ "$listing" = "$(echo "$kInstalled" | tr ' ' '\n' | grep . | sed 's|^\./|./usr/|' | sort | tr '\n' ' ')" ] ||
      fail "the package holds: $listing"
    field() { dpkg-deb -f "$package" "$1"; }
    [ "$(field Package)" = jkspecies ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
    [ "$(field Section)" = math ] || fail "Section: $(field Section)"
    [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
      fail "Maintainer: '$(field Maintainer)'"
    # No dependency of the binary's is written by hand, so those in Depends
    # were computed from it: it links the C and C++ libraries.
    ! grep -q CPACK_DEBIAN_PACKAGE_DEPENDS "$build/CPackConfig.cmake" ||
      fail "CPackConfig.cmake sets CPACK_DEBIAN_PACKAGE_DEPENDS by hand"
    depends=$(field Depends)
    [[ "$depends" =~ (^|, )libc6\ \(\>=\ [0-9.]+\) ]] || fail "Depends: '$depends'"
    [[ "$depends" =~ (^|, )libstdc\+\+6\ \(\>=\ [0-9.]+\) ]] || fail "Depends: '$depends'"
    # Highway is compiled in from its headers, not loaded (its library's
    # start-up costs every run); libcsv serves the tests only.
    [[ ! "$depends" =~ libhwy ]] || fail "Depends: '$depends'"
    [[ ! "$depends" =~ libcsv ]] || fail "Depends: '$depends'"
    # libhdf5 is loaded when a BIOM 2.1 file is read, which dpkg-shlibdeps
    # cannot see: the package depends on the one that holds the library that
    # pkg-config names, at least at the version built against.
    hdf5_library=$(pkg-config --libs hdf5 2> /dev/null |
      sed -n 's|^ *-L\([^ ]*\) *-l\([^ ]*\).*|\1/lib\2.so|p')
    if hdf5_package=$(dpkg-query --search "$(readlink -f "$hdf5_library")" 2> /dev/null); then
      hdf5_package=${hdf5_package%%:*}
      hdf5_version=$(dpkg-query --show --showformat='${Version}' "$hdf5_package")
      [[ ", $depends, " == *", $hdf5_package (>= $hdf5_version), "* ]] ||
        fail "Depends: '$depends' lacks $hdf5_package (>= $hdf5_version)"
    else
      fail "no package holds the libhdf5 that pkg-config names ($hdf5_library)"
    fi
    [ -z "$(field Recommends)" ] || fail "Recommends: $(field Recommends)"
    dpkg-deb -x "$package" "$work/root"
    check_tree "$work/root/usr"
    # Every file the man page's EXAMPLES name in the documentation is there.
    named=$(zcat "$work/root/usr/share/man/man1/jkspecies.1.gz" |
      grep -o '/usr/share/doc/jkspecies/examples/[A-Za-z0-9_.]*' | sort -u)
    [ -n "$named" ] || fail "the man page names no example"
    for path in $named; do
      [ -f "$work/root$path" ] || fail "the man page names $path, which the package lacks"
    done
    if command -v readelf > /dev/null && readelf -S "$work/root/usr/bin/jkspecies" | grep -q '\.symtab'; then
      fail "the packaged binary is not stripped"
    fi
    # The development package: the library's files and nothing else.
    listing=$(dpkg-deb -c "$devpackage" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
    [ "$listing" = "$(echo "$kLibrary" | sed 's|\./|./usr/|g')" ] ||
      fail "the development package holds: $listing"
    [ "$(dpkg-deb -f "$devpackage" Section)" = libdevel ] ||
      fail "Section: $(dpkg-deb -f "$devpackage" Section)"
    ;;
  reproducible)
    commit_time=$(git -C "$source" log -1 --format=%ct 2> /dev/null) ||
      { echo "the sources are no git checkout"; exit 77; }
    unset SOURCE_DATE_EPOCH
    umask 022
    make_package
    mv "$work/package" "$work/first"
    sleep 1.1
    make_package
    for made in "$package" "$devpackage"; do
      first=$work/first/$(basename "$made")
      [ "$(sha256sum < "$made")" = "$(sha256sum < "$first")" ] ||
        fail "two packagings of $(basename "$made") differ"
    done
    dates=$(dpkg-deb --fsys-tarfile "$package" | tar -t -v --full-time | awk '{ print $4 " " $5 }' | sort -u)
    [ "$dates" = "$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')" ] ||
      fail "the packed files are dated $dates, not at the last commit"
    # Under another umask the folders are still rwxr-xr-x and every packed
    # byte the same (only the modes of the .deb's own members follow it).
    mv "$work/package" "$work/second"
    umask 077
    make_package
    umask 022
    for member in control.tar.gz data.tar.gz; do
      cmp -s <(ar p "$package" "$member") <(ar p "$work/first/$(basename "$package")" "$member") ||
        fail "under umask 077 the package's $member differs"
    done
    ;;
  lintian)
    if ! command -v lintian > /dev/null; then
      echo "lintian is not installed"
      exit 77
    fi
    make_package
    # Errors and warnings fail; the pedantic and informational tags are
    # printed for the record.
    lintian --pedantic --display-info --fail-on error,warning "$package" "$devpackage" \
      > "$work/lintian" 2>&1 ||
      fail "lintian finds errors or warnings"
    grep -v '^running with root privileges' "$work/lintian"
    ! grep -q '^[EW]: ' "$work/lintian" || fail "lintian reports errors or warnings (above)"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  exit 1
fi
case "$mode" in
  lintian) echo "lintian finds no error and no warning in the package" ;;
  consumer) echo "a CMake project builds with the installed library and prints the program's values" ;;
  reproducible) echo "two packagings of this build are the same bytes, dated at the last commit" ;;
  *) echo "install ($mode): the program, its man page, copyright file and changelog, all good" ;;
esac
