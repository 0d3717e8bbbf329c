"""Results as pandas DataFrames with the CSV output's columns and dtypes.

The frame is what `pandas.read_csv` gives for the program's CSV of the same results: the
CSV's rows are made from the results (the numbers in their shortest exact form, a figure
not measured left empty) and read back by pandas, so that the columns, their order and
each column's dtype follow the same rules (a column of whole numbers is int64, one with a
gap float64 with NaN, true/false bool). The figures keep their bits: the text is read
with pandas' round-trip converter. Table names and messages are kept as they are (the
CSV output guards a name that a spreadsheet would take for a formula with an apostrophe).
"""

import csv
import io
import re

from rerorev import _rerorev

_SPREAD = re.compile(r"(.+)_(mean|min|max)$")


def _pandas():
    try:
        import pandas
    except ImportError as missing:
        raise ImportError("rerorev.frame needs pandas (Debian's python3-pandas, or "
                          "pip install pandas): " + str(missing)) from missing
    return pandas


def _field(value):
    """A value as the CSV output writes it."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return _rerorev._shortest(value)
    return str(value)


# The table's columns of the figures beside the losses, by where the JSON holds them.
_BUDGET = re.compile(r"budget_(.+)_(w|percent)$")
_RIPPLE = re.compile(r"(load_voltage|load_current)_(mean|ripple_pp|ripple_rms)_([va])$")
_RIPPLE_KEYS = {"mean": "mean", "ripple_pp": "peak_to_peak", "ripple_rms": "rms"}
_FREQUENCY = re.compile(r"node_frequency_hz_(mean|min|max)$")
# The breakdown's timing columns, the table's on each switch's line.
_TIMING = re.compile(r"(node_transition|dead_time)_(.+_s)_(mean|min|max)$")
_TIMING_KEYS = {"falling_s": "falling_s", "rising_s": "rising_s"}


def _table_field(result, column):
    """A column of the table's own figures: its key, or the object the JSON nests it in."""
    if column in result:
        return result[column]
    budget = _BUDGET.match(column)
    if budget:
        part = (result.get("budget") or {}).get(budget.group(1)) or {}
        return part.get("power_w" if budget.group(2) == "w" else "percent")
    ripple = _RIPPLE.match(column)
    if ripple:
        figures = (result.get("ripple") or {}).get(ripple.group(1)) or {}
        return figures.get(_RIPPLE_KEYS[ripple.group(2)] + "_" + ripple.group(3))
    frequency = _FREQUENCY.match(column)
    if frequency:
        return (result.get("node_frequency_hz") or {}).get(frequency.group(1))
    return None


def _switch_field(side, figures, column, breakdown):
    """One per-switch column of the breakdown, from the JSON object of that switch: its
    key, or the mean, min or max of a spread ("turn_on_j_min" is turn_on_j's "min"); the
    node transitions and dead times from the breakdown's own objects."""
    if column == "switch":
        return side
    if column in figures:
        return figures[column]
    timing = _TIMING.match(column)
    if timing:
        group = breakdown.get(timing.group(1)) or {}
        return (group.get(timing.group(2)) or {}).get(timing.group(3))
    spread = _SPREAD.match(column)
    if spread and isinstance(figures.get(spread.group(1)), dict):
        return figures[spread.group(1)][spread.group(2)]
    raise KeyError(f"the CSV column {column!r} has no key in the breakdown's results")


def _column_groups(breakdown):
    """The CSV's columns after `table` and before `error`, in three groups: step ...
    switching_loss_percent, the breakdown's (none without it), then the input power ...
    the switch node's frequency."""
    names = _rerorev._csv_columns(breakdown)
    plain = _rerorev._csv_columns(False)
    cut = plain.index("switching_loss_percent") + 1
    after = plain[cut:-1]
    return plain[1:cut], names[cut:len(names) - len(after) - 1], after


def _rows(result, parameters, columns, switch_columns, after):
    """The CSV lines of one result: one, or with the breakdown one per switch measured. The
    line holds `columns`, the breakdown's `switch_columns`, then the columns `after` them."""
    given = result.get("parameters") or {}
    front = [result["table"]] + [given.get(name) for name in parameters]
    if "rows" not in result:  # failed: the table, its parameters, its step and its error
        return [front + [result.get("step")] +
                [None] * (len(columns) - 1 + len(switch_columns) + len(after)) +
                [result.get("error")]]
    figures = [result.get(c) for c in columns]
    tail = [_table_field(result, c) for c in after] + [result.get("error")]
    breakdown = result.get("breakdown")
    sides = [] if not breakdown else [
        (side, breakdown[side]) for side in ("low_side", "high_side") if breakdown.get(side)]
    if not switch_columns:
        return [front + figures + tail]
    if not sides:
        return [front + figures + [None] * len(switch_columns) + tail]
    return [front + figures + [_switch_field(side, s, c, breakdown) for c in switch_columns] +
            tail for side, s in sides]


def frame(results, *, parameters=None, breakdown=None):
    """The results (of analyse, analyse_many, analyse_arrays) as a pandas.DataFrame.

    One row per CSV line of the program's output for the same results: the columns
    table, the sweep's parameters, step, rows, from, to, rule, the four figures, with the
    breakdown one row per switch measured with the per-switch columns (switch, cycles,
    ..., the node transitions and dead times), then the input power, the efficiency, the
    budget, the ripple and the node's frequency, and error. A figure not measured (null)
    is NaN.

    results     a list of result dicts (a single dict is one result)
    parameters  the parameter columns in order; default every name the results'
                "parameters" hold, in the order met
    breakdown   the breakdown's columns; default when a result holds a breakdown

    Equal to pandas.read_csv(csv, float_precision="round_trip") of the program's
    `--format csv` output for the same run. Raises ImportError without pandas.
    """
    pandas = _pandas()
    if isinstance(results, dict):
        results = [results]
    results = list(results)
    if parameters is None:
        parameters = []
        for r in results:
            for name in r.get("parameters") or {}:
                if name not in parameters:
                    parameters.append(name)
    if breakdown is None:
        breakdown = any("breakdown" in r for r in results)
    names = _rerorev._csv_columns(bool(breakdown))
    columns, switch_columns, after = _column_groups(bool(breakdown))
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(["table"] + list(parameters) + names[1:])
    for r in results:
        for line in _rows(r, parameters, columns, switch_columns, after):
            writer.writerow([_field(v) for v in line])
    text.seek(0)
    return pandas.read_csv(text, keep_default_na=False, na_values=[""],
                           float_precision="round_trip")
