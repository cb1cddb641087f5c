"""The program's machine-readable columns, as the core names them.

Each column has a name and a kind ("integer", "number" or "text"); a cell is
None where the program's CSV leaves it empty, but for text, which is then ""
(the warnings of a data set are one text, joined by "; " as in the CSV).
Everything here follows the columns that the extension reports, so that a
column added to the program reaches Python without a change here.
"""

from __future__ import annotations

from typing import Any, NamedTuple, Optional, Sequence, Tuple

from . import _core


class Column(NamedTuple):
    """A column of the program's CSV: its name and its kind."""

    name: str
    kind: str  # "integer", "number" or "text"


#: The columns of ``--format=csv``: one row per data set.
SUMMARY_COLUMNS: Tuple[Column, ...] = tuple(Column(*column) for column in _core.SUMMARY_COLUMNS)
#: The columns of ``--format=csv --orders``: one row per order.
ORDER_COLUMNS: Tuple[Column, ...] = tuple(Column(*column) for column in _core.ORDER_COLUMNS)

#: The columns that name a data set among others.
IDENTITY: Tuple[str, ...] = (_core.DATA_SET, _core.TITLE)
#: The columns of an order row that are the order's own; the others it
#: repeats from its data set (its number and title, alpha, status, message,
#: warnings).
ORDER_OWN: Tuple[str, ...] = tuple(_core.ORDER_OWN_COLUMNS)
OF_DATA_SET: Tuple[str, ...] = tuple(c.name for c in ORDER_COLUMNS if c.name not in ORDER_OWN)

_TYPES = {"integer": int, "number": float, "text": str}


def python_type(column: Column) -> Any:
    """The type of the column's values: Optional for numbers, str for text."""
    kind = _TYPES[column.kind]
    return kind if kind is str else Optional[kind]


def value(column: Column, cell: Any) -> Any:
    """The cell as the column's type: text is "" where empty, not None."""
    if cell is None and column.kind == "text":
        return ""
    return cell


def describe(columns: Sequence[Column]) -> str:
    """The columns' names and types, one per line, for docstrings."""
    names = {int: "int", float: "float", str: "str"}
    lines = []
    for column in columns:
        kind = _TYPES[column.kind]
        shown = names[kind] if kind is str else f"{names[kind]} | None"
        lines.append(f"    {column.name}: {shown}")
    return "\n".join(lines)
