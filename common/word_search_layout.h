/* The classes of a byte in WordSearch (word_search.h) and where the record
 * holds its limits: plain macros, so that the dos platform's assembly
 * (linear_run.S) can include them; word_search.h checks the offsets. */
#pragma once

#define WORD_START_CHARS 0x40 /* a letter: a word begins with one */
#define WORD_BODY_CHARS 0x80  /* a letter, digit, hyphen, underscore or apostrophe */
#define WORD_SEARCH_MINIMUM 256
#define WORD_SEARCH_KEPT 258
/* where pointers are 16 bits, its lines and whether they show offsets */
#define WORD_SEARCH_LINES 260
#define WORD_SEARCH_OFFSETS 262
