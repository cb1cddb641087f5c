"""Writes the BIOM benchmark's files with python3-biom-format (Debian's
package), in FOLDER, each only where it is not there yet:

  table.biom      BIOM 2.1 (HDF5) of SAMPLES x FEATURES (default 5,000 x
                  200,000) with DENSITY of the cells nonzero (default 1 %),
                  as biom-format writes it (gzip-compressed datasets); counts
                  from a geometric distribution (most of them 1 or 2), a
                  fixed seed, and a sample metadata field "site" of 7 values;
  table.tsv       its export as QIIME's table, written by biom-format's
                  to_tsv (what `biom convert --to-tsv` writes): features as
                  rows, about 4 GB at the default size;
  table.long.csv  its long form, one row per nonzero: sample,feature,count,
                  sample by sample.

Usage: /usr/bin/python3 bench/biom_table.py FOLDER [SAMPLES FEATURES DENSITY]
"""
import os
import sys

import biom
import numpy as np
import scipy.sparse as sparse
from biom.util import biom_open


def main():
    folder = sys.argv[1]
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    features = int(sys.argv[3]) if len(sys.argv) > 3 else 200000
    density = float(sys.argv[4]) if len(sys.argv) > 4 else 0.01
    path = os.path.join(folder, "table.biom")
    if not os.path.exists(path):
        rng = np.random.default_rng(20260102)
        nonzeros = int(samples * features * density)
        cells = rng.choice(samples * features, size=nonzeros, replace=False)
        counts = rng.geometric(0.3, size=nonzeros).astype(float)
        matrix = sparse.csr_matrix((counts, (cells // samples, cells % samples)),
                                   shape=(features, samples))
        table = biom.Table(matrix, [f"ASV{i}" for i in range(features)],
                           [f"sample.{j}" for j in range(samples)],
                           sample_metadata=[{"site": f"site{j % 7}"} for j in range(samples)])
        with biom_open(path + ".part", "w") as out:
            table.to_hdf5(out, "bench/biom_table.py")
        os.replace(path + ".part", path)
    table = None
    tsv = os.path.join(folder, "table.tsv")
    if not os.path.exists(tsv):
        table = biom.load_table(path)
        with open(tsv + ".part", "w") as out:
            table.to_tsv(direct_io=out)
        os.replace(tsv + ".part", tsv)
    long_form = os.path.join(folder, "table.long.csv")
    if not os.path.exists(long_form):
        table = table or biom.load_table(path)
        ids = np.array(table.ids(axis="observation"), dtype=object)
        sample_ids = np.array(table.ids(), dtype=object)
        # Sample by sample, as a long table of samples is usually sorted: its
        # data sets, in order of first appearance, are then in the file's.
        rows = table.matrix_data.tocsc().tocoo()
        with open(long_form + ".part", "w") as out:
            out.write("sample,feature,count\n")
            block = 1 << 20
            for start in range(0, rows.nnz, block):
                end = min(start + block, rows.nnz)
                lines = (sample_ids[rows.col[start:end]] + "," + ids[rows.row[start:end]] +
                         "," + rows.data[start:end].astype(np.int64).astype(str).astype(object))
                out.write("\n".join(lines) + "\n")
        os.replace(long_form + ".part", long_form)


if __name__ == "__main__":
    main()
