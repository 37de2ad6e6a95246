# Plenvio: `make run` and `make test` set up a fresh machine, build and go.
PACKAGES := build-essential cmake ninja-build pkg-config ccache mold \
  libsqlite3-dev libminizip-dev zlib1g-dev libpolyclipping-dev \
  libcairo2-dev libpango1.0-dev fonts-dejavu-core libpoppler-glib-dev \
  libplist-dev nlohmann-json3-dev libicu-dev uuid-dev libsdl2-dev \
  libical-dev libgmime-3.0-dev shared-mime-info libcups2-dev libjpeg62-turbo-dev \
  libqpdf-dev fonts-noto-cjk fonts-noto-color-emoji \
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev python3

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
# The compiler cache's settings are in CMakeLists.txt, so every way of building shares them.

.PHONY: deps build build-debug run test test-threads test-sync bench clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

run: build
	./build/release/bin/plenvio

test: build-debug
	cd build/debug && ctest --output-on-failure -j $(JOBS) --timeout 300

# The same tests under ThreadSanitizer, in a build folder of their own. Run it after a change
# to jobs, watchers, timers, locks or anything a job touches.
test-threads: deps
	cmake --preset threads >/dev/null
	cmake --build --preset threads -j $(JOBS)
	cd build/threads && ctest --output-on-failure -j $(JOBS) --timeout 600

# Two installations sharing a cloud folder through two syncthing instances on loopback, in real
# time; not part of `test` or CI. syncthing is installed here when missing, as `deps` does for
# the build. SYNC_ARGS go to the script (--runs N, --keep, --verbose).
test-sync: build-debug
	@dpkg-query -W -f='$${Status}' syncthing 2>/dev/null | grep -q 'ok installed' || { \
	  echo "Installing: syncthing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends syncthing; }
	tests/sync/syncthing-pair $(SYNC_ARGS)

bench: build
	./build/release/bin/plenvio_bench

clean:
	rm -rf build

# Installs the application for this user (PREFIX=/usr/local with sudo for everyone): the
# executable, its resources, the desktop entry (the plenvio URL scheme), the document types
# and the icon; then refreshes the desktop's caches where their tools exist. `run` and `test`
# never need it.
PREFIX ?= $(HOME)/.local
.PHONY: install
install: build
	cmake --install build/release --prefix "$(PREFIX)"
	-if command -v update-mime-database >/dev/null; then update-mime-database "$(PREFIX)/share/mime"; fi
	-if command -v update-desktop-database >/dev/null; then update-desktop-database "$(PREFIX)/share/applications"; fi
	-if command -v gtk-update-icon-cache >/dev/null; then gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor"; fi
	@echo "Installed under $(PREFIX); $(PREFIX)/bin must be on PATH for the desktop entry."
