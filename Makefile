# The README's commands. Builds live under build/<preset>.
ARGS ?=
FUZZ_SECONDS ?= 20
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench fuzz clean install-desktop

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

# The libFuzzer targets of the network decoders and the publisher service (clang), each run
# for FUZZ_SECONDS, with tests/fuzz/<target>.dict as its dictionary and tests/fuzz/seeds/<target>
# as its first inputs where there are; what it finds stays in build/fuzz/corpus/<target>.
FUZZ_TARGETS = fuzz_relay_messages fuzz_runner_messages fuzz_publisher_service
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@for f in $(FUZZ_TARGETS); do echo "== $$f"; \
	  dict=tests/fuzz/$$f.dict; [ -f $$dict ] && dict=-dict=$$dict || dict=; \
	  seeds=tests/fuzz/seeds/$$f; [ -d $$seeds ] || seeds=; mkdir -p build/fuzz/corpus/$$f; \
	  build/fuzz/tests/fuzz/$$f $$dict -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    build/fuzz/corpus/$$f $$seeds || exit 1; done

clean:
	rm -rf build

# Registers the built game as the handler of "zrt:" links.
install-desktop: build
	@scripts/install-desktop
