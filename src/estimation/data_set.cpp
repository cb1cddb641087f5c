#include "estimation/data_set.h"

namespace jkspecies {

bool exceedsClassLimit(double t) { return t >= kMaxClasses + 1; }

int classCount(double t) {
  // Converting a double outside int's range is undefined, so rule out both
  // ends before truncating; a NaN counts as no classes.
  if (!(t >= 1.0)) return 0;
  return static_cast<int>(t);
}

}  // namespace jkspecies
