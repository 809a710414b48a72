# Kalvor: the commands a user and CI run. The build itself is CMake; this file only orders the steps.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Optimised like a release, without debug information: the information made the compile half as long
# again and the objects that the test programs link some twenty times larger. For a debugger, configure a build of your
# own with -DCMAKE_BUILD_TYPE=RelWithDebInfo or Debug.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release '-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG'

.PHONY: all deps configure build test run run-zelvar bench clean

all: build

deps:
	@scripts/install-deps

# The link graph of the targets is written on the way, for scripts/check-layers.
configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) --graphviz=$(BUILD)/graph/targets.dot >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@mkdir -p $(BUILD)/testtmp
	cd $(BUILD) && XDG_RUNTIME_DIR=$$(mktemp -d) ctest --output-on-failure -j $(JOBS) --timeout 900

run:
	@scripts/check-display
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target kalvor kalvor-firstrun firstrun_sources setup
	@scripts/run $(BUILD)

run-zelvar:
	@scripts/check-display
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target zelvar kalvor-firstrun firstrun_sources
	@scripts/run zelvar $(BUILD)

bench: deps
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKALVOR_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@scripts/run-bench $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench
