arblex_add_bench(arblex-bench-presenter SOURCES presenter_bench.cpp LIBS arblex_platform_core)
