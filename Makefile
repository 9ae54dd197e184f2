# Front door of the suite.
#   make        both flavours: build/host/<program> and build/dos/<PROGRAM>.COM
#   make test   every test: unit, host end-to-end, DOSBox end-to-end
#   make demo   the four programs at work in a headless DOSBox session
#   make bench  ZEMBRIX against GNU strings on 1 MB memory images
HOST_DIR := build/host
DOS_DIR := build/dos
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all host dos test demo bench clean

all: host dos

host:
	@tools/ensure-deps build
	@cmake -S . -B $(HOST_DIR) -DSUITE_DOS_DIR=$(CURDIR)/$(DOS_DIR) >/dev/null
	@cmake --build $(HOST_DIR) -j $(JOBS)

dos:
	@tools/ensure-deps build
	@cmake -S . -B $(DOS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake >/dev/null
	@cmake --build $(DOS_DIR) -j $(JOBS)

test:
	@tools/ensure-deps test
	@$(MAKE) --no-print-directory all
	@cd $(HOST_DIR) && ctest --output-on-failure -j $(JOBS)

demo:
	@tools/ensure-deps demo
	@$(MAKE) --no-print-directory all
	@python3 tools/demo.py $(DOS_DIR)

bench:
	@tools/ensure-deps bench
	@$(MAKE) --no-print-directory all
	@python3 tools/bench.py

clean:
	rm -rf build
