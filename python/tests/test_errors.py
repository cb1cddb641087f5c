"""Input that is no data raises ValueError naming where; a data set whose
computation fails is a result with its status and message, and the call's
one warning."""

from __future__ import annotations

import importlib
import math
import sys
import warnings

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")


def plots():
    return pd.DataFrame(
        {"plot": ["A", "A", "B"], "Carabus": [1, 0, 2], "Nebria": [0, 3, 1]},
        index=pd.Index(["trap 1", "trap 2", "trap 3"], name="trap"),
    )


@pytest.mark.parametrize("bad, shown", [(np.nan, "NaN"), (-1, "-1.0"), (2.5, "2.5"),
                                        (np.inf, "inf")])
@pytest.mark.parametrize("function", [jkspecies.incidence, jkspecies.abundance])
def test_a_cell_that_is_no_count_is_named_by_its_row_and_column(function, bad, shown):
    table = plots().astype({"Nebria": float})
    table.loc["trap 2", "Nebria"] = bad
    message = f"row 'trap 2', column 'Nebria': {shown} is not a whole number of at least 0"
    with pytest.raises(ValueError, match="^" + message.replace(".", r"\.") + "$"):
        function(table, "plot")
    # An array's cells are named by their positions.
    array = table.drop(columns="plot").to_numpy()
    with pytest.raises(ValueError, match=r"^row 1, column 1: "):
        function(array)


def test_the_transposed_table_names_its_own_row_and_column():
    table = plots().T
    table.loc["Nebria", "trap 3"] = "x"
    with pytest.raises(ValueError, match=r"^row 'Nebria', column 'trap 3': 'x' is not a number$"):
        jkspecies.incidence(table, "plot", samples="columns")
    table.loc["Nebria", "trap 3"] = "-2"
    with pytest.raises(ValueError, match=r"^row 'Nebria', column 'trap 3': -2\.0 is not a whole"):
        jkspecies.incidence(table, "plot", samples="columns")


def test_text_in_a_column_of_counts():
    table = plots()
    table["Nebria"] = ["0", "many", "1"]
    message = r"^row 'trap 2', column 'Nebria': 'many' is not a number$"
    with pytest.raises(ValueError, match=message):
        jkspecies.incidence(table, "plot")
    with pytest.raises(TypeError, match="holds numbers"):
        jkspecies.abundance(np.array([["1", "2"]]))


def test_a_missing_group_column_or_group():
    with pytest.raises(ValueError, match=r"^no column 'site' in the table"):
        jkspecies.incidence(plots(), "site")
    with pytest.raises(ValueError, match=r"^no row 'site' in the table"):
        jkspecies.incidence(plots().T, "site", samples="columns")
    with pytest.raises(ValueError, match=r"^no column 5 in the table"):
        jkspecies.abundance(np.ones((2, 3)), 5)
    table = plots()
    table.loc["trap 2", "plot"] = None
    with pytest.raises(ValueError, match=r"^the group of sample 'trap 2' is empty"):
        jkspecies.incidence(table, "plot")


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: jkspecies.incidence(np.ones((2, 2)), samples="species"), "samples"),
        (lambda: jkspecies.incidence(np.ones(3)), "two dimensions"),
        (lambda: jkspecies.jackknife([1, 2], 5, alpha=0), "alpha = 0"),
        (lambda: jkspecies.jackknife([1, 2], 5, level=1.0), "level = 1.0"),
        (lambda: jkspecies.jackknife([1, 2], 5, level=math.nan), "level = nan"),
        (lambda: jkspecies.jackknife([[1, 2]], 5), r"f must have 1 dimension\(s\)"),
        (lambda: jkspecies.jackknife_many([1, 2], np.ones((3, 2))), "one S per row of F"),
        (lambda: jkspecies.jackknife_many([1, 2], np.ones(2)), "F must have 2 dimension"),
        (lambda: jkspecies.abundance(np.ones((2, 2)), alpha=1.5), "alpha = 1.5"),
        (lambda: jkspecies.incidence(np.ones((2, 2)), coefficients="exact"), "coefficients"),
        (lambda: jkspecies.jackknife([1, 2], 5, samples=0), "samples = 0"),
        (lambda: jkspecies.jackknife([1, 2], 5, samples=-3), "samples = -3"),
        (lambda: jkspecies.jackknife([1, 2], 5, samples=2**64), "samples = 1844"),
        (lambda: jkspecies.incidence(np.ones((2, 2)), group=[1, 2, 3]),
         "group has 3 keys for 2 samples"),
    ],
)
def test_arguments_out_of_their_range(call, message):
    with pytest.raises(ValueError, match=message):
        call()


FAILURES = [
    # S, f, status: the README's examples of each failure.
    (1.0, [1.0, 0.0], "KO-01"),
    (1e300, [1e300, 1.797693134862315e300], "KO-02"),
    (5.0, [10.0, 0.0], "LI-03"),
    (51.0, [1.0, 50.0], "LI-03"),
    (10.0, [1.0] * 51, "DS-01"),
    (10.0, [1.0, math.nan], "DS-02"),
]

# With a number of samples: a nonzero class above it.
FINITE_FAILURES = [(10.0, [5.0, 2.0, 1.0], 2, "DS-04")]


@pytest.mark.parametrize("S, f, samples, status",
                         [(S, f, None, status) for S, f, status in FAILURES] + FINITE_FAILURES)
def test_a_failed_computation_is_a_result_and_one_warning(S, f, samples, status):
    with pytest.warns(jkspecies.EstimationWarning) as caught:
        result = jkspecies.jackknife(f, S, samples=samples)
    assert len(caught) == 1
    assert str(caught[0].message) == f"jackknife: {status} {result.message}"
    assert caught[0].filename == __file__  # it points at the call
    assert result.status == status and result.message
    assert result.estimate is None and result.se is None and result.orders == ()
    assert result.n == len(f)


def test_failed_data_sets_keep_their_rows_in_jackknife_many():
    S = np.array([31.0, 1.0, 5.0, 30.0])
    F = np.array([[20, 5], [1, 0], [10, 0], [10, 6]], dtype=np.float64)
    with pytest.warns(jkspecies.EstimationWarning) as caught:
        records = jkspecies.jackknife_many(S, F)
    assert records["status"].tolist() == ["ok", "KO-01", "LI-03", "ok"]
    assert [str(w.message) for w in caught] == [
        "2 of 4 data sets have warnings or failed; the first is row 1 of F: KO-01 "
        + records["message"][1]]
    assert np.isnan(records["estimate"][1]) and records["selected_order"][1] == -1
    assert records["message"][0] == "" and records["message"][1]


def test_failed_data_sets_keep_their_rows_in_a_table():
    # Plot B: one species in one of its two traps, so S = 1: KO-01 in the
    # limit form (its two orders are tested; the finite form of 2 samples has
    # one order, and nothing to test).
    table = pd.DataFrame({"plot": ["A", "A", "A", "B", "B"], "Abax": [1, 0, 1, 1, 0],
                          "Nebria": [0, 1, 1, 0, 0], "Amara": [1, 0, 0, 0, 0]},
                         index=["a1", "a2", "a3", "b1", "b2"])
    for orders in (False, True):
        with pytest.warns(jkspecies.EstimationWarning) as caught:
            frame = jkspecies.incidence(table, "plot", orders=orders, coefficients="limit")
        assert [str(w.message) for w in caught] == [
            '1 of 2 data sets has warnings or failed, data set 2 "B": KO-01 division by zero in '
            "the variance of the step between orders 1 and 2"
        ]
        failed = frame[frame["title"] == "B"]
        assert len(failed) == 1 and failed["status"].iloc[0] == "KO-01"
        assert failed["message"].iloc[0].startswith("division by zero")
        assert pd.isna(failed["estimate" if not orders else "order"].iloc[0])


def test_without_pandas_the_dataframe_functions_say_so(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match="pandas is not installed"):
        jkspecies.incidence(np.ones((2, 2)))
    with pytest.raises(ImportError, match="apt-get install python3-pandas"):
        jkspecies.abundance(np.ones((2, 2)))
    # The rest needs numpy alone, from the import on.
    for name in [m for m in sys.modules if m.startswith("jkspecies")]:
        monkeypatch.delitem(sys.modules, name)
    fresh = importlib.import_module("jkspecies")
    assert fresh.jackknife([20, 5, 3, 2, 1], 31).selected_order == 3
    assert fresh.jackknife_many([31.0], [[20, 5, 3, 2, 1]])["selected_order"][0] == 3
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        fresh.jackknife([1, 2], 5)


def test_the_extension_checks_what_it_is_given():
    from jkspecies import _core

    codes = np.zeros(2, dtype=np.int64)
    with pytest.raises(ValueError, match="out of range"):
        _core.tally_array(np.ones((2, 2)), 0, np.array([0, 1]), 1, True)
    with pytest.raises(ValueError, match="not one data set code per sample"):
        _core.tally_array(np.ones((2, 2)), 0, np.zeros(3, dtype=np.int64), 1, True)
    with pytest.raises(TypeError, match="a table holds numbers"):
        _core.tally_array(np.ones((2, 2), dtype=complex), 0, codes, 1, True)
    with pytest.raises(ValueError, match="not in increasing order"):
        # Positions out of order.
        _core.tally_sparse(np.array([0, 2]), np.array([1, 0]), np.array([1.0, 1.0]), 1, 2, True,
                           np.zeros(1, dtype=np.int64), 1, True, True)
    with pytest.raises(ValueError, match="do not fit"):
        _core.tally_sparse(np.array([0, 3]), np.array([0, 1]), np.array([1.0, 1.0]), 1, 2, True,
                           np.zeros(1, dtype=np.int64), 1, True, True)
    tally = _core.tally_array(np.ones((2, 2)), 0, codes, 1, True)
    with pytest.raises(ValueError, match="a title per data set"):
        _core.estimate_tally(tally, ["a", "b"], 0.05, 0.95, False, True)
