# Front door of the suite (./suite WORD... runs make WORD... on a machine that
# may lack make: it installs the Debian packages first).
#   make        both flavours: build/host/<program> and build/dos/<PROGRAM>.COM
#   make test   every test: unit, host end-to-end, DOSBox end-to-end
#   make demo   the programs at work in a headless DOSBox session
#   make bench  ZEMBRIX against GNU strings on 1 MB memory images
#   make fuzz   every fuzzer for FUZZ_SECONDS seconds (default 180) from its kept corpus, and
#               as long the translator route against native builds of new generated functions
#   make dist   dist/DOSSUITE.ZIP (a FreeDOS package) and dist/SUITE.IMG (a 1.44 MB floppy)
#   make docs   the facts README.md and the manual pages restate, written
#               from the build, programs.list and the programs' texts (tools/fill-docs)
#   make web    dist/web/, a static web page that runs the programs on DOSBox-X in the browser
#   make web-bench  the page's timings and download size, in headless Chromium
#   make install / uninstall   the built Linux programs, their manual pages and the shell function
#               (prefix, exec_prefix, bindir, datarootdir, mandir, DESTDIR; PREFIX too)
HOST_DIR := build/host
DOS_DIR := build/dos
CHECK_DIR := build/sanitize
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 180
# Any compiler warning fails the build (the tree is clean under -Wconversion);
# WERROR=OFF builds with a compiler that warns where Debian 12's do not.
WERROR ?= ON
# GNU's installation folders; PREFIX is an older name of prefix.
PREFIX ?= /usr/local
prefix ?= $(PREFIX)
exec_prefix ?= $(prefix)
bindir ?= $(exec_prefix)/bin
datarootdir ?= $(prefix)/share
mandir ?= $(datarootdir)/man
DESTDIR ?=
# A dos folder's first configure reads the toolchain; named again, it would go
# unused and CMake would warn.
DOS_TOOLCHAIN = $(if $(wildcard $(DOS_DIR)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake)

.PHONY: all host dos check-build test demo bench fuzz clean dist docs web web-bench install uninstall

all: host dos

host:
	@tools/ensure-deps build
	@cmake -S . -B $(HOST_DIR) -DSUITE_DOS_DIR=$(CURDIR)/$(DOS_DIR) -DSUITE_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null
	@cmake --build $(HOST_DIR) -j $(JOBS)

dos:
	@tools/ensure-deps build
	@cmake -S . -B $(DOS_DIR) $(DOS_TOOLCHAIN) -DSUITE_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null
	@cmake --build $(DOS_DIR) -j $(JOBS)

# The host flavour again with ASan and UBSan (clang), which also builds the
# command-line fuzzer; its end-to-end tests run the checked programs.
check-build:
	@cmake -S . -B $(CHECK_DIR) -DSUITE_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_DOS_DIR=$(CURDIR)/$(DOS_DIR) -DSUITE_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null
	@cmake --build $(CHECK_DIR) -j $(JOBS)

# Each step says how long it took; the test passes end with a check that
# nothing they started is still running.
# The instruction counts are the release build's: the sanitizers' would be
# another program's.
test:
	@start=$$(date +%s); tools/ensure-deps test && echo "== packages: ready in $$(( $$(date +%s) - start )) s"
	@start=$$(date +%s); $(MAKE) --no-print-directory all check-build && \
		echo "== build of the release and sanitizer flavours: done in $$(( $$(date +%s) - start )) s"
	@start=$$(date +%s); $(MAKE) --no-print-directory web && \
		echo "== the web page: built in $$(( $$(date +%s) - start )) s"
	@python3 tools/run-tests $(JOBS) \
		"tests of the release programs, host and dos:$(HOST_DIR)" \
		"unit, host end-to-end and fuzz tests under the sanitizers:$(CHECK_DIR):^(dosbox|dosboxx|realdos|dist|web)[.]|^e2e[.]test_linux_instructions$$"

demo:
	@tools/ensure-deps demo
	@$(MAKE) --no-print-directory all
	@python3 tools/demo.py $(DOS_DIR)

bench:
	@tools/ensure-deps bench
	@$(MAKE) --no-print-directory all
	@status=0; python3 tools/bench.py || status=1; python3 tools/bench_dos.py || status=1; exit $$status

# New finds are merged into tests/fuzz/corpus/; a find fails with its input named.
# The translator's differential run (tests/translator/differential.py) goes
# at the same time: a difference fails with its seed, level and function.
fuzz:
	@tools/ensure-deps test
	@$(MAKE) --no-print-directory check-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tools/fuzz $(CHECK_DIR) & fuzzers=$$!; \
		status=0; FUZZ_SECONDS=$(FUZZ_SECONDS) python3 tests/translator/differential.py || status=1; \
		wait $$fuzzers || status=1; exit $$status

# The documents' marked facts, as the build has them; make test fails
# (dist.test_filled_documents) until they are.
docs: dos
	@python3 tools/fill-docs $(DOS_DIR)

dist: all
	@tools/ensure-deps dist
	@python3 tools/dist $(HOST_DIR) $(DOS_DIR) dist

# The web page beside the DOS distribution, which it offers for download.
web: dist
	@tools/ensure-deps web
	@python3 tools/web $(DOS_DIR) dist

web-bench: web
	@tools/ensure-deps test
	@python3 tools/bench_web.py

# Installing builds nothing and writes nothing in build/ (it may run as root
# after a build as someone else): without the programs it says to run make.
install:
	@python3 tools/install install "$(bindir)" "$(mandir)" "$(datarootdir)/dos-suite" "$(DESTDIR)" $(HOST_DIR)

uninstall:
	@python3 tools/install uninstall "$(bindir)" "$(mandir)" "$(datarootdir)/dos-suite" "$(DESTDIR)"

clean:
	rm -rf build dist
