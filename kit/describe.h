#pragma once
// The description a program writes for "--describe": its whole table as JSON, for the
// tools, the tests, the catalogue and the other front ends.

#include "program_table.h"
#include "text.h"

void write_description(Text& to, const Program& program);
