# Thin front end over CMake.  Every target installs what it needs first.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEEMAN_WERROR=ON
# The optimised build of `make install` and `make bench`.
BUILD_RELEASE ?= build-release
RELEASE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEEMAN_WERROR=ON -DZEEMAN_E2E=OFF

.PHONY: all setup build program install uninstall run test test-unit test-asan fuzz fuzz-build clean python

all: build

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The Python module in place: $(BUILD)/python/zeeman, imported with
# PYTHONPATH=$(BUILD)/python (the tests of `make test` use it so).  To install
# it: python3 -m pip install --no-build-isolation .
python: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target zeeman_python zeeman_python_files
	@echo "python: PYTHONPATH=$(BUILD)/python /usr/bin/python3 -c 'import zeeman'"

# The program alone, without the tests.
program: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target zeeman

# Installs the optimised program, stripped, and its manual page under
# $(PREFIX) (bin/, share/man/man1/), below $(DESTDIR) when it is set (staged
# installs, packaging).  The build is the release build of `make bench`
# (program only); `make uninstall` with the same PREFIX and DESTDIR removes
# both files again.
PREFIX  ?= /usr/local
DESTDIR ?=
install: setup
	@cmake -S . -B $(BUILD_RELEASE) $(RELEASE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) --target zeeman
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_RELEASE) --prefix "$(PREFIX)" --strip

uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/zeeman" "$(DESTDIR)$(PREFIX)/share/man/man1/zeeman.1"

# Runs the program on the bundled example in a scratch directory, then shows
# the report (converted from code page 866 for the terminal).  The example
# ends with a fatal line on purpose, so exit code 1 is its normal end.
run: program
	@rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run
	@cp examples/KAPTST.DAT $(BUILD)/run/
	@cd $(BUILD)/run && ../zeeman; rc=$$?; echo "zeeman: exit code $$rc"; \
	  if [ $$rc -eq 1 ]; then echo "(expected: the example's last line is a level that does not exist, shown on purpose as the fatal line)"; fi
	@echo "---- KAP.DAT ----"
	@iconv -f CP866 -t UTF-8 $(BUILD)/run/KAP.DAT | tr -d '\r'

# Everything: the tests, the same tests (unit and end-to-end) on the sanitizer
# build, and a short run of each fuzz target.
test: build
	@scripts/setup.sh chromium
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

# The end-to-end tests run the sanitizer build's program here (ctest sets
# ZEEMAN_BIN to it).
test-asan: setup
	@cmake -S . -B $(BUILD_ASAN) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DZEEMAN_SANITIZE=ON -DZEEMAN_E2E=ON >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

# The fuzz targets (fuzz/), built with clang and libFuzzer; each runs
# FUZZ_SECONDS, all at once, and the corpus in $(BUILD_FUZZ)/corpus grows from
# run to run.  `make test` runs them for TEST_FUZZ_SECONDS.
FUZZ_SECONDS      ?= 60
TEST_FUZZ_SECONDS ?= 30

fuzz-build: setup
	@cmake -S fuzz -B $(BUILD_FUZZ) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)

fuzz: fuzz-build
	@fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)

# Times the report pass of a release build against cp of its own report, in
# the scratch directory $(BUILD_RELEASE)/bench, on two generated inputs: BENCH_N
# transitions cycling through a small set of level pairs, and
# BENCH_NO_REPEATS_N transitions in which no level pair repeats (0 leaves it
# out); then a line list's JSON and CSV exports and the JSON of a list whose
# levels never repeat, each against cp of its output.  Each on all
# processors, on two (taskset -c with the first two) and on one, each
# beside cp under the same processors, and a summary of the ratios with one
# processor's first; then BENCH_REGIME_LINES records of
# whole multiplets with --regime paschen-back against the export without it
# (bench/run_regime_bench.py).  BENCH_MICRO=1 also runs the
# micro-benchmarks of bench/micro.
BENCH_N            ?= 200000
BENCH_NO_REPEATS_N ?= 150000
BENCH_RUNS    ?= 7
BENCH_MICRO   ?= 0
BENCH_REGIME_LINES ?= 100000

.PHONY: bench
bench:
	@scripts/setup.sh time
	@cmake -S . -B $(BUILD_RELEASE) $(RELEASE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) --target zeeman
	@/usr/bin/python3 bench/run_bench.py $(BUILD_RELEASE)/zeeman $(BUILD_RELEASE)/bench --n $(BENCH_N) --no-repeats-n $(BENCH_NO_REPEATS_N) --runs $(BENCH_RUNS)
	@/usr/bin/python3 bench/run_regime_bench.py $(BUILD_RELEASE)/zeeman $(BUILD_RELEASE)/bench --lines $(BENCH_REGIME_LINES) --runs $(BENCH_RUNS)
	@if [ "$(BENCH_MICRO)" = 1 ]; then \
	  scripts/setup.sh libbenchmark-dev && \
	  cmake -S bench/micro -B $(BUILD_RELEASE)/micro -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && \
	  cmake --build $(BUILD_RELEASE)/micro -j $(JOBS) && \
	  $(BUILD_RELEASE)/micro/micro_bench; fi
