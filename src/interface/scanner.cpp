// The command scanner. It reads the input one physical line at a time and
// matches tokens within the line: the longest match wins, and among matches
// of equal length the keywords come first, then the patterns in the order
// move, square, number, time, decimal, FEN, edit piece, clear piece, castling
// right. A character that starts no token turns the rest of its line into one
// STRING.
#include "interface/scanner.h"

#include <climits>
#include <cstring>
#include <string>

// Longest physical line kept in memory; characters beyond it are dropped up
// to the newline (no token is that long, and texts are cut at 255 anyway).
constexpr std::size_t LINE_BUFFER_MAX = 1 << 20;

// Scanner state: the stream, the current physical line with its newline (if
// any), the read position, the rebuilt line text and whether the keyword
// "name", "ics" or "save" has just been read.
static std::FILE* input = nullptr;
static std::string line;
static std::size_t pos = 0;
static int at_end = 0;
static char line_text[TOKEN_TEXT_MAX + 1];
static std::size_t line_text_length = 0;
static int rest_of_line_next = 0;

// Starts scanning a new stream.
void scanner_start(std::FILE* in) {
    input = in;
    line.clear();
    pos = 0;
    at_end = 0;
    rest_of_line_next = 0;
    scanner_clear_line_text();
}

// The current line as read so far, without its newline.
const char* scanner_line_text() { return line_text; }

// Clears the rebuilt line text.
void scanner_clear_line_text() {
    line_text[0] = '\0';
    line_text_length = 0;
}

// Appends characters to the line text, cut at 255 characters.
static void append_text(const char* text, std::size_t length) {
    std::size_t room = TOKEN_TEXT_MAX - line_text_length;
    if (length > room) length = room;
    std::memcpy(line_text + line_text_length, text, length);
    line_text_length += length;
    line_text[line_text_length] = '\0';
}

// Makes sure characters are available at pos, reading the next physical line
// when the current one is used up. Returns 0 at the end of the input.
static int fill() {
    if (pos < line.size()) return 1;
    if (at_end) return 0;
    line.clear();
    pos = 0;
    int c;
    while ((c = std::fgetc(input)) != EOF) {
        if (c == '\n' || line.size() < LINE_BUFFER_MAX) line += char(c);
        if (c == '\n') break;
    }
    if (c == EOF) at_end = 1;
    return !line.empty();
}

// Copies a token's text into value, cut at 255 characters.
static void set_text(TokenValue& value, std::size_t start, std::size_t length) {
    if (length > TOKEN_TEXT_MAX) length = TOKEN_TEXT_MAX;
    std::memcpy(value.text, line.data() + start, length);
    value.text[length] = '\0';
}

// Character tests used by the patterns.
static int char_at(std::size_t p) { return p < line.size() ? (unsigned char)line[p] : -1; }
static int is_file(int c) { return c >= 'a' && c <= 'h'; }
static int is_rank(int c) { return c >= '1' && c <= '8'; }
static int is_digit(int c) { return c >= '0' && c <= '9'; }
static int is_square_at(std::size_t p) { return is_file(char_at(p)) && is_rank(char_at(p + 1)); }
static int square_number(std::size_t p) { return (char_at(p) - 'a') + 8 * ('8' - char_at(p + 1)); }
static int is_fen_piece(int c) { return c > 0 && std::strchr("12345678PNBRQKpnbrqk", c) != nullptr; }
// Castling field: K, Q, k, q and "-", and the file letters of the rooks'
// start squares used for Fischer Random positions (HAha).
static int is_castle_char(int c) {
    return c > 0 && (std::strchr("KQkq-", c) != nullptr || (c >= 'A' && c <= 'H') || is_file(c));
}

// Length of a run of digits at p.
static std::size_t digits_at(std::size_t p) {
    std::size_t n = 0;
    while (is_digit(char_at(p + n))) n++;
    return n;
}

// Pattern lengths at p (0 when the pattern does not match).
static std::size_t match_move(std::size_t p) {
    if (!is_square_at(p) || !is_square_at(p + 2)) return 0;
    int promotion = char_at(p + 4);
    return promotion > 0 && std::strchr("bnqr", promotion) ? 5 : 4;
}
static std::size_t match_square(std::size_t p) { return is_square_at(p) ? 2 : 0; }
static std::size_t match_number(std::size_t p) { return digits_at(p); }
// digits, separator, digits (minutes:seconds, or a decimal fraction).
static std::size_t match_pair(std::size_t p, char separator) {
    std::size_t first = digits_at(p);
    if (first == 0 || char_at(p + first) != separator) return 0;
    std::size_t second = digits_at(p + first + 1);
    return second ? first + 1 + second : 0;
}
static std::size_t match_fen(std::size_t p) {
    std::size_t q = p;
    for (int field = 0; field < 8; field++) {
        std::size_t start = q;
        while (is_fen_piece(char_at(q))) q++;
        if (q == start) return 0;
        if (field < 7 && char_at(q++) != '/') return 0;
    }
    if (char_at(q++) != ' ') return 0;
    if (char_at(q) != 'w' && char_at(q) != 'b') return 0;
    q++;
    if (char_at(q++) != ' ') return 0;
    std::size_t start = q;
    while (is_castle_char(char_at(q))) q++;
    if (q == start || char_at(q++) != ' ') return 0;
    if (char_at(q) == '-') q++;
    else if (is_square_at(q)) q += 2;
    else return 0;
    // Optional " <digits> <digits>", taken only when complete.
    std::size_t halfmove = char_at(q) == ' ' ? digits_at(q + 1) : 0;
    if (halfmove && char_at(q + 1 + halfmove) == ' ') {
        std::size_t fullmove = digits_at(q + 2 + halfmove);
        if (fullmove) q += 2 + halfmove + fullmove;
    }
    return q - p;
}
static std::size_t match_editpiece(std::size_t p) {
    int c = char_at(p);
    return c > 0 && std::strchr("PNBRQK", c) && is_square_at(p + 1) ? 3 : 0;
}
static std::size_t match_clearpiece(std::size_t p) { return char_at(p) == 'x' && is_square_at(p + 1) ? 3 : 0; }
static std::size_t match_castleright(std::size_t p) {
    int sign = char_at(p), colour = char_at(p + 1);
    if ((sign != '+' && sign != '-') || (colour != 'w' && colour != 'b')) return 0;
    if (char_at(p + 2) != '0' || char_at(p + 3) != '0') return 0;
    return char_at(p + 4) == '0' ? 5 : 4;
}

// Decimal value of the digits at p, saturating at INT_MAX.
static long long digits_value(std::size_t p, std::size_t length) {
    long long value = 0;
    for (std::size_t i = 0; i < length; i++) {
        value = value * 10 + (line[p + i] - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return value;
}

// Fills the value of a pattern token matched at p with the given length.
static void pattern_value(int token, std::size_t p, std::size_t length, TokenValue& value) {
    set_text(value, p, length);
    switch (token) {
    case TOK_SQUARE:
    case TOK_CLEARPIECE:
        value.number = square_number(token == TOK_SQUARE ? p : p + 1);
        break;
    case TOK_EDITPIECE:
        value.number = square_number(p + 1);
        break;
    case TOK_NUMBER:
        value.number = int(digits_value(p, length));
        break;
    case TOK_TIME: {
        std::size_t minutes = digits_at(p);
        long long seconds = digits_value(p, minutes) * 60 + digits_value(p + minutes + 1, length - minutes - 1);
        value.number = int(seconds > INT_MAX ? INT_MAX : seconds);
        break;
    }
    case TOK_DECIMAL:
        value.number = int(digits_value(p, digits_at(p)));
        break;
    case TOK_CASTLERIGHT: {
        int bits = (line[p + 1] == 'w' ? 1 : 4) * (length == 5 ? 2 : 1);
        value.number = line[p] == '-' ? -bits : bits;
        break;
    }
    default:
        value.number = 0;
    }
}

// Returns the rest of the line (without its newline) as a STRING token. A
// carriage return before the newline is a blank, not part of the text.
static int rest_of_line(TokenValue& value) {
    std::size_t start = pos;
    std::size_t end = line.find('\n', pos);
    if (end == std::string::npos) end = line.size();
    append_text(line.data() + start, end - start);
    pos = end;
    if (end > start && line[end - 1] == '\r') end--;
    set_text(value, start, end - start);
    value.number = 0;
    return TOK_STRING;
}

// Reads a comment from "{" up to and including "}", across lines. Returns 0
// when the input ends inside it.
static int skip_comment() {
    for (;;) {
        if (!fill()) return 0;
        std::size_t close = line.find('}', pos);
        std::size_t end = close == std::string::npos ? line.size() : close + 1;
        append_text(line.data() + pos, end - pos);
        pos = end;
        if (close != std::string::npos) return 1;
    }
}

// Returns the next token and fills value.
int scanner_next(TokenValue& value) {
    value.number = 0;
    value.text[0] = '\0';
    for (;;) {
        if (!fill()) return TOK_END;
        int c = char_at(pos);

        // After "name", "ics" or "save": blanks skipped, the rest of the line is
        // one STRING (a file name like c3.pgn or 3c.pgn is no square or number).
        if (rest_of_line_next) {
            while (char_at(pos) == ' ' || char_at(pos) == '\t') append_text(&line[pos++], 1);
            if (pos >= line.size()) continue;
            rest_of_line_next = 0;
            if (char_at(pos) != '\n') return rest_of_line(value);
            c = '\n';
        }

        if (c == '\n') {
            pos++;
            return TOK_ENDL;
        }

        // Keywords and patterns: the longest match, the earlier rule on a tie.
        int best_token = -1;
        std::size_t best_length = 0;
        for (const Keyword& keyword : KEYWORDS) {
            std::size_t length = std::strlen(keyword.word);
            if (length > best_length && line.compare(pos, length, keyword.word) == 0) {
                best_token = keyword.token;
                best_length = length;
            }
        }
        const struct {
            int token;
            std::size_t length;
        } patterns[] = {
            {TOK_CMDMOVE, match_move(pos)},        {TOK_SQUARE, match_square(pos)},
            {TOK_NUMBER, match_number(pos)},       {TOK_TIME, match_pair(pos, ':')},
            {TOK_DECIMAL, match_pair(pos, '.')},   {TOK_FEN, match_fen(pos)},
            {TOK_EDITPIECE, match_editpiece(pos)}, {TOK_CLEARPIECE, match_clearpiece(pos)},
            {TOK_CASTLERIGHT, match_castleright(pos)},
        };
        int keyword_won = 1;
        for (const auto& pattern : patterns)
            if (pattern.length > best_length) {
                best_token = pattern.token;
                best_length = pattern.length;
                keyword_won = 0;
            }
        if (best_length > 0) {
            append_text(line.data() + pos, best_length);
            if (keyword_won) {
                set_text(value, pos, best_length);
                if (best_token == TOK_NAME || best_token == TOK_ICS || best_token == TOK_SAVE) rest_of_line_next = 1;
            } else {
                pattern_value(best_token, pos, best_length, value);
            }
            pos += best_length;
            return best_token;
        }

        // Blanks: part of the line text, no token.
        if (c == ' ' || c == '\t' || c == '\r') {
            while (char_at(pos) == ' ' || char_at(pos) == '\t' || char_at(pos) == '\r') append_text(&line[pos++], 1);
            continue;
        }
        // A comment in braces, possibly over several lines.
        if (c == '{') {
            if (!skip_comment()) return TOK_COMMENT_EOF;
            continue;
        }
        // Anything else: the rest of the line is one STRING.
        return rest_of_line(value);
    }
}
