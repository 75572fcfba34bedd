#pragma once
// The usage a program writes for "--help", from its table: what it simulates, the ways to
// give its answers, the answers in the order asked with their kinds, keys and limits, its
// files and its exit statuses. A manual page is made from it.

#include "program_table.h"
#include "text.h"

void write_usage(Text& to, const Program& program);
