# The R package's tests against the programs of a build folder: installs the package
# from its source folder into a library of the build folder, then runs its testthat
# tests against the installed package, as R CMD check does.
#   Rscript run_tests.R SOURCE LIBRARY
arguments <- commandArgs(trailingOnly = TRUE)
source <- arguments[1]
library <- arguments[2]
dir.create(library, recursive = TRUE, showWarnings = FALSE)
status <- system2(file.path(R.home("bin"), "R"), c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(library),
                                                   shQuote(source)),
                  stdout = FALSE)
if (status != 0) stop("R CMD INSTALL of ", source, " ended with ", status)
.libPaths(c(library, .libPaths()))
Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
library(testthat)
library(populationprocesses, lib.loc = library)
results <- test_dir(file.path(source, "tests", "testthat"), package = "populationprocesses",
                    load_package = "installed", reporter = "summary", stop_on_failure = TRUE)
