# arblex_target_options(TARGET): the warnings and options every target of the
# project gets. Sanitizers and the fuzzer instrumentation come from the presets
# through ARBLEX_SANITIZE (address, thread or fuzz).
function(arblex_target_options target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_features(${target} INTERFACE cxx_std_20)
    return()
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(ARBLEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Instrumentation applies to the whole build, third-party code compiled in included.
if(ARBLEX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(ARBLEX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(ARBLEX_SANITIZE STREQUAL "fuzz")
  # Everything is instrumented for the fuzzer and checked by the sanitizers;
  # only the fuzz targets link libFuzzer's driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignorelist.txt)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT ARBLEX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ARBLEX_SANITIZE is address, thread, fuzz or empty, not '${ARBLEX_SANITIZE}'")
endif()

# arblex_require(FOUND_VARIABLE PACKAGE...): a dependency that is missing stops
# the configuration and names the Debian packages that provide it.
macro(arblex_require found)
  if(NOT ${found})
    message(FATAL_ERROR "${found} is false: install the Debian package(s) ${ARGN} (make deps)")
  endif()
endmacro()
