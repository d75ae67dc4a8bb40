# Shared by the build scripts: configures and builds one build folder.
# usage: zorvo_build DIR [cmake options...]

zorvo_jobs() { nproc 2>/dev/null || echo 2; }

zorvo_build() {
    local dir=$1
    shift
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$ZORVO_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(zorvo_jobs)"
}
