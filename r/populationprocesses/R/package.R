#' populationprocesses: the suite's programs and sweeps from R
#'
#' Every run is the suite's own program, run in a folder of its own: this package
#' simulates nothing and computes no theory. It hands the program its answers by key,
#' reads back the files the run wrote (as its record `run.json` lists them) as data
#' frames, and takes the theory, bands and notes of a picture from `plotrun`.
#'
#' * [pp_programs()], [pp_describe()]: the programs and what each asks and writes;
#' * [pp_run()]: one run, its files as data frames;
#' * [pp_sweep()]: many runs over a plan, their table as one data frame;
#' * [pp_series()], [autoplot()][autoplot.pp_run]: what plotrun draws, as data and
#'   as ggplot2 pictures;
#' * [pp_conditions]: the classes of the conditions a failure signals;
#' * [pp_bin()]: where the programs are found.
#'
#' @keywords internal
"_PACKAGE"
