// The frequencies that the finite form of K samples takes: the classes above
// its orders count in S only, as a table's do.
#include <cmath>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

std::span<const double> finiteSampleFrequencies(std::span<const double> frequencies,
                                                std::uint64_t samples) {
  const auto orders = static_cast<std::size_t>(finiteSampleOrders(samples));
  if (frequencies.size() <= orders) return frequencies;
  // Class i + 1 at index i. A nonzero frequency above K is no data of K
  // samples, and a value that is not finite no frequency: both stay, for the
  // estimate to name them.
  for (std::size_t i = orders; i < frequencies.size(); ++i) {
    const double f = frequencies[i];
    if (!std::isfinite(f) || (i >= samples && f != 0.0)) return frequencies;
  }
  return frequencies.first(orders);
}

}  // namespace jkspecies
