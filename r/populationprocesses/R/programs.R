# Where the suite's programs are, and what they say about themselves.

# Beside every folder of the suite's programs (bin/) lies the catalogue of their
# descriptions, in an installation as in a build folder.
CATALOGUE <- file.path("share", "population_processes", "catalogue.json")

cache <- new.env(parent = emptyenv())

is_suite_bin <- function(folder) {
  nzchar(folder) && dir.exists(folder) && file.exists(file.path(dirname(normalizePath(folder)), CATALOGUE))
}

# The bin/ of the installation this package was installed into with the suite
# (PREFIX/lib/R/site-library/populationprocesses gives PREFIX/bin).
installed_bin <- function() {
  home <- system.file(package = "populationprocesses")
  if (!nzchar(home)) return("")
  file.path(dirname(dirname(dirname(dirname(normalizePath(home))))), "bin")
}

find_bin <- function() {
  setting <- getOption("populationprocesses.bin", "")
  source <- "the option populationprocesses.bin"
  if (!nzchar(setting)) {
    setting <- Sys.getenv("POPULATION_PROCESSES_BIN")
    source <- "POPULATION_PROCESSES_BIN"
  }
  if (nzchar(setting)) {
    if (is_suite_bin(setting)) return(normalizePath(setting))
    stop(pp_condition("pp_program_not_found",
                      sprintf("%s is %s, which holds no programs of the suite (no %s beside it)",
                              source, setting, file.path("..", CATALOGUE)),
                      looked = setting))
  }
  beside <- installed_bin()
  if (is_suite_bin(beside)) return(normalizePath(beside))
  for (entry in strsplit(Sys.getenv("PATH"), .Platform$path.sep, fixed = TRUE)[[1]]) {
    if (is_suite_bin(entry)) return(normalizePath(entry))
  }
  looked <- c("the option populationprocesses.bin", "POPULATION_PROCESSES_BIN",
              if (nzchar(beside)) beside, "PATH")
  stop(pp_condition("pp_program_not_found",
                    paste0("the suite's programs were not found: set POPULATION_PROCESSES_BIN or the option ",
                           "populationprocesses.bin to their folder (looked in ", paste(looked, collapse = ", "), ")"),
                    looked = looked))
}

#' Where the suite's programs are
#'
#' `pp_bin()` is the folder of the suite's programs: the option
#' `populationprocesses.bin`, else the environment variable
#' `POPULATION_PROCESSES_BIN`, else the `bin/` of the installation this package was
#' installed into with the suite (`cmake --install`), else the first folder on
#' `PATH` that holds them. A folder of the suite's programs is one with the catalogue
#' `../share/population_processes/catalogue.json` beside it, as in a build folder
#' (`build/bin`) and an installation. When there is none, `pp_bin()` signals
#' `pp_program_not_found`, whose message says where it looked; `pp_found()` says
#' whether there is one.
#'
#' @return `pp_bin()`: the folder's path. `pp_found()`: `TRUE` or `FALSE`.
#' @export
#' @examples
#' pp_found()
pp_bin <- function() find_bin()

#' @rdname pp_bin
#' @export
pp_found <- function() {
  tryCatch({
    find_bin()
    TRUE
  }, pp_program_not_found = function(e) FALSE)
}

catalogue <- function(bin = find_bin()) {
  jsonlite::fromJSON(file.path(dirname(bin), CATALOGUE), simplifyVector = FALSE)
}

#' The suite's programs
#'
#' The programs of the suite's catalogue, in its order.
#'
#' @return A data frame with one row a program and the columns `name`, `family`
#'   (`birthdeath`, `markov` or `lifespan`) and `summary`.
#' @export
#' @examplesIf pp_found()
#' pp_programs()
pp_programs <- function() {
  entries <- catalogue()
  data.frame(name = vapply(entries, function(d) d$name, ""),
             family = vapply(entries, function(d) d$family, ""),
             summary = vapply(entries, function(d) d$summary, ""),
             stringsAsFactors = FALSE)
}

#' A program's own description
#'
#' What `PROGRAM --describe` writes: its name, family, summary and report title, its
#' answers in the order asked (each with its `key`, `name`, `prompt`, `kind` and
#' `kind_text`, for an offspring law its `items`, and a `report_label` where the run
#' report labels it otherwise than by its name), its files with what they hold,
#' their `shape`, `columns` and `column_kinds`, its sweep `headlines` (and as
#' `headline_columns` each with its `name`, what it `holds` and its `kind`, `integer`
#' or `real`), and its exit statuses.
#'
#' @param program The program's name, one of [pp_programs()]`$name`.
#' @return The description as a list, as [jsonlite::fromJSON()] reads it without
#'   simplifying.
#' @export
#' @examplesIf pp_found()
#' described <- pp_describe("markovmean")
#' vapply(described$answers, function(a) a$key, "")
pp_describe <- function(program) describe(find_bin(), program)

describe <- function(bin, program) {
  if (!is.character(program) || length(program) != 1 || is.na(program)) {
    stop(pp_condition("pp_program_not_found", "a program is named by one string", looked = bin))
  }
  slot <- paste(bin, program, sep = "\n")
  if (!is.null(cache[[slot]])) return(cache[[slot]])
  names <- vapply(catalogue(bin), function(d) d$name, "")
  if (!program %in% names) {
    stop(pp_condition("pp_program_not_found",
                      sprintf("\"%s\" is not one of the suite's programs (%s)", program,
                              paste(sort(names), collapse = ", ")),
                      looked = bin))
  }
  done <- keep_generator(processx::run(file.path(bin, program), "--describe", error_on_status = FALSE))
  if (done$status != 0) {
    stop(pp_condition("pp_program_not_found",
                      sprintf("%s --describe ended with %d: %s", file.path(bin, program), done$status,
                              trimws(done$stderr)),
                      looked = bin))
  }
  cache[[slot]] <- jsonlite::fromJSON(done$stdout, simplifyVector = FALSE)
}
