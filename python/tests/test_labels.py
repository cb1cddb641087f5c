"""Results keyed by the data sets' labels: the index holds each data set's
key as it was given (an int stays an int), named after the group, so that
a join back to the sites' metadata matches; the order rows carry the same
key, so that a slice of the results finds exactly its orders. A group is a
column's label, the keys themselves (list, array, Index, Series matched by
its index, categorical in the order of its categories) or a GroupBy."""

from __future__ import annotations

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")

pytestmark = pytest.mark.filterwarnings("ignore::jkspecies.EstimationWarning")

RNG = np.random.default_rng(27)
COUNTS = RNG.poisson(RNG.uniform(0.05, 3, size=40), size=(24, 40))
SITES = np.array([103, 7, 55, 7, 103, 55, 9, 7] * 3)


def traps():
    frame = pd.DataFrame(COUNTS, columns=[f"sp{j}" for j in range(COUNTS.shape[1])],
                         index=pd.Index([f"trap {i}" for i in range(len(COUNTS))], name="trap"))
    frame.insert(3, "site", SITES)
    return frame


def meta():
    return pd.DataFrame({"habitat": ["oak", "meadow", "pond", "hedge"]},
                        index=pd.Index([7, 9, 55, 103], name="site"))


def same_values(left, right):
    """Equal frames but for their index, every double the very same."""
    assert list(left.columns) == list(right.columns)
    for name in left.columns:
        a = ["empty" if pd.isna(x) else x for x in left[name].tolist()]
        b = ["empty" if pd.isna(x) else x for x in right[name].tolist()]
        assert a == b, name


@pytest.mark.parametrize("function", [jkspecies.incidence, jkspecies.abundance])
def test_the_index_holds_the_groups_as_they_were(function):
    sites = function(traps(), "site")
    assert sites.index.name == "site"
    assert sites.index.dtype == np.int64
    assert sites.index.tolist() == [103, 7, 55, 9]  # first appearance
    assert sites["title"].tolist() == ["103", "7", "55", "9"]
    joined = meta().join(sites)
    assert joined.loc[7, "title"] == "7" and joined["S"].notna().all()
    assert meta().join(sites[["estimate"]]).loc[55, "estimate"] == sites.loc[55, "estimate"]


def test_the_order_rows_carry_the_key_of_their_data_set():
    frame = traps()
    sites = jkspecies.incidence(frame, "site")
    orders = jkspecies.incidence(frame, "site", orders=True)
    assert orders.index.name == "site"
    assert orders.index.unique().tolist() == sites.index.tolist()
    assert (sites["status"] == "ok").sum() >= 2
    for key in sites.index:
        mine = orders.loc[[key]]
        assert (mine["title"] == str(key)).all()
        # Every order, or those before the finite form's tests stopped; one
        # row without an order where the computation failed.
        if sites.loc[key, "status"] == "ok":
            assert mine["order"].tolist() == list(range(1, len(mine) + 1))
            assert 1 <= len(mine) <= sites.loc[key, "n"]
        else:
            assert len(mine) == 1 and pd.isna(mine["order"].iloc[0])
    # A slice of the results finds exactly its orders, in its own order.
    chosen = sites[sites["S"] > sites["S"].median()].iloc[::-1]
    assert len(chosen) >= 1
    picked = orders.loc[chosen.index]
    assert picked["data_set"].unique().tolist() == chosen["data_set"].tolist()
    assert picked["title"].unique().tolist() == chosen["title"].tolist()


def test_group_forms_give_the_same_data_sets():
    frame = traps()
    by_column = jkspecies.incidence(frame, "site")
    counts = frame.drop(columns="site")
    for keys in (SITES, list(SITES), pd.Index(SITES, name="site"),
                 pd.Series(SITES, index=frame.index, name="site"),
                 pd.Series(SITES[::-1], index=frame.index[::-1], name="site")):
        got = jkspecies.incidence(counts, keys)
        same_values(got, by_column)
        assert got.index.tolist() == by_column.index.tolist()
        assert got.index.name == getattr(keys, "name", None)
    # The array with the group at a position, and the array with the keys.
    array = frame.to_numpy()
    same_values(jkspecies.incidence(array, 3), by_column)
    same_values(jkspecies.incidence(counts.to_numpy(), SITES), by_column)


def test_a_groupby_keeps_its_own_order():
    frame = traps()
    by_column = jkspecies.incidence(frame, "site")
    grouped = jkspecies.incidence(frame.groupby("site"))
    assert grouped.index.tolist() == [7, 9, 55, 103] and grouped.index.name == "site"
    same_values(grouped, by_column.loc[[7, 9, 55, 103]].assign(data_set=[1, 2, 3, 4]))
    unsorted = jkspecies.incidence(frame.groupby("site", sort=False))
    same_values(unsorted, by_column)
    # A column selection, and groups of two keys.
    selected = jkspecies.abundance(frame.groupby("site")[["sp0", "sp1", "sp2"]])
    same_values(selected, jkspecies.abundance(frame[["site", "sp0", "sp1", "sp2"]].groupby("site")))
    frame["year"] = [2020, 2021] * 12
    two = jkspecies.abundance(frame.groupby(["site", "year"]))
    assert two.index.names == ["site", "year"]
    assert two.index[0] == (7, 2021) and two["title"].iloc[0] == "7, 2021"
    pooled = frame.groupby(["site", "year"]).sum()
    same_values(two.drop(columns="title"), jkspecies.abundance(pooled).drop(columns="title"))


def test_a_groupby_leaves_out_the_rows_without_a_key():
    frame = traps().astype({"site": float})
    frame.iloc[0, frame.columns.get_loc("site")] = np.nan
    kept = jkspecies.incidence(frame.groupby("site", dropna=True))
    by_hand = jkspecies.incidence(frame.iloc[1:].groupby("site"))
    same_values(kept, by_hand)
    with pytest.raises(ValueError, match="the group of sample 'trap 0' is empty"):
        jkspecies.incidence(frame, "site")


def test_a_categorical_keeps_the_order_of_its_categories():
    frame = traps()
    order = [55, 9, 103, 7, 1]  # 1 never occurs
    keys = pd.Categorical(SITES, categories=order)
    got = jkspecies.incidence(frame.drop(columns="site"), keys)
    assert got.index.tolist() == [55, 9, 103, 7]
    by_column = jkspecies.incidence(frame, "site")
    same_values(got, by_column.loc[[55, 9, 103, 7]].assign(data_set=[1, 2, 3, 4]))


def test_sites_are_keyed_by_their_labels():
    frame = traps().drop(columns="site")
    frame.index = pd.Index(range(100, 100 + len(frame)), name="plot")
    sites = jkspecies.abundance(frame)
    assert sites.index.name == "plot" and sites.index.tolist() == list(frame.index)
    assert sites["title"].tolist() == [str(label) for label in frame.index]
    array = jkspecies.abundance(frame.to_numpy())
    assert array.index.equals(pd.RangeIndex(len(frame)))
    columns = jkspecies.abundance(frame.T, samples="columns")
    assert columns.index.equals(sites.index)
    same_values(columns, sites)
    whole = jkspecies.incidence(frame)
    assert whole.index.tolist() == [""] and whole["title"].tolist() == [""]
