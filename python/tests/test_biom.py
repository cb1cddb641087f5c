"""A biom.Table (python3-biom-format) gives what the program gives for the
same table written as a BIOM 2.1 file, bit for bit: abundance one data set
per sample titled with its id, incidence the whole table, and either grouped
by a sample metadata field (--group=FIELD), its numbers titled as the
program titles them."""

from __future__ import annotations

import numpy as np
import pytest

import jkspecies
from conftest import assert_same_row, frame_rows

pd = pytest.importorskip("pandas")
biom = pytest.importorskip("biom")
pytest.importorskip("h5py")
from biom.util import biom_open  # noqa: E402

pytestmark = pytest.mark.filterwarnings("ignore::jkspecies.EstimationWarning")


def random_table(seed):
    rng = np.random.default_rng(seed)
    samples, observations = 40, 300
    counts = rng.poisson(rng.exponential(1.5, size=(observations, 1)), size=(observations, samples))
    counts = counts * (rng.random((observations, samples)) < 0.3)
    sample_ids = [f"S{i}" for i in range(samples)]
    depth = rng.choice([1.0, 2.5, 100000.0], size=samples)
    metadata = [{"site": str(rng.choice(["north", "south", "pond"])), "depth": float(d),
                 "plot": int(rng.integers(1, 4))} for d in depth]
    return biom.Table(counts, [f"ASV{j}" for j in range(observations)], sample_ids,
                      sample_metadata=metadata)


CASES = [
    (jkspecies.abundance, None, ["--input=abundance"], ()),
    (jkspecies.abundance, "site", ["--input=abundance", "--group=site"], ()),
    (jkspecies.incidence, "depth", ["--input=incidence", "--group=depth"], ()),
    (jkspecies.incidence, "plot", ["--input=incidence", "--group=plot"], ()),
    (jkspecies.incidence, None, ["--input=incidence"], ("title",)),
]


@pytest.mark.parametrize("seed", range(3))
@pytest.mark.parametrize("function, group, options, skip", CASES,
                         ids=["abundance", "abundance-site", "incidence-depth", "incidence-plot",
                              "incidence-whole"])
def test_a_biom_table_gives_the_programs_rows(program, tmp_path, seed, function, group, options,
                                              skip):
    table = random_table(seed)
    path = tmp_path / "table.biom"
    with biom_open(str(path), "w") as out:
        table.to_hdf5(out, "jkspecies tests")
    read = biom.load_table(str(path))
    for orders in (False, True):
        flags = ["--format=csv"] + (["--orders"] if orders else [])
        expected = program.rows(options + flags, path=path)
        got = function(read, group, orders=orders)
        columns = jkspecies.ORDER_COLUMNS if orders else jkspecies.SUMMARY_COLUMNS
        assert len(got) == len(expected) > 0
        for want, row in zip(expected, frame_rows(got)):
            assert_same_row(columns, want, row, skip=skip)
    if group is None and function is jkspecies.abundance:
        assert got.index.unique().tolist() == list(read.ids(axis="sample"))
    if group == "depth":
        summary = function(read, group)
        assert summary["title"].tolist() == [jkspecies._core.shortest_text(v)
                                             for v in summary.index]
        assert "1e+05" in summary["title"].tolist() or len(summary) < 3


def test_a_biom_table_without_the_field():
    table = random_table(1)
    with pytest.raises(ValueError, match=r"^sample 'S0' has no metadata field 'habitat'"):
        jkspecies.incidence(table, "habitat")
    with pytest.raises(ValueError, match="has its samples as its columns already"):
        jkspecies.abundance(table, samples="columns")
