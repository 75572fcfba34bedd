# Answers by key, in order and mixed, the seed from R's generator, and the answers
# refused before anything runs.
skip_without_suite()

test_that("answers by key and in the dialogue's order give the same files", {
  by_key <- pp_run("gainlosspath", birth_rate = 0.0004, death_rate = 0.0001, T = 2000, N0 = 10, seed = 3)
  in_order <- pp_run("gainlosspath", 0.0004, 0.0001, 2000, 10, 3)
  mixed <- pp_run("gainlosspath", seed = 3, T = 2000, 0.0004, 0.0001, 10)
  for (other in list(in_order, mixed)) {
    expect_identical(folder_bytes(other$folder)[c("datax.dat", "samplex.dat", "run.json")],
                     folder_bytes(by_key$folder)[c("datax.dat", "samplex.dat", "run.json")])
  }
  # The exact answers, which the report's fixed format rounds to 0.000.
  expect_identical(by_key$answers$birth_rate, 0.0004)
  expect_identical(by_key$record$answers[[1]]$item, "0.0004")
  expect_match(by_key$report, "Birth rate =0.000", fixed = TRUE)
})

test_that("twolawmean's laws p and q go by key, not into the program's name", {
  by_key <- pp_run("twolawmean", K = 50, rate = 1, p = c(0.25, 0.5, 0.25), q = c(0.5, 0.3, 0.1), T = 3, N0 = 5,
                   S = 50, seed = 1)
  in_order <- pp_run("twolawmean", 50, 1, c(0.25, 0.5, 0.25), c(0.5, 0.3, 0.1), 3, 5, 50, 1)
  expect_identical(by_key$answers$p, c(0.25, 0.5, 0.25))
  expect_identical(by_key$answers$q, c(0.5, 0.3, 0.1))
  expect_identical(by_key$files, in_order$files)
  expect_identical(names(by_key$files), c("distx.dat", "caveragex.dat", "averagex.dat"))
})

test_that("a missing seed comes from R's generator, so set.seed repeats a run, and a given seed wins", {
  set.seed(11)
  first <- pp_run("yulepath", birth_rate = 1, T = 3, N0 = 2)
  second <- pp_run("yulepath", birth_rate = 1, T = 3, N0 = 2)
  set.seed(11)
  again <- pp_run("yulepath", birth_rate = 1, T = 3, N0 = 2)
  expect_identical(again$seed, first$seed)
  expect_identical(again$files, first$files)
  expect_false(identical(second$seed, first$seed))
  # A run given its seed leaves R's generator as it was.
  set.seed(11)
  state <- .Random.seed
  given <- pp_run("yulepath", birth_rate = 1, T = 3, N0 = 2, seed = 1283)
  expect_identical(.Random.seed, state)
  expect_identical(given$seed, 1283L)
  expect_identical(given$answers$seed, 1283L)
})

test_that("answers that do not fit are pp_bad_answers before anything runs", {
  cases <- list(
    "missing answer N0" = list(rate = 1, law = c(0.25, 0.5, 0.25), T = 4, S = 10, seed = 1),
    "unknown answer x" = list(rate = 1, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5, S = 10, seed = 1, x = 2),
    "answer law is an offspring law" = list(rate = 1, law = c(0.25, 0.5), T = 4, N0 = 5, S = 10, seed = 1),
    "answer T takes one value" = list(rate = 1, law = c(0.25, 0.5, 0.25), T = c(4, 5), N0 = 5, S = 10, seed = 1),
    "answer rate is TRUE, not a number" = list(rate = TRUE, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5, S = 10, seed = 1),
    "answer T is NA, not a number" = list(rate = 1, law = c(0.25, 0.5, 0.25), T = NA, N0 = 5, S = 10, seed = 1),
    "answer S is \"10 20\", which is not a number" = list(rate = 1, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5,
                                                          S = "10 20", seed = 1),
    "answer N0 is given twice" = list(rate = 1, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5, N0 = 6, S = 10, seed = 1),
    "takes 6 answers" = list(1, c(0.25, 0.5, 0.25), 4, 5, 10, 1, 7)
  )
  for (message in names(cases)) {
    folder <- tempfile("never-")
    # Without their seed, so that none is drawn for answers that do not fit.
    set.seed(3)
    state <- .Random.seed
    answers <- cases[[message]]
    if (!is.null(names(answers))) answers$seed <- NULL
    failure <- expect_error(do.call(pp_run, c(list("markovmean"), answers, .folder = folder)),
                            class = "pp_bad_answers")
    expect_match(conditionMessage(failure), paste0("markovmean: ", message), fixed = TRUE)
    expect_false(dir.exists(folder))
    expect_identical(.Random.seed, state)
  }
})
