#pragma once
// Text composed piece by piece in a fixed buffer: the usage, the description and the run
// record. A text that outgrows its buffer is cut at its end, still closed by a '\0'.

#include <cstddef>

struct Text {
    char* data;
    std::size_t size;
    std::size_t used;
};

// A text with its own storage of N bytes. Not copied: the copy would write the first one.
template <std::size_t N>
struct TextBuffer : Text {
    char storage[N];
    TextBuffer() : Text{storage, N, 0}, storage{} {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
};

void add(Text& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A paragraph of text, its words wrapped into lines of at most `width` characters
// (a longer word stands alone on its line), ending with a line end.
void add_wrapped(Text& text, const char* paragraph, std::size_t width);

// A JSON string: the text between quotes, with quotes, backslashes and control
// characters escaped.
void add_json_string(Text& text, const char* string);

// A real as JSON: "%.*g" with `digits` significant digits (17 for a double, 9 for a
// single-precision value, so that it reads back to the same bits), and an infinite or
// not-a-number value, which JSON cannot hold, as the string "inf", "-inf" or "nan".
void add_json_real(Text& text, double value, int digits);
