// Fixed tables indexed from a first index other than 0 (mostly 1), as the program's tables are.
// Every index is checked: an index outside the bounds is a programming error and stops the program
// at once rather than reading or writing a neighbour.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>

namespace base {

template <typename T, int First, int Last>
struct IndexedArray {
    static_assert(Last >= First);
    static constexpr int first = First;
    static constexpr int last = Last;

    std::array<T, Last - First + 1> items{};

    static constexpr bool Contains(long index) { return index >= First && index <= Last; }

    constexpr T& operator[](long index) { return items[Offset(index)]; }
    constexpr const T& operator[](long index) const { return items[Offset(index)]; }

    void Fill(const T& value) { items.fill(value); }

private:
    static constexpr std::size_t Offset(long index) {
        if (!Contains(index)) {
            std::fprintf(stderr, "pelorantis: table index %ld outside %d..%d\n", index, First, Last);
            std::abort();
        }
        return static_cast<std::size_t>(index - First);
    }
};

}  // namespace base
