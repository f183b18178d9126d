# Entry points: `make run` builds and starts the program, `make test` builds and runs every test.
# Each build is a CMake preset (CMakePresets.json): plain in build/, asan, tsan and fuzz beside it.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
SHARED_MODS ?= ../shared/mods

.PHONY: deps build run run-window test test-plain test-asan test-sanitize test-tsan format format-check \
        bench fuzz clean web web-page web-test-modules serve

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset plain $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset plain -j $(JOBS)

# The program reads arblex.mus from the current directory, so it starts in build/.
# Ctrl-C ends it with status 130, which is no failure of make's.
run: build
	cd build && ./arblex --terminal || [ $$? -eq 130 ]

run-window: build
	cd build && ./arblex --window

test: deps format-check test-plain test-asan test-tsan

# The page's tests run in the plain pass, on the page built from its tools.
test-plain: web-test-modules
test-plain test-asan test-tsan: test-%:
	cmake --preset $* $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $* -j $(JOBS)
	$(if $(filter plain,$*),$(MAKE) --no-print-directory web-page WEB_WERROR=ON)
	@rm -f build-tsan/tsan-report.*
	ctest --preset $* -j $(JOBS) || { cat build-tsan/tsan-report.* 2>/dev/null; exit 1; }

test-sanitize: test-asan

format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

# Then arblex-render against xmp on the shared modules, whole process.
bench: build
	@for b in $$(find build/bench -type f -name 'arblex-bench-*' -perm -u+x | sort); do "$$b"; done
	@bench/render_vs_xmp.sh build/arblex-render $(SHARED_MODS)

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -R SeedCorpus >/dev/null
	@for f in $$(find build-fuzz/tests -type f -name 'fuzz-*' -perm -u+x); do mkdir -p build-fuzz/corpus-$$(basename $$f) && "$$f" -max_total_time=$${FUZZ_SECONDS:-60} build-fuzz/corpus-$$(basename $$f) $$(dirname $$f)/seeds 2>&1 | tail -3; done

# The page: the program in WebAssembly (Debian's emscripten). The build-time
# tools run here, so they come from the native build in build/.
# Debian's emscripten needs Debian's node modules, whichever node is on PATH.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8093
WEB_WERROR ?= OFF

web: deps
	@test -f build/CMakeCache.txt || cmake --preset plain $(CMAKE_FLAGS) >/dev/null
	$(MAKE) --no-print-directory web-page

web-page:
	cmake --build build -j $(JOBS) --target ansc arblex-modc arblex-fontgen
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DARBLEX_WERROR=$(WEB_WERROR) \
	  -DARBLEX_HOST_TOOLS=$(CURDIR)/build/arblex-host-tools.cmake >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

# puppeteer-core and its few modules, exactly as locked; it drives the system's Chromium.
web-test-modules: tests/host/web/node_modules/.package-lock.json
tests/host/web/node_modules/.package-lock.json: tests/host/web/package.json tests/host/web/package-lock.json
	cd tests/host/web && npm ci --no-audit --no-fund --loglevel=error && touch node_modules/.package-lock.json

serve: web
	@echo "ARBLEX is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	cd build-web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

clean:
	rm -rf build build-asan build-tsan build-fuzz build-web
