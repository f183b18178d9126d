# Entry points: `make run` builds and starts the program, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build run test test-plain test-sanitize bench fuzz clean web web-page web-test-modules serve

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

# The program reads arblex.mus from the current directory, so it starts in build/.
run: build
	cd build && ./arblex

test: deps test-plain test-sanitize

# The page's tests run in this pass, on the page built from these tools.
test-plain: web-test-modules
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARBLEX_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)
	$(MAKE) --no-print-directory web-page WEB_WERROR=ON
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DARBLEX_WERROR=ON -DARBLEX_SANITIZE=ON -DARBLEX_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: build
	@for b in build/bench/*/arblex-bench-*; do [ -x "$$b" ] && "$$b"; done

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARBLEX_FUZZ=ON -DARBLEX_BENCH=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	ctest --test-dir build-fuzz -R SeedCorpus >/dev/null
	@for f in build-fuzz/tests/*/fuzz-*; do [ -x "$$f" ] && mkdir -p build-fuzz/corpus-$$(basename $$f) && "$$f" -max_total_time=$${FUZZ_SECONDS:-60} build-fuzz/corpus-$$(basename $$f) $$(dirname $$f)/seeds 2>&1 | tail -3; done

# The page: the program in WebAssembly (Debian's emscripten). The build-time
# tools run here, so they come from the native build in build/.
# Debian's emscripten needs Debian's node modules, whichever node is on PATH.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8093
WEB_WERROR ?= OFF

web: deps
	@test -f build/CMakeCache.txt || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	$(MAKE) --no-print-directory web-page

web-page:
	cmake --build build -j $(JOBS) --target ansc arblex-modc
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DARBLEX_WERROR=$(WEB_WERROR) \
	  -DARBLEX_HOST_TOOLS=$(CURDIR)/build/arblex-host-tools.cmake >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

# puppeteer-core and its few modules, exactly as locked; it drives the system's Chromium.
web-test-modules: tests/web/node_modules/.package-lock.json
tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && touch node_modules/.package-lock.json

serve: web
	@echo "ARBLEX is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	cd build-web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

clean:
	rm -rf build build-asan build-fuzz build-web
