"""BIOM files, QIIME's tables and long tables on the real binary, against
the table of samples by species that holds the same counts.

The files are written here, at test time, by the libraries that pipelines
write them with: python3-biom-format for BIOM 2.1 (HDF5) and BIOM 1.0
(JSON, sparse) and for QIIME's tab-separated export; R's biomformat
(write_biom, dense JSON) in the mode "r". The dense JSON of BIOM 1.0, which
python3-biom-format reads but does not write, is written here from the table
and read back by python3-biom-format, which must find the same table in it.
The long form and the table of samples by species are written here with the
csv module.

Every data set must give the same row, byte for byte, in every layout and
through standard input (redirected from the file, and through a pipe); the
failures give their exact diagnostic and status. libhdf5 is loaded for a
BIOM 2.1 file alone.

Usage: biom_tables.py BINARY [python|r]; exits 77 where the writers are
missing.
"""

import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import biom
    import h5py
    import numpy as np
    from biom.util import biom_open
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

BINARY = sys.argv[1]
MODE = sys.argv[2] if len(sys.argv) > 2 else "python"
failures = []


def run(arguments, stdin=None, pipe=None, env=None):
    """The program's (status, stdout, stderr) on `arguments`; standard input
    the file `stdin`, or the bytes `pipe` through a pipe; `env` added to the
    environment."""
    environment = dict(os.environ, **(env or {}))
    if pipe is not None:
        done = subprocess.run([BINARY] + arguments, input=pipe, capture_output=True,
                              env=environment)
    elif stdin is not None:
        with open(stdin, "rb") as source:
            done = subprocess.run([BINARY] + arguments, stdin=source, capture_output=True,
                                  env=environment)
    else:
        done = subprocess.run([BINARY] + arguments, stdin=subprocess.DEVNULL,
                              capture_output=True, env=environment)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def same(got, expected, titled=True):
    """Whether two runs end alike, with the same rows (the titles aside
    unless `titled`) and warnings; a table of samples by species names the
    input line of an abundance data set's row, which a BIOM file has not."""
    def warnings(errors):
        return re.sub(r", input line [0-9]+:", ":", errors)
    rows = (got[1] == expected[1] if titled else
            rows_without_titles(got[1]) == rows_without_titles(expected[1]))
    return got[0] == expected[0] and rows and warnings(got[2]) == warnings(expected[2])


def rows_without_titles(output):
    """The CSV rows of an output with the title field emptied: an ungrouped
    incidence table is titled with its file's name."""
    rows = list(csv.reader(output.splitlines()))
    return [row[:1] + [""] + row[2:] for row in rows]


def random_table(rng, samples, features, density):
    counts = np.zeros((features, samples))
    present = rng.random((features, samples)) < density
    counts[present] = rng.geometric(0.35, size=present.sum())
    # A few large counts, past the 50 classes, and a feature present nowhere.
    counts[0, :] = rng.integers(40, 500, size=samples)
    counts[features - 1, :] = 0
    sites = [f"site {chr(ord('A') + (j * 7) % 5)}" for j in range(samples)]
    depths = [[0.5, 2.0, 10.0][j % 3] for j in range(samples)]
    return biom.Table(
        counts,
        [f"ASV{i}" for i in range(features)],
        [f"S{j}.{j % 4}" for j in range(samples)],
        observation_metadata=[{"taxonomy": ["k__Bacteria", f"p__P{i % 9}"]}
                              for i in range(features)],
        sample_metadata=[{"site": sites[j], "depth": depths[j]} for j in range(samples)],
        table_id="test")


def write_layouts(table, folder):
    """The table in every layout; returns their paths by name."""
    paths = {name: os.path.join(folder, name) for name in
             ["table.h5.biom", "table.json.biom", "table.dense.biom", "table.tsv",
              "table_site.tsv", "table.long.csv", "table.wide.csv"]}
    with biom_open(paths["table.h5.biom"], "w") as out:
        table.to_hdf5(out, "biom_tables.py")
    with open(paths["table.json.biom"], "w") as out:
        out.write(table.to_json("biom_tables.py"))
    document = json.loads(table.to_json("biom_tables.py"))
    document["matrix_type"] = "dense"
    document["data"] = table.matrix_data.toarray().tolist()
    # Keys in another order: "data" before "matrix_type" and "shape".
    dense = {"data": document.pop("data")}
    dense.update(document)
    with open(paths["table.dense.biom"], "w") as out:
        json.dump(dense, out, indent=1)
    with open(paths["table.dense.biom"]) as back:
        check("dense JSON read back", biom.Table.from_json(json.load(back)) == table)
    tsv = table.to_tsv(header_key="taxonomy", header_value="taxonomy")
    with open(paths["table.tsv"], "w") as out:
        out.write(tsv)
    lines = tsv.split("\n")
    sites = [table.metadata(sample, axis="sample")["site"] for sample in table.ids()]
    with open(paths["table_site.tsv"], "w") as out:
        out.write("\n".join(lines[:2] + ["site\t" + "\t".join(sites) + "\t"] + lines[2:]))
    dense_counts = table.matrix_data.toarray()
    with open(paths["table.long.csv"], "w", newline="") as out:
        rows = csv.writer(out, lineterminator="\n")
        rows.writerow(["sample", "site", "asv", "reads"])
        # Sample by sample, the features backwards: any order will do.
        for j, sample in enumerate(table.ids()):
            for i in reversed(range(len(table.ids(axis="observation")))):
                if dense_counts[i, j] > 0:
                    rows.writerow([sample, sites[j], f"ASV{i}", int(dense_counts[i, j])])
    with open(paths["table.wide.csv"], "w", newline="") as out:
        rows = csv.writer(out, lineterminator="\n")
        rows.writerow(["sample", "site", "depth"] + list(table.ids(axis="observation")))
        for j, sample in enumerate(table.ids()):
            metadata = table.metadata(sample, axis="sample")
            depth = metadata["depth"]
            rows.writerow([sample, metadata["site"], f"{depth:g}"] +
                          [str(int(c)) for c in dense_counts[:, j]])
    return paths


def check_same_rows(paths, folder):
    biom_files = [paths["table.h5.biom"], paths["table.json.biom"], paths["table.dense.biom"]]
    long_table = ["--sample=sample", "--species=asv", "--count=reads"]
    for output in ["--format=csv", "--format=json"]:
        # Abundance: a data set per sample.
        expected = run(["--input=abundance", output, "--drop=site,depth", paths["table.wide.csv"]])
        check("abundance from the table of samples by species", expected[0] == 0, expected)
        for arguments in [[f] for f in biom_files] + [[paths["table.tsv"]]] + [
                long_table + [paths["table.long.csv"]]]:
            got = run(["--input=abundance", output] + arguments)
            check(f"abundance {output} {arguments}", same(got, expected), (got, expected))
        # Pooled by site.
        expected = run(["--input=abundance", output, "--group=site", "--drop=depth",
                        paths["table.wide.csv"]])
        for arguments in [[f] for f in biom_files] + [[paths["table_site.tsv"]]] + [
                long_table + [paths["table.long.csv"]]]:
            got = run(["--input=abundance", output, "--group=site"] + arguments)
            check(f"abundance by site {output} {arguments}", same(got, expected),
                  (got, expected))
    for coefficients in [[], ["--coefficients=limit"]]:
        # Incidence: the whole table, titled with its file's name.
        expected = run(["--input=incidence", "--format=csv", "--drop=site,depth"] + coefficients +
                       [paths["table.wide.csv"]])
        for arguments in [[f] for f in biom_files] + [[paths["table.tsv"]]] + [
                long_table + [paths["table.long.csv"]]]:
            got = run(["--input=incidence", "--format=csv"] + coefficients + arguments)
            check(f"incidence {coefficients} {arguments}", same(got, expected, titled=False),
                  (got, expected))
        # By site, and by depth, a field of numbers.
        for field, drop in [("site", "depth"), ("depth", "site")]:
            expected = run(["--input=incidence", "--format=csv", f"--group={field}",
                            f"--drop={drop}"] + coefficients + [paths["table.wide.csv"]])
            check(f"incidence by {field}: the table", expected[0] == 0, expected)
            sources = [[f] for f in biom_files]
            if field == "site":
                sources += [[paths["table_site.tsv"]], long_table + [paths["table.long.csv"]]]
            for arguments in sources:
                got = run(["--input=incidence", "--format=csv", f"--group={field}"] +
                          coefficients + arguments)
                check(f"incidence by {field} {coefficients} {arguments}", same(got, expected),
                      (got, expected))
    # Standard input, redirected from the file and through a pipe; the
    # report as well.
    for path in biom_files + [paths["table.tsv"]]:
        for output in [["--format=csv"], []]:
            expected = run(["--input=abundance"] + output + [path])
            with open(path, "rb") as source:
                piped = run(["--input=abundance"] + output, pipe=source.read())
            check(f"{path} through a pipe", piped == expected, (piped, expected))
            redirected = run(["--input=abundance"] + output, stdin=path)
            check(f"{path} from standard input", redirected == expected, (redirected, expected))


def check_library_loading(paths):
    """libhdf5 is loaded when a BIOM 2.1 file is read, and not for any other
    input: the dynamic loader tells (LD_DEBUG=files) which libraries it
    loads, and who asked for each."""
    loaded = re.compile(r"file=(libhdf5[^ ]*) \[0\];  (needed|dynamically loaded) by")
    with open(paths["table.h5.biom"], "rb") as source:
        whole = source.read()
    dialogue = b"SAMPLE\n31 5\n20 5 3 2 1\n"
    long_table = ["--sample=sample", "--species=asv", "--count=reads"]
    # Each input: its arguments, its bytes through a pipe (or None), and
    # whether it is a BIOM 2.1 file.
    for arguments, pipe, hdf5 in [
            ([], dialogue, False),
            (["--input=abundance", "--drop=site,depth", paths["table.wide.csv"]], None, False),
            (["--input=abundance", paths["table.json.biom"]], None, False),
            (["--input=abundance", paths["table.tsv"]], None, False),
            (["--input=abundance"] + long_table + [paths["table.long.csv"]], None, False),
            (["--input=abundance", paths["table.h5.biom"]], None, True),
            (["--input=abundance"], whole, True)]:
        got = run(["--format=csv"] + arguments, pipe=pipe, env={"LD_DEBUG": "files"})
        expected = ["dynamically loaded"] if hdf5 else []
        check(f"libhdf5 loaded for {arguments} (pipe: {pipe is not None})",
              got[0] == 0 and [how for _, how in loaded.findall(got[2])] == expected,
              (loaded.findall(got[2]), got[0], got[2][-2000:]))


def check_failures(paths, folder):
    """Each failure: its arguments, the input (a path, or bytes through a
    pipe), and the status and standard error it gives."""
    h5 = paths["table.h5.biom"]
    with open(h5, "rb") as source:
        whole = source.read()
    cut = os.path.join(folder, "cut.biom")
    with open(cut, "wb") as out:
        out.write(whole[: len(whole) // 2])
    damaged = os.path.join(folder, "damaged.biom")
    with h5py.File(h5, "r") as f:
        offset = f["observation/matrix/data"].id.get_offset()
    if offset is None:
        # Chunked: the first chunk of the counts.
        with h5py.File(h5, "r") as f:
            offset = f["observation/matrix/data"].id.get_chunk_info(0).byte_offset
    with open(damaged, "wb") as out:
        out.write(whole[:offset] + b"\xff" * 64 + whole[offset + 64:])
    other_h5 = os.path.join(folder, "other.h5")
    with h5py.File(other_h5, "w") as f:
        f["x"] = [1, 2, 3]
    with open(paths["table.json.biom"]) as source:
        text = source.read()
    sparse = ('{"format": "Biological Observation Matrix 1.0.0", "matrix_type": "sparse", '
              '"shape": [2, 2], "rows": [{"id": "O1"}, {"id": "O2"}], '
              '"columns": [{"id": "S1", "metadata": {"site": "A"}}, '
              '{"id": "S2", "metadata": {"site": "B"}}], "data": [%s]}')
    bad_counts = {}
    for name, value in [("fraction", 2.5), ("negative", -1.0)]:
        table = biom.Table(np.array([[1.0, value], [3.0, 0.0]]), ["O1", "O2"], ["S1", "S2"])
        bad_counts[name] = os.path.join(folder, f"{name}.biom")
        with biom_open(bad_counts[name], "w") as out:
            table.to_hdf5(out, "biom_tables.py")
    header = "data_set,title,S,t,n,samples,coefficients,f1,f2,selected_order,theta,estimate,se,lower,upper,chao,chao_se,chao_lower,chao_upper,ace,ace_se,ace_lower,ace_upper,level,alpha,status,message,warnings\n"
    cases = [
        ("an HDF5 file cut short", ["--input=abundance", cut], None, 1,
         "*ERR* TB-03 libhdf5 cannot open the HDF5 file: it is damaged or cut short\n"),
        ("an HDF5 file damaged inside", ["--input=abundance", damaged], None, 1,
         "*ERR* TB-03 cannot read \"observation/matrix/data\" of the BIOM file: libhdf5 finds "
         "it damaged (is the file cut short?)\n"),
        ("an HDF5 file through a pipe, cut short", ["--input=abundance"],
         whole[: len(whole) // 2], 1,
         "*ERR* TB-03 libhdf5 cannot open the HDF5 file: it is damaged or cut short\n"),
        ("an HDF5 file that holds no BIOM table", ["--input=incidence", other_h5], None, 1,
         "*ERR* TB-03 the HDF5 file holds no BIOM table: it has no \"sample/ids\"\n"),
        ("JSON cut short", ["--input=abundance"], text[: len(text) // 2].encode(), 1,
         "*ERR* TB-03 the JSON ends before the BIOM table does (is the file cut short?) on "
         "input line 1\n"),
        ("JSON that holds no BIOM table", ["--input=abundance"], b'{"data_set": 1}\n', 1,
         "*ERR* TB-03 the input is not a BIOM table: its JSON object has no \"shape\", "
         "\"data\", \"rows\" or \"columns\"\n"),
        ("JSON of another format", ["--input=abundance"],
         b'{"format": "GeoJSON", "data": []}', 1,
         "*ERR* TB-03 the input is not a BIOM table: its \"format\" is \"GeoJSON\" on input "
         "line 1\n"),
        ("broken JSON", ["--input=abundance"], b'{"shape": [2, 2],\n "data": [[0, 1, 2]]]}', 1,
         "*ERR* TB-03 the JSON is not valid at its byte 39 on input line 2\n"),
        ("a sparse entry of two values", ["--input=abundance"],
         (sparse % "[0, 1, 2], [1, 1]").encode(), 1,
         "*ERR* TB-03 entry 2 of \"data\" holds 2 values, where a sparse matrix has 3: row, "
         "column and count on input line 1\n"),
        ("a sparse entry beyond the shape", ["--input=abundance"],
         (sparse % "[0, 1, 2], [1, 2, 1]").encode(), 1,
         "*ERR* TB-03 entry 2 of \"data\" has column 2, beyond the 2 samples of the BIOM "
         "table's \"shape\" on input line 1\n"),
        ("a fractional count in JSON", ["--input=abundance"],
         (sparse % "[0, 1, 2.5]").encode(), 1,
         "*ERR* TB-01 count \"2.5\" of observation \"O1\" in sample \"S2\" is not a whole "
         "number of at least 0 on input line 1\n"),
        ("a negative count in JSON", ["--input=abundance"],
         (sparse % "[1, 0, -3]").encode(), 1,
         "*ERR* TB-01 count \"-3\" of observation \"O2\" in sample \"S1\" is not a whole "
         "number of at least 0 on input line 1\n"),
        ("a fractional count in HDF5", ["--input=abundance", bad_counts["fraction"]], None, 1,
         "*ERR* TB-01 count \"2.5\" of observation \"O1\" in sample \"S2\" is not a whole "
         "number of at least 0\n"),
        ("a negative count in HDF5", ["--input=incidence", bad_counts["negative"]], None, 1,
         "*ERR* TB-01 count \"-1\" of observation \"O1\" in sample \"S2\" is not a whole "
         "number of at least 0\n"),
        ("a metadata field the HDF5 file does not hold", ["--input=incidence", "--group=Site", h5],
         None, 1,
         "jkspecies: hint: the samples' metadata holds the fields \"depth\", \"site\" (names "
         "are matched exactly, case included)\n"
         "*ERR* TB-02 the BIOM file has no sample metadata field \"Site\"\n"),
        ("a metadata field the JSON does not hold", ["--input=incidence", "--group=plot"],
         (sparse % "[0, 1, 2]").encode(), 1,
         "jkspecies: hint: the metadata of sample \"S1\" holds the fields \"site\" (names are "
         "matched exactly, case included)\n"
         "*ERR* TB-02 sample \"S1\" has no metadata field \"plot\" on input line 1\n"),
        ("a BIOM file as a long table",
         ["--input=abundance", "--sample=a", "--species=b", h5], None, 1,
         "*ERR* TB-02 the input is a BIOM file, not a long table: leave out --sample, "
         "--species and --count\n"),
        ("a long table's sample in two groups",
         ["--input=incidence", "--sample=s", "--species=x", "--group=g"],
         b"s,x,g\nA,sp1,oak\nB,sp1,hay\nA,sp2,hay\n", 1,
         "*ERR* TB-02 sample \"A\" is in group \"oak\" on input line 2 but in group \"hay\" on "
         "input line 4: a sample belongs to one group\n"),
        ("a long table's count that is no count",
         ["--input=abundance", "--sample=s", "--species=x", "--count=n"],
         b"s,x,n\nA,sp1,3\nA,sp2,NA\n", 1,
         "*ERR* TB-01 cell \"NA\" in column \"n\" is not a whole number of at least 0 on "
         "input line 3\n"),
        ("a long table's column that is not there",
         ["--input=abundance", "--sample=site", "--species=x"], b"s,x,n\nA,sp1,3\n", 1,
         "jkspecies: hint: --sample names no column of the header, whose columns are \"s\", "
         "\"x\", \"n\" (names are matched exactly, case included)\n"
         "*ERR* TB-02 no column \"site\" in the header on input line 1\n"),
    ]
    for name, arguments, pipe, status, errors in cases:
        got = run(["--format=csv"] + arguments, pipe=pipe)
        check(name, got == (status, header, errors), (got, (status, header, errors)))


def check_r(folder):
    """R's biomformat writes dense JSON (write_biom): the same rows as the
    table of samples by species."""
    if shutil.which("Rscript") is None:
        print("skipped: Rscript is not installed")
        sys.exit(77)
    script = """
    if (!requireNamespace("biomformat", quietly = TRUE)) quit(status = 77)
    suppressMessages(library(biomformat))
    set.seed(7)
    m <- matrix(rgeom(60 * 25, 0.5) * (runif(60 * 25) < 0.3), nrow = 60,
                dimnames = list(paste0("OTU", 1:60), paste0("R", 1:25)))
    m[1, ] <- 60
    write_biom(make_biom(m), file.path(commandArgs(TRUE)[1], "r.biom"))
    write.csv(t(m), file.path(commandArgs(TRUE)[1], "r.csv"))
    """
    done = subprocess.run(["Rscript", "-e", script, folder], capture_output=True, text=True)
    if done.returncode == 77:
        print("skipped: R's biomformat is not installed")
        sys.exit(77)
    check("R wrote its files", done.returncode == 0, done.stderr)
    with open(os.path.join(folder, "r.biom")) as written:
        check("R wrote dense JSON", json.load(written)["matrix_type"] == "dense")
    for kind in ["abundance", "incidence"]:
        expected = run([f"--input={kind}", "--format=csv", os.path.join(folder, "r.csv")])
        got = run([f"--input={kind}", "--format=csv", os.path.join(folder, "r.biom")])
        check(f"R's {kind}", got[0] == 0 and same(got, expected, titled=kind == "abundance"),
              (got, expected))


def main():
    folder = tempfile.mkdtemp(prefix="jkspecies-biom-")
    try:
        if MODE == "r":
            check_r(folder)
        else:
            rng = np.random.default_rng(20260102)
            paths = write_layouts(random_table(rng, 36, 240, 0.12), folder)
            check_same_rows(paths, folder)
            check_library_loading(paths)
            check_failures(paths, folder)
    finally:
        shutil.rmtree(folder)
    for failure in failures:
        print("FAILED " + failure[:4000])
    print(f"biom_tables {MODE}: {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
