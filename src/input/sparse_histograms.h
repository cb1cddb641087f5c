// Histograms of the species of many owners (the sites of a transposed table,
// or the groups of one) by class, holding only the classes that occur: a
// table of ten million sites keeps a few entries a site, not 52 counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "input/growing_array.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

// Histograms of many owners (sites, groups) that hold only the classes that
// occur: per owner a list of (class, count), 16 bytes an entry, in one array.
class SparseHistograms {
 public:
  explicit SparseHistograms(std::size_t owners) : heads_(owners, kEnd) {}

  // One more species of class `species` (1 .. kBeyondClasses) for `owner`.
  void add(std::size_t owner, std::uint8_t species) {
    std::uint32_t& head = heads_[owner];
    for (std::uint32_t at = head; at != kEnd; at = entries_[at].next) {
      if (entries_[at].species == species) {
        ++entries_[at].count;
        return;
      }
    }
    if (entries_.size() >= kEnd) throw std::bad_alloc();
    entries_.push_back({1, head, species});
    head = static_cast<std::uint32_t>(entries_.size() - 1);
  }

  ClassHistogram histogram(std::size_t owner) const {
    ClassHistogram histogram{};
    for (std::uint32_t at = heads_[owner]; at != kEnd; at = entries_[at].next) {
      histogram[entries_[at].species] += entries_[at].count;
    }
    return histogram;
  }

 private:
  static constexpr std::uint32_t kEnd = static_cast<std::uint32_t>(-1);
  struct Entry {
    std::uint64_t count;
    std::uint32_t next;
    std::uint8_t species;
  };
  GrowingArray<std::uint32_t> heads_;
  GrowingArray<Entry> entries_;
};

}  // namespace jkspecies
