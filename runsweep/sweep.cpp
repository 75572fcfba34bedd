/*
 * Turns a plan's text into the list of runs, each run a list of answer texts. The program's
 * description first gives the items it reads, in order; every plan line is then split into items,
 * each item expanded to its values for the answer at the same position, and the values multiplied
 * out. A refusal travels upwards as a string, empty when all is well, and the first one ends the
 * expansion. Values stay text throughout, and ranges are computed in exact decimals, so no binary
 * rounding reaches a run. The functions at the end name runs and quote text for the shell.
 */
#include "sweep.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "description.h"
#include "random.h"

using namespace suite;

namespace {

// Strips spaces only, not tabs, and gives an empty string for text that is all spaces.
std::string trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<AnswerItem> answers_from_description(const std::string& description)
{
    ProgramDescription program;
    if (read_description(description, "--describe", program).status != 0)
        return {};
    return answer_items(program);
}

std::vector<AnswerItem> answer_items(const ProgramDescription& program)
{
    std::vector<AnswerItem> answers;
    for (const AnswerDescription& answer : program.answers) {
        if (answer.kind != AnswerKind::law) {
            ItemKind kind = answer.kind == AnswerKind::integer ? ItemKind::integer : ItemKind::real;
            answers.push_back({runs_column(answer), kind, false, answer.key == "S"});
            continue;
        }
        // A law is one item per probability in a plan.
        for (std::size_t i = 0; i < answer.items.size(); ++i)
            answers.push_back({runs_column(answer, static_cast<int>(i)), ItemKind::real, false, false});
    }
    // Set after the loop because a law adds several items and only the very last one counts;
    // spread_values refuses {spread N} on an item without this mark.
    answers.back().seed = true;
    return answers;
}

namespace {

// ---- numbers and ranges as written ----

// A decimal number written with at most 18 digits: mantissa * 10^-scale, scale >= 0.
struct Decimal {
    // 0.25 is held as mantissa 25, scale 2; the sign is the mantissa's.
    std::int64_t mantissa;
    int scale;
};

// Eighteen nines still fit in 64 bits, so read_decimal can gather the digits and negate them
// without overflow.
constexpr int MAX_DIGITS = 18;
constexpr int MAX_SCALE = 18;

bool is_digits(const std::string& text, std::size_t from, std::size_t to)
{
    // An empty stretch is no number, which is what turns away "", a lone sign and an exponent
    // without digits.
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// An integer: an optional sign and decimal digits.
bool is_integer_text(const std::string& text)
{
    std::size_t from = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    return is_digits(text, from, text.size());
}

// A real: an optional sign, digits with an optional decimal point (digits on at least
// one side), an optional exponent. No "inf", "nan" or hexadecimal: a sweep is over
// finite values written in decimal.
bool is_real_text(const std::string& text)
{
    std::size_t from = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    std::size_t exponent = text.find_first_of("eE");
    std::size_t end = exponent == std::string::npos ? text.size() : exponent;
    std::size_t point = text.find('.', from);
    bool mantissa = false;
    // A point behind the exponent is not the mantissa's: in "1e2.5" the mantissa is "1", and the
    // digit check on the exponent then refuses "2.5".
    if (point == std::string::npos || point >= end) {
        mantissa = is_digits(text, from, end);
    } else {
        bool left = point == from || is_digits(text, from, point);
        bool right = point + 1 == end || is_digits(text, point + 1, end);
        // One side of the point may be empty, as in "5." or ".5"; the length test refuses the
        // point alone.
        mantissa = left && right && end - from > 1;
    }
    if (!mantissa)
        return false;
    if (exponent == std::string::npos)
        return true;
    std::size_t e = exponent + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-'))
        ++e;
    return is_digits(text, e, text.size());
}

bool times_ten(std::int64_t& value, int times)
{
    for (int k = 0; k < times; ++k) {
        // Tested before multiplying, since signed overflow is undefined. On failure the value may
        // already be partly scaled, so callers must give it up.
        if (value > std::numeric_limits<std::int64_t>::max() / 10 || value < std::numeric_limits<std::int64_t>::min() / 10)
            return false;
        value *= 10;
    }
    return true;
}

// The exact decimal value of a real as written, or false when it needs more digits.
bool read_decimal(const std::string& text, Decimal& decimal)
{
    // Expects text that is_real_text has accepted, as characters other than digits and the point
    // are skipped. "1.50e-1" gives digits 150 with scale 2, the exponent makes the scale 3, and
    // dropping the trailing zero leaves 15 with scale 2, that is 0.15.
    std::size_t exponent_at = text.find_first_of("eE");
    std::string digits_part = text.substr(0, exponent_at);
    long exponent = 0;
    if (exponent_at != std::string::npos) {
        const char* from = text.c_str() + exponent_at + 1;
        // std::from_chars takes a minus sign but not a plus.
        if (*from == '+')
            ++from;
        auto [end, error] = std::from_chars(from, text.c_str() + text.size(), exponent);
        if (error != std::errc() || exponent > 100 || exponent < -100)
            return false;
    }
    bool negative = !digits_part.empty() && digits_part[0] == '-';
    std::int64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    bool after_point = false;
    for (char c : digits_part) {
        if (c == '.') {
            after_point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            continue;
        // Leading zeros do not use up the digit limit: 0.001 counts one digit, though its scale is
        // 3.
        if (mantissa != 0 || c != '0')
            ++digits;
        if (digits > MAX_DIGITS)
            return false;
        mantissa = mantissa * 10 + (c - '0');
        if (after_point)
            ++scale;
    }
    long total_scale = scale - exponent;
    // A negative scale means zeros to add before the point: "2e3" has scale -3 and becomes 2000
    // with scale 0.
    if (total_scale < 0) {
        if (!times_ten(mantissa, static_cast<int>(-total_scale)))
            return false;
        total_scale = 0;
    }
    // Trailing zeros after the point carry no value.
    while (total_scale > 0 && mantissa % 10 == 0 && mantissa != 0) {
        mantissa /= 10;
        --total_scale;
    }
    // Without this, a zero such as "0e-50" would be refused for its scale.
    if (mantissa == 0)
        total_scale = 0;
    if (total_scale > MAX_SCALE)
        return false;
    decimal = {negative ? -mantissa : mantissa, static_cast<int>(total_scale)};
    return true;
}

// The fewest digits: no trailing zeros after the point, no point for an integer.
std::string decimal_text(std::int64_t mantissa, int scale)
{
    // Zero loses its whole scale here and comes out as "0".
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    bool negative = mantissa < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit value,
    // which has no positive counterpart.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(mantissa)
                                            : static_cast<unsigned long long>(mantissa);
    std::string digits = std::to_string(magnitude);
    // Pads so that a digit stands before the point: mantissa -5 with scale 2 becomes "005", then
    // "0.05", then "-0.05".
    if (scale > 0) {
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<std::size_t>(scale - static_cast<int>(digits.size()) + 1), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
    }
    return negative ? "-" + digits : digits;
}

// The values of {start:end:step}, start + k*step in exact decimal arithmetic, the end
// included when it is hit exactly.
std::string decimal_range(const std::string& start_text, const std::string& end_text, const std::string& step_text,
                          std::int64_t limit, std::vector<std::string>& values)
{
    Decimal start{}, end{}, step{};
    if (!is_real_text(start_text) || !is_real_text(end_text) || !is_real_text(step_text))
        return "a range's start, end and step must be numbers";
    if (!read_decimal(start_text, start) || !read_decimal(end_text, end) || !read_decimal(step_text, step))
        return "a range's numbers may have at most 18 digits";
    // All three numbers are brought to the finest scale so that the range can be stepped in
    // integers: {0:1:0.25} becomes 0, 100 and 25 at scale 2.
    int scale = std::max({start.scale, end.scale, step.scale});
    if (!times_ten(start.mantissa, scale - start.scale) || !times_ten(end.mantissa, scale - end.scale) ||
        !times_ten(step.mantissa, scale - step.scale))
        return "a range's numbers may have at most 18 digits";
    if (step.mantissa == 0)
        return "a range's step must not be 0";
    // The difference of two 64-bit numbers may need 65 bits, hence the wider type.
    __int128 span = static_cast<__int128>(end.mantissa) - start.mantissa;
    if ((span > 0 && step.mantissa < 0) || (span < 0 && step.mantissa > 0))
        return "a range's step has the wrong sign: it goes away from the end";
    // Span and step agree in sign here, so the division rounds down to the last value not past the
    // end: {0:1:0.3} is 10 / 3 + 1 = 4 values, ending at 0.9. Equal start and end give one value.
    __int128 count = span / step.mantissa + 1;
    // Checked before any value is formed, so a huge range costs no memory.
    if (count > limit)
        return "a range of more than " + std::to_string(limit) + " values";
    for (__int128 k = 0; k < count; ++k) {
        // Each value lies between start and end, so it fits in 64 bits again.
        __int128 value = start.mantissa + k * step.mantissa;
        values.push_back(decimal_text(static_cast<std::int64_t>(value), scale));
    }
    return "";
}

std::string integer_range(const std::string& first_text, const std::string& last_text, std::int64_t limit,
                          std::vector<std::string>& values)
{
    long long first = 0;
    long long last = 0;
    if (!is_integer_text(first_text) || !is_integer_text(last_text))
        return "an integer range {a..b} needs two integers";
    auto read = [](const std::string& text, long long& value) {
        const char* from = text.c_str() + (text[0] == '+' ? 1 : 0);
        return std::from_chars(from, text.c_str() + text.size(), value).ec == std::errc();
    };
    // Testing the low side of one end and the high side of the other is enough, because the order
    // check below rules out the remaining cases. The subtraction after it then cannot overflow.
    if (!read(first_text, first) || !read(last_text, last) || first < INT32_MIN || last > INT32_MAX)
        return "an integer range must stay within 32-bit integers";
    if (last < first)
        return "an empty range: its end is below its start";
    if (last - first + 1 > limit)
        return "a range of more than " + std::to_string(limit) + " values";
    for (long long v = first; v <= last; ++v)
        values.push_back(std::to_string(v));
    return "";
}

// Whether a value, as it will be handed to the program, suits the answer.
std::string check_value(const std::string& value, const AnswerItem& answer)
{
    // A real is checked for its form alone. The text "not a number" is also compared by
    // expand_item and braced_values, which replace it with a fuller message, so it must change in
    // all of these places together.
    if (answer.kind == ItemKind::real)
        return is_real_text(value) ? "" : "not a number";
    // An integer must be written as one: "2.0" and "1e3" are refused here, although their values
    // are whole.
    if (!is_integer_text(value))
        return is_real_text(value) ? "a non-integer where the program reads an integer (" + answer.column + ")"
                                   : "not a number";
    long long v = 0;
    const char* from = value.c_str() + (value[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(from, value.c_str() + value.size(), v);
    if (error != std::errc() || v < INT32_MIN || v > INT32_MAX)
        return "an integer beyond 32 bits (" + answer.column + ")";
    return "";
}

} // namespace

namespace {

// The seeds of {spread N}: the first N of the kit's family.
std::string spread_values(const std::string& count_text, const AnswerItem& answer, std::int64_t limit,
                          std::vector<std::string>& values)
{
    if (!answer.seed)
        return "{spread N} stands for seeds, and only the last answer is the seed";
    if (!is_digits(count_text, 0, count_text.size()))
        return "{spread N} needs a count N";
    // The length is tested first, so std::stoll never sees more than nine digits and the later
    // cast to 32 bits keeps the value.
    if (count_text.size() > 9 || std::stoll(count_text) > limit)
        return "{spread N} of more than " + std::to_string(limit) + " seeds";
    if (std::stoll(count_text) == 0)
        return "an empty spread: {spread 0}";
    for (std::int64_t i = 1; i <= std::stoll(count_text); ++i)
        values.push_back(std::to_string(spread_seed(static_cast<std::int32_t>(i))));
    return "";
}

// The values of a list {a,b,c}, as written.
std::string list_values(const std::string& inside, std::int64_t limit, std::vector<std::string>& values)
{
    if (inside.empty())
        return "an empty list";
    // The loop also runs when `from` equals the size, so "1,2," yields a third, empty value, which
    // check_value then refuses instead of the comma being passed over.
    for (std::size_t from = 0; from <= inside.size();) {
        std::size_t comma = inside.find(',', from);
        if (comma == std::string::npos)
            comma = inside.size();
        values.push_back(inside.substr(from, comma - from));
        from = comma + 1;
    }
    if (static_cast<std::int64_t>(values.size()) > limit)
        return "a list of more than " + std::to_string(limit) + " values";
    return "";
}

// The values inside the braces of a list or range, each then checked for the answer.
std::string braced_values(const std::string& inside, const AnswerItem& answer, std::int64_t limit,
                          std::vector<std::string>& values)
{
    std::size_t colon = inside.find(':');
    std::size_t dots = inside.find("..");
    std::string refusal;
    // A colon decides before "..", and there must be exactly two of them.
    if (colon != std::string::npos) {
        std::size_t second = inside.find(':', colon + 1);
        if (second == std::string::npos || inside.find(':', second + 1) != std::string::npos)
            return "a range is written {start:end:step}";
        refusal = decimal_range(inside.substr(0, colon), inside.substr(colon + 1, second - colon - 1),
                                inside.substr(second + 1), limit, values);
    } else if (dots != std::string::npos) {
        refusal = integer_range(inside.substr(0, dots), inside.substr(dots + 2), limit, values);
    } else {
        refusal = list_values(inside, limit, values);
    }
    // Checked after expansion, so a range is judged by what it yields: for an integer answer
    // {1:5:2} passes as 1, 3, 5, while {1:2:0.5} is refused at 1.5.
    for (const std::string& value : values) {
        if (!refusal.empty())
            break;
        refusal = check_value(value, answer);
        if (refusal == "not a number")
            refusal = "\"" + value + "\" is not a number";
    }
    return refusal;
}

} // namespace

ItemValues expand_item(const std::string& text, const AnswerItem& answer, std::int64_t limit)
{
    ItemValues item;
    // Without both braces the text must be a single value, so "{1,2" and "{1,2}3" are refused
    // here. An accepted value is kept as written: "1e3" stays "1e3".
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
        item.refusal = check_value(text, answer);
        if (item.refusal == "not a number")
            item.refusal = "neither a number nor a list, range or spread";
        if (item.refusal.empty())
            item.values.push_back(text);
        return item;
    }
    std::string inside = text.substr(1, text.size() - 2);
    // The count may follow directly, because split_items has already dropped the blank and
    // "{spread 5}" arrives as "{spread5}".
    if (inside.rfind("spread", 0) == 0)
        item.refusal = spread_values(trim(inside.substr(6)), answer, limit, item.values);
    else
        item.refusal = braced_values(inside, answer, limit, item.values);
    // A refusal can come after values were added, as when the third of a list fails, so the caller
    // never gets half an item.
    if (!item.refusal.empty())
        item.values.clear();
    return item;
}

namespace {

// The items of a plan line: separated by blanks outside braces; blanks inside braces
// are dropped, so "{1, 2, 5}" is one item. Returns false on a brace left open.
bool split_items(const std::string& line, std::vector<std::string>& items)
{
    std::string item;
    int depth = 0;
    for (char c : line) {
        // std::isspace also takes tabs and the carriage return of a CRLF line; the cast keeps
        // bytes above 127 within its domain.
        bool blank = std::isspace(static_cast<unsigned char>(c));
        if (c == '{')
            ++depth;
        if (c == '}')
            --depth;
        if (blank && depth > 0)
            continue;
        if (blank) {
            if (!item.empty())
                items.push_back(item);
            item.clear();
            continue;
        }
        item += c;
    }
    // The last item has no blank after it to push it.
    if (!item.empty())
        items.push_back(item);
    return depth == 0;
}

std::string item_place(int line, std::size_t item, const std::string& text)
{
    // Items are numbered from 1 here, so callers add one to their index.
    return "line " + std::to_string(line) + ", item " + std::to_string(item) + " \"" + text + "\": ";
}

} // namespace

namespace {

// Why a line of `items` does not fit the program's answers; empty when it does.
std::string count_refusal(int line, const std::vector<std::string>& items, const std::vector<AnswerItem>& answers)
{
    std::string reads = "the program reads " + std::to_string(answers.size()) + " answers";
    // Names the first surplus item, the one just past the last answer.
    if (items.size() > answers.size())
        return item_place(line, answers.size() + 1, items[answers.size()]) + "one item too many: " + reads;
    if (items.size() < answers.size()) {
        // Names the first missing item by its column: with five answers and three items it is item
        // 4, answers[3].
        std::string next = std::to_string(items.size() + 1);
        return "line " + std::to_string(line) + ", item " + next + ": missing: " + reads + ", this line gives " +
               std::to_string(items.size()) + " (item " + next + " is " + answers[items.size()].column + ")";
    }
    return "";
}

// Adds the cartesian product of `values` to `runs`, the last item varying fastest.
void add_product(const std::vector<std::vector<std::string>>& values, std::int64_t count,
                 std::vector<std::vector<std::string>>& runs)
{
    // Works like an odometer, `at` holding one position per item: for lists of 2 and 3 values it
    // goes (0,0), (0,1), (0,2), (1,0) and so on. Every list must hold a value, and `count` must be
    // the product of their sizes, since it alone ends the loop.
    std::vector<std::size_t> at(values.size(), 0);
    for (std::int64_t run = 0; run < count; ++run) {
        std::vector<std::string> answers_of_run;
        for (std::size_t i = 0; i < values.size(); ++i)
            answers_of_run.push_back(values[i][at[i]]);
        runs.push_back(answers_of_run);
        // The last item moves first; one that runs past its end returns to 0 and carries to the
        // item on its left.
        for (std::size_t i = values.size(); i-- > 0;) {
            if (++at[i] < values[i].size())
                break;
            at[i] = 0;
        }
    }
}

// Expands the template of line `line` into `plan`; returns why it is refused, or "".
std::string expand_line(int line, const std::vector<std::string>& items, const std::vector<AnswerItem>& answers,
                        std::int64_t max_runs, Plan& plan)
{
    std::string refusal = count_refusal(line, items, answers);
    if (!refusal.empty())
        return refusal;
    // The limit is for the whole plan, so the runs of earlier lines are taken off.
    std::int64_t room = max_runs - static_cast<std::int64_t>(plan.runs.size());
    std::vector<std::vector<std::string>> values;
    std::int64_t count = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ItemValues item = expand_item(items[i], answers[i], max_runs);
        if (!item.refusal.empty())
            return item_place(line, i + 1, items[i]) + item.refusal;
        count *= static_cast<std::int64_t>(item.values.size());
        // Tested after each item, so `count` is within `room` before the next multiplication and
        // cannot build up to an overflow over many items. With 50 runs of room, lists of 10 and 6
        // values are refused at the second.
        if (count > room)
            return item_place(line, i + 1, items[i]) + "the plan comes to more than " + std::to_string(max_runs) +
                   " runs";
        values.push_back(item.values);
    }
    // Reached only once every item is accepted, so a refused line adds no runs.
    add_product(values, count, plan.runs);
    return "";
}

} // namespace

Plan expand_plan(const std::string& text, const std::vector<AnswerItem>& answers, std::int64_t max_runs)
{
    Plan plan;
    std::istringstream in(text);
    std::string line;
    // Skipped lines are counted too, so the number in a message matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> items;
        bool closed = split_items(line, items);
        // Decided before `closed` is looked at, so a comment may hold an open brace. Only the
        // first item is tested: a "#" further along is an ordinary item.
        if (items.empty() || items[0][0] == '#')
            continue;
        plan.refusal = closed ? expand_line(number, items, answers, max_runs, plan)
                              : "line " + std::to_string(number) + ": a \"{\" is not closed";
        // Runs of earlier lines are still in the plan here, so a caller must look at the refusal
        // before using them.
        if (!plan.refusal.empty())
            return plan;
    }
    if (plan.runs.empty())
        plan.refusal = "the plan holds no line of answers";
    return plan;
}

std::string run_name(std::int64_t number, std::int64_t total)
{
    int width = 4;
    // The width comes from the total, so all names of a sweep are equally long and sort in run
    // order: run 7 is "0007" of 9999 runs and "00007" of 10000.
    for (std::int64_t t = total; t >= 10000; t /= 10)
        ++width;
    std::string digits = std::to_string(number);
    return std::string(digits.size() < static_cast<std::size_t>(width) ? width - digits.size() : 0, '0') + digits;
}

std::string shell_quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'. Empty text becomes '', still a word.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool quotable_on_a_line(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            return false;
    return true;
}
