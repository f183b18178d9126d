arblex_add_test(platform_services_test
  SOURCES memory_test.cpp files_test.cpp
  LIBS arblex_platform_core)
arblex_add_test(platform_console_test
  SOURCES key_decoder_test.cpp keyboard_test.cpp teletype_test.cpp vga_test.cpp terminal_frame_test.cpp
  LIBS arblex_platform_core arblex_test_support)
arblex_add_test(platform_frame_writer_test
  SOURCES frame_writer_test.cpp
  LIBS arblex_platform_terminal)
