#!/bin/sh
# The long form of the kinds' soak: five seeds of many frames each (default 60,000, about 17
# minutes of play per seed) with every object kind. Run by hand against a build folder, e.g.
#   scripts/soak-kinds.sh build 120000
# The sanitizer build (build-sanitize, as test.sh makes it) is the one worth soaking.
set -e
build=${1:-build}
frames=${2:-60000}
exec env PELLDRIFT_SOAK_FRAMES="$frames" PELLDRIFT_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy \
    "$build/tests/unit_kinds_soak" --gtest_filter='*KindsSoak.*'
