"""What the tests share: the jkspecies program to compare with, the examples,
and the comparison of the package's values with the program's CSV cells, as
doubles, bit for bit.

JKSPECIES_BINARY names the program (CTest sets it; otherwise
build/release/jkspecies of the source tree is used if it is there) and
JKSPECIES_SOURCE_DIR the source tree (otherwise the one these tests are in).
"""

from __future__ import annotations

import csv
import io
import math
import os
import subprocess
from pathlib import Path
from typing import Any, Dict, List, Optional, Sequence, Tuple

import pytest

SOURCE_DIR = Path(os.environ.get("JKSPECIES_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def _program() -> Optional[Path]:
    named = os.environ.get("JKSPECIES_BINARY")
    if named:
        return Path(named)
    built = SOURCE_DIR / "build" / "release" / "jkspecies"
    return built if built.is_file() else None


class Program:
    """The jkspecies program: runs it and reads its CSV back."""

    def __init__(self, path: Path) -> None:
        self.path = path

    def run(self, options: Sequence[str], stdin: str = "", path: Optional[Path] = None) -> str:
        """The program's standard output; its status may be 1 (a failed data set)."""
        arguments = [str(self.path), *options] + ([str(path)] if path is not None else [])
        done = subprocess.run(arguments, input=stdin.encode(), capture_output=True, check=False)
        assert done.returncode in (0, 1), done.stderr.decode()
        assert done.stdout, done.stderr.decode()
        return done.stdout.decode()

    def table(self, options: Sequence[str], stdin: str = "", path: Optional[Path] = None
              ) -> Tuple[List[str], List[Dict[str, str]]]:
        """The program's CSV: its header, and its rows as dicts of column name
        to cell text."""
        reader = csv.DictReader(io.StringIO(self.run(options, stdin, path), newline=""))
        rows = list(reader)
        return list(reader.fieldnames or []), rows

    def rows(self, options: Sequence[str], stdin: str = "", path: Optional[Path] = None
             ) -> List[Dict[str, str]]:
        """The program's CSV rows, each a dict of column name to cell text."""
        return self.table(options, stdin, path)[1]


@pytest.fixture(scope="session")
def program() -> Program:
    path = _program()
    if path is None:
        pytest.skip("no jkspecies program: set JKSPECIES_BINARY")
    return Program(path)


@pytest.fixture(scope="session")
def examples() -> Path:
    return SOURCE_DIR / "examples"


def is_empty(value: Any) -> bool:
    """Whether a value stands for the program's empty cell."""
    if value is None:
        return True
    try:
        import pandas

        if value is pandas.NA:
            return True
    except ImportError:
        pass
    return isinstance(value, float) and math.isnan(value)


def same_cell(kind: str, text: str, value: Any) -> bool:
    """Whether `value` is the cell `text` of a column of `kind`: integers and
    texts equal, numbers the very same double (compared as floats)."""
    if kind == "text":
        return value == text
    if text == "":
        return is_empty(value)
    if is_empty(value):
        return False
    if kind == "integer":
        return int(text) == int(value)
    return float(text).hex() == float(value).hex()


def assert_same_row(columns: Sequence[Any], expected: Dict[str, str], actual: Dict[str, Any],
                    skip: Sequence[str] = ()) -> None:
    """Every column of the program's row `expected` in `actual`, bit for bit,
    but for those in `skip`."""
    for column in columns:
        if column.name in skip:
            continue
        assert column.name in actual, column.name
        assert same_cell(column.kind, expected[column.name], actual[column.name]), (
            f"{column.name}: the program gives {expected[column.name]!r}, "
            f"the package {actual[column.name]!r} (row {expected})"
        )


def frame_rows(frame: Any) -> List[Dict[str, Any]]:
    """A DataFrame's rows as dicts of column name to value."""
    return [
        {name: frame[name].iloc[at] for name in frame.columns} for at in range(len(frame.index))
    ]
