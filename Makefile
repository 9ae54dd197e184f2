# Front door of the suite.
#   make        both flavours: build/host/<program> and build/dos/<PROGRAM>.COM
#   make test   every test: unit, host end-to-end, DOSBox end-to-end
#   make demo   the four programs at work in a headless DOSBox session
#   make bench  ZEMBRIX against GNU strings on 1 MB memory images
#   make fuzz   every fuzzer for FUZZ_SECONDS seconds (default 180) from its kept corpus
#   make dist   dist/SUITE.ZIP (a FreeDOS package) and dist/SUITE.IMG (a 1.44 MB floppy)
#   make install / uninstall   the Linux programs and their manual pages (PREFIX, DESTDIR)
HOST_DIR := build/host
DOS_DIR := build/dos
CHECK_DIR := build/sanitize
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 180
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all host dos check-build test demo bench fuzz clean dist install uninstall

all: host dos

host:
	@tools/ensure-deps build
	@cmake -S . -B $(HOST_DIR) -DSUITE_DOS_DIR=$(CURDIR)/$(DOS_DIR) >/dev/null
	@cmake --build $(HOST_DIR) -j $(JOBS)

dos:
	@tools/ensure-deps build
	@cmake -S . -B $(DOS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake >/dev/null
	@cmake --build $(DOS_DIR) -j $(JOBS)

# The host flavour again with ASan and UBSan (clang), which also builds the
# command-line fuzzer; its end-to-end tests run the checked programs.
check-build:
	@cmake -S . -B $(CHECK_DIR) -DSUITE_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_DOS_DIR=$(CURDIR)/$(DOS_DIR) >/dev/null
	@cmake --build $(CHECK_DIR) -j $(JOBS)

# Each step says how long it took; the test passes end with a check that
# nothing they started is still running.
test:
	@start=$$(date +%s); tools/ensure-deps test && echo "== packages: ready in $$(( $$(date +%s) - start )) s"
	@start=$$(date +%s); $(MAKE) --no-print-directory all check-build && \
		echo "== build of the release and sanitizer flavours: done in $$(( $$(date +%s) - start )) s"
	@python3 tools/run-tests $(JOBS) \
		"tests of the release programs, host and dos:$(HOST_DIR)" \
		"unit, host end-to-end and fuzz tests under the sanitizers:$(CHECK_DIR):^(dosbox|dist)$$"

demo:
	@tools/ensure-deps demo
	@$(MAKE) --no-print-directory all
	@python3 tools/demo.py $(DOS_DIR)

bench:
	@tools/ensure-deps bench
	@$(MAKE) --no-print-directory all
	@python3 tools/bench.py
	@python3 tools/bench_dos.py

# New finds are merged into tests/fuzz/corpus/; a find fails with its input named.
fuzz:
	@tools/ensure-deps test
	@$(MAKE) --no-print-directory check-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tools/fuzz $(CHECK_DIR)

dist: all
	@tools/ensure-deps dist
	@python3 tools/dist $(HOST_DIR) $(DOS_DIR) dist

install: host
	@python3 tools/install install "$(PREFIX)" "$(DESTDIR)" $(HOST_DIR)

uninstall:
	@python3 tools/install uninstall "$(PREFIX)" "$(DESTDIR)" $(HOST_DIR)

clean:
	rm -rf build dist
