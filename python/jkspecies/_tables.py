"""incidence() and abundance(): tables of samples or sites by species, in and
out as pandas DataFrames, with the program's table rules (the core's)."""

from __future__ import annotations

import math
from typing import TYPE_CHECKING, Any, Hashable, List, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _core
from ._columns import ORDER_COLUMNS, SUMMARY_COLUMNS, Column, value
from ._settings import form_of, settings, warn_failed

if TYPE_CHECKING:
    import pandas

    Table = Union[pandas.DataFrame, np.ndarray]


def _pandas() -> Any:
    """pandas, or an ImportError that says what needs it and how to get it."""
    try:
        import pandas
    except ImportError:
        raise ImportError(
            "jkspecies.incidence() and jkspecies.abundance() take and return pandas "
            "DataFrames, and pandas is not installed: install it (Debian: "
            "apt-get install python3-pandas; otherwise: pip install pandas). "
            "jkspecies.jackknife() and jkspecies.jackknife_many() need only numpy."
        ) from None
    return pandas


class _Counts(NamedTuple):
    """A table made ready for the core: values[r, c] the count of sample (or
    site) r and species c, the data set of each sample, and the names that
    messages give."""

    values: np.ndarray
    codes: np.ndarray
    titles: List[str]
    samples: List[Hashable]  # the label of each row of values
    species: List[Hashable]  # the label of each column of values
    samples_in_rows: bool  # whether a row of values is a row of the table


def _cell_name(counts: _Counts, row: int, column: int) -> str:
    """The row and column of the table that a cell of the values stands in."""
    sample, species = counts.samples[row], counts.species[column]
    if counts.samples_in_rows:
        return f"row {sample!r}, column {species!r}"
    return f"row {species!r}, column {sample!r}"


def _number_text(number: float) -> str:
    """A cell's value as a message quotes it."""
    return "NaN" if math.isnan(number) else repr(number)


def _check_counts(counts: _Counts) -> None:
    """A ValueError naming the first cell, row by row, that is no count."""
    bad = _core.first_invalid_cell(counts.values)
    if bad is not None:
        row, column = bad
        raise ValueError(
            f"{_cell_name(counts, row, column)}: {_number_text(float(counts.values[row, column]))} "
            "is not a whole number of at least 0"
        )


def _is_numeric(pd: Any, dtype: Any) -> bool:
    """Whether a column of this dtype holds real numbers (or True and False)."""
    types = pd.api.types
    return not types.is_complex_dtype(dtype) and (
        types.is_bool_dtype(dtype) or types.is_numeric_dtype(dtype)
    )


def _numbers(pd: Any, block: Any) -> np.ndarray:
    """A block of a DataFrame as doubles, NaN where pandas holds none. A
    column of other values (as pandas reads a column of a transposed table
    that holds the group row too) is taken as pandas.to_numeric reads it; a
    ValueError names the first cell, column by column, that holds no number."""
    if all(_is_numeric(pd, dtype) for dtype in block.dtypes):
        return block.to_numpy(dtype=np.float64, na_value=np.nan)
    values = np.empty(block.shape, dtype=np.float64)
    for position in range(block.shape[1]):
        series = block.iloc[:, position]
        if not _is_numeric(pd, series.dtype):
            converted = pd.to_numeric(series, errors="coerce")
            bad = np.flatnonzero(converted.isna().to_numpy() & ~series.isna().to_numpy())
            if bad.size or not _is_numeric(pd, converted.dtype):
                at = bad[0] if bad.size else 0
                where = f"row {block.index[at]!r}, column {block.columns[position]!r}"
                raise ValueError(f"{where}: {series.iloc[at]!r} is not a number")
            series = converted
        values[:, position] = series.to_numpy(dtype=np.float64, na_value=np.nan)
    return values


def _groups(pd: Any, labels: Any, names: Sequence[Hashable], where: str) -> Any:
    """The codes and titles of the data sets that the group labels give, in
    order of first appearance; a ValueError for a sample without one."""
    missing = np.flatnonzero(pd.isna(labels))
    if missing.size:
        raise ValueError(f"{where.format(names[missing[0]])} is empty: every sample needs a group")
    codes, uniques = pd.factorize(labels, sort=False)
    return codes.astype(np.int64), [str(label) for label in uniques]


def _prepare(pd: Any, table: Any, group: Optional[Hashable], samples_in_rows: bool,
             one_per_row: bool) -> _Counts:
    """The counts of a DataFrame or a 2-D array, samples (or sites) as rows,
    the group left out, and the data set of each sample."""
    if isinstance(table, pd.DataFrame):
        sample_axis = list(table.index if samples_in_rows else table.columns)
        species_axis = list(table.columns if samples_in_rows else table.index)
    else:
        array = np.asarray(table)
        if array.ndim != 2:
            raise ValueError(f"a table has two dimensions, not the shape {array.shape}")
        if not (np.issubdtype(array.dtype, np.number) or array.dtype == np.bool_) or np.issubdtype(
            array.dtype, np.complexfloating
        ):
            raise ValueError(f"a table of counts holds numbers, not {array.dtype}")
        table = array if samples_in_rows else array.T
        sample_axis = list(range(table.shape[0]))
        species_axis = list(range(table.shape[1]))
    kind = "column" if samples_in_rows else "row"
    group_at: Optional[int] = None
    if group is not None:
        found = [at for at, label in enumerate(species_axis) if _same_label(label, group)]
        if not found:
            raise ValueError(f"no {kind} {group!r} in the table: the group {kind} must be one")
        group_at = found[0]
    keep = [at for at in range(len(species_axis)) if at != group_at]
    species = [species_axis[at] for at in keep]

    if isinstance(table, pd.DataFrame):
        if samples_in_rows:
            values = _numbers(pd, table.iloc[:, keep])
            labels = None if group_at is None else table.iloc[:, group_at].to_numpy()
        else:
            # Species by samples as the table holds them, read through the
            # transposed view.
            values = _numbers(pd, table.iloc[keep, :]).T
            labels = None if group_at is None else table.iloc[group_at, :].to_numpy()
    else:
        values = table if group_at is None else table[:, keep]
        values = np.asarray(values, dtype=np.float64)
        labels = None if group_at is None else table[:, group_at]

    if labels is not None:
        other = "row" if samples_in_rows else "column"
        where = f"the {kind} {group!r} of {other} {{!r}}"
        codes, titles = _groups(pd, labels, sample_axis, where)
    elif one_per_row:
        codes = np.arange(len(sample_axis), dtype=np.int64)
        titles = [str(label) for label in sample_axis]
    else:
        codes = np.zeros(len(sample_axis), dtype=np.int64)
        titles = [""]
    return _Counts(values, codes, titles, sample_axis, species, samples_in_rows)


def _same_label(label: Any, group: Hashable) -> bool:
    """Whether an axis label is the group's (labels of any type compare)."""
    try:
        return bool(label == group)
    except (TypeError, ValueError):
        return False


def _frame(pd: Any, columns: Sequence[Column], rows: Sequence[Sequence[Any]]) -> Any:
    """The rows as a DataFrame of the columns, each of the dtype of its kind:
    integers Int64 (NA where empty), numbers float64 (NaN), texts str."""
    data = {}
    for at, column in enumerate(columns):
        cells = [row[at] for row in rows]
        if column.kind == "integer":
            data[column.name] = pd.array(cells, dtype="Int64")
        elif column.kind == "number":
            data[column.name] = np.array(
                [np.nan if cell is None else cell for cell in cells], dtype=np.float64
            )
        else:
            data[column.name] = np.array([value(column, cell) for cell in cells], dtype=object)
    return pd.DataFrame(data, columns=[column.name for column in columns])


def _estimate(estimator: Any, counts: _Counts, alpha: Optional[float], level: float,
              orders: bool, *form: bool) -> Any:
    """The DataFrame of the counts' data sets, one EstimationWarning for each
    that failed; `form`, for incidence, whether in the finite form."""
    pd = _pandas()
    chosen = settings(alpha, level)
    _check_counts(counts)
    rows = estimator(counts.values, counts.codes, counts.titles, *chosen, orders, *form)
    columns = ORDER_COLUMNS if orders else SUMMARY_COLUMNS
    names = [column.name for column in columns]
    at = {name: names.index(name) for name in (_core.DATA_SET, _core.TITLE, _core.STATUS,
                                               _core.MESSAGE)}
    for row in rows:
        name = f'data set {row[at[_core.DATA_SET]]} "{row[at[_core.TITLE]]}"'
        warn_failed(name, row[at[_core.STATUS]], row[at[_core.MESSAGE]], stacklevel=4)
    return _frame(pd, columns, rows)


def incidence(
    table: "Table",
    group: Optional[Hashable] = None,
    *,
    samples: str = "rows",
    alpha: Optional[float] = None,
    level: float = _core.DEFAULT_LEVEL,
    orders: bool = False,
    coefficients: str = "finite",
) -> "pandas.DataFrame":
    """Estimates from a table of samples by species (incidence), as
    ``jkspecies --input=incidence --format=csv`` does.

    table: a DataFrame (its index the samples' names) or a 2-D numpy array,
    a sample per row and a species per column; with samples="columns" a
    species per row and a sample per column (``--transpose``). A cell is a
    whole count of at least 0, or True/False; a species is present in a
    sample where its count is above 0.

    group: the column (for an array, its position) whose values split the
    samples into data sets, titled with them, in order of first appearance;
    with samples="columns" the row that gives each sample's group. Without
    one the whole table is one data set, titled "".

    S is the number of species present in at least one of a data set's
    samples, f_i those present in exactly i of them. coefficients: "finite"
    (the program's default) for those of the data set's K samples, with
    N_1 = S + f_1 (K - 1) / K and t = K - 1 orders, the species found in
    every sample counting in S only; "limit" (``--coefficients=limit``) for
    their large-sample limit, N_1 = S + f_1, with t = K orders. t is at most
    50. alpha and level as for jackknife().

    Returns a DataFrame with one row per data set and the columns of
    ``--format=csv``, or with orders=True one row per order and those of
    ``--format=csv --orders``: integers as Int64 (NA where the program's cell
    is empty), numbers as float64 (NaN where empty), texts as str. A data set
    whose computation fails keeps its row, with its status and message, and
    gives one EstimationWarning naming it.

    Raises ValueError naming the row and column of the first cell that is
    not a count (NaN, negative, fractional, text), for a group column that is
    not there or a sample without a group, for a samples that is neither
    "rows" nor "columns", and for coefficients that are neither "finite" nor
    "limit". Raises ImportError without pandas.
    """
    if samples not in ("rows", "columns"):
        raise ValueError(f'samples = {samples!r}: "rows" or "columns"')
    finite = form_of(coefficients)
    pd = _pandas()
    counts = _prepare(pd, table, group, samples == "rows", one_per_row=False)
    return _estimate(_core.incidence, counts, alpha, level, orders, finite)


def abundance(
    table: "Table",
    group: Optional[Hashable] = None,
    *,
    alpha: Optional[float] = None,
    level: float = _core.DEFAULT_LEVEL,
    orders: bool = False,
) -> "pandas.DataFrame":
    """Estimates from a table of sites by species (abundance), as
    ``jkspecies --input=abundance --format=csv`` does.

    table: a DataFrame (its index the sites' names) or a 2-D numpy array, a
    site per row and a species per column, each cell the number of
    individuals: a whole count of at least 0.

    group: the column (for an array, its position) whose values gather sites
    into data sets, titled with them, in order of first appearance: each
    species' counts are added over the sites of a data set. Without one each
    site is a data set, titled with its name (for an array, its position).

    f_i is the number of species with exactly i individuals, S the number
    with at least one, t the largest count, at most 50, in the coefficients'
    large-sample limit (abundance has no number of samples). alpha, level and
    orders, the result, the failures and the errors as for incidence().
    """
    pd = _pandas()
    counts = _prepare(pd, table, group, True, one_per_row=True)
    return _estimate(_core.abundance, counts, alpha, level, orders)
