"""The forms a table or a list of frequencies may take: DataFrames and numpy
arrays of any layout and dtype give the same results."""

from __future__ import annotations

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")

# Some of these small tables fail at an order (S is small): that is not what
# they test.
pytestmark = pytest.mark.filterwarnings("ignore::jkspecies.EstimationWarning")

COUNTS = np.array(
    [
        [1, 0, 3, 0, 2, 0, 1],
        [0, 0, 1, 1, 5, 0, 0],
        [2, 1, 0, 0, 1, 0, 0],
        [0, 0, 4, 0, 0, 7, 1],
        [1, 0, 0, 0, 1, 0, 0],
    ],
    dtype=np.float64,
)
PLOTS = ["A", "B", "A", "B", "A"]


def same_frame(left, right, skip=()):
    """Equal DataFrames, each double the very same (NaN where both are empty)."""
    assert list(left.columns) == list(right.columns)
    for name in left.columns:
        if name in skip:
            continue
        assert left[name].dtype == right[name].dtype, name
        if left[name].dtype == np.float64:
            assert [x.hex() for x in left[name]] == [x.hex() for x in right[name]], name
        else:
            assert left[name].tolist() == right[name].tolist(), name


def same_records(left, right):
    assert left.dtype == right.dtype and left.shape == right.shape
    for name in left.dtype.names:
        if left.dtype[name] == np.float64:
            assert [x.hex() for x in left[name]] == [x.hex() for x in right[name]], name
        else:
            assert left[name].tolist() == right[name].tolist(), name


def plots_frame(counts=COUNTS):
    frame = pd.DataFrame(counts.astype(np.int64), index=[f"q{r}" for r in range(len(counts))],
                         columns=[f"sp{c}" for c in range(counts.shape[1])])
    frame.insert(2, "plot", PLOTS)
    return frame


@pytest.mark.parametrize("function", [jkspecies.incidence, jkspecies.abundance])
def test_arrays_of_any_layout_give_what_the_dataframe_gives(function):
    expected = function(pd.DataFrame(COUNTS))
    layouts = {
        "C order": COUNTS,
        "Fortran order": np.asfortranarray(COUNTS),
        "int64": COUNTS.astype(np.int64),
        "uint8": COUNTS.astype(np.uint8),
        "float32": COUNTS.astype(np.float32),
        "a strided view": np.repeat(COUNTS, 2, axis=1)[:, ::2],
        "a reversed view": COUNTS[:, ::-1][:, ::-1],
        "a transposed view": np.ascontiguousarray(COUNTS.T).T,
        "unaligned": unaligned(COUNTS),
        "a list of lists": COUNTS.tolist(),
    }
    for name, table in layouts.items():
        same_frame(function(table), expected)


def test_dataframe_of_plots_and_the_array_with_the_group_position():
    frame = plots_frame()
    by_name = jkspecies.incidence(frame, "plot")
    assert by_name["title"].tolist() == ["A", "B"]
    # An array of numbers, the group column holding numbers too.
    numeric = np.column_stack([COUNTS[:, :2], [1.0 if p == "A" else 2.0 for p in PLOTS],
                               COUNTS[:, 2:]])
    by_position = jkspecies.incidence(numeric, 2)
    assert by_position["title"].tolist() == ["1.0", "2.0"]
    same_frame(by_position, by_name, skip=("title",))


def test_samples_as_columns_read_the_transposed_table():
    frame = plots_frame()
    same_frame(jkspecies.incidence(frame.T, "plot", samples="columns"),
               jkspecies.incidence(frame, "plot"))
    same_frame(jkspecies.incidence(COUNTS.T, samples="columns"), jkspecies.incidence(COUNTS))


def test_presence_as_true_and_false_and_nullable_integers():
    presence = pd.DataFrame(COUNTS > 0)
    same_frame(jkspecies.incidence(presence), jkspecies.incidence(pd.DataFrame(COUNTS)))
    nullable = pd.DataFrame(COUNTS).astype("Int64")
    same_frame(jkspecies.abundance(nullable), jkspecies.abundance(pd.DataFrame(COUNTS)))


def test_abundance_pools_the_sites_of_a_group():
    frame = plots_frame()
    pooled = frame.groupby("plot", sort=False).sum()
    same_frame(jkspecies.abundance(frame, "plot"), jkspecies.abundance(pooled))


def test_titles_and_numbers_of_the_data_sets():
    frame = plots_frame()
    sites = jkspecies.abundance(frame.drop(columns="plot"))
    assert sites["data_set"].tolist() == [1, 2, 3, 4, 5]
    assert sites["title"].tolist() == ["q0", "q1", "q2", "q3", "q4"]
    assert jkspecies.abundance(COUNTS)["title"].tolist() == ["0", "1", "2", "3", "4"]
    whole = jkspecies.incidence(COUNTS)
    assert whole["data_set"].tolist() == [1] and whole["title"].tolist() == [""]
    # In order of first appearance, as the program has them.
    frame["plot"] = ["z", "a", "z", "m", "a"]
    assert jkspecies.incidence(frame, "plot")["title"].tolist() == ["z", "a", "m"]


def test_dtypes_follow_the_kinds_of_the_columns():
    kinds = {"integer": "Int64", "number": "float64", "text": "object"}
    for orders, columns in ((False, jkspecies.SUMMARY_COLUMNS), (True, jkspecies.ORDER_COLUMNS)):
        frame = jkspecies.incidence(COUNTS, orders=orders)
        assert [str(frame[c.name].dtype) for c in columns] == [kinds[c.kind] for c in columns]


def test_an_empty_table_is_one_data_set_without_classes():
    with pytest.warns(jkspecies.EstimationWarning, match="t is below 1"):
        frame = jkspecies.incidence(np.zeros((0, 4)))
    assert frame[["S", "t", "n"]].iloc[0].tolist() == [0.0, 0.0, 0]
    assert np.isnan(frame["estimate"].iloc[0])
    assert jkspecies.abundance(np.zeros((0, 4))).empty
    with pytest.warns(jkspecies.EstimationWarning):
        assert jkspecies.incidence(np.zeros((0, 4)), orders=True).empty


@pytest.mark.parametrize(
    "f",
    [[20, 5, 3, 2, 1], (20, 5, 3, 2, 1), np.array([20, 5, 3, 2, 1]),
     np.array([20, 5, 3, 2, 1], dtype=np.float32), np.array([1, 20, 9, 5, 7, 3, 0, 2, 4, 1])[1::2]],
    ids=["list", "tuple", "int array", "float32 array", "strided view"],
)
def test_frequencies_as_any_sequence(f):
    assert jkspecies.jackknife(f, 31) == jkspecies.jackknife([20.0, 5.0, 3.0, 2.0, 1.0], 31.0)


def unaligned(array):
    """The array's doubles at an address that is not a multiple of 8."""
    array = np.asarray(array, dtype=np.float64)
    return np.frombuffer(b"\0" + array.tobytes(), dtype=np.float64, offset=1).reshape(array.shape)


def test_unaligned_arrays_of_frequencies():
    f = [20.0, 5.0, 3.0, 2.0, 1.0]
    assert unaligned(f).ctypes.data % 8 != 0
    assert jkspecies.jackknife(unaligned(f), 31) == jkspecies.jackknife(f, 31)
    same_records(jkspecies.jackknife_many(unaligned([31.0]), unaligned([f])),
                 jkspecies.jackknife_many([31.0], [f]))


def test_S_defaults_to_the_sum_of_the_frequencies():
    assert jkspecies.jackknife([20, 5, 3, 2, 1]).S == 31.0
    assert jkspecies.jackknife([0.1] * 10).S == 1.0  # rounded once, not ten times
    assert jkspecies.jackknife([20, 5, 3, 2, 1]) == jkspecies.jackknife([20, 5, 3, 2, 1], S=31)


def test_jackknife_many_takes_any_layout_and_equals_jackknife():
    rng = np.random.default_rng(18)
    F = rng.integers(0, 30, size=(50, 6)).astype(np.float64)
    S = F.sum(axis=1) + rng.integers(0, 10, size=50)
    expected = jkspecies.jackknife_many(S, F)
    for s, f in [
        (S, np.asfortranarray(F)),
        (np.repeat(S, 2)[::2], np.repeat(F, 3, axis=1)[:, ::3]),
        (S.tolist(), F.tolist()),
    ]:
        same_records(jkspecies.jackknife_many(s, f), expected)
    for record, (s, f) in zip(expected, zip(S, F)):
        one = jkspecies.jackknife(f, s)
        for name in expected.dtype.names:
            got = record[name]
            want = getattr(one, name)
            if want is None:
                assert (np.isnan(got) if isinstance(got, float) else got == -1), name
            else:
                assert got == want, name


def test_jackknife_many_of_no_data_sets():
    records = jkspecies.jackknife_many(np.zeros(0), np.zeros((0, 5)))
    assert records.shape == (0,) and records.dtype == jkspecies.MANY_DTYPE
