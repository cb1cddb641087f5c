#!/usr/bin/env bash
# The program in a hostile environment, on the real binary: started without
# standard error or output, unable to make a thread, under a small address
# space limit, reading a pipe its parent left non-blocking, given a device that
# never ends a line; and, where a run ends early or both streams share a file,
# the same bytes every time; on a machine without libhdf5, every input but a
# BIOM 2.1 file read as before. Usage: hostile_environment.sh BINARY CASE
# [SONAME PACKAGE], with CASE one of descriptors, threads, memory,
# nonblocking, endless, repeatable, no_libhdf5 (which takes libhdf5's soname
# and the package that holds it). Exits 77 where the machine lacks what a
# case needs.
set -u
binary=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Data sets of the dialogue that warn (a fractional frequency), in the
# machine-readable formats, and one that fails in the report.
make_input() {
  local count=$1 failing_at=${2:-0}
  for i in $(seq 1 "$count"); do
    if [ "$i" -eq "$failing_at" ]; then
      printf 'FAILS %d\n7 3\n7 0 0\n' "$i"
    else
      printf 'SITE %d\n31 5\n20 5.5 3 2 1\n' "$i"
    fi
  done
}

case "$case_name" in
  descriptors)
    # Started without standard error, -o FILE must not take its descriptor:
    # the warnings are lost, the file holds the rows alone.
    make_input 50 > "$work/input"
    "$binary" --format=csv < "$work/input" > "$work/expected" 2> /dev/null
    "$binary" --format=csv -o "$work/out" < "$work/input" 2>&-
    status=$?
    [ "$status" -eq 0 ] || fail "no standard error: status $status"
    cmp -s "$work/out" "$work/expected" || fail "no standard error: the file holds more than the rows"
    # Started without standard output, the report's prompts cannot be
    # written: that is reported, and none of them go into the report's file.
    "$binary" -o "$work/report" < "$work/input" >&- 2> "$work/errors"
    status=$?
    [ "$status" -eq 1 ] || fail "no standard output: status $status"
    [ "$(cat "$work/errors")" = "*ERR* IO-09 cannot write standard output: Bad file descriptor" ] ||
      fail "no standard output: standard error was '$(cat "$work/errors")'"
    if grep -q "TITLE:" "$work/report"; then fail "no standard output: prompts in the report's file"; fi
    # Started without standard input: reading it fails, as it always has.
    "$binary" <&- > "$work/out" 2> "$work/errors"
    status=$?
    [ "$status" -eq 1 ] || fail "no standard input: status $status"
    grep -q "IO-09 cannot read standard input: Bad file descriptor" "$work/out" ||
      fail "no standard input: output was '$(cat "$work/out")'"
    ;;

  threads)
    # A user at its process limit can make no thread: the run works in turn.
    # Root is not held to the limit, so the run takes another user.
    command -v setpriv > /dev/null && command -v prlimit > /dev/null || exit 77
    make_input 3000 > "$work/input"
    chmod 644 "$work/input"
    chmod 755 "$work"
    for options in "" "--format=csv" "--format=json"; do
      # shellcheck disable=SC2086 # the options are words
      "$binary" $options < "$work/input" > "$work/expected" 2> "$work/expected.err"
      # Under AddressSanitizer the leak check at exit wants a thread of its
      # own, which none can be had here: it is left out (other builds ignore it).
      # shellcheck disable=SC2086
      if ! ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        setpriv --reuid=65534 --regid=65534 --clear-groups \
        prlimit --nproc=1 "$binary" $options < "$work/input" > "$work/out" 2> "$work/err"; then
        [ "$options" = "" ] && fail "no threads [$options]: status $?"
      fi
      cmp -s "$work/out" "$work/expected" || fail "no threads [$options]: other output"
      cmp -s "$work/err" "$work/expected.err" || fail "no threads [$options]: other messages"
    done
    ;;

  memory)
    # Under an address space limit the run gives its output, or IO-12 naming
    # where memory ran out, after a prefix of its output: never another
    # status, never an abort. From a bound on, every run succeeds.
    make_input 20000 > "$work/input"
    "$binary" --format=csv < "$work/input" > "$work/expected" 2> /dev/null
    passed_at=""
    for kb in 8000 10000 12000 16000 20000 30000 40000 60000 100000 200000 400000 800000; do
      timeout 60 bash -c "ulimit -v $kb; exec \"\$0\" --format=csv < \"\$1\" > \"\$2\" 2> \"\$3\"" \
        "$binary" "$work/input" "$work/out" "$work/err"
      status=$?
      if [ "$status" -eq 0 ]; then
        cmp -s "$work/out" "$work/expected" || fail "$kb KB: status 0 with other output"
        passed_at=${passed_at:-$kb}
      elif [ "$status" -eq 1 ]; then
        grep -q '^\*ERR\* IO-12 out of memory' "$work/err" || fail "$kb KB: status 1 without IO-12"
        size=$(wc -c < "$work/out")
        head -c "$size" "$work/expected" | cmp -s - "$work/out" || fail "$kb KB: not a prefix"
        [ -z "$passed_at" ] || [ "$kb" -lt 100000 ] || fail "$kb KB: fails above $passed_at KB"
      elif [ "$status" -ne 127 ]; then
        # 127: the loader itself found no room for the libraries.
        fail "$kb KB: status $status"
      fi
    done
    [ -n "$passed_at" ] && [ "$passed_at" -le 100000 ] || fail "no run passed below 100000 KB"
    ;;

  nonblocking)
    # Standard input a pipe that its parent set non-blocking, fed slowly.
    make_input 200 > "$work/input"
    "$binary" --format=csv < "$work/input" > "$work/expected" 2> /dev/null
    /usr/bin/python3 - "$binary" "$work/input" "$work/out" << 'EOF' || fail "non-blocking input"
import os, subprocess, sys, time
binary, path, out = sys.argv[1:4]
data = open(path, "rb").read()
r, w = os.pipe()
os.set_blocking(r, False)
with open(out, "wb") as sink:
    child = subprocess.Popen([binary, "--format=csv"], stdin=r, stdout=sink,
                             stderr=subprocess.DEVNULL)
    os.close(r)
    for at in range(0, len(data), 997):
        os.write(w, data[at:at + 997])
        time.sleep(0.001)
    os.close(w)
    sys.exit(child.wait())
EOF
    cmp -s "$work/out" "$work/expected" || fail "non-blocking input: other output"
    ;;

  endless)
    # A device that never ends a line is no dialogue: one diagnostic.
    timeout 20 "$binary" /dev/zero > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "/dev/zero: status $status"
    grep -q "^\*ERR\* IO-07 input line 1 is longer than 1 MiB" "$work/out" ||
      fail "/dev/zero: output was '$(head -c 300 "$work/out")'"
    ;;

  repeatable)
    # The report to -o FILE fails at data set 10 of 3000: the prompts on
    # standard output stop at that data set, the same every time.
    make_input 3000 10 > "$work/input"
    for run in 1 2 3 4 5; do
      "$binary" -o "$work/report.$run" < "$work/input" > "$work/prompts.$run" 2> /dev/null
      [ "$run" -eq 1 ] && continue
      cmp -s "$work/prompts.1" "$work/prompts.$run" || fail "-o FILE: prompts differ in run $run"
      cmp -s "$work/report.1" "$work/report.$run" || fail "-o FILE: reports differ in run $run"
    done
    titles=$(grep -c "^TITLE:" "$work/prompts.1")
    [ "$titles" -eq 10 ] || fail "-o FILE: $titles title prompts, expected 10"
    tail -n 1 "$work/report.1" | grep -q '^\*ERR\* KO-01 .*(data set 10 "FAILS 10")' ||
      fail "-o FILE: the report does not end in the failure of data set 10"
    # Both streams into one regular file: the same bytes every time.
    make_input 3000 > "$work/warning"
    for options in "--format=csv" "--format=json" "--format=tsv --orders"; do
      for run in 1 2 3 4 5; do
        # shellcheck disable=SC2086 # the options are words
        "$binary" $options < "$work/warning" > "$work/both.$run" 2>&1
        [ "$run" -eq 1 ] && continue
        cmp -s "$work/both.1" "$work/both.$run" || fail "2>&1 [$options]: differs in run $run"
      done
    done
    ;;

  no_libhdf5)
    # libhdf5 is loaded when a BIOM 2.1 file is read: where it is not
    # installed, that file ends the run with TB-03 naming the package, and
    # every other input runs as before. The library is hidden from the run
    # alone: in a mount namespace of its own, an overlay of its folder in
    # which it is deleted (a whiteout, which takes root).
    soname=$3 package=${4:-}
    advice="install Debian's package $package"
    [ -n "$package" ] || advice="install libhdf5 ($soname)"
    command -v unshare > /dev/null && [ "$(id -u)" -eq 0 ] || exit 77
    library=$(ldconfig -p | awk -v name="$soname" '$1 == name { print $NF; exit }')
    [ -n "$library" ] || { echo "ldconfig finds no $soname"; exit 77; }
    folder=$(dirname "$(readlink -f "$library")")
    mkdir "$work/upper" "$work/overlay"
    for name in "$soname" "$(basename "$(readlink -f "$library")")"; do
      mknod "$work/upper/$name" c 0 0 || exit 77
    done
    make_input 20 > "$work/input"
    printf 'site,a,b\nA,1,0\nB,1,1\n' > "$work/table.csv"
    # The HDF5 signature is all it takes: libhdf5 is loaded before the file
    # is opened.
    printf '\211HDF\r\n\032\n' > "$work/table.h5.biom"
    {
      "$binary" --format=csv < "$work/input"
      echo "status $?"
      "$binary" --input=incidence --format=csv --group=site "$work/table.csv"
      echo "status $?"
      "$binary" --input=abundance --format=csv "$work/table.h5.biom"
      echo "status $?"
    } > "$work/expected" 2>&1
    grep -q '^\*ERR\* TB-03 cannot load' "$work/expected" &&
      fail "libhdf5 cannot be loaded even where it is installed"
    # What changes without libhdf5: the BIOM 2.1 file's run alone.
    export binary work folder
    unshare --mount --propagation private sh -c '
      mount -t overlay overlay -o "lowerdir=$folder,upperdir=$work/upper,workdir=$work/overlay" \
        "$folder" || exit 77
      "$binary" --format=csv < "$work/input"
      echo "status $?"
      "$binary" --input=incidence --format=csv --group=site "$work/table.csv"
      echo "status $?"
      "$binary" --input=abundance --format=csv "$work/table.h5.biom"
      echo "status $?"' > "$work/out" 2>&1
    status=$?
    [ "$status" -eq 77 ] && exit 77
    [ "$status" -eq 0 ] || fail "the runs without libhdf5: status $status"
    head -n -2 "$work/expected" | cmp -s - <(head -n -2 "$work/out") ||
      fail "without libhdf5 other inputs run otherwise: $(diff "$work/expected" "$work/out" | head -n 20)"
    expected="*ERR* TB-03 cannot load libhdf5, which reads BIOM 2.1 files: $soname: cannot open \
shared object file: No such file or directory; $advice
status 1"
    [ "$(tail -n 2 "$work/out")" = "$expected" ] ||
      fail "a BIOM 2.1 file without libhdf5: '$(tail -n 2 "$work/out")'"
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok: $case_name"
