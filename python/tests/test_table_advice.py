"""The advice for a table that reads but looks wrong, as the program gives it
for a file, in the call's one EstimationWarning and before what it says of
the data sets: each pitfall in each form of the table (DataFrame, numpy
array, scipy.sparse, samples as columns), and none on the examples and on
well-formed tables."""

from __future__ import annotations

import re
import warnings
from typing import Any, List

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")

_DATA_SETS = re.compile(r"^(data set [0-9]+ |[0-9]+ of [0-9]+ data sets )")
GENERA = ["Carabus", "Nebria", "Amara", "Abax", "Leistus", "Harpalus", "Bembidion", "Trechus",
          "Clivina", "Licinus"]
DROP_IT = ": if it is not a species, drop it from the table"


def advice_of(call: Any, *args: Any, **kwargs: Any) -> List[str]:
    """The texts of the one warning of call(*args, **kwargs) before those of
    its data sets; [] for none."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call(*args, **kwargs)
    if not caught:
        return []
    assert len(caught) == 1, [str(w.message) for w in caught]
    texts = str(caught[0].message).split("; ")
    for at, text in enumerate(texts):
        if _DATA_SETS.match(text):
            return texts[:at]
    return texts


def presences(samples: int, species: int) -> Any:
    """Presences of species each in some samples but not all, named like
    species, the samples "trap a", "trap b", ..."""
    x = np.zeros((samples, species), dtype=np.int64)
    for j in range(species):
        x[[(j + 1 + k * 3) % samples for k in range(3)], j] = 1
    return pd.DataFrame(x, index=[f"trap {chr(97 + s)}" for s in range(samples)],
                        columns=[f"{GENERA[j]} sp." for j in range(species)])


def forms(frame: Any) -> List[Any]:
    """(name, table, samples, named) of a table of samples as rows: the
    DataFrame, its array, a CSR and a CSC matrix, and the DataFrame
    transposed with samples="columns"."""
    scipy_sparse = pytest.importorskip("scipy.sparse")
    array = frame.to_numpy()
    return [("DataFrame", frame, "rows", True), ("array", array, "rows", False),
            ("csr", scipy_sparse.csr_matrix(array), "rows", False),
            ("csc", scipy_sparse.csc_matrix(array), "rows", False),
            ("transposed", frame.T, "columns", True)]


def pitfall_cases() -> List[Any]:
    year = presences(8, 6)
    year.iloc[:, 2] = 2024
    year = year.rename(columns={year.columns[2]: "Year"})
    effort = presences(8, 6) * 3
    effort.iloc[:, 1] = 12
    effort = effort.rename(columns={effort.columns[1]: "Effort"})
    counted = presences(8, 10)
    counted.iloc[:, 3] = [5, 0, 2, 7, 0, 1, 3, 0]
    twice = presences(6, 5) * 2
    total = pd.concat([twice, twice.sum().to_frame("all traps").T])
    named_total = total.rename(index={"all traps": "Total"})
    return [
        ("a year", year, jkspecies.incidence, {
            True: ['{l} "Year" is named as metadata, not as a species: if it is not one, drop it '
                   "from the table",
                   '{l} "Year" holds the same count above 1 in every {s}' + DROP_IT,
                   '{l} "Year" holds counts above 1 where the other species {l}s hold 0 and 1 '
                   "alone" + DROP_IT],
            False: ["{l} 2 holds the same count above 1 in every {s}" + DROP_IT,
                    "{l} 2 holds counts above 1 where the other species {l}s hold 0 and 1 alone"
                    + DROP_IT]}),
        ("a constant", effort, jkspecies.abundance, {
            True: ['{l} "Effort" holds the same count above 1 in every {s}' + DROP_IT],
            False: ["{l} 1 holds the same count above 1 in every {s}" + DROP_IT]}),
        ("counts among presences", counted, jkspecies.incidence, {
            True: ['{l} "Abax sp." holds counts above 1 where the other species {l}s hold 0 and 1 '
                   "alone" + DROP_IT],
            False: ["{l} 3 holds counts above 1 where the other species {l}s hold 0 and 1 alone"
                    + DROP_IT]}),
        ("a sum row", total, jkspecies.abundance, {
            True: ["the last {s} is the sum of the {s}s {above} it: delete {s} 'all traps', which "
                   "is no sample or site"],
            False: ["the last {s} is the sum of the {s}s {above} it: delete {s} 6, which is no "
                    "sample or site"]}),
        ("a total row", named_total, jkspecies.incidence, {
            True: ["the last {s} is named as a total: delete {s} 'Total', which is no sample or "
                   "site"],
            # Unnamed, a sum row still is one.
            False: ["the last {s} is the sum of the {s}s {above} it: delete {s} 6, which is no "
                    "sample or site"]}),
    ]


@pytest.mark.parametrize("name, frame, call, expected", pitfall_cases(),
                         ids=[case[0] for case in pitfall_cases()])
def test_each_pitfall_gives_its_advice_in_the_one_warning(name, frame, call, expected):
    for form, table, samples, named in forms(frame):
        rows = samples == "rows"
        words = {"l": "column" if rows else "row", "s": "row" if rows else "column",
                 "above": "above" if rows else "before"}
        want = [text.format(**words) for text in expected[named]]
        assert advice_of(call, table, samples=samples) == want, f"{name}, {form}"


def test_a_group_taken_out_leaves_the_species_named_by_their_place():
    frame = presences(8, 6)
    frame.iloc[:, 4] = 4
    group = np.repeat([1, 2], 4)
    array = np.column_stack([group, frame.to_numpy()])
    assert advice_of(jkspecies.abundance, array, 0) == [
        "column 5 holds the same count above 1 in every row" + DROP_IT]
    assert advice_of(jkspecies.abundance, frame.to_numpy(), group) == [
        "column 4 holds the same count above 1 in every row" + DROP_IT]
    grouped = frame.assign(plot=group)
    assert advice_of(jkspecies.abundance, grouped, "plot") == [
        'column "Leistus sp." holds the same count above 1 in every row' + DROP_IT]
    assert advice_of(jkspecies.abundance, grouped.groupby("plot")) == [
        'column "Leistus sp." holds the same count above 1 in every row' + DROP_IT]
    named = presences(8, 6)
    named.insert(0, "depth", [2, 5, 1, 3, 8, 2, 4, 6])
    named.insert(0, "site", group)
    assert advice_of(jkspecies.incidence, named, "site")[0] == (
        'column "depth" is named as metadata, not as a species: if it is not one, drop it from '
        "the table")


def test_an_incidence_table_of_species_as_rows_is_told_to_be_read_the_other_way():
    m = presences(10, 10)
    m.index = [f"s{i}" for i in range(1, 11)]
    wide = pd.concat([m, m, m], axis=1)
    wide.columns = [f"{label} {i}" for i, label in enumerate(wide.columns, 1)]
    assert advice_of(jkspecies.incidence, wide.T) == [
        "the table has 30 samples (rows) and only 10 species (columns), whose names look like "
        'samples\' names: if its rows are species, give samples="columns"']
    assert advice_of(jkspecies.incidence, wide, samples="columns") == [
        "the table has 30 samples (columns) and only 10 species (rows), whose names look like "
        'samples\' names: if its columns are species, give samples="rows"']
    long = np.zeros((60, 16), dtype=np.int64)
    for j in range(16):
        long[[(j + 1 + k * 7) % 60 for k in range(3)], j] = 1
    assert advice_of(jkspecies.incidence, long[:, :15]) == [
        "the table has 60 samples (rows) and only 15 species (columns): if its rows are species, "
        'give samples="columns"']
    assert advice_of(jkspecies.incidence, long) == []
    assert advice_of(jkspecies.abundance, wide.T) == []
    # One site's list of species, transposed by mistake: a single species
    # column; with a group it is samples of one species, as given.
    site = pd.DataFrame([[1, 1, 0, 1, 1]], index=["Wood A"],
                        columns=[f"sp{i}" for i in range(1, 6)])
    assert advice_of(jkspecies.incidence, site.T) == [
        "the table has 5 samples (rows) and only 1 species (columns): if its rows are species, "
        'give samples="columns"']
    one = pd.DataFrame({"plot": ["a", "a", "b", "b", "b"], "sp": [1, 0, 1, 1, 0]})
    assert advice_of(jkspecies.incidence, one, group="plot") == []
    # A GroupBy has its samples as rows whatever they hold.
    assert advice_of(jkspecies.incidence, wide.T.groupby(np.zeros(30))) == []


def test_the_examples_and_well_formed_random_tables_get_no_advice(examples):
    beetles = pd.read_csv(examples / "beetles.csv", index_col=0)
    birds = pd.read_csv(examples / "birds.csv", index_col=0)
    assert advice_of(jkspecies.incidence, beetles, "site") == []
    assert advice_of(jkspecies.abundance, birds) == []
    assert advice_of(jkspecies.incidence, birds) == []
    rng = np.random.default_rng(7117)
    for i in range(300):
        samples = int(rng.integers(2, 61))
        species = int(rng.integers(max(2, samples // 4 + 1), 41))
        means = rng.exponential(3.0, species)
        x = rng.poisson(means, size=(samples, species))
        incidence = rng.random() < 0.5
        if incidence:
            x = (x > 0).astype(np.int64)
        frame = pd.DataFrame(x, columns=[f"{GENERA[j % 10]} {(j + 1) * 7 % 101}"
                                         for j in range(species)])
        call = jkspecies.incidence if incidence else jkspecies.abundance
        for form, table, samples_are, _ in forms(frame):
            assert advice_of(call, table, samples=samples_are) == [], f"table {i}, {form}"
