"""The analysis mode's work with numpy: load a waveform table with loadtxt and compute the
legacy rule's four figures over the whole table (the columns time, vm, vdhi, id1, id2,
vload, iload in that order, one heading line). Prints the figures, one a line."""
import sys

import numpy as np


def figures(t, vm, vdhi, id1, id2, vload, iload):
    dt = np.diff(t)
    vhi = vdhi[-1]  # the legacy rule's supply: the last row's drain voltage
    low = np.sum((id1[:-1] + id1[1:]) * (vm[:-1] + vm[1:]) * 0.25 * dt)
    high = np.sum((id2[:-1] + id2[1:]) * ((2.0 * vhi - vm[:-1]) - vm[1:]) * 0.25 * dt)
    load = np.sum((iload[:-1] + iload[1:]) * (vload[:-1] + vload[1:]) * 0.25 * dt)
    duration = np.sum(dt)
    return (abs(low) / duration, abs(high) / duration, abs(load / duration),
            (abs(low) + abs(high)) / abs(load) * 100.0)


def main():
    table = np.loadtxt(sys.argv[1], skiprows=1, dtype=np.float64)
    for value in figures(*table.T):
        print(repr(float(value)))


if __name__ == "__main__":
    main()
