# quelvo: make run | make test | make bench
BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps build asan release run test bench bench-python cli install install-python clean format fuzz fuzz-build fuzz-smoke

all: build

deps:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DQUELVO_SANITIZE=ON $(CMAKE_ARGS)

asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# -O3, as a distribution builds it: the core tests run here too, so every optimisation level
# gives the tested bits.
$(RELEASE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

release: deps $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target quelvo_tests

run: build
	@bash scripts/run.sh $(BUILD)

# Every test, headless: the optimised build, the core tests at -O3, then the sanitizer build
# (slow cases left out).
test: build asan release
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	cd $(RELEASE_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) -L core
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS) -LE slow -E '_slow|Slow'
	@$(MAKE) --no-print-directory fuzz-smoke

# libFuzzer targets (clang, address and undefined-behaviour sanitizers), without Qt.
$(FUZZ_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUELVO_FUZZ=ON -DQUELVO_BUILD_APP=OFF

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target quelvo_fuzz

# Each target for FUZZ_SECONDS from its seed corpus.
fuzz: fuzz-build
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# A few seconds of each, so the targets keep building and the seeds keep passing.
fuzz-smoke: fuzz-build
	bash scripts/fuzz.sh --smoke $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUELVO_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target quelvo_bench
	QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/bench/quelvo_bench $(BENCH_ARGS)

# The Python benchmark (the binding's overhead, map_fields on 1, 2 and all workers), on a
# release build of the module.
bench-python: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUELVO_BUILD_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target quelvo_python
	PYTHONPATH=$(BENCH_BUILD)/python QT_QPA_PLATFORM=offscreen /usr/bin/python3 \
	  python/bench/bench_binding.py $(BENCH_ARGS)

install: build
	cmake --install $(BUILD)

# The Python package alone, into Debian's /usr/local/lib/python3.X/dist-packages, or into
# PYTHON_DIR (e.g. PYTHON_DIR=$$(/usr/bin/python3 -m site --user-site)).
install-python: build
	$(if $(PYTHON_DIR),cmake -S . -B $(BUILD) -DQUELVO_PYTHON_INSTALL_DIR=$(PYTHON_DIR))
	cmake --install $(BUILD) --component python

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
