"""The analysis mode's work with pandas: load a tab-separated waveform table with read_csv
(its C parser) and compute the legacy rule's four figures over the whole table, as
loss_numpy.py does. Prints the figures, one a line."""
import sys

import numpy as np
import pandas as pd

from loss_numpy import figures


def main():
    frame = pd.read_csv(sys.argv[1], sep="\t", dtype=np.float64, engine="c")
    columns = [frame[name].to_numpy() for name in frame.columns[:7]]
    for value in figures(*columns):
        print(repr(float(value)))


if __name__ == "__main__":
    main()
