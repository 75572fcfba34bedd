#include "format.h"
#include "library_gaps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

// The digits come from exact integer arithmetic (and, for reals beyond 64-bit scaling, from
// std::to_chars or std::snprintf), never from the locale: the programs never change it
// from "C", whose decimal point is '.'.

namespace {

// Widths and precisions beyond these go to std::vsnprintf: no format in use comes near
// them, and they bound the buffers below.
constexpr int MAX_WIDTH = 4096;
constexpr int MAX_PRECISION = 40;
constexpr int DEFAULT_PRECISION = 6;

// The longest fixed-point text of a double: a sign, the 309 integer digits of DBL_MAX, the
// point and the digits after it.
constexpr std::size_t REAL_TEXT_SIZE = 1 + 309 + 1 + MAX_PRECISION + 1;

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
// Only the bytes [0, count) of the destination are written. This and the writers in place
// below are always inlined: a path line is eight such pieces, and a call for each took a
// sixth of a path program's time.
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

void put_spaces(Output& output, std::size_t count)
{
    for (; count != 0;) {
        std::size_t block = count < SPACES_BLOCK ? count : SPACES_BLOCK;
        put(output, SPACES, block);
        count -= block;
    }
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

[[gnu::always_inline]] inline char* write_pair(char* end, std::uint64_t pair)
{
    std::memcpy(end - 2, DIGIT_PAIRS + 2 * pair, 2);
    return end - 2;
}

// The digits after the point: exactly `count` low digits of `value`, zeros included,
// written backwards so that they end at `end`; they leave `value`. Returns the first.
[[gnu::always_inline]] inline char* write_places(char* end, std::uint64_t& value, int count)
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
[[gnu::always_inline]] inline char* write_whole(char* end, std::uint64_t value)
{
    for (; value >= 100; value /= 100)
        end = write_pair(end, value % 100);
    if (value >= 10)
        return write_pair(end, value);
    *--end = static_cast<char>('0' + value);
    return end;
}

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
constexpr int MAX_EXACT_PLACES = 19;

// The decimal digits of `value`, at least one: the bit length gives the count or one more
// (1233 / 4096 is just above log10(2)), and one comparison settles which.
[[gnu::always_inline]] inline int digit_count(std::uint64_t value)
{
    int bits = 64 - __builtin_clzll(value | 1);
    int guess = (bits * 1233) >> 12;
    return guess + ((value | 1) >= POWERS_OF_TEN[guess]);
}

// Every power of ten up to 10^19 is exact in a double.
constexpr double REAL_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// Below 2^52 a double's whole part, its fraction and the midpoint after the whole part are
// exact.
constexpr double PRODUCT_LIMIT = 0x1p52;

// A number as its conversion writes it, without padding: the digits before the point and
// the `places` digits after it as two integers, the sign and the length of the text.
struct Number {
    std::uint64_t whole;
    std::uint64_t fraction; // below 10^places
    int places;
    bool negative;
    int whole_digits;
    int length;
};

// A real rounded to `places` digits after the point, as its whole part and the integer of
// its places, when the rounding fits in 64 bits: the product route first, the exact one
// where the product cannot tell; false for the rest (huge values, many places, inf, nan).
[[gnu::always_inline]] inline bool round_split(double value, int places, std::uint64_t& whole,
                                               std::uint64_t& fraction)
{
    if (places < 0 || places > MAX_EXACT_PLACES)
        return false;
    std::uint64_t unit = POWERS_OF_TEN[places];
    std::uint64_t rounded;
    if (round_scaled_by_product(value, places, rounded)) {
        // The whole part of |x| (exact, below 2^52) is the rounded whole part, or one less
        // where the rounding carries into it (9.9996 as 10.000).
        whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::fabs(value)));
        fraction = rounded - whole * unit;
        if (fraction == unit) {
            ++whole;
            fraction = 0;
        }
        return true;
    }
    if (round_scaled_exactly(value, places, rounded)) {
        whole = rounded / unit;
        fraction = rounded % unit;
        return true;
    }
    return false;
}

// A real as a Number where it has one. printf keeps the sign of a negative value that
// rounds to zero, and of -0.
bool real_as_number(double value, int places, Number& number)
{
    std::uint64_t whole;
    std::uint64_t fraction;
    if (!round_split(value, places, whole, fraction))
        return false;
    bool negative = std::signbit(value);
    int digits = digit_count(whole);
    number = Number{whole, fraction, places, negative, digits, digits + (places != 0) + places + negative};
    return true;
}

Number integer_number(int value)
{
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    bool negative = value < 0;
    int digits = digit_count(magnitude);
    return Number{magnitude, 0, 0, negative, digits, digits + negative};
}

// The text of a Number, written backwards so that it ends at `end`, byte by byte; returns
// its first byte.
char* write_number_text(char* end, const Number& number)
{
    char* first = end;
    if (number.places != 0) {
        std::uint64_t fraction = number.fraction;
        first = write_places(first, fraction, number.places);
        *--first = '.';
    }
    first = write_whole(first, number.whole);
    if (number.negative)
        *--first = '-';
    return first;
}

std::size_t field_length(std::size_t text_length, int width)
{
    std::size_t least = static_cast<std::size_t>(width);
    return text_length < least ? least : text_length;
}

// Writing in place, for text known to fit.
[[gnu::always_inline]] inline char* write_text(char* out, const char* text, std::size_t count)
{
    copy_bytes(out, text, count);
    return out + count;
}

[[gnu::always_inline]] inline char* write_spaces(char* out, std::size_t count)
{
    for (; count != 0;) {
        std::size_t block = count < SPACES_BLOCK ? count : SPACES_BLOCK;
        out = write_text(out, SPACES, block);
        count -= block;
    }
    return out;
}

// The writers of a line in place store whole blocks where a piece is shorter: the bytes
// past the piece are scratch, overwritten by the next piece, so a line written in place
// needs this much room past its end.
constexpr std::size_t SCRATCH = 32;
// The part of a jump's first line that its second repeats (the time and the literal text
// around it) is copied as a block of this size where it is shorter.
constexpr std::size_t PREFIX_BLOCK = 32;

// A literal piece of a split line, as one block where it is short.
[[gnu::always_inline]] inline char* write_literal(char* out, const LineFormat& line, int piece)
{
    std::size_t length = line.literal_length[piece];
    if (length <= LITERAL_BLOCK)
        std::memcpy(out, line.literal_block[piece], LITERAL_BLOCK);
    else
        copy_bytes(out, line.literal[piece], length);
    return out + length;
}

// The digits of every number below 1000, a group of three at a time: entry v holds the
// three digits of v with its leading zeros ("007") and, in its fourth byte, how many
// digits v has without them (1). A group is moved as one 4-byte word, its fourth byte
// landing past the digits as scratch.
constexpr std::uint64_t GROUP = 1000;

struct DigitGroup {
    char digits[3];
    char count;
};

constexpr std::array<DigitGroup, GROUP> DIGIT_GROUPS = [] {
    std::array<DigitGroup, GROUP> groups{};
    for (std::size_t v = 0; v < GROUP; ++v) {
        groups[v].digits[0] = static_cast<char>('0' + v / 100);
        groups[v].digits[1] = static_cast<char>('0' + v / 10 % 10);
        groups[v].digits[2] = static_cast<char>('0' + v % 10);
        groups[v].count = static_cast<char>(v >= 100 ? 3 : v >= 10 ? 2 : 1);
    }
    return groups;
}();

// The last `count` (1 to 3) digits of a group, from `at` on; returns their end.
[[gnu::always_inline]] inline char* store_group(char* at, std::uint64_t group, int count = 3)
{
    std::uint32_t word;
    std::memcpy(&word, &DIGIT_GROUPS[group], sizeof word);
    word >>= 8 * (3 - count);
    std::memcpy(at, &word, sizeof word);
    return at + count;
}

// The first group of a number: its digits without the leading zeros.
[[gnu::always_inline]] inline char* store_leading_group(char* at, std::uint64_t group)
{
    return store_group(at, group, DIGIT_GROUPS[group].count);
}

// The numbers written in place: whole parts below 10^9 (any int, its tenth digit apart)
// and up to nine places, which bound a field's text to a sign, ten digits, the point and
// nine places.
constexpr std::uint64_t SHORT_WHOLE_LIMIT = GROUP * GROUP * GROUP;
constexpr int SHORT_PLACES = 9;
constexpr std::size_t SHORT_TEXT = 1 + 10 + 1 + SHORT_PLACES;

// A whole number below SHORT_WHOLE_LIMIT as up to three groups of three digits, the first
// written without its leading zeros: split before it is written, as its length sets where
// the field's padding ends.
struct WholeGroups {
    std::uint64_t group[3];
    int count;
    int digits;
};

[[gnu::always_inline]] inline WholeGroups split_whole(std::uint64_t value)
{
    if (value < GROUP)
        return WholeGroups{{value, 0, 0}, 1, DIGIT_GROUPS[value].count};
    if (value < GROUP * GROUP) {
        std::uint64_t high = value / GROUP;
        return WholeGroups{{high, value - high * GROUP, 0}, 2, 3 + DIGIT_GROUPS[high].count};
    }
    std::uint64_t high = value / (GROUP * GROUP);
    std::uint64_t rest = value - high * (GROUP * GROUP);
    std::uint64_t middle = rest / GROUP;
    return WholeGroups{{high, middle, rest - middle * GROUP}, 3, 6 + DIGIT_GROUPS[high].count};
}

[[gnu::always_inline]] inline char* store_whole(char* at, const WholeGroups& whole)
{
    at = store_leading_group(at, whole.group[0]);
    if (whole.count > 1)
        at = store_group(at, whole.group[1]);
    if (whole.count > 2)
        at = store_group(at, whole.group[2]);
    return at;
}

// The `places` digits (up to SHORT_PLACES) after the point, zeros included, from `at` on;
// returns their end.
[[gnu::always_inline]] inline char* store_places(char* at, std::uint64_t fraction, int places)
{
    if (places <= 3)
        return store_group(at, fraction, places);
    if (places <= 6) {
        std::uint64_t high = fraction / GROUP;
        at = store_group(at, high, places - 3);
        return store_group(at, fraction - high * GROUP);
    }
    std::uint64_t high = fraction / (GROUP * GROUP);
    std::uint64_t rest = fraction - high * (GROUP * GROUP);
    std::uint64_t middle = rest / GROUP;
    at = store_group(at, high, places - 6);
    at = store_group(at, middle);
    return store_group(at, rest - middle * GROUP);
}

// The padding of a field in place, as printf pads without flags: a block of spaces where
// the field is short (the bytes past it are scratch). Returns where its text of `length`
// bytes begins.
[[gnu::always_inline]] inline char* store_padding(char* out, std::size_t length, int width)
{
    std::size_t field = field_length(length, width);
    if (field <= LITERAL_BLOCK)
        std::memcpy(out, SPACES, LITERAL_BLOCK);
    else
        write_spaces(out, field - length);
    return out + (field - length);
}

// The groups of every number below 1000 for digits stored from the end of a field back:
// the group's three digits as the last three bytes of four, so that the first byte lands
// where the group before it goes (and is overwritten by it) or in the padding (a space).
// The first group of a number has spaces for its leading zeros, the others zeros.
struct GroupFromTheEnd {
    char bytes[4];
};

constexpr std::array<GroupFromTheEnd, GROUP> groups_from_the_end(char leading_zero)
{
    std::array<GroupFromTheEnd, GROUP> groups{};
    for (std::size_t v = 0; v < GROUP; ++v) {
        groups[v].bytes[0] = ' ';
        groups[v].bytes[1] = v >= 100 ? static_cast<char>('0' + v / 100) : leading_zero;
        groups[v].bytes[2] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : leading_zero;
        groups[v].bytes[3] = static_cast<char>('0' + v % 10);
    }
    return groups;
}

constexpr std::array<GroupFromTheEnd, GROUP> FIRST_GROUPS_FROM_THE_END = groups_from_the_end(' ');
constexpr std::array<GroupFromTheEnd, GROUP> GROUPS_FROM_THE_END = groups_from_the_end('0');

// A count below 10^9 in a field from 10 to LITERAL_BLOCK wide (a path's "%10d") never fills
// its field, which therefore ends where its width says and is written without its length:
// a block of spaces, then the groups from the end back.
constexpr int WIDE_FIELD = 10;

[[gnu::always_inline]] inline bool fits_wide_field(int value, int width)
{
    return value >= 0 && static_cast<std::uint64_t>(value) < SHORT_WHOLE_LIMIT && width >= WIDE_FIELD &&
           width <= static_cast<int>(LITERAL_BLOCK);
}

[[gnu::always_inline]] inline char* store_wide_field(char* out, std::uint64_t value, int width)
{
    std::memcpy(out, SPACES, LITERAL_BLOCK);
    char* end = out + width;
    char* at = end;
    for (; value >= GROUP; at -= 3) {
        std::uint64_t high = value / GROUP;
        std::memcpy(at - 4, &GROUPS_FROM_THE_END[value - high * GROUP], 4);
        value = high;
    }
    std::memcpy(at - 4, &FIRST_GROUPS_FROM_THE_END[value], 4);
    return end;
}

// An integer field in place; returns its end.
[[gnu::always_inline]] inline char* store_integer_field(char* out, int value, int width)
{
    if (fits_wide_field(value, width))
        return store_wide_field(out, static_cast<std::uint64_t>(value), width);
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    bool negative = value < 0;
    if (magnitude < SHORT_WHOLE_LIMIT) {
        WholeGroups groups = split_whole(magnitude);
        char* at = store_padding(out, static_cast<std::size_t>(groups.digits + negative), width);
        if (negative)
            *at++ = '-';
        return store_whole(at, groups);
    }
    // Ten digits: the first, then three full groups.
    std::uint64_t first = magnitude / SHORT_WHOLE_LIMIT;
    std::uint64_t rest = magnitude - first * SHORT_WHOLE_LIMIT;
    std::uint64_t high = rest / (GROUP * GROUP);
    rest -= high * (GROUP * GROUP);
    std::uint64_t middle = rest / GROUP;
    char* at = store_padding(out, static_cast<std::size_t>(10 + negative), width);
    if (negative)
        *at++ = '-';
    *at++ = static_cast<char>('0' + first);
    at = store_group(at, high);
    at = store_group(at, middle);
    return store_group(at, rest - middle * GROUP);
}

// A real field in place, where its rounding fits in 64 bits and its text is short; returns
// its end, or nullptr with the field unwritten.
[[gnu::always_inline]] inline char* store_real_field(char* out, double value, int width, int places)
{
    std::uint64_t whole;
    std::uint64_t fraction;
    if (!round_split(value, places, whole, fraction) || whole >= SHORT_WHOLE_LIMIT || places > SHORT_PLACES)
        return nullptr;
    bool negative = std::signbit(value);
    WholeGroups groups = split_whole(whole);
    std::size_t length = static_cast<std::size_t>(negative + groups.digits + (places != 0) + places);
    char* at = store_padding(out, length, width);
    if (negative)
        *at++ = '-';
    at = store_whole(at, groups);
    if (places == 0)
        return at;
    *at++ = '.';
    return store_places(at, fraction, places);
}

// The longest a field written in place can be.
[[gnu::always_inline]] inline std::size_t longest_field(const FormatConversion& conversion)
{
    return field_length(SHORT_TEXT, conversion.width);
}

// A field's text before padding, somewhere in a buffer of REAL_TEXT_SIZE bytes: the route
// of what no Number holds and of buffers too short for the whole text.
struct Text {
    const char* begin;
    std::size_t length;
};

Text number_text(char* buffer, const Number& number)
{
    char* end = buffer + REAL_TEXT_SIZE;
    const char* begin = write_number_text(end, number);
    return Text{begin, static_cast<std::size_t>(end - begin)};
}

Text value_text(char* buffer, int value, const FormatConversion&)
{
    return number_text(buffer, integer_number(value));
}

// A Number where the value has one; std::to_chars (exact too) or std::snprintf for the
// other finite values, printf's own spelling of inf and nan.
Text value_text(char* buffer, double value, const FormatConversion& conversion)
{
    Number number;
    if (real_as_number(value, conversion.precision, number))
        return number_text(buffer, number);
    if (std::isfinite(value)) {
        if (char* written = gaps::fixed_text(buffer, buffer + REAL_TEXT_SIZE, value, conversion.precision))
            return Text{buffer, static_cast<std::size_t>(written - buffer)};
    }
    int spelled = std::snprintf(buffer, REAL_TEXT_SIZE, "%.*f", conversion.precision, value);
    return Text{buffer, spelled < 0 ? 0 : static_cast<std::size_t>(spelled)};
}

// A field right-justified in its width by leading spaces.
[[gnu::always_inline]] inline char* write_field(char* out, const Text& text, int width)
{
    out = write_spaces(out, field_length(text.length, width) - text.length);
    return write_text(out, text.begin, text.length);
}

void put_field(Output& output, const Text& text, int width)
{
    std::size_t length = field_length(text.length, width);
    if (length <= output.room) {
        output.next = write_field(output.next, text, width);
        output.room -= length;
        output.length += length;
        return;
    }
    put_spaces(output, length - text.length);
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

// One argument of a split line, read once for whichever route writes the line.
struct Argument {
    int integer;
    double real;
};

// A line written in place where it surely fits with its terminating zero and the scratch
// bytes, each field padded by a block of spaces and its digits stored a group at a time.
// False, with only scratch written, where a value is not written in place or the room may
// be short.
bool write_line_in_place(char* out, std::size_t capacity, const LineFormat& line, const Argument* arguments,
                         int& length)
{
    if (line.longest_line + SCRATCH > capacity)
        return false;
    char* end = out;
    for (int i = 0; i < line.conversions; ++i) {
        const FormatConversion& conversion = line.conversion[i];
        end = write_literal(end, line, i);
        if (conversion.kind == ConversionKind::INTEGER)
            end = store_integer_field(end, arguments[i].integer, conversion.width);
        else if (!(end = store_real_field(end, arguments[i].real, conversion.width, conversion.precision)))
            return false;
    }
    end = write_literal(end, line, line.conversions);
    *end = '\0';
    length = static_cast<int>(end - out);
    return true;
}

// Any split line: each value's text in a buffer, stored as far as the capacity allows.
int write_line_from_texts(char* out, std::size_t capacity, const LineFormat& line, const Argument* arguments)
{
    Output output = start_output(out, capacity);
    for (int i = 0; i < line.conversions; ++i) {
        put(output, line.literal[i], line.literal_length[i]);
        if (line.conversion[i].kind == ConversionKind::INTEGER)
            put_value(output, arguments[i].integer, line.conversion[i]);
        else
            put_value(output, arguments[i].real, line.conversion[i]);
    }
    put(output, line.literal[line.conversions], line.literal_length[line.conversions]);
    if (!finish_output(output, capacity))
        return -1;
    return static_cast<int>(output.length);
}

template <typename Size>
[[gnu::always_inline]] inline char* store_size_field(char* out, Size size, int width, int places)
{
    if constexpr (std::is_floating_point_v<Size>)
        return store_real_field(out, size, width, places);
    else
        return store_integer_field(out, size, width);
}

// Both lines of a jump in place where they surely fit: the first line whole, then the
// second as a copy of the first up to the size, and its own size. (Storing the time's
// digits a second time instead, which avoids reading back bytes just stored, took more
// instructions and ran no faster.) The places are
// arguments, so that a call with the places of a path format in use compiles to a writer
// of its own, its divisions by constants.
template <typename Size>
[[gnu::always_inline]] inline bool write_jump_with_places(char* out, std::size_t capacity, const LineFormat& line,
                                                          double time, Size before, Size after, int& length,
                                                          int time_places, int size_places)
{
    if (2 * line.longest_line + SCRATCH > capacity)
        return false;
    char* end = write_literal(out, line, 0);
    end = store_real_field(end, time, line.conversion[0].width, time_places);
    if (end == nullptr)
        return false;
    end = write_literal(end, line, 1);
    std::size_t repeated = static_cast<std::size_t>(end - out);
    if (!(end = store_size_field(end, before, line.conversion[1].width, size_places)))
        return false;
    end = write_literal(end, line, 2);
    if (repeated <= PREFIX_BLOCK) {
        char prefix[PREFIX_BLOCK];
        std::memcpy(prefix, out, PREFIX_BLOCK);
        std::memcpy(end, prefix, PREFIX_BLOCK);
    } else {
        std::memmove(end, out, repeated);
    }
    end += repeated;
    if (!(end = store_size_field(end, after, line.conversion[1].width, size_places)))
        return false;
    end = write_literal(end, line, 2);
    *end = '\0';
    length = static_cast<int>(end - out);
    return true;
}

template <typename Size>
[[gnu::always_inline]] inline bool write_jump_in_place(char* out, std::size_t capacity, const LineFormat& line,
                                                       double time, Size before, Size after, int& length)
{
    int time_places = line.conversion[0].precision;
    int size_places = line.conversion[1].precision;
    // The path formats in use: "%5.3f\t %10d\n", "%10.8lf\t %10d\n" and "%f\t %f\n".
    if constexpr (std::is_floating_point_v<Size>) {
        if (time_places == 6 && size_places == 6)
            return write_jump_with_places(out, capacity, line, time, before, after, length, 6, 6);
    } else {
        if (time_places == 3)
            return write_jump_with_places(out, capacity, line, time, before, after, length, 3, 0);
        if (time_places == 8)
            return write_jump_with_places(out, capacity, line, time, before, after, length, 8, 0);
    }
    return write_jump_with_places(out, capacity, line, time, before, after, length, time_places, size_places);
}

// The digits of every number below 10^4, four at a time, for the fixed writers: with
// zeros for the leading zeros (eight places, the last four digits of a count), and with
// spaces for them (the first four digits of a count). A count below 10^8 and eight places
// are then two stores.
constexpr std::uint64_t QUAD = 10000;

constexpr std::array<std::uint32_t, QUAD> digit_quads(char leading_zero)
{
    std::array<std::uint32_t, QUAD> quads{};
    for (std::uint64_t v = 0; v < QUAD; ++v) {
        std::uint32_t word = 0;
        std::uint64_t rest = v;
        for (int i = 3; i >= 0; --i) {
            char c = i < 3 && v < POWERS_OF_TEN[3 - i] ? leading_zero : static_cast<char>('0' + rest % 10);
            rest /= 10;
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << (8 * i);
        }
        quads[v] = word;
    }
    return quads;
}

constexpr std::array<std::uint32_t, QUAD> FIRST_QUADS = digit_quads(' ');

// A real of Places (1 to 9) digits after the point whose text never needs padding in its
// field, where it is not negative, the product route rounds it and its whole part is below
// 10^9: the whole part's groups, the point, the places' groups, each group one 4-byte
// store. Returns its end, or nullptr with only scratch written.
template <int Places>
[[gnu::always_inline]] inline char* store_fixed_real(char* out, double value)
{
    static_assert(Places >= 1 && Places <= SHORT_PLACES, "the places are written in place");
    constexpr std::uint64_t unit = POWERS_OF_TEN[Places];
    std::uint64_t rounded;
    if (std::signbit(value) || !round_scaled_by_product(value, Places, rounded) ||
        rounded >= SHORT_WHOLE_LIMIT * unit)
        return nullptr;
    std::uint64_t whole = rounded / unit;
    std::uint64_t fraction = rounded - whole * unit;
    out = whole < GROUP ? store_leading_group(out, whole) : store_whole(out, split_whole(whole));
    *out = '.';
    if constexpr (Places == 8) {
        std::uint64_t high = fraction / QUAD;
        std::memcpy(out + 1, &DIGIT_QUADS[high], 4);
        std::memcpy(out + 5, &DIGIT_QUADS[fraction - high * QUAD], 4);
        return out + 9;
    }
    return store_places(out + 1, fraction, Places);
}

// A count in a field 10 to 16 wide, where it is not negative and below 10^9: a block of
// spaces and at most two 4-digit stores (or the groups from the end). Returns its end,
// or nullptr with only scratch written.
[[gnu::always_inline]] inline char* store_fixed_count(char* out, std::int32_t size, int width)
{
    if (size < 0 || static_cast<std::uint64_t>(size) >= SHORT_WHOLE_LIMIT)
        return nullptr;
    std::uint64_t value = static_cast<std::uint64_t>(size);
    if (value >= QUAD * QUAD)
        return store_wide_field(out, value, width);
    std::memcpy(out, SPACES, LITERAL_BLOCK);
    char* end = out + width;
    if (value < QUAD) {
        std::memcpy(end - 4, &FIRST_QUADS[value], 4);
    } else {
        std::uint64_t high = value / QUAD;
        std::memcpy(end - 8, &FIRST_QUADS[high], 4);
        std::memcpy(end - 4, &DIGIT_QUADS[value - high * QUAD], 4);
    }
    return end;
}

// Both lines of a jump of counts by a writer fixed to its time's places and to the
// literal text of the path formats, without a memory (a single jump, or a count field 14
// to 16 wide): as write_jump_with_places, the time stored once and copied into the second
// line, but neither field padded nor its length counted. False, with only scratch
// written, where a value does not fit it.
template <int TimePlaces>
[[gnu::always_inline]] inline bool write_fixed_jump(char* out, std::size_t capacity, const LineFormat& line,
                                                    double time, std::int32_t before, std::int32_t after,
                                                    int& length)
{
    if (2 * line.longest_line + SCRATCH > capacity)
        return false;
    int size_width = line.conversion[1].width;
    char* end = store_fixed_real<TimePlaces>(out, time);
    if (end == nullptr)
        return false;
    std::memcpy(end, PATH_MIDDLE, 2);
    end += 2;
    std::size_t repeated = static_cast<std::size_t>(end - out);
    if (!(end = store_fixed_count(end, before, size_width)))
        return false;
    *end++ = '\n';
    if (repeated <= PREFIX_BLOCK) {
        // Two 16-byte words, which stay in registers (a copy through an array went
        // through the stack).
        static_assert(PREFIX_BLOCK == 32, "the prefix is two words");
        unsigned __int128 first_half;
        unsigned __int128 second_half;
        std::memcpy(&first_half, out, 16);
        std::memcpy(&second_half, out + 16, 16);
        std::memcpy(end, &first_half, 16);
        std::memcpy(end + 16, &second_half, 16);
    } else {
        std::memmove(end, out, repeated);
    }
    end += repeated;
    if (!(end = store_fixed_count(end, after, size_width)))
        return false;
    *end++ = '\n';
    *end = '\0';
    length = static_cast<int>(end - out);
    return true;
}

// The writers that remember a path's last jump (JumpMemory). A time or a real size is
// written as two words: its whole part's text, kept from the last jump where the whole
// part is the same (as it nearly always is), and its places, each from a table of digit
// groups; a count's field comes from the memory and only its last two bytes change.

// The text of a whole part below WORD_WHOLE_LIMIT into `held`, unless it holds it already.
[[gnu::always_inline]] inline void hold_whole_text(WholeText& held, std::uint64_t whole)
{
    if (whole == held.whole)
        return;
    char text[16];
    char* end = whole < GROUP ? store_leading_group(text, whole) : store_whole(text, split_whole(whole));
    *end++ = '.';
    held.whole = whole;
    held.length = static_cast<std::size_t>(end - text);
    std::memcpy(&held.text, text, sizeof held.text);
}

// FIRST_PLACE_GROUPS and SECOND_PLACE_GROUPS, from the digit groups.
constexpr std::array<std::uint64_t, GROUP> place_groups(int shift)
{
    std::array<std::uint64_t, GROUP> groups{};
    for (std::size_t v = 0; v < GROUP; ++v)
        for (int i = 0; i < 3; ++i)
            groups[v] |= static_cast<std::uint64_t>(static_cast<unsigned char>(DIGIT_GROUPS[v].digits[i]))
                         << (8 * (shift + i));
    return groups;
}

// The widest count field whose literal text, field and end of line fit the memory's
// 16-byte block.
constexpr int REMEMBERED_FIELD = 13;

// The double after a positive finite x, and the one before it.
double next_up(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    ++bits;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

double next_down(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    --bits;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

// The positive times whose product with 10^Places the product route rounds to `rounded`:
// the product rises with the time (rounding to nearest is monotonic), so they run from
// the first time whose product lies above the midpoint below `rounded` to the last whose
// product lies below the midpoint above it, and every time between rounds as they do.
// Both ends start from the midpoint over 10^Places, a unit or so away, and are moved a
// double at a time. False (nothing worked out) should they not settle within a few.
template <int Places>
bool rounding_range(std::uint64_t rounded, double& earliest, double& latest)
{
    constexpr double unit = REAL_POWERS_OF_TEN[Places];
    constexpr int MOST_STEPS = 8;
    double below = static_cast<double>(rounded) - 0.5;
    double above = static_cast<double>(rounded) + 0.5;
    double last = above / unit;
    int steps = 0;
    for (; last * unit < above && steps < MOST_STEPS; ++steps)
        last = next_up(last);
    for (; !(last * unit < above) && steps < MOST_STEPS; ++steps)
        last = next_down(last);
    double first = std::numeric_limits<double>::denorm_min();
    if (rounded != 0) {
        first = below / unit;
        for (; first * unit > below && steps < MOST_STEPS; ++steps)
            first = next_down(first);
        for (; !(first * unit > below) && steps < MOST_STEPS; ++steps)
            first = next_up(first);
    }
    if (steps >= MOST_STEPS)
        return false;
    earliest = first;
    latest = last;
    return true;
}

// The last two bytes of a count field, for the counts below 100 (padded by a space below
// 10) and for the last two digits of the larger ones.
constexpr std::array<std::uint16_t, 100> count_tails(char leading_zero)
{
    std::array<std::uint16_t, 100> pairs{};
    for (int v = 0; v < 100; ++v) {
        char tens = v < 10 ? leading_zero : static_cast<char>('0' + v / 10);
        char ones = static_cast<char>('0' + v % 10);
        pairs[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(
            static_cast<unsigned char>(tens) | static_cast<unsigned>(static_cast<unsigned char>(ones)) << 8);
    }
    return pairs;
}

constexpr std::array<std::uint16_t, 100> PADDED_TAILS = count_tails(' ');
constexpr std::array<std::uint16_t, 100> DIGIT_TAILS = count_tails('0');

// The time's rounding into the memory, where the fixed writers take the time: its whole
// part's text, its places and, at 3 places, the range of times that round alike. False,
// with the range left empty, where they decline it.
template <int Places>
bool remember_time(JumpMemory& memory, double time)
{
    static_assert(Places == 3 || Places == 8, "the places of the fixed writers of counts");
    memory.earliest = std::numeric_limits<double>::infinity();
    memory.latest = -std::numeric_limits<double>::infinity();
    std::uint64_t rounded;
    std::uint64_t whole;
    if (!split_places<Places>(time, 0, rounded, whole, memory.places))
        return false;
    hold_whole_text(memory.time, whole);
    memory.time_length = memory.time.length + Places;
    if constexpr (Places == 3)
        rounding_range<Places>(rounded, memory.earliest, memory.latest);
    return true;
}

// The count's field into the memory, with the literal text around it; false, with none
// held, for a count the fixed writers decline.
bool remember_count(JumpMemory& memory, std::int64_t count, int width)
{
    if (count < 0 || static_cast<std::uint64_t>(count) >= SHORT_WHOLE_LIMIT) {
        memory.count = NO_COUNT;
        return false;
    }
    std::memcpy(memory.count_text, PATH_MIDDLE, 2);
    char* end = store_wide_field(memory.count_text + 2, static_cast<std::uint64_t>(count), width);
    *end++ = PATH_TAIL[0];
    memory.count = count;
    memory.base = count < 100 ? 0 : count - count % 100;
    memory.pairs = count < 100 ? PADDED_TAILS.data() : DIGIT_TAILS.data();
    memory.tail = memory.pairs[count - memory.base];
    memory.count_length = static_cast<std::size_t>(end - memory.count_text);
    return true;
}

// A line from the memory's pieces (the time held, the count field) with `tail` as the
// count's last two bytes; returns its end.
[[gnu::always_inline]] inline char* store_line_from_pieces(char* out, const JumpMemory& memory, std::uint16_t tail)
{
    char* count = out + memory.time_length;
    std::memcpy(out, &memory.time.text, 8);
    std::memcpy(out + memory.time.length, &memory.places, 8);
    std::memcpy(count, memory.count_text, 16);
    char* end = count + memory.count_length;
    std::memcpy(end - 3, &tail, 2);
    return end;
}

// Both lines of a jump through the memory, filling it where it holds other values than
// the jump's: the first line with the count before, the second with the count after,
// which is the count held for the next jump, and, for a time with a range, the whole
// line for the jumps after. False, with only scratch written, where a value does not
// fit the fixed writers.
template <int Places>
bool write_jump_by_memory(char* out, std::size_t capacity, const LineFormat& line, JumpMemory& memory,
                          double time, std::int32_t before, std::int32_t after, int& length)
{
    if (2 * line.longest_line + SCRATCH > capacity)
        return false;
    int width = line.conversion[1].width;
    if (!(time >= memory.earliest && time <= memory.latest) && !remember_time<Places>(memory, time))
        return false;
    if (before != memory.count && !remember_count(memory, before, width))
        return false;
    char* end = store_line_from_pieces(out, memory, memory.tail);
    std::uint64_t low = static_cast<std::uint64_t>(after - memory.base);
    if (low > 99) {
        if (!remember_count(memory, after, width))
            return false;
    } else {
        memory.count = after;
        memory.tail = memory.pairs[low];
    }
    end = store_line_from_pieces(end, memory, memory.tail);
    *end = '\0';
    length = static_cast<int>(end - out);
    // Only 3 places have a range, and such a line's pieces (a whole part of at most seven
    // digits, its point, the places and a 16-byte count block) fit the memory's line.
    if (memory.earliest <= memory.latest)
        memory.line_length =
            static_cast<std::size_t>(store_line_from_pieces(memory.line, memory, memory.tail) - memory.line);
    memory.time_places = Places;
    return true;
}

// The fixed writer of real sizes, "%f\t %f\n": three reals of 6 places, each written as
// its two words, the places with the literal text after them, so that a jump is eight
// stores. It fills the memory for write_remembered_real_jump, which writes the jumps
// after it whose whole parts are those held.
bool write_real_jump(char* out, std::size_t capacity, const LineFormat& line, JumpMemory& memory, double time,
                     double before, double after, int& length)
{
    // Two lines of at most 8 + 8 + 8 + 7 bytes and a word of scratch.
    if (2 * line.longest_line + SCRATCH > capacity)
        return false;
    RealJumpPieces pieces;
    if (!split_real_jump(time, before, after, pieces))
        return false;
    hold_whole_text(memory.real_time, pieces.time_whole);
    WholeText time_text = memory.real_time;
    hold_whole_text(memory.real_size, pieces.before_whole);
    WholeText before_text = memory.real_size;
    hold_whole_text(memory.real_size, pieces.after_whole);
    WholeText after_text = memory.real_size;
    length = store_real_jump(out, pieces, time_text, before_text, after_text);
    return true;
}

// The fixed writer a split path format fits, if any: the literal text of PATH_MIDDLE and
// PATH_TAIL alone, a time of 3, 6 or 8 places in a field
// no wider than its shortest text (so never padded), and a count in a field WIDE_FIELD to
// LITERAL_BLOCK wide or a real of 6 places likewise never padded.
JumpWriter fixed_jump_writer(const LineFormat& line)
{
    if (line.conversions != 2 || line.conversion[0].kind != ConversionKind::REAL || line.literal_length[0] != 0 ||
        line.literal_length[1] != 2 || std::memcmp(line.literal[1], PATH_MIDDLE, 2) != 0 ||
        line.literal_length[2] != 1 || line.literal[2][0] != PATH_TAIL[0])
        return JumpWriter::GENERAL;
    auto never_padded = [](const FormatConversion& real, int places) {
        return real.kind == ConversionKind::REAL && real.precision == places && real.width <= places + 2;
    };
    const FormatConversion& size = line.conversion[1];
    bool wide_count =
        size.kind == ConversionKind::INTEGER && size.width >= WIDE_FIELD && size.width <= static_cast<int>(LITERAL_BLOCK);
    if (never_padded(line.conversion[0], 3) && wide_count)
        return JumpWriter::PLACES_3_COUNT;
    if (never_padded(line.conversion[0], 8) && wide_count)
        return JumpWriter::PLACES_8_COUNT;
    if (never_padded(line.conversion[0], 6) && never_padded(size, 6))
        return JumpWriter::PLACES_6_REAL;
    return JumpWriter::GENERAL;
}

// Both lines of a jump from their texts: for a value not written in place, or a buffer too
// short.
template <typename Size>
[[gnu::noinline]] int write_jump_from_texts(char* out, std::size_t capacity, const LineFormat& line, double time, Size before,
                          Size after)
{
    const char* head = line.literal[0];
    const char* middle = line.literal[1];
    const char* tail = line.literal[2];
    const std::size_t head_length = line.literal_length[0];
    const std::size_t middle_length = line.literal_length[1];
    const std::size_t tail_length = line.literal_length[2];
    const FormatConversion& time_conversion = line.conversion[0];
    const FormatConversion& size_conversion = line.conversion[1];
    char time_buffer[REAL_TEXT_SIZE];
    char before_buffer[REAL_TEXT_SIZE];
    char after_buffer[REAL_TEXT_SIZE];
    Text time_text = value_text(time_buffer, time, time_conversion);
    Text size_texts[] = {value_text(before_buffer, before, size_conversion),
                         value_text(after_buffer, after, size_conversion)};
    Output output = start_output(out, capacity);
    for (const Text& size : size_texts) {
        put(output, head, head_length);
        put_field(output, time_text, time_conversion.width);
        put(output, middle, middle_length);
        put_field(output, size, size_conversion.width);
        put(output, tail, tail_length);
    }
    if (!finish_output(output, capacity))
        return -1;
    return static_cast<int>(output.length);
}

// Both lines of a jump by the general writers: out of line, so that the fixed writers
// that come first keep their few registers.
template <typename Size>
[[gnu::noinline]] int write_general_jump(char* out, std::size_t capacity, const LineFormat& line, double time,
                                         Size before, Size after)
{
    int length;
    if (write_jump_in_place(out, capacity, line, time, before, after, length))
        return length;
    return write_jump_from_texts(out, capacity, line, time, before, after);
}

} // namespace

const std::array<std::uint32_t, DIGIT_QUAD_COUNT> DIGIT_QUADS = digit_quads('0');
const std::array<std::uint64_t, PLACE_GROUP_COUNT> FIRST_PLACE_GROUPS = place_groups(0);
const std::array<std::uint64_t, PLACE_GROUP_COUNT> SECOND_PLACE_GROUPS = place_groups(3);

// |x| * 10^places is formed in double: 10^places is exact up to 10^22, so the product y
// is the exact X = |x| * 10^places rounded to the nearest double. Below 2^52 the whole
// part w of y, the midpoint m = w + 1/2 and y - m are all exact doubles, and rounding to
// nearest is monotonic: y < m can only come from X < m, and y > m only from X > m, while
// X >= w - 1/2 and X <= w + 3/2 likewise (those are doubles too). So X rounds to w where
// y < m and to w + 1 where y > m, as printf rounds it; only y = m, where X may lie on
// either side or be the tie itself, is handed to the exact route. The nearest whole
// number to y comes from round_to_whole, two additions and a move of bits (converting y
// to an integer and back took longer).
bool round_scaled_by_product(double x, int places, std::uint64_t& rounded)
{
    if (places < 0 || places > MAX_EXACT_PLACES)
        return false;
    double y = std::fabs(x) * REAL_POWERS_OF_TEN[places];
    return y < PRODUCT_LIMIT && round_to_whole(y, rounded); // also inf and nan
}

#ifdef __SIZEOF_INT128__
// The finite x = m * 2^e, m an integer below 2^53, scaled through the integer
// m * 10^places / 2^-e. For places up to 19 that product is below 2^117, so it is exact in
// 128 bits, and it is rounded as printf rounds the exact value: to nearest, a tie to the
// even neighbour.
bool round_scaled_exactly(double x, int places, std::uint64_t& rounded)
{
    using Wide = unsigned __int128;
    if (places < 0 || places > MAX_EXACT_PLACES)
        return false;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased_exponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased_exponent - 1075;
    }
    Wide scaled = static_cast<Wide>(mantissa) * POWERS_OF_TEN[places];
    if (exponent >= 0) {
        if (exponent > 11) // also every inf and nan, whose exponent field is all ones
            return false;
        scaled <<= exponent;
        if ((scaled >> 64) != 0)
            return false;
        rounded = static_cast<std::uint64_t>(scaled);
        return true;
    }
    if (-exponent >= 118) {
        rounded = 0; // below half a unit of the last digit
        return true;
    }
    int shift = -exponent;
    Wide whole = scaled >> shift;
    Wide rest = scaled - (whole << shift);
    Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0))
        ++whole;
    if ((whole >> 64) != 0)
        return false;
    rounded = static_cast<std::uint64_t>(whole);
    return true;
}
#else
bool round_scaled_exactly(double, int, std::uint64_t&)
{
    return false;
}
#endif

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

void forget_jumps(JumpMemory& memory)
{
    memory.time = WholeText{NO_WHOLE, 0, 0};
    memory.places = 0;
    memory.time_length = 0;
    memory.earliest = std::numeric_limits<double>::infinity();
    memory.latest = -std::numeric_limits<double>::infinity();
    memory.count = NO_COUNT;
    memory.base = 0;
    memory.pairs = PADDED_TAILS.data();
    memory.tail = 0;
    std::memset(memory.count_text, 0, sizeof memory.count_text);
    memory.count_length = 0;
    std::memset(memory.line, 0, sizeof memory.line);
    memory.line_length = 0;
    memory.time_places = 0;
    memory.real_time = WholeText{NO_WHOLE, 0, 0};
    memory.real_size = WholeText{NO_WHOLE, 0, 0};
}

int write_fixed_jump_lines(char* out, std::size_t capacity, const LineFormat& line, JumpMemory& memory,
                           double time, std::int32_t before, std::int32_t after)
{
    int length;
    bool remembered = line.conversion[1].width <= REMEMBERED_FIELD;
    if (line.jump_writer == JumpWriter::PLACES_3_COUNT &&
        (remembered ? write_jump_by_memory<3>(out, capacity, line, memory, time, before, after, length)
                    : write_fixed_jump<3>(out, capacity, line, time, before, after, length)))
        return length;
    if (line.jump_writer == JumpWriter::PLACES_8_COUNT &&
        (remembered ? write_jump_by_memory<8>(out, capacity, line, memory, time, before, after, length)
                    : write_fixed_jump<8>(out, capacity, line, time, before, after, length)))
        return length;
    return -1;
}

int write_fixed_jump_lines(char* out, std::size_t capacity, const LineFormat& line, JumpMemory& memory,
                           double time, double before, double after)
{
    int length;
    if (line.jump_writer == JumpWriter::PLACES_6_REAL &&
        write_real_jump(out, capacity, line, memory, time, before, after, length))
        return length;
    return -1;
}

int write_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, std::int32_t before,
                     std::int32_t after)
{
    int length;
    if ((line.jump_writer == JumpWriter::PLACES_3_COUNT &&
         write_fixed_jump<3>(out, capacity, line, time, before, after, length)) ||
        (line.jump_writer == JumpWriter::PLACES_8_COUNT &&
         write_fixed_jump<8>(out, capacity, line, time, before, after, length)))
        return length;
    return write_general_jump(out, capacity, line, time, before, after);
}

int write_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, double before,
                     double after)
{
    JumpMemory unused;
    forget_jumps(unused);
    int length = write_fixed_jump_lines(out, capacity, line, unused, time, before, after);
    return length >= 0 ? length : write_general_jump(out, capacity, line, time, before, after);
}

bool read_line_format(const char* format, LineFormat& line)
{
    const char* p = format;
    line.conversions = 0;
    line.longest_line = 0;
    line.jump_writer = JumpWriter::GENERAL;
    for (;;) {
        const char* literal = p;
        p = literal_end(p);
        line.literal[line.conversions] = literal;
        line.literal_length[line.conversions] = static_cast<std::size_t>(p - literal);
        line.longest_line += line.literal_length[line.conversions];
        char* block = line.literal_block[line.conversions];
        std::memset(block, 0, LITERAL_BLOCK);
        std::memcpy(block, literal, std::min(line.literal_length[line.conversions], LITERAL_BLOCK));
        if (*p == '\0') {
            line.jump_writer = fixed_jump_writer(line);
            return true;
        }
        ++p;
        if (*p == '%' || line.conversions == LINE_CONVERSIONS ||
            !read_conversion(p, line.conversion[line.conversions]))
            return false;
        line.longest_line += longest_field(line.conversion[line.conversions]);
        ++line.conversions;
    }
}

int write_line(char* out, std::size_t capacity, const LineFormat& line, std::va_list args)
{
    Argument arguments[LINE_CONVERSIONS];
    for (int i = 0; i < line.conversions; ++i) {
        if (line.conversion[i].kind == ConversionKind::INTEGER)
            arguments[i].integer = va_arg(args, int);
        else
            arguments[i].real = va_arg(args, double);
    }
    int length;
    if (write_line_in_place(out, capacity, line, arguments, length))
        return length;
    return write_line_from_texts(out, capacity, line, arguments);
}

std::size_t write_sample_item(char* out, std::int32_t sample, std::int32_t size)
{
    char buffer[REAL_TEXT_SIZE];
    char* end = write_field(out, number_text(buffer, integer_number(sample)), 8);
    *end++ = ':';
    end = write_field(end, number_text(buffer, integer_number(size)), 7);
    return static_cast<std::size_t>(end - out);
}
