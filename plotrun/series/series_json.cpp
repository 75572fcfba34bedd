/*
 * Builds the JSON by joining strings from the inside out: the drawing's function calls one builder
 * per picture, which calls one per series and then one per mark, each returning a complete object.
 * Texts pass through json_string and numbers through json_number, while commas and brackets are
 * placed by hand, so a new field must bring its own comma. The caller's `elsewhere` is handed down
 * unchanged to the series, where it is used. The drawing's `problem` and `sweep` are not written,
 * so a caller has to look at them itself.
 */
#include "json.h"
#include "series.h"

namespace plot {

namespace {

std::string numbers(const std::vector<double>& values)
{
    std::string out = "[";
    // The comma apart: g++ 12 warns falsely (-Wrestrict) on a literal joined to a
    // temporary string.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += json_number(values[i]);
    }
    return out + "]";
}

std::string strings(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        out += json_string(texts[i]);
    }
    return out + "]";
}

std::string series_json(const Series& series, const PointsElsewhere& elsewhere)
{
    // The count is written in every case, so a reader knows how many points to expect even when
    // the arrays are left out.
    std::string out = "{\"role\":" + json_string(role_name(series.role)) + ",\"look\":" +
                      json_string(look_name(series.look)) + ",\"label\":" + json_string(series.label) +
                      ",\"group\":" + std::to_string(series.group) + ",\"points\":" + std::to_string(series.x.size());
    if (!series.file.empty())
        out += ",\"file\":" + json_string(series.file) + ",\"first_line\":" + std::to_string(series.first_line);
    // A series without a file keeps its arrays even when `elsewhere` is given. An empty name adds
    // no "numbers" key, which leaves the reader "file" and "first_line" to find the points by.
    if (!series.file.empty() && elsewhere) {
        std::string name = elsewhere(series);
        return out + (name.empty() ? "" : ",\"numbers\":" + json_string(name)) + "}";
    }
    out += ",\"x\":" + numbers(series.x) + ",\"y\":" + numbers(series.y);
    if (!series.high.empty())
        out += ",\"high\":" + numbers(series.high);
    return out + "}";
}

// A mark is a series of its own: a vertical line at its x across the value range.
std::string mark_json(const Picture& picture, const Mark& mark)
{
    // A mark at 5 on a value range of 0 to 10 gives x 5, 5 and y 0, 10.
    return "{\"role\":\"mark\",\"look\":\"vertical\",\"label\":" + json_string(mark.label) +
           ",\"group\":0,\"points\":2,\"x\":" + numbers({mark.x, mark.x}) + ",\"y\":" +
           numbers({picture.y_low, picture.y_high}) + "}";
}

std::string picture_json(const Picture& picture, const PointsElsewhere& elsewhere)
{
    std::string out = "{\"file\":" + json_string(picture.file) + ",\"base\":" + json_string(picture.base) +
                      ",\"title\":" + json_string(picture.title) + ",\"subtitle\":" + json_string(picture.subtitle) +
                      ",\"x_label\":" + json_string(picture.xlabel) + ",\"y_label\":" + json_string(picture.ylabel) +
                      ",\"x_range\":" + numbers({picture.x_low, picture.x_high}) + ",\"y_range\":" +
                      numbers({picture.y_low, picture.y_high}) + ",\"log_y\":" + (picture.log_y ? "true" : "false") +
                      ",\"box_width\":" + json_number(picture.box_width) +
                      ",\"legend_below\":" + (picture.legend_below ? "true" : "false") +
                      ",\"empty\":" + json_string(picture.empty) + ",\"notes\":" + strings(picture.notes) +
                      ",\"series\":[";
    for (std::size_t i = 0; i < picture.series.size(); ++i) {
        if (i > 0)
            out += ',';
        out += series_json(picture.series[i], elsewhere);
    }
    for (std::size_t i = 0; i < picture.marks.size(); ++i) {
        // Marks continue the array of the series, so the first one needs a comma only when a
        // series stands before it.
        if (i > 0 || !picture.series.empty())
            out += ',';
        out += mark_json(picture, picture.marks[i]);
    }
    return out + "]}";
}

} // namespace

const char* role_name(Role role)
{
    switch (role) {
    case Role::theory:
        return "theory";
    case Role::band:
        return "band";
    case Role::sample:
        break;
    }
    return "sample";
}

const char* look_name(Look look)
{
    switch (look) {
    case Look::line: return "line";
    case Look::steps: return "steps";
    case Look::dashed: return "dashed";
    case Look::points: return "points";
    case Look::boxes: return "boxes";
    case Look::area: return "area";
    case Look::cells: return "cells";
    case Look::line_points: return "line_points";
    case Look::dashed_points: return "dashed_points";
    case Look::error_bars: return "error_bars";
    }
    return "line";
}

std::string series_json(const Drawing& drawing, const PointsElsewhere& elsewhere)
{
    std::string out = "{\"pictures\":[";
    // The line end goes before each picture, so each starts a line of its own; without pictures
    // the array is still valid JSON.
    for (std::size_t i = 0; i < drawing.pictures.size(); ++i)
        out += (i == 0 ? "\n" : ",\n") + picture_json(drawing.pictures[i], elsewhere);
    return out + "\n],\"notes\":" + strings(drawing.notes) + "}\n";
}

} // namespace plot
