#pragma once
// Running a program as a user would, through the shell: what it printed and how it ended.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace halvo::test {

struct CommandResult {
    int status = -1;  // the exit status; -1 when it did not exit normally or could not start
    std::string out;  // what it wrote on standard output
};

// Runs `command` with /bin/sh and waits for it to end.
inline CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return r;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
    int st = pclose(f);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace halvo::test
