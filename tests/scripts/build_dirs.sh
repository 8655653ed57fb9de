#!/usr/bin/env bash
# scripts/test and scripts/demo on one checkout, whatever ran before: build/
# (what the demo starts and `cmake --install build` installs) is always
# configured without the sanitizers, and the sanitizer build lives apart.
# The scripts run on a copy of the sources with their real configure steps;
# only the compiling, ctest and the sample writer are left out, since what is
# checked is the configuration each build directory gets.
# Usage: build_dirs.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d /tmp/vardo-build-dirs-XXXXXX)"
trap 'rm -rf "$work"' EXIT

tree="$work/tree"
mkdir "$tree"
for item in "$src"/*; do
  case "$(basename "$item")" in build|build-*) continue ;; esac
  cp -r "$item" "$tree/"
done

real_cmake="$(command -v cmake)"
mkdir "$work/bin"
cat >"$work/bin/cmake" <<EOF
#!/usr/bin/env bash
[ "\${1:-}" = --build ] && exit 0
exec "$real_cmake" "\$@"
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ctest"
chmod +x "$work/bin/cmake" "$work/bin/ctest"
export PATH="$work/bin:$PATH"
# The demo's installation is there already, so it writes none.
mkdir -p "$tree/build/demo/BBS"
: >"$tree/build/demo/BBS/CONFIG.EZY"

fail() {
  echo "FAIL: $*"
  exit 1
}
# sanitized DIR: true when the compile or link flags of DIR ask for a sanitizer.
sanitized() { grep -rqs -e -fsanitize "$tree/$1/CMakeFiles/vardo.dir" "$tree/$1/CMakeFiles/vardo_core.dir"; }
demo() { (cd "$tree" && scripts/demo </dev/null >/dev/null) || fail "scripts/demo did not run"; }

(cd "$tree" && scripts/test -R no-such-test >/dev/null) || fail "scripts/test did not run"
demo
sanitized build && fail "after scripts/test, scripts/demo configured build/ with the sanitizers"
[ -d "$tree/build-asan/CMakeFiles/vardo.dir" ] || fail "scripts/test configured no build-asan/"
sanitized build-asan || fail "build-asan/ has no sanitizers after scripts/demo"

# A build/ configured with the sanitizers by hand (or by an older checkout's
# scripts/test) is made plain again.
"$real_cmake" -S "$tree" -B "$tree/build" -DVARDO_SANITIZE=ON >/dev/null
sanitized build || fail "the sanitizer configure by hand did not take"
demo
sanitized build && fail "scripts/demo kept the sanitizers an earlier configure left in build/"
echo PASS
