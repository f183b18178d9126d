# The browser build cannot run what it compiles, so ansc, arblex-modc and
# arblex-fontgen come from a native build of this tree (make web builds them in
# build/ first).
# They are imported under their own names, so the content and music rules read
# the same in both builds.
set(ARBLEX_HOST_TOOLS "" CACHE FILEPATH "arblex-host-tools.cmake of a native build")
if(NOT EXISTS "${ARBLEX_HOST_TOOLS}")
  message(FATAL_ERROR "The browser build needs the native tools: build them with "
                      "'make build' and pass -DARBLEX_HOST_TOOLS=build/arblex-host-tools.cmake "
                      "(make web does both)")
endif()
include(${ARBLEX_HOST_TOOLS})
