// What a catalogue read can find wrong with an element, described and
// returned (never printed): the process-wide reader prints the first one and
// ends the process, the handle interface returns it, a checker lists them.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace catalogue {

enum class ProblemKind {
    illegalParamDesignator, // value: the trimmed text; node: the paramDesignator element
    missingCategory,        // value: the product name; node: the product element
    missingDescription,     // value: the product name, algorithmName: the algorithm's; node: the algorithm
};

struct Problem {
    ProblemKind kind;
    std::string value;
    std::string algorithmName;
    pugi::xml_node node; // for a line number: node.offset_debug()
};

// The problems of one read, in the order they were met (empty: none).
using Problems = std::vector<Problem>;

// A one-line English description of a problem, in the catalogue's own words
// (without the process-wide messages' location and file name), e.g.
//   "paramDesignator" node has illegal value "deep"
//   Need to define "category" in product "chl"
std::string describeProblem(const Problem &problem);

} // namespace catalogue
