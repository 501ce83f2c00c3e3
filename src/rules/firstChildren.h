// The first child of an element of each of a few names (what
// node.child(name) gives for each), found in one pass over the element's
// children that ends once every name is found.  A child's name is compared
// whole only where its first byte is that of a name sought: most children a
// reader passes are not the ones it wants.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace catalogue {

template <std::size_t N> class FirstChildren {
public:
    // names: N distinct, non-empty names (the first N of a longer list).
    FirstChildren(pugi::xml_node element, const char *const *names) {
        // The first bytes of the names, a bit each: most children are
        // passed on that one test.
        std::uint64_t firstBytes[4] = {};
        for (std::size_t k = 0; k < N; k++)
            firstBytes[byteOf(names[k]) >> 6] |= std::uint64_t(1) << (byteOf(names[k]) & 63);
        std::size_t found = 0;
        for (pugi::xml_node child = element.first_child(); found < N; child = child.next_sibling()) {
            const char *name = child.name();
            if (name[0] == '\0') {
                if (!child) // past the last child (an empty node has no name either)
                    break;
                continue;
            }
            if ((firstBytes[byteOf(name) >> 6] >> (byteOf(name) & 63) & 1) == 0)
                continue;
            for (std::size_t k = 0; k < N; k++)
                if (name[0] == names[k][0] && std::strcmp(name, names[k]) == 0) {
                    if (!first_[k]) {
                        first_[k] = child;
                        found++;
                    }
                    break;
                }
        }
    }

    pugi::xml_node operator[](std::size_t k) const { return first_[k]; }

private:
    static unsigned byteOf(const char *name) { return static_cast<unsigned char>(name[0]); }

    pugi::xml_node first_[N];
};

} // namespace catalogue
