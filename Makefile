# The two commands a newcomer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
CMAKE_GEN = -G Ninja
ARGS ?=

.PHONY: play test server bench fuzz bootstrap clean

bootstrap:
	@bash scripts/bootstrap

build/release/build.ninja: | bootstrap
	@cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF -DORVANE_BENCH=ON >/dev/null

build/test/build.ninja: | bootstrap
	@cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_TESTS=ON >/dev/null

play: bootstrap build/release/build.ninja
	@cmake --build build/release --target orvane -j $(JOBS)
	@scripts/play $(ARGS)

server: bootstrap build/release/build.ninja
	@cmake --build build/release --target orvane-server -j $(JOBS)
	@./build/release/apps/orvane-server/orvane-server $(ARGS)

test: bootstrap build/test/build.ninja
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: bootstrap build/release/build.ninja
	@cmake --build build/release -j $(JOBS)
	@scripts/bench

fuzz: bootstrap
	@cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF >/dev/null
	@cmake --build build/fuzz --target fuzz_targets -j $(JOBS)
	@scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build
