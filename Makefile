# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DTORMOLA_WERROR=ON

.PHONY: all deps build run gui screenshots test sanitize soak bench python package install clean

all: build

deps:
	scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# With a display the window plays the demo; without one the console plays
# it and the window's charts of the same run are drawn offscreen into
# $(BUILD)/plot-*.png.
WINDOW = $(abspath $(BUILD))/bin/tormola
run: deps build
	@cd examples/scenarios && if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x "$(WINDOW)" ]; then \
	    "$(WINDOW)" demo.txt; \
	else \
	    ../../$(BUILD)/bin/tormola-console demo.txt && \
	    if [ -x "$(WINDOW)" ]; then \
	        echo "plots of the run:"; \
	        QT_QPA_PLATFORM=offscreen "$(WINDOW)" --quiet --speed max \
	            --save-plots "$(abspath $(BUILD))" demo.txt 2>/dev/null; \
	    else \
	        echo "(built without the window: no plots)"; \
	    fi; \
	fi

# An empty bench; the file dialog opens beside the example vehicles.
gui: deps build
	cd examples/scenarios && "$(WINDOW)"

# The pictures of the README: the real-window test's screenshots.
screenshots: deps build
	cd $(BUILD) && ctest -R window.test_real_window --output-on-failure
	mkdir -p docs && cp $(BUILD)/screenshots/window.png $(BUILD)/screenshots/plots.png \
	    $(BUILD)/screenshots/forces.png docs/
	cp $(BUILD)/screenshots/freight-start/window.png docs/freight-start.png

# Every check, stage by stage (scripts/run-checks; CI runs this): the
# layout, the build with warnings as errors, clang-tidy, the suite under the
# sanitizers (clang, build-sanitize), each fuzz target for 30 s, then the
# suite itself.
test:
	BUILD=$(BUILD) JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/run-checks

sanitize: deps
	scripts/sanitize

# Eight simulated hours of a full train, automatic and by hand (minutes).
soak: deps build
	$(BUILD)/bin/soak

# The Python module alone, into $(BUILD)/python.
python: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target tormola_python -j $(JOBS)

# The Debian package, into $(BUILD) (tormola_VERSION_ARCH.deb).
package: deps build
	cd $(BUILD) && cpack

# Into PREFIX (default /usr/local): the programs, examples, documents,
# desktop entry and icon.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

bench: deps build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD)
