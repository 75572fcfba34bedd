#include "gnuplot_script.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "script_numbers.h"

using plot::Look;
using plot::Picture;
using plot::Role;
using plot::Series;

namespace {

// The legend of a run's picture sits in a band left free above the highest value, so
// that it hides no series: each of its lines takes this share of the y range.
constexpr double KEY_LINE = 0.075;

constexpr const char* SAMPLE_COLOUR = "#1f5fa8";
constexpr const char* THEORY_COLOUR = "#c0392b";
// A sweep's curves, one colour each, their theory and their runs in it.
constexpr const char* COLOURS[] = {"#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d68910", "#17a2b8", "#6d4c41",
                                   "#e84393"};

std::string colour_of(const Picture& picture, const Series& series)
{
    // A single curve's theory and band stand out in red; several curves keep a colour each.
    bool curves = std::any_of(picture.series.begin(), picture.series.end(), [](const Series& s) { return s.group > 0; });
    if (curves)
        return COLOURS[static_cast<std::size_t>(series.group) % std::size(COLOURS)];
    bool theory = series.role == Role::theory || (series.role == Role::band && series.look != Look::error_bars);
    return theory ? THEORY_COLOUR : SAMPLE_COLOUR;
}

// gnuplot reads a quoted title with its own escapes: a quote or a backslash in plotrun's
// words is written as such.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string style_of(const Picture& picture, const Series& series)
{
    std::string colour = " lc rgb \"" + colour_of(picture, series) + "\"";
    switch (series.look) {
    case Look::line:
        return "using 1:2 with lines lw 2" + colour;
    case Look::steps:
        return "using 1:2 with steps lw 2" + colour;
    case Look::dashed:
        return "using 1:2 with lines dt 2 lw 2" + colour;
    case Look::points:
        return series.role == Role::theory ? "using 1:2 with points pt 7 ps 1.1" + colour
                                           : "using 1:2 with points pt 1 ps 0.7" + colour;
    case Look::boxes:
        return "using 1:2 with boxes fs solid 0.45" + colour;
    case Look::area:
        return "using 1:2:3 with filledcurves fs transparent solid 0.22 noborder" + colour;
    case Look::cells: {
        std::string half = datum(picture.box_width / 2.0);
        return "using 1:2:($1-" + half + "):($1+" + half + "):2:3 with boxxyerror fs transparent solid 0.3 noborder" +
               colour;
    }
    case Look::line_points:
        return "using 1:2 with linespoints lw 2 pt 7 ps 1" + colour;
    case Look::dashed_points:
        return "using 1:2 with linespoints dt 2 lw 2 pt 6 ps 1.3" + colour;
    case Look::error_bars:
        return "using 1:(($2+$3)/2):2:3 with yerrorbars pt 0 lw 1.5" + colour;
    }
    return "using 1:2 with lines" + colour;
}

// The data of a series written into the script, or the result file it is read from.
std::string source_of(const Series& series, std::size_t index, std::string& blocks)
{
    if (!series.file.empty())
        return "'" + series.file + "' " + (series.first_line > 1 ? "every ::" + std::to_string(series.first_line - 1) + " " : "");
    std::string name = "$series" + std::to_string(index);
    blocks += name + " << EOD\n";
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal joined to a
    // temporary string.
    for (std::size_t i = 0; i < series.x.size(); ++i) {
        blocks += datum(series.x[i]) + " " + datum(series.y[i]);
        if (!series.high.empty()) {
            blocks += ' ';
            blocks += datum(series.high[i]);
        }
        blocks += '\n';
    }
    blocks += "EOD\n";
    return name + " ";
}

std::string range(char axis, double low, double high)
{
    if (!(high > low)) {
        double pad = std::max(1.0, std::fabs(low) * 0.05);
        low -= pad;
        high += pad;
    }
    return std::string("set ") + axis + "range [" + datum(low) + ":" + datum(high) + "]\n";
}

std::string pictures(const std::string& settings, const std::string& plot, const PictureNames& names, int height)
{
    std::string size = "960," + std::to_string(height);
    return settings + "set terminal pngcairo size " + size + " enhanced font \"DejaVu Sans,12\"\n" + "set output \"" +
           names.png + "\"\n" + plot + "\n" + "set terminal svg size " + size +
           " dynamic enhanced font \"DejaVu Sans,12\"\n" + "set output \"" + names.svg + "\"\n" + "replot\n" +
           "unset output\n";
}

// A sweep's legend and notes go below the graph, which keeps its height whatever the
// legend's: the notes are entries of the legend without a mark.
std::string legend_below(const Picture& picture, std::vector<std::string>& elements, int& key_lines)
{
    for (const std::string& note : picture.notes) {
        elements.push_back("keyentry with points pt 1 ps 0 lc rgb \"white\" title " + quoted(note));
        ++key_lines;
    }
    std::string settings = "set key below left Left reverse nobox samplen 3 maxcols 1\n";
    settings += "set bmargin " + std::to_string(key_lines + 6) + "\n";
    if (picture.empty.empty()) {
        settings += range('x', picture.x_low, picture.x_high);
        settings += range('y', picture.y_low, picture.y_high);
    }
    return settings;
}

// A run's legend sits inside the graph in a band left free above the data; the notes
// stand under the graph, one line each.
std::string legend_inside(const Picture& picture, int key_lines)
{
    std::string settings;
    int notes = static_cast<int>(picture.notes.size());
    for (int k = 0; k < notes; ++k)
        settings += "set label " + std::to_string(k + 10) + " " + quoted(picture.notes[static_cast<std::size_t>(k)]) +
                    " at screen 0.02, screen " + datum(0.018 + 0.034 * (notes - 1 - k)) + " left font \",10\"\n";
    settings += "set bmargin " + std::to_string(4 + (notes * 3 + 1) / 2) + "\n";
    if (picture.empty.empty()) {
        settings += "set key inside top left Left reverse nobox samplen 3\n";
        settings += range('x', picture.x_low, picture.x_high);
        double low = picture.y_low, top = picture.y_high > low ? picture.y_high : low + 1.0;
        // The legend's band and a small margin are shares of the whole range.
        double free = std::min(0.8, KEY_LINE * key_lines + 0.04);
        settings += range('y', low, low + (top - low) / (1.0 - free));
    }
    return settings;
}

} // namespace

std::string gnuplot_script(const Picture& picture, const PictureNames& names)
{
    std::string blocks, settings = "set grid\n";
    settings += "set title " + quoted(picture.title + (picture.subtitle.empty() ? "" : "\n" + picture.subtitle)) + "\n";
    settings += "set xlabel " + quoted(picture.xlabel) + "\nset ylabel " + quoted(picture.ylabel) + "\n";
    if (picture.log_y)
        settings += "set logscale y\n";
    if (!picture.empty.empty()) {
        settings += "unset xtics\nunset ytics\nunset key\nset xrange [0:1]\nset yrange [0:1]\n";
        settings += "set label 1 " + quoted(picture.empty) + " at graph 0.5, 0.5 center\n";
    }
    std::vector<std::string> elements;
    int key_lines = 0;
    for (std::size_t i = 0; i < picture.series.size() && picture.empty.empty(); ++i) {
        const Series& series = picture.series[i];
        std::string source = source_of(series, i + 1, blocks);
        elements.push_back(source + style_of(picture, series) + " title " + quoted(series.label));
        ++key_lines;
    }
    if (picture.legend_below)
        settings += legend_below(picture, elements, key_lines);
    else
        settings += legend_inside(picture, key_lines);
    if (picture.box_width > 0.0)
        settings += "set boxwidth " + datum(picture.box_width) + " absolute\n";
    for (std::size_t k = 0; k < picture.marks.size(); ++k) {
        const plot::Mark& mark = picture.marks[k];
        settings += "set arrow " + std::to_string(k + 1) + " from " + datum(mark.x) + ", graph 0 to " + datum(mark.x) +
                    ", graph 1 nohead dt 3 lw 1.5 lc rgb \"#555555\"\n";
        settings += "set label " + std::to_string(k + 2) + " " + quoted(mark.label) + " at " + datum(mark.x) +
                    ", graph 0.04 right offset -0.5, 0 textcolor rgb \"#555555\"\n";
    }
    // A picture with nothing to draw still plots something for gnuplot to frame (a
    // line above its [0:1] range): the notes of a sweep's legend alone are no plot.
    if (elements.empty() || !picture.empty.empty())
        elements.insert(elements.begin(), "2 notitle");
    std::string plot = "plot ";
    for (std::size_t i = 0; i < elements.size(); ++i)
        plot += (i == 0 ? "" : ", \\\n     ") + elements[i];
    int height = picture.legend_below ? 520 + 22 * key_lines : 600;
    return pictures("set encoding utf8\n" + blocks + settings, plot, names, height);
}
