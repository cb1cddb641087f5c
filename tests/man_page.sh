#!/usr/bin/env bash
# The man page renders with groff -man -ww without a single warning.
set -u
page=$1
if ! command -v groff > /dev/null; then
  echo "groff is not installed"
  exit 77
fi
warnings=$(groff -man -ww -Tutf8 -z "$page" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$warnings" ]; then
  echo "FAIL: groff exited with $status and said:"
  echo "$warnings"
  exit 1
fi
# A page that renders to nothing would pass the check above.
lines=$(groff -man -Tutf8 "$page" 2> /dev/null | grep -c .)
if [ "$lines" -lt 100 ]; then
  echo "FAIL: the page renders to only $lines lines"
  exit 1
fi
echo "$page renders clean ($lines lines)"
