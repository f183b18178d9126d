arblex_add_test(arblex-test-audio-devices SOURCES audio_devices_test.cpp LIBS arblex_platform_core)
arblex_add_test(arblex-test-audio-clock SOURCES audio_sample_clock_test.cpp LIBS arblex_platform_core)
arblex_add_test(arblex-test-audio-host SOURCES audio_host_test.cpp LIBS arblex_platform_sound)
