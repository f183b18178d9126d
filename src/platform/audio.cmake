# The virtual PC's sound and timer devices need nothing from the host and go
# into the core; the host audio output (SDL2) is a library of its own.
target_sources(arblex_platform_core PRIVATE
  pc_timer.cpp
  pc_interrupt_controller.cpp
  sound_blaster.cpp
  virtual_pc.cpp
)

if(EMSCRIPTEN)
  return()
endif()
find_package(SDL2 REQUIRED)
find_package(Threads REQUIRED)
add_library(arblex_platform_sound STATIC
  sound_host.cpp
  timer_clock_thread.cpp
)
target_link_libraries(arblex_platform_sound PUBLIC arblex_platform_core PRIVATE SDL2::SDL2 Threads::Threads)
