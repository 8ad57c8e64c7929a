# Fresh machine: `make run` plays, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
APT_PACKAGES := cmake g++ make libgtest-dev libgaviotatb-dev gaviotatb pgn-extract libfathom-dev

.PHONY: all deps build run test test-release test-asan test-tsan debug asan tsan bench perft-bench eval-bench clean
.PHONY: tablebases tablebases-bench
.PHONY: fuzz fuzz-deps
.PHONY: pgo test-pgo speed-report
.PHONY: install uninstall uci-match strength strength-deps chessjs
.PHONY: match match-deps sprt gauntlet openings ladder
.PHONY: net net-deps net-data net-train net-match net2 net2-data net2-train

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
# set; rebuilt when a source or this file changes) in console mode with the
# shipped setup file and book. Not profile-guided: with g++ here that build
# searched about 10 % fewer nodes per second than the plain optimised one.
# It runs under the name "morvik" in data/, so its log and learning files
# (morvik.log, morvik.wlp, morvik.blp) land there and survive `make clean`;
# the release build beside it makes the 3-man tables that data/morvik.ini names.
run: build build/native/morvik
	cd data && bash -c 'exec -a morvik ../build/native/morvik morvik'

build/native/morvik: $(ENGINE_SOURCES) Makefile | deps
	cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DMORVIK_ARCH=native -DMORVIK_PGO=
	cmake --build build/native -j $(JOBS) --target morvik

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

# chess.js 1.x, which the saved-game scenario reads the engine's PGN with,
# and node-uci, the UCI client library of scenario uci_node.sh, from npm
# into build/npm. Without npm or the registry those scenarios skip their
# checks and say so.
CHESSJS := build/npm/node_modules/chess.js/package.json
NODEUCI := build/npm/node_modules/node-uci/package.json
chessjs: $(CHESSJS) $(NODEUCI)
$(CHESSJS):
	@if command -v npm >/dev/null 2>&1; then \
	  mkdir -p build/npm && timeout 300 npm install --prefix build/npm --no-audit --no-fund --silent chess.js@1 || \
	  echo "chess.js could not be installed: its checks will be skipped"; \
	else echo "npm is missing: the chess.js checks will be skipped"; fi
# node-uci, a UCI client library, for scenario uci_node.sh.
$(NODEUCI): | $(CHESSJS)
	@if command -v npm >/dev/null 2>&1; then \
	  mkdir -p build/npm && timeout 300 npm install --prefix build/npm --no-audit --no-fund --silent node-uci@1.3.4 || \
	  echo "node-uci could not be installed: its checks will be skipped"; \
	else echo "npm is missing: the node-uci checks will be skipped"; fi

test-release: build chessjs
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-asan: asan chessjs
	cd build/asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE release-only

# The three threads (input, log writer, main) under ThreadSanitizer.
test-tsan: tsan chessjs
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE release-only

test: test-release test-asan test-tsan

bench: build
	tools/bench/run-bench.sh 3

perft-bench: build
	./build/release/tools/perft/morvik-perft "$(KIWIPETE)" 5

eval-bench: build
	./build/release/tools/evalbench/morvik-evalbench

# Rebuilds the shipped opening book data/morvikW.obp, data/morvikB.obp from the
# Polyglot book of the Debian package gnuchess-book (installed when missing).
.PHONY: book
BOOK_SOURCE := /usr/share/games/gnuchess/book.bin
BOOK_OPTIONS := -d 20 -s 10 -w 10
book: build
	@dpkg -s gnuchess-book >/dev/null 2>&1 || { \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq gnuchess-book; }
	./build/release/tools/book/morvik-book $(BOOK_OPTIONS) -o data/morvik $(BOOK_SOURCE)

# Every 4-man endgame table into data/tb4 (about 270 MB; not committed).
tablebases: build
	./build/release/tools/tbgen/morvik-tbgen -o data/tb4 -i build/release/tb3 4

# Generation time and memory of the 3-man set, probe speed, and the one-ply
# check of every position of the 4-man set (needs `make tablebases`).
tablebases-bench: build
	rm -rf build/tb3-bench && ./build/release/tools/tbgen/morvik-tbgen -o build/tb3-bench 3
	./build/release/tools/tbgen/morvik-tbgen --probe-bench build/release/tb3
	./build/release/tools/tbgen/morvik-tbgen --probe-bench data/tb4
	./build/release/tools/tbgen/morvik-tbgen --verify "build/release/tb3;data/tb4"

# libFuzzer targets (tests/fuzz/fuzz_*.cpp) with clang, ASan and UBSan, each run
# for FUZZ_SECONDS one after the other; not part of `make test`.
FUZZ_SECONDS ?= 600
FUZZ_APT_PACKAGES := clang libclang-rt-14-dev

fuzz-deps:
	$(MAKE) deps APT_PACKAGES="$(FUZZ_APT_PACKAGES)"

fuzz: deps fuzz-deps
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DMORVIK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	tests/fuzz/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build

# Load and save times of the learning files for a table of one million positions.
.PHONY: learn-bench
learn-bench: build
	./build/release/tools/learnbench/morvik-learnbench 1000000

# The modern profile's network from nothing: self-play data of the
# hand-written modern profile (morvik-datagen: seed 1 by NET_WORKERS processes
# of NET_GAMES games each, seed 2 by NET2_WORKERS of NET2_GAMES; the game
# numbering depends on the worker count, so keep it to reproduce a network),
# training and export to data/morvik.nnue with its loss plot (.png beside it).
# The data is not committed.
NET_DATA ?= build/nnue-data
NET_WORKERS ?= 7
NET_GAMES ?= 3000
NET2_WORKERS ?= 4
NET2_GAMES ?= 2000
NET_NODES ?= 5000
NET_EPOCHS ?= 8
NET_THREADS ?= 1
NET_TRAIN_ARGS ?=
NET_OUT ?= data/morvik.nnue
NET_APT_PACKAGES := python3-torch python3-matplotlib python3-numpy
DATAGEN := nice -n 10 ./build/release/tools/datagen/morvik-datagen -nnue off -nodes $(NET_NODES)

net-deps:
	$(MAKE) deps APT_PACKAGES="$(NET_APT_PACKAGES)"

net-data: build
	$(DATAGEN) -o $(NET_DATA)/gen1 -seed 1 -threads $(NET_WORKERS) -games $(NET_GAMES)
	$(DATAGEN) -o $(NET_DATA)/gen1s2 -seed 2 -threads $(NET2_WORKERS) -games $(NET2_GAMES)

net-train: net-deps
	nice -n 10 /usr/bin/python3 tools/nnue/train.py --data $(NET_DATA)/gen1 $(NET_DATA)/gen1s2 --out $(NET_OUT) \
	  --epochs $(NET_EPOCHS) --threads $(NET_THREADS) --seed 1 $(NET_TRAIN_ARGS)

net: net-deps net-data net-train

# Generation 2: the data of net-data, a third run of the hand-written profile
# (seed 3, NET3_WORKERS of NET3_GAMES games) and self-play of the modern
# profile with network 1 (seed 21, NET_G2_GAMES games in all, one worker a
# core; the same games for any worker count). Network 1 comes from the commit
# that shipped it, so the target still plays it once data/morvik.nnue is
# another network. The workers run at nice 19: they only soak idle cores.
NET1_COMMIT ?= 151b759
NET3_WORKERS ?= 4
NET3_GAMES ?= 1167
NET_G2_GAMES ?= 90000
NET_G2_WORKERS ?= $(shell nproc)
NET_G2_EPOCHS ?= 7
NET_G2_TRAIN_ARGS ?= --lr 0.004
NET_G2_OUT ?= data/morvik.nnue

net2-data: net-data
	$(DATAGEN) -o $(NET_DATA)/gen1s3 -seed 3 -threads $(NET3_WORKERS) -games $(NET3_GAMES)
	git show $(NET1_COMMIT):data/morvik.nnue > $(NET_DATA)/network-1.nnue
	nice -n 19 ./build/release/tools/datagen/morvik-datagen -nnue on -evalfile $(NET_DATA)/network-1.nnue \
	  -nodes $(NET_NODES) -o $(NET_DATA)/gen2 -seed 21 -threads $(NET_G2_WORKERS) -total $(NET_G2_GAMES)

net2-train: net-deps
	nice -n 10 /usr/bin/python3 tools/nnue/train.py --data $(NET_DATA)/gen1 $(NET_DATA)/gen1s2 $(NET_DATA)/gen1s3 \
	  $(NET_DATA)/gen2 --out $(NET_G2_OUT) --epochs $(NET_G2_EPOCHS) --threads $(NET_THREADS) --seed 1 $(NET_G2_TRAIN_ARGS)

net2: net-deps net2-data net2-train

# Network against hand-written evaluation, modern profile, fixed nodes a move.
MATCH_PAIRS ?= 200
MATCH_NODES ?= 20000
net-match: build
	nice -n 10 ./build/release/tools/datagen/morvik-datagen -match $(MATCH_PAIRS) -o build/net-match \
	  -threads $(NET_WORKERS) -nodes $(MATCH_NODES) -seed 2 $(if $(EVALFILE),-evalfile $(EVALFILE))

# Installation: the engine, its man page, the default setup file, the book and
# the generated 3-man tables under share/morvik, and xboard's engine-list
# entry. The engine finds share/morvik beside the folder of its binary, so a
# staged tree (DESTDIR) works as well as the real one.
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
DATADIR ?= $(PREFIX)/share/morvik
MANDIR ?= $(PREFIX)/share/man/man6
XBOARD_PLUGINS ?= $(PREFIX)/share/games/plugins/xboard
# Book files and the tables generated by the build; each is installed when present.
BOOK_FILES ?= $(wildcard data/*.obp)
TB_BUILD_DIR ?= build/release/tb3

install: build
	install -d $(DESTDIR)$(BINDIR) $(DESTDIR)$(DATADIR) $(DESTDIR)$(MANDIR) $(DESTDIR)$(XBOARD_PLUGINS)
	install -m 755 build/release/morvik $(DESTDIR)$(BINDIR)/morvik
	# The installed setup file names the tables installed beside it.
	sed 's|^tbpath .*|tbpath tb3;tb4|' data/morvik.ini > $(DESTDIR)$(DATADIR)/morvik.ini
	chmod 644 $(DESTDIR)$(DATADIR)/morvik.ini
	$(if $(BOOK_FILES),install -m 644 $(BOOK_FILES) $(DESTDIR)$(DATADIR)/)
	if [ -d "$(TB_BUILD_DIR)" ]; then \
	  install -d $(DESTDIR)$(DATADIR)/tb3 && \
	  find "$(TB_BUILD_DIR)" -maxdepth 1 -type f -exec install -m 644 {} $(DESTDIR)$(DATADIR)/tb3/ \; ; \
	fi
	install -m 644 data/morvik.6 $(DESTDIR)$(MANDIR)/morvik.6
	install -m 644 data/morvik.eng $(DESTDIR)$(XBOARD_PLUGINS)/morvik.eng

uninstall:
	rm -f $(DESTDIR)$(BINDIR)/morvik $(DESTDIR)$(MANDIR)/morvik.6 $(DESTDIR)$(XBOARD_PLUGINS)/morvik.eng
	rm -f $(DESTDIR)$(DATADIR)/morvik.ini $(DESTDIR)$(DATADIR)/*.obp
	rm -rf $(DESTDIR)$(DATADIR)/tb3
	-rmdir $(DESTDIR)$(DATADIR) 2>/dev/null

# The UCI dialect under xboard through polyglot: 20 games, and 10 in Fischer Random.
UCI_MATCH_PACKAGES := polyglot xboard fairymax stockfish xvfb
uci-match: build
	$(MAKE) deps APT_PACKAGES="$(UCI_MATCH_PACKAGES)"
	tools/uci-match/run-match.sh 20 normal
	tools/uci-match/run-match.sh 10 fischerandom

# Strength matches under xboard, headless (hours; not part of CI): the two
# profiles against each other and against the Debian peers. The script's
# options go in STRENGTH_ARGS, e.g. STRENGTH_ARGS="-g 100 -j 8 modern-classic".
STRENGTH_PACKAGES := xboard xvfb phalanx gnuchess sjeng hoichess fairymax
STRENGTH_ARGS ?=
strength-deps:
	$(MAKE) deps APT_PACKAGES="$(STRENGTH_PACKAGES)"
strength: build strength-deps
	nice -n 10 tools/strength/run-strength.sh $(STRENGTH_ARGS)

# Matches refereed by morvik-match on the engine's own board code, many games
# at once (hours; not part of CI). MATCH_ARGS: two players and runner options;
# BASE: the revision an SPRT tests this build's modern profile against;
# PEERS: the gauntlet's opponents (default all). TC, GAMES, CONCURRENCY and
# OPENINGS set the match (see tools/match/run.sh), e.g.
#   make sprt BASE=main TC=8+0.08
#   make gauntlet PEERS="toga2 glaurung" GAMES=400
#   make match MATCH_ARGS="modern classic -games 200"
MATCH_PACKAGES := phalanx gnuchess toga2 glaurung ethereal-chess stockfish
MATCH_ARGS ?= modern classic
SPRT_ARGS ?=
PEERS ?=
GAUNTLET_ARGS ?=
match-deps:
	$(MAKE) deps APT_PACKAGES="$(MATCH_PACKAGES)"
match: build match-deps
	tools/match/run.sh match $(MATCH_ARGS)
sprt: build
	@[ -n "$(BASE)" ] || { echo "make sprt BASE=<revision>"; exit 2; }
	tools/match/run.sh sprt $(BASE) $(SPRT_ARGS)
gauntlet: build match-deps
	tools/match/run.sh gauntlet $(PEERS) -- $(GAUNTLET_ARGS)

# The strength ladder of the modern profile against the gauntlet's peers:
# a table and docs/ladder.png from the games of build/match (LADDER_PGN).
LADDER_PGN ?= $(wildcard build/match/*-modern-*/games.pgn)
ladder:
	$(MAKE) deps APT_PACKAGES="python3-matplotlib"
	/usr/bin/python3 tools/match/ladder.py -e modern -o docs/ladder.png $(LADDER_PGN)

# Rebuilds data/openings.epd, the balanced opening set of the matches.
openings: build
	nice tools/match/make-openings.py
