# What plotrun draws for a run or a sweep, as a long data frame, and ggplot2
# pictures of it.

series_folder <- function(x) {
  if (inherits(x, "pp_run")) return(x$folder)
  if (is.data.frame(x) && !is.null(attr(x, "folder"))) return(attr(x, "folder"))
  if (is.character(x) && length(x) == 1 && !is.na(x)) return(x)
  stop(pp_condition("pp_bad_answers", paste("pp_series() draws a run, a sweep as pp_sweep() returned it (a part of",
                                            "its table no longer knows its folder) or a folder's path")))
}

json_numbers <- function(values) {
  if (is.null(values)) return(numeric())
  vapply(values, function(v) if (is.null(v)) NA_real_ else as.numeric(v), 0)
}

json_text <- function(value) if (is.null(value)) NA_character_ else as.character(value)

#' What plotrun draws, as data
#'
#' The series of the pictures `plotrun`, the suite's drawing tool, makes of a run's
#' folder or a sweep's: the samples, the theory of the model where it is known, the
#' bands where the samples should fall and the marks, with the notes on what a
#' picture leaves out. Nothing is computed in R: this is `plotrun --series --json`.
#'
#' @param x A run from [pp_run()], a sweep from [pp_sweep()], or a folder's path.
#' @return A data frame of class `pp_series`, one row a point: `picture` (the result
#'   file drawn, or a sweep's headline column), `series` (the series' number within
#'   its picture), `role` (`sample`, `theory`, `band` or `mark`), `look` (how
#'   plotrun draws it: `line`, `steps`, `dashed`, `points`, `boxes`, `area`, `cells`,
#'   `line_points`, `dashed_points`, `error_bars`, `vertical`), `label` (the legend's words),
#'   `group` (the curve of a sweep a series belongs to, 0 for a run's series),
#'   `x`, `y`, and the band limits `low` and `high` (for a band or error bars `y` is
#'   `NA`; elsewhere the limits are `NA`). Its attribute `pictures` holds, per
#'   picture, its `title`, `x_label`, `y_label`, `x_range`, `y_range`, `log_y`,
#'   `notes` and the rest of what plotrun gives (`empty` says what a picture with
#'   nothing to draw says instead); its attribute `notes` holds the notes on the
#'   folder as a whole.
#' @export
#' @examplesIf pp_found()
#' run <- pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 2, N0 = 5, S = 400, seed = 7)
#' drawn <- pp_series(run)
#' table(drawn$role)
#' attr(drawn, "pictures")[["averagex.dat"]]$title
pp_series <- function(x) {
  folder <- series_folder(x)
  bin <- find_bin()
  scratch <- scratch_folder("pp-series-")
  on.exit(unlink(scratch, recursive = TRUE), add = TRUE)
  done <- run_child(file.path(bin, "plotrun"), c("--series", "--json", normalizePath(folder, mustWork = FALSE)),
                    scratch, scratch)
  if (done$status != 0) fail_for_tool("plotrun", done$status, done$stderr)
  parse_series(done$stdout)
}

parse_series <- function(text) {
  drawn <- jsonlite::fromJSON(text, simplifyVector = FALSE)
  rows <- list()
  pictures <- list()
  for (picture in drawn$pictures) {
    meta <- picture[setdiff(names(picture), "series")]
    meta$notes <- as.character(unlist(meta$notes))
    meta$x_range <- json_numbers(meta$x_range)
    meta$y_range <- json_numbers(meta$y_range)
    pictures[[picture$file]] <- meta
    for (i in seq_along(picture$series)) {
      series <- picture$series[[i]]
      x <- json_numbers(series$x)
      y <- json_numbers(series$y)
      high <- json_numbers(series$high)
      limits <- length(high) == length(x) && length(x) > 0
      if (length(y) != length(x)) y <- rep(NA_real_, length(x))
      rows[[length(rows) + 1]] <- data.frame(
        picture = rep(picture$file, length(x)),
        series = rep(i, length(x)),
        role = rep(json_text(series$role), length(x)),
        look = rep(json_text(series$look), length(x)),
        label = rep(json_text(series$label), length(x)),
        group = rep(if (is.null(series$group)) 0L else as.integer(series$group), length(x)),
        x = x,
        y = if (limits) rep(NA_real_, length(x)) else y,
        low = if (limits) y else rep(NA_real_, length(x)),
        high = if (limits) high else rep(NA_real_, length(x)),
        stringsAsFactors = FALSE)
    }
  }
  empty <- data.frame(picture = character(), series = integer(), role = character(), look = character(),
                      label = character(), group = integer(), x = numeric(), y = numeric(), low = numeric(), high = numeric(),
                      stringsAsFactors = FALSE)
  frame <- do.call(rbind, c(list(empty), rows))
  rownames(frame) <- NULL
  structure(frame, class = c("pp_series", "data.frame"), pictures = pictures,
            notes = as.character(unlist(drawn$notes)))
}

# plotrun's words write a formula in a plain markup ("N_0 e^{(m-1)t}": _ a subscript,
# ^ a superscript, braces a group). A picture sets it as text: a group whose every
# character has a Unicode subscript or superscript form takes it (N with a subscript
# 0), any other is kept in parentheses (e^((m-1)t)).
SUBSCRIPTS <- c("0" = "\u2080", "1" = "\u2081", "2" = "\u2082", "3" = "\u2083", "4" = "\u2084",
                "5" = "\u2085", "6" = "\u2086", "7" = "\u2087", "8" = "\u2088", "9" = "\u2089",
                "+" = "\u208a", "-" = "\u208b", "=" = "\u208c", "(" = "\u208d", ")" = "\u208e")
SUPERSCRIPTS <- c("0" = "\u2070", "1" = "\u00b9", "2" = "\u00b2", "3" = "\u00b3", "4" = "\u2074",
                  "5" = "\u2075", "6" = "\u2076", "7" = "\u2077", "8" = "\u2078", "9" = "\u2079",
                  "+" = "\u207a", "-" = "\u207b", "=" = "\u207c", "(" = "\u207d", ")" = "\u207e")

as_text <- function(words) {
  if (length(words) == 0) return(words)
  vapply(words, function(text) {
    if (is.na(text)) return(text)
    at <- gregexpr("[_^](\\{[^}]*\\}|[^{\\s])", text, perl = TRUE)
    regmatches(text, at) <- list(vapply(regmatches(text, at)[[1]], function(found) {
      sub <- startsWith(found, "_")
      group <- sub("^[_^]\\{(.*)\\}$", "\\1", found, perl = TRUE)
      if (group == found) group <- substring(found, 2)
      table <- if (sub) SUBSCRIPTS else SUPERSCRIPTS
      chars <- strsplit(group, "")[[1]]
      if (length(chars) > 0 && all(chars %in% names(table))) paste(table[chars], collapse = "")
      else paste0(if (sub) "_(" else "^(", group, ")")
    }, ""))
    enc2utf8(text)
  }, "", USE.NAMES = FALSE)
}

# plotrun's colours: one picture's samples in blue, its theory and bands in red; the
# curves of a sweep a colour each.
SAMPLE_COLOUR <- "#1f5fa8"
THEORY_COLOUR <- "#c0392b"
CURVE_COLOURS <- c("#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d68910", "#17a2b8", "#6d4c41", "#e84393")

utils::globalVariables(c("x", "y", "low", "high", "label"))

# How each look is drawn: lines and marks take their colour, areas and bars their
# fill, from the series' label, and the legend's key for the label shows the look's
# line and mark alone (NA: none), as plotrun's legend does.
LOOKS <- data.frame(
  look = c("line", "steps", "dashed", "points", "boxes", "area", "cells", "line_points", "dashed_points",
           "error_bars", "vertical"),
  legend = c("colour", "colour", "colour", "colour", "fill", "fill", "fill", "colour", "colour", "colour", NA),
  linetype = c("solid", "solid", "dashed", "blank", NA, NA, NA, "solid", "dashed", "solid", NA),
  shape = c(NA, NA, NA, 3, NA, NA, NA, 19, 1, NA, NA),
  stringsAsFactors = FALSE)

series_layers <- function(points, width, colour) {
  aes <- ggplot2::aes
  line <- aes(x, y, colour = label)
  theory <- points$role[1] == "theory"
  switch(points$look[1],
    steps = ggplot2::geom_step(line, points, linewidth = 0.7),
    dashed = ggplot2::geom_path(line, points, linewidth = 0.7, linetype = "dashed"),
    points = ggplot2::geom_point(line, points, size = if (theory) 2 else 1.5, shape = if (theory) 19 else 3),
    boxes = ggplot2::geom_col(aes(x, y, fill = label), points, alpha = 0.45, width = width, colour = colour,
                              linewidth = 0.3),
    area = ggplot2::geom_ribbon(aes(x, ymin = low, ymax = high, fill = label), points, alpha = 0.25),
    cells = ggplot2::geom_rect(aes(xmin = x - width / 2, xmax = x + width / 2, ymin = low, ymax = high, fill = label),
                               points, alpha = 0.3),
    line_points = list(ggplot2::geom_path(line, points, linewidth = 0.7),
                       ggplot2::geom_point(line, points, size = 2)),
    dashed_points = list(ggplot2::geom_path(line, points, linewidth = 0.7, linetype = "dashed"),
                         ggplot2::geom_point(line, points, size = 2.5, shape = 1)),
    error_bars = ggplot2::geom_errorbar(aes(x, ymin = low, ymax = high, colour = label), points, width = 0),
    # A mark's x is its position twice, and its y the value range.
    vertical = ggplot2::geom_vline(xintercept = points$x[1], colour = "grey40", linetype = "dotted"),
    ggplot2::geom_path(line, points, linewidth = 0.7))
}

#' Pictures with ggplot2
#'
#' Draws what plotrun draws for a run, a sweep or their series: the samples, the
#' theory and the bands, with plotrun's title, axis labels and ranges, and its notes
#' as the caption. The result is a ggplot2 object, to restyle as any other. The
#' formulas in plotrun's words are set as text: `N_0` as N with a subscript 0, and a
#' superscript without a Unicode form in parentheses (`e^{(m-1)t}` as `e^((m-1)t)`).
#'
#' @param object A run from [pp_run()], a sweep from [pp_sweep()], or their series
#'   from [pp_series()].
#' @param file The picture: a result file's name (`"averagex.dat"`) or a sweep's
#'   headline column (`"extinct_share"`); the first picture when `NULL`.
#' @param ... Not used.
#' @return A ggplot object.
#' @name autoplot
#' @examplesIf pp_found() && requireNamespace("ggplot2", quietly = TRUE)
#' run <- pp_run("markovmean", rate = 1, law = c(0.25, 0.5, 0.25), T = 2, N0 = 5, S = 400, seed = 7)
#' ggplot2::autoplot(run)
NULL

#' @rdname autoplot
#' @exportS3Method ggplot2::autoplot
autoplot.pp_series <- function(object, file = NULL, ...) {
  if (!requireNamespace("ggplot2", quietly = TRUE)) {
    stop("autoplot() needs the package ggplot2 (Debian: apt-get install r-cran-ggplot2)", call. = FALSE)
  }
  pictures <- attr(object, "pictures")
  if (length(pictures) == 0) stop("plotrun draws no picture here", call. = FALSE)
  if (is.null(file)) file <- names(pictures)[1]
  if (!file %in% names(pictures)) {
    stop(sprintf("plotrun draws no picture of %s (it draws %s)", file, paste(names(pictures), collapse = ", ")),
         call. = FALSE)
  }
  meta <- pictures[[file]]
  points <- object[object$picture == file, , drop = FALSE]
  points$label <- as_text(points$label)
  width <- if (is.numeric(meta$box_width)) meta$box_width else 1
  groups <- split(points, points$series)
  curves <- any(points$group > 0)
  keys <- data.frame(label = character(), colour = character(), legend = character(), linetype = character(),
                     shape = numeric(), outline = character(), stringsAsFactors = FALSE)
  plot <- ggplot2::ggplot()
  for (g in groups) {
    colour <- if (curves) CURVE_COLOURS[g$group[1] %% length(CURVE_COLOURS) + 1]
              else if (g$role[1] == "sample" || g$look[1] == "error_bars") SAMPLE_COLOUR else THEORY_COLOUR
    look <- LOOKS[match(g$look[1], LOOKS$look, nomatch = 1), ]
    if (!g$label[1] %in% keys$label && !is.na(look$legend)) {
      shape <- if (look$look == "points" && g$role[1] == "theory") 19 else look$shape
      outline <- if (look$look == "boxes") colour else NA_character_
      keys[nrow(keys) + 1, ] <- list(g$label[1], colour, look$legend, look$linetype, shape, outline)
    }
    plot <- plot + series_layers(g, width, colour)
  }
  lines <- keys[keys$legend == "colour", ]
  areas <- keys[keys$legend == "fill", ]
  plot <- plot +
    ggplot2::scale_colour_manual(values = stats::setNames(keys$colour, keys$label), breaks = lines$label, name = NULL,
                                 guide = ggplot2::guide_legend(order = 2, override.aes = list(
                                   linetype = lines$linetype, shape = lines$shape))) +
    ggplot2::scale_fill_manual(values = stats::setNames(keys$colour, keys$label), breaks = areas$label, name = NULL,
                               guide = ggplot2::guide_legend(order = 1, override.aes = list(colour = areas$outline))) +
    ggplot2::labs(title = as_text(meta$title), subtitle = as_text(meta$subtitle), x = as_text(meta$x_label),
                  y = as_text(meta$y_label),
                  caption = if (length(meta$notes) > 0) paste(strwrap(as_text(meta$notes), 110), collapse = "\n")) +
    ggplot2::theme_bw() +
    ggplot2::theme(legend.position = "bottom", legend.direction = "vertical", legend.box = "vertical",
                   legend.box.just = "left", legend.margin = ggplot2::margin(0, 0, 0, 0),
                   plot.caption = ggplot2::element_text(hjust = 0))
  if (nzchar(json_text(meta$empty)) && !is.na(meta$empty)) {
    plot <- plot + ggplot2::annotate("text", x = mean(meta$x_range), y = mean(meta$y_range), label = meta$empty)
  }
  if (isTRUE(meta$log_y)) plot <- plot + ggplot2::scale_y_log10()
  xlim <- if (length(meta$x_range) == 2) meta$x_range
  ylim <- if (length(meta$y_range) == 2 && !isTRUE(meta$log_y)) meta$y_range
  plot + ggplot2::coord_cartesian(xlim = xlim, ylim = ylim)
}

#' @rdname autoplot
#' @exportS3Method ggplot2::autoplot
autoplot.pp_run <- function(object, file = NULL, ...) autoplot.pp_series(pp_series(object), file = file)

#' @rdname autoplot
#' @exportS3Method ggplot2::autoplot
autoplot.pp_sweep <- function(object, file = NULL, ...) autoplot.pp_series(pp_series(object), file = file)
