"""One warning a call: an EstimationWarning that counts the data sets with
warnings or failures and names the first, raised at the caller's line; the
texts of each data set stay in its warnings column. A data set with no
estimate to give (one sample, t = 0, no species) has empty estimate cells,
never 0, and warnings that say why."""

from __future__ import annotations

import warnings

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")

F1_ZERO = "f_1 = 0: no species was seen only once, so the first-order estimate is S itself"
FRACTION = "is not a whole number; it enters the estimates as given"
ONE_SAMPLE = ("only 1 sample: the jackknife needs 2 or more, and the coefficients of 1 sample "
              "have no order; there is no estimate to give")
NO_CLASSES = "t is below 1: with no frequency class there is no estimate to give"
NO_SPECIES = "S = 0 and every frequency is 0: with no species there is no estimate to give"


def plots():
    """Plot A of three traps, plot B of one (no estimate), plot C of two
    whose species are each in both (f_1 = 0)."""
    return pd.DataFrame(
        {"plot": ["A", "A", "A", "B", "C", "C"],
         "Carabus": [1, 0, 2, 1, 1, 3], "Nebria": [0, 3, 1, 0, 2, 1], "Amara": [1, 0, 0, 1, 0, 0]},
        index=pd.Index([f"trap {i}" for i in range(6)], name="trap"))


F_MANY = np.array([[20, 5, 3], [4.5, 4, 1], [12, 3, 1], [2, 2, 2.5]])
S_MANY = np.array([31.0, 12.0, 20.0, 9.0])

# Each call, on a line of its own (the warning must name that line), and its
# one warning.
CALLS = [
    (lambda: jkspecies.jackknife([12.5, 5, 2], 30), f"jackknife: f_1 = 12.5 {FRACTION}"),
    (lambda: jkspecies.jackknife([5], 5, samples=1), f"jackknife: {ONE_SAMPLE}"),
    (lambda: jkspecies.jackknife_many(S_MANY, F_MANY),
     f"2 of 4 data sets have warnings or failed; the first is row 1 of F: f_1 = 4.5 {FRACTION}"),
    (lambda: jkspecies.incidence(plots(), "plot"),
     f'2 of 3 data sets have warnings or failed; the first is data set 2 "B": {ONE_SAMPLE}'),
    (lambda: jkspecies.incidence(plots(), "plot", orders=True),
     f'2 of 3 data sets have warnings or failed; the first is data set 2 "B": {ONE_SAMPLE}'),
    (lambda: jkspecies.abundance(np.array([[0, 0, 0], [1, 2, 1], [3, 1, 1]])),
     f'2 of 3 data sets have warnings or failed; the first is data set 1 "0": {NO_CLASSES}'),
    # Why Chao's estimate or ACE has no value is no warning of the call's.
    (lambda: jkspecies.jackknife([20, 5, 3, 2, 1], 31), None),
]


@pytest.mark.parametrize("call, message", CALLS, ids=[str(i) for i in range(len(CALLS))])
def test_one_warning_a_call_at_the_callers_line(call, message):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    shown = [w for w in caught if issubclass(w.category, jkspecies.EstimationWarning)]
    if message is None:
        assert shown == []
        return
    assert [str(w.message) for w in shown] == [message]
    # Raised where the package was called: the lambda's line of this file.
    assert shown[0].filename == __file__
    assert shown[0].lineno == call.__code__.co_firstlineno


def test_the_warnings_column_holds_every_text_of_each_data_set():
    with pytest.warns(jkspecies.EstimationWarning):
        sites = jkspecies.incidence(plots(), "plot")
    assert sites["warnings"].dtype == object
    texts = sites["warnings"].tolist()
    assert all(isinstance(text, str) for text in texts)
    assert texts[1].startswith(ONE_SAMPLE)
    assert texts[2].startswith(F1_ZERO + "; ")  # then those of Chao2 and ICE
    # The order rows hold those of the values and the estimate, as the
    # program's --orders writes them: none about Chao2 and ICE, which they do
    # not show.
    with pytest.warns(jkspecies.EstimationWarning):
        orders = jkspecies.incidence(plots(), "plot", orders=True)
    assert set(orders.loc[["C"], "warnings"]) == {F1_ZERO}
    assert sites.loc["A", "warnings"].startswith("Chao2: ")  # A's only text
    assert set(orders.loc[["A"], "warnings"]) == {""}
    assert "B" not in orders.index  # one sample: no order
    # None where a data set has no warning at all.
    quiet = jkspecies.jackknife([20, 5, 3, 2, 1, 0, 0, 0, 0, 0], 31)
    assert quiet.warnings == ""


ESTIMATE_FIELDS = ["selected_order", "theta", "estimate", "se", "lower", "upper"]

NO_ESTIMATE = [
    # f, S, samples, the reason, the first of the data set's warnings
    ([], 0.0, None, NO_CLASSES, NO_CLASSES),
    ([], 7.0, None, NO_CLASSES, NO_CLASSES),
    ([5], 5.0, 1, ONE_SAMPLE, ONE_SAMPLE),
    ([0, 0], 0.0, None, NO_SPECIES, F1_ZERO),
]


@pytest.mark.parametrize("f, S, samples, reason, first", NO_ESTIMATE)
def test_no_estimate_to_give_leaves_the_cells_empty(f, S, samples, reason, first):
    with pytest.warns(jkspecies.EstimationWarning, match="^jackknife: "):
        result = jkspecies.jackknife(f, S, samples=samples)
    assert result.status == "ok"
    assert [getattr(result, name) for name in ESTIMATE_FIELDS] == [None] * 6
    assert reason in result.warnings
    # The same in each row of jackknife_many, with one warning for both.
    F = np.array([f, f], dtype=np.float64).reshape(2, len(f))
    with pytest.warns(jkspecies.EstimationWarning) as caught:
        records = jkspecies.jackknife_many([S, S], F, samples=samples)
    assert [str(w.message) for w in caught] == [
        f"2 of 2 data sets have warnings or failed; the first is row 0 of F: {first}"]
    assert records["selected_order"].tolist() == [jkspecies.EMPTY_INTEGER] * 2
    assert all(np.isnan(records[name]).all() for name in ESTIMATE_FIELDS[1:])


def test_a_group_of_one_sample_and_an_empty_table_have_empty_estimate_cells():
    with pytest.warns(jkspecies.EstimationWarning):
        sites = jkspecies.incidence(plots(), "plot")
    one = sites.loc["B"]
    assert one["status"] == "ok" and one["samples"] == 1
    assert pd.isna(one["selected_order"]) and np.isnan(one["estimate"]) and np.isnan(one["lower"])
    # The others give theirs.
    assert not np.isnan(sites.loc["A", "estimate"])
    with pytest.warns(jkspecies.EstimationWarning, match=NO_CLASSES):
        empty = jkspecies.incidence(np.zeros((0, 3)))
    assert np.isnan(empty["estimate"].iloc[0]) and pd.isna(empty["selected_order"].iloc[0])
