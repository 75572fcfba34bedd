# What plotrun draws, as data and as ggplot2 pictures.
skip_without_suite()

test_that("a run's series are what plotrun draws, the theory against the samples", {
  run <- pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 2, N0 = 5, S = 400, seed = 7)
  drawn <- pp_series(run)
  expect_s3_class(drawn, "pp_series")
  expect_setequal(unique(drawn$role), c("sample", "theory", "band"))
  expect_identical(names(attr(drawn, "pictures")), "averagex.dat")
  # E n(t) = N0 e^((m - 1) t) with m = 2 (0.5) + 3 (0.25) = 1.75: the theory drawn.
  theory <- drawn[drawn$role == "theory", ]
  expect_equal(theory$y, 5 * exp(0.75 * theory$x), tolerance = 1e-3)
  samples <- drawn[drawn$role == "sample", ]
  expect_gt(nrow(samples), 100)
  expect_true(all(samples$y %in% run$files[["averagex.dat"]][["mean size"]]))
  band <- drawn[drawn$role == "band", ]
  expect_true(all(band$low <= band$high) && all(is.na(band$y)))
})

test_that("a sweep's series draw its headline against the answer that varies", {
  runs <- pp_sweep("outbreakfate", "{1,2} 1 1 50 200 {spread 2}", jobs = 2)
  drawn <- pp_series(runs)
  share <- drawn[drawn$picture == "extinct_share", ]
  expect_true(all(c("sample", "theory", "band") %in% share$role))
  expect_setequal(share$y[share$role == "sample" & share$look == "points"], runs$extinct_share)
})

test_that("a law that is not a probability law is drawn without theory, and the picture says why", {
  run <- suppressWarnings(pp_run("markovmean", rate = 1, law = c(0.5, 0.6, 0.1), T = 2, N0 = 5, S = 20, seed = 1))
  drawn <- pp_series(run)
  expect_identical(unique(drawn$role), "sample")
  expect_match(attr(drawn, "pictures")[["averagex.dat"]]$notes, "not a probability law")
})

test_that("autoplot builds the picture of one program of each family and of a sweep", {
  skip_if_not_installed("ggplot2")
  pictures <- list(
    pp_run("gainlosspath", birth_rate = 0.0004, death_rate = 0.0001, T = 2000, N0 = 10, seed = 3),
    pp_run("markovlimit", rate = 1, law = c(0.25, 0.5, 0.25), T = 1, N0 = 2, S = 1000, seed = 1),
    pp_run("lifespanpath", a = 2, law = c(0.2, 0.3, 0.3, 0.1), T = 3, N0 = 5, seed = 7),
    pp_sweep("outbreakfate", "{1,2} 1 1 50 100 {spread 2}")
  )
  for (x in pictures) {
    plot <- ggplot2::autoplot(x)
    expect_s3_class(plot, "ggplot")
    built <- ggplot2::ggplot_build(plot)
    expect_gt(length(built$data), 1)
    expect_identical(plot$labels$title, attr(pp_series(x), "pictures")[[1]]$title)
  }
})

test_that("plotrun's formula markup is set as text in a picture", {
  as_text <- getFromNamespace("as_text", "populationprocesses")
  cases <- c("N_0 = 5" = "N\u2080 = 5",
             "mean N_0 e^{(m-1)t}, m = 1.75" = "mean N\u2080 e^((m-1)t), m = 1.75",
             "e^{-t} and n_{10}, x^2" = "e^(-t) and n\u2081\u2080, x\u00b2",
             "q_{ab}, a_ and words" = "q_(ab), a_ and words")
  expect_identical(as_text(names(cases)), unname(cases))
  expect_identical(as_text(NA_character_), NA_character_)
})
