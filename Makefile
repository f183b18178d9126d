# Entry points: `make run` builds and starts the program, `make test` builds and runs every test.
# Each build is a CMake preset (CMakePresets.json): plain in build/, asan, tsan and fuzz beside it.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

.PHONY: deps build run run-window test test-plain test-asan test-sanitize test-tsan format format-check bench fuzz clean

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset plain $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset plain -j $(JOBS)

# The program reads arblex.mus from the current directory, so it starts in build/.
run: build
	cd build && ./arblex --terminal

run-window: build
	cd build && ./arblex --window

test: deps format-check test-plain test-asan test-tsan

test-plain test-asan test-tsan: test-%:
	cmake --preset $* $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $* -j $(JOBS)
	@rm -f build-tsan/tsan-report.*
	ctest --preset $* -j $(JOBS) || { cat build-tsan/tsan-report.* 2>/dev/null; exit 1; }

test-sanitize: test-asan

format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

bench: build
	@for b in $$(find build/bench -type f -name 'arblex-bench-*' -perm -u+x | sort); do "$$b"; done

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -R SeedCorpus >/dev/null
	@for f in $$(find build-fuzz/tests -type f -name 'fuzz-*' -perm -u+x); do mkdir -p build-fuzz/corpus-$$(basename $$f) && "$$f" -max_total_time=$${FUZZ_SECONDS:-60} build-fuzz/corpus-$$(basename $$f) $$(dirname $$f)/seeds 2>&1 | tail -3; done

clean:
	rm -rf build build-asan build-tsan build-fuzz
