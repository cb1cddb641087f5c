"""A few hundred random data sets and tables, from a fixed seed: the package
gives what the program gives for the same data, bit for bit."""

from __future__ import annotations

import dataclasses
import random
import warnings
from collections import defaultdict
from typing import Any, Dict, List, Tuple

import numpy as np
import pytest

import jkspecies
from conftest import assert_same_row, frame_rows

DATA_SETS = 400
RESULT_COLUMNS = [c for c in jkspecies.SUMMARY_COLUMNS if c.name not in ("data_set", "title")]
ORDER_ROW_COLUMNS = [c for c in jkspecies.ORDER_COLUMNS if c.name in
                     {f.name for f in dataclasses.fields(jkspecies.OrderRow)}]


def random_data_sets(seed: int) -> List[Tuple[float, List[float]]]:
    """(S, f) pairs: mostly falling profiles of whole counts, some decimals,
    some S short of the frequencies' sum (failures), some of 0 or 50 classes."""
    rng = random.Random(seed)
    sets = []
    for _ in range(DATA_SETS):
        t = rng.choice([0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 8, 10, 12, 20, 50])
        top = rng.choice([3, 10, 40, 200])
        if rng.random() < 0.8:
            f = [float(rng.randint(0, max(1, top // (i + 1)))) for i in range(t)]
        else:
            f = [round(rng.uniform(0, top / (i + 1)), rng.choice([1, 3, 17])) for i in range(t)]
        total = sum(f)
        pick = rng.random()
        if pick < 0.1:
            S = float(rng.randint(0, 2))
        elif pick < 0.2:
            S = round(total * rng.uniform(0.3, 1.0), 2)
        else:
            S = total + rng.randint(0, 30)
        sets.append((S, f))
    return sets


def dialogue(sets: List[Tuple[float, List[float]]]) -> str:
    """The data sets as the program's dialogue reads them: numbers as the
    shortest text that reads back as the same double."""
    lines = []
    for number, (S, f) in enumerate(sets, 1):
        lines += [f"R{number}", f"{S!r} {len(f)}", " ".join(repr(x) for x in f)]
    return "\n".join(lines) + "\n"


def result_row(result: Any) -> Dict[str, Any]:
    return {f.name: getattr(result, f.name) for f in dataclasses.fields(result)}


SETTINGS = [((), {}), (("--alpha=0.1", "--level=0.9"), {"alpha": 0.1, "level": 0.9})]
# The finite form of K samples: K = 7 refuses the data sets with a class above
# it (DS-04), and leaves out f_7; K = 51 keeps every one of 50 classes.
FINITE = [(("--samples=7",), {"samples": 7}), (("--samples=51",), {"samples": 51})]


@pytest.mark.parametrize("options, settings", SETTINGS + FINITE,
                         ids=["defaults", "alpha-level", "samples-7", "samples-51"])
def test_random_data_sets_give_the_programs_csv(program, options, settings):
    sets = random_data_sets(18)
    text = dialogue(sets)
    summaries = program.rows(["--format=csv", *options], stdin=text)
    orders: Dict[str, List[Dict[str, str]]] = defaultdict(list)
    for row in program.rows(["--format=csv", "--orders", *options], stdin=text):
        orders[row["data_set"]].append(row)
    assert len(summaries) == DATA_SETS
    statuses = set()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", jkspecies.EstimationWarning)
        for (S, f), want in zip(sets, summaries):
            result = jkspecies.jackknife(f, S, **settings)
            assert_same_row(RESULT_COLUMNS, want, result_row(result))
            statuses.add(result.status)
            rows = [row for row in orders[want["data_set"]] if row["order"] != ""]
            assert len(result.orders) == len(rows)
            for order_want, order_got in zip(rows, result.orders):
                assert_same_row(ORDER_ROW_COLUMNS, order_want, result_row(order_got))
    # Among these random data sets are successes and KO-01 failures, and in
    # the limit form LI-03 (the finite form's tests stop before a negative
    # variance instead).
    assert {"ok", "KO-01"} <= statuses
    if "samples" not in settings:
        assert "LI-03" in statuses
    if settings.get("samples") == 7:
        assert "DS-04" in statuses


@pytest.mark.parametrize("samples", [None, 12])
def test_jackknife_many_gives_the_programs_csv(program, samples):
    sets = random_data_sets(19)
    options = [] if samples is None else [f"--samples={samples}"]
    summaries = program.rows(["--format=csv", *options], stdin=dialogue(sets))
    by_classes: Dict[int, List[int]] = defaultdict(list)
    for at, (_, f) in enumerate(sets):
        by_classes[len(f)].append(at)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", jkspecies.EstimationWarning)
        for t, members in by_classes.items():
            S = np.array([sets[at][0] for at in members])
            F = np.array([sets[at][1] for at in members], dtype=np.float64).reshape(len(members), t)
            records = jkspecies.jackknife_many(S, F, samples=samples)
            assert records.dtype == jkspecies.MANY_DTYPE
            for at, record in zip(members, records):
                got = {name: record[name] for name in records.dtype.names}
                for column in RESULT_COLUMNS:
                    if column.kind == "integer" and got[column.name] == jkspecies.EMPTY_INTEGER:
                        got[column.name] = None
                assert_same_row(RESULT_COLUMNS, summaries[at], got)


def random_table(rng: random.Random, rows: int, species: int, top: int) -> np.ndarray:
    table = np.zeros((rows, species))
    for column in range(species):
        presence = rng.uniform(0.02, 0.9)
        for row in range(rows):
            if rng.random() < presence:
                table[row, column] = rng.randint(1, top)
    return table


pd = pytest.importorskip("pandas")


def frame_of(table: np.ndarray, groups: List[str]) -> Any:
    frame = pd.DataFrame(table.astype(np.int64), columns=[f"sp{c}" for c in range(table.shape[1])],
                         index=[f"s{r}" for r in range(table.shape[0])])
    frame.insert(min(1, frame.shape[1]), "plot", groups)
    frame.index.name = "sample"
    return frame


@pytest.mark.filterwarnings("ignore::jkspecies.EstimationWarning")
@pytest.mark.parametrize("seed", range(12))
def test_random_tables_give_the_programs_csv(program, tmp_path, seed):
    rng = random.Random(1000 + seed)
    rows = rng.choice([1, 3, 12, 40, 130])
    table = random_table(rng, rows, rng.randint(1, 45), rng.choice([1, 3, 70]))
    groups = [rng.choice(["north", "south", "east, by the wood"][: rng.randint(1, 3)])
              for _ in range(rows)]
    frame = frame_of(table, groups)
    path = tmp_path / "table.csv"
    frame.to_csv(path)
    read = pd.read_csv(path, index_col=0)
    species_only = read.drop(columns="plot")
    pooled = read.groupby("plot", sort=False).sum()
    pooled_path = tmp_path / "pooled.csv"
    pooled.to_csv(pooled_path)

    cases = [
        (jkspecies.incidence(read, "plot"), ["--input=incidence", "--group=plot"], path, ()),
        (jkspecies.incidence(read, "plot", coefficients="limit"),
         ["--input=incidence", "--group=plot", "--coefficients=limit"], path, ()),
        (jkspecies.incidence(species_only), ["--input=incidence"], None, ("title",)),
        (jkspecies.abundance(species_only), ["--input=abundance"], None, ()),
        (jkspecies.abundance(read, "plot"), ["--input=abundance"], pooled_path, ()),
    ]
    for frame_got, options, source, skip in cases:
        if source is None:
            source = tmp_path / "species.csv"
            species_only.to_csv(source)
        expected = program.rows(options + ["--format=csv"], path=source)
        assert len(frame_got) == len(expected)
        for want, got in zip(expected, frame_rows(frame_got)):
            assert_same_row(jkspecies.SUMMARY_COLUMNS, want, got, skip=skip)
