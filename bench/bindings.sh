#!/usr/bin/env bash
# The packages against the program on the same tables: wall time and peak
# memory (GNU time's maximum RSS) of `jkspecies --input=abundance
# --format=csv`, of Python's jkspecies.abundance() and of R's
# jackknife_abundance(), each in a process of its own, on
#   - a dense table of 100,000 sites x 200 species (Poisson counts, a mean per
#     species from an exponential of mean 3, a fixed seed): the program reads
#     its CSV, Python a DataFrame of int64, R an integer matrix, each loaded
#     before the clock starts (the load is timed apart);
#   - a sparse one of 2,000 samples x 200,000 species, 1 % nonzero: the
#     program reads it as a BIOM 2.1 file, Python as a scipy CSR matrix, R as
#     a dgCMatrix.
# Then Python's orders=True against the summary, and jackknife_many on 8
# threads at once against 8 calls in turn.
# Usage: bench/bindings.sh BINARY TARBALL [ROUNDS]; Python needs the package
# installed (or PYTHONPATH=python with the extension built in place).
set -euo pipefail
binary=$(realpath "$1")
tarball=$(realpath "$2")
rounds=${3:-5}
work=${KEEP:-$(mktemp -d)}
mkdir -p "$work/library"
R CMD INSTALL -l "$work/library" "$tarball" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
python=${PYTHON:-/usr/bin/python3}

"$python" - "$work" <<'PY'
import sys, numpy as np, pandas as pd, scipy.sparse as sp, biom
from biom.util import biom_open
work = sys.argv[1]
rng = np.random.default_rng(2024)
x = rng.poisson(rng.exponential(3, 200), size=(100_000, 200))
frame = pd.DataFrame(x, index=[f"site {i + 1}" for i in range(len(x))],
                     columns=[f"sp{j + 1}" for j in range(200)])
frame.index.name = "site"
frame.to_pickle(f"{work}/dense.pkl")
frame.to_csv(f"{work}/dense.csv")
nnz = 2_000 * 200_000 // 100
rows = rng.integers(0, 2_000, nnz)
cols = rng.integers(0, 200_000, nnz)
vals = rng.geometric(0.5, nnz).astype(np.float64)
m = sp.csr_matrix((vals, (rows, cols)), shape=(2_000, 200_000))
sp.save_npz(f"{work}/sparse.npz", m)
table = biom.Table(m.T.tocsr(), [f"F{j}" for j in range(200_000)], [f"S{i}" for i in range(2_000)])
with biom_open(f"{work}/sparse.biom", "w") as out:
    table.to_hdf5(out, "bench")
PY
Rscript -e '
  args <- commandArgs(TRUE)
  x <- utils::read.csv(file.path(args[1], "dense.csv"), row.names = 1)
  saveRDS(as.matrix(x), file.path(args[1], "dense.rds"), compress = FALSE)
' "$work" > /dev/null
"$python" -c "
import sys, scipy.sparse as sp, scipy.io
m = sp.load_npz(sys.argv[1] + '/sparse.npz')
scipy.io.mmwrite(sys.argv[1] + '/sparse.mtx', m)
" "$work"
Rscript -e 'args <- commandArgs(TRUE); saveRDS(methods::as(Matrix::readMM(file.path(args[1], "sparse.mtx")), "CsparseMatrix"), file.path(args[1], "sparse.rds"), compress = FALSE)' "$work"

measure() {  # NAME COMMAND...: the median wall time and peak RSS of ROUNDS runs
  local name=$1
  shift
  local times=() peaks=()
  for _ in $(seq "$rounds"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2> "$work/err" || { cat "$work/err"; exit 1; }
    read -r wall peak < "$work/time"
    local inner
    inner=$(grep '^seconds ' "$work/out" | cut -d' ' -f2 || true)
    times+=("${inner:-$wall}")
    peaks+=("$peak")
  done
  printf '%-44s median %6.3f s  peak %7.1f MiB\n' "$name" \
    "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (rounds + 1) / 2 ))p")" \
    "$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "$(( (rounds + 1) / 2 ))p" | awk '{print $1 / 1024}')"
}

py_call='import sys, time, warnings, pandas as pd, numpy as np, scipy.sparse as sp, jkspecies
warnings.simplefilter("ignore")
what, path = sys.argv[1], sys.argv[2]
table = pd.read_pickle(path) if path.endswith(".pkl") else sp.load_npz(path)
start = time.perf_counter()
jkspecies.abundance(table, orders=(what == "orders"))
print("seconds", time.perf_counter() - start)'
r_call='args <- commandArgs(TRUE)
.libPaths(c(args[1], .libPaths()))
suppressPackageStartupMessages(library(jkspecies))
x <- readRDS(args[2])
if (methods::is(x, "sparseMatrix")) invisible(requireNamespace("Matrix"))  # loaded before the clock
start <- proc.time()[["elapsed"]]
r <- suppressWarnings(jackknife_abundance(x))
cat("seconds", proc.time()[["elapsed"]] - start, "\n")'

echo "== 100,000 sites x 200 species, dense ($(stat -c %s "$work/dense.csv") bytes of CSV)"
measure "program, the CSV" "$binary" --input=abundance --format=csv "$work/dense.csv"
measure "Python, abundance(DataFrame)" "$python" -c "$py_call" summary "$work/dense.pkl"
measure "Python, abundance(DataFrame, orders=True)" "$python" -c "$py_call" orders "$work/dense.pkl"
measure "R, jackknife_abundance(matrix)" Rscript -e "$r_call" "$work/library" "$work/dense.rds"
measure "Python, the DataFrame loaded, no call" "$python" -c 'import sys, pandas as pd, jkspecies; pd.read_pickle(sys.argv[1])' "$work/dense.pkl"
measure "R, the matrix loaded, no call" Rscript -e 'args <- commandArgs(TRUE); .libPaths(c(args[1], .libPaths())); suppressPackageStartupMessages(library(jkspecies)); x <- readRDS(args[2])' "$work/library" "$work/dense.rds"
echo "== 2,000 samples x 200,000 species, 1 % nonzero"
measure "program, the BIOM 2.1 file" "$binary" --input=abundance --format=csv "$work/sparse.biom"
measure "Python, abundance(csr_matrix)" "$python" -c "$py_call" summary "$work/sparse.npz"
measure "R, jackknife_abundance(dgCMatrix)" Rscript -e "$r_call" "$work/library" "$work/sparse.rds"
measure "Python, the csr_matrix loaded, no call" "$python" -c 'import sys, scipy.sparse as sp, jkspecies; sp.load_npz(sys.argv[1])' "$work/sparse.npz"
measure "R, the dgCMatrix loaded, no call" Rscript -e 'args <- commandArgs(TRUE); .libPaths(c(args[1], .libPaths())); suppressPackageStartupMessages(library(jkspecies)); x <- readRDS(args[2])' "$work/library" "$work/sparse.rds"
echo "== jackknife_many, 1,000,000 data sets of 8 classes, 8 calls"
"$python" - <<'PY'
import threading, time, numpy as np, jkspecies
rng = np.random.default_rng(18)
F = rng.poisson(20.0 / np.arange(1, 9), size=(1_000_000, 8)).astype(np.float64)
S = F.sum(axis=1) + rng.integers(0, 10, size=len(F))
def best(run, n=3):
    times = []
    for _ in range(n):
        start = time.perf_counter(); run(); times.append(time.perf_counter() - start)
    return min(times)
turn = best(lambda: [jkspecies.jackknife_many(S, F) for _ in range(8)])
def threads():
    ts = [threading.Thread(target=jkspecies.jackknife_many, args=(S, F)) for _ in range(8)]
    [t.start() for t in ts]; [t.join() for t in ts]
both = best(threads)
print(f"8 calls in turn {turn:.3f} s, on 8 threads at once {both:.3f} s: {turn / both:.2f}x")
PY
