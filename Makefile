# Fresh machine: `make run` plays, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
APT_PACKAGES := cmake g++ make libgtest-dev

.PHONY: all deps build run test test-release test-asan test-tsan debug asan tsan bench perft-bench eval-bench clean
.PHONY: pgo test-pgo speed-report

# Instruction set of the optimised builds: x86-64-v2 (hardware popcount) runs
# on every x86-64 processor of the last fifteen years; ARCH=native builds for
# this machine's processor only.
ARCH ?= x86-64-v2
# Profile-guided build: folder, instruction set, training bench level, targets.
PGO_BUILD ?= build/pgo
PGO_ARCH ?= $(ARCH)
PGO_BENCH ?= 1
PGO_TARGETS ?=
KIWIPETE := r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -
ENGINE_SOURCES := $(shell find src tools -name '*.cpp' -o -name '*.h') CMakeLists.txt

all: build

# Install only what is missing (the apt-get step is skipped when all is there).
deps:
	@missing=""; \
	for p in $(APT_PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build/release/Makefile: CMakeLists.txt | deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMORVIK_ARCH=$(ARCH)

build: deps build/release/Makefile
	cmake --build build/release -j $(JOBS)

# Starts the fastest build that is safe here (this processor's instruction
# set, profile-guided; rebuilt when a source changes) in console mode with
# the shipped setup file and book.
run: build/native/morvik
	cd data && ../build/native/morvik morvik

build/native/morvik: $(ENGINE_SOURCES) | deps
	$(MAKE) pgo PGO_BUILD=build/native PGO_ARCH=native PGO_TARGETS="--target morvik"

# Profile-guided build: instrumented programs, a bench and a perft run that
# record the profile, then the build that uses it.
pgo: deps
	rm -rf $(PGO_BUILD)/profile
	cmake -S . -B $(PGO_BUILD) -DCMAKE_BUILD_TYPE=Release -DMORVIK_ARCH=$(PGO_ARCH) -DMORVIK_PGO=generate
	cmake --build $(PGO_BUILD) -j $(JOBS) --target morvik morvik-perft
	tools/bench/run-bench.sh $(PGO_BENCH) $(PGO_BUILD)/morvik >/dev/null
	$(PGO_BUILD)/tools/perft/morvik-perft "$(KIWIPETE)" 4 >/dev/null
	cmake -S . -B $(PGO_BUILD) -DMORVIK_PGO=use
	cmake --build $(PGO_BUILD) -j $(JOBS) $(PGO_TARGETS)

test-pgo: pgo
	cd $(PGO_BUILD) && ctest --output-on-failure -j $(JOBS)

# Perft against Stockfish and "bench 3" against an older revision (OLD=<rev>).
speed-report: build
	@dpkg -s stockfish >/dev/null 2>&1 || $$( [ "$$(id -u)" = 0 ] || echo sudo ) apt-get install -y -qq stockfish
	tools/bench/speed-report.sh $(or $(OLD),HEAD~1) build/release

debug: deps
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug
	cmake --build build/debug -j $(JOBS)

asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DMORVIK_SANITIZE=address
	cmake --build build/asan -j $(JOBS)

tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DMORVIK_SANITIZE=thread
	cmake --build build/tsan -j $(JOBS)

test-release: build
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE release-only

# The three threads (input, log writer, main) under ThreadSanitizer.
test-tsan: tsan
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE release-only

test: test-release test-asan test-tsan

bench: build
	tools/bench/run-bench.sh 3

perft-bench: build
	./build/release/tools/perft/morvik-perft "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -" 5

eval-bench: build
	./build/release/tools/evalbench/morvik-evalbench

clean:
	rm -rf build
