# Every bundled example through the package against the console program's own files,
# which are parsed here on their own.
skip_without_suite()
skip_without_examples()

parsed_by_hand <- function(path, columns) {
  if (file.size(path) == 0) return(NULL)
  utils::read.table(path, header = FALSE, colClasses = "numeric", col.names = columns, check.names = FALSE)
}

test_that("the catalogue lists every example's program with its own description", {
  listed <- pp_programs()
  examples <- sub("\\.txt$", "", list.files(examples_folder(), pattern = "\\.txt$"))
  expect_setequal(listed$name, examples)
  expect_setequal(unique(listed$family), c("birthdeath", "markov", "lifespan"))
  for (i in seq_len(nrow(listed))) {
    described <- pp_describe(listed$name[i])
    expect_equal(c(described$name, described$family, described$summary), unlist(listed[i, ]), ignore_attr = TRUE)
  }
})

test_that("every example's data frames are the console program's files, integers as integers", {
  for (program in pp_programs()$name) {
    answers <- example_answers(program)
    run <- do.call(pp_run, c(list(program), answers))
    reference <- console_run(program, answers, tempfile("console-"))
    described <- pp_describe(program)$files
    for (file in described) {
      if (file$name == "run.json") next
      expect_identical(folder_bytes(run$folder)[[file$name]], folder_bytes(reference)[[file$name]],
                       label = paste(program, file$name))
    }
    expect_identical(run$report, rawToChar(folder_bytes(reference)[["datax.dat"]]))
    results <- Filter(function(f) length(f$columns) > 0, described)
    expect_identical(names(run$files), vapply(results, function(f) f$name, ""), label = program)
    for (file in results) {
      frame <- run$files[[file$name]]
      columns <- unlist(file$columns)
      expected <- parsed_by_hand(file.path(reference, file$name), columns)
      expect_identical(names(frame), columns)
      if (is.null(expected)) {
        expect_equal(nrow(frame), 0, label = paste(program, file$name))
      } else {
        expect_equal(as.list(frame), as.list(expected), ignore_attr = TRUE, label = paste(program, file$name))
      }
    }
    # The record gives back each answer's items exactly as they were handed over.
    expect_identical(lapply(run$record$answers, function(a) unlist(a$item)), answers, label = program)
    unlink(reference, recursive = TRUE)
  }
})

test_that("a file's integer columns are integers and its real columns doubles", {
  run <- do.call(pp_run, c(list("markovlimit"), example_answers("markovlimit")))
  expect_type(run$files[["distx.dat"]]$size, "integer")
  for (program in c("yulepath", "lifespanpath", "markovmean")) {
    run <- do.call(pp_run, c(list(program), example_answers(program)))
    for (file in Filter(function(f) length(f$columns) > 0, pp_describe(program)$files)) {
      expect_identical(unname(vapply(run$files[[file$name]], typeof, "")),
                       ifelse(unlist(file$column_kinds) == "integer", "integer", "double"),
                       label = paste(program, file$name))
    }
  }
})
