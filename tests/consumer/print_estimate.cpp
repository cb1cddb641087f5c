// The README's example: one data set's status, chosen order, estimate, standard
// error and interval, then each order's estimate and P, in full precision.
// clang-format off: the program as the README shows it
#include <jkspecies/jkspecies.h>
#include <cstdio>
#include <string>
int main() {
  const double f[] = {20, 5, 3, 2, 1};
  const jkspecies::Estimate e = jkspecies::estimate(31, f, jkspecies::Settings{});
  std::printf("%s %d %.17g %.17g %.17g %.17g\n", std::string(e.status).c_str(), e.selectedOrder,
              e.estimate, e.standardError, e.interval.lower, e.interval.upper);
  for (const jkspecies::OrderRow& row : e.orders()) std::printf("%d %.17g %.17g\n", row.order, row.estimate, row.p);
}
