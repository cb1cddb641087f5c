"""Arguments of the wrong type are refused with a TypeError that names the
argument, in a short sentence: text is no number (``["20", "5"]``,
``S="31"``, ``alpha="0.05"``), None is no level, and a Series or an array
is named, never printed. NaN is a value like any other that is not finite:
the data set's row says DS-02, as the core and the R package have it."""

from __future__ import annotations

import math
import re

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")

TABLE = np.array([[1, 0, 2], [0, 3, 1]])

TYPE_ERRORS = [
    # call, the message's start
    (lambda: jkspecies.jackknife(["20", "5"]), "f must hold numbers, not values of dtype <U2"),
    (lambda: jkspecies.jackknife("20 5"), "f must hold numbers, not '20 5'"),
    (lambda: jkspecies.jackknife([20, None, 3]), "f[1] is None: f must hold numbers"),
    (lambda: jkspecies.jackknife([20, "5"]), "f must hold numbers, not values of dtype <U21"),
    (lambda: jkspecies.jackknife([20, 5], S="31"), "S must be a number, not '31'"),
    (lambda: jkspecies.jackknife([20, 5], S=True), "S must be a number, not True"),
    (lambda: jkspecies.jackknife([True, False]), "f must hold numbers, not values of dtype bool"),
    (lambda: jkspecies.jackknife([20, 5], alpha="0.05"), "alpha must be a number, not '0.05'"),
    (lambda: jkspecies.jackknife([20, 5], level=None),
     "level must be a number strictly between 0 and 1 (the confidence level of the interval), "
     "not None"),
    (lambda: jkspecies.jackknife([20, 5], level="0.9"), "level must be a number"),
    (lambda: jkspecies.jackknife([20, 5], samples="6"), "samples = '6'"),
    (lambda: jkspecies.jackknife([20, 5], samples=6.0), "samples = 6.0"),
    (lambda: jkspecies.jackknife([20, 5], samples=True), "samples = True"),
    (lambda: jkspecies.jackknife_many(["31"], [[20, 5]]), "S must hold numbers"),
    (lambda: jkspecies.jackknife_many([31], [["20", "5"]]), "F must hold numbers"),
    (lambda: jkspecies.jackknife_many([31], [[20, 5]], level=None), "level must be a number"),
    (lambda: jkspecies.abundance(TABLE, level=None), "level must be a number"),
    (lambda: jkspecies.incidence(TABLE, alpha="0.1"), "alpha must be a number"),
    (lambda: jkspecies.incidence(TABLE, orders="yes"), "orders must be True or False"),
    (lambda: jkspecies.incidence(np.array([["1", "0"]])), "a table of counts holds numbers"),
]


@pytest.mark.parametrize("call, message", TYPE_ERRORS, ids=[m for _, m in TYPE_ERRORS])
def test_arguments_of_the_wrong_type(call, message):
    with pytest.raises(TypeError, match="^" + re.escape(message)):
        call()


def test_a_series_in_a_message_is_named_not_printed():
    traps = pd.DataFrame({"site": ["a", "b", "a"] * 400, "x": [1, 0, 1] * 400})
    keys = pd.Series(["a", "b", "a"] * 400, name="site", index=range(5, 1205))
    with pytest.raises(ValueError) as caught:
        jkspecies.incidence(traps.drop(columns="site"), keys)
    text = str(caught.value)
    assert text.startswith("group: a Series 'site' of 1200 values has no key for the sample 0")
    assert len(text) < 200
    with pytest.raises(ValueError, match=r"^no column 'plot' in the table"):
        jkspecies.incidence(traps, "plot")


def test_a_long_value_in_a_message_is_cut():
    with pytest.raises(TypeError) as caught:
        jkspecies.jackknife([1, 2], S="x" * 500)
    assert len(str(caught.value)) < 120


@pytest.mark.parametrize("f, S", [([20, math.nan, 3], 31.0), ([20, 5, 3], math.nan),
                                  (np.array([20, np.nan]), 25.0)])
def test_nan_is_a_value_that_is_not_finite(f, S):
    with pytest.warns(jkspecies.EstimationWarning, match="DS-02"):
        result = jkspecies.jackknife(f, S)
    assert result.status == "DS-02" and result.estimate is None
    with pytest.warns(jkspecies.EstimationWarning, match="DS-02"):
        many = jkspecies.jackknife_many([S], [f])
    assert many["status"].tolist() == ["DS-02"]


def test_numbers_of_numpy_and_python_alike():
    want = jkspecies.jackknife([20.0, 5.0, 3.0, 2.0, 1.0], S=31.0)
    for f, S in [([20, 5, 3, 2, 1], 31), (np.array([20, 5, 3, 2, 1], dtype=np.int32), np.int64(31)),
                 ([np.float32(20), 5, 3, 2, 1], np.float64(31)),
                 (np.array([20, 5, 3, 2, 1], dtype=object), 31)]:
        assert jkspecies.jackknife(f, S) == want
    assert jkspecies.jackknife([20, 5, 3, 2, 1], S=31, alpha=np.float64(0.05),
                               level=np.float32(0.5)).level == 0.5
