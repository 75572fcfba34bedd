#pragma once
// What is drawn for a run's folder or a sweep's, as plain tables: for every result file
// one picture with its title, its axis labels, its series (the samples, the theory, the
// bands of sampling error) and its notes on what is left out and why. plotrun turns a
// picture into a gnuplot script or writes it as tab-separated tables (--series); any
// other front end draws the same pictures from the same tables.
//
// Standard library and the theory library only: no files are opened here and no
// process is started. The caller hands over the folder's files as it read them and each
// program's description.

#include <functional>
#include <string>
#include <vector>

#include "description.h"
#include "problem.h"

namespace plot {

// The programs as their descriptions give them.
using namespace suite;

enum class Role { sample, theory, band };

// How a series is drawn; every front end may draw it its own way.
enum class Look {
    line,    // a line through the points (a staircase path, a curve)
    steps,   // a value holding until the next point (a path of one line per event)
    dashed,  // a dashed line (the theory)
    points,  // marks without a line
    boxes,   // bars centred on x, Picture::box_width wide (a histogram)
    area,    // a shaded area between y and high along x (a band)
    cells,   // a shaded box per point, Picture::box_width wide, from y to high (a band per bin)
    line_points,   // a line through marked points (a sweep's values)
    dashed_points, // a dashed line through marked points (a sweep's theory)
    error_bars,    // a bar from y to high at each x (a mean's standard error)
};

struct Series {
    Role role = Role::sample;
    std::string label; // the legend's words
    Look look = Look::line;
    std::vector<double> x;
    std::vector<double> y;    // a band's lower edge
    std::vector<double> high; // a band's upper edge; an error bar's half length; else empty
    // When the points are a result file's own columns from `first_line` (1-based) on,
    // the file's name, so that a drawer may read the file itself rather than the copy.
    std::string file;
    std::size_t first_line = 1;
    int group = 0; // the series of one curve of a sweep share a group, and a colour
};

// A vertical line across the picture, with its label (the time T of a path).
struct Mark {
    double x;
    std::string label;
};

struct Picture {
    std::string file;     // the result file drawn, or the sweep's headline column
    std::string base;     // the pictures' base name: "samplex" for samplex.png
    std::string title;    // what is drawn, with the program's name
    std::string subtitle; // the answers it was drawn with
    std::string xlabel;
    std::string ylabel;
    std::vector<Series> series;
    std::vector<std::string> notes; // what is left out and why, one sentence each
    std::vector<Mark> marks;
    double x_low = 0.0, x_high = 1.0; // the ranges the data make sensible
    double y_low = 0.0, y_high = 1.0;
    double box_width = 1.0;
    bool log_y = false;     // the value axis on a logarithmic scale
    std::string empty;      // when there is nothing to draw: what the picture says instead
    bool legend_below = false; // a long legend (a sweep's) goes below the graph
};

// A folder as it was read: `read(name, bytes)` gives the bytes of one file and returns
// false when the folder has no such file; a file that exists but cannot be read is the
// caller's problem to report before it hands the folder over.
using ReadFile = std::function<bool(const std::string& name, std::string& bytes)>;

// The description of a program the catalogue does not hold (where there is no
// catalogue): what `PROGRAM --describe` says, or the problem of asking it.
using Describe = std::function<Problem(const std::string& program, ProgramDescription& description)>;

// What a program says of a run's answers handed to it as `PROGRAM --check --KEY VALUE
// ...`: `checked` is false where it could not be asked (no such program, or one that
// has no --check), else `refusal` is its refusal line, "" when it takes them.
struct AnswerCheck {
    bool checked = false;
    std::string refusal;
};

// Asks `program` whether it takes the answers `arguments` ("--N0", "5", ...).
using CheckAnswers = std::function<AnswerCheck(const std::string& program, const std::vector<std::string>& arguments)>;

struct Drawing {
    Problem problem;               // status 0: every picture below is to be drawn
    bool sweep = false;            // a sweep's folder (program.txt and runs.tsv)
    std::vector<Picture> pictures; // in the order of the files, or of the headline columns
    std::vector<std::string> notes; // on the folder as a whole (files of an older run left out)
};

// Every picture of the folder, its programs known from `catalogue` (the suite's
// catalogue.json), or where it holds none of them, from `describe`, when there is one.
// `shown` is how messages name the folder ("" for the current one, else "NAME/"). With
// `check`, the answers the pictures take (a run's, and those of every run of a sweep
// that finished) are handed to their program, and answers it refuses are refused,
// naming the file they came from and the program's own words.
Drawing draw_folder(const ReadFile& read, const Catalogue& catalogue, const Describe& describe,
                    const std::string& shown = "", const CheckAnswers& check = nullptr);

// The pictures as tab-separated tables, for those who draw with another tool:
//   picture<TAB>FILE<TAB>TITLE<TAB>XLABEL<TAB>YLABEL, once per picture, then per series
//   series<TAB>FILE<TAB>ROLE<TAB>LABEL, a header line of its columns (x, y or x, low,
//   high), its rows of numbers (%.17g), and note<TAB>FILE<TAB>TEXT for each note; the
//   blocks are separated by one blank line.
std::string series_text(const Drawing& drawing);

// The names of a role and a look as the tables and the JSON write them ("sample",
// "dashed_points").
const char* role_name(Role role);
const char* look_name(Look look);

// Where the points of a series drawn from a result file's own columns go instead of
// into the JSON (a path of millions of lines): the name of what holds them, or "" when
// the reader takes them from the file itself.
using PointsElsewhere = std::function<std::string(const Series& series)>;

// The pictures as one JSON object, the same drawing as series_text (the fields are
// listed in docs/pictures.md): {"pictures":[...], "notes":[...]}, every picture with its
// labels, ranges, notes and series, the marks among them as series of role "mark".
// Without `elsewhere` every series holds its points.
std::string series_json(const Drawing& drawing, const PointsElsewhere& elsewhere = nullptr);

} // namespace plot
