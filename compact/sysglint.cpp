// sysglint: the compact edition. Prints a one-screen, coloured summary of the
// machine and of the account it runs under with one formatted write.
//
// C-style C++ on purpose: every fact is a zero-terminated text in a heap block
// of its own, placeholders included, so main releases every result alike. It
// uses the C library alone and needs no C++ runtime.

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <unistd.h>

// The whole report: a greeting and six rows whose values start at column 14.
static const char report_template[] =
    "\n"
    "\033[1m\033[37mwelcome, %s\033[1;31m ♥\033[0m\n"
    "\n"
    "  \033[1;37m• \033[1;37mhost\033[0m     %s\n"
    "  \033[1;33m• \033[1;37mdistro\033[0m   %s\n"
    "  \033[1;32m• \033[1;37mshell\033[0m    %s\n"
    "  \033[1;36m• \033[1;37mcpu\033[0m      %s\n"
    "  \033[1;34m• \033[1;37mkernel\033[0m   %s\n"
    "  \033[1;35m• \033[1;37muptime\033[0m   %s\n"
    "\n";
static_assert(sizeof report_template - 1 == 255, "the report template is 255 bytes");

// Placeholders, shown where a source gives nothing.
static const char unknown_text[] = "unknown";
static const char unknown_os[] = "Linux";

// Sources.
static const char os_release_path[] = "/etc/os-release";
static const char uptime_path[] = "/proc/uptime";
static const char cpuinfo_path[] = "/proc/cpuinfo";
static const char pretty_name_key[] = "PRETTY_NAME=";
static const char model_name_key[] = "model name";
static const size_t pretty_name_key_length = sizeof pretty_name_key - 1;
static const size_t model_name_key_length = sizeof model_name_key - 1;

// Used where sysconf cannot tell the host-name limit.
static const long fallback_host_name_max = 256;

// Buffer sizes. A line longer than the line buffer arrives in several pieces.
static const size_t line_buffer_size = 512;
static const size_t model_buffer_size = 256;
static const size_t uptime_buffer_size = 64;
static const size_t uptime_read_size = 128;  // enough for the kernel's line
static const size_t cpu_buffer_size = 512;

// Files are read in blocks this big, a whole os-release or a machine's cpuinfo
// in one read, and cut into pieces here: fgets costs several times more per
// line than a search for the line feed.
static const size_t read_block_size = 64 * 1024;

// Standard output collects the report here and writes it once at exit, on a
// terminal too, where it would otherwise write line by line; a static block
// spares the heap block stdio would allocate for it.
static const size_t output_buffer_size = 4096;

static const int seconds_per_minute = 60;
static const int seconds_per_hour = 60 * seconds_per_minute;
static const int seconds_per_day = 24 * seconds_per_hour;

// The open interval of uptimes whose whole seconds fit an int; outside it, and
// for NaN, the conversion would be undefined.
static const double uptime_above = -2147483649.0;
static const double uptime_below = 2147483648.0;

// A fresh copy of text, or of "unknown" where there is no text. Null only when
// memory is exhausted.
static char *dup_or_unknown(const char *text) {
    if (text == NULL || text[0] == '\0')
        return strdup(unknown_text);
    return strdup(text);
}

// The one read block, in static storage: on the stack it would make the
// program need far more stack than the password lookup does, and only one
// file is read at a time.
static char read_block[read_block_size];

// An open file, read in blocks into read_block and handed out in the pieces
// that fgets into a line buffer of line_buffer_size bytes gives.
struct piece_reader {
    int fd;
    size_t start;  // the first byte not yet handed out
    size_t end;    // the end of the bytes read so far
    bool ended;    // a read gave the end of the file or an error
    bool failed;   // that read was an error
};

// Opens path for reading in pieces; false where it cannot be opened.
static bool open_pieces(struct piece_reader *reader, const char *path) {
    reader->fd = open(path, O_RDONLY | O_CLOEXEC);
    reader->start = 0;
    reader->end = 0;
    reader->ended = false;
    reader->failed = false;
    return reader->fd >= 0;
}

// Keeps the bytes not yet handed out, less than a piece, and reads more after
// them.
static void refill(struct piece_reader *reader) {
    const size_t kept = reader->end - reader->start;
    memmove(read_block, read_block + reader->start, kept);
    reader->start = 0;
    reader->end = kept;
    const ssize_t got = read(reader->fd, read_block + kept, sizeof read_block - kept);
    if (got > 0) {
        reader->end += (size_t)got;
    } else {
        reader->ended = true;
        reader->failed = got < 0;
    }
}

// The next piece: the rest of the line up to and including its line feed, or
// the next line_buffer_size - 1 bytes of a longer line, or the end of a last
// line without one. Returns its length, 0 once there is none; as with fgets,
// an unfinished piece that a read error interrupts is dropped.
static inline size_t next_piece(struct piece_reader *reader, const char **piece) {
    const size_t longest = line_buffer_size - 1;
    for (;;) {
        const char *begin = read_block + reader->start;
        const size_t available = reader->end - reader->start;
        const size_t limit = available < longest ? available : longest;
        const char *line_feed = (const char *)memchr(begin, '\n', limit);
        size_t length = 0;
        if (line_feed != NULL)
            length = (size_t)(line_feed - begin) + 1;
        else if (available >= longest)
            length = longest;
        else if (reader->ended && !reader->failed)
            length = available;
        if (length > 0 || reader->ended) {
            *piece = begin;
            reader->start += length;
            return length;
        }
        refill(reader);
    }
}

// Whether the piece begins with key, as strncmp would find on a line buffer.
static bool starts_with(const char *piece, size_t piece_length, const char *key, size_t key_length) {
    return piece_length >= key_length && memcmp(piece, key, key_length) == 0;
}

// Copies a piece into the line buffer as fgets would have left it there.
static void to_line(char *line, const char *piece, size_t length) {
    memcpy(line, piece, length);
    line[length] = '\0';
}

static char *get_user(void) {
    const struct passwd *pw = getpwuid(getuid());
    return dup_or_unknown(pw != NULL ? pw->pw_name : NULL);
}

static char *get_hostname(void) {
    long limit = sysconf(_SC_HOST_NAME_MAX);
    if (limit < 0)
        limit = fallback_host_name_max;
    const size_t block_size = (size_t)limit + 1;
    char *name = (char *)calloc(block_size, 1);
    if (name == NULL)
        return dup_or_unknown(NULL);
    // The whole block, terminator included: glibc refuses a name that fills
    // the length it is given, and the longest legal name is the limit itself.
    if (gethostname(name, block_size) != 0) {
        free(name);
        return dup_or_unknown(NULL);
    }
    return name;
}

static char *get_shell(void) {
    // A lookup of its own: the next lookup overwrites libc's entry, and
    // get_user has already copied the name it needed from it.
    const struct passwd *pw = getpwuid(getuid());
    if (pw == NULL || pw->pw_shell == NULL)
        return dup_or_unknown(NULL);
    const char *last_slash = strrchr(pw->pw_shell, '/');
    return dup_or_unknown(last_slash != NULL ? last_slash + 1 : pw->pw_shell);
}

static char *get_os(void) {
    struct piece_reader reader;
    if (!open_pieces(&reader, os_release_path))
        return dup_or_unknown(unknown_os);
    char line[line_buffer_size];
    char *value = NULL;
    const char *piece = NULL;
    for (size_t piece_length; (piece_length = next_piece(&reader, &piece)) != 0;) {
        if (starts_with(piece, piece_length, pretty_name_key, pretty_name_key_length)) {
            to_line(line, piece, piece_length);
            value = line + pretty_name_key_length;
            break;
        }
    }
    close(reader.fd);
    if (value == NULL)
        return dup_or_unknown(unknown_os);
    value[strcspn(value, "\n")] = '\0';
    if (value[0] == '"')
        value++;
    char *last_quote = strrchr(value, '"');
    if (last_quote != NULL)
        *last_quote = '\0';
    // An empty name stays empty: the file named no distribution.
    return strdup(value);
}

static char *get_kernel(void) {
    struct utsname u;
    if (uname(&u) != 0)
        return dup_or_unknown(NULL);
    const size_t size = strlen(u.sysname) + strlen(u.release) + sizeof " ";
    char *text = (char *)malloc(size);
    if (text == NULL)
        return dup_or_unknown(NULL);
    snprintf(text, size, "%s %s", u.sysname, u.release);
    return text;
}

static char *get_uptime(void) {
    FILE *fp = fopen(uptime_path, "r");
    if (fp == NULL)
        return dup_or_unknown(NULL);
    // A number needs no heap block of a buffer: the stream reads into ours.
    char buffer[uptime_read_size];
    setvbuf(fp, buffer, _IOFBF, sizeof buffer);
    double seconds = 0;
    const int numbers_read = fscanf(fp, "%lf", &seconds);
    fclose(fp);
    // The range test is false for NaN too.
    if (numbers_read != 1 || !(seconds > uptime_above && seconds < uptime_below))
        return dup_or_unknown(NULL);
    const int days = (int)(seconds / seconds_per_day);
    const int whole_seconds = (int)seconds;
    const int hours = whole_seconds % seconds_per_day / seconds_per_hour;
    const int minutes = whole_seconds % seconds_per_hour / seconds_per_minute;
    char text[uptime_buffer_size];
    if (days != 0)
        snprintf(text, sizeof text, "%dd %dh %dm", days, hours, minutes);
    else if (hours != 0)
        snprintf(text, sizeof text, "%dh %dm", hours, minutes);
    else
        snprintf(text, sizeof text, "%dm", minutes);
    return strdup(text);
}

static char *get_cpu(void) {
    struct piece_reader reader;
    if (!open_pieces(&reader, cpuinfo_path))
        return dup_or_unknown(NULL);
    char line[line_buffer_size];
    char model[model_buffer_size];
    memset(model, 0, sizeof model);
    int model_count = 0;
    const char *piece = NULL;
    for (size_t piece_length; (piece_length = next_piece(&reader, &piece)) != 0;) {
        if (!starts_with(piece, piece_length, model_name_key, model_name_key_length))
            continue;
        to_line(line, piece, piece_length);
        // The model starts two characters after the colon: the kernel writes
        // ": " there, and the second character is skipped unseen. A colon that
        // ends the piece leaves nothing to skip.
        const char *colon = model[0] == '\0' ? strchr(line, ':') : NULL;
        if (colon != NULL && colon[1] != '\0') {
            const char *value = colon + 2;
            size_t length = strcspn(value, "\n");
            if (length > sizeof model - 1)
                length = sizeof model - 1;
            memcpy(model, value, length);
        }
        model_count++;
    }
    close(reader.fd);
    if (model[0] == '\0')
        return dup_or_unknown(NULL);
    char text[cpu_buffer_size];
    snprintf(text, sizeof text, "%s (%d cores)", model, model_count);
    return strdup(text);
}

// What the report shows for a text that could not be made for lack of memory.
static const char *shown(const char *text) {
    return text != NULL ? text : unknown_text;
}

int main(void) {
    static char output_buffer[output_buffer_size];
    setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);

    char *user = get_user();
    char *host = get_hostname();
    char *shell = get_shell();
    char *os = get_os();
    char *kernel = get_kernel();
    char *uptime = get_uptime();
    char *cpu = get_cpu();

    printf(report_template, shown(user), shown(host), shown(os), shown(shell), shown(cpu), shown(kernel),
           shown(uptime));

    free(user);
    free(host);
    free(shell);
    free(os);
    free(kernel);
    free(uptime);
    free(cpu);
    return 0;
}
