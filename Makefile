# Two commands do all the set-up: `make run ARGS='FILE...'` and `make test`.
PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev clang \
            libclang-rt-14-dev tmux nasm libzydis-dev gcc-multilib ripgrep groff-base \
            dpkg-dev file libsqlite3-dev
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test bench deps release test-build fuzz install uninstall package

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

# Installs into $(DESTDIR)$(PREFIX): bin/, share/vorn/, share/man/man1/, share/doc/vorn/. The list
# of what it wrote is kept apart from CMake's own manifest, which `make package` rewrites.
install: release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"
	cp build/release/install_manifest.txt build/release/installed_files.txt

# Removes exactly what the last install put there; give the same DESTDIR as to the install.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=build/release/installed_files.txt -P cmake/Uninstall.cmake

# The Debian package build/release/vorn_VERSION_ARCH.deb.
package: release
	cd build/release && cpack -G DEB
