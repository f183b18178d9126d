# Entry points: `make run` builds and starts the program, `make test` builds and runs every test.
# Each build is a CMake preset (CMakePresets.json): plain in build/, asan, tsan and fuzz beside it.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
# The real modules the engine is compared on; tests that need them skip without them.
ARBLEX_SHARED_MODS ?= ../shared/mods
SHARED_MODS_FLAG = -DARBLEX_SHARED_MODS=$(abspath $(ARBLEX_SHARED_MODS))

.PHONY: deps deps-run deps-test deps-page programs build install uninstall deb run run-window test test-plain test-asan test-sanitize test-tsan format format-check \
        bench fuzz clean web web-page web-test-modules serve

# Packages by purpose (tools/install-deps.sh says which and why): run, test, web.
deps:
	@tools/install-deps.sh web
deps-run:
	@tools/install-deps.sh run
deps-test:
	@tools/install-deps.sh test
deps-page:
	@tools/install-deps.sh page

# Everything the tests and benchmarks need, in build/.
build: deps-test
	cmake --preset plain -DARBLEX_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset plain -j $(JOBS)

# Only the program and arblex.mus: a first build configures without the tests;
# a build/ already set up for them keeps them, and builds just these two here.
programs: deps-run
	@test -f build/CMakeCache.txt || cmake --preset plain -DARBLEX_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset plain -j $(JOBS) --target arblex arblex_song_module

# Everything that is installed: the programs, the song, the page (built here,
# so that the installed arblex-kit builds whole issues), man pages (with
# scdoc), icons and notices. PREFIX (default /usr/local) and DESTDIR as usual,
# spaces and all. What was written, with checksums, and the folders made are
# kept in build/ for uninstall.
PREFIX ?= /usr/local
install: deps-page
	@test -f build/CMakeCache.txt || cmake --preset plain -DARBLEX_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset plain -j $(JOBS)
	$(MAKE) --no-print-directory web-page
	tools/install-tree.sh install build "$(PREFIX)"

# Removes what the last `make install` wrote (give the same DESTDIR), keeping
# and naming a file changed since, then the folders it made once they are empty.
uninstall:
	@tools/install-tree.sh uninstall build

# build/arblex_<version>_amd64.deb, the page in it.
deb: deps-test deps-page
	@test -f build/CMakeCache.txt || cmake --preset plain -DARBLEX_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset plain -j $(JOBS)
	$(MAKE) --no-print-directory web-page
	cd build && cpack -G DEB

# The program reads arblex.mus from the current directory first, so it starts in build/.
# Ctrl-C ends it with status 130, which is no failure of make's.
run: programs
	cd build && ./arblex --terminal || [ $$? -eq 130 ]

run-window: programs
	cd build && ./arblex --window

test: deps format-check test-plain test-asan test-tsan

# The page's tests run in the plain pass, on the page built from its tools.
test-plain: web-test-modules
test-plain test-asan test-tsan: test-%: deps-test
	cmake --preset $* -DARBLEX_TESTS=ON $(SHARED_MODS_FLAG) $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $* -j $(JOBS)
	$(if $(filter plain,$*),$(MAKE) --no-print-directory web-page WEB_WERROR=ON)
	@rm -f build-tsan/tsan-report.*
	ctest --preset $* -j $(JOBS) || { cat build-tsan/tsan-report.* 2>/dev/null; exit 1; }
	@tools/shared-mods-summary.sh $* $(ARBLEX_SHARED_MODS)

test-sanitize: test-asan

format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

# Then arblex-render against xmp on the shared modules, whole process, and the page's figures.
bench: build
	@for b in $$(find build/bench -type f -name 'arblex-bench-*' -perm -u+x | sort); do "$$b"; done
	@bench/window_start.sh build/arblex
	@bench/render_vs_xmp.sh build/arblex-render $(ARBLEX_SHARED_MODS)
	@bench/render_footprint.sh build/arblex-render $(ARBLEX_SHARED_MODS)
	@bench/kit_build.sh build/arblex-kit build-web
	@bench/kit_real_art.sh build/arblex-kit build-web
	@bench/door_load.sh build/arblex-door
	@if [ -f build-web/arblex.js ]; then $(MAKE) --no-print-directory web-test-modules && { node tests/host/web/bench.mjs build-web || [ $$? -eq 77 ]; }; \
	 else echo "page figures skipped: build-web/arblex.js is not built (make web)"; fi

# Each fuzzer's corpus, crash files and log stay in build-fuzz/; a crash fails make.
fuzz: deps-test
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -R SeedCorpus >/dev/null
	@for f in $$(find build-fuzz/tests -type f -name 'fuzz-*' -perm -u+x); do \
	  n=$$(basename $$f); mkdir -p build-fuzz/corpus-$$n build-fuzz/crashes-$$n; \
	  if "$$f" -max_total_time=$${FUZZ_SECONDS:-60} -artifact_prefix=build-fuzz/crashes-$$n/ \
	       build-fuzz/corpus-$$n $$(dirname $$f)/seeds >build-fuzz/$$n.log 2>&1; then \
	    tail -3 build-fuzz/$$n.log; \
	  else \
	    tail -30 build-fuzz/$$n.log; echo "$$n failed; its crash files are in build-fuzz/crashes-$$n/" >&2; exit 1; \
	  fi; \
	done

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
