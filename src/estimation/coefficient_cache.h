// The finite form's tables for the numbers of samples in use, shared by every
// Estimator and every thread: a table takes a millisecond or two to build and
// about 85 KB to hold, so each K is built once while it is in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "estimation/jackknife_coefficients.h"

namespace jkspecies {

// The tables the cache keeps at most, the most recently used: 2.7 MB. A table
// dropped from the cache lives on in whatever still holds it.
inline constexpr std::size_t kCachedSampleTables = 32;

// The tables of K = `samples` samples (fillFiniteSampleCoefficients, then
// fillFromCoefficients), from the cache or built into it. Safe to call from
// several threads at once; a table found in the cache costs no allocation.
// Throws std::bad_alloc when memory runs out (GMP, for its integers, aborts).
std::shared_ptr<const CoefficientTables> finiteSampleTables(std::uint64_t samples);

}  // namespace jkspecies
