# Entry points: `make run` builds and starts the program, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build run test test-plain test-sanitize bench fuzz clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

# The program reads arblex.mus from the current directory, so it starts in build/.
run: build
	cd build && ./arblex

test: deps test-plain test-sanitize

test-plain:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARBLEX_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DARBLEX_WERROR=ON -DARBLEX_SANITIZE=ON -DARBLEX_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: build
	@for b in $$(find build/bench -type f -name 'arblex-bench-*' -perm -u+x | sort); do "$$b"; done

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARBLEX_FUZZ=ON -DARBLEX_BENCH=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	ctest --test-dir build-fuzz -R SeedCorpus >/dev/null
	@for f in build-fuzz/tests/*/fuzz-*; do [ -x "$$f" ] && mkdir -p build-fuzz/corpus-$$(basename $$f) && "$$f" -max_total_time=$${FUZZ_SECONDS:-60} build-fuzz/corpus-$$(basename $$f) $$(dirname $$f)/seeds 2>&1 | tail -3; done

clean:
	rm -rf build build-asan build-fuzz
