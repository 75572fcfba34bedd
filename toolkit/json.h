#pragma once
// The little JSON the tools read and write: a program's description (PROGRAM --describe,
// catalogue.json) and a run's record (run.json) read, the pictures' series written. A
// value is parsed whole or refused with the place where it went wrong; numbers are read
// by strtod, so that they come back to the same bits.

#include <map>
#include <string>
#include <vector>

struct Json {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0.0;
    std::string text;                  // a string's characters
    std::vector<Json> items;           // an array's values
    std::map<std::string, Json> members; // an object's members

    // The member `name` of an object, or a null value when there is none.
    const Json& operator[](const std::string& name) const;
    bool is(Kind k) const { return kind == k; }
};

// Parses `text` as one JSON value with nothing but white space after it. On a fault
// returns false and says what and where in `error` ("at byte 12: a string ends early").
bool parse_json(const std::string& text, Json& value, std::string& error);

// A number of the record: a JSON number, or one of the strings "inf", "-inf", "nan" that
// stand for the values JSON cannot hold. False for anything else.
bool json_real(const Json& value, double& number);

// `text` as a JSON string, quotes around it: quotes, backslashes and control characters
// escaped, every other byte as it is.
std::string json_string(const std::string& text);

// `value` as a JSON number with 17 significant digits, so that it reads back to the same
// bits; a value that is not finite, which JSON cannot hold, is null.
std::string json_number(double value);
