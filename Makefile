# The README's commands. Builds live under build/<preset>.
ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean

deps:
	@scripts/deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

run: build
	./build/dev/apps/orvane $(ARGS)

test: deps
	@cmake --preset test >/dev/null
	@cmake --build --preset test -j $(JOBS)
	@ctest --preset test

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build
