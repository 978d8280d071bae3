# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DTORMOLA_WERROR=ON

.PHONY: all deps build run test bench python clean

all: build

deps:
	scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	cd examples/scenarios && ../../$(BUILD)/bin/tormola-console demo.txt

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Python module alone, into $(BUILD)/python.
python: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target tormola_python -j $(JOBS)

bench: deps build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD)
