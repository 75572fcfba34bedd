/*
 * Turns JSON text into a tree of Json values by recursive descent, and formats single strings and
 * numbers as JSON. parse_json sets up a Parser whose methods share the position `at`: value looks
 * at the next byte, passes the work to string, number or literal, and calls itself for members and
 * items. The first step that fails records its message and place, and its false passes straight up
 * to parse_json. The json_ functions need no Parser.
 */
#include "json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The text is held by reference and must outlive the parser. A method that returns true leaves
// `at` just past what it read, where the next one starts.
struct Parser {
    const std::string& text;
    std::size_t at = 0;
    std::string error;

    // Returns false so that callers can return its result directly. Only the first message is
    // kept, with the position counted from 1.
    bool fail(const std::string& what)
    {
        if (error.empty())
            error = "at byte " + std::to_string(at + 1) + ": " + what;
        return false;
    }

    void skip_blanks()
    {
        // strchr also finds the zero that ends its list, so without the last test a zero byte in
        // the text would pass as a blank.
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr && text[at] != '\0')
            ++at;
    }

    bool literal(const char* word)
    {
        std::size_t n = std::strlen(word);
        // compare stops at the end of the text, so a cut-off "tru" is simply unequal.
        if (text.compare(at, n, word) != 0)
            return fail("not a JSON value");
        at += n;
        return true;
    }

    // The first byte carries the top bits and each later byte six more: 0xE9 becomes 0xC3 (0xC0 |
    // 3) and 0xA9 (0x80 | 0x29).
    static void put_utf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool hex4(unsigned& code)
    {
        if (at + 4 > text.size())
            return fail("a \\u escape ends early");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[at++];
            // Each digit moves the earlier ones up four bits: "00e9" gives 0, 0, 0xE, 0xE9.
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("a \\u escape that is not hexadecimal");
        }
        return true;
    }

    // Expects `at` on the opening quote and appends to `out`, so callers pass an empty string.
    bool string(std::string& out)
    {
        ++at; // the opening quote
        while (true) {
            if (at >= text.size())
                return fail("a string ends early");
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused here.
            if (static_cast<unsigned char>(text[at]) < 0x20)
                return fail("a control character inside a string");
            char c = text[at++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size())
                return fail("a string ends early");
            char e = text[at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code))
                    return false;
                // A pair of surrogates stands for one character beyond the first plane.
                if (code >= 0xD800 && code < 0xDC00 && text.compare(at, 2, "\\u") == 0) {
                    at += 2;
                    unsigned low = 0;
                    if (!hex4(low))
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                put_utf8(out, code);
                break;
            }
            default:
                return fail("an unknown escape in a string");
            }
        }
    }

    // Takes the longest run of characters a number may hold and lets strtod judge it: "1-2" is one
    // run, strtod stops at the "-", and the whole is refused. value has already checked that `at`
    // is inside the text.
    bool number(double& out)
    {
        std::size_t start = at;
        if (text[at] == '-')
            ++at;
        // Requiring a digit keeps out words that strtod would accept, such as "-inf".
        if (at >= text.size() || !(text[at] >= '0' && text[at] <= '9'))
            return fail("not a JSON value");
        while (at < text.size() && std::strchr("0123456789+-.eE", text[at]) != nullptr && text[at] != '\0')
            ++at;
        std::string digits = text.substr(start, at - start);
        char* end = nullptr;
        out = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size()) {
            // Makes the message point at the number's first byte.
            at = start;
            return fail("a malformed number");
        }
        return true;
    }

    bool value(Json& out, int depth)
    {
        // Bounds the recursion, and so the stack. The outermost value has depth 0, so 65 arrays
        // inside one another still parse and a 66th is refused.
        if (depth > 64)
            return fail("nested too deeply");
        skip_blanks();
        if (at >= text.size())
            return fail("the text ends where a value should be");
        char c = text[at];
        if (c == '{') {
            out.kind = Json::Kind::object;
            ++at;
            skip_blanks();
            if (at < text.size() && text[at] == '}') {
                ++at;
                return true;
            }
            while (true) {
                skip_blanks();
                // Also reached after a comma, so the trailing one in {"a":1,} is refused here.
                if (at >= text.size() || text[at] != '"')
                    return fail("a member's name should be a string");
                std::string name;
                if (!string(name))
                    return false;
                skip_blanks();
                if (at >= text.size() || text[at] != ':')
                    return fail("a ':' should follow a member's name");
                ++at;
                Json member;
                if (!value(member, depth + 1))
                    return false;
                // A repeated name replaces the earlier member: {"a":1,"a":2} keeps 2.
                out.members[name] = std::move(member);
                skip_blanks();
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < text.size() && text[at] == '}') {
                    ++at;
                    return true;
                }
                return fail("a ',' or '}' should follow a member");
            }
        }
        if (c == '[') {
            out.kind = Json::Kind::array;
            ++at;
            skip_blanks();
            if (at < text.size() && text[at] == ']') {
                ++at;
                return true;
            }
            while (true) {
                Json item;
                // In [1,] the "]" is taken for a value and ends up in number, which refuses it.
                if (!value(item, depth + 1))
                    return false;
                out.items.push_back(std::move(item));
                skip_blanks();
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < text.size() && text[at] == ']') {
                    ++at;
                    return true;
                }
                return fail("a ',' or ']' should follow an item");
            }
        }
        if (c == '"') {
            out.kind = Json::Kind::string;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.kind = Json::Kind::boolean;
            out.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.kind = Json::Kind::null;
            return literal("null");
        }
        // Any other byte lands here too, and number reports it as no JSON value.
        out.kind = Json::Kind::number;
        return number(out.number);
    }
};

} // namespace

const Json& Json::operator[](const std::string& name) const
{
    // One shared null value stands for every missing name, so lookups can be chained and, unlike
    // std::map's own operator[], insert nothing.
    static const Json none;
    auto found = members.find(name);
    return found == members.end() ? none : found->second;
}

bool parse_json(const std::string& text, Json& value, std::string& error)
{
    Parser parser{text, 0, {}};
    // Clears an earlier result, since value appends to the text and items it is given. After a
    // failure `value` may hold the part parsed so far.
    value = Json{};
    bool good = parser.value(value, 0);
    if (good) {
        parser.skip_blanks();
        // literal and number stop where their own text ends, so the rest of "nullx" or "1 2" is
        // caught here.
        if (parser.at != text.size())
            good = parser.fail("more after the value");
    }
    error = parser.error;
    return good;
}

// Leaves `number` untouched when it returns false. The words must match exactly, so "+inf" is
// refused.
bool json_real(const Json& value, double& number)
{
    if (value.is(Json::Kind::number)) {
        number = value.number;
        return true;
    }
    if (!value.is(Json::Kind::string))
        return false;
    if (value.text == "inf")
        number = INFINITY;
    else if (value.text == "-inf")
        number = -INFINITY;
    else if (value.text == "nan")
        number = NAN;
    else
        return false;
    return true;
}

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes are not taken for control characters below 0x20.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json_number(double value)
{
    if (!std::isfinite(value))
        return "null";
    // The longest results, such as -1.7976931348623157e+308, take 24 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
