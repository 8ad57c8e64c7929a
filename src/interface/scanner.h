// The command scanner: cuts input lines into tokens and rebuilds the text of
// the current line. Used by the input thread only.
#pragma once

#include <cstdio>

#include "interface/scanner_tokens.h"

// Longest token text kept; longer texts are cut.
constexpr int TOKEN_TEXT_MAX = 255;

// The semantic value of a token: a number or a text.
struct TokenValue {
    int number;
    char text[TOKEN_TEXT_MAX + 1];
};

// Starts scanning a new stream.
void scanner_start(std::FILE* in);
// Returns the next token (a Token, or TOK_COMMENT_EOF once before TOK_END
// when the input ends inside a comment) and fills value.
int scanner_next(TokenValue& value);
// The current line as read so far (at most 255 characters), without its newline.
const char* scanner_line_text();
// Clears the rebuilt line text.
void scanner_clear_line_text();
