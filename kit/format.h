#pragma once
// The number formatting of every result line. Path files and averages are millions of
// lines of a few fixed formats ("%5.3f\t %10d\n", "%10.8f\t %10d\n", "%f\t %f\n"), and
// printf's general machinery would take most of a path program's time. These functions
// write exactly the bytes std::vsnprintf writes and return what it returns, so a file's
// contents cannot tell which one wrote them; they only get there faster.
//
// Handled directly: literal text, "%%", "%d" and "%i" of an int, "%f" and "%lf" of a
// double, each with an optional width and (for reals) an optional precision, without
// flags. Infinities and NaNs keep printf's own spelling and padding. Everything else
// ("%g", "%s", "%c", "%e", flags, "*" widths, length modifiers) is handed to std::vsnprintf
// as a whole, so every format stays valid, merely slower.
//
// Like std::vsnprintf, at most capacity - 1 bytes are stored, followed by a terminating
// zero when capacity is not 0, and the return value is the length the whole text has,
// whether it fitted or not (negative on an error of std::vsnprintf's own).

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

int format_text(char* out, std::size_t capacity, const char* format, std::va_list args);

// A real with p digits after the point is the integer |x| * 10^p rounded as printf rounds
// the exact value: to nearest, a tie to the even integer. Two routes find it, with the same
// answer wherever both give one; each returns false where it gives none.
//
// By product: |x| * 10^p formed in double, taken where that product is provably on the
// same side of every midpoint as the exact one: it declines products that are a midpoint
// themselves (exact ties among them), products of 2^52 or more, inf and nan. This is the
// route of nearly every time and size a run writes.
bool round_scaled_by_product(double x, int places, std::uint64_t& rounded);
// Exactly: in 128-bit integer arithmetic, for p up to 19; it declines only where the
// rounded integer needs more than 64 bits, and inf and nan.
bool round_scaled_exactly(double x, int places, std::uint64_t& rounded);

// A line format split once into its literal pieces and its conversions, for a file that
// writes many lines with one format ("%10.8f\t %10d\n", "%f\n", ...): the format is read
// when the file first uses it, not at every line.
enum class ConversionKind { INTEGER, REAL };

struct FormatConversion {
    ConversionKind kind;
    int width;
    int precision; // digits after the point of a real
};

// The jump writers fixed to one path format: "%5.3f\t %10d\n" (and any time of 1 to 8
// places that never needs padding with a count in a field 10 to 16 wide), likewise with 8
// places ("%10.8lf\t %10d\n"), and "%f\t %f\n" (6 places, no padding, real sizes).
enum class JumpWriter { GENERAL, PLACES_3_COUNT, PLACES_8_COUNT, PLACES_6_REAL };

constexpr int LINE_CONVERSIONS = 4;
constexpr std::size_t LITERAL_BLOCK = 16;

struct LineFormat {
    int conversions;
    // literal[i] comes before conversion[i]; literal[conversions] ends the line.
    const char* literal[LINE_CONVERSIONS + 1];
    std::size_t literal_length[LINE_CONVERSIONS + 1];
    // The first LITERAL_BLOCK bytes of each literal, zeros after its end, copied as one block.
    char literal_block[LINE_CONVERSIONS + 1][LITERAL_BLOCK];
    std::size_t longest_line; // the most a line written in place can take
    FormatConversion conversion[LINE_CONVERSIONS];
    // The path formats in use have writers of their own, fixed to their widths and places;
    // which one (if any) writes this format's jumps is chosen when it is split.
    JumpWriter jump_writer;
};

// Splits a format into those pieces; false for a format that holds a "%%", more than
// LINE_CONVERSIONS conversions, or a conversion that format_text hands to std::vsnprintf.
bool read_line_format(const char* format, LineFormat& line);

// format_text for a format split by read_line_format, on the arguments the format takes:
// the same bytes and return value. Unlike format_text, the line writers (write_line, the
// jump writers) may use the bytes after the terminating zero, up to the capacity, as
// scratch: a line written in place stores whole blocks past its pieces.
int write_line(char* out, std::size_t capacity, const LineFormat& line, std::va_list args);

// A path writes millions of jumps with one format, which its file splits once. A split
// format has the shape of a path line when it holds two conversions, the time (a real)
// and the size (a real when real_sizes); a file writes the jumps of any other shape a
// line at a time.
// Inline, as the file asks it at every jump.
inline bool is_jump_format(const LineFormat& line, bool real_sizes)
{
    ConversionKind size_kind = real_sizes ? ConversionKind::REAL : ConversionKind::INTEGER;
    return line.conversions == 2 && line.conversion[0].kind == ConversionKind::REAL &&
           line.conversion[1].kind == size_kind;
}

// The two lines of one jump of a path, both at its time, for a format split by
// read_line_format that has the shape of a path line: the line for the size before the
// jump followed by the line for the size after it, the time formatted once for both.
// Bytes and return value are those of std::snprintf on the format written twice, with the
// arguments time, before, time, after; the bytes after the terminating zero are scratch
// as for write_line.
int write_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, std::int32_t before,
                     std::int32_t after);
int write_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, double before,
                     double after);

// The digit tables of the fixed writers, for the writers inline here: the four digits of
// every number below 10^4 with its leading zeros, and the three of every number below
// 1000 as bytes 0 to 2 of a word and as bytes 3 to 5.
constexpr std::size_t DIGIT_QUAD_COUNT = 10000;
constexpr std::size_t PLACE_GROUP_COUNT = 1000;
extern const std::array<std::uint32_t, DIGIT_QUAD_COUNT> DIGIT_QUADS;
extern const std::array<std::uint64_t, PLACE_GROUP_COUNT> FIRST_PLACE_GROUPS;
extern const std::array<std::uint64_t, PLACE_GROUP_COUNT> SECOND_PLACE_GROUPS;

// The literal text of the path formats in use: nothing before the time, a tab and a
// space between the fields, the end of the line.
constexpr char PATH_MIDDLE[] = "\t ";
constexpr char PATH_TAIL[] = "\n";
// The same as the last two bytes of a word of six places, the text after a time and
// after a real size.
constexpr std::uint64_t PATH_MIDDLE_AFTER_PLACES =
    static_cast<std::uint64_t>(static_cast<unsigned char>(PATH_MIDDLE[0]) |
                               static_cast<unsigned char>(PATH_MIDDLE[1]) << 8);
constexpr std::uint64_t PATH_TAIL_AFTER_PLACES = static_cast<unsigned char>(PATH_TAIL[0]);

// Whole parts below 10^7, whose digits and point fit one word.
constexpr std::uint64_t WORD_WHOLE_LIMIT = 10000000;

// y (0 <= y < 2^52) rounded to the nearest whole number: y + 2^52 is rounded to one, as
// the doubles there are the whole numbers, and its bits less those of 2^52 are that
// number (2^53 included). False where y is a midpoint, a half from that number (the
// difference is exact: within a half of y, or y itself below one half).
[[gnu::always_inline]] inline bool round_to_whole(double y, std::uint64_t& rounded)
{
    constexpr double two_to_52 = 0x1p52;
    double shifted = y + two_to_52;
    if (std::fabs(y - (shifted - two_to_52)) == 0.5)
        return false;
    std::uint64_t bits;
    std::uint64_t limit_bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    std::memcpy(&limit_bits, &two_to_52, sizeof limit_bits);
    rounded = bits - limit_bits;
    return true;
}

// A value's rounding at Places (3, 6 or 8) places, where it is positive, the product
// route rounds it and its whole part is below WORD_WHOLE_LIMIT: the rounded value, its
// whole part, and its places as the first bytes of a word (at 6 places the last two
// bytes are `after`, the literal text that follows them). False where it does not fit.
// This is round_scaled_by_product, whose proof it shares, inline and with its checks
// folded into one: a product below 10^(7 + Places) - 1 is also below 2^52 and its
// rounding's whole part below WORD_WHOLE_LIMIT.
template <int Places>
[[gnu::always_inline]] inline bool split_places(double x, std::uint64_t after, std::uint64_t& rounded,
                                                std::uint64_t& whole, std::uint64_t& places)
{
    static_assert(Places == 3 || Places == 6 || Places == 8, "the places of the fixed writers");
    constexpr std::uint64_t unit = Places == 3 ? 1000 : Places == 6 ? 1000000 : 100000000;
    constexpr double real_unit = static_cast<double>(unit);
    constexpr double limit = static_cast<double>(WORD_WHOLE_LIMIT * unit) - 1.0;
    static_assert(limit < 0x1p52, "the product route's range");
    double y = x * real_unit;
    // Zeros (+0 is left to the other writers with -0) and negative values, nan and values
    // too large fail the one test.
    if (!(y > 0.0 && y < limit) || !round_to_whole(y, rounded))
        return false;
    whole = rounded / unit;
    // Below 10^8, the places divide in 32 bits.
    std::uint32_t fraction = static_cast<std::uint32_t>(rounded - whole * unit);
    if constexpr (Places == 3) {
        places = FIRST_PLACE_GROUPS[fraction];
    } else if constexpr (Places == 6) {
        std::uint32_t high = fraction / 1000u;
        places = FIRST_PLACE_GROUPS[high] | SECOND_PLACE_GROUPS[fraction - high * 1000u] | after << 48;
    } else {
        std::uint32_t high = fraction / 10000u;
        places = DIGIT_QUADS[high] | static_cast<std::uint64_t>(DIGIT_QUADS[fraction - high * 10000u]) << 32;
    }
    return true;
}

// A whole part (NO_WHOLE when none) and its text: up to seven digits and the point,
// in the bytes of one word from the first on, and their count.
struct WholeText {
    std::uint64_t whole;
    std::uint64_t text;
    std::size_t length;
};

// What a path file keeps of the last line it wrote with a fixed writer of counts, so that
// the next jump is written from it. A jump starts at the count the last one ended with,
// which usually moves by a few (its field's last two digits alone change), and at 3
// places hundreds of jumps in a row share the text of their time. Each piece is kept
// beside the value it was made from and used only for that same value, so a jump of any
// other values is merely written the longer way.
struct JumpMemory {
    // The time's whole part and its text, the places of the rounded time as one word, and
    // the bytes of the time's text.
    WholeText time;
    std::uint64_t places;
    std::size_t time_length;
    // The times whose text is the one held, [earliest, latest]: worked out at 3 places,
    // where many jumps share it, and empty (earliest > latest) otherwise.
    double earliest;
    double latest;
    // The count whose field is held (NO_COUNT when none). Its last two bytes are `tail`,
    // taken from `pairs` at the count less `base`: the counts from base to base + 99 differ
    // from it in those bytes alone (base 0 with pairs padded by a space below 10, or a
    // multiple of 100 from 100 on with pairs of digits).
    std::int64_t count;
    std::int64_t base;
    const std::uint16_t* pairs;
    std::uint16_t tail;
    // The literal text before the field, the field and the end of the line, then
    // scratch. Its last two digits are those of the count it was made for: every line
    // stores the tail over them.
    char count_text[32];
    std::size_t count_length;
    // The whole line of the time held and the count field, where the time has a range
    // (its last two digits stored over likewise), and its length.
    alignas(16) char line[32];
    std::size_t line_length;
    // The places of the writer that filled the memory (3 or 8; 0 when none).
    int time_places;
    // For a path of real sizes, the whole parts last written of its time and of its sizes,
    // each with its digits and the point as one word.
    WholeText real_time;
    WholeText real_size;
};

constexpr std::uint64_t NO_WHOLE = UINT64_MAX;
constexpr std::int64_t NO_COUNT = INT64_MIN;
// The most a jump written from the memory stores: two lines of a whole part of seven
// digits and its point, eight places and a count block, and a block of scratch. (Two
// lines of real sizes, four words each less the scratch byte after the first, store
// less.)
constexpr std::size_t JUMP_MEMORY_ROOM = 2 * (8 + 8 + 16) + 16;

// Nothing held: every jump is written the longer way until the memory is filled.
void forget_jumps(JumpMemory& memory);

// The usual jump of a path of counts, from the memory alone: its first count the one
// held, its second within a hundred of it so that only the last two bytes change, and
// its time either within the range held (3 places: the memory holds the whole line) or
// (8 places) rounded here to a whole part the same as the last one's. Returns the
// length of the two lines, or -1 (nothing written) for a jump that must take
// write_fixed_jump_lines. Needs JUMP_MEMORY_ROOM bytes of room, which path files always
// give it.
[[gnu::always_inline]] inline int write_remembered_jump(char* out, JumpMemory& memory, double time,
                                                        std::int32_t before, std::int32_t after)
{
    if (before != memory.count)
        return -1;
    std::uint64_t low = static_cast<std::uint64_t>(after - memory.base);
    if (low > 99)
        return -1;
    // Read into locals first: the stores into the lines could otherwise alias the memory.
    std::uint16_t first_tail = memory.tail;
    std::uint16_t second_tail = memory.pairs[low];
    std::size_t length;
    if (time >= memory.earliest && time <= memory.latest) {
        std::uint64_t text[4];
        std::memcpy(text, memory.line, sizeof text);
        length = memory.line_length;
        std::memcpy(out, text, sizeof text);
        std::memcpy(out + length, text, sizeof text);
    } else if (memory.time_places == 8) {
        std::uint64_t rounded;
        std::uint64_t whole;
        std::uint64_t places;
        if (!split_places<8>(time, 0, rounded, whole, places) || whole != memory.time.whole)
            return -1;
        std::uint64_t whole_text = memory.time.text;
        std::size_t whole_length = memory.time.length;
        std::uint64_t count_text[2];
        std::memcpy(count_text, memory.count_text, sizeof count_text);
        length = whole_length + 8 + memory.count_length;
        for (char* line : {out, out + length}) {
            std::memcpy(line, &whole_text, 8);
            std::memcpy(line + whole_length, &places, 8);
            std::memcpy(line + whole_length + 8, count_text, sizeof count_text);
        }
    } else {
        return -1;
    }
    std::memcpy(out + length - 3, &first_tail, 2);
    std::memcpy(out + 2 * length - 3, &second_tail, 2);
    out[2 * length] = '\0';
    memory.count = after;
    memory.tail = second_tail;
    return static_cast<int>(2 * length);
}

// One line of a path of real sizes: the time's two words, its whole part's text and its
// places with the text after them, then the size's likewise; returns the line's end.
[[gnu::always_inline]] inline char* store_real_line(char* out, const WholeText& time_whole, std::uint64_t time_places,
                                                    const WholeText& size_whole, std::uint64_t size_places)
{
    std::memcpy(out, &time_whole.text, 8);
    out += time_whole.length;
    std::memcpy(out, &time_places, 8);
    out += 8;
    std::memcpy(out, &size_whole.text, 8);
    out += size_whole.length;
    std::memcpy(out, &size_places, 8);
    return out + 7;
}

// A jump of real sizes ("%f\t %f\n") split for the writers of real sizes: its time and its
// two sizes each rounded at 6 places, as the whole part and the word of places with the
// literal text after them.
struct RealJumpPieces {
    std::uint64_t time_whole;
    std::uint64_t time_places;
    std::uint64_t before_whole;
    std::uint64_t before_places;
    std::uint64_t after_whole;
    std::uint64_t after_places;
};

// The pieces of a jump of real sizes; false where a value does not fit split_places.
[[gnu::always_inline]] inline bool split_real_jump(double time, double before, double after,
                                                   RealJumpPieces& pieces)
{
    std::uint64_t rounded;
    std::uint64_t time_whole;
    std::uint64_t time_places;
    std::uint64_t before_whole;
    std::uint64_t before_places;
    std::uint64_t after_whole;
    std::uint64_t after_places;
    if (!split_places<6>(time, PATH_MIDDLE_AFTER_PLACES, rounded, time_whole, time_places) ||
        !split_places<6>(before, PATH_TAIL_AFTER_PLACES, rounded, before_whole, before_places) ||
        !split_places<6>(after, PATH_TAIL_AFTER_PLACES, rounded, after_whole, after_places))
        return false;
    pieces = RealJumpPieces{time_whole, time_places, before_whole, before_places, after_whole, after_places};
    return true;
}

// Both lines of a jump of real sizes from its pieces and the texts of its whole parts,
// with the terminating zero; returns their length.
[[gnu::always_inline]] inline int store_real_jump(char* out, const RealJumpPieces& pieces, const WholeText& time_text,
                                                  const WholeText& before_text, const WholeText& after_text)
{
    char* end = store_real_line(out, time_text, pieces.time_places, before_text, pieces.before_places);
    end = store_real_line(end, time_text, pieces.time_places, after_text, pieces.after_places);
    *end = '\0';
    return static_cast<int>(end - out);
}

// The usual jump of a path of real sizes, from the memory alone: its time, and both its
// sizes, rounded here at 6 places, to the whole parts held (the time's, and one for both
// sizes). Returns the length of the two lines, or -1 (only scratch written) for a jump
// that must take write_fixed_jump_lines, which fills the memory. Needs JUMP_MEMORY_ROOM
// bytes of room, which path files always give it.
[[gnu::always_inline]] inline int write_remembered_real_jump(char* out, JumpMemory& memory, double time,
                                                             double before, double after)
{
    RealJumpPieces pieces;
    if (!split_real_jump(time, before, after, pieces))
        return -1;
    // Read into locals first: the stores into the lines could otherwise alias the memory.
    WholeText time_text = memory.real_time;
    WholeText size_text = memory.real_size;
    if (pieces.time_whole != time_text.whole || pieces.before_whole != size_text.whole ||
        pieces.after_whole != size_text.whole)
        return -1;
    return store_real_jump(out, pieces, time_text, size_text, size_text);
}

// write_jump_lines by the line's fixed writer alone: -1, with only scratch written, where
// the line has none (its jump_writer is GENERAL) or a value does not fit it, which leaves
// the jump to write_jump_lines. Its lines always fit a capacity of twice the line's
// longest_line and 32 bytes more, and it declines a smaller one. The writers of counts
// in fields up to 13 wide write from the memory and fill it for the jumps after; the
// memory must have been forgotten when the line was split.
int write_fixed_jump_lines(char* out, std::size_t capacity, const LineFormat& line, JumpMemory& memory,
                           double time, std::int32_t before, std::int32_t after);
int write_fixed_jump_lines(char* out, std::size_t capacity, const LineFormat& line, JumpMemory& memory,
                           double time, double before, double after);

// The console item of one sample of a many-sample run, "%8d:%7d" of the sample's number
// and the size it recorded: there is one per sample, so the format is not read each time.
// Writes the same bytes as std::snprintf into SAMPLE_ITEM_SIZE bytes, without a
// terminating zero, and returns their count.
constexpr std::size_t SAMPLE_ITEM_SIZE = 24;
std::size_t write_sample_item(char* out, std::int32_t sample, std::int32_t size);
