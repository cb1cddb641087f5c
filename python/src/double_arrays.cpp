/*
 * Tests an array's start address and every stride, and copies the array only when one of them
 * fails.
 */
#include "double_arrays.h"

#include <cstdint>

namespace jkspecies::python {

namespace py = pybind11;

py::array_t<double> readableDoubles(py::array_t<double> array) {
  constexpr auto kDouble = static_cast<py::ssize_t>(sizeof(double));
  bool readable = reinterpret_cast<std::uintptr_t>(array.data()) % alignof(double) == 0;
  for (py::ssize_t axis = 0; axis < array.ndim(); ++axis) {
    // A packed record of a double and an int32 has stride 12, and 12 % 8 = 4 forces the copy.
    readable = readable && array.strides(axis) % kDouble == 0;
  }
  if (readable) return array;
  // ndarray.copy() allocates a new, aligned, C-ordered array.
  return py::array_t<double>::ensure(array.attr("copy")());
}

}  // namespace jkspecies::python
