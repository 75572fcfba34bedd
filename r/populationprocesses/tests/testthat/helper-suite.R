# Where the suite's programs and its bundled example answers are; the tests that
# need them are skipped, each file in one line, where they are not.

skip_without_suite <- function() {
  skip_if_not(pp_found(), "the suite's programs were not found (set POPULATION_PROCESSES_BIN to their folder)")
}

examples_folder <- function() {
  setting <- Sys.getenv("POPULATION_PROCESSES_EXAMPLES")
  if (nzchar(setting)) return(setting)
  file.path(dirname(pp_bin()), "share", "doc", "population_processes", "examples")
}

skip_without_examples <- function() {
  skip_if_not(dir.exists(examples_folder()),
              "the bundled example answers were not found (set POPULATION_PROCESSES_EXAMPLES to examples/)")
}

# The items of an example grouped as the dialogue's answers, a law as one vector of
# its items' texts.
example_answers <- function(program) {
  items <- scan(file.path(examples_folder(), paste0(program, ".txt")), what = "", quiet = TRUE, comment.char = "#")
  at <- 0
  lapply(pp_describe(program)$answers, function(answer) {
    n <- if (identical(answer$kind, "law")) length(answer$items) else 1
    at <<- at + n
    items[(at - n + 1):at]
  })
}

# The program run as a console program, its answers typed on standard input.
console_run <- function(program, items, folder) {
  dir.create(folder)
  input <- tempfile()
  writeLines(paste(unlist(items), collapse = " "), input)
  done <- processx::run(file.path(pp_bin(), program), wd = folder, stdin = input)
  unlink(input)
  expect_equal(done$status, 0)
  folder
}

# Every file of a folder, hidden ones too, with its bytes.
folder_bytes <- function(folder) {
  names <- sort(list.files(folder, all.files = TRUE, no.. = TRUE))
  setNames(lapply(file.path(folder, names), function(f) readBin(f, "raw", file.size(f))), names)
}

# Sends SIGTERM, from a separate R process, to PROGRAM once this process has started
# it, and returns that process.
stop_child_later <- function(program) {
  code <- sprintf('
    for (i in 1:400) {
      for (pid in list.files("/proc", pattern = "^[0-9]+$")) {
        stat <- tryCatch(readLines(file.path("/proc", pid, "stat"), warn = FALSE), error = function(e) "")
        if (grepl("(%s)", stat, fixed = TRUE) && strsplit(sub(".*\\\\) ", "", stat), " ")[[1]][2] == "%d") {
          Sys.sleep(0.3)
          tools::pskill(as.integer(pid), tools::SIGTERM)
          quit(status = 0)
        }
      }
      Sys.sleep(0.025)
    }
    quit(status = 1)', program, Sys.getpid())
  processx::process$new(file.path(R.home("bin"), "Rscript"), c("-e", code))
}
