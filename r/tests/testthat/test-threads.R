# Where no thread can be had (a user at the limit of its processes), a call
# does the work of the threads it could not make itself and gives the same
# result: an R process of its own as the user nobody, held to two processes.

test_that("a call with no thread to be had gives the same result", {
  skip_on_os("windows")
  setpriv <- Sys.which("setpriv")
  prlimit <- Sys.which("prlimit")
  skip_if(setpriv == "" || prlimit == "", "no setpriv or prlimit (util-linux)")
  skip_if(Sys.info()[["effective_user"]] != "root", "the limit takes another user, made by root")
  # R CMD check installs the package's imports in libraries of its own,
  # which another user cannot read; the package's own tests run it.
  skip_if(Sys.getenv("_R_CHECK_PACKAGE_NAME_") != "", "under R CMD check")
  # A copy of the package where the user nobody may read it (R's session
  # folder is its own).
  shared <- tempfile("jkspecies-threads-", tmpdir = "/tmp")
  library_path <- file.path(shared, "library")
  dir.create(library_path, recursive = TRUE)
  on.exit(unlink(shared, recursive = TRUE), add = TRUE)
  file.copy(system.file(package = "jkspecies"), library_path, recursive = TRUE)
  script <- file.path(shared, "call.R")
  writeLines(c(
    sprintf('.libPaths(c("%s", .libPaths()))', library_path),
    "suppressWarnings(library(jkspecies))",
    "set.seed(1)",
    "x <- matrix(rpois(20000 * 50, 1), ncol = 50)",
    "r <- suppressWarnings(jackknife_abundance(x))",
    "cat(sprintf('%.17g', sum(r$estimate, na.rm = TRUE)), nrow(r), '\\n')"
  ), script)
  files <- c(shared, list.files(shared, recursive = TRUE, full.names = TRUE, include.dirs = TRUE))
  Sys.chmod(files, "755", use_umask = FALSE)
  # The line of the result (R may fail to fork a shell at its exit, there).
  run <- function(...) {
    out <- suppressWarnings(system2(..., stdout = TRUE, stderr = TRUE))
    found <- grep(" 20000 $", out, value = TRUE)
    if (length(found)) found[1L] else paste(out, collapse = "\n")
  }
  r_binary <- file.path(R.home("bin"), "exec", "R")
  alone <- run(r_binary, c("--no-echo", "--no-restore", "-f", script),
               env = sprintf("R_HOME=%s", R.home()))
  limited <- run(setpriv, c("--reuid=65534", "--regid=65534", "--clear-groups", prlimit,
                            "--nproc=2", r_binary, "--no-echo", "--no-restore", "-f", script),
                 env = sprintf("R_HOME=%s", R.home()))
  expect_match(alone, "^[0-9.e+]+ 20000 $")
  expect_identical(limited, alone)
})
