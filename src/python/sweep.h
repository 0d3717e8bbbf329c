// analyse_many(): the program's sweep in the Python process. The tables run on the ordered
// pool without the GIL; the caller's thread turns each result into a dict as its turn
// comes, calls the progress callback and sees to Ctrl-C between tables.
#ifndef RERO_PYTHON_SWEEP_H_
#define RERO_PYTHON_SWEEP_H_

#include <pybind11/pybind11.h>

namespace rerorev::python {

// The results of `tables` (a list of paths, or None) and of the `sweep` keyword's file, in
// order: a list of dicts, a failed table's with its "error"; with as_frame=True the
// DataFrame rerorev.frame() makes of them.
pybind11::object analyse_many(const pybind11::object& tables, const pybind11::kwargs& given);

}  // namespace rerorev::python

#endif  // RERO_PYTHON_SWEEP_H_
