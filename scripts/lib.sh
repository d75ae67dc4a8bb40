# Shared by the build scripts: configures and builds one build folder, and times the steps of a
# script.
# usage: zorvo_build DIR [cmake options...]
#        zorvo_step NAME command... (runs and times the command; the step's time goes into the
#        table zorvo_step_table prints)

# ZORVO_JOBS caps the parallel jobs (a shared machine); all cores otherwise.
zorvo_jobs() {
    if [ -n "${ZORVO_JOBS:-}" ]; then
        echo "$ZORVO_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# The compiler cache keys on the command line, which holds the clone's absolute paths: with the
# clone as the base folder those become relative, so that a clone in another folder (CI's) hits
# the objects of an earlier one.
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ZORVO_ROOT}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

zorvo_build() {
    local dir=$1
    shift
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # Explicit returns: a caller that tests the status (zorvo_step) turns errexit off in here.
    cmake -S "$ZORVO_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null || return
    cmake --build "$dir" --parallel "$(zorvo_jobs)" || return
}

zorvo_step_names=()
zorvo_step_seconds=()

zorvo_step() {
    local name=$1
    shift
    local start=$SECONDS
    local status=0
    "$@" || status=$?
    zorvo_step_names+=("$name")
    zorvo_step_seconds+=($((SECONDS - start)))
    return $status
}

# Where the time went: one line per step, then the total.
zorvo_step_table() {
    local total=0
    local i
    echo "== time per step"
    for i in "${!zorvo_step_names[@]}"; do
        printf '  %-44s %4d:%02d\n' "${zorvo_step_names[$i]}" \
            $((zorvo_step_seconds[i] / 60)) $((zorvo_step_seconds[i] % 60))
        total=$((total + zorvo_step_seconds[i]))
    done
    printf '  %-44s %4d:%02d\n' total $((total / 60)) $((total % 60))
}
