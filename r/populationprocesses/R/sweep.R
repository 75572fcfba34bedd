# Sweeps: runsweep over a plan of answers, its runs.tsv as a data frame.

# The column of each item of an answer, as runs.tsv names them: the key, and for an
# offspring law the key with each entry's digit (p0 p2 p3 for a law p).
item_columns <- function(answer) {
  if (!identical(answer$kind, "law")) return(answer$key)
  paste0(answer$key, gsub("[^0-9]", "", unlist(answer$items)))
}

# The plan's lines from a data frame of answers, one row a run: a column per key,
# a law as a column per entry (law0, law2, law3) or as a list column of vectors. A
# plan without a seed column takes one seed per run from R's generator.
plan_lines <- function(program, description, plan) {
  answers <- description$answers
  keys <- vapply(answers, function(a) a$key, "")
  columns <- unlist(lapply(answers, item_columns))
  if (nrow(plan) == 0) bad_answers(program, "the plan has no row")
  seed <- keys[length(keys)]
  if (!seed %in% names(plan)) plan[[seed]] <- vapply(seq_len(nrow(plan)), function(i) drawn_seed(), 0L)
  unknown <- setdiff(names(plan), c(keys, columns))
  if (length(unknown) > 0) {
    bad_answers(program, sprintf("the plan's column %s is no answer (its columns are %s)", unknown[1],
                                 paste(columns, collapse = ", ")))
  }
  row_values <- function(i) {
    lapply(answers, function(answer) {
      if (answer$key %in% names(plan)) return(plan[[answer$key]][[i]])
      entries <- item_columns(answer)
      absent <- setdiff(entries, names(plan))
      if (length(absent) > 0) bad_answers(program, sprintf("the plan has no column %s", absent[1]))
      unname(vapply(entries, function(column) plan[[column]][[i]], plan[[entries[1]]][[i]]))
    })
  }
  vapply(seq_len(nrow(plan)), function(i) {
    values <- row_values(i)
    paste(unlist(Map(function(answer, value) answer_items(program, answer, value), answers, values)), collapse = " ")
  }, "")
}

# runs.tsv as a data frame: run and status as integers, each answer column typed as
# the program reads it, each headline column as its description gives it (integers for
# the counts, reals for the rest); an empty field, a value the run does not define, is NA.
read_runs <- function(path, description) {
  frame <- utils::read.delim(path, colClasses = "character", na.strings = character(), quote = "",
                             comment.char = "", check.names = FALSE)
  kinds <- list()
  for (answer in description$answers) {
    kind <- if (identical(answer$kind, "integer")) "integer" else "real"
    for (column in item_columns(answer)) kinds[[column]] <- kind
  }
  for (column in description$headline_columns) kinds[[column$name]] <- column$kind
  for (name in names(frame)) {
    cells <- frame[[name]]
    cells[cells == ""] <- NA
    integer <- name %in% c("run", "status") || identical(kinds[[name]], "integer")
    frame[[name]] <- if (integer) as.integer(cells) else as.numeric(cells)
  }
  frame
}

#' Run a program over a plan of answers
#'
#' Runs `runsweep`, the suite's sweep tool, over a plan: each run is the program
#' itself in a folder of its own, as in [pp_run()], and the result is runsweep's
#' table of the runs, `runs.tsv`.
#'
#' A plan is either a data frame of answers, one row a run (for example from
#' [expand.grid()]), or runsweep's own plan text. A data frame has a column per
#' answer, named by its key; an offspring law is a column per probability, named by
#' its key and the entry's digit (`law0`, `law2`, `law3`; twolawmean's `p0`... and
#' `q0`...), or one list column of vectors named by its key. Without a `seed` column
#' each run's seed is drawn from R's generator. Plan text (one string, or a vector of
#' lines) is handed to runsweep as it stands: one line per template of answers in the
#' dialogue's order, with lists `{1,2,5}`, ranges `{0.5:3:0.25}` and `{spread N}`
#' seeds.
#'
#' @param program The program's name, one of [pp_programs()]`$name`.
#' @param plan A data frame of answers, or plan text.
#' @param jobs How many runs run side by side.
#' @param folder `NULL` (the default) for a temporary folder, removed once the result
#'   is no longer referenced; or the sweep's folder, kept. A sweep started again in
#'   the same folder with the same plan does only the runs not yet complete.
#' @return A data frame of class `pp_sweep`, one row a run in run order: `run`, a
#'   column per answer item named by key (integers for integer answers), `status`
#'   (the program's exit status, 0 for a complete run) and the sweep's headline
#'   values (see the program's `headline_columns` in [pp_describe()]: integers for
#'   the counts such as `extinct`, doubles for the rest); their names are
#'   runsweep's, all syntactic in R (`final_size`, `extinct_share`, ...). A value a
#'   run does not define is `NA`. When some runs failed, a warning of class
#'   `pp_runs_failed` names them and the table is returned all the same.
#' @export
#' @examplesIf pp_found()
#' plan <- expand.grid(birth_rate = c(1, 2), death_rate = 1, N0 = 1, N = 50, S = 200,
#'                     seed = c(617411863, 1696644201))
#' runs <- pp_sweep("outbreakfate", plan, jobs = 2)
#' runs[, c("birth_rate", "seed", "extinct_share")]
#'
#' pp_sweep("yulepath", "{1,2} 4 2 {spread 3}")$final_size
pp_sweep <- function(program, plan, jobs = 1, folder = NULL) {
  bin <- find_bin()
  description <- describe(bin, program)
  if (is.data.frame(plan)) {
    lines <- plan_lines(program, description, plan)
  } else if (is.character(plan) && length(plan) > 0 && !anyNA(plan)) {
    lines <- plan
  } else {
    bad_answers(program, "a plan is a data frame of answers or runsweep's plan text")
  }
  if (!is.numeric(jobs) || length(jobs) != 1 || is.na(jobs) || jobs < 1 || jobs != round(jobs)) {
    bad_answers(program, sprintf("jobs is %s, not a count of runs side by side", describe_value(jobs)))
  }
  check_folder(folder, "folder")
  keep <- !is.null(folder)
  outdir <- if (keep) folder else file.path(make_folder(NULL, program), "sweep")
  complete <- FALSE
  if (!keep) on.exit(if (!complete) unlink(dirname(outdir), recursive = TRUE), add = TRUE)
  scratch <- scratch_folder("pp-plan-")
  on.exit(unlink(scratch, recursive = TRUE), add = TRUE)
  plan_file <- file.path(scratch, "plan.txt")
  writeLines(lines, plan_file, useBytes = TRUE)
  done <- run_child(file.path(bin, "runsweep"),
                    c(program, plan_file, outdir, "--jobs", sprintf("%.0f", jobs)), getwd(), scratch)
  runs_file <- file.path(outdir, "runs.tsv")
  # Exit 1 with runs.tsv written means some run failed: its status column says which.
  if (done$status != 0 && !(done$status == 1 && file.exists(runs_file))) {
    fail_for_tool("runsweep", done$status, done$stderr)
  }
  runs <- read_runs(runs_file, description)
  runs <- structure(runs, class = c("pp_sweep", "data.frame"), program = program,
                    folder = normalizePath(outdir))
  if (!keep) runs <- keep_until_collected(runs, dirname(outdir))
  complete <- TRUE
  failed <- runs$run[runs$status != 0]
  if (length(failed) > 0) {
    warning(structure(class = c("pp_runs_failed", "warning", "condition"), list(
      message = sprintf("runsweep: %d of %d runs of %s failed (runs %s); their status is in the table",
                        length(failed), nrow(runs), program, paste(failed, collapse = ", ")),
      call = NULL, runs = failed)))
  }
  runs
}
