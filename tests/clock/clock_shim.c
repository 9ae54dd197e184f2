/* A preloaded library that gives a program the wall clock a test chooses,
 * without touching the machine's clock:
 *
 *   SUITE_CLOCK_FROZEN=SECONDS[.FRACTION]  the clock stands still at that
 *                                          Unix time (the fraction to 1 ns)
 *   SUITE_CLOCK_OFFSET=[-]SECONDS          the clock runs, that far from the
 *                                          real one (the same in every process)
 *
 * Only the real-time clock moves (time, gettimeofday, clock_gettime on the
 * real-time clocks); monotonic and CPU clocks stay true, so timeouts, frame
 * pacing and sanitizer bookkeeping go on as usual.
 *
 * Setting the clock never reaches the system: clock_settime and settimeofday
 * fail with EPERM, as for a program without the privilege, and each
 * request is appended as "SECONDS.NANOSECONDS" to the file that
 * SUITE_CLOCK_SET_LOG names, so a test can see whether and what was asked.
 *
 * It allocates nothing, takes no lock and asks the dynamic linker for
 * nothing: a sanitizer's allocator may read the clock before anything is set
 * up, and must get an answer without coming back into itself. The real clock
 * is read by the system call itself. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static int real_clock(clockid_t id, struct timespec *ts) {
    return (int)syscall(SYS_clock_gettime, id, ts);
}

/* Digits of `text` into *value; the text after them is returned. */
static const char *digits(const char *text, int64_t *value, int64_t *scale) {
    *value = 0;
    *scale = 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        *value = *value * 10 + (*text - '0');
        *scale *= 10;
    }
    return text;
}

/* The chosen time now, or 0 when the environment chooses none (as also
 * before the C library has set up the environment). */
static int chosen_time(struct timespec *ts) {
    const char *frozen = getenv("SUITE_CLOCK_FROZEN");
    const char *offset = frozen ? NULL : getenv("SUITE_CLOCK_OFFSET");
    int64_t seconds, nanoseconds = 0, scale;
    if (frozen) {
        const char *rest = digits(frozen, &seconds, &scale);
        if (*rest == '.') {
            int64_t fraction;
            digits(rest + 1, &fraction, &scale);
            while (scale < 1000000000) fraction *= 10, scale *= 10;
            while (scale > 1000000000) fraction /= 10, scale /= 10;
            nanoseconds = fraction;
        }
        ts->tv_sec = (time_t)seconds;
        ts->tv_nsec = (long)nanoseconds;
        return 1;
    }
    if (offset) {
        int negative = *offset == '-';
        struct timespec real;
        real_clock(CLOCK_REALTIME, &real);
        digits(offset + negative, &seconds, &scale);
        ts->tv_sec = (time_t)(real.tv_sec + (negative ? -seconds : seconds));
        ts->tv_nsec = real.tv_nsec;
        return 1;
    }
    return 0;
}

int clock_gettime(clockid_t id, struct timespec *ts) {
    if ((id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) && chosen_time(ts)) return 0;
    return real_clock(id, ts);
}

int gettimeofday(struct timeval *tv, void *tz) {
    struct timespec now;
    if (!chosen_time(&now)) real_clock(CLOCK_REALTIME, &now);
    if (tv) {
        tv->tv_sec = now.tv_sec;
        tv->tv_usec = now.tv_nsec / 1000;
    }
    (void)tz;
    return 0;
}

time_t time(time_t *where) {
    struct timespec now;
    if (!chosen_time(&now)) real_clock(CLOCK_REALTIME, &now);
    if (where) *where = now.tv_sec;
    return now.tv_sec;
}

/* Decimal digits of a non-negative value, at least `width` of them. */
static char *decimal(char *at, int64_t value, int width) {
    char digits[24];
    int n = 0;
    do digits[n++] = (char)('0' + value % 10), value /= 10;
    while (value > 0 || n < width);
    while (n > 0) *at++ = digits[--n];
    return at;
}

static int refuse_setting(const struct timespec *ts) {
    const char *log = getenv("SUITE_CLOCK_SET_LOG");
    if (log && ts) {
        char line[64], *end = line;
        int negative = ts->tv_sec < 0;
        if (negative) *end++ = '-';
        end = decimal(end, negative ? -(int64_t)ts->tv_sec : (int64_t)ts->tv_sec, 1);
        *end++ = '.';
        end = decimal(end, ts->tv_nsec, 9);
        *end++ = '\n';
        int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ssize_t ignored = write(fd, line, (size_t)(end - line));
            (void)ignored;
            close(fd);
        }
    }
    errno = EPERM;
    return -1;
}

int clock_settime(clockid_t id, const struct timespec *ts) {
    (void)id;
    return refuse_setting(ts);
}

int settimeofday(const struct timeval *tv, const struct timezone *tz) {
    struct timespec asked = {0, 0};
    if (tv) asked.tv_sec = tv->tv_sec, asked.tv_nsec = tv->tv_usec * 1000;
    (void)tz;
    return refuse_setting(tv ? &asked : NULL);
}
