# Each way a run fails, as its condition with the program's own words, and the
# folder left as it was.
skip_without_suite()

test_that("a refused answer is pp_answer_refused with its key and the program's own line", {
  cases <- list(
    list("markovmean", list(rate = 1, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5, S = 0, seed = 1), "S", NA_integer_),
    list("markovmean", list(rate = 1, law = c(0.25, 0.5, 0.25), T = NaN, N0 = 5, S = 3, seed = 1), "T", NA_integer_),
    list("markovpath", list(rate = 1, law = c(0.25, NaN, 0.25), T = 4, N0 = 5, seed = 1), "law", 2L),
    list("twolawmean", list(K = 50, rate = 1, p = c(0.25, 0.5, 0.25), q = c(0.5, 0.3, Inf), T = 3, N0 = 5, S = 5,
                            seed = 1), "q", 3L),
    list("yulepath", list(birth_rate = 1, T = 1, N0 = 2, seed = 1.5), "seed", NA_integer_),
    list("yulepath", list(birth_rate = 1, T = 1, N0 = 0, seed = 1), c("T", "N0"), c(NA_integer_, NA_integer_))
  )
  for (case in cases) {
    folder <- tempfile("refused-")
    failure <- expect_error(do.call(pp_run, c(list(case[[1]]), case[[2]], .folder = folder)),
                            class = "pp_answer_refused")
    expect_identical(failure$key, case[[3]])
    expect_identical(failure$entry, case[[4]])
    expect_identical(failure$status, 2L)
    expect_true(startsWith(conditionMessage(failure), paste0(case[[1]], ": ", failure$where, ": ")))
    expect_match(failure$stderr, conditionMessage(failure), fixed = TRUE)
    expect_identical(list.files(folder, all.files = TRUE, no.. = TRUE), character())
  }
})

test_that("a run past the largest size is refused, and a file that cannot be written fails", {
  refused <- expect_error(pp_run("yulepath", birth_rate = 1, T = 1, N0 = 2147483600, seed = 1),
                          class = "pp_run_refused")
  expect_match(conditionMessage(refused), "^yulepath: .*largest size")
  folder <- tempfile("blocked-")
  dir.create(file.path(folder, "samplex.dat"), recursive = TRUE)
  failed <- expect_error(pp_run("yulepath", 1, 1, 1, 1, .folder = folder), class = "pp_run_failed")
  expect_match(conditionMessage(failed), "samplex.dat", fixed = TRUE)
  expect_identical(failed$status, 1L)
  expect_identical(list.files(folder, all.files = TRUE, no.. = TRUE), "samplex.dat")
})

test_that("no programs where the setting points is pp_program_not_found, saying where it looked", {
  empty <- tempfile("no-programs-")
  dir.create(empty)
  withr::local_envvar(POPULATION_PROCESSES_BIN = empty)
  failure <- expect_error(pp_run("yulepath", 1, 1, 1, 1), class = "pp_program_not_found")
  expect_match(conditionMessage(failure), empty, fixed = TRUE)
  expect_false(pp_found())
  withr::local_options(populationprocesses.bin = empty)
  expect_match(conditionMessage(expect_error(pp_programs(), class = "pp_program_not_found")),
               "populationprocesses.bin", fixed = TRUE)
})

test_that("a note is kept in the run and signalled as a pp_note warning", {
  cases <- list(
    list("gainlossdieout", list(birth_rate = 2, death_rate = 1, T = 100, N0 = 3, limit = 5, S = 20, seed = 1),
         "^gainlossdieout: .*abandoned at the size limit 5"),
    list("markovmean", list(rate = 1, law = c(0.5, 0.6, 0.1), T = 2, N0 = 5, S = 20, seed = 1),
         "^markovmean: .*not a probability law"))
  for (case in cases) {
    noted <- expect_warning(run <- do.call(pp_run, c(list(case[[1]]), case[[2]])), class = "pp_note")
    expect_length(run$notes, 1)
    expect_match(run$notes, case[[3]])
    expect_identical(conditionMessage(noted), run$notes)
  }
})

LONG_RUN <- list(rate = 1, law = c(0.3, 0.5, 0.2), T = 12, N0 = 5, S = 1000000, seed = 1)

test_that("a run stopped by a signal is pp_run_stopped and leaves its folder as it was", {
  folder <- tempfile("stopped-")
  pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 1, N0 = 5, S = 3, seed = 1, .folder = folder)
  before <- folder_bytes(folder)
  stopper <- stop_child_later("markovmean")
  stopped <- expect_error(do.call(pp_run, c(list("markovmean"), LONG_RUN, .folder = folder)),
                          class = "pp_run_stopped")
  stopper$wait()
  expect_identical(stopper$get_exit_status(), 0L)
  expect_identical(stopped$signal, 15L)
  expect_identical(folder_bytes(folder), before)
})

test_that("an interrupt stops the child and leaves the folder as it was", {
  folder <- tempfile("interrupted-")
  pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 1, N0 = 5, S = 3, seed = 1, .folder = folder)
  before <- folder_bytes(folder)
  # A time limit interrupts R as Ctrl-C does, between two looks at the child.
  started <- Sys.time()
  expect_error({
    setTimeLimit(elapsed = 1, transient = TRUE)
    on.exit(setTimeLimit())
    do.call(pp_run, c(list("markovmean"), LONG_RUN, .folder = folder))
  }, "elapsed time limit")
  setTimeLimit()
  expect_lt(as.numeric(Sys.time() - started, units = "secs"), 20)
  expect_identical(folder_bytes(folder), before)

  # Ctrl-C in a script of its own.
  script <- tempfile(fileext = ".R")
  writeLines(c("library(populationprocesses)",
               sprintf("tryCatch(do.call(pp_run, c(list('markovmean'), %s, .folder = '%s')),",
                       paste(deparse(LONG_RUN), collapse = ""), folder),
               "         interrupt = function(c) cat('interrupted\\n'))"), script)
  child <- processx::process$new(file.path(R.home("bin"), "Rscript"), script, stdout = "|",
                                 env = c("current", R_LIBS = paste(.libPaths(), collapse = ":")))
  expect_false(is.na(child_of("markovmean", child$get_pid())))
  Sys.sleep(0.3)
  child$interrupt()
  child$wait(30000)
  expect_identical(trimws(child$read_all_output()), "interrupted")
  expect_identical(folder_bytes(folder), before)
})

test_that("a temporary folder goes with its run, a named one stays", {
  run <- pp_run("yulepath", 1, 1, 1, 1)
  folder <- run$folder
  expect_true(dir.exists(folder))
  rm(run)
  gc()
  expect_false(dir.exists(folder))
  kept <- tempfile("kept-")
  run <- pp_run("yulepath", 1, 1, 1, 1, .folder = kept)
  rm(run)
  gc()
  expect_true(file.exists(file.path(kept, "samplex.dat")))
})
