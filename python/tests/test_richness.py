"""Chao's estimate and ACE/ICE of a table take what the table itself says:
for abundance its n, every count added (those above 50 too), for incidence
its K samples and m, those holding a species found in at most 10 of them.
Each value here is worked out as include/jkspecies/jkspecies.h writes it,
operation by operation, from counts made here, so that it must be the very
double the package gives; in every layout and orientation of the table."""

from __future__ import annotations

import warnings

import numpy as np
import pytest

import jkspecies

pd = pytest.importorskip("pandas")
sparse = pytest.importorskip("scipy.sparse")


def chao(S, f1, f2, A):
    """Chao's estimate as the header evaluates it."""
    if f1 == 0:
        return S
    p = f2 + 1.0
    return S + A * f1 * (f1 - 1.0) / (2.0 * p)


def ice(S, f, m):
    """ICE as the header evaluates it, f the frequencies f_1 .. f_10 known."""
    s_rare = n_rare = q = 0.0
    for i, fi in enumerate(f[:10], start=1):
        s_rare += fi
        n_rare += i * fi
        q += i * (i - 1.0) * fi
    f1 = f[0]
    c = (n_rare - f1) / n_rare
    w = m / (m - 1.0)
    r = n_rare * n_rare
    h = s_rare / c * w * q / r
    positive = s_rare * m * q > (m - 1.0) * (n_rare - f1) * n_rare
    g = max(h - 1.0, 0.0) if positive else 0.0
    return (S - s_rare) + s_rare / c + f1 / c * g


def layouts(counts, samples_as_rows=True):
    """The table in each form the package reads: a DataFrame, C and Fortran
    arrays, CSR and CSC, and transposed with samples="columns"."""
    frame = pd.DataFrame(counts, columns=[f"sp{j}" for j in range(counts.shape[1])])
    return [
        ("frame", frame, "rows"),
        ("C array", np.ascontiguousarray(counts), "rows"),
        ("Fortran array", np.asfortranarray(counts), "rows"),
        ("CSR", sparse.csr_matrix(counts), "rows"),
        ("CSC", sparse.csc_matrix(counts), "rows"),
        ("transposed", np.ascontiguousarray(counts.T), "columns"),
        ("transposed CSR", sparse.csr_matrix(counts.T), "columns"),
    ]


def test_abundance_takes_every_individual_of_the_table():
    rng = np.random.default_rng(41)
    # Sites of few species, some of hundreds of individuals: n is not the
    # sum of i f_i over the 50 classes.
    counts = rng.poisson(rng.choice([0.4, 2.0, 300.0], size=12), size=(5, 12))
    group = [0, 0, 1, 1, 1]
    for name, table, samples in layouts(counts):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", jkspecies.EstimationWarning)
            sites = jkspecies.abundance(table, samples=samples)
            pooled = jkspecies.abundance(table, group, samples=samples)
        for at, row in enumerate(counts):
            n = float(row.sum())
            f1, f2 = float((row == 1).sum()), float((row == 2).sum())
            S = float((row > 0).sum())
            assert sites["chao"].iloc[at] == chao(S, f1, f2, (n - 1.0) / n), (name, at)
        for key in (0, 1):
            summed = counts[[i for i, g in enumerate(group) if g == key]].sum(axis=0)
            n = float(summed.sum())
            f1, f2 = float((summed == 1).sum()), float((summed == 2).sum())
            expected = chao(float((summed > 0).sum()), f1, f2, (n - 1.0) / n)
            assert pooled.loc[key, "chao"] == expected, (name, key)
    assert counts.max() > 50


def incidence_table():
    """12 samples: samples 0 and 11 hold only species found in 11 or 12 of
    them, so that m = 10 of K = 12; the rare species make ICE's g positive."""
    present = {
        "common": range(12), "nearly": range(11),
        "a": [1], "b": [2], "c": [3], "d": [4], "e": [5], "f": [6], "g": [7, 8],
        "h": [9], "i": [10], "j": [1, 2, 3],
    }
    counts = np.zeros((12, len(present)), dtype=np.int64)
    for column, samples in enumerate(present.values()):
        counts[list(samples), column] = 2
    return counts


def test_incidence_takes_the_samples_that_hold_a_rare_species():
    counts = incidence_table()
    incidence = (counts > 0).sum(axis=0)
    f = [float((incidence == i).sum()) for i in range(1, 12)]  # t = K - 1 = 11
    S = float((incidence > 0).sum())
    m = float(sum(1 for row in counts if any(row[incidence <= 10] > 0)))
    assert m == 10.0
    expected = ice(S, f, m)
    assert expected != ice(S, f, 12.0)  # m is what the value turns on
    for name, table, samples in layouts(counts):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", jkspecies.EstimationWarning)
            got = jkspecies.incidence(table, samples=samples)
        assert got["ace"].iloc[0] == expected, name
        assert got["chao"].iloc[0] == chao(S, f[0], f[1], 11.0 / 12.0), name
    # Two groups: m of each, counted in its own samples.
    group = [0] * 6 + [1] * 6
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", jkspecies.EstimationWarning)
        grouped = jkspecies.incidence(counts, group)
    for key in (0, 1):
        rows = counts[np.array(group) == key]
        inc = (rows > 0).sum(axis=0)
        K = len(rows)
        # K = 6 samples, at most 10: every species present is rare, and the
        # species of every sample are of class K, a rare class too.
        f_k = [float((inc == i).sum()) for i in range(1, K)] + [float((inc == K).sum())]
        m_k = float(sum(1 for row in rows if row.any()))
        S_k = float((inc > 0).sum())
        assert grouped.loc[key, "ace"] == ice(S_k, f_k + [0.0] * (10 - K), m_k), key
