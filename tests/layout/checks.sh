# Shared by the shell tests: check WHAT COMMAND... runs a command as one check, prints
# "ok" or "FAIL" with its output, and checks_summary prints the closing count and fails
# when a check failed.
passed=0
failed=0

check() {
    local what=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "ok   $what"
    else
        failed=$((failed + 1))
        echo "FAIL $what"
        [ -n "$output" ] && echo "$output" | sed 's/^/     /' | head -40
    fi
}

checks_summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
