# Convenience wrapper around CMake. `make run` builds and starts the editor,
# `make check` builds everything and runs every test, `make bench` runs the
# benchmarks (never part of the tests).
BUILD   ?= build
JOBS    ?= $(shell nproc)
CONFIG  ?= RelWithDebInfo
DEPS    ?= gui

.PHONY: all deps configure build run check bench clean

all: build

deps:
	@bash scripts/setup-deps.sh $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CONFIG) -DSAVEEDIT_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@./$(BUILD)/shell/saveedit

check: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	@bash bench/filedump_vs_cp.sh $(BUILD)

clean:
	@rm -rf $(BUILD)
