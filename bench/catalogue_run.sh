#!/bin/sh
# A player's run through the whole catalogue, level 1 to the completed card, through the
# driver (the suite plays only its first 75 puzzles). Usage: bench/catalogue_run.sh [build]
build=${1:-build}
start=$(date +%s)
TARVOK_FULL_CATALOGUE_RUN=1 "$build/tests/test_game_e2e" --gtest_filter='CatalogueRun.*' || exit 1
echo "catalogue run: $(( $(date +%s) - start )) s"
