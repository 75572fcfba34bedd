"""A tour of the suite from Python: a Yule path, a Markov branching mean against its
theoretical mean and band, and a sweep of the epidemic's outbreak probability against
its exact value. The theory and the bands come from plotrun's series; with matplotlib
the three pictures are saved as python_tour.png.

    POPULATION_PROCESSES_BIN=build/bin PYTHONPATH=python /usr/bin/python3 examples/python_tour.py
"""

import sys
import tempfile
import textwrap

import population_processes as pp

# One path of the simple birth process: a staircase, two lines a jump, its real times
# and integer sizes in the fields of one array.
yule = pp.run("yulepath", birth_rate=1, T=4, N0=2, seed=1283)
path = yule.files["samplex.dat"]
print(f"yulepath: {len(path) // 2} births, size {path['size'][-1]} at t = {path['time'][-1]:.3f}")

# The mean of a Markov branching process over 2000 samples against N0 e^((m-1) lambda t).
mean = pp.run("markovmean", rate=1, law=(0.2, 0.5, 0.2), T=2, N0=5, S=2000, seed=1283)
average = mean.series("averagex.dat")
theory = average.of("theory")[0]
samples = average.of("sample")[0]
print(f"markovmean: mean size at T {samples.data[-1, 1]:.3f}, theory {theory.data[-1, 1]:.3f}")

# The extinction share of the epidemic against the infection rate, 4 seeds a rate.
with tempfile.TemporaryDirectory() as scratch:
    plan = "# b d n0 N S seed\n{0.5:3:0.25} 1 1 100 500 {spread 4}\n"
    table = pp.sweep("outbreakfate", plan=plan, jobs=8, folder=f"{scratch}/curve")
    curve = pp.series(f"{scratch}/curve")["extinct_share"]
for b in sorted(set(table["birth_rate"])):
    shares = table["extinct_share"][table["birth_rate"] == b]
    print(f"outbreakfate: b = {b:<5} extinction share {shares.mean():.4f} over {len(shares)} runs")

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no picture drawn")
    sys.exit(0)

figure, (left, middle, right) = plt.subplots(1, 3, figsize=(15, 4.8))
left.step(path["time"], path["size"], where="post")
left.set(xlabel="time", ylabel="size")
left.set_title("yulepath: one path, λ = 1", fontsize="medium")
for band in average.of("band"):
    middle.fill_between(band["x"], band["low"], band["high"], alpha=0.3, label=band.label)
middle.plot(samples.data[:, 0], samples.data[:, 1], label=samples.label)
middle.plot(theory.data[:, 0], theory.data[:, 1], "--", label=theory.label)
middle.set(xlabel=average.xlabel, ylabel=average.ylabel)
middle.set_title(textwrap.fill("; ".join(filter(None, (average.title, average.subtitle))), 50), fontsize="small")
middle.legend(fontsize="x-small", loc="upper left")
for series in curve.series:
    if series.role == "band":
        right.fill_between(series["x"], series["low"], series["high"], alpha=0.3, label=series.label)
    else:
        right.plot(series.data[:, 0], series.data[:, 1], "o" if series.role == "sample" else "--",
                   label=series.label)
right.set(xlabel=curve.xlabel, ylabel=curve.ylabel)
right.set_title(textwrap.fill("; ".join(filter(None, (curve.title, curve.subtitle))), 50), fontsize="small")
right.legend(fontsize="small")
figure.tight_layout()
figure.savefig("python_tour.png", dpi=100)
print("drew python_tour.png")
