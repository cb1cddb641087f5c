"""Writes the BIOM examples in examples/ with python3-biom-format (Debian's
package), the library that QIIME and most amplicon pipelines write their
tables with: pond_asvs.biom (BIOM 1.0, JSON), its export as QIIME's
tab-separated table pond_asvs.tsv, and its long form pond_asvs.long.csv, one
row per sample and ASV with a count. All three hold the same counts, so that
jkspecies gives the same rows for each (examples/pond_asvs.out).

Usage: /usr/bin/python3 tests/biom/make_examples.py examples/
"""
import csv
import os
import sys

import biom
import numpy as np

# Read counts of 14 amplicon sequence variants in water from three ponds, as
# a denoising pipeline leaves them: a few common variants and many seen once
# or twice.
SAMPLES = ["pond.A", "pond.B", "pond.C"]
COUNTS = [
    # pond.A, pond.B, pond.C
    [120, 87, 240],
    [35, 0, 12],
    [2, 1, 0],
    [1, 0, 3],
    [0, 2, 1],
    [1, 1, 0],
    [4, 0, 0],
    [0, 1, 2],
    [1, 0, 0],
    [0, 0, 1],
    [2, 3, 0],
    [0, 1, 0],
    [1, 0, 2],
    [0, 0, 1],
]
TAXA = [
    "k__Bacteria; p__Cyanobacteria",
    "k__Bacteria; p__Proteobacteria",
    "k__Bacteria; p__Bacteroidota",
    "k__Bacteria; p__Actinobacteriota",
    "k__Bacteria; p__Proteobacteria",
    "k__Bacteria; p__Verrucomicrobiota",
    "k__Bacteria; p__Bacteroidota",
    "k__Bacteria; p__Planctomycetota",
    "k__Bacteria; p__Proteobacteria",
    "k__Bacteria; p__Chloroflexi",
    "k__Bacteria; p__Actinobacteriota",
    "k__Bacteria; p__Firmicutes",
    "k__Bacteria; p__Proteobacteria",
    "k__Archaea; p__Crenarchaeota",
]


def main(folder):
    ids = [f"ASV{i + 1}" for i in range(len(COUNTS))]
    table = biom.Table(
        np.array(COUNTS, dtype=float),
        ids,
        SAMPLES,
        observation_metadata=[{"taxonomy": taxon.split("; ")} for taxon in TAXA],
        sample_metadata=[{"pond": sample[-1], "depth_m": 0.5} for sample in SAMPLES],
        table_id="pond_asvs",
    )
    with open(os.path.join(folder, "pond_asvs.biom"), "w") as out:
        out.write(table.to_json("make_examples.py"))
        out.write("\n")
    with open(os.path.join(folder, "pond_asvs.tsv"), "w") as out:
        out.write(table.to_tsv(header_key="taxonomy", header_value="taxonomy",
                               metadata_formatter=lambda lineage: "; ".join(lineage)))
        out.write("\n")
    with open(os.path.join(folder, "pond_asvs.long.csv"), "w", newline="") as out:
        rows = csv.writer(out, lineterminator="\n")
        rows.writerow(["sample", "asv", "reads"])
        for values, asv, _ in table.iter(axis="observation"):
            for sample, count in zip(SAMPLES, values):
                if count > 0:
                    rows.writerow([sample, asv, int(count)])


if __name__ == "__main__":
    main(sys.argv[1])
