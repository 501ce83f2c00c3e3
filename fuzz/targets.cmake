# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt) and
# the corpus replay of the ordinary build (fuzz/replay.cmake).
#
# Target NAME is fuzz/fuzz_NAME.cpp, with its seed corpus in
# fuzz/corpus/NAME/, every input that ever found a fault in
# fuzz/regressions/NAME/ and, where one helps, a dictionary fuzz/NAME.dict.
# Most targets reach the rules directly; those listed as API targets drive
# the exported functions of the shared library: api over fuzz/dataroot/,
# handle (the handle interface) over a data root it writes from each input.
set(ZORACAT_FUZZ_TARGETS tamrix aliasfile keywordfile sensorfile catalogue api handle)
set(ZORACAT_FUZZ_API_TARGETS api handle)
set(ZORACAT_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# Links a target's entry point, whether into a fuzzer or a replay driver.
function(zoracat_fuzz_link target name)
  # The tests' record helper is shared too.
  target_include_directories(${target} PRIVATE ${ZORACAT_FUZZ_DIR} ${ZORACAT_FUZZ_DIR}/../tests)
  target_include_directories(${target} SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
  if(name IN_LIST ZORACAT_FUZZ_API_TARGETS)
    target_link_libraries(${target} PRIVATE zoracat tamrix)
  else()
    target_link_libraries(${target} PRIVATE zoracat_rules tamrix pugixml::pugixml)
  endif()
endfunction()
