// The first child of an element of each of a few names (what
// node.child(name) gives for each), found in one pass over the element's
// children that ends once every name is found.  A child's name is compared
// whole only where its first byte is that of a name sought: most children a
// reader passes are not the ones it wants.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstring>

namespace catalogue {

template <std::size_t N> class FirstChildren {
public:
    // names: N distinct, non-empty names.
    FirstChildren(pugi::xml_node element, const char *const (&names)[N]) {
        std::size_t found = 0;
        for (pugi::xml_node child = element.first_child(); found < N; child = child.next_sibling()) {
            const char *name = child.name();
            if (name[0] == '\0') {
                if (!child) // past the last child (an empty node has no name either)
                    break;
                continue;
            }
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
    pugi::xml_node first_[N];
};

} // namespace catalogue
