// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* Starts a program on the current X display and reports how long it takes
 * until each of the named top-level windows is mapped, then its resident
 * memory once it has gone idle. The watcher listens on the root window
 * before the program is started, so no map is missed and no polling delay
 * is added to the figure.
 *
 *     startwatch [-t seconds] -w NAME [-w NAME ...] -- program [args...]
 *
 * Prints one line:  ms=<time to the last window>  rss_kb=<resident memory>
 * and, per window, "map <NAME> <ms>" lines before it. Exits 1 when a window
 * did not appear within the time limit (default 20 s) or the program ended.
 * Meant for a display without a window manager, where top-level windows are
 * mapped as children of the root window.
 */

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MAX_WINDOWS = 8 };

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* A window may be gone by the time its name is asked for. */
static int ignore_errors(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

static long proc_field(pid_t pid, const char* file, const char* key)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/%s", (int)pid, file);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    long value = -1;
    size_t n = strlen(key);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, key, n) == 0) {
            value = atol(line + n);
            break;
        }
    }
    fclose(f);
    return value;
}

/* User plus system CPU time of the process, in clock ticks. */
static long cpu_ticks(pid_t pid)
{
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    /* Fields after the command name, which is in parentheses and may hold blanks. */
    char* p = strrchr(buf, ')');
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return (long)(utime + stime);
}

static void sleep_ms(int ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

static void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid) return;
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

int main(int argc, char** argv)
{
    const char* names[MAX_WINDOWS];
    double seen[MAX_WINDOWS];
    int count = 0;
    double limit_ms = 20000;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (strcmp(argv[i], "-w") == 0 && i + 1 < argc && count < MAX_WINDOWS) {
            names[count] = argv[++i];
            seen[count++] = -1;
        } else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
            limit_ms = atof(argv[++i]) * 1000;
        } else {
            break;
        }
    }
    if (count == 0 || i >= argc) {
        fprintf(stderr, "usage: startwatch [-t seconds] -w NAME [-w NAME ...] -- program [args...]\n");
        return 2;
    }

    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "startwatch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    /* The program's own messages would mix with the figures. */
    posix_spawn_file_actions_t silenced;
    posix_spawn_file_actions_init(&silenced);
    posix_spawn_file_actions_addopen(&silenced, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&silenced, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid;
    const double start = now_ms();
    if (posix_spawnp(&pid, argv[i], &silenced, NULL, argv + i, environ) != 0) {
        fprintf(stderr, "startwatch: cannot start %s\n", argv[i]);
        return 2;
    }

    int missing = count;
    struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    while (missing > 0) {
        while (XPending(d) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != MapNotify) continue;
            const double at = now_ms() - start;
            char* name = NULL;
            if (!XFetchName(d, ev.xmap.window, &name) || !name) continue;
            for (int k = 0; k < count; ++k) {
                if (seen[k] < 0 && strcmp(name, names[k]) == 0) {
                    seen[k] = at;
                    --missing;
                }
            }
            XFree(name);
        }
        if (missing == 0) break;
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "startwatch: %s ended before its windows appeared\n", argv[i]);
            return 1;
        }
        if (now_ms() - start > limit_ms) {
            fprintf(stderr, "startwatch: the windows did not appear in time\n");
            stop(pid);
            return 1;
        }
        poll(&pfd, 1, 20);
    }

    double last = 0;
    for (int k = 0; k < count; ++k) {
        printf("map %s %.1f\n", names[k], seen[k]);
        if (seen[k] > last) last = seen[k];
    }

    /* Idle: no CPU time used over five samples 50 ms apart (at most 5 s). */
    long ticks = cpu_ticks(pid);
    int quiet = 0;
    for (int k = 0; k < 100 && quiet < 5; ++k) {
        sleep_ms(50);
        long t = cpu_ticks(pid);
        quiet = t == ticks ? quiet + 1 : 0;
        ticks = t;
    }
    const long rss = proc_field(pid, "status", "VmRSS:");
    printf("ms=%.1f rss_kb=%ld\n", last, rss);
    fflush(stdout);
    stop(pid);
    XCloseDisplay(d);
    return 0;
}
