# Two commands do all the set-up: `make run ARGS='FILE...'` and `make test`.
PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev clang \
            libclang-rt-14-dev tmux nasm libzydis-dev gcc-multilib ripgrep
ARGS ?=

.PHONY: run test bench deps release test-build fuzz

deps:
	@./tools/install-deps $(PACKAGES)

release: deps
	cmake --preset release
	cmake --build --preset release --target vorn vorn-script vorn-dis vorn_data

run: release
	./build/release/bin/vorn $(ARGS)

test-build: deps
	cmake --preset test
	cmake --build --preset test

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz

test: test-build
	ctest --preset test
	$(MAKE) fuzz

bench: release
	cmake --build --preset release
	@for b in build/release/bin/bench_*; do [ -x "$$b" ] && "$$b"; done
