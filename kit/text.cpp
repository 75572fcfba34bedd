/*
 * Appends formatted pieces to a fixed buffer that the caller provides. The paragraph and JSON
 * writers send all their output through add, which alone moves `used`, the place of the closing
 * '\0' where the next piece starts. Once the buffer is full, further pieces are cut and no error
 * is returned.
 */
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void add(Text& text, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text.data + text.used, text.size - text.used, format, args);
    va_end(args);
    // vsnprintf returns the uncut length, hence the cap: with size 16 and used 10, a piece of 9
    // leaves used at 15.
    if (length > 0)
        text.used = std::min(text.used + static_cast<std::size_t>(length), text.size - 1);
}

void add_wrapped(Text& text, const char* paragraph, std::size_t width)
{
    std::size_t line = 0;
    const char* word = paragraph;
    while (*word != '\0') {
        while (*word == ' ')
            ++word;
        std::size_t length = std::strcspn(word, " ");
        if (length == 0)
            break;
        // The 1 counts the joining space: at width 10, a line of 6 breaks before a word of 4.
        if (line > 0 && line + 1 + length > width) {
            add(text, "\n");
            line = 0;
        }
        add(text, "%s%.*s", line == 0 ? "" : " ", static_cast<int>(length), word);
        line += (line == 0 ? 0 : 1) + length;
        word += length;
    }
    add(text, "\n");
}

void add_json_string(Text& text, const char* string)
{
    add(text, "\"");
    for (const char* c = string; *c != '\0'; ++c) {
        // Unsigned, so that bytes from 0x80 on do not compare below 0x20.
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\')
            add(text, "\\%c", byte);
        else if (byte == '\t')
            add(text, "\\t");
        else if (byte == '\n')
            add(text, "\\n");
        else if (byte < 0x20)
            add(text, "\\u%04x", byte);
        else
            add(text, "%c", byte);
    }
    add(text, "\"");
}

void add_json_real(Text& text, double value, int digits)
{
    if (std::isnan(value))
        add(text, "\"nan\"");
    else if (std::isinf(value))
        add(text, "\"%sinf\"", value < 0 ? "-" : "");
    else
        add(text, "%.*g", digits, value);
}
