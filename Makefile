# Convenience wrapper around CMake. `make run` builds and starts the editor,
# `make windows` cross-builds the 32-bit Windows program into build-win32,
# `make check` builds both and runs every test (the Windows ones under Wine).
BUILD       ?= build
WIN32_BUILD ?= build-win32
JOBS        ?= $(shell nproc)
CONFIG      ?= RelWithDebInfo
DEPS        ?= gui wine

.PHONY: all deps configure build windows run check clean

all: build

deps:
	@bash scripts/setup-deps.sh $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CONFIG) -DSAVEEDIT_WERROR=ON \
	  -DSAVEEDIT_WIN32_BUILD_DIR=$(abspath $(WIN32_BUILD)) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

windows: deps
	@SAVEEDIT_WINE_JOBS=$(JOBS) bash scripts/windows.sh build $(WIN32_BUILD) $(CONFIG)

run: build
	@./$(BUILD)/shell/saveedit

check: build windows
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	@rm -rf $(BUILD) $(WIN32_BUILD)
