#pragma once
// The pictures of real runs for the tests: a folder read as plotrun reads it, each
// program described by its own --describe, and the pictures' series found by role and
// by the words of their legends.

#include <filesystem>
#include <string>

#include "series.h"

// The JSON of `program --describe`, from the built program.
std::string description_of(const std::string& program);

// The build's catalogue of the programs' descriptions.
const suite::Catalogue& suite_catalogue();

// Every picture of the folder, as plotrun would draw it.
plot::Drawing drawing_of(const std::filesystem::path& folder);

// The picture of `file` (a result file, or a sweep's headline column); fails the test
// and returns an empty picture when there is none.
const plot::Picture& picture_of(const plot::Drawing& drawing, const std::string& file);

// The series of `role` whose legend holds `words` ("" for any); nullptr when none does.
const plot::Series* series_of(const plot::Picture& picture, plot::Role role, const std::string& words = "");

// Whether a note of the picture holds `words`.
bool has_note(const plot::Picture& picture, const std::string& words);

// Whether gnuplot is on PATH; the tests that draw pictures are skipped without it.
bool have_gnuplot();

#define NEED_GNUPLOT()                                                                                                 \
    if (!have_gnuplot())                                                                                               \
    GTEST_SKIP() << "gnuplot is not installed (Debian: apt-get install gnuplot-nox): the pictures are not drawn"
