#!/usr/bin/env bash
# The fleet's alerting rules: valid for Prometheus (`promtool check rules`) and firing as
# their unit tests expect (`promtool test rules`: series in, alerts out).
set -euo pipefail
cd "$(dirname "$0")/../prometheus"
promtool check rules calidra-rules.yml
promtool test rules tests/calidra-rules.test.yml
