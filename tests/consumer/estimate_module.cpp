// A function a shared object exports, computed by the core it links.
#include <jkspecies/jkspecies.h>

extern "C" __attribute__((visibility("default"))) double estimateOfOne(double S, double f1) {
  const double frequencies[] = {f1};
  return jkspecies::estimate(S, frequencies).estimate;
}
