library(testthat)
library(populationprocesses)

test_check("populationprocesses")
