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

#include <cstdarg>
#include <cstddef>
#include <cstdint>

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

// format_text on the arguments that follow the format.
int format_to(char* out, std::size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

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

// write_jump_lines by the line's fixed writer alone: -1, with only scratch written, where
// the line has none (its jump_writer is GENERAL) or a value does not fit it, which leaves
// the jump to write_jump_lines. Its lines always fit a capacity of twice the line's
// longest_line and 32 bytes more, and it declines a smaller one.
int write_fixed_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time,
                           std::int32_t before, std::int32_t after);
int write_fixed_jump_lines(char* out, std::size_t capacity, const LineFormat& line, double time, double before,
                           double after);

// The console item of one sample of a many-sample run, "%8d:%7d" of the sample's number
// and the size it recorded: there is one per sample, so the format is not read each time.
// Writes the same bytes as std::snprintf into SAMPLE_ITEM_SIZE bytes, without a
// terminating zero, and returns their count.
constexpr std::size_t SAMPLE_ITEM_SIZE = 24;
std::size_t write_sample_item(char* out, std::int32_t sample, std::int32_t size);
