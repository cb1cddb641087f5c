// numpy arrays of doubles as C++ reads them: each element at an address
// aligned for a double, the strides whole doubles. numpy also makes views
// that are not (of a byte buffer at an odd offset, of a field of a record);
// those are copied.
#pragma once

#include <pybind11/numpy.h>

namespace jkspecies::python {

// `array` itself where its elements can be read as doubles, else a C-ordered
// copy of it.
pybind11::array_t<double> readableDoubles(pybind11::array_t<double> array);

}  // namespace jkspecies::python
