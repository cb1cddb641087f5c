"""The examples' tables through pandas.read_csv and the package give the
program's --format=csv and --orders output, bit for bit."""

from __future__ import annotations

import warnings

import pytest

import jkspecies
from conftest import assert_same_row, frame_rows

pd = pytest.importorskip("pandas")

def limit_incidence(table, group, orders):
    return jkspecies.incidence(table, group, orders=orders, coefficients="limit")


CASES = [
    # file, the package's function and group, the program's options
    ("beetles.csv", jkspecies.incidence, "site", ["--input=incidence", "--group=site"]),
    ("beetles.csv", limit_incidence, "site",
     ["--input=incidence", "--group=site", "--coefficients=limit"]),
    ("birds.csv", jkspecies.abundance, None, ["--input=abundance"]),
]


@pytest.mark.parametrize("orders", [False, True], ids=["summary", "orders"])
@pytest.mark.parametrize("name, function, group, options", CASES,
                         ids=["beetles", "beetles-limit", "birds"])
def test_example_tables_give_the_programs_csv(program, examples, name, function, group, options,
                                              orders):
    table = pd.read_csv(examples / name, index_col=0)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        frame = function(table, group, orders=orders)
    flags = ["--format=csv"] + (["--orders"] if orders else [])
    header, expected = program.table(options + flags, path=examples / name)
    columns = jkspecies.ORDER_COLUMNS if orders else jkspecies.SUMMARY_COLUMNS
    assert list(frame.columns) == header
    assert list(frame.columns) == [column.name for column in columns]
    assert len(frame) == len(expected) > 0
    for want, got in zip(expected, frame_rows(frame)):
        assert_same_row(columns, want, got)


def test_beetles_transposed_with_the_group_row(program, examples, tmp_path):
    """Samples as columns, the group a row before the species (--transpose)."""
    table = pd.read_csv(examples / "beetles.csv", index_col=0)
    transposed = table.T
    path = tmp_path / "transposed.csv"
    transposed.to_csv(path, index_label="species")
    read = pd.read_csv(path, index_col=0)
    frame = jkspecies.incidence(read, "site", samples="columns")
    expected = program.rows(["--input=incidence", "--group=site", "--transpose", "--format=csv"],
                            path=path)
    assert len(frame) == len(expected) == 2
    for want, got in zip(expected, frame_rows(frame)):
        assert_same_row(jkspecies.SUMMARY_COLUMNS, want, got)



def test_the_pond_asvs_biom_file_gives_the_programs_csv(program, examples):
    """A BIOM 2.1 file read with biom-format, a data set per sample."""
    biom = pytest.importorskip("biom")
    pytest.importorskip("h5py")
    table = biom.load_table(str(examples / "pond_asvs.biom"))
    for orders in (False, True):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            frame = jkspecies.abundance(table, orders=orders)
        flags = ["--input=abundance", "--format=csv"] + (["--orders"] if orders else [])
        header, expected = program.table(flags, path=examples / "pond_asvs.biom")
        assert list(frame.columns) == header
        assert len(frame) == len(expected) > 0
        columns = jkspecies.ORDER_COLUMNS if orders else jkspecies.SUMMARY_COLUMNS
        for want, got in zip(expected, frame_rows(frame)):
            assert_same_row(columns, want, got)
