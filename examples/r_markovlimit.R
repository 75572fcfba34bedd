# The README's picture from R: markovlimit on its bundled example answers
# (examples/markovlimit.txt), the sizes at T of the samples alive at T against the
# exact law of the process and the band its counts should fall in, drawn with ggplot2
# from what plotrun draws, then restyled as any ggplot. Run from the top of the checkout
# after building:
#   POPULATION_PROCESSES_BIN=build/bin R_LIBS=build/r/library Rscript examples/r_markovlimit.R
# (build/r/library holds the package once the tests labelled r have run; or install it
# with R CMD INSTALL r/populationprocesses). It writes docs/r_markovlimit.png.
library(populationprocesses)
library(ggplot2)

run <- pp_run("markovlimit", rate = 1, law = c(0.25, 0.5, 0.25), T = 2, N0 = 1, S = 2000, seed = 617411863)
sizes <- run$files[["distx.dat"]]
cat(sprintf("%d of %d samples alive at T = 2, mean size %.3f\n", nrow(sizes), run$answers$S, mean(sizes$size)))

picture <- autoplot(run, "distx.dat") +
  theme_minimal(base_size = 12) +
  theme(legend.position = "bottom", legend.direction = "vertical", legend.box.just = "left")
ggsave("docs/r_markovlimit.png", picture, width = 9, height = 6, dpi = 100, bg = "white")
cat("docs/r_markovlimit.png\n")
