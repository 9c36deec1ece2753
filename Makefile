# Talvex: top-level commands. `make demo` and `make test` work on a fresh
# Debian 12 machine: they install what is missing, build, then run.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build test demo clean

all: build

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@./scripts/run-demo $(BUILD)

clean:
	rm -rf $(BUILD)

# Sanitizer run: the program and the whole test suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer in their own build folder
# (the tests run the sanitized program from there). Leaks are not reported:
# the program keeps its program-wide objects to the end of the run by design.
# Sanitizer findings exit with their own status, so a death test that expects
# a fatal stop (status 1) cannot mistake a finding for it.
SAN_BUILD ?= build-asan
SAN_ENV = ASAN_OPTIONS=detect_leaks=0:exitcode=86:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87

.PHONY: test-sanitize fuzz fuzz-build

test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) $(CMAKE_FLAGS) -DTALVEX_SANITIZE=ON > /dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# Fuzzing with libFuzzer (clang): every target in fuzz/ runs FUZZ_SECONDS
# seconds on its corpus in fuzz/corpus/ (fuzz_analysis shares the data-file
# corpus). New inputs go to a scratch folder, so the kept corpora stay small;
# findings are written to $(FUZZ_BUILD)/findings/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= fuzz_script fuzz_datafile fuzz_analysis fuzz_lines

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DTALVEX_BUILD_FUZZ=ON -DTALVEX_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
		./fuzz/run-fuzz $(FUZZ_BUILD) $$t $(FUZZ_SECONDS) || exit 1; \
	done

# Installation: the program and default.scrpt in $(PREFIX)/bin, the manual in
# share/doc/talvex, the examples in share/talvex/examples, and a desktop entry
# with its file types. DESTDIR stages the files for a package. Installed into
# the live system, the desktop's file-type and menu caches are refreshed
# where their tools exist.
PREFIX ?= /usr/local

.PHONY: install

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
		if command -v update-mime-database > /dev/null; then update-mime-database "$(PREFIX)/share/mime"; fi; \
		if command -v update-desktop-database > /dev/null; then update-desktop-database "$(PREFIX)/share/applications"; fi; \
	fi

# Benchmark (not part of `make test`): timed runs of reading, analysis and
# the refresh after a key press on generated files of every kind at
# $(BENCH_POINTS) points (made once, kept in $(BENCH_BUILD)/data), the
# from_chars floor for reading, and the idle live display, under a private X
# server; then whole processes of batch mode (bench/batch-bench,
# bench/whole-bench on MicroMag files of $(WHOLE_POINTS) points), of a
# set analysis (bench/set-bench), and the start-up of a batch process with
# the libraries it loads (bench/startup-bench). The program's console output
# goes to $(BENCH_BUILD)/bench.log.
BENCH_BUILD ?= build-bench
BENCH_KINDS ?= micromag vsmforc vsmcsv series15 lakeshore
BENCH_POINTS ?= 10000 100000 1000000
BENCH_ARGS ?= --runs 3 --reps 5
bench_ext = $(if $(filter vsmcsv,$(1)),dat,frc)
BENCH_FILES = $(foreach k,$(BENCH_KINDS),$(foreach n,$(BENCH_POINTS),$(BENCH_BUILD)/data/$(k)-$(n).$(call bench_ext,$(k))))
WHOLE_POINTS ?= 35000 100000 1000000
WHOLE_RUNS ?= 5
WHOLE_FILES = $(foreach n,$(WHOLE_POINTS),$(BENCH_BUILD)/data/micromag-$(n).frc)

.PHONY: bench bench-build

bench-build: deps
	@cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DTALVEX_BUILD_BENCH=ON -DTALVEX_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_files bench_engine talvex

# kind-points.ext, e.g. vsmcsv-100000.dat
$(BENCH_BUILD)/data/%:
	@mkdir -p $(@D)
	@echo "generating $@"
	@python3 tools/forcgen.py --kind $(word 1,$(subst -, ,$(basename $*))) \
		--points $(word 2,$(subst -, ,$(basename $*))) -o $@.part > /dev/null && mv $@.part $@

BENCH_IDLE = $(BENCH_BUILD)/data/micromag-100000.frc

bench: bench-build $(BENCH_FILES) $(BENCH_IDLE) $(WHOLE_FILES)
	@rm -f $(BENCH_BUILD)/bench.log
	@./tests/run-xvfb $(BENCH_BUILD)/bench/bench_files $(BENCH_ARGS) --log $(BENCH_BUILD)/bench.log \
		--idle $(BENCH_IDLE) $(BENCH_FILES)
	@./bench/batch-bench $(BENCH_BUILD)/talvex $(lastword $(BENCH_IDLE) $(filter $(BENCH_BUILD)/data/micromag-%,$(BENCH_FILES)))
	@./bench/whole-bench $(BENCH_BUILD)/talvex $(WHOLE_FILES) -- $(WHOLE_RUNS)
	@./bench/set-bench $(BENCH_BUILD)/talvex $(BENCH_BUILD)/data/set
	@./bench/startup-bench $(BENCH_BUILD)/talvex
