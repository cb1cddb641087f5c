// An array of plain values that grows by realloc: for the table reader's
// buffers that grow with the columns (the header's names, the sparse
// histograms) or with a cell, where std::vector would hold the old and the new copy at once
// each time it grows. glibc moves a large block by remapping its pages, so
// that the memory in use stays what the values take.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace jkspecies {

template <class T>
requires std::is_trivially_copyable_v<T>
class GrowingArray {
 public:
  GrowingArray() = default;
  // `size` values, each `value`.
  GrowingArray(std::size_t size, const T& value) {
    reserve(size);
    for (std::size_t i = 0; i < size; ++i) data_[i] = value;
    size_ = size;
  }
  ~GrowingArray() { std::free(data_); }
  GrowingArray(GrowingArray&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  GrowingArray& operator=(GrowingArray&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t index) { return data_[index]; }
  const T& operator[](std::size_t index) const { return data_[index]; }
  T& back() { return data_[size_ - 1]; }

  // Adds one value at the end. Throws std::bad_alloc when memory runs out.
  void push_back(const T& value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }

  // Keeps the first `size` values, at most size() of them.
  void shrinkTo(std::size_t size) { size_ = std::min(size, size_); }

  // Adds `count` values from `values` at the end.
  void append(const T* values, std::size_t count) {
    if (count == 0) return;
    if (capacity_ - size_ < count) grow(size_ + count);
    std::memcpy(data_ + size_, values, count * sizeof(T));
    size_ += count;
  }

  // Keeps the first `size` values (at most size()), dropping the rest.
  void truncate(std::size_t size) { size_ = std::min(size, size_); }

  // Room for `capacity` values without growing.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* larger = std::realloc(data_, capacity * sizeof(T));
    if (larger == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(larger);
    capacity_ = capacity;
  }

  // Gives back the room beyond the values.
  void shrinkToFit() {
    if (size_ == capacity_ || size_ == 0) return;
    if (void* smaller = std::realloc(data_, size_ * sizeof(T))) {
      data_ = static_cast<T*>(smaller);
      capacity_ = size_;
    }
  }

 private:
  void grow(std::size_t needed) {
    const std::size_t doubled =
        capacity_ > static_cast<std::size_t>(-1) / 2 ? needed : 2 * capacity_;
    reserve(std::max(needed, std::max(doubled, kFirstCapacity)));
  }

  static constexpr std::size_t kFirstCapacity = 4096 / sizeof(T) > 0 ? 4096 / sizeof(T) : 1;

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace jkspecies
