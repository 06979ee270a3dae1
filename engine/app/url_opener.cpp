/*
 * Starts one opener process per link and keeps its pid in running_ until waitpid has collected it,
 * so that ended children don't stay behind as zombies. Opening a link and destroying the object
 * sweep that list without blocking; waitAll makes the same sweep but waits for each child in turn.
 */
#include "engine/app/url_opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace engine {

SystemUrlOpener::SystemUrlOpener(std::string program) : program_(std::move(program)) {}

SystemUrlOpener::~SystemUrlOpener() {
    reap(false);
}

void SystemUrlOpener::open(const std::string& url) {
    reap(false);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's chatter must not mix into a host's stdout, which may carry the trace.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // argv needs writable char pointers, so both strings are copied into locals that outlive the
    // spawn call.
    std::string arg0 = program_, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start '" + program_ +
                                 "' to open a link: " + std::strerror(rc));
    running_.push_back(pid);
}

void SystemUrlOpener::waitAll() {
    reap(true);
}

void SystemUrlOpener::reap(bool block) {
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(*it, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        // Zero comes only with WNOHANG. A pid means the child was collected, and an error such as
        // ECHILD leaves nothing to wait for, so both drop the entry.
        if (r == 0)
            ++it;  // still running
        else
            it = running_.erase(it);
    }
}

}  // namespace engine
