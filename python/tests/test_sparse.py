"""Sparse tables (scipy.sparse: CSR, CSC and COO, arrays and matrices) and
tables with the species as rows (samples="columns"), for incidence and for
abundance: each gives, bit for bit, what the dense table of samples as rows
gives, which is what the program gives (checked here too, through the
program's --transpose). A sparse table is read without laying out its
zeros."""

from __future__ import annotations

import numpy as np
import pytest

import jkspecies
from conftest import assert_same_row, frame_rows

pd = pytest.importorskip("pandas")
sparse = pytest.importorskip("scipy.sparse")

pytestmark = pytest.mark.filterwarnings("ignore::jkspecies.EstimationWarning")

FORMATS = ["csr_matrix", "csc_matrix", "coo_matrix", "csr_array", "csc_array", "coo_array",
           "lil_matrix"]


def random_counts(seed):
    rng = np.random.default_rng(seed)
    samples, species = rng.integers(1, 120), rng.integers(1, 60)
    presence = rng.uniform(0.01, 0.6, size=species)
    counts = rng.poisson(rng.exponential(4, size=species), size=(samples, species))
    counts = counts * (rng.random((samples, species)) < presence)
    groups = rng.choice(["north", "south", "east"], size=samples)
    return counts, groups


def same_frames(left, right):
    assert list(left.columns) == list(right.columns)
    assert left.index.equals(right.index)
    for name in left.columns:
        a = ["empty" if pd.isna(x) else (x.hex() if isinstance(x, float) else x)
             for x in left[name].tolist()]
        b = ["empty" if pd.isna(x) else (x.hex() if isinstance(x, float) else x)
             for x in right[name].tolist()]
        assert a == b, name


CALLS = [
    ("incidence", lambda t, g, **k: jkspecies.incidence(t, g, **k)),
    ("incidence limit", lambda t, g, **k: jkspecies.incidence(t, g, coefficients="limit", **k)),
    ("incidence whole", lambda t, g, **k: jkspecies.incidence(t, **k)),
    ("abundance sites", lambda t, g, **k: jkspecies.abundance(t, **k)),
    ("abundance pooled", lambda t, g, **k: jkspecies.abundance(t, g, **k)),
]


@pytest.mark.parametrize("seed", range(8))
@pytest.mark.parametrize("name, call", CALLS, ids=[name for name, _ in CALLS])
def test_sparse_and_transposed_tables_give_what_the_dense_table_gives(seed, name, call):
    counts, groups = random_counts(100 + seed)
    for orders in (False, True):
        expected = call(counts, groups, orders=orders)
        same_frames(call(counts.T, groups, samples="columns", orders=orders), expected)
        same_frames(call(np.asfortranarray(counts), groups, orders=orders), expected)
        for form in FORMATS:
            table = getattr(sparse, form)(counts)
            same_frames(call(table, groups, orders=orders), expected)
            same_frames(call(getattr(sparse, form)(counts.T), groups, samples="columns",
                             orders=orders), expected)
        # Counts of other types.
        same_frames(call(sparse.csr_matrix(counts.astype(np.float32)), groups, orders=orders),
                    expected)
        same_frames(call(sparse.csc_array(counts.astype(np.int32)), groups, orders=orders),
                    expected)


@pytest.mark.parametrize("seed", range(4))
def test_tables_with_species_as_rows_give_the_programs_csv(program, tmp_path, seed):
    counts, groups = random_counts(200 + seed)
    frame = pd.DataFrame(counts.T, index=[f"sp{j}" for j in range(counts.shape[1])],
                         columns=[f"s{i}" for i in range(counts.shape[0])])
    path = tmp_path / "species.csv"
    frame.to_csv(path, index_label="species")
    read = pd.read_csv(path, index_col=0)
    for function, options in [(jkspecies.abundance, ["--input=abundance"]),
                              (jkspecies.incidence, ["--input=incidence"])]:
        expected = program.rows(options + ["--transpose", "--format=csv"], path=path)
        for table in (read, sparse.csr_matrix(read.to_numpy()), sparse.coo_array(read.to_numpy())):
            got = function(table, samples="columns")
            assert len(got) == len(expected)
            skip = ("title",) if function is jkspecies.incidence or table is not read else ()
            for want, row in zip(expected, frame_rows(got)):
                assert_same_row(jkspecies.SUMMARY_COLUMNS, want, row, skip=skip)


def test_duplicate_entries_are_added_and_stored_zeros_are_none():
    rows, columns = np.array([0, 0, 1, 1, 2, 2]), np.array([1, 1, 0, 2, 2, 0])
    values = np.array([2, 3, 1, 0, 4, 0])
    table = sparse.coo_matrix((values, (rows, columns)), shape=(3, 3))
    dense = table.toarray()
    assert dense[0, 1] == 5 and dense[1, 2] == 0
    for function in (jkspecies.abundance, jkspecies.incidence):
        same_frames(function(table), function(dense))
        same_frames(function(sparse.csr_matrix((values, (rows, columns)), shape=(3, 3))),
                    function(dense))


@pytest.mark.parametrize("bad, shown", [(-1.0, "-1.0"), (np.nan, "NaN"), (2.5, "2.5"),
                                        (np.inf, "inf")])
def test_a_sparse_cell_that_is_no_count_is_named_row_by_row(bad, shown):
    dense = np.zeros((4, 5))
    dense[0, 4] = 1.0
    dense[2, 3] = bad
    dense[3, 0] = -7.0
    for form in ("csr_matrix", "csc_matrix", "coo_array"):
        for function in (jkspecies.incidence, jkspecies.abundance):
            with pytest.raises(ValueError, match=rf"^row 2, column 3: {shown} is not a whole"):
                function(getattr(sparse, form)(dense))
            # Species as rows: the same cell of the transposed table, which
            # comes first in its own rows.
            transposed = dense.T.copy()
            with pytest.raises(ValueError, match=r"^row 0, column 3: -7\.0 is not a whole"):
                function(getattr(sparse, form)(transposed), samples="columns")


def test_a_sparse_table_is_never_laid_out_densely():
    # Two million samples by a hundred thousand species: 1.6 TB of doubles,
    # had its zeros been laid out.
    rng = np.random.default_rng(5)
    rows = rng.integers(0, 2_000_000, size=3000)
    columns = rng.integers(0, 100_000, size=3000)
    table = sparse.csr_matrix((np.ones(3000), (rows, columns)), shape=(2_000_000, 100_000))
    whole = jkspecies.incidence(table)
    assert whole["S"].iloc[0] == len(np.unique(columns))
    assert whole["samples"].iloc[0] == 2_000_000
    keys = np.zeros(2_000_000, dtype=np.int64)
    keys[1_000_000:] = 1
    assert jkspecies.abundance(table.T, keys, samples="columns")["S"].sum() >= whole["S"].iloc[0]


def test_a_sparse_table_takes_its_groups_as_keys():
    counts, groups = random_counts(7)
    with pytest.raises(ValueError, match="a sparse table holds no group column"):
        jkspecies.incidence(sparse.csr_matrix(counts), "site")
    same_frames(jkspecies.incidence(sparse.csr_matrix(counts), pd.Series(groups, name="site")),
                jkspecies.incidence(counts, pd.Series(groups, name="site")))
    # A Series of a DataFrame's column, by position: an array's samples have
    # no labels to match.
    frame = pd.DataFrame(counts, index=[f"trap {i}" for i in range(len(counts))])
    keys = pd.Series(groups, index=frame.index, name="site")
    same_frames(jkspecies.incidence(sparse.csr_matrix(counts), keys),
                jkspecies.incidence(frame, keys).reset_index(drop=True).set_index(
                    pd.Index(pd.unique(groups), name="site")))
