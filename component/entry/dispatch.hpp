// Name dispatch over a kind's table of routes (item name to what it reaches).
// Matching is exact and case-sensitive. The table is a perfect hash built at
// compile time: a look-up hashes the name once (eight bytes at a step), reads
// one slot and compares one name, and the tables are constants.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/routes.hpp"

namespace veltra::entry {

// Eight bytes of a name as one number, the first byte lowest.
constexpr std::uint64_t NameWord(const char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    if (!std::is_constant_evaluated() && count == 8) {
        static_assert(std::endian::native == std::endian::little, "a name's words are read little-endian");
        std::memcpy(&word, bytes, 8);
        return word;
    }
    for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return word;
}

// The name's hash: its length, then its bytes eight at a time, then mixed so
// that every bit of the name reaches the low bits.
constexpr std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = name.size() * 0x9e3779b97f4a7c15u;
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) hash = (hash ^ NameWord(name.data() + at, 8)) * 0xff51afd7ed558ccdu;
    hash = (hash ^ NameWord(name.data() + at, name.size() - at)) * 0xc4ceb9fe1a85ec53u;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 29;
    return hash;
}

// RouteT has a .name and is called as the procedure it stands for.
//
// Names fall into buckets by the low bits of their hash; each bucket has the
// displacement that sends its names to free slots of their own (filled largest
// bucket first, which is what makes a small displacement found quickly).
template <class RouteT, std::size_t N>
class Dispatcher {
    static_assert(N < 0xFFFF, "a table's routes are numbered in 16 bits");
    static constexpr std::size_t kSlots = std::bit_ceil(2 * N);
    static constexpr std::size_t kBuckets = std::bit_ceil((N + 3) / 4);
    static constexpr std::uint16_t kEmpty = 0xFFFF;

    static constexpr std::size_t BucketOf(std::uint64_t hash) { return hash & (kBuckets - 1); }
    static constexpr std::size_t SlotOf(std::uint64_t hash, std::uint16_t displacement) {
        std::uint64_t mixed = hash ^ (displacement * 0x9e3779b97f4a7c15u);
        mixed ^= mixed >> 29;
        mixed *= 0xbf58476d1ce4e5b9u;
        mixed ^= mixed >> 32;
        return mixed & (kSlots - 1);
    }

public:
    consteval explicit Dispatcher(const std::array<RouteT, N>& routes) : routes_(routes) {
        std::array<std::uint64_t, N> hashes{};
        std::array<std::size_t, kBuckets> sizes{};
        for (std::size_t i = 0; i < N; ++i) {
            hashes[i] = NameHash(routes[i].name);
            ++sizes[BucketOf(hashes[i])];
        }
        std::array<std::size_t, kBuckets> order{};
        for (std::size_t b = 0; b < kBuckets; ++b) order[b] = b;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return sizes[a] != sizes[b] ? sizes[a] > sizes[b] : a < b;
        });

        slots_.fill(kEmpty);
        for (const std::size_t bucket : order) {
            std::array<std::size_t, N> members{};
            std::size_t count = 0;
            for (std::size_t i = 0; i < N; ++i) {
                if (BucketOf(hashes[i]) != bucket) continue;
                for (std::size_t m = 0; m < count; ++m) {
                    if (routes[members[m]].name == routes[i].name) throw "item names in one table are distinct";
                    if (hashes[members[m]] == hashes[i]) throw "two names of one table share a hash";
                }
                members[count++] = i;
            }
            if (count == 0) break;
            for (std::uint16_t displacement = 0;; ++displacement) {
                if (displacement == kEmpty) throw "no displacement places a bucket";
                if (Place(members, count, hashes, displacement)) {
                    displacements_[bucket] = displacement;
                    break;
                }
            }
        }
    }

    // The route of the item that bears exactly this name, or null.
    const RouteT* Find(std::string_view name) const {
        const std::uint64_t hash = NameHash(name);
        const std::uint16_t index = slots_[SlotOf(hash, displacements_[BucketOf(hash)])];
        if (index == kEmpty || routes_[index].name != name) return nullptr;
        return &routes_[index];
    }

private:
    // Puts the bucket's names into their slots under `displacement` if every
    // one lands on a free slot of its own; else leaves the slots as they were.
    consteval bool Place(const std::array<std::size_t, N>& members, std::size_t count,
                         const std::array<std::uint64_t, N>& hashes, std::uint16_t displacement) {
        for (std::size_t m = 0; m < count; ++m) {
            const std::size_t slot = SlotOf(hashes[members[m]], displacement);
            if (slots_[slot] != kEmpty) {
                for (std::size_t undo = 0; undo < m; ++undo) slots_[SlotOf(hashes[members[undo]], displacement)] = kEmpty;
                return false;
            }
            slots_[slot] = static_cast<std::uint16_t>(members[m]);
        }
        return true;
    }

    std::array<RouteT, N> routes_;
    std::array<std::uint16_t, kSlots> slots_{};
    std::array<std::uint16_t, kBuckets> displacements_{};
};

// The dispatcher of a table of routes. Declare tables with it, not by naming the
// class: GCC 12 puts a constant whose declaration is the first to complete its
// class template in writable data; built here, the class is complete first and
// the table lands in read-only data.
template <class RouteT, std::size_t N>
consteval Dispatcher<RouteT, N> DispatcherOf(const std::array<RouteT, N>& routes) {
    return Dispatcher<RouteT, N>{routes};
}

}  // namespace veltra::entry
