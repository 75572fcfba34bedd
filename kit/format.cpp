#include "format.h"
#include "library_gaps.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

// The digits come from std::to_chars and from exact integer arithmetic, never from the
// locale: the programs never change it from "C", whose decimal point is '.'.

namespace {

// Widths and precisions beyond these go to std::vsnprintf: no format in use comes near
// them, and they bound the buffers below.
constexpr int MAX_WIDTH = 4096;
constexpr int MAX_PRECISION = 40;
constexpr int DEFAULT_PRECISION = 6;

// The longest fixed-point text of a double: a sign, the 309 integer digits of DBL_MAX, the
// point and the digits after it.
constexpr std::size_t REAL_TEXT_SIZE = 1 + 309 + 1 + MAX_PRECISION + 1;
constexpr std::size_t INTEGER_TEXT_SIZE = 12;

// Padding is copied from here, a block at a time.
constexpr char SPACES[] = "                                ";
constexpr std::size_t SPACES_BLOCK = sizeof SPACES - 1;

// Where the text goes. As with std::vsnprintf every byte counts towards the length, and
// only those that fit before the terminating zero are stored.
struct Output {
    char* next;
    std::size_t room;   // bytes that may still be stored
    std::size_t length; // bytes of the whole text so far
};

Output start_output(char* out, std::size_t capacity)
{
    return Output{out, capacity == 0 ? 0 : capacity - 1, 0};
}

// Fields and pieces of literal text are a few bytes long: they are moved with fixed-size
// copies, overlapping where the count is not a power of two, rather than a call per piece.
// Only the bytes [0, count) of the destination are written. This and the two writers in
// place below are always inlined: a path line is eight such pieces, and a call for each
// took a sixth of a path program's time.
[[gnu::always_inline]] inline void copy_bytes(char* to, const char* from, std::size_t count)
{
    if (count > 16) {
        std::size_t last = count - 16;
        for (std::size_t i = 0; i < last; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + last, from + last, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + count - 2, from + count - 2, 2);
    } else if (count == 1) {
        *to = *from;
    }
}

void put(Output& output, const char* text, std::size_t count)
{
    std::size_t stored = count < output.room ? count : output.room;
    copy_bytes(output.next, text, stored);
    output.next += stored;
    output.room -= stored;
    output.length += count;
}

// The terminating zero and the return value of std::vsnprintf; a text too long for an int
// is left to std::vsnprintf, which reports it as an error.
bool finish_output(Output& output, std::size_t capacity)
{
    if (capacity != 0)
        *output.next = '\0';
    return output.length <= static_cast<std::size_t>(INT_MAX);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the conversion that follows a '%' and moves past it; false for any conversion the
// fast path does not write ("%g", "%s", flags, "*", length modifiers other than the "l"
// of "%lf", a precision on an integer), which then goes to std::vsnprintf.
bool read_conversion(const char*& p, FormatConversion& conversion)
{
    // A leading '0' is the zero-padding flag, not a width.
    conversion.width = 0;
    if (*p != '0') {
        while (is_digit(*p)) {
            conversion.width = conversion.width * 10 + (*p++ - '0');
            if (conversion.width > MAX_WIDTH)
                return false;
        }
    }
    bool has_precision = false;
    conversion.precision = DEFAULT_PRECISION;
    if (*p == '.') {
        ++p;
        has_precision = true;
        conversion.precision = 0;
        while (is_digit(*p)) {
            conversion.precision = conversion.precision * 10 + (*p++ - '0');
            if (conversion.precision > MAX_PRECISION)
                return false;
        }
    }
    if (*p == 'l' && p[1] == 'f')
        ++p;
    if (*p == 'f') {
        conversion.kind = ConversionKind::REAL;
        ++p;
        return true;
    }
    if ((*p == 'd' || *p == 'i') && !has_precision) {
        conversion.kind = ConversionKind::INTEGER;
        ++p;
        return true;
    }
    return false;
}

// The two digits of every number below 100, for writing decimals two at a time.
constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

char* write_pair(char* end, std::uint64_t pair)
{
    end[-2] = DIGIT_PAIRS[2 * pair];
    end[-1] = DIGIT_PAIRS[2 * pair + 1];
    return end - 2;
}

// The digits after the point: exactly `count` low digits of `value`, zeros included,
// written backwards so that they end at `end`; they leave `value`. Returns the first.
char* write_places(char* end, std::uint64_t& value, int count)
{
    for (; count >= 2; count -= 2) {
        end = write_pair(end, value % 100);
        value /= 100;
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return end;
}

// Every digit of `value`, at least one, written backwards so that they end at `end`.
template <typename Unsigned>
char* write_whole(char* end, Unsigned value)
{
    for (; value >= 100; value /= 100)
        end = write_pair(end, value % 100);
    if (value >= 10)
        return write_pair(end, value);
    *--end = static_cast<char>('0' + value);
    return end;
}

#ifdef __SIZEOF_INT128__
using Wide = unsigned __int128;

constexpr std::uint64_t POWERS_OF_TEN[] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull,
                                           10000000000000000ull,
                                           100000000000000000ull,
                                           1000000000000000000ull,
                                           10000000000000000000ull};
constexpr int MAX_SCALED_PRECISION = 19;

// The finite x = m * 2^e, m an integer below 2^53, written with p digits after the point
// through the integer x * 10^p = m * 10^p / 2^-e. For p up to 19 that product is below
// 2^117, so it is exact in 128 bits, and it is rounded as printf rounds the exact value:
// to nearest, a tie to the even neighbour. This covers every time and size of a path; it
// gives up (nullptr) when the rounded integer needs more than 64 bits. The text is written
// backwards so that it ends at `end`; the return value is its first byte.
char* scaled_real_text(char* end, double x, int p)
{
    if (p > MAX_SCALED_PRECISION)
        return nullptr;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bool negative = (bits >> 63) != 0;
    int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased_exponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased_exponent - 1075;
    }
    Wide scaled = static_cast<Wide>(mantissa) * POWERS_OF_TEN[p];
    std::uint64_t rounded;
    if (exponent >= 0) {
        if (exponent > 11) // also every inf and nan, whose exponent field is all ones
            return nullptr;
        scaled <<= exponent;
        if ((scaled >> 64) != 0)
            return nullptr;
        rounded = static_cast<std::uint64_t>(scaled);
    } else if (-exponent >= 118) {
        rounded = 0; // below half a unit of the last digit
    } else {
        int shift = -exponent;
        Wide whole = scaled >> shift;
        Wide rest = scaled - (whole << shift);
        Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0))
            ++whole;
        if ((whole >> 64) != 0)
            return nullptr;
        rounded = static_cast<std::uint64_t>(whole);
    }

    char* out = write_places(end, rounded, p);
    if (p != 0)
        *--out = '.';
    out = write_whole(out, rounded);
    if (negative)
        *--out = '-'; // printf keeps the sign of a negative value that rounds to zero, and of -0
    return out;
}
#else
char* scaled_real_text(char*, double, int)
{
    return nullptr;
}
#endif

// A field's text before padding, somewhere in a buffer of REAL_TEXT_SIZE bytes.
struct Text {
    const char* begin;
    std::size_t length;
};

// The digits two at a time from the end of the buffer, the sign before them.
Text value_text(char* buffer, int value, const FormatConversion&)
{
    char* end = buffer + INTEGER_TEXT_SIZE;
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* begin = write_whole(end, magnitude);
    if (value < 0)
        *--begin = '-';
    return Text{begin, static_cast<std::size_t>(end - begin)};
}

// Exact scaling where it applies, std::to_chars (exact too) for the other finite values,
// printf's own spelling of inf and nan.
Text value_text(char* buffer, double value, const FormatConversion& conversion)
{
    char* end = buffer + REAL_TEXT_SIZE;
    if (const char* begin = scaled_real_text(end, value, conversion.precision))
        return Text{begin, static_cast<std::size_t>(end - begin)};
    if (std::isfinite(value)) {
        if (char* written = gaps::fixed_text(buffer, end, value, conversion.precision))
            return Text{buffer, static_cast<std::size_t>(written - buffer)};
    }
    int spelled = std::snprintf(buffer, REAL_TEXT_SIZE, "%.*f", conversion.precision, value);
    return Text{buffer, spelled < 0 ? 0 : static_cast<std::size_t>(spelled)};
}

std::size_t field_length(const Text& text, int width)
{
    std::size_t least = static_cast<std::size_t>(width);
    return text.length < least ? least : text.length;
}

// Writing in place, for text known to fit.
[[gnu::always_inline]] inline char* write_text(char* out, const char* text, std::size_t count)
{
    copy_bytes(out, text, count);
    return out + count;
}

// A field right-justified in its width by leading spaces, as printf pads without flags.
[[gnu::always_inline]] inline char* write_field(char* out, const Text& text, int width)
{
    for (std::size_t pad = field_length(text, width) - text.length; pad != 0;) {
        std::size_t count = pad < SPACES_BLOCK ? pad : SPACES_BLOCK;
        out = write_text(out, SPACES, count);
        pad -= count;
    }
    return write_text(out, text.begin, text.length);
}

void put_field(Output& output, const Text& text, int width)
{
    std::size_t length = field_length(text, width);
    if (length <= output.room) {
        output.next = write_field(output.next, text, width);
        output.room -= length;
        output.length += length;
        return;
    }
    for (std::size_t pad = length - text.length; pad != 0;) {
        std::size_t count = pad < SPACES_BLOCK ? pad : SPACES_BLOCK;
        put(output, SPACES, count);
        pad -= count;
    }
    put(output, text.begin, text.length);
}

template <typename Value>
void put_value(Output& output, Value value, const FormatConversion& conversion)
{
    char buffer[REAL_TEXT_SIZE];
    put_field(output, value_text(buffer, value, conversion), conversion.width);
}

// Literal text up to the next '%' or the end.
const char* literal_end(const char* p)
{
    while (*p != '\0' && *p != '%')
        ++p;
    return p;
}

template <typename Size>
int write_jump(char* out, std::size_t capacity, const LineFormat& line, double time, Size before, Size after)
{
    const char* head = line.literal[0];
    const char* middle = line.literal[1];
    const char* tail = line.literal[2];
    const std::size_t head_length = line.literal_length[0];
    const std::size_t middle_length = line.literal_length[1];
    const std::size_t tail_length = line.literal_length[2];
    const FormatConversion& time_conversion = line.conversion[0];
    const FormatConversion& size_conversion = line.conversion[1];
    // The time's text is the same in both lines.
    char time_buffer[REAL_TEXT_SIZE];
    char before_buffer[REAL_TEXT_SIZE];
    char after_buffer[REAL_TEXT_SIZE];
    Text time_text = value_text(time_buffer, time, time_conversion);
    Text size_texts[] = {value_text(before_buffer, before, size_conversion),
                         value_text(after_buffer, after, size_conversion)};
    std::size_t length =
        2 * (head_length + field_length(time_text, time_conversion.width) + middle_length + tail_length) +
        field_length(size_texts[0], size_conversion.width) + field_length(size_texts[1], size_conversion.width);
    if (length > static_cast<std::size_t>(INT_MAX))
        return -1;

    if (length < capacity) { // the common case: both lines and the zero go straight in
        char* end = write_text(out, head, head_length);
        end = write_field(end, time_text, time_conversion.width);
        end = write_text(end, middle, middle_length);
        // The second line repeats the first up to the size.
        std::size_t repeated = static_cast<std::size_t>(end - out);
        end = write_field(end, size_texts[0], size_conversion.width);
        end = write_text(end, tail, tail_length);
        end = write_text(end, out, repeated);
        end = write_field(end, size_texts[1], size_conversion.width);
        end = write_text(end, tail, tail_length);
        *end = '\0';
    } else {
        Output output = start_output(out, capacity);
        for (const Text& size : size_texts) {
            put(output, head, head_length);
            put_field(output, time_text, time_conversion.width);
            put(output, middle, middle_length);
            put_field(output, size, size_conversion.width);
            put(output, tail, tail_length);
        }
        finish_output(output, capacity);
    }
    return static_cast<int>(length);
}

} // namespace

int format_text(char* out, std::size_t capacity, const char* format, std::va_list args)
{
    // The arguments are read from a copy, so that a format found unsuitable half-way can
    // still be handed to std::vsnprintf whole, with the arguments from the start.
    std::va_list work;
    va_copy(work, args);
    Output output = start_output(out, capacity);
    bool handled = true;
    const char* p = format;
    for (;;) {
        const char* literal = p;
        p = literal_end(p);
        put(output, literal, static_cast<std::size_t>(p - literal));
        if (*p == '\0')
            break;
        ++p;
        if (*p == '%') {
            put(output, p++, 1);
            continue;
        }
        FormatConversion conversion;
        if (!read_conversion(p, conversion)) {
            handled = false;
            break;
        }
        if (conversion.kind == ConversionKind::INTEGER)
            put_value(output, va_arg(work, int), conversion);
        else
            put_value(output, va_arg(work, double), conversion);
    }
    va_end(work);
    if (!handled || !finish_output(output, capacity)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        return std::vsnprintf(out, capacity, format, args);
#pragma GCC diagnostic pop
    }
    return static_cast<int>(output.length);
}

int format_to(char* out, std::size_t capacity, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int length = format_text(out, capacity, format, args);
    va_end(args);
    return length;
}

int write_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, std::int32_t before,
                     std::int32_t after)
{
    return write_jump(out, capacity, line, time, before, after);
}

int write_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, double before,
                     double after)
{
    return write_jump(out, capacity, line, time, before, after);
}

bool read_line_format(const char* format, LineFormat& line)
{
    const char* p = format;
    line.conversions = 0;
    for (;;) {
        const char* literal = p;
        p = literal_end(p);
        line.literal[line.conversions] = literal;
        line.literal_length[line.conversions] = static_cast<std::size_t>(p - literal);
        if (*p == '\0')
            return true;
        ++p;
        if (*p == '%' || line.conversions == LINE_CONVERSIONS ||
            !read_conversion(p, line.conversion[line.conversions]))
            return false;
        ++line.conversions;
    }
}

int write_line(char* out, std::size_t capacity, const LineFormat& line, std::va_list args)
{
    char buffers[LINE_CONVERSIONS][REAL_TEXT_SIZE];
    Text texts[LINE_CONVERSIONS];
    std::size_t length = line.literal_length[line.conversions];
    for (int i = 0; i < line.conversions; ++i) {
        const FormatConversion& conversion = line.conversion[i];
        if (conversion.kind == ConversionKind::INTEGER)
            texts[i] = value_text(buffers[i], va_arg(args, int), conversion);
        else
            texts[i] = value_text(buffers[i], va_arg(args, double), conversion);
        length += line.literal_length[i] + field_length(texts[i], conversion.width);
    }
    if (length > static_cast<std::size_t>(INT_MAX))
        return -1;
    if (length < capacity) { // the common case: the line and the zero go straight in
        char* end = out;
        for (int i = 0; i < line.conversions; ++i) {
            end = write_text(end, line.literal[i], line.literal_length[i]);
            end = write_field(end, texts[i], line.conversion[i].width);
        }
        end = write_text(end, line.literal[line.conversions], line.literal_length[line.conversions]);
        *end = '\0';
    } else {
        Output output = start_output(out, capacity);
        for (int i = 0; i < line.conversions; ++i) {
            put(output, line.literal[i], line.literal_length[i]);
            put_field(output, texts[i], line.conversion[i].width);
        }
        put(output, line.literal[line.conversions], line.literal_length[line.conversions]);
        finish_output(output, capacity);
    }
    return static_cast<int>(length);
}

std::size_t write_sample_item(char* out, std::int32_t sample, std::int32_t size)
{
    char buffer[INTEGER_TEXT_SIZE];
    char* end = write_field(out, value_text(buffer, static_cast<int>(sample), FormatConversion{}), 8);
    *end++ = ':';
    end = write_field(end, value_text(buffer, static_cast<int>(size), FormatConversion{}), 7);
    return static_cast<std::size_t>(end - out);
}
