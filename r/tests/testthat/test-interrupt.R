# Ctrl-C stops a long call, not when the compiled loop ends: SIGINT, sent to
# an R process of its own in the middle of jackknife_abundance() on a large
# matrix, is an interrupt condition before the call would have ended, with
# no thread of the call left. The
# process runs on one CPU (taskset), so that the call takes some seconds.

test_that("an interrupt stops a long call in the middle", {
  skip_on_os("windows")
  taskset <- Sys.which("taskset")
  skip_if(taskset == "", "no taskset (util-linux) to hold the process to one CPU")
  library_path <- dirname(system.file(package = "jkspecies"))
  script <- tempfile(fileext = ".R")
  stamp <- tempfile()
  writeLines(c(
    sprintf('.libPaths(c("%s", .libPaths()))', library_path),
    "library(jkspecies)",
    "x <- matrix(rep(c(5L, 1L, 1L, 0L, 2L, 1L, 3L), 4e6), ncol = 7, byrow = TRUE)",
    "threads <- function() length(list.files('/proc/self/task'))",
    "before <- threads()",
    paste0('system(sprintf("(sleep 0.5; date +%%s.%%N > ', stamp,
           '; kill -INT %d) > /dev/null 2>&1 &", Sys.getpid()))'),
    "outcome <- tryCatch({ jackknife_abundance(x); 'finished' },",
    "                    interrupt = function(e) 'interrupted')",
    "caught <- as.numeric(Sys.time())",
    "Sys.sleep(0.1)",
    sprintf('sent <- as.numeric(readLines("%s"))', stamp),
    "cat(outcome, caught - sent, threads() - before, '\\n')"
  ), script)
  out <- system2(taskset, c("-c", Sys.getenv("JKSPECIES_TEST_CPU", "0"),
                            file.path(R.home("bin"), "Rscript"), script),
                 stdout = TRUE, stderr = TRUE)
  fields <- strsplit(trimws(out[length(out)]), " +")[[1L]]
  expect_identical(fields[1L], "interrupted", label = paste(out, collapse = "\n"))
  # No thread left running. How soon it stops (0.2 s is the goal) is
  # bench/README's figure, not a bound of a test on a machine of any load.
  expect_false(is.na(as.numeric(fields[2L])))
  expect_identical(fields[3L], "0")
})
