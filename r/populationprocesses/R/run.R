# One run of a program: its answers in, its files, report and record out.

REPORT <- "datax.dat"
RECORD <- "run.json"

# A value of run.json: JSON has no infinity, so the record writes it as a string.
record_number <- function(value) {
  if (is.list(value)) return(vapply(value, record_number, 0))
  if (is.character(value)) return(c(inf = Inf, "-inf" = -Inf)[[value]])
  value
}

# A result file's numbers as a data frame, its columns named and typed as the
# program describes them: every line holds one value per column, exactly as written
# (a staircase path keeps its two lines per jump, a grid average its first line).
read_table <- function(path, columns, kinds) {
  width <- length(columns)
  tokens <- scan(path, what = "", quiet = TRUE, na.strings = character(), quote = "", comment.char = "")
  if (length(tokens) > 0) {
    widths <- utils::count.fields(path, sep = "", quote = "", comment.char = "", blank.lines.skip = TRUE)
    wrong <- which(widths != width)
    if (length(wrong) > 0) {
      stop(sprintf("%s: line %d holds %d values, not %d", path, wrong[1], widths[wrong[1]], width), call. = FALSE)
    }
  }
  cells <- matrix(tokens, ncol = width, byrow = TRUE)
  frame <- lapply(seq_len(width), function(j) {
    values <- as.numeric(cells[, j])
    if (identical(kinds[[j]], "integer")) {
      whole <- is.finite(values) & values == round(values) & abs(values) <= .Machine$integer.max
      if (!all(whole)) {
        stop(sprintf("%s: column %s holds %s, which is not an integer", path, columns[j], cells[which(!whole)[1], j]),
             call. = FALSE)
      }
      values <- as.integer(values)
    }
    values
  })
  names(frame) <- columns
  as.data.frame(frame, check.names = FALSE, stringsAsFactors = FALSE)
}

file_kinds <- function(file) {
  columns <- unlist(file$columns)
  kinds <- unlist(file$column_kinds)
  if (length(kinds) != length(columns)) kinds <- rep("real", length(columns))
  kinds
}

# The run that ended well in FOLDER, from its record: the files it lists, no other.
read_run <- function(program, description, folder, done) {
  record <- jsonlite::fromJSON(file.path(folder, RECORD), simplifyVector = FALSE)
  described <- description$files
  names(described) <- vapply(described, function(f) f$name, "")
  written <- vapply(record$files, function(f) f$name, "")
  results <- written[written %in% names(described) & vapply(described[written], function(f) length(f$columns) > 0, TRUE)]
  files <- lapply(results, function(name) {
    read_table(file.path(folder, name), unlist(described[[name]]$columns), file_kinds(described[[name]]))
  })
  names(files) <- results
  keys <- vapply(record$answers, function(a) a$key, "")
  values <- lapply(record$answers, function(a) record_number(a$value))
  names(values) <- keys
  structure(class = "pp_run", list(
    program = program,
    folder = folder,
    files = files,
    report = read_text(file.path(folder, REPORT)),
    console = done$stdout,
    stderr = done$stderr,
    record = record,
    answers = values,
    seed = record$seed,
    notes = as.character(unlist(record$notes))
  ))
}

# A temporary folder goes with the last reference to its run (or sweep), and at the
# latest with the R session.
keep_until_collected <- function(x, folder) {
  keeper <- new.env(parent = emptyenv())
  keeper$folder <- folder
  reg.finalizer(keeper, function(e) unlink(e$folder, recursive = TRUE), onexit = TRUE)
  attr(x, "keeper") <- keeper
  x
}

check_folder <- function(folder, what) {
  if (!is.null(folder) && (!is.character(folder) || length(folder) != 1 || is.na(folder) || !nzchar(folder))) {
    stop(pp_condition("pp_bad_answers", sprintf("%s is a folder's path, one string", what)))
  }
}

# The folder a run or sweep goes into: the one named, made if need be, or a fresh
# temporary one.
make_folder <- function(folder, program) {
  if (is.null(folder)) folder <- tempfile(paste0(program, "-"))
  if (!dir.exists(folder) && !dir.create(folder, recursive = TRUE, showWarnings = FALSE)) {
    stop(pp_condition("pp_run_failed", sprintf("%s: cannot make the folder %s", program, folder),
                      program = program, status = NA_integer_, stderr = ""))
  }
  normalizePath(folder)
}

#' Run one of the suite's programs
#'
#' Runs the program itself on its answers, in a folder of its own, and reads back
#' what it wrote. Nothing is simulated in R: the program reads the answers exactly
#' as a typed dialogue would, and refuses what it refuses.
#'
#' Answers are matched to the program's keys (see [pp_describe()], or the key table
#' of the suite's documentation) as R matches arguments: by their exact key first,
#' then the unnamed ones in the dialogue's order to the keys not named. An offspring
#' law is one answer, a vector of its three or four probabilities
#' (`law = c(0.25, 0.5, 0.25)`). A number is handed over with every digit (0.0004
#' stays 0.0004); a string that R reads as a number is handed over as written. A
#' missing or unknown key, an answer given twice, a law of the wrong length or a
#' value that is not a number is an error of class `pp_bad_answers`, and nothing
#' runs.
#'
#' Without `seed` the seed is drawn from R's own generator, so that [set.seed()]
#' makes a script's runs reproducible; the seed used is the result's `seed`.
#'
#' The formals start with a dot so that no answer key is a prefix of one (R matches
#' the arguments before `...` partially, and twolawmean's `p` would otherwise match
#' the program's name).
#'
#' @param .program The program's name, one of [pp_programs()]`$name`.
#' @param ... The answers, by key or in the dialogue's order.
#' @param .folder `NULL` (the default) for a fresh temporary folder, removed once the
#'   result is no longer referenced; or a folder's path, made if need be and kept.
#'   The programs' folder rules hold there: a run replaces the files of an earlier
#'   run as a whole or not at all, and a folder where another run is writing is
#'   `pp_run_failed`.
#' @return An object of class `pp_run`, a list with
#'   * `files`: a named list of data frames, one per result file the run wrote, its
#'     columns named as the program describes them and integer columns as integers;
#'   * `report`: the run report `datax.dat` as text;
#'   * `console`, `stderr`: what the program wrote on standard output and error;
#'   * `record`: the run record `run.json` as a list;
#'   * `answers`: each answer as the program computed with it, by key;
#'   * `seed`: the seed the run used;
#'   * `notes`: the run's notes, each also signalled as a warning of class `pp_note`;
#'   * `folder`, `program`.
#' @seealso [pp_series()] for what its pictures draw, [pp_conditions] for failures.
#' @export
#' @examplesIf pp_found()
#' run <- pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5, S = 1000, seed = 7)
#' run
#' head(run$files[["averagex.dat"]])
#' run$answers$law
#'
#' set.seed(1)
#' path <- pp_run("yulepath", 1, 4, 2)  # in the dialogue's order, the seed from R's generator
#' path$seed
pp_run <- function(.program, ..., .folder = NULL) {
  bin <- find_bin()
  description <- describe(bin, .program)
  matched <- match_answers(.program, description, list(...))
  check_folder(.folder, ".folder")
  keep <- !is.null(.folder)
  folder <- make_folder(.folder, .program)
  complete <- FALSE
  if (!keep) on.exit(if (!complete) unlink(folder, recursive = TRUE), add = TRUE)
  scratch <- scratch_folder("pp-answers-")
  on.exit(unlink(scratch, recursive = TRUE), add = TRUE)
  answers_file <- file.path(scratch, "answers.txt")
  writeLines(matched$lines, answers_file)
  done <- run_child(file.path(bin, .program), c("--answers", answers_file), folder, scratch)
  if (done$status != 0) fail_for(.program, done$status, done$stderr)
  run <- read_run(.program, description, folder, done)
  if (!keep) run <- keep_until_collected(run, folder)
  complete <- TRUE
  signal_notes(run$notes, .program)
  run
}

format_answer <- function(value) {
  text <- vapply(value, function(v) format(v, digits = 15), "")
  if (length(text) == 1) text else paste0("(", paste(text, collapse = ", "), ")")
}

#' @export
print.pp_run <- function(x, ...) {
  cat(sprintf("<pp_run> %s in %s\n", x$program, x$folder))
  cat("  answers: ", paste(names(x$answers), vapply(x$answers, format_answer, ""), sep = " = ", collapse = ", "), "\n",
      sep = "")
  for (name in names(x$files)) {
    frame <- x$files[[name]]
    cat(sprintf("  %s: %d rows of %s\n", name, nrow(frame), paste(names(frame), collapse = ", ")))
  }
  for (note in x$notes) cat("  note: ", note, "\n", sep = "")
  invisible(x)
}

#' @export
summary.pp_run <- function(object, ...) {
  structure(class = "summary.pp_run", list(
    program = object$program,
    report = object$report,
    files = lapply(object$files, summary),
    notes = object$notes
  ))
}

#' @export
print.summary.pp_run <- function(x, ...) {
  cat(x$report)
  for (name in names(x$files)) {
    cat("\n", name, "\n", sep = "")
    print(x$files[[name]])
  }
  for (note in x$notes) cat("\nnote: ", note, "\n", sep = "")
  invisible(x)
}

#' One result file of a run as a data frame
#'
#' @param x A run, from [pp_run()].
#' @param row.names,optional Not used.
#' @param file The result file's name; the first the run wrote when `NULL`.
#' @param ... Not used.
#' @return The data frame of `x$files[[file]]`.
#' @export
#' @examplesIf pp_found()
#' run <- pp_run("twolawmean", K = 50, rate = 1, p = c(0.25, 0.5, 0.25), q = c(0.5, 0.3, 0.1),
#'               T = 3, N0 = 5, S = 200, seed = 1)
#' names(run$files)
#' head(as.data.frame(run, file = "caveragex.dat"))
as.data.frame.pp_run <- function(x, row.names = NULL, optional = FALSE, file = NULL, ...) {
  if (length(x$files) == 0) stop(sprintf("the run of %s wrote no result file", x$program), call. = FALSE)
  if (is.null(file)) file <- names(x$files)[1]
  if (!file %in% names(x$files)) {
    stop(sprintf("the run of %s wrote no %s (it wrote %s)", x$program, file, paste(names(x$files), collapse = ", ")),
         call. = FALSE)
  }
  x$files[[file]]
}
