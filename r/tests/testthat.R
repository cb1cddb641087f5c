library(testthat)
library(jkspecies)

test_check("jkspecies")
