# Shared by the scripts: configure and build the native core, the page and the tests in build/.
# Usage: source scripts/lib/build.sh; build_all
build_all() {
  # Let ccache reuse objects built in another checkout on this machine (CI builds a fresh clone).
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build build --parallel "$jobs"
}
