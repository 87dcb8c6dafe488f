// Arrays and lists indexed by the grid's own positions (rows, slots,
// columns), which are signed ints throughout: the conversion to the
// container's size type happens here, once, instead of at every use.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace zaro::grid {

template <class T, std::size_t N>
struct IndexedArray : std::array<T, N> {
    using std::array<T, N>::operator[];
    // REQUIRES: 0 <= i < N
    T& operator[](int i) { return std::array<T, N>::operator[](static_cast<std::size_t>(i)); }
    const T& operator[](int i) const { return std::array<T, N>::operator[](static_cast<std::size_t>(i)); }
};

template <class T>
struct IndexedVector : std::vector<T> {
    using std::vector<T>::vector;
    using std::vector<T>::operator[];
    IndexedVector(std::vector<T> items) : std::vector<T>(std::move(items)) {}  // NOLINT: a list is one
    // REQUIRES: 0 <= i < size()
    T& operator[](int i) { return std::vector<T>::operator[](static_cast<std::size_t>(i)); }
    const T& operator[](int i) const { return std::vector<T>::operator[](static_cast<std::size_t>(i)); }
};

}  // namespace zaro::grid
