# Plenvio: `make run` and `make test` set up a fresh machine, build and go.
PACKAGES := build-essential cmake ninja-build pkg-config ccache mold \
  libsqlite3-dev libminizip-dev zlib1g-dev libpolyclipping-dev \
  libcairo2-dev libpango1.0-dev fonts-dejavu-core libpoppler-glib-dev \
  libplist-dev nlohmann-json3-dev libicu-dev uuid-dev libsdl2-dev \
  libical-dev libgmime-3.0-dev shared-mime-info libcups2-dev libjpeg62-turbo-dev \
  libqpdf-dev fonts-noto-cjk fonts-noto-color-emoji \
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev python3 desktop-file-utils clang

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
# The compiler cache's settings are in CMakeLists.txt, so every way of building shares them.

.PHONY: deps build build-debug run test check-headers test-threads test-sync fuzz bench clean

# Installs those of the Debian packages $(1) that are missing (apt-get update first).
install_missing = missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

deps:
	@$(call install_missing,$(PACKAGES))

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

run: build
	./build/release/bin/plenvio

# The debug build, and with it the headers this work changed, each compiled alone
# (.ci/changed-headers; `make check-headers` compiles every one), then the tests.
test: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS) --target all $$(python3 .ci/changed-headers --units build/debug)
	cd build/debug && ctest --output-on-failure -j $(JOBS) --timeout 300

check-headers: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS) --target plenvio_headers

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

# Coverage-guided fuzzing of the readers of outside files (libFuzzer, so Debian's clang; not part
# of `test` or CI): the fuzzers in tests/fuzz are built with clang, AddressSanitizer and UBSan
# in build/fuzz, then each runs for FUZZ_SECONDS from its seeds (tests/fuzz/corpus, copied into
# build/fuzz/corpus, where what it finds new is kept), with the words of tests/fuzz/<fuzzer>.dict
# where there is one. A crash, a leak, a hang past
# FUZZ_TIMEOUT seconds or an input that takes more than FUZZ_RSS_MB stops it and `make`, the
# input kept in build/fuzz/findings. clang and its runtimes are installed when missing.
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZERS := ArchiveReaderFuzzer CalendarReaderFuzzer CloudMergeFuzzer ContactReaderFuzzer ExchangeFileFuzzer \
  ExchangeTextFuzzer
FUZZ_SECONDS ?= 60
FUZZ_TIMEOUT ?= 60
FUZZ_RSS_MB ?= 4096
FUZZ_ENV := TZ=UTC LANG=en_US.UTF-8 LC_ALL=C.UTF-8 \
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  FONTCONFIG_FILE=$(CURDIR)/tests/fixtures/fonts.conf PLENVIO_RESOURCES=$(CURDIR)/resources
fuzz: deps
	@$(call install_missing,$(FUZZ_PACKAGES))
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	@for f in $(FUZZERS); do \
	  mkdir -p build/fuzz/corpus/$$f build/fuzz/findings/$$f; \
	  if [ -d tests/fuzz/corpus/$$f ]; then cp -n tests/fuzz/corpus/$$f/* build/fuzz/corpus/$$f/; fi; \
	  echo "== $$f: $(FUZZ_SECONDS) s"; \
	  dict=""; if [ -f tests/fuzz/$$f.dict ]; then dict="-dict=$(CURDIR)/tests/fuzz/$$f.dict"; fi; \
	  ( cd build/fuzz/findings/$$f && env $(FUZZ_ENV) ../../bin/$$f -max_total_time=$(FUZZ_SECONDS) \
	      -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) -print_final_stats=1 $$dict ../../corpus/$$f \
	      >../../$$f.log 2>&1 ); status=$$?; \
	  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY|Test unit written)' \
	    build/fuzz/$$f.log; \
	  [ $$status -eq 0 ] || { echo "$$f stopped on a finding: build/fuzz/$$f.log"; exit 1; }; \
	done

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
