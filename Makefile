# Convenience wrapper around CMake. `make run` builds and starts the editor,
# `make windows` cross-builds the 32-bit Windows program into build-win32,
# `make windows-dist` makes the Windows zips and installer from it,
# `make check` builds both and runs every test (the Windows ones under Wine,
# the headless ones once more under the sanitizers: `make sanitize`),
# `make bench` runs the benchmarks (never part of the tests), `make deb` the
# Debian packages, `make dist` the source tarball, and `make reproducible`
# proves that two clones build the same release files.
BUILD       ?= build
WIN32_BUILD ?= build-win32
JOBS        ?= $(shell nproc)
CONFIG      ?= RelWithDebInfo
DEPS        ?= gui wine
# The fuzz targets are built with clang in their own folder and each runs for
# FUZZ_TIME seconds, starting from its seed corpus in tests/fuzz/corpus/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_TIME    ?= 20
FUZZ_TARGETS := registry_fuzz pathsplit_fuzz dfmparse_fuzz
# The unit, forms, fault and cli tests are built once more by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of their own;
# scripts/sanitize.sh runs them and fails on any report.
SANITIZE_BUILD ?= build-sanitize

.PHONY: all deps configure build windows windows-dist run check fuzz sanitize bench clean

all: build

deps:
	@bash scripts/setup-deps.sh $(DEPS)

# Every build folder is made with Ninja where it is installed, with Make
# where it is not (scripts/configure.sh).
configure: deps
	@bash scripts/configure.sh $(BUILD) -S . -DCMAKE_BUILD_TYPE=$(CONFIG) -DSAVEEDIT_WERROR=ON \
	  -DSAVEEDIT_WIN32_BUILD_DIR=$(abspath $(WIN32_BUILD))

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

windows: deps
	@SAVEEDIT_WINE_JOBS=$(JOBS) bash scripts/windows.sh build $(WIN32_BUILD) $(CONFIG)

# The zip for Windows players, $(WIN32_BUILD)/saveedit-<version>-win32.zip.
windows-dist: deps
	@SAVEEDIT_WINE_JOBS=$(JOBS) bash scripts/windows.sh dist $(WIN32_BUILD) $(CONFIG)

run: build
	@if [ -z "$$DISPLAY" ]; then echo "make run: no display (DISPLAY is not set); run it from a desktop session" >&2; exit 1; fi
	@./$(BUILD)/shell/saveedit

# The native, Windows, fuzz and sanitizer builds run side by side, and so do
# the tests (once the native build is done), the fuzz runs and the sanitizer
# run; every step but the tests logs to its build folder and is shown when
# it fails. The test summary is the last thing printed (scripts/check.sh).
check: deps
	@bash scripts/check.sh "$(MAKE)" $(BUILD) $(WIN32_BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(JOBS)

# The fuzz targets run side by side (scripts/fuzz.sh).
fuzz: deps
	@CXX=clang++ bash scripts/configure.sh $(FUZZ_BUILD) -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAVEEDIT_FUZZ=ON \
	  -DSAVEEDIT_TESTS=OFF -DSAVEEDIT_BENCH=OFF
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_TARGETS)

# -O1 builds in about half the time of -O2 and still runs the tests quickly.
sanitize: deps
	@CXX=clang++ bash scripts/configure.sh $(SANITIZE_BUILD) -S . -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
	  -DSAVEEDIT_WERROR=ON -DSAVEEDIT_SANITIZE=ON -DSAVEEDIT_BENCH=OFF -DSAVEEDIT_WINE_TESTS=OFF
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target nodisplay_tests sanitizer_probe
	@bash scripts/sanitize.sh $(SANITIZE_BUILD) $(JOBS)

bench: build
	@bash bench/filedump_vs_cp.sh $(BUILD)
	@bash bench/savewrite_vs_floor.sh $(BUILD)
	@bash bench/window_bench.sh $(BUILD)
	@mkdir -p $(BUILD)/bench && ./$(BUILD)/bench/lastlook_bench --dir=$(BUILD)/bench
	@bash bench/watch_bench.sh $(BUILD)

# The Debian packages of the native build, in $(BUILD)/packages/: savetool
# and saveedit, and their -dbgsym packages (scripts/debian.sh).
.PHONY: deb
deb: build
	@bash scripts/debian.sh $(BUILD) $(BUILD)/packages

# The source release, $(BUILD)/saveedit-<version>.tar.gz: the files of the
# last commit (scripts/dist.sh). The test source_tarball builds it.
.PHONY: dist reproducible
dist:
	@bash scripts/dist.sh $(BUILD)

# Two clones of the last commit, built one after the other in other folders,
# must give the same Debian packages, Windows zips and installer, and
# tarball, byte for byte (scripts/reproducible.sh, in $(REPRODUCIBLE_BUILD);
# a few minutes, so not part of make check).
REPRODUCIBLE_BUILD ?= build-reproducible
reproducible: deps
	@bash scripts/reproducible.sh $(REPRODUCIBLE_BUILD)

clean:
	@rm -rf $(BUILD) $(WIN32_BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(REPRODUCIBLE_BUILD)
