// For the libraries the e2e tests preload into the game (virtual_pad.c,
// clock_jump.c): the count of lines done, written to the file that the
// environment variable names (if set) as a whole, renamed into place.
#pragma once

#include <stdio.h>
#include <stdlib.h>

static void CountDone(const char* variable, long done) {
    const char* path = getenv(variable);
    if (path == NULL) return;
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.new", path);
    FILE* out = fopen(temp, "w");
    if (out == NULL) return;
    fprintf(out, "%ld\n", done);
    fclose(out);
    rename(temp, path);
}
