# The ways a call can fail, as conditions of their own classes that carry the
# program's own words.

pp_condition <- function(class, message, ..., call = NULL) {
  structure(
    class = c(class, "pp_error", "error", "condition"),
    list(message = message, call = call, ...)
  )
}

#' Conditions signalled by the package
#'
#' Every failure is an error condition of class `pp_error` and of one more class
#' that says what failed, so that [tryCatch()] can catch each on its own. Each
#' carries the program's own words as its message, unchanged, and the fields below.
#'
#' | class | when | fields besides `message` |
#' |---|---|---|
#' | `pp_bad_answers` | a missing or unknown key, a law of the wrong length, a value that is no number: nothing has run | `program` |
#' | `pp_answer_refused` | the program refused an answer (exit status 2) | `key` (the refused answers' keys), `entry` (the law's entry, from 1, or `NA`), `where`, `program`, `status`, `stderr` |
#' | `pp_run_refused` | any other exit status 2, for example a size past the largest a run can hold | `program`, `status`, `stderr` |
#' | `pp_run_failed` | exit status 1: a file could not be written, or another run is writing in the folder | `program`, `status`, `stderr` |
#' | `pp_run_stopped` | the program was stopped by a signal | `signal`, `program`, `status`, `stderr` |
#' | `pp_program_not_found` | no programs of the suite were found; the message says where the package looked | `looked` |
#'
#' A note a run writes after it ended well (for example that samples were abandoned
#' at a size limit) is signalled as a warning of class `pp_note` (and kept in the
#' run's `notes`); [suppressWarnings()] with `classes = "pp_note"` silences it.
#'
#' @name pp_conditions
#' @examplesIf pp_found()
#' tryCatch(
#'   pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 4, N0 = 5, S = 0, seed = 1),
#'   pp_answer_refused = function(e) e$key
#' )
NULL

bad_answers <- function(program, text) {
  stop(pp_condition("pp_bad_answers", paste0(program, ": ", text), program = program))
}

# The refusal's WHERE: one key, a law's entry KEY[i], several keys KEY1,KEY2, or "-"
# for a refusal about no single answer.
WHERE_PATTERN <- "^(-|[A-Za-z0-9_]+(\\[[0-9]+\\])?(,[A-Za-z0-9_]+(\\[[0-9]+\\])?)*)$"

# The program's own last line on standard error.
last_line <- function(stderr) {
  lines <- strsplit(stderr, "\n", fixed = TRUE)[[1]]
  lines <- lines[nzchar(trimws(lines))]
  if (length(lines) == 0) "" else lines[length(lines)]
}

# The keys a refusal line names, from its WHERE: after "PROGRAM: ", the text up to
# the next ": ". NULL when the line names no answer.
refusal_where <- function(program, line) {
  prefix <- paste0(program, ": ")
  if (!startsWith(line, prefix)) return(NULL)
  rest <- substring(line, nchar(prefix) + 1L)
  end <- regexpr(": ", rest, fixed = TRUE)
  if (end < 0) return(NULL)
  where <- substring(rest, 1L, end - 1L)
  if (!grepl(WHERE_PATTERN, where) || where == "-") return(NULL)
  parts <- strsplit(where, ",", fixed = TRUE)[[1]]
  entry <- ifelse(grepl("\\[", parts), as.integer(sub(".*\\[([0-9]+)\\]$", "\\1", parts)) + 1L, NA_integer_)
  list(where = where, key = sub("\\[.*$", "", parts), entry = entry)
}

# The condition for a program (or tool) that ended with another status than 0.
# processx gives a signal's end as the negative signal number. Only the programs'
# refusals name answers; a tool's (runsweep's, plotrun's) refuse the run.
fail_for <- function(program, status, stderr, answers = TRUE) {
  line <- last_line(stderr)
  if (status < 0 || status >= 128) {
    number <- if (status < 0) -status else status - 128L
    if (!nzchar(line)) line <- sprintf("%s was stopped by signal %d", program, number)
    stop(pp_condition("pp_run_stopped", line, signal = as.integer(number), program = program,
                      status = as.integer(status), stderr = stderr))
  }
  if (status == 2) {
    named <- if (answers) refusal_where(program, line)
    if (!is.null(named)) {
      stop(pp_condition("pp_answer_refused", line, key = named$key, entry = named$entry,
                        where = named$where, program = program, status = 2L, stderr = stderr))
    }
    stop(pp_condition("pp_run_refused", line, program = program, status = 2L, stderr = stderr))
  }
  if (!nzchar(line)) line <- sprintf("%s ended with status %d", program, status)
  stop(pp_condition("pp_run_failed", line, program = program, status = as.integer(status), stderr = stderr))
}

fail_for_tool <- function(tool, status, stderr) fail_for(tool, status, stderr, answers = FALSE)

# Each note a run wrote on standard error, as a warning of class pp_note.
signal_notes <- function(notes, program) {
  for (note in notes) {
    warning(structure(class = c("pp_note", "warning", "condition"),
                      list(message = note, call = NULL, program = program)))
  }
}
