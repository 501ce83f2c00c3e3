// The first child of an element of each of a list of names (what
// node.child(name) gives for each), found in one pass over the element's
// children that ends once every name is found.  The names are known when the
// code is compiled: a table of their first bytes picks the names a child's
// name may be (one bit each), so that most children are passed on that one
// test and a name is compared whole only with those.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace catalogue {

// For each first byte, the names of a list that start with it (a bit each).
struct NamesByFirstByte {
    std::uint32_t names[256] = {};
};

template <std::size_t N> constexpr NamesByFirstByte namesByFirstByte(const char *const (&names)[N]) {
    NamesByFirstByte table;
    for (std::size_t name = 0; name < N; name++)
        table.names[static_cast<unsigned char>(names[name][0])] |= std::uint32_t(1) << name;
    return table;
}

// Names: a constant array of distinct, non-empty names (at most 32); the
// children are asked for by their place in it.
template <const auto &Names> class FirstChildren {
public:
    static constexpr std::size_t count = std::size(Names);
    static_assert(count >= 1 && count <= 32, "a name a bit");

    explicit FirstChildren(pugi::xml_node element) {
        constexpr std::uint32_t all = count == 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << count) - 1;
        for (pugi::xml_node child = element.first_child(); found_ != all; child = child.next_sibling()) {
            const char *name = child.name();
            // Names found already are not asked for again: their first is kept.
            std::uint32_t candidates = byFirstByte.names[static_cast<unsigned char>(name[0])] & ~found_;
            if (candidates == 0) {
                if (name[0] == '\0' && !child) // past the last child (an empty node has no name either)
                    break;
                continue;
            }
            for (; candidates != 0; candidates &= candidates - 1) {
                const auto k = static_cast<std::size_t>(__builtin_ctz(candidates));
                // The second bytes first: names that share a first byte
                // seldom share it (name[1] is there: name[0] is not NUL).
                if (Names[k][1] == name[1] && (name[1] == '\0' || std::strcmp(Names[k] + 2, name + 2) == 0)) {
                    first_[k] = child.internal_object();
                    found_ |= std::uint32_t(1) << k;
                    break;
                }
            }
        }
    }

    pugi::xml_node operator[](std::size_t k) const { return pugi::xml_node(first_[k]); }
    bool has(std::size_t k) const { return (found_ & (std::uint32_t(1) << k)) != 0; }

private:
    static constexpr NamesByFirstByte byFirstByte = namesByFirstByte(Names);

    // The children as pointers: nodes made only when asked for.
    pugi::xml_node_struct *first_[count] = {};
    std::uint32_t found_ = 0; // a bit a name found
};

} // namespace catalogue
