# Answers given in R, turned into the items a program reads.

# A real with the fewest digits that read back to the same double, so that 0.0004
# stays 0.0004; infinities and NaN as the C library reads them.
real_text <- function(x) {
  if (is.nan(x)) return("nan")
  if (is.infinite(x)) return(if (x > 0) "inf" else "-inf")
  for (digits in 15:17) {
    text <- sprintf(paste0("%.", digits, "g"), x)
    if (as.numeric(text) == x) return(text)
  }
  text
}

describe_value <- function(value) {
  text <- paste(deparse(value, width.cutoff = 60L), collapse = " ")
  if (nchar(text) > 60) paste0(substr(text, 1, 57), "...") else text
}

# One item of one answer. A number is handed over with every digit (a whole number
# for an integer answer as its digits, 1e5 as 100000); a string that R reads as a
# number is handed over as written, for the program to read. Anything else is no
# number, and nothing runs.
item_text <- function(program, key, kind, value) {
  if (is.character(value) && !is.na(value)) {
    if (!nzchar(value) || grepl("[[:space:]#]", value) || is.na(suppressWarnings(as.numeric(value)))) {
      bad_answers(program, sprintf("answer %s is \"%s\", which is not a number", key, value))
    }
    return(value)
  }
  if (!is.numeric(value) || is.factor(value) || (is.na(value) && !is.nan(value))) {
    bad_answers(program, sprintf("answer %s is %s, not a number", key, describe_value(value)))
  }
  if (is.integer(value)) return(sprintf("%d", value))
  if (kind == "integer" && is.finite(value) && value == round(value) && abs(value) < 2^53) {
    return(sprintf("%.0f", value))
  }
  real_text(value)
}

# The items of one answer: one for a number, three or four for an offspring law.
answer_items <- function(program, answer, value) {
  if (is.list(value) && !is.data.frame(value)) value <- unlist(value, use.names = FALSE)
  if (identical(answer$kind, "law")) {
    items <- unlist(answer$items)
    if (!is.atomic(value) || length(value) != length(items)) {
      bad_answers(program, sprintf("answer %s is an offspring law: give its %d probabilities %s, not %s",
                                   answer$key, length(items), paste(items, collapse = ", "),
                                   describe_value(value)))
    }
  } else if (!is.atomic(value) || length(value) != 1) {
    bad_answers(program, sprintf("answer %s takes one value, not %s", answer$key, describe_value(value)))
  }
  vapply(seq_along(value), function(i) item_text(program, answer$key, answer$kind, value[[i]]), "")
}

# A seed drawn from R's own generator, so that set.seed() makes a script's runs
# reproducible.
drawn_seed <- function() sample.int(2147483647L, 1L)

# The answers of one run, matched to the program's keys as R matches arguments: the
# named ones by their exact key, the others in the dialogue's order to the keys not
# named. A missing seed is drawn from R's generator. The result holds the lines of
# the answers file (each answer's items, its key as a comment) and the values.
match_answers <- function(program, description, given) {
  answers <- description$answers
  keys <- vapply(answers, function(a) a$key, "")
  given <- given[!vapply(given, is.null, TRUE)]
  named <- if (is.null(names(given))) rep(FALSE, length(given)) else nzchar(names(given))
  by_key <- given[named]
  unknown <- setdiff(names(by_key), keys)
  if (length(unknown) > 0) {
    bad_answers(program, sprintf("unknown answer %s (its answers are %s)", unknown[1], paste(keys, collapse = ", ")))
  }
  twice <- names(by_key)[duplicated(names(by_key))]
  if (length(twice) > 0) bad_answers(program, sprintf("answer %s is given twice", twice[1]))
  open <- setdiff(keys, names(by_key))
  in_order <- unname(given[!named])
  if (length(in_order) > length(open)) {
    bad_answers(program, sprintf("takes %d answers (%s), not %d", length(keys), paste(keys, collapse = ", "),
                                 length(given)))
  }
  values <- by_key
  if (length(in_order) > 0) values[open[seq_along(in_order)]] <- in_order
  seed <- keys[length(keys)]
  missing <- setdiff(keys, c(names(values), seed))
  if (length(missing) > 0) {
    bad_answers(program, sprintf("missing answer %s (its answers are %s)", missing[1], paste(keys, collapse = ", ")))
  }
  given_answers <- answers[keys %in% names(values)]
  items <- lapply(given_answers, function(answer) answer_items(program, answer, values[[answer$key]]))
  names(items) <- vapply(given_answers, function(a) a$key, "")
  # Only answers that fit draw a seed, so that a script's mistake leaves its generator alone.
  if (is.null(values[[seed]])) {
    values[[seed]] <- drawn_seed()
    items[[seed]] <- answer_items(program, answers[[length(answers)]], values[[seed]])
  }
  list(lines = paste0(vapply(items[keys], paste, "", collapse = " "), "  # ", keys), values = values[keys])
}
