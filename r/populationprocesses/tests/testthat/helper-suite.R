# Where the suite's programs and its bundled example answers are; the tests that
# need them are skipped, each file in one line, where they are not.

skip_without_suite <- function() {
  skip_if_not(pp_found(), "the suite's programs were not found (set POPULATION_PROCESSES_BIN to their folder)")
}

examples_folder <- function() {
  setting <- Sys.getenv("POPULATION_PROCESSES_EXAMPLES")
  if (nzchar(setting)) return(setting)
  file.path(dirname(pp_bin()), "share", "doc", "population-processes", "examples")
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

# The process id of a running PROGRAM whose parent is the process PARENT, once there
# is one (NA after 10 seconds without).
child_of <- function(program, parent) {
  for (i in 1:400) {
    for (pid in list.files("/proc", pattern = "^[0-9]+$")) {
      stat <- tryCatch(suppressWarnings(readLines(file.path("/proc", pid, "stat"), warn = FALSE)),
                       error = function(e) "")
      fields <- strsplit(sub(".*\\) ", "", stat), " ")[[1]]
      if (grepl(paste0("(", program, ")"), stat, fixed = TRUE) && identical(fields[2], as.character(parent))) {
        return(as.integer(pid))
      }
    }
    Sys.sleep(0.025)
  }
  NA_integer_
}

# Sends SIGTERM, from a separate R process, to PROGRAM once this process has started
# it, and returns that process.
stop_child_later <- function(program) {
  code <- c(paste("child_of <-", paste(deparse(child_of), collapse = "\n")),
            sprintf('pid <- child_of("%s", %d)', program, Sys.getpid()),
            "if (is.na(pid)) quit(status = 1)",
            "Sys.sleep(0.3)",
            "tools::pskill(pid, tools::SIGTERM)")
  processx::process$new(file.path(R.home("bin"), "Rscript"), c("-e", paste(code, collapse = "\n")))
}
