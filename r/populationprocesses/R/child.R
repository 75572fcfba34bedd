# One child program at a time, run to its end or stopped cleanly.

read_text <- function(path) {
  size <- file.size(path)
  if (is.na(size) || size == 0) return("")
  text <- readChar(path, size, useBytes = TRUE)
  Encoding(text) <- "UTF-8"
  text
}

# Evaluates CODE and leaves R's generator as it was: starting a child draws from it
# (processx does), and a script's set.seed() must decide its runs' seeds alone.
keep_generator <- function(code) {
  saved <- get0(".Random.seed", envir = globalenv(), inherits = FALSE)
  on.exit({
    if (is.null(saved)) {
      if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) rm(".Random.seed", envir = globalenv())
    } else {
      assign(".Random.seed", saved, envir = globalenv())
    }
  })
  code
}

# Runs COMMAND with ARGS in the folder WD, its standard input empty and its output
# kept in files of the scratch folder (a pipe left unread would stall a program that
# shows an item per sample). An interrupt or an error while it runs (Ctrl-C, a time
# limit) stops it with SIGINT, on which the programs and runsweep leave their folders
# as they were, waits for it to end, and goes on as the interrupt or error.
run_child <- function(command, args, wd, scratch) {
  out <- file.path(scratch, "stdout.txt")
  err <- file.path(scratch, "stderr.txt")
  child <- keep_generator(processx::process$new(command, args, wd = wd, stdin = NULL, stdout = out, stderr = err))
  finished <- FALSE
  on.exit(if (!finished) stop_child(child), add = TRUE)
  while (child$is_alive()) child$wait(100)
  finished <- TRUE
  list(status = child$get_exit_status(), stdout = read_text(out), stderr = read_text(err))
}

stop_child <- function(child) {
  if (!child$is_alive()) return(invisible())
  child$interrupt()
  child$wait(60000)
  # A child that does not end on SIGINT within a minute is killed outright.
  if (child$is_alive()) child$kill()
  invisible()
}

scratch_folder <- function(prefix) {
  folder <- tempfile(prefix)
  dir.create(folder, recursive = TRUE)
  folder
}
