#!/usr/bin/env bash
# What gets installed. "prefix": `cmake --install` into an empty prefix puts
# the program and its man page there, and nothing else. "debian": `cpack -G DEB`
# makes a package that holds the same two files under /usr, with the section,
# a maintainer and the dependencies dpkg-shlibdeps computes.
# Usage: install_test.sh prefix|debian CMAKE CPACK BUILD_DIR SOURCE_DIR VERSION
set -u
mode=$1 cmake=$2 cpack=$3 build=$4 source=$5 version=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check_tree ROOT: ROOT holds exactly the binary and the man page, both good.
check_tree() {
  local root=$1
  local files
  files=$(cd "$root" && find . -type f -o -type l | sort | tr '\n' ' ')
  [ "$files" = "./bin/jkspecies ./share/man/man1/jkspecies.1.gz " ] ||
    fail "installed files are: $files"
  local binary=$root/bin/jkspecies page=$root/share/man/man1/jkspecies.1.gz
  [ -x "$binary" ] || fail "$binary is not executable"
  [ "$("$binary" --version | head -n 1)" = "jkspecies $version" ] ||
    fail "the installed --version says '$("$binary" --version | head -n 1)'"
  "$binary" < "$source/examples/worked_examples.txt" | cmp -s - "$source/examples/worked_examples.out" ||
    fail "the installed program does not print examples/worked_examples.out"
  zcat "$page" | cmp -s - "$build/man/jkspecies.1" || fail "$page is not the built man page"
  # Debian wants the best compression and no name or time stamp in the header.
  gzip -9 -n -c "$build/man/jkspecies.1" | cmp -s - "$page" || fail "$page is not gzip -9n"
}

case "$mode" in
  prefix)
    "$cmake" --install "$build" --prefix "$work/prefix" > "$work/log" 2>&1 ||
      { cat "$work/log"; fail "cmake --install failed"; }
    check_tree "$work/prefix"
    ;;
  debian)
    for tool in dpkg-deb dpkg-shlibdeps; do
      if ! command -v "$tool" > /dev/null; then
        echo "$tool is not installed"
        exit 77
      fi
    done
    (cd "$build" && "$cpack" -G DEB -B "$work/package") > "$work/log" 2>&1 ||
      { cat "$work/log"; fail "cpack -G DEB failed"; }
    package=$work/package/jkspecies_${version}_$(dpkg --print-architecture).deb
    if [ ! -f "$package" ]; then
      fail "no $(basename "$package"); cpack made: $(ls "$work/package")"
    else
      listing=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ')
      [ "$listing" = "./usr/bin/jkspecies ./usr/share/man/man1/jkspecies.1.gz " ] ||
        fail "the package holds: $listing"
      field() { dpkg-deb -f "$package" "$1"; }
      [ "$(field Package)" = jkspecies ] || fail "Package: $(field Package)"
      [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
      [ "$(field Section)" = math ] || fail "Section: $(field Section)"
      [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
        fail "Maintainer: '$(field Maintainer)'"
      # No dependency is written by hand, so whatever Depends holds was
      # computed from the binary: it links the C and C++ libraries.
      ! grep -q CPACK_DEBIAN_PACKAGE_DEPENDS "$build/CPackConfig.cmake" ||
        fail "CPackConfig.cmake sets CPACK_DEBIAN_PACKAGE_DEPENDS by hand"
      depends=$(field Depends)
      [[ "$depends" =~ (^|, )libc6\ \(\>=\ [0-9.]+\) ]] || fail "Depends: '$depends'"
      [[ "$depends" =~ (^|, )libstdc\+\+6\ \(\>=\ [0-9.]+\) ]] || fail "Depends: '$depends'"
      dpkg-deb -x "$package" "$work/root"
      check_tree "$work/root/usr"
      if command -v readelf > /dev/null && readelf -S "$work/root/usr/bin/jkspecies" | grep -q '\.symtab'; then
        fail "the packaged binary is not stripped"
      fi
    fi
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "install ($mode) puts bin/jkspecies and share/man/man1/jkspecies.1.gz in place"
