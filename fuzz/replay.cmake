# Replays every fuzz target's seed corpus and its past findings through the
# target's entry point, as an ordinary test: no libFuzzer needed, so it runs
# with any compiler, under the sanitizers and under valgrind.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

foreach(name IN LISTS ZORACAT_FUZZ_TARGETS)
  add_executable(replay_${name} ${ZORACAT_FUZZ_DIR}/fuzz_${name}.cpp ${ZORACAT_FUZZ_DIR}/replay_main.cpp)
  zoracat_fuzz_link(replay_${name} ${name})
  add_test(NAME fuzz_replay_${name}
           COMMAND replay_${name} ${ZORACAT_FUZZ_DIR}/corpus/${name} ${ZORACAT_FUZZ_DIR}/regressions/${name})
  set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz
                       ENVIRONMENT "ZORADATAROOT=${ZORACAT_FUZZ_DIR}/dataroot;${ZORACAT_TEST_ENVIRONMENT}")
endforeach()
