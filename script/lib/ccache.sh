# Sourced by the build scripts: every build folder of this checkout compiles through ccache
# (installed by script/bootstrap) when it is present, so the package and sanitizer builds reuse
# what the first build compiled wherever their flags agree. CORVANE_CCACHE=0 turns it off.
#
# Sets `ccache_options` to the CMake launcher options for a new build folder (empty without
# ccache), and makes cached objects independent of the build folder's own path: paths under the
# checkout are hashed relative to it, and the working folder is left out of the hash.
ccache_options=()
if [ "${CORVANE_CCACHE:-1}" != 0 ] && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache > /dev/null; then
  ccache_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi
