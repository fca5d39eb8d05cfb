# Thin front end over CMake.  Every target installs what it needs first.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEEMAN_WERROR=ON

.PHONY: all setup build run test test-unit test-asan clean

all: build

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Runs the program on the bundled example in a scratch directory, then shows
# the report (converted from code page 866 for the terminal).
run: build
	@rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run
	@cp examples/KAPTST.DAT $(BUILD)/run/
	@cd $(BUILD)/run && ../zeeman; echo "zeeman: exit code $$?"
	@echo "---- KAP.DAT ----"
	@iconv -f CP866 -t UTF-8 $(BUILD)/run/KAP.DAT | tr -d '\r'

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan

test-asan: setup
	@cmake -S . -B $(BUILD_ASAN) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DZEEMAN_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS) -L unit

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)

# Times the report pass of a release build on BENCH_N generated transitions
# against cp of its own report, in the scratch directory $(BUILD_RELEASE)/bench.
# BENCH_MICRO=1 also runs the micro-benchmarks of bench/micro.
BUILD_RELEASE ?= build-release
BENCH_N       ?= 200000
BENCH_RUNS    ?= 7
BENCH_MICRO   ?= 0

.PHONY: bench
bench:
	@scripts/setup.sh time
	@cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEEMAN_WERROR=ON -DZEEMAN_E2E=OFF >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) --target zeeman
	@/usr/bin/python3 bench/run_bench.py $(BUILD_RELEASE)/zeeman $(BUILD_RELEASE)/bench --n $(BENCH_N) --runs $(BENCH_RUNS)
	@if [ "$(BENCH_MICRO)" = 1 ]; then \
	  scripts/setup.sh libbenchmark-dev && \
	  cmake -S bench/micro -B $(BUILD_RELEASE)/micro -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && \
	  cmake --build $(BUILD_RELEASE)/micro -j $(JOBS) && \
	  $(BUILD_RELEASE)/micro/micro_bench; fi
