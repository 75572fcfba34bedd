# A sweep's table against runsweep's own runs.tsv, and the series of a sweep.
skip_without_suite()

test_that("a sweep from an expand.grid plan is runsweep's own runs.tsv", {
  plan <- expand.grid(birth_rate = c(1, 2), death_rate = 1, N0 = 1L, N = 50, S = 200,
                      seed = c(617411863, 1696644201))
  folder <- tempfile("sweep-")
  runs <- pp_sweep("outbreakfate", plan, jobs = 2, folder = folder)
  expect_s3_class(runs, "pp_sweep")
  expect_identical(runs$run, 1:4)
  expect_identical(runs$status, rep(0L, 4))
  expect_identical(runs$N0, rep(1L, 4))
  expect_identical(runs$birth_rate, plan$birth_rate)
  # Each headline of the kind its description gives: the counts integers, the rest doubles.
  kinds <- vapply(pp_describe("outbreakfate")$headline_columns, function(c) c$kind, "")
  names(kinds) <- vapply(pp_describe("outbreakfate")$headline_columns, function(c) c$name, "")
  expect_identical(kinds[c("extinct", "extinct_share", "epidemic")], c(extinct = "integer", extinct_share = "real",
                                                                      epidemic = "integer"))
  expect_identical(vapply(runs[names(kinds)], typeof, ""),
                   setNames(ifelse(kinds == "integer", "integer", "double"), names(kinds)))

  # The same plan written by hand, one line a run, through runsweep itself.
  plan_file <- tempfile(fileext = ".txt")
  writeLines(c("1 1 1 50 200 617411863", "2 1 1 50 200 617411863", "1 1 1 50 200 1696644201",
               "2 1 1 50 200 1696644201"), plan_file)
  outdir <- tempfile("runsweep-")
  expect_identical(system2(file.path(pp_bin(), "runsweep"), c("outbreakfate", plan_file, outdir),
                           stdout = FALSE, stderr = FALSE), 0L)
  lines <- readLines(file.path(outdir, "runs.tsv"))
  header <- strsplit(lines[1], "\t", fixed = TRUE)[[1]]
  expect_identical(names(runs), header)
  cells <- strsplit(lines[-1], "\t", fixed = TRUE)
  for (i in seq_along(cells)) {
    values <- suppressWarnings(as.numeric(cells[[i]]))
    values[cells[[i]] == ""] <- NA
    expect_equal(unlist(runs[i, ]), setNames(values, header))
  }
  # Both folders hold the same runs, byte for byte.
  expect_identical(folder_bytes(file.path(folder, "0003")), folder_bytes(file.path(outdir, "0003")))
})

test_that("a law goes into a plan as a column per entry or a list column, and plan text as it stands", {
  by_entry <- pp_sweep("markovlimit", data.frame(rate = 1, law0 = c(0.2, 0.3), law2 = 0.5, law3 = 0.2, T = 2, N0 = 3,
                                                 S = 50, seed = 7))
  as_list <- pp_sweep("markovlimit", data.frame(rate = 1, law = I(list(c(0.2, 0.5, 0.2), c(0.3, 0.5, 0.2))), T = 2,
                                                N0 = 3, S = 50, seed = 7))
  as_text <- pp_sweep("markovlimit", "1 {0.2,0.3} 0.5 0.2 2 3 50 7")
  expect_identical(by_entry$law0, c(0.2, 0.3))
  expect_equal(as_list, by_entry, ignore_attr = TRUE)
  expect_equal(as_text, by_entry, ignore_attr = TRUE)
  expect_identical(by_entry$survivors, vapply(1:2, function(i) {
    nrow(pp_run("markovlimit", rate = 1, law = c(c(0.2, 0.3)[i], 0.5, 0.2), T = 2, N0 = 3, S = 50, seed = 7)$files[[1]])
  }, 0L))
})

test_that("a plan that does not fit is pp_bad_answers, and a plan runsweep refuses is pp_run_refused", {
  expect_error(pp_sweep("yulepath", data.frame(birth_rate = 1, T = 2, size = 3)), class = "pp_bad_answers")
  expect_error(pp_sweep("yulepath", data.frame(birth_rate = 1, T = 2)), "no column N0", class = "pp_bad_answers")
  expect_error(pp_sweep("yulepath", "1 2 3"), "^runsweep: .*item 4", class = "pp_run_refused")
})

test_that("a sweep with a failed run is its table all the same, with a pp_runs_failed warning", {
  failed <- expect_warning(runs <- pp_sweep("yulepath", "1 1 {1,2147483600} 1"), class = "pp_runs_failed")
  expect_identical(failed$runs, 2L)
  expect_identical(runs$status, c(0L, 2L))
  expect_identical(is.na(runs$final_size), c(FALSE, TRUE))
})

test_that("a plan without seeds takes them from R's generator", {
  set.seed(5)
  first <- pp_sweep("yulepath", data.frame(birth_rate = c(1, 2), T = 2, N0 = 1))
  set.seed(5)
  again <- pp_sweep("yulepath", data.frame(birth_rate = c(1, 2), T = 2, N0 = 1))
  expect_identical(again$seed, first$seed)
  expect_identical(again$final_size, first$final_size)
})
