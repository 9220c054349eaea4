"""Fails when a CTest case of this build has no TIMEOUT property (it would wait for CTest's default of
1,500 s when it hangs). Usage: check_test_timeouts.py <ctest> <build directory>"""

import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True, capture_output=True,
                             text=True, timeout=60).stdout
    tests = json.loads(listing)["tests"]
    missing = []
    for test in tests:
        names = {p["name"] for p in test.get("properties", [])}
        if "TIMEOUT" not in names:
            missing.append(test["name"])
    if not tests:
        print("no tests listed")
        return 1
    for name in missing:
        print("no TIMEOUT: %s" % name)
    print("%d tests, %d without a timeout" % (len(tests), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
