# nimbora_fuzzer(NAME SOURCE LIBRARIES...): the libFuzzer target fuzz_NAME, part of the
# target "fuzzers". Extra libFuzzer flags for it (a longer -max_len, say) go into
# NAME.options beside the source, one line; scripts/fuzz passes them on.
function(nimbora_fuzzer name source)
    add_executable(fuzz_${name} ${source})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
    add_dependencies(fuzzers fuzz_${name})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.options)
        configure_file(${name}.options ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}.options COPYONLY)
    endif()
endfunction()
