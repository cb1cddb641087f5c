"""incidence() and abundance(): tables of samples or sites by species in (a
DataFrame, a pandas GroupBy, a numpy array, a scipy.sparse matrix or array,
a biom.Table), a DataFrame out, keyed by the data sets' labels; the table
rules are the core's.

Every table is read where it is: a DataFrame's columns, an array's lines and
a sparse table's compressed lines go to the extension as they are (a sparse
table's counts are never laid out densely), and the extension reads them
without the GIL.
"""

from __future__ import annotations

import math
from typing import TYPE_CHECKING, Any, Callable, Hashable, List, NamedTuple, Optional, Sequence
from typing import Union

import numpy as np

from . import _core
from ._columns import ORDER_COLUMNS, SUMMARY_COLUMNS
from ._settings import form_of, settings, shown, warn_call

if TYPE_CHECKING:
    import pandas

    Table = Union[pandas.DataFrame, "pandas.core.groupby.DataFrameGroupBy", np.ndarray, Any]
    Group = Union[Hashable, Sequence[Hashable], np.ndarray, pandas.Series, None]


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


def _sparse_module() -> Any:
    """scipy.sparse where it is installed, else None (no table can be one)."""
    try:
        import scipy.sparse
    except ImportError:
        return None
    return scipy.sparse


def _is_biom_table(table: Any) -> bool:
    """Whether table is a biom.Table (without importing biom for others)."""
    return type(table).__module__.split(".")[0] == "biom" and hasattr(table, "matrix_data")


class _Source(NamedTuple):
    """A table made ready for the extension: how to tally it, and the labels
    that name its samples and species in messages."""

    tally: Callable[[np.ndarray, int, bool], Any]  # (codes, data sets, incidence) -> Tally
    samples: Sequence[Hashable]  # the label of each sample
    species: Sequence[Hashable]  # the label of each species
    samples_are_rows: bool
    cell: Callable[[int, int], Any]  # the value of (sample, species), for messages


class _Groups(NamedTuple):
    """The data set of each sample (-1: none), and the data sets' keys and
    titles, in their order."""

    codes: np.ndarray
    keys: Any  # a pandas Index, named
    titles: List[str]


def _number_text(value: Any) -> str:
    """A cell's value as a message quotes it."""
    if isinstance(value, float) and math.isnan(value):
        return "NaN"
    if isinstance(value, (float, np.floating)):
        return repr(float(value))
    return repr(value.item() if isinstance(value, np.generic) else value)


def _is_numeric(pd: Any, dtype: Any) -> bool:
    """Whether a column of this dtype holds real numbers (or True and False)."""
    types = pd.api.types
    return not types.is_complex_dtype(dtype) and (
        types.is_bool_dtype(dtype) or types.is_numeric_dtype(dtype)
    )


def _numpy_numbers(array: np.ndarray) -> bool:
    return array.dtype.kind in "biuf" and array.dtype.itemsize <= 8 and array.dtype != np.float16


def _column_values(pd: Any, series: Any, where: Callable[[int], str]) -> np.ndarray:
    """A column of counts as a 1-D numpy array, where pandas holds it if it
    can be read there: NaN where pandas holds no value; a column of other
    values (as pandas reads a column of a transposed table that holds the
    group row too) as pandas.to_numeric reads it, ValueError naming the
    first cell that holds no number."""
    if _is_numeric(pd, series.dtype):
        values = series.to_numpy()
        if isinstance(values, np.ndarray) and _numpy_numbers(values):
            return values
        return series.to_numpy(dtype=np.float64, na_value=np.nan)
    converted = pd.to_numeric(series, errors="coerce")
    bad = np.flatnonzero(converted.isna().to_numpy() & ~series.isna().to_numpy())
    if bad.size or not _is_numeric(pd, converted.dtype):
        at = int(bad[0]) if bad.size else 0
        raise ValueError(f"{where(at)}: {series.iloc[at]!r} is not a number")
    return converted.to_numpy(dtype=np.float64, na_value=np.nan)


def _lines_source(pd: Any, lines: List[np.ndarray], length: int, lines_are_samples: bool,
                  samples: Sequence[Hashable], species: Sequence[Hashable],
                  samples_are_rows: bool) -> _Source:
    def tally(codes: np.ndarray, sets: int, incidence: bool) -> Any:
        return _core.tally_lines(lines, length, lines_are_samples, codes, sets, incidence,
                                 samples_are_rows)

    def cell(sample: int, one: int) -> Any:
        return lines[sample][one] if lines_are_samples else lines[one][sample]

    return _Source(tally, samples, species, samples_are_rows, cell)


def _array_source(array: np.ndarray, samples_axis: int, samples: Sequence[Hashable],
                  species: Sequence[Hashable]) -> _Source:
    def tally(codes: np.ndarray, sets: int, incidence: bool) -> Any:
        return _core.tally_array(array, samples_axis, codes, sets, incidence)

    def cell(sample: int, one: int) -> Any:
        return array[sample, one] if samples_axis == 0 else array[one, sample]

    return _Source(tally, samples, species, samples_axis == 0, cell)


def _sparse_source(table: Any, samples_axis: int, samples: Sequence[Hashable],
                   species: Sequence[Hashable]) -> _Source:
    """A scipy.sparse table as compressed lines in canonical form (duplicate
    entries added, as scipy reads them): CSR and CSC as they are, other
    formats through CSR. Memory grows with the nonzero cells only."""
    if table.format not in ("csr", "csc"):
        table = table.tocsr()
    if not table.has_canonical_format:
        table = table.copy()
        table.sum_duplicates()
    data = table.data
    if data.dtype not in (np.float64, np.int64):
        if data.dtype.kind not in "biuf":
            raise TypeError(f"a sparse table of counts holds numbers, not {data.dtype}")
        data = data.astype(np.float64)
    indptr, indices = table.indptr, table.indices
    if indptr.dtype != indices.dtype:
        indptr = indptr.astype(np.int64)
        indices = indices.astype(np.int64)
    lines_axis = 0 if table.format == "csr" else 1
    rows, columns = table.shape

    def tally(codes: np.ndarray, sets: int, incidence: bool) -> Any:
        return _core.tally_sparse(indptr, indices, data, rows if lines_axis == 0 else columns,
                                  columns if lines_axis == 0 else rows,
                                  lines_axis == samples_axis, codes, sets, incidence,
                                  samples_axis == 0)

    def cell(sample: int, one: int) -> Any:
        return table[sample, one] if samples_axis == 0 else table[one, sample]

    return _Source(tally, samples, species, samples_axis == 0, cell)


class _Table(NamedTuple):
    """A table as given, its group taken out: the counts, the labels of its
    samples (their own type, as a pandas Index) and the group's keys."""

    source: _Source
    sample_index: Any  # pandas Index of the samples' labels
    keys: Any  # None, or one key per sample (array-like), from the group column or vector
    key_name: Any  # the name of the keys, or None
    labelled: bool = True  # whether the samples and species have labels of their own
    species_at: Optional[List[int]] = None  # each species' place, where a group's was taken out


def _find_label(labels: Sequence[Hashable], group: Hashable) -> Optional[int]:
    for at, label in enumerate(labels):
        try:
            if bool(label == group):
                return at
        except (TypeError, ValueError):
            continue
    return None


def _is_key_vector(pd: Any, group: Any) -> bool:
    """Whether group is one key per sample rather than a column's label."""
    return isinstance(group, (list, np.ndarray, pd.Series, pd.Index)) or pd.api.types.is_extension_array_dtype(group)


def _frame_table(pd: Any, frame: Any, group: Any, samples_are_rows: bool) -> _Table:
    kind, other = ("column", "row") if samples_are_rows else ("row", "column")
    sample_index = frame.index if samples_are_rows else frame.columns
    species_index = frame.columns if samples_are_rows else frame.index
    group_at = None
    keys = key_name = None
    if group is not None and not _is_key_vector(pd, group):
        group_at = _find_label(list(species_index), group)
        if group_at is None:
            raise ValueError(f"no {kind} {shown(group)} in the table: the group {kind} must be one")
        keys = frame.iloc[:, group_at] if samples_are_rows else frame.iloc[group_at, :]
        key_name = group
    keep = [at for at in range(len(species_index)) if at != group_at]
    species = [species_index[at] for at in keep]
    samples = list(sample_index)

    if samples_are_rows:
        def where(column: int) -> Callable[[int], str]:
            return lambda row: f"row {samples[row]!r}, column {species[column]!r}"

        if group_at is None and all(_is_numeric(pd, d) for d in frame.dtypes) and len(
                set(frame.dtypes)) == 1:
            array = frame.to_numpy()
            if _numpy_numbers(array):
                return _Table(_array_source(array, 0, samples, species), sample_index, keys,
                              key_name)
        lines = [_column_values(pd, frame.iloc[:, at], where(n)) for n, at in enumerate(keep)]
        source = _lines_source(pd, lines, len(samples), False, samples, species, True)
        return _Table(source, sample_index, keys, key_name,
                      species_at=keep if group_at is not None else None)
    else:
        block = frame.iloc[keep, :] if group_at is not None else frame
        if group_at is None and all(_is_numeric(pd, d) for d in frame.dtypes) and len(
                set(frame.dtypes)) == 1:
            array = frame.to_numpy()
            if _numpy_numbers(array):
                return _Table(_array_source(array, 1, samples, species), sample_index, keys,
                              key_name)

        def where_sample(column: int) -> Callable[[int], str]:
            return lambda row: f"row {species[row]!r}, column {samples[column]!r}"

        lines = [_column_values(pd, block.iloc[:, at], where_sample(at))
                 for at in range(block.shape[1])]
        source = _lines_source(pd, lines, len(species), True, samples, species, False)
    return _Table(source, sample_index, keys, key_name,
                  species_at=keep if group_at is not None else None)


def _array_table(pd: Any, table: Any, group: Any, samples_are_rows: bool) -> _Table:
    array = np.asarray(table)
    if array.ndim != 2:
        raise ValueError(f"a table has two dimensions, not the shape {array.shape}")
    if array.dtype.kind not in "biuf":
        raise TypeError(f"a table of counts holds numbers, not values of dtype {array.dtype}")
    if not _numpy_numbers(array):
        array = array.astype(np.float64)
    samples_axis = 0 if samples_are_rows else 1
    count = array.shape[samples_axis]
    labels = list(range(array.shape[1 - samples_axis]))
    sample_index = pd.RangeIndex(count)
    if group is None or _is_key_vector(pd, group):
        source = _array_source(array, samples_axis, list(sample_index), labels)
        return _Table(source, sample_index, None, None, labelled=False)
    kind = "column" if samples_are_rows else "row"
    at = _find_label(labels, group)
    if at is None or isinstance(group, bool):
        raise ValueError(f"no {kind} {shown(group)} in the table: the group {kind} must be one")
    keys = array[:, at] if samples_are_rows else array[at, :]
    species = [label for label in labels if label != at]
    lines = [array[:, j] if samples_are_rows else array[j, :] for j in species]
    source = _lines_source(pd, lines, count, False, list(sample_index), species, samples_are_rows)
    return _Table(source, sample_index, keys, group, labelled=False, species_at=species)


def _sparse_table(pd: Any, table: Any, group: Any, samples_are_rows: bool) -> _Table:
    if group is not None and not _is_key_vector(pd, group):
        raise ValueError(
            f"group = {shown(group)}: a sparse table holds no group column; give the group "
            "as one key per sample (an array or a Series)")
    samples_axis = 0 if samples_are_rows else 1
    count = table.shape[samples_axis]
    sample_index = pd.RangeIndex(count)
    species = range(table.shape[1 - samples_axis])
    return _Table(_sparse_source(table, samples_axis, sample_index, species), sample_index,
                  None, None, labelled=False)


def _biom_title(value: Any) -> str:
    """A sample metadata value as the program titles its group: text as it
    is, a number as the shortest text of its double (3.0 is "3"), an integer
    as its digits."""
    if isinstance(value, (bool, np.bool_)):
        return str(value)
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        return _core.shortest_text(float(value))
    return str(value)


def _biom_table(pd: Any, table: Any, group: Any, samples: str) -> _Table:
    if samples != "rows":
        raise ValueError(
            'samples = "columns": a biom.Table has its samples as its columns already; '
            "leave samples out")
    sample_ids = list(table.ids(axis="sample"))
    observation_ids = list(table.ids(axis="observation"))
    sample_index = pd.Index(sample_ids)
    source = _sparse_source(table.matrix_data, 1, sample_ids, observation_ids)
    if group is None or _is_key_vector(pd, group):
        return _Table(source, sample_index, None, None)
    metadata = table.metadata(axis="sample")
    if metadata is None:
        raise ValueError(f"group = {shown(group)}: the biom.Table has no sample metadata")
    values = []
    for sample, fields in zip(sample_ids, metadata):
        if fields is None or group not in fields:
            raise ValueError(f"sample {sample!r} has no metadata field {shown(group)}")
        value = fields[group]
        if isinstance(value, (list, tuple, dict, np.ndarray)):
            raise ValueError(
                f"the metadata field {shown(group)} of sample {sample!r} holds {shown(value)}, "
                "not one value that can name a group")
        values.append(value)
    # Numbers as numbers (a column of float64 or int64), text as text.
    keys = pd.Series(values, dtype=None if values else object).to_numpy()
    return _Table(source, sample_index, keys, group)


def _factorized(pd: Any, keys: Any) -> Any:
    """(codes, uniques) of keys, in order of first appearance; a categorical
    in the order of its categories, those that occur."""
    if isinstance(keys, pd.Series):
        keys = keys.array
    if isinstance(keys, pd.Categorical) or isinstance(getattr(keys, "dtype", None),
                                                      pd.CategoricalDtype):
        categorical = pd.Categorical(keys)
        codes = categorical.codes.astype(np.int64)
        present = np.zeros(len(categorical.categories), dtype=bool)
        present[codes[codes >= 0]] = True
        renumber = np.cumsum(present) - 1
        codes = np.where(codes >= 0, renumber[np.maximum(codes, 0)], -1)
        return codes, categorical.categories[present]
    codes, uniques = pd.factorize(keys, sort=False)
    return codes.astype(np.int64), uniques


def _title(key: Any) -> str:
    if isinstance(key, tuple):
        return ", ".join(str(part) for part in key)
    return str(key)


def _groups(pd: Any, table: _Table, group: Any, one_per_sample: bool,
            biom: bool) -> _Groups:
    """The data set of each sample, and the data sets' keys and titles."""
    samples = table.sample_index
    keys, name = table.keys, table.key_name
    if keys is None and group is not None:
        # One key per sample, given as a vector; a Series matched to the
        # samples' labels by its index, as pandas aligns it (to an array's
        # or a sparse table's samples, which have none, by position).
        keys = group
        if isinstance(group, pd.Series) and table.labelled and not group.index.equals(
                table.sample_index):
            lacking = np.flatnonzero(~table.sample_index.isin(group.index))
            if lacking.size:
                raise ValueError(
                    f"group: {shown(group)} has no key for the sample {samples[lacking[0]]!r} "
                    "(a Series is matched to the samples by its index; give "
                    "group.to_numpy() to match them by position)")
            if group.index.has_duplicates:
                raise ValueError(f"group: {shown(group)} has an index with repeated labels")
            keys = group.reindex(table.sample_index)
        if len(keys) != len(samples):
            raise ValueError(f"group has {len(keys)} keys for {len(samples)} samples: one key "
                             "per sample")
        name = getattr(group, "name", None)
    if keys is None:
        if one_per_sample:
            codes = np.arange(len(samples), dtype=np.int64)
            index = table.sample_index.copy()
            return _Groups(codes, index, [str(label) for label in samples.tolist()])
        return _Groups(np.zeros(len(samples), dtype=np.int64), pd.Index([""]), [""])
    missing = np.flatnonzero(pd.isna(np.asarray(keys, dtype=object)))
    if missing.size:
        raise ValueError(f"the group of sample {samples[missing[0]]!r} is empty: every sample "
                         "needs a group")
    codes, uniques = _factorized(pd, keys)
    index = pd.Index(uniques, name=name, tupleize_cols=False)
    titles = [_biom_title(key) if biom else _title(key) for key in index]
    return _Groups(codes, index, titles)


def _groupby_table(pd: Any, grouped: Any) -> Any:
    """A DataFrameGroupBy as its frame without the key columns (and with its
    selection), and its groups in the GroupBy's own order (sorted unless it
    was made with sort=False), the rows that have no group (dropna) left out."""
    if getattr(grouped, "axis", 0) != 0:
        raise ValueError("a GroupBy of the columns: group the rows (the samples)")
    frame = getattr(grouped, "_obj_with_exclusions", None)
    if frame is None:  # pragma: no cover - every pandas we know has it
        frame = grouped.obj
    numbers = grouped.ngroup().to_numpy(dtype=np.float64, na_value=np.nan)
    codes = np.where(np.isnan(numbers), -1, numbers).astype(np.int64)
    sizes = grouped.size()
    keys = sizes.index
    present = sizes.to_numpy() > 0
    renumber = np.cumsum(present) - 1
    codes = np.where(codes >= 0, renumber[np.maximum(codes, 0)], -1)
    keys = keys[present]
    titles = [_title(key) for key in keys]
    return frame, _Groups(codes, keys, titles)


def _naming(read: _Table, turnable: bool, grouped: bool) -> dict:
    """How the table's advice names its parts (the extension's arguments):
    the species' labels and places, the last sample's label and place, and
    the argument that reads the table the other way (none for a table that
    says itself where its samples are)."""
    source = read.source
    by_rows = source.samples_are_rows
    line = "row" if by_rows else "column"
    count = len(source.samples)
    last = source.samples[-1] if count else None
    if isinstance(last, np.generic):
        last = last.item()
    last_name = str(last) if read.labelled and count else None
    place = repr(last) if last_name is not None else str(count - 1)
    other = ('samples="columns"' if by_rows else 'samples="rows"') if turnable else ""
    return {
        "species": source.species if read.labelled else None,
        "species_at": read.species_at,
        "last_name": last_name,
        "last": f"{line} {place}",
        "other": other,
        "grouped": grouped,
    }


def _prepare(pd: Any, table: Any, group: Any, samples: str, one_per_sample: bool):
    """The table's source, its groups and how its advice names it."""
    if samples not in ("rows", "columns"):
        raise ValueError(f'samples = {shown(samples)}: "rows" or "columns"')
    by_rows = samples == "rows"
    if isinstance(table, pd.core.groupby.DataFrameGroupBy):
        if group is not None:
            raise ValueError("group: a GroupBy is grouped already; leave group out")
        if not by_rows:
            raise ValueError('samples = "columns": a GroupBy groups rows, which are the samples')
        frame, groups = _groupby_table(pd, table)
        read = _frame_table(pd, frame, None, True)
        return read.source, groups, _naming(read, turnable=False, grouped=True)
    sparse = _sparse_module()
    if _is_biom_table(table):
        read = _biom_table(pd, table, group, samples)
        return (read.source, _groups(pd, read, group, one_per_sample, biom=True),
                _naming(read, turnable=False, grouped=group is not None))
    if isinstance(table, pd.DataFrame):
        read = _frame_table(pd, table, group, by_rows)
    elif sparse is not None and sparse.issparse(table):
        read = _sparse_table(pd, table, group, by_rows)
    else:
        read = _array_table(pd, table, group, by_rows)
    return (read.source, _groups(pd, read, group, one_per_sample, biom=False),
            _naming(read, turnable=True, grouped=group is not None))


def _check_cells(source: _Source, tally: Any) -> None:
    """A ValueError naming the first cell, row by row, that is no count."""
    if tally.invalid is None:
        return
    first, second = tally.invalid
    sample, one = (first, second) if source.samples_are_rows else (second, first)
    row, column = (source.samples[sample], source.species[one]) if source.samples_are_rows else (
        source.species[one], source.samples[sample])
    value = source.cell(sample, one)
    raise ValueError(f"row {row!r}, column {column!r}: {_number_text(value)} is not a whole "
                     "number of at least 0")


def _frame(pd: Any, columns: Sequence[Any], index: Any) -> Any:
    """The extension's columns as a DataFrame: integers Int64 (NA where
    empty), numbers float64 (NaN), texts str."""
    data = {}
    for name, kind, values, mask in columns:
        data[name] = pd.arrays.IntegerArray(values, mask) if kind == "integer" else values
    return pd.DataFrame(data, index=index, copy=False)


def _estimate(table: Any, group: Any, samples: str, alpha: Any, level: Any, orders: bool,
              incidence: bool, finite: bool) -> Any:
    """The DataFrame of the table's data sets, and the call's one
    EstimationWarning where any has warnings or failed, pointing at the line
    that called incidence() or abundance()."""
    pd = _pandas()
    chosen = settings(alpha, level)
    if not isinstance(orders, (bool, np.bool_)):
        raise TypeError(f"orders must be True or False, not {shown(orders)}")
    source, groups, naming = _prepare(pd, table, group, samples, one_per_sample=not incidence)
    tally = source.tally(groups.codes, len(groups.titles), incidence)
    _check_cells(source, tally)
    titles = [title.rstrip(" \t") for title in groups.titles]
    columns, warning = _core.estimate_tally(tally, titles, *chosen, bool(orders), finite, **naming)
    by_name = {name: values for name, _, values, _ in columns}
    numbers = by_name[_core.DATA_SET]
    index = groups.keys if not orders else groups.keys.take(numbers - 1)
    frame = _frame(pd, columns, index)
    warn_call(warning, stacklevel=3)
    return frame


def incidence(
    table: "Table",
    group: "Group" = None,
    *,
    samples: str = "rows",
    alpha: Optional[float] = None,
    level: float = _core.DEFAULT_LEVEL,
    orders: bool = False,
    coefficients: str = "finite",
) -> "pandas.DataFrame":
    """Estimates from a table of samples by species (incidence), as
    ``jkspecies --input=incidence --format=csv`` does.

    table: a sample per row and a species per column (with samples="columns"
    a species per row and a sample per column, as ``--transpose``), as a
    DataFrame (its index the samples' names), a 2-D numpy array, a
    scipy.sparse matrix or array (CSR, CSC, COO or any other format; read
    without laying its zeros out), or a biom.Table (its observations the
    species, its samples the samples). A pandas GroupBy of a DataFrame's rows
    (``traps.groupby("site")``) is the table with its groups. A cell is a
    whole count of at least 0, or True/False; a species is present in a
    sample where its count is above 0.

    group: which samples make each data set, one data set per key:
    - the label of a column (with samples="columns" of a row; of an array,
      its position; of a biom.Table, a sample metadata field) that holds
      each sample's key, then no species;
    - or the keys themselves, one per sample: a list, a numpy array, a
      pandas Index or a Series (a Series is matched to a DataFrame's samples
      by its index, to an array's or a sparse table's by position).
    Keys come in order of first appearance (a categorical's in the order of
    its categories, a GroupBy's in its own order), each data set titled with
    its key's text. Without a group the whole table is one data set, titled
    "".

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
    is empty), numbers as float64 (NaN where empty), texts as str ("" where
    empty; warnings, each data set's texts joined by "; "). chao and ace
    (with _se, _lower and _upper) are Chao2 and ICE of incidence data, of
    each data set's K samples and its m samples that hold a species found in
    at most 10 of them; Chao1 and ACE of abundance data, of its n individuals
    (every count added). A data set with no estimate to give (one sample, no
    class, no species) has NaN and NA in selected_order, theta, estimate, se,
    lower and upper, never 0. Its index
    holds each data set's key as given (an int stays an int), named after
    the group (the column's label, the Series' or the GroupBy's names),
    so that ``metadata.join(result)`` matches them; a data set's key stands
    on each of its order rows, so that ``orders.loc[key]`` gives them and
    ``orders.loc[result.index]`` the orders of a slice of the result. A data
    set whose computation fails keeps its row, with its status and message.
    Where any data set has warnings (of its values or its estimate; why
    Chao's estimate or ACE/ICE has no value is said in the column alone) or
    failed, the call gives one EstimationWarning that counts them and names
    the first, at the line that called it. A table that looks wrong gets
    advice, as the program gives it, at the start of that warning: a species
    column named as metadata ("year", "site", "depth" ...), a column of the
    same count above 1 in every row, a column of counts where the other
    species columns hold 0 and 1 alone (drop it), a last row named Total,
    Totals or Sum or the sum of the rows above it (delete it), and more
    samples than species where the species' names look like samples' names
    or four times as many samples and more than 50 (give
    samples="columns"; not for a GroupBy or a biom.Table). The counts are
    looked at over the first rows, up to 65,536 cells.

    Raises ValueError naming the row and column of the first cell that is
    not a count (NaN, negative, fractional, text), for a group column that is
    not there, a sample without a group or keys of the wrong length, for a
    samples that is neither "rows" nor "columns", and for coefficients that
    are neither "finite" nor "limit"; TypeError for a table or a setting of
    the wrong type. Raises ImportError without pandas.

    >>> import pandas as pd
    >>> traps = pd.DataFrame({"site": [1, 1, 1, 2, 2],
    ...                       "Carabus": [1, 0, 1, 1, 1], "Nebria": [0, 1, 0, 1, 0],
    ...                       "Pterostichus": [1, 0, 0, 0, 1], "Amara": [0, 0, 1, 0, 0]})
    >>> sites = incidence(traps, "site")
    >>> sites[["title", "S", "samples", "estimate"]]
         title    S  samples  estimate
    site
    1        1  4.0        3       6.0
    2        2  3.0        2       4.0
    >>> sites.loc[1, "f1"]
    3.0
    >>> incidence(traps.groupby("site")).index.tolist()
    [1, 2]
    """
    finite = form_of(coefficients)
    return _estimate(table, group, samples, alpha, level, orders, True, finite)


def abundance(
    table: "Table",
    group: "Group" = None,
    *,
    samples: str = "rows",
    alpha: Optional[float] = None,
    level: float = _core.DEFAULT_LEVEL,
    orders: bool = False,
) -> "pandas.DataFrame":
    """Estimates from a table of sites by species (abundance), as
    ``jkspecies --input=abundance --format=csv`` does.

    table: a site per row and a species per column (with samples="columns" a
    species per row and a site per column, as ``--transpose``), each cell
    the number of individuals, a whole count of at least 0: a DataFrame (its
    index the sites' names), a 2-D numpy array, a scipy.sparse matrix or
    array, a biom.Table (a data set per sample, titled with its id), or a
    GroupBy of a DataFrame's rows.

    group: as for incidence(): the keys that gather sites into data sets,
    each species' counts added over the sites of one. Without one each site
    is a data set, titled with its name (for an array, its position), the
    index holding the sites' labels as they were.

    f_i is the number of species with exactly i individuals, S the number
    with at least one, t the largest count, at most 50, in the coefficients'
    large-sample limit (abundance has no number of samples). alpha, level and
    orders, the result, its index, the failures and the errors as for
    incidence().

    >>> import numpy as np
    >>> counts = np.array([[5, 1, 1, 0, 2, 1, 3], [0, 3, 1, 1, 1, 2, 1]])
    >>> sites = abundance(counts)
    >>> sites[["title", "S", "f1", "f2", "estimate"]]
      title    S   f1   f2  estimate
    0     0  6.0  3.0  1.0       9.0
    1     1  6.0  4.0  1.0      10.0
    >>> abundance(counts.T, samples="columns").equals(sites)
    True
    >>> from scipy.sparse import csr_matrix
    >>> abundance(csr_matrix(counts)).equals(sites)
    True
    """
    return _estimate(table, group, samples, alpha, level, orders, False, False)
