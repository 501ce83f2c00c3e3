// What a catalogue read can find wrong (see catalogueProblems.h).
#include "rules/catalogueProblems.h"

namespace catalogue {

// Turns one recorded problem into a one-line text chosen by its kind; only a missing description
// uses algorithmName, and the return after the switch covers a value outside the named kinds.
std::string describeProblem(const Problem &problem) {
    switch (problem.kind) {
    case ProblemKind::illegalParamDesignator:
        return "\"paramDesignator\" node has illegal value \"" + problem.value + "\"";
    case ProblemKind::missingCategory:
        return "Need to define \"category\" in product \"" + problem.value + "\"";
    case ProblemKind::missingDescription:
        return "Need to define \"description\" in product \"" + problem.value + "_" + problem.algorithmName + "\"";
    }
    return "unknown problem";
}

} // namespace catalogue
