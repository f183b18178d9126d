arblex_add_bench(arblex-bench-audio SOURCES audio_callback_bench.cpp LIBS arblex_platform_core)
